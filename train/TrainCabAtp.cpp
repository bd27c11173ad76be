// Train protection of a cab: active system, current code, ATP speed and the
// supervision functions that override the cab's demands.
#include <cmath>
#include <set>

#include "scene/Sound2D.h"
#include "track/TerrainTrackObject.h"
#include "track/TrackSearch.h"
#include "traffic/Signal.h"
#include "traffic/SignalState.h"
#include "traffic/TrackCursor.h"
#include "train/Consist.h"
#include "train/Train.h"
#include "train/TrainAtpSystemDef.h"
#include "train/TrainBogie.h"
#include "train/TrainCab.h"
#include "train/TrainCabDef.h"
#include "train/TrainCarDef.h"
#include "train/TrainCoupler.h"
#include "train/TrainWheel.h"

namespace {

float absf(float v) { return v < 0 ? -v : v; }

// Metres a unit may roll against the direction its levers select before the
// protection brakes it.
const float RollAwayLimit = 2.0f;

bool passesAtp(const TrainCoupler* c, uint16_t system) {
    // Each system is one bit of the coupler's atp mask. Indices from 16 up never pass, which
    // covers 0xFFFF and keeps the shift within range.
    if (system >= 16 || !c->definition) return false;
    return (c->definition->atp & (1u << system)) && c->coupledVehicle && c->electric;
}

}  // namespace

TrainWheel* findAtpWheel(TrainCoupler* start, uint16_t system, int8_t& direction) {
    TrainCoupler* c = start;
    std::set<const TrainCoupler*> seen;  // a ring of couplings ends the walk
    while (c && passesAtp(c, system) && seen.insert(c).second) {
        Train* next = c->coupledVehicle;
        // coupledEnd is the end by which the next vehicle is entered, and the walk leaves it by
        // the other: in at 0, out at 1.
        int otherEnd = 1 - int(c->coupledEnd);
        c = next->couplers[otherEnd];
        if (!c) return nullptr;
    }
    if (!c || !c->owner || c->owner->bogies.empty()) return nullptr;
    // The coupler where the walk stopped picks the outermost wheel on its side: end 1 the last
    // wheel of the last bogie with direction 1, end 0 the first wheel with direction -1. On a null
    // return direction is left untouched.
    if (c->end() == 1) {
        TrainBogie* b = c->owner->bogies.back();
        if (!b || b->wheels.empty()) return nullptr;
        direction = 1;
        return b->wheels.back();
    }
    TrainBogie* b = c->owner->bogies.front();
    if (!b || b->wheels.empty()) return nullptr;
    direction = -1;
    return b->wheels.front();
}

// Null means either no active system or a code missing from its table; updateAtp answers the
// second with defaulterror. The result points into the definition and does not follow later
// changes of currentCode.
const TrainAtpCodeDef* TrainCab::currentAtpCode() const {
    if (!definition || atp.system >= definition->atpSystems.size()) return nullptr;
    const auto& codes = definition->atpSystems[atp.system].codes;
    auto it = codes.find(atp.currentCode);
    return it == codes.end() ? nullptr : &it->second;
}

int16_t TrainCab::atpSignalCode() const {
    if (!definition || atp.system >= definition->atpSystems.size()) return 0;
    return atp.signalCodeAhead;
}

void TrainCab::resetAtp() {
    const auto& systems = definition->atpSystems;
    Consist* consist = vehicle && vehicle->member ? vehicle->member->consist : nullptr;
    // The cab switched off last keeps its system when switched on again, including one chosen by a
    // marker on the way. Another cab starts from atpDefault.
    bool keep = consist && consist->lastSwitchedOffCab == this;
    if (!keep && !systems.empty()) {
        uint16_t index = definition->atpDefault;
        if (TrainCoupler* c = directionCoupler()) {
            int8_t direction = 0;
            if (atp.system < systems.size()) {
                if (TrainWheel* w = findAtpWheel(c, atp.system, direction)) {
                    // A marker noted on the wheel before the switch-on would otherwise be taken by
                    // updateAtp as one just passed.
                    w->pointState = nullptr;
                    w->pointSystem = String();
                }
            }
            if (index < systems.size()) {
                TrainWheel* w = findAtpWheel(c, index, direction);
                if (w && w->linkedSignal) {
                    // The system of the signal linked to the wheel takes precedence over the
                    // default, provided this cab has one of that name.
                    for (size_t i = 0; i < systems.size(); ++i)
                        if (systems[i].name == w->linkedSystem) index = uint16_t(i);
                    // The couplers' masks differ by system, so the changed index can lead to
                    // another wheel, whose old marker has to go as well.
                    if (TrainWheel* lead = findAtpWheel(c, index, direction)) {
                        lead->pointState = nullptr;
                        lead->pointSystem = String();
                    }
                }
            }
        }
        atp.system = index < systems.size() ? index : 0xFFFF;
    }
    atp.buzzerDelayTimer = atp.buzzerTime = 0;
    atp.pass = 0;
    atp.speed = atp.targetSpeed = 0;
    // Switching on restores protection that was cut out before.
    atp.enabled = 1;
    atp.rollAwayDistance = 0;
    atp.rollAwayLatched = 0;
    if (atp.system < systems.size()) atp.currentCode = systems[atp.system].defaultnull;
}

// A unit that rolls against the direction its levers select (back down a
// grade with the handle at power and the doors open, or coasting) is braked
// to a stand once it has rolled RollAwayLimit metres. It is held there until
// the handle has been brought back to 0 or below and then to power, so that
// it neither rolls on nor sets off under the brakes. Under the automatic
// driver the driver itself minds the roll; a cab without levers selects no
// direction.
void TrainCab::superviseRollAway(float dt, bool& tractionCut, float& brakeDemand) {
    if (driver.isActive() || !vehicle || definition->levers.empty()) {
        atp.rollAwayDistance = 0;
        atp.rollAwayLatched = 0;
        return;
    }
    const int8_t selected = leverDirection();
    const float ahead = vehicle->speed * float(definition->dir);  // positive the way the cab faces
    // With 1 selected and the unit moving at -0.5 m/s, the limit of 2 m is passed after about 4 s.
    // Standing still leaves the sum alone, so a roll in short jerks adds up too; only movement the
    // selected way clears it.
    if (selected != 0 && ahead * float(selected) < 0) atp.rollAwayDistance += absf(ahead) * dt;
    else if (selected != 0 && ahead * float(selected) > 0) atp.rollAwayDistance = 0;
    if (!atp.rollAwayLatched && atp.rollAwayDistance > RollAwayLimit)
        atp.rollAwayLatched = TrainCabAtp::RollAwayBraking;
    const float handle = powerHandle();
    // This stage is entered with the handle at 0 or below, so the release that follows cannot
    // happen in the same update.
    if (atp.rollAwayLatched == TrainCabAtp::RollAwayBraking && vehicle->speed == 0 && handle <= 0)
        atp.rollAwayLatched = TrainCabAtp::RollAwayHeld;
    if (atp.rollAwayLatched == TrainCabAtp::RollAwayHeld && handle > 0) {
        atp.rollAwayLatched = 0;
        atp.rollAwayDistance = 0;
    }
    // With the protection cut out the latch still runs its course but demands nothing.
    if (!atp.rollAwayLatched || !atp.enabled) return;
    tractionCut = true;
    // Raised to 1 but never lowered: a demand above 1 means emergency and must survive.
    if (brakeDemand < 1.0f) brakeDemand = 1.0f;
}

// Puts the handles on one scale, power positive and braking negative, which updateAtp compares
// with the throttle thresholds of a code.
float TrainCab::atpNetDemand() const {
    const TrainCabDef& d = *definition;
    auto value = [&](float position) {
        auto it = d.throttleValues.find(int32_t(position));
        return it == d.throttleValues.end() ? 0.0f : it->second;
    };
    // A definition with a zero range yields no demand instead of a division by zero.
    auto div = [](float a, float b) { return b == 0 ? 0.0f : a / b; };
    float p = powerHandle(), b = brakeHandle();
    if (d.throttleCombined) {
        if (d.throttleType == 2) return value(p);
        // With throttleMax 5, notch 3 gives 0.6. With throttleMin -7, notch -3 gives about -0.43,
        // and a notch beyond the range, such as -8, gives -1.
        if (p > 0) return div(p, d.throttleMax);
        if (p < d.throttleMin) return -1.0f;
        return div(p, -d.throttleMin);
    }
    if (d.throttleType == 2) return value(p) - value(b);
    return div(p, d.throttleMax) - div(b, d.throttleMin);
}

// Works in a fixed order: the code is chosen first, then the permitted speed derived from it, and
// last the supervision functions compare the unit with both. Each of these may only set
// tractionCut and raise brakeDemand, so the strictest wins. With atp.enabled at 0 timers and
// latches go on, but neither output is touched.
void TrainCab::updateAtp(float dt, bool& tractionCut, float& brakeDemand) {
    const auto& systems = definition->atpSystems;
    if (atp.system >= systems.size()) return;
    // Comes before the search for a wheel, so that a roll is braked even where no coupler or wheel
    // can be found.
    superviseRollAway(dt, tractionCut, brakeDemand);
    TrainCoupler* coupler = directionCoupler();
    if (!coupler) return;
    int8_t searchDir = 1;
    TrainWheel* wheel = findAtpWheel(coupler, atp.system, searchDir);
    if (!wheel) return;
    int8_t p = leverDirection();

    // A point marker may switch the system.
    if (!wheel->pointSystem.empty() && (!wheel->pointState || (wheel->pointState->flags & 1))) {
        for (size_t i = 0; i < systems.size(); ++i) {
            if (systems[i].name == wheel->pointSystem) {
                atp.system = uint16_t(i);
                break;
            }
        }
        // The new system may pass other couplings, so the wheel has to be looked up again.
        wheel = findAtpWheel(coupler, atp.system, searchDir);
        if (!wheel) return;
    }
    const TrainAtpSystemDef& system = systems[atp.system];
    const bool reversing = p == -1 && system.hasDefaultreverse;
    // In reverse neither signals nor markers are read, and signalCodeAhead keeps its last value.
    if (reversing) {
        atp.currentCode = system.defaultreverse;
    } else if (system.type == TRAINATP_POINTSIGNAL) {
        // The marker is moved from the wheel into the cab's state. Left on the wheel, it would set
        // the distance back to 0 at every update, and the segments below could not advance.
        if (wheel->pointState) {
            atp.pointState = wheel->pointState;
            atp.distanceSincePoint = 0;
            // A pass lasts until a marker with a positive signal code is met.
            if (atp.pointState->signalCode > 0) atp.pass = 0;
            wheel->pointState = nullptr;
            wheel->pointSystem = String();
        }
        if (atp.pass) {
            atp.currentCode = system.defaultpass;
            atp.signalCodeAhead = 0;
            atp.signalControl = nullptr;
        } else if (atp.pointState) {
            atp.currentCode = atp.signalCodeAhead = atp.pointState->signalCode;
            atp.signalControl = atp.pointState->signal ? atp.pointState->signal->control() : nullptr;
        } else {
            atp.currentCode = system.defaultnull;
            atp.signalCodeAhead = 0;
            atp.signalControl = nullptr;
        }
    } else if (system.type == TRAINATP_TRACKSIGNAL) {
        TrackSearchQuery q;
        q.category = TrackSearchObjects;
        q.direction = searchDir;
        q.maxDistance = TrainAtpSignalReach;
        q.kind = 1;
        q.blockedByVehicles = 1;
        // Both searches start at the wheel and reach equally far, but only the one for the block
        // joint sets blockedByVehicles.
        TrackSearchResult joint = wheel->trackPosition.findNext(q);
        q.kind = 7;
        q.blockedByVehicles = 0;
        TrackSearchResult marker = wheel->trackPosition.findNext(q);
        atp.signalCodeAhead = 0;
        atp.signalControl = nullptr;
        int16_t candidate = system.defaultnull;
        Scene::BaseObject* jointObject = joint.trackObject.get();
        Scene::BaseObject* markerObject = marker.trackObject.get();
        // The marker counts only if it faces -1 and lies before the joint: with the joint at 120
        // m, one at 80 m gives the code and one at 150 m is ignored. signalCodeAhead then stays 0.
        if (markerObject && marker.facing == -1 && (!jointObject || marker.distance < joint.distance)) {
            candidate = int16_t(markerObject->findVariable(String("signal")).toInt());
        } else if (jointObject) {
            auto* object = dynamic_cast<Scene::TerrainTrackObject*>(jointObject);
            if (object && object->controlCursor.isValid()) {
                TrafficControl::Signal* signal = object->controlCursor.nextSignal(joint.facing);
                // A joint with a valid cursor but no signal beyond it reads as stop, whereas
                // finding no joint at all leaves defaultnull.
                if (!signal) {
                    candidate = system.defaultstop;
                } else if (signal->currentState) {
                    const TrafficControl::SignalState* s = signal->currentState;
                    if (s->trackCode == -1) {
                        candidate = system.defaultnull;
                    } else {
                        candidate = s->trackCode;
                        atp.signalCodeAhead = s->signalCode;
                        atp.signalControl = signal->control();
                    }
                }
            }
        }
        // With nothing read, the code in force may name its successor. Given defaultnull 0, code 5
        // with onnull 3 becomes 3 now; at the next update 3 is looked up in turn and stays only if
        // its own onnull is 3.
        if (candidate == system.defaultnull) {
            auto it = system.codes.find(atp.currentCode);
            if (it != system.codes.end() && (it->second.flags & TRAINATP_ONNULL)) candidate = it->second.onnull;
        }
        atp.currentCode = candidate;
    }

    const TrainAtpCodeDef* code = currentAtpCode();
    // A code missing from the table falls back to defaulterror; if that is missing too, nothing
    // further is supervised in this update.
    if (!code) {
        atp.currentCode = system.defaulterror;
        atp.speed = atp.targetSpeed = 0;
        code = currentAtpCode();
        if (!code) return;
    }

    // Braking curve.
    if (code->brakingCurveRate <= 0 || atp.speed <= code->defaultspeed) {
        atp.speed = code->defaultspeed;
        atp.speedTimer = 0;
    } else if (atp.speedTimer < code->brakingCurveDelay) {
        atp.speedTimer += dt;
    } else {
        atp.speed -= code->brakingCurveRate * dt;
        if (atp.speed <= code->defaultspeed) {
            atp.speed = code->defaultspeed;
            atp.speedTimer = 0;
        }
    }
    atp.targetSpeed = code->defaultspeed;

    if (code->usepointdata) {
        const TrafficControl::SignalState* linked =
            wheel->linkedSignal ? wheel->linkedSignal->currentState : nullptr;
        int16_t linkedCode = linked ? linked->trackCode : 0;
        if (!atp.pointState) {
            // Track codes are used as km/h here: 90 becomes 25 m/s.
            if (linkedCode != 0) atp.speed = atp.targetSpeed = linkedCode / 3.6f;
        } else {
            bool hasSpeed = false, hasTarget = false;
            float d = atp.distanceSincePoint;
            // Segments are measured in metres from the marker, with speeds in km/h. The first one
            // not yet behind replaces the code's speed, and later ones can only lower it.
            for (const TrafficControl::SpeedSegment& seg : atp.pointState->segments) {
                if (seg.end < d) continue;
                float v = seg.speed;
                // The linked signal can raise the speed of such a segment, not reduce it.
                if ((seg.flags & 1) && linkedCode > v) v = linkedCode;
                v /= 3.6f;
                if (d < seg.start) {
                    // The speed from which braking at 0.65 m/s² just reaches v at the start of the
                    // segment: for 10 m/s in 200 m it is about 19 m/s, in 100 m about 15.2 m/s.
                    float c = std::sqrt(v * v + 2.0f * 0.65f * (seg.start - d));
                    if (!hasSpeed || atp.speed > c) atp.speed = c, hasSpeed = true;
                    // Once a target is set, the next limit replaces it only when its curve has
                    // come within 1 m/s: with target 15, a curve at 15.2 switches to v, one at 19
                    // does not.
                    if (!hasTarget || c - 1.0f < atp.targetSpeed) atp.targetSpeed = v, hasTarget = true;
                } else {
                    if (!hasSpeed || atp.speed > v) atp.speed = v, hasSpeed = true;
                    if (!hasTarget || atp.targetSpeed > v) atp.targetSpeed = v, hasTarget = true;
                }
            }
            // Past the last segment the linked signal's code applies, and without one the default
            // speed of the code.
            if (!hasSpeed && !hasTarget && linkedCode != 0 && linkedCode / 3.6f >= 0) {
                atp.speed = atp.targetSpeed = linkedCode / 3.6f;
                hasSpeed = hasTarget = true;
            }
            if (!hasSpeed) atp.speed = code->defaultspeed;
            if (!hasTarget) atp.targetSpeed = code->defaultspeed;
        }
    }

    float D = atpNetDemand();
    float speed = absf(vehicle->speed);
    float power = powerHandle();
    if (code->flags & TRAINATP_AUTOBRAKE) {
        const auto& a = code->autobrake;
        if (!atp.autobrakeLatched) {
            // Both conditions must hold without a break for longer than the delay: at 20 m/s
            // permitted, limit 1 and delay 2, that is over 21 m/s for more than 2 s. Any lapse
            // starts the count again.
            if (D < a.throttle || !(speed > atp.speed + a.limit)) {
                atp.autobrakeTimer = 0;
            } else {
                atp.autobrakeTimer += dt;
                if (atp.autobrakeTimer > a.delay) atp.autobrakeLatched = 1;
            }
        } else {
            if (atp.enabled) tractionCut = true;
            // Braking ends at the permitted speed plus target, but traction stays cut until the
            // handle is at 0 or below, so power cannot return by itself.
            if (speed > atp.speed + a.target) {
                if (atp.enabled && a.braking > brakeDemand) brakeDemand = a.braking;
            } else if (power <= 0) {
                atp.autobrakeLatched = 0;
                atp.autobrakeTimer = 0;
            }
        }
    }
    if (code->flags & TRAINATP_AUTOSTOP) {
        const auto& a = code->autostop;
        if (!atp.autostopLatched) {
            if (D < a.throttle || !(speed > atp.speed + a.limit)) {
                atp.autostopTimer = 0;
            } else {
                atp.autostopTimer += dt;
                if (atp.autostopTimer > a.delay) atp.autostopLatched = 1;
            }
        } else {
            if (atp.enabled) tractionCut = true;
            // Unlike the automatic brake, this one brakes to a complete stand before the handle
            // can release it.
            if (speed > 0) {
                if (atp.enabled && a.braking > brakeDemand) brakeDemand = a.braking;
            } else if (power <= 0) {
                atp.autostopLatched = 0;
                atp.autostopTimer = 0;
            }
        }
    }
    if (code->flags & TRAINATP_TRACTIONBLOCK) {
        // The delay counts one stay at or above the limit, not the sum of all.
        if (speed >= code->tractionblock.limit) {
            atp.tractionBlockTimer += dt;
            if (atp.enabled && atp.tractionBlockTimer > code->tractionblock.delay) tractionCut = true;
        } else {
            atp.tractionBlockTimer = 0;
        }
    }
    if (code->flags & TRAINATP_BUZZER) {
        const auto& b = code->buzzer;
        // Runs in three phases: with delay 1 and time 5 it is silent for 1 s, sounds for 5 s, then
        // cuts traction and brakes until the driver confirms, which clears both timers.
        if (atp.buzzerDelayTimer < b.delay) {
            atp.buzzerDelayTimer += dt;
        } else if (atp.buzzerTime < b.time) {
            // Sounds its whole time: also on after the reverse code stopped it
            // part-way (the timers stay across reverse) or the cab regained focus.
            if (focus == FocusOwnCab) playCabSound(TRAINSOUND_CAB_ATPBUZZER, true);
            atp.buzzerTime += dt;
        } else {
            if (atp.enabled) {
                tractionCut = true;
                if (b.braking > brakeDemand) brakeDemand = b.braking;
            }
            if (focus == FocusOwnCab) stopCabSound(TRAINSOUND_CAB_ATPBUZZER);
        }
    } else {
        if (atp.buzzerTime > 0 || atp.buzzerDelayTimer > 0) stopCabSound(TRAINSOUND_CAB_ATPBUZZER);
        // The reverse code lets a unit held at a stop code back away; its
        // window does not start afresh when the lever goes forward again,
        // or reversing for a moment would let a unit creep past the signal.
        if (!reversing) atp.buzzerDelayTimer = atp.buzzerTime = 0;
    }
}
