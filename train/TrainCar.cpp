/*
 * Builds a car body with its equipment, places it between its two joints at each update, and draws
 * it. The constructor reads the vehicle's definition, bogies, coupler slots and earlier cars, so
 * those must be set up first, and the vehicle must outlive the body because the destructor writes
 * to its slots. updateBody settles vibration and lights, turns the joint points into position and
 * angles, and only then updates pantographs, doors and cabs. Couplers are created, drawn and
 * deleted here, but updateBody does not move them.
 */
#include "train/TrainCar.h"

#include <cmath>
#include <cstdlib>

#include "foundation/Clock.h"
#include "render/Mesh.h"
#include "render/RenderEngine.h"
#include "scene/World.h"
#include "train/Train.h"
#include "train/TrainBogie.h"
#include "train/TrainCab.h"
#include "train/TrainCarDef.h"
#include "train/TrainCoupler.h"
#include "train/TrainDoor.h"
#include "train/TrainPantograph.h"
#include "train/TrainXML.h"

TrainCar::TrainCar(Scene::World* world, Train* vehicle_, const TrainCarDef* definition_,
                   const TrackPosition* vehiclePosition)
    : Scene::DynamicObject(0, world, nullptr), definition(definition_), vehicle(vehicle_) {
    // Without a world there is no engine and the body gets no meshes. A mesh that cannot be loaded
    // is skipped, so `meshes` may be shorter than the definition's list and their indices need not
    // match.
    Render::RenderEngine* engine = world ? world->engine : nullptr;
    for (const TrainCarMeshDef& m : definition->meshes) {
        Render::Mesh* loaded = engine ? engine->getMesh(m.mesh) : nullptr;
        if (!loaded) continue;
        meshes.push_back({&m, loaded, Matrix4x4::identity()});
        loaded->initPartStates(meshState.parts);
    }
    for (const TrainCouplerDef& c : definition->couplers) {
        // Only the two vehicle ends have a slot; the first coupler of an end keeps it.
        if (c.id > 1 || vehicle->couplers[c.id]) continue;
        // A fallback only: TrainCoupler replaces it when it finds a wheelset at its end. With a
        // vehicle length of 20, end 1 starts 20 further along than end 0.
        TrackPosition at;
        if (vehiclePosition)
            at = c.id == 1 ? TrackPosition::atOffset(*vehiclePosition, vehicle->definition->length) : *vehiclePosition;
        auto* coupler = new TrainCoupler(world, vehicle, &c, at);
        coupler->carBody = this;
        vehicle->couplers[c.id] = coupler;
        couplers.push_back(coupler);
    }
    // Pantographs and cabs are listed both in the vehicle and in this body; the body's own lists
    // are the ones the destructor deletes from.
    for (const TrainPantographDef& p : definition->pantographs) {
        auto* pantograph = new TrainPantograph(world, this, &p);
        vehicle->pantographs.push_back(pantograph);
        pantographs.push_back(pantograph);
    }
    for (const TrainCabDef& c : definition->cabs) {
        auto* cab = new TrainCab(world, vehicle, this, &c);
        vehicle->cabs.push_back(cab);
        cabs.push_back(cab);
    }
    for (const TrainDoorDef& d : definition->doors) doors.push_back(new TrainDoor(world, vehicle, this, &d));
    // Joints bind to bogies or to earlier car bodies; anything else is left unbound.
    const uint32_t types[2] = {definition->joint1Type, definition->joint2Type};
    const uint16_t ids[2] = {definition->joint1Id, definition->joint2Id};
    for (int i = 0; i < 2; ++i) {
        // An id past the end of the list leaves the carrier null, which jointPoint reports as
        // false.
        if (types[i] == TRAINJOINT_BOGIE && ids[i] < vehicle->bogies.size()) {
            TrainBogie* bogie = vehicle->bogies[ids[i]];
            jointCarriers[i] = bogie;
            jointReversed[i] = bogie->definition ? bogie->definition->reversed : 0;
        } else if ((types[i] == TRAINJOINT_CARSTART || types[i] == TRAINJOINT_CAREND) && ids[i] < vehicle->cars.size()) {
            jointCarriers[i] = vehicle->cars[ids[i]];
        }
    }
}

TrainCar::~TrainCar() {
    // The vehicle's slot is cleared before the delete, so otherEnd and partner, which read these
    // slots, find null instead of a deleted coupler.
    for (TrainCoupler* c : couplers) {
        for (TrainCoupler*& slot : vehicle->couplers)
            if (slot == c) slot = nullptr;
        delete c;
    }
    for (TrainPantograph* p : pantographs) delete p;
    for (TrainDoor* d : doors) delete d;
    for (TrainCab* c : cabs) delete c;
}

// Grows with speed to the power 1.5, times a factor from 4 at r = 0 down to 1 at r = 1. Speed 25
// and r = 0.25 give 0.00125 * 2.5 = 0.003125. fabs keeps pow valid when running backwards.
float TrainCar::vibrationTarget(float speed, float r) {
    return 1e-5f * std::pow(std::fabs(speed), 1.5f) * (1.0f + 3.0f * (1.0f - std::sqrt(r)));
}

void TrainCar::updateLights() {
    // Blink phase taken from the clock, with no counter per car: time 3.7 gives floor(7.4) = 7,
    // odd; time 4.2 gives 8, even.
    bool odd = (static_cast<long long>(std::floor(2.0 * getTime())) & 1) != 0;
    for (const TrainLightDef& light : definition->lights) {
        bool braking = vehicle->acceleration < -0.1f && vehicle->speed != 0.0f && tailLights;
        // Mode 1 also needs the vehicle's brakeLightEnable, mode 2 does not. Both need a moving
        // vehicle, deceleration beyond 0.1 and this body's tailLights.
        bool on = (light.braking == 1 && braking && vehicle->brakeLightEnable) || (light.braking == 2 && braking);
        auto blink = [&](uint8_t mode, uint8_t value) {
            // Values 1 and 2 light in opposite phases, so two parts of one signal can alternate.
            return vehicle->lightMode == mode && ((value == 1 && odd) || (value == 2 && !odd));
        };
        on = on || blink(1, light.turnLeft) || blink(2, light.turnRight) || blink(3, light.alarm);
        setMovingPartTarget(light.id, on ? 1.0f : 0.0f);
    }
}

// A bogie gives its own position. A car body gives a point on its long axis, its definition's
// start or end, turned by that car's angles; it must already be placed for this update or the
// joint lags behind.
bool TrainCar::jointPoint(int index, Vector3D& point, Vector3D& angles) const {
    Scene::DynamicObject* carrier = jointCarriers[index];
    if (!carrier) return false;
    angles = carrier->angles;
    point = carrier->position;
    if (auto* car = dynamic_cast<TrainCar*>(carrier)) {
        uint32_t type = index == 0 ? definition->joint1Type : definition->joint2Type;
        float along = type == TRAINJOINT_CARSTART ? car->definition->start : car->definition->end;
        point = point + Matrix4x4::rotation(angles).transformNormal(Vector3D(0.0f, 0.0f, along));
    }
    return true;
}

void TrainCar::updateBody(float dt, float speed) {
    vibrationPhase += 6.0f * dt;
    updateLights();
    float target = vibrationTarget(speed, float(std::rand() & 0x7FFF) / 32767.0f);
    // Rises by at most 0.05 and falls by at most 0.01 per unit of time. The target is drawn anew
    // at each call, so this limit is what keeps the roll from jumping.
    if (vibrationAmplitude < target) vibrationAmplitude = std::fmin(vibrationAmplitude + 0.05f * dt, target);
    else vibrationAmplitude = std::fmax(vibrationAmplitude - 0.01f * dt, target);
    rollVibration = vibrationAmplitude * std::sin(vibrationPhase);

    Vector3D p1, a1;
    if (jointPoint(0, p1, a1)) {
        // Sideways sway of the first bogie, along that bogie's own x axis. Joint 2 gets none, so
        // the sway also turns the body slightly.
        if (auto* bogie = dynamic_cast<TrainBogie*>(jointCarriers[0])) {
            float side = std::sin(bogie->bouncePhase) * bogie->bounceAmplitude;
            p1 = p1 + Matrix4x4::rotation(a1).transformNormal(Vector3D(side, 0.0f, 0.0f));
        }
        Vector3D p2, a2;
        if (jointPoint(1, p2, a2)) {
            float dx = p2.x - p1.x, dy = p2.y - p1.y, dz = p2.z - p1.z;
            const float pi = 3.1415927f;
            // atan covers only half a turn, so a negative dz adds pi: dx = 1, dz = -1 gives -0.785
            // + 3.142 = 2.356. dz = 0 is split off to avoid the division.
            float heading = dz > 0.0f   ? std::atan(dx / dz)
                            : dz < 0.0f ? std::atan(dx / dz) + pi
                                        : (dx < 0.0f ? -pi / 2.0f : pi / 2.0f);
            float h = std::sqrt(dx * dx + dz * dz);
            float pitch = h > 0.0f ? -std::atan(dy / h) : (dy < 0.0f ? -pi / 2.0f : pi / 2.0f);
            // A reversed bogie sees the track's tilt with the opposite sign, so its roll is
            // flipped before averaging: -0.04 on a reversed bogie and 0.02 on a normal one give a
            // mean of 0.03.
            float r1 = jointReversed[0] ? -a1.z : a1.z;
            float r2 = jointReversed[1] ? -a2.z : a2.z;
            float mean = (r1 + r2) / 2.0f;
            position = p1;
            angles = Vector3D(pitch, heading, rollVibration + (definition->reversed ? -mean : mean));
        } else {
            // With one joint the body simply takes over the carrier's pose, without the roll
            // vibration. With no first joint, position and angles stay as they were.
            position = p1;
            angles = a1;
        }
    }
    // Must follow the placement above, so that the base class works from this update's pose, and
    // precede the equipment mounted on the body.
    Scene::DynamicObject::update(dt);
    for (TrainPantograph* p : pantographs) p->updateHeight(dt, speed);
    for (TrainDoor* d : doors) d->update(dt);
    for (TrainCab* c : cabs) c->update(dt);
}

void TrainCar::render() {
    for (TrainCarMesh& m : meshes) {
        Matrix4x4* matrix = &worldMatrix;
        if (m.definition->hasTransform) {
            // The mesh's own rotation and offset apply first, then the body's matrix. The result
            // is kept in the mesh entry, so the pointer given to queueDraw outlives this loop
            // pass.
            m.matrix = Matrix4x4::rotation(m.definition->rotation) * Matrix4x4::translation(m.definition->position) *
                       worldMatrix;
            matrix = &m.matrix;
        }
        m.mesh->queueDraw(meshState, 0, position, 1, &matrix->m[0][0], false, this);
    }
    for (TrainCoupler* c : couplers) c->render();
    for (TrainPantograph* p : pantographs) p->render();
    for (TrainDoor* d : doors) d->render();
    for (TrainCab* c : cabs) c->render();
}

VariableValue TrainCar::getSystemVariable(const String& name) {
    if (name == "@scrollsign1") return VariableValue(scrollSigns[0]);
    if (name == "@scrollsign2") return VariableValue(scrollSigns[1]);
    if (name == "@scrollsign3") return VariableValue(scrollSigns[2]);
    if (name == "@trainnumber") return VariableValue(uint32_t(vehicle->number));
    return Scene::DynamicObject::getSystemVariable(name);
}
