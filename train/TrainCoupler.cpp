/*
 * Keeps a vehicle end on the track, links it to another vehicle or a track object, and draws it.
 * Links are stored as a vehicle plus an end number and resolved through the vehicles' coupler
 * slots, so walking a consist alternates between partner and otherEnd. updateContacts moves the
 * coupler and reports what it met in the caller's list; making the link is left to others.
 * decouple undoes a link, builds new consists and pushes the two sides apart. updatePose needs the
 * car bodies placed first, since it reads their world matrices.
 */
#include "train/TrainCoupler.h"

#include <cmath>
#include <set>

#include "train/DrivingMode.h"
#include "render/Mesh.h"
#include "render/RenderEngine.h"
#include "scene/Sound3D.h"
#include "scene/World.h"
#include "track/TerrainTrackObject.h"
#include "track/Track.h"
#include "track/TrackObjectKind.h"
#include "train/TrainBogie.h"
#include "train/TrainBogieDef.h"
#include "train/TrainCab.h"
#include "train/TrainCar.h"
#include "train/TrainSoundDef.h"
#include "train/TrainWheel.h"
#include "track/TrackEvent.h"
#include "train/Consist.h"
#include "train/Train.h"
#include "train/TrainCarDef.h"
#include "train/TrainXML.h"
#include "train/TrainLine.h"

// A coupler without a vehicle: t is a share of the track, so 0.25 on a track of length 200 gives
// distance 50. It is not entered in the track's vehicle list, and the destructor accordingly
// removes only couplers with an owner.
TrainCoupler::TrainCoupler(Scene::World* world, Scene::Track* track, float t, int8_t direction)
    : Scene::DynamicTrackObject(0, world, nullptr, track, t, track ? t * track->length : 0.0f, direction) {}

TrainCoupler::TrainCoupler(Scene::World* world, Train* owner_, const TrainCouplerDef* definition_,
                           TrackPosition position)
    : Scene::DynamicTrackObject(0, world, nullptr, position.track, position.t, position.distance,
                                position.direction),
      definition(definition_), owner(owner_) {
    engaged = 1;
    electric = 1;
    Render::RenderEngine* engine = world ? world->engine : nullptr;
    if (engine && definition) {
        if (definition->meshClosed) meshClosed = engine->getMesh(definition->meshClosed);
        if (definition->meshOpen) meshOpen = engine->getMesh(definition->meshOpen);
    }
    mesh = meshClosed;
    // Measured from the outermost wheelset of this end when there is one.
    if (owner && definition && !owner->bogies.empty()) {
        // End 1 measures from the last bogie, end 0 from the first. The slots in `bogies` must
        // therefore be filled, in order along the vehicle, before couplers are created.
        TrainBogie* bogie = end() == 1 ? owner->bogies.back() : owner->bogies.front();
        TrainWheel* wheel = bogie ? bogie->endWheel(int8_t(end())) : nullptr;
        if (wheel && wheel->definition && bogie->definition) {
            // z is the wheelset's place along the vehicle. With z = 4.2, end 0 lies at offset
            // -4.2; with length 20 and z = 17.2, end 1 lies at 20 - 17.2 = 2.8. The offset is kept
            // so that updateContacts can place the coupler again.
            float z = bogie->definition->position.z + wheel->definition->position.z;
            referenceWheel = wheel;
            offset = end() == 1 ? owner->definition->length - z : -z;
            position = TrackPosition::atOffset(wheel->trackPosition, offset);
        }
    }
    trackPosition = position;
    // The track lists the coupler by handle. Every later change of track has to update that list,
    // as move and updateContacts do, or the coupler would be looked for on the wrong track.
    if (trackPosition.track) trackPosition.track->addVehicle(handle());
}

TrainCoupler::~TrainCoupler() {
    if (owner && trackPosition.track) trackPosition.track->removeVehicle(handle());
}

int TrainCoupler::end() const { return definition && definition->id == 1 ? 1 : 0; }

// Looks only at the kind of signal, not at whether the coupler is linked; isConnected covers that.
// Brake release, pipe brake and scroll signs pass whatever the mask holds, and an unlisted signal
// is held back.
bool TrainCoupler::passesSignal(int signal) const {
    switch (signal) {
    case TRAINLINE_POWER:
    case TRAINLINE_ACCELERATION:
    case TRAINLINE_DIRECTION:
        return (signalMask & TRAINCOUPLER_POWER) != 0;
    case TRAINLINE_BRAKE_RELEASE:
    case TRAINLINE_PIPE_BRAKE:
    case TRAINLINE_SCROLLSIGN1:
    case TRAINLINE_SCROLLSIGN2:
    case TRAINLINE_SCROLLSIGN3:
        return true;
    // Passes without the brakes bit too when the owner has a pipe air brake.
    case TRAINLINE_CAB_ACTIVE:
        return (signalMask & TRAINCOUPLER_BRAKES) != 0 ||
               (owner && owner->definition && owner->definition->airBrakeType == TRAINAIRBRAKE_PIPE);
    case TRAINLINE_PRIMARY_BRAKE:
    case TRAINLINE_SECONDARY_BRAKE:
    case TRAINLINE_EMERGENCY:
        return (signalMask & TRAINCOUPLER_BRAKES) != 0;
    case TRAINLINE_UNLOCK_LEFT:
    case TRAINLINE_OPEN_LEFT:
    case TRAINLINE_UNLOCK_RIGHT:
    case TRAINLINE_OPEN_RIGHT:
    case TRAINLINE_LOCK_DOORS:
    case TRAINLINE_CLOSE_DOORS:
        return (signalMask & TRAINCOUPLER_DOORS) != 0;
    case TRAINLINE_SHOES_RAISE:
    case TRAINLINE_SHOES_LOWER:
        return (signalMask & TRAINCOUPLER_SHOES) != 0;
    case TRAINLINE_PANTOGRAPHS_RAISE:
    case TRAINLINE_PANTOGRAPHS_LOWER:
        return (signalMask & TRAINCOUPLER_PANTOGRAPHS) != 0;
    default:
        return false;
    }
}

// A free coupler collects what it passes, while a linked one just follows, since its partner or
// the held object already occupies the space ahead.
void TrainCoupler::move(float distance) {
    Scene::Track* before = trackPosition.track;
    if (coupledVehicle || attachedObject.isAlive()) {
        trackPosition.move(distance);
    } else {
        std::vector<TrackEvent> passed;  // passed objects are told; the list is not needed
        trackPosition.moveCollect(distance, handle(), passed);
    }
    Scene::Track::moveVehicle(handle(), before, trackPosition.track);
}

TrainCoupler* TrainCoupler::otherEnd() const { return owner ? owner->couplers[1 - end()] : nullptr; }

// Null when nothing is coupled, when the end number is not 0 or 1, or when the other vehicle has
// no coupler in that slot. Callers have to check even if coupledVehicle is set.
TrainCoupler* TrainCoupler::partner() const {
    return coupledVehicle && coupledEnd < 2 ? coupledVehicle->couplers[coupledEnd] : nullptr;
}

// The open mesh needs both a link and the electric part. Nothing else here switches the mesh, so
// call this after each change to the link.
void TrainCoupler::updateMesh() {
    bool linked = coupledVehicle || attachedObject.isAlive();
    mesh = linked && electric ? meshOpen : meshClosed;
}

// An end with nothing coupled counts as connected; the electric part matters only between two
// vehicles. Bit 0 of faultFlags overrides everything, including a held object.
bool TrainCoupler::isConnected() const {
    if (faultFlags & 1) return false;
    if (attachedObject.isAlive()) return true;
    return coupledVehicle ? electric != 0 : true;
}

// Leaves through the far end of this vehicle and steps vehicle by vehicle until an end is
// uncoupled. For A-B-C started at A's outer coupler, it visits A's inner end, B's far end and
// returns C's outer end. Null for a ring, a missing partner or an empty slot.
TrainCoupler* TrainCoupler::findChainEnd() {
    // A ring of couplings ends where it started.
    std::set<TrainCoupler*> seen;
    TrainCoupler* c = otherEnd();
    while (c && c->coupledVehicle) {
        if (!seen.insert(c).second) return nullptr;
        TrainCoupler* p = c->partner();
        if (!p) return nullptr;
        c = p->otherEnd();
    }
    return c;
}

// With ownSide it looks away from this coupler through its own vehicle, otherwise across the
// coupling. If nothing is coupled here, the end across the coupling is this coupler itself.
TrainCoupler* TrainCoupler::findConsistEnd(bool ownSide) {
    TrainCoupler* taken;
    if (ownSide) {
        taken = otherEnd();
    } else {
        TrainCoupler* p = partner();
        taken = p ? p->otherEnd() : this;
    }
    if (!taken) return nullptr;
    if (taken->coupledVehicle) {
        // findChainEnd starts at the far end of the vehicle it is called on, so it is called on
        // the partner, which already belongs to the next vehicle.
        TrainCoupler* p = taken->partner();
        return p ? p->findChainEnd() : nullptr;
    }
    return taken;
}

void TrainCoupler::playSound(int16_t id) {
    if (!owner || !owner->definition) return;
    const auto& defs = owner->definition->sounds;
    // Definitions and loaded sounds are matched by index, hence both bounds. Only the first
    // definition with this id is considered, even if its sound is absent.
    for (size_t i = 0; i < defs.size() && i < owner->sounds.size(); ++i) {
        if (defs[i].id != id) continue;
        if (owner->sounds[i]) {
            Vector3D at = position, still;
            owner->sounds[i]->playAt(&at, defs[i].range, &still, 1.0f);
        }
        return;
    }
}

void TrainCoupler::updateContacts(float dt, float speed, std::list<CouplerContact>& contacts) {
    // Moving forward takes end 0 away from what it touches and presses end 1 against it, so the
    // sign differs per end.
    float s = end() == 0 ? 1.0f : -1.0f;
    bool holding = attachedObject.isAlive();
    if (impactContact) {
        TrainCoupler* p = partner();
        if (coupledVehicle && p) {
            // Each of two couplers takes half the travel. At end 0 with speed -0.4 and dt 0.05,
            // both compressions grow by 0.01; against a fixed object the single coupler takes the
            // full 0.02.
            compression -= s * dt * speed / 2.0f;
            p->compression -= s * dt * speed / 2.0f;
        } else if (holding) {
            compression -= s * dt * speed;
        }
    }
    // Within one object (a turntable) the coupler follows its wheel across pieces.
    if (referenceWheel) {
        Scene::Track* mine = trackPosition.track;
        Scene::Track* wheels = referenceWheel->trackPosition.track;
        // Group 0 means no owner, so two such tracks are not treated as one object. The coupler
        // leaves the old track's list before its position is replaced, and joins the new one
        // after.
        if (mine && wheels && mine != wheels && mine->ownerGroupId != 0 &&
            mine->ownerGroupId == wheels->ownerGroupId) {
            mine->removeVehicle(handle());
            trackPosition = TrackPosition::atOffset(referenceWheel->trackPosition, offset);
            if (trackPosition.track) trackPosition.track->addVehicle(handle());
        }
    }
    Scene::Track* before = trackPosition.track;
    // A linked coupler moves without collecting events, so it reports no contacts and its driver
    // hears of no track objects from here.
    if (coupledVehicle || holding) {
        trackPosition.move(dt * speed);
        Scene::Track::moveVehicle(handle(), before, trackPosition.track);
        return;
    }
    std::vector<TrackEvent> events;
    trackPosition.moveCollect(dt * speed, handle(), events);
    Scene::Track::moveVehicle(handle(), before, trackPosition.track);
    for (const TrackEvent& e : events) {
        bool sound = false;
        if (Scene::BaseObject* o = e.trackObject.get()) {
            auto* object = dynamic_cast<Scene::TerrainTrackObject*>(o);
            Scene::TrackObjectKind kind = object ? object->kind : 0;
            // Stops count only when met with facing 1. Both kinds become contacts, but only the
            // buffer stop makes the coupling sound.
            if ((kind == Scene::TrackObjectKinds::EndStop || kind == Scene::TrackObjectKinds::BufferStop) && e.facing == 1) {
                contacts.push_back({this, nullptr, e.trackObject, e.distance});
                if (kind == Scene::TrackObjectKinds::BufferStop) sound = true;
            } else if (kind == Scene::TrackObjectKinds::Barrier) {
                uint32_t active = object->findVariable("active").toUInt();
                float current = object->findVariable("curheight").toFloat();
                float height = object->findVariable("height").toFloat();
                // A barrier blocks while inactive, or while active but not yet at its full height.
                // State 2, set below, fails this test, so a broken barrier is not hit again.
                if (active == 0 || (active == 1 && height > current)) {
                    // Slower than 1.5 in either direction, the barrier is a contact like a stop.
                    // At 1.5 or faster it is broken instead: state 2, height 0 and the other mesh
                    // variant, with no contact, so the vehicle is not held.
                    if (std::fabs(speed) < 1.5f) {
                        contacts.push_back({this, nullptr, e.trackObject, e.distance});
                    } else {
                        object->variable("active").setUInt(2);
                        object->variable("curheight").setFloat(0.0f);
                        object->subMeshSelection(0).variant = 1;
                    }
                }
            }
            if (driver) driver->onTrackObject(e.trackObject, e.facing, e.distance);
        } else if (auto* other = dynamic_cast<TrainCoupler*>(e.vehiclePart.get())) {
            sound = true;
            // Ends 0 and 1 look in opposite directions along their vehicle, so each is a contact
            // only with its own facing value.
            if ((e.facing == 1 && other->end() == 0) || (e.facing == -1 && other->end() == 1))
                contacts.push_back({this, other, Scene::ObjectHandle(), e.distance});
        }
        if (sound) playSound(TRAINSOUND_COUPLE);
    }
}

// Releases a held object, a coupled vehicle or both. The sound test and the old consist are read
// first, because the steps below clear the links they depend on.
void TrainCoupler::decouple() {
    bool holding = attachedObject.isAlive();
    if ((coupledVehicle || holding) && engaged) playSound(TRAINSOUND_DECOUPLE);
    Consist* consist = owner ? owner->getConsist() : nullptr;
    if (holding) {
        // The consist backs 0.5 mm off the object, away from this end
        // whichever way its vehicles face.
        const float away = (end() == 1 ? -0.0005f : 0.0005f) * (owner && owner->member ? owner->member->direction : 1);
        if (consist)
            for (ConsistMember* m : consist->members) m->vehicle->move(m->direction * away);
        // The object's mesh is reset while the handle is still alive; after attachedObject.reset()
        // it could no longer be reached.
        attachedObject->subMeshSelection(1).variant = 0;
        if (consist) consist->heldAtBuffer = 0;
    }
    attachedObject.reset();
    updateMesh();
    Train* other = coupledVehicle;
    if (!other) return;
    uint8_t otherEnd_ = coupledEnd;
    TrainCoupler* p = partner();
    // The partner is cleared only if it points back at this owner, so a link it holds to some
    // other vehicle stays intact.
    if (p && p->coupledVehicle == owner) {
        p->coupledVehicle = nullptr;
        p->signalMask = 0;
        p->updateMesh();
    }
    coupledVehicle = nullptr;
    signalMask = 0;
    updateMesh();
    // Taken from the old consist before the new ones are built. The focus then goes to whichever
    // side contains that cab, and the other side gets none from here.
    TrainCab* focused = consist ? consist->focusedCab : nullptr;
    // Built only after both links are cleared, so a walk along the couplings from either vehicle
    // stops at the gap.
    Consist* mine = owner ? new Consist(world, owner) : nullptr;
    Consist* theirs = new Consist(world, other);
    for (Consist* c : {mine, theirs}) {
        if (!c) continue;
        if (focused)
            for (TrainCab* cab : c->cabs)
                if (cab == focused) c->focusedCab = focused;
        bool on = false;
        for (TrainCab* cab : c->cabs)
            if (cab && cab->isSwitchedOn()) on = true;
        // A side left without a switched-on cab is told, through its first vehicle, that the
        // brakes are not released and that no cab is active.
        if (!on && !c->members.empty()) {
            bool no = false;
            Train* first = c->members.front()->vehicle;
            first->sendTrainLine(TRAINLINE_BRAKE_RELEASE, &no, nullptr);
            first->sendTrainLine(TRAINLINE_CAB_ACTIVE, &no, nullptr);
        }
    }
    // Push the detached side clear, away from this coupler.
    std::set<Train*> moved{owner};
    Train* t = other;
    // Joined at end 0, a vehicle moves forward to get clear; joined at end 1, backward.
    float sign = otherEnd_ == 0 ? 1.0f : -1.0f;
    uint8_t enteredAt = otherEnd_;
    // `moved` starts with the owner, so in a ring the walk stops before pushing this side as well,
    // and no vehicle is moved twice.
    while (t && moved.insert(t).second) {
        t->move(0.0025f * sign);
        TrainCoupler* far = t->couplers[1 - enteredAt];
        if (!far || !far->coupledVehicle) break;
        // Two equal ends joined mean the next vehicle faces the other way, so the same direction
        // on the track needs the opposite sign. End 1 joined to end 0 keeps it.
        if (far->coupledEnd == far->end()) sign = -sign;
        enteredAt = far->coupledEnd;
        t = far->coupledVehicle;
    }
}

void TrainCoupler::updatePose(float dt) {
    if (!carBody || !definition) {
        // A coupler outside a car body stands on its own track position.
        Scene::DynamicTrackObject::update(dt);
        return;
    }
    position = carBody->position;
    // The rest angle from the definition, used as it is unless a partner on a car body gives a
    // point to aim at.
    Vector3D local = definition->rotation;
    TrainCoupler* p = partner();
    if (coupledVehicle && p && p->carBody && p->definition) {
        // Both mounting points in world space; the coupler is aimed along the line between them,
        // so each side points at the other.
        Vector3D a = definition->position * carBody->worldMatrix;
        Vector3D b = p->definition->position * p->carBody->worldMatrix;
        float dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
        const float pi = 3.1415927f;
        float heading = dz > 0.0f   ? std::atan(dx / dz)
                        : dz < 0.0f ? std::atan(dx / dz) + pi
                                    : (dx < 0.0f ? -pi / 2.0f : pi / 2.0f);
        float h = std::sqrt(dx * dx + dz * dz);
        // Straight above each other: the limit of the formula.
        float pitch = h > 0.0f ? -std::atan(dy / h) : dy > 0.0f ? -pi / 2.0f : dy < 0.0f ? pi / 2.0f : 0.0f;
        const Vector3D& car = carBody->angles;
        // The body's rotation is applied again in the matrix below, so it is subtracted here: a
        // heading of 0.53 on a car heading 0.5 leaves 0.03. Taking off car.z counters the body's
        // roll.
        local = Vector3D(pitch - car.x, heading - car.y, -car.z);
    }
    // Order matters: compression slides the coupler back along its own axis, then it is turned,
    // moved to its mounting point and carried along by the body. Compressing after the rotation
    // would shift it along the car instead.
    worldMatrix = Matrix4x4::translation(0.0f, 0.0f, -compression) * Matrix4x4::rotation(local) *
                  Matrix4x4::translation(definition->position) * carBody->worldMatrix;
}

void TrainCoupler::render() {
    // The mesh may be null, as without an engine or when the definition names none for the current
    // state; then nothing is drawn.
    if (mesh) Scene::DynamicTrackObject::render();
}
