/*
 * Moves a wheelset along the track and turns what it passes into block occupancy, sounds and flags
 * on itself and its bogie. In update the track position moves first, then the collected track
 * objects go one by one to checkTrackObjects, which reads the speed stored just before. updatePose
 * is a separate step that builds on the bogie's pose, so the bogie has to be posed first. Both
 * update and advance also change the vehicle lists of the track pieces. Placement adds the axle to
 * the block under it, and joints or counters passed later move that count on.
 */
#include "train/TrainWheel.h"

#include <cmath>

#include "foundation/Matrix4x4.h"
#include "track/Track.h"
#include "track/TrackEvent.h"
#include "train/TrainBogie.h"
#include "train/TrainBogieDef.h"
#include "track/TerrainTrackObject.h"
#include "track/TrackObjectKind.h"
#include "track/TrackSearch.h"
#include "traffic/Block.h"
#include "train/BlockAt.h"
#include "traffic/Signal.h"
#include "train/Train.h"
#include "train/TrainSoundDef.h"
#include "train/TrainXML.h"
#include "scene/Sound3D.h"

// t is a fraction of the piece, so t 0.25 on a piece of 40 m gives a distance of 10 m; without a
// track the distance is 0.
TrainWheel::TrainWheel(Scene::World* world, Scene::Track* track, float t, int8_t direction)
    : Scene::DynamicTrackObject(0, world, nullptr, track, t, track ? t * track->length : 0.0f, direction) {}

TrainWheel::TrainWheel(Scene::World* world, Render::Mesh* mesh, TrainBogie* bogie_, TrackPosition position,
                       const TrainWheelDef* definition_)
    : Scene::DynamicTrackObject(0, world, mesh, position.track, position.t, position.distance, position.direction),
      bogie(bogie_), definition(definition_) {
    trackPosition = position;
    // The height of the wheel centre serves as the radius: 0.43 gives about 2.70 m. The definition
    // is read without a check, so it must not be null.
    circumference = 2.0f * 3.14159265f * definition->position.y;
    if (trackPosition.track) trackPosition.track->addVehicle(handle());
    countAtPlacement();
}

// Placing a wheel collects no track events, so the block under it has to be counted here directly.
void TrainWheel::countAtPlacement() {
    if (!trackPosition.track) return;
    using namespace Scene::TrackObjectKinds;
    if (TrafficControl::Block* block = blockAt(trackPosition)) block->changeOccupancy(1, nullptr, true);
    int8_t magnet = definition ? definition->trackMagnet : 0;
    if (magnet == 0) return;
    TrackSearchFilter linked;
    linked.insert(TrackSearchQuery::objects(LinkedSignalForward, 2000.0f, 1));
    linked.insert(TrackSearchQuery::objects(LinkedSignalBackward, 2000.0f, 1));
    std::vector<TrackSearchResult> results;
    trackPosition.search(int8_t(-magnet), linked, results);
    if (results.empty()) return;
    auto* o = dynamic_cast<Scene::TerrainTrackObject*>(results.front().trackObject.get());
    // Only the first result decides. If it is of the other kind, the wheel starts without a linked
    // signal.
    if (o && o->kind == LinkedSignalBackward) {
        linkedSignal = o->signal;
        linkedSystem = o->variable("system").toString();
    }
}

void TrainWheel::playSound(int16_t id, float speed) {
    Train* vehicle = bogie ? bogie->owner : nullptr;
    if (!vehicle || !vehicle->definition) return;
    const auto& defs = vehicle->definition->sounds;
    // The sounds of the vehicle are matched to the definitions by index, so both lists must keep
    // the same order. The first definition with the id ends the search, even if no sound is loaded
    // for it.
    for (size_t i = 0; i < defs.size(); ++i) {
        if (defs[i].id != id) continue;
        if (i < vehicle->sounds.size() && vehicle->sounds[i]) {
            Vector3D at = position, still;
            // A record without a reference speed plays at full gain.
            float gain = defs[i].speed != 0.0f ? std::fabs(speed) / defs[i].speed : 1.0f;
            vehicle->sounds[i]->playAt(&at, defs[i].range, &still, gain);
        }
        return;
    }
}

void TrainWheel::checkTrackObjects(const Scene::ObjectHandle& handle_, int8_t r, int8_t f, int8_t d, float) {
    auto* o = dynamic_cast<Scene::TerrainTrackObject*>(handle_.get());
    if (!o) return;
    using namespace Scene::TrackObjectKinds;
    if ((o->kind == BlockJoint || o->kind == AxleCounter) && o->controlCursor.isValid()) {
        // Example: direction -1 over a cursor of orientation 1 is not the same way, so the axle
        // enters nextBlock and leaves block.
        bool same = (d == 1) == (o->controlCursor.orientation == 1);
        TrafficControl::Block* entered = same ? o->controlCursor.block : o->controlCursor.nextBlock;
        TrafficControl::Block* left = same ? o->controlCursor.nextBlock : o->controlCursor.block;
        // The new block is counted before the old one is released, so the axle is never missing
        // from both in between.
        if (entered) entered->changeOccupancy(1, left, false);
        if (left) left->changeOccupancy(-1, nullptr, false);
    }
    int8_t magnet = definition ? definition->trackMagnet : 0;
    float speed = lastSpeed;
    switch (o->kind) {
    case PointMarker:
        if (magnet != 0 && magnet == r) {
            pointSystem = o->variable("system").toString();
            pointState = o->signal ? o->signal->currentState : nullptr;
        }
        break;
    case LinkedSignalForward:
    case LinkedSignalBackward:
        if (magnet != 0 && magnet + r == 0) {
            // A forward marker sets the link when f is 1 and clears it otherwise; a backward
            // marker does the reverse.
            bool set = (o->kind == LinkedSignalForward) == (f == 1);
            linkedSignal = set ? o->signal : nullptr;
            linkedSystem = set ? o->variable("system").toString() : String();
        }
        break;
    case BlockJoint:
    case RailJoint: playSound(TRAINSOUND_JOINT, speed); break;
    case Frog:
        if (f == 1) {
            // Bounce adds up over frogs but stops at 0.03. At speed 15 one frog adds about 0.0076,
            // so 0.025 ends at the cap.
            if (bogie)
                bogie->bounceAmplitude = std::fmin(0.03f, bogie->bounceAmplitude +
                                                              std::pow(std::fabs(speed), 0.9f) * 0.01f / 15.0f);
            playSound(TRAINSOUND_JUNCTIONFROG, speed);
        }
        break;
    case NoiseLevelMarker:
        if (bogie) bogie->curveNoiseLevel = f == 1 ? o->variable("level").toFloat() : 0.0f;
        break;
    case NoThirdRailMarker: noShoeContact = f == 1 ? 1 : 0; break;
    case NoWireMarker: noPantographContact = f == 1 ? 1 : 0; break;
    case HeightLimitMarker: heightLimit = f == 1 ? o->variable("height").toFloat() : 0.0f; break;
    default: break;
    }
}

TrainWheel::~TrainWheel() {
    if (bogie && trackPosition.track) trackPosition.track->removeVehicle(handle());
}

void TrainWheel::advance(float distance) {
    Scene::Track* before = trackPosition.track;
    trackPosition.advance(distance);
    Scene::Track::moveVehicle(handle(), before, trackPosition.track);
}

void TrainWheel::update(float dt, float speed) {
    Scene::Track* before = trackPosition.track;
    std::vector<TrackEvent> events;
    trackPosition.moveCollect(dt * speed, handle(), events);
    Scene::Track::moveVehicle(handle(), before, trackPosition.track);
    // Must be stored before the loop, because checkTrackObjects takes the speed for its sounds and
    // the bounce from here.
    lastSpeed = speed;
    for (const TrackEvent& e : events) {
        if (!e.trackObject.isAlive()) continue;
        // Driving backwards flips the facing: an object with facing 1 passed at speed -5 counts as
        // -1 relative to the vehicle.
        int8_t relative = speed >= 0.0f ? e.facing : int8_t(-e.facing);
        checkTrackObjects(e.trackObject, relative, e.facing, e.direction, e.distance);
    }
    curveRadius = trackPosition.curveRadius();
    Vector3D p, a;
    trackPosition.getPose(&p, &a, true);
    pitch = a.x;
}

void TrainWheel::updatePose(float dt, float speed) {
    const float twoPi = 6.2831855f;
    // A wheel of no size has no defined spin: it keeps its angle.
    if (circumference > 0.0f) {
        float turn = twoPi * dt * speed / circumference;
        spin += bogie && bogie->definition && bogie->definition->reversed ? -turn : turn;
        // One correction is enough for steps below a full turn. A tiny negative angle can round up
        // to exactly 2 pi here, which the next check turns into 0.
        if (spin >= twoPi) spin -= twoPi;
        if (spin < 0.0f) spin += twoPi;
        // a step of more than one turn still ends inside [0, 2 pi)
        if (spin >= twoPi || spin < 0.0f) {
            spin = std::fmod(spin, twoPi);
            if (spin < 0.0f) spin += twoPi;
        }
    }
    if (!bogie || !definition) return;
    position = bogie->position;
    // The spin comes first so that the wheel turns about its own axle; after the translation it
    // would swing around the bogie's origin.
    worldMatrix = Matrix4x4::rotationX(spin) * Matrix4x4::translation(definition->position) * bogie->worldMatrix;
}
