// Run-time side of track objects: per-frame update by kind, activation of
// gates, triggers fired by passing wheels, traffic-control binding and the
// "@" variables published to meshes.
#include <cstring>

#include "foundation/FileKey.h"
#include "scene/AnimationPlayer.h"
#include "scene/World.h"
#include "track/TerrainTrackObject.h"
#include "train/TrackLink.h"

namespace Scene {

namespace Kinds = TrackObjectKinds;

namespace {

// Row is the variable "stoppositie" (0 to 7), column the row's number less one (0 to 3).
// departureVariable() checks both ranges before it indexes.
const int8_t kLengthPositions[8][4] = {
    {15, 5, 3, 0}, {10, 4, 1, 0}, {13, 6, 2, 0}, {11, 5, 1, 0},
    {12, 5, 2, 0}, {15, 9, 3, -2}, {14, 7, 3, -2}, {16, 8, 3, -2},
};

bool startsWith(const String& name, const char* prefix) {
    return std::strncmp(name.c_str(), prefix, std::strlen(prefix)) == 0;
}

// The live terrain objects of a set, copied so that activating them may
// change the set.
std::vector<ObjectHandle> liveObjects(const std::set<ObjectHandle, ObjectHandle::ByAddress>& objects) {
    std::vector<ObjectHandle> live;
    for (const ObjectHandle& h : objects)
        if (h.isAlive() && dynamic_cast<TerrainObject*>(h.object)) live.push_back(h);
    return live;
}

void activateAll(const std::set<ObjectHandle, ObjectHandle::ByAddress>& objects, bool release, float time) {
    // Each handle is resolved again just before its turn, since an earlier activation may change
    // what it gives.
    for (const ObjectHandle& h : liveObjects(objects)) {
        auto* object = dynamic_cast<TerrainObject*>(h.get());
        if (object) object->activate(release, time);
    }
}

// Every live object with an animation player plays a state for which the test holds.
template <typename Test>
bool everyAnimated(const std::set<ObjectHandle, ObjectHandle::ByAddress>& objects, Test test) {
    // Objects without a player are passed over, so an empty set, or one with nothing animated,
    // gives true. Gates and delayed triggers with such a set therefore never wait for an
    // animation.
    for (const ObjectHandle& h : objects) {
        auto* object = dynamic_cast<TerrainObject*>(h.get());
        if (object && object->animationPlayer && !test(object->animationState())) return false;
    }
    return true;
}

}  // namespace

void TerrainTrackObject::connectControl() {
    std::shared_ptr<Control> system = TrackObjectControl::firstSystem(world);
    if (!system) return;
    if (kindBindsSignal(kind)) bindSignalVariable(system);
    if (kind == Kinds::LevelCrossing) {
        crossing = TrackObjectControl::findCrossing(system.get(), findVariable(String("crossing")).toString());
        controlSystem = system;
    }
}

void TerrainTrackObject::bindSignalVariable(const std::shared_ptr<Control>& system) {
    // An empty variable leaves the link the record gave.
    const String name = findVariable(String("signal")).toString();
    if (name.empty()) return;
    if (TrafficControl::Signal* named = TrackObjectControl::findSignal(system.get(), name)) {
        signal = named;
        controlSystem = system;
        // A link kept from an earlier name that was not found is dropped, as the post now has a
        // signal to save.
        if (keptLink.isSignal()) keptLink = TrackObjectLink();
    } else if (signal) {
        // The variable names a signal the system lacks: the post shows none,
        // and the map keeps the link it had.
        keptLink = link();
        signal = nullptr;
    }
}

void TerrainTrackObject::update(float dt) {
    static const uint32_t stateHash = hashName(String("state"));
    if (kind == Kinds::Signal && signal)
        setRunningVariable(stateHash, VariableValue(int32_t(TrackObjectControl::signalCode(signal))));
    if (kind == Kinds::OccupancyIndicator)
        setRunningVariable(stateHash, VariableValue(int32_t(TrackObjectControl::blockOccupied(controlCursor) ? 1 : 0)));
    if (kind == Kinds::SwitchIndicator) {
        auto* linked = dynamic_cast<TerrainObject*>(linkedObject.get());
        if (linked && linked->state != state) setState(linked->state);
    }
    // The state values above are set before the base update runs. Gate, crossing and trigger steps
    // come before the player advances, so the animation requests they make are in place for this
    // frame's step.
    TerrainObject::update(dt);
    if (kind == Kinds::Gate && !triggers.empty() && animationPlayer) updateGate(dt);
    if (crossing && !triggers.empty()) updateCrossing();
    if (activeTrigger) updateDelayedTrigger(dt);
    if (animationPlayer) animationPlayer->update(dt);
    if (kind == Kinds::Barrier) updateBarrier(dt);
}

// activationCount is the number of activations held, and holdTime serves two countdowns. While
// activated, the gate requests state 1 once the animated objects of its first trigger are in state
// 2. A timed hold that runs out requests state 0 and sets holdTime to 2 seconds; only when those
// have passed are the first trigger's objects released. An activation of 5 seconds thus releases
// them after about 7.
void TerrainTrackObject::updateGate(float dt) {
    if (activationCount != 0) {
        if (animationPlayer->requestedState == 0 &&
            everyAnimated(triggers[0].objects, [](uint16_t s) { return s == 2; }))
            requestAnimationState(1);
        if (activationCount == 1 && holdTime > 0.0f) {
            holdTime -= dt;
            if (holdTime <= 0.0f) {
                holdTime = 2.0f;
                activationCount = 0;
                requestAnimationState(0);
            }
        }
        if (activationCount != 0) return;
    }
    if (holdTime > 0.0f) {
        holdTime -= dt;
        if (holdTime <= 0.0f) {
            holdTime = 0.0f;
            activateAll(triggers[0].objects, true, 0.0f);
        }
    }
}

// The variable "state" doubles as the memory of the last state seen. Only leaving 0 and returning
// to 0 reach the objects: 0 to 1 activates them, 1 to 2 merely publishes the value, 2 to 0
// releases them.
void TerrainTrackObject::updateCrossing() {
    uint8_t s = TrackObjectControl::crossingState(crossing);
    uint8_t old = uint8_t(findVariable(String("state")).toUInt());
    if (s == old) return;
    setRunningVariable(hashName(String("state")), VariableValue(int32_t(s)));
    if (old == 0)
        activateAll(triggers[0].objects, false, 0.0f);
    else if (s == 0)
        activateAll(triggers[0].objects, true, 0.0f);
}

void TerrainTrackObject::updateDelayedTrigger(float dt) {
    activeTriggerTime += dt;
    TrackObjectTrigger& trigger = *activeTrigger;
    // An animated object that has left state 0 since the wheel passed cancels the pending trigger
    // without firing it.
    if (!everyAnimated(trigger.objects, [](uint16_t s) { return s == 0; })) {
        activeTrigger = nullptr;
        return;
    }
    // Engaged gates are skipped, and the first other object makes the trigger wait: with time 3
    // and delay 2 it fires once more than 5 seconds have passed. If the set holds nothing but
    // engaged gates, it fires at once.
    for (const ObjectHandle& h : trigger.objects) {
        auto* object = dynamic_cast<TerrainObject*>(h.get());
        if (!object) continue;
        auto* track = dynamic_cast<TerrainTrackObject*>(object);
        if (track && track->isGateEngaged()) continue;
        if (!(activeTriggerTime > trigger.time + trigger.delay)) return;
        break;
    }
    activeTrigger = nullptr;
    activateAll(trigger.objects, false, trigger.timeout);
}

// "active" 1 raises curheight to height, 0 lowers it to 0, and 2 places the barrier once at its
// present height and then becomes 3, which rests.
void TerrainTrackObject::updateBarrier(float dt) {
    float h = findVariable(String("height")).toFloat();
    float s = findVariable(String("speed")).toFloat();
    float c = findVariable(String("curheight")).toFloat();
    uint32_t a = findVariable(String("active")).toUInt();
    if (a > 2) return;
    if (a == 2) {
        variable(String("active")) = VariableValue(uint32_t(3));
    } else if (a == 1) {
        // "speed" acts as the seconds for the full travel: height 6, speed 3 and a frame of 0.5 s
        // move it by 1.
        if (!(c < h)) return;
        // A speed of 0 or less moves at once instead of never or backwards.
        c = s > 0.0f ? c + dt * h / s : h;
        if (c > h) c = h;
    } else {
        if (!(c > 0.0f)) return;
        c = s > 0.0f ? c - dt * h / s : 0.0f;
        if (c < 0.0f) c = 0.0f;
    }
    variable(String("curheight")) = VariableValue(c);
    updatePlacement();
    tiltBarrier();
}

void TerrainTrackObject::activate(bool release, float time) {
    if (kind != Kinds::Gate || triggers.empty()) {
        TerrainObject::activate(release, time);
        return;
    }
    if (release) {
        // A release with nothing held is ignored, which keeps the count from going below zero.
        if (activationCount == 0) return;
        if (--activationCount == 0) {
            activateAll(triggers[0].objects, true, 0.0f);
            requestAnimationState(0);
        }
        return;
    }
    // Time 0 means held until released. If a timed hold or its closing 2 seconds are still
    // running, this activation takes them over with a count of 1; the first trigger's objects have
    // not been released yet, so they are not activated again.
    if (time == 0.0f) {
        if (holdTime != 0.0f) {
            holdTime = 0.0f;
            activationCount = 1;
            return;
        }
        if (activationCount++ == 0) activateAll(triggers[0].objects, false, 0.0f);
        return;
    }
    // A timed activation has no effect while another one is held.
    if (activationCount == 0) {
        holdTime = time;
        activationCount = 1;
        activateAll(triggers[0].objects, false, 0.0f);
    }
}

bool TerrainTrackObject::isGateEngaged() const {
    if (kind != Kinds::Gate || triggers.empty()) return false;
    return everyAnimated(triggers[0].objects, [](uint16_t s) { return s != 0; });
}

void TerrainTrackObject::onPassed(const ObjectHandle& mover, int8_t relativeDirection) {
    if (kind != Kinds::Trigger || !TrackLink::asWheel(mover.get())) return;
    bool routed = TrackObjectControl::cursorValid(controlCursor);
    for (size_t i = 0; i < triggers.size(); ++i) {
        TrackObjectTrigger& trigger = triggers[i];
        // The target filters only when the cursor is valid; without a valid cursor, or with an
        // empty target, the trigger goes by direction alone.
        if (routed && !trigger.target.empty() && !TrackObjectControl::reaches(controlCursor, trigger.target)) continue;
        if (!trigger.isDelayed()) {
            // An anti trigger releases its objects on a pass at -1, and the others activate theirs
            // at 1, handing over the timeout as the hold time.
            if (trigger.isAnti && relativeDirection == -1)
                activateAll(trigger.objects, true, 0.0f);
            else if (!trigger.isAnti && relativeDirection == 1)
                activateAll(trigger.objects, false, trigger.timeout);
            continue;
        }
        // Further wheels do not restart the clock of a trigger already pending, but a different
        // delayed trigger takes its place. Arming needs the set's animated objects in state 0.
        if (relativeDirection != 1 || activeTrigger == &trigger) continue;
        if (everyAnimated(trigger.objects, [](uint16_t s) { return s == 0; })) {
            activeTrigger = &trigger;
            activeTriggerTime = 0.0f;
        }
    }
}

VariableValue TerrainTrackObject::getSystemVariable(const String& name) {
    if (name == "@stateid" && animationPlayer) return VariableValue(uint32_t(animationPlayer->currentState()));
    if (name == "@signalcode" && signal) return VariableValue(int32_t(TrackObjectControl::signalCode(signal)));
    if (!TrackObjectControl::cursorValid(controlCursor) || !startsWith(name, "@depart")) return BaseObject::emptyValue();
    return departureVariable(name);
}

VariableValue TerrainTrackObject::departureVariable(const String& name) const {
    // The last character picks the departure row: "@departmins2" reads row 2, "@departmins" row 0.
    // Only one digit counts.
    char last = name.length ? name[name.length - 1] : 0;
    int n = (last >= '0' && last <= '9') ? last - '0' : 0;
    TrackObjectControl::DepartureLine row;
    if (!TrackObjectControl::departureLine(controlCursor, n, &row)) {
        if (startsWith(name, "@departmins")) return VariableValue(int32_t(-1));
        if (startsWith(name, "@departdest")) return VariableValue(int32_t(0));
        return BaseObject::emptyValue();
    }
    // Minutes of -2 mark a delayed departure, published as -1 minutes with "@departdelayed" 1. The
    // in-station and show-length flags hold only for a departure at this platform that is not
    // delayed.
    bool late = row.minutes == -2;
    bool here = row.otherPlatform == 0 && !late;
    if (startsWith(name, "@departmins")) return VariableValue(int32_t(late ? -1 : row.minutes));
    if (startsWith(name, "@departdelayed")) return late ? VariableValue(uint32_t(1)) : VariableValue(int32_t(0));
    if (startsWith(name, "@departdest")) return VariableValue(int32_t(row.destination));
    if (startsWith(name, "@departplatform")) return VariableValue(uint32_t(row.otherPlatform));
    if (startsWith(name, "@departinstation")) return VariableValue(bool(here && row.inStation));
    if (startsWith(name, "@departshowlength")) return VariableValue(bool(here && row.showLength));
    if (startsWith(name, "@departlenpos")) {
        // The order decides: another platform gives -1 even when delayed, and a delay gives 1
        // before the length is looked at. Stop 4 with length 2 reads 5 from the table; values
        // outside it give -2.
        if (row.otherPlatform != 0) return VariableValue(int32_t(-1));
        if (late) return VariableValue(uint32_t(1));
        uint32_t stop = findVariable(String("stoppositie")).toUInt();
        uint16_t length = row.number;
        if (length == 0 || length > 4 || stop > 7) return VariableValue(int32_t(-2));
        return VariableValue(int32_t(kLengthPositions[stop][length - 1]));
    }
    return BaseObject::emptyValue();
}

}  // namespace Scene
