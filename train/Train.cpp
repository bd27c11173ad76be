/*
 * Builds a vehicle and its parts from a shared definition, takes them down again and does the
 * vehicle's share of the consist step. In a substep moveAlongTrack handles the couplers and then
 * the bogies, and updateParts later poses bodies and couplers and lets the sway follow the
 * acceleration. A coupling is stored on both couplers, each naming the other's vehicle and end, so
 * coupleTo writes both sides and the destructor clears the partner's.
 */
#include "train/Train.h"

#include <cmath>
#include <set>

#include "render/RenderEngine.h"
#include "scene/Sound3D.h"
#include "scene/SoundManager.h"
#include "scene/World.h"
#include "train/Consist.h"
#include "train/TrainBogie.h"
#include "train/TrainCab.h"
#include "train/TrainCar.h"
#include "train/TrainCarDef.h"
#include "train/TrainCoupler.h"
#include "train/TrainXML.h"

Train::Train(uint32_t id, Scene::World* world, Game* game_, const TrainXML* definition_, TrackPosition position,
             uint16_t number_)
    : Scene::DynamicObject(id, world, nullptr), number(number_), definition(definition_), game(game_) {
    // Without a world or an engine the vehicle is still built, only without icon and bogie meshes.
    Render::RenderEngine* engine = world ? world->engine : nullptr;
    if (engine) {
        FileKey file = hashName(String("/Textures/") + definition->icon);
        iconTexture = engine->getTexture((definition->key & 0xFFFFFFFF00000000ull) | file);
    }
    for (const TrainBogieDef& b : definition->bogies) {
        Render::Mesh* bogieMesh = engine ? engine->getMesh(b.mesh) : nullptr;
        bogies.push_back(new TrainBogie(world, bogieMesh, this, position, &b));
    }
    // Car bodies make the couplers, cabs, doors and pantographs.
    for (const TrainCarDef& car : definition->cars) cars.push_back(new TrainCar(world, this, &car, &position));
    Sound::SoundManager* manager = world ? world->sound : nullptr;
    // A null entry keeps the sound indices in line with the records of the definition.
    for (const TrainSoundDef& s : definition->sounds)
        sounds.push_back(manager ? manager->createSound3D(s.pack, s.file) : nullptr);
    new Consist(world, this);
    connectVehicleViews();
}

Train::~Train() {
    if (member) delete member->consist;
    for (TrainCoupler* c : couplers) {
        if (c && c->coupledVehicle) {
            TrainCoupler* partner = c->coupledVehicle->couplers[c->coupledEnd];
            // Only a link that still points here is cleared, as the partner would otherwise keep a
            // pointer to a deleted vehicle.
            if (partner && partner->coupledVehicle == this) partner->coupledVehicle = nullptr;
        }
    }
    for (TrainBogie* b : bogies) delete b;
    for (TrainCar* c : cars) delete c;
    for (Sound::Sound3D* s : sounds)
        if (s) s->destroy();
}

void Train::render() {
    for (TrainBogie* b : bogies) b->render();
    for (TrainCar* c : cars) c->render();
}

TrainInputControl* Train::getCabControl(int index) {
    if (index < 0 || size_t(index) >= cabs.size() || !cabs[index]) return nullptr;
    return cabs[index]->inputControl();
}

Consist* Train::getConsist() const { return member ? member->consist : nullptr; }

void Train::moveAlongTrack(float dt, std::list<CouplerContact>& contacts) {
    // A vehicle held in an impact stays in place while the rest of its consist moves on.
    if (impactHeld) return;
    for (TrainCoupler* c : couplers)
        if (c) c->updateContacts(dt, speed, contacts);
    for (TrainBogie* b : bogies) b->place(dt, speed);
}

void Train::move(float distance) {
    for (TrainBogie* b : bogies) b->moveWheels(distance);
    for (TrainCoupler* c : couplers)
        if (c) c->move(distance);
}

void Train::updateParts(float dt) {
    for (TrainCar* c : cars) c->updateBody(dt, speed);
    for (TrainCoupler* c : couplers)
        if (c) c->updatePose(dt);
    if (speed == 0.0f) {
        // At a standstill negative sway swings back at 75 units per second, so -10 takes about
        // 0.13 s. Positive sway drops to 0 at once.
        if (sway < 0.0f) {
            swayTimer += dt;
            sway = std::fmin(sway + 75.0f * dt, 0.0f);
        } else {
            sway = 0.0f;
        }
        return;
    }
    // The cube keeps gentle acceleration almost free of sway: 1 gives 0.33 and 2 gives 2.67. The
    // cap of 10 meets the curve at x = 30 without a jump.
    float x = acceleration * acceleration * acceleration;
    float target = x > 30.0f ? 10.0f : x < -30.0f ? -10.0f : x / 3.0f;
    float step = (std::fabs(sway) * 5.0f + 10.0f) * dt;
    if (sway < target) sway = std::fmin(sway + step, target);
    else if (sway > target) sway = std::fmax(sway - step, target);
    swayTimer = 0.0f;
}

void Train::setChainSpeed(float speed_, Train* from) {
    // Iterative walk: a ring of couplings visits each vehicle once.
    std::set<Train*> done;
    std::vector<std::pair<Train*, float>> pending{{this, speed_}};
    // Marking the caller as done keeps the walk from going back to it.
    done.insert(from);
    while (!pending.empty()) {
        auto [vehicle, v] = pending.back();
        pending.pop_back();
        if (!done.insert(vehicle).second) continue;
        vehicle->speed = v;
        for (int end = 0; end < 2; ++end) {
            TrainCoupler* c = vehicle->couplers[end];
            if (!c || !c->coupledVehicle || done.count(c->coupledVehicle)) continue;
            // Vehicles joined by like ends face opposite ways, so the sign flips: 5 becomes -5
            // across end 1 to end 1.
            pending.emplace_back(c->coupledVehicle, c->coupledEnd == end ? -v : v);
        }
    }
}

void Train::coupleTo(uint8_t end, Train* other, uint8_t otherEnd, bool electric) {
    if (end > 1 || otherEnd > 1 || !other) return;
    TrainCoupler* a = couplers[end];
    TrainCoupler* b = other->couplers[otherEnd];
    // Nothing is written until both couplers are known, so no coupling is left one-sided.
    if (!a || !b) return;
    a->coupledVehicle = other;
    a->coupledEnd = otherEnd;
    a->electric = electric;
    // Only signals that both couplers carry pass: masks 6 and 3 leave 2.
    a->signalMask = electric ? a->definition->signals & b->definition->signals : 0;
    a->engaged = 1;
    a->updateMesh();
    b->coupledVehicle = this;
    b->coupledEnd = end;
    b->electric = electric;
    b->signalMask = a->signalMask;
    b->engaged = 1;
    b->updateMesh();
    // Follows the linking of both sides, so the new consist starts from the finished coupling.
    new Consist(world, this);
}
