// A user's hands on the player's cab of the sample line: the unit driven by
// the real cab keys as a person drives it, reading the signal ahead and the
// protection's speed, braking for a red signal, a train ahead or the end of
// the track, and stopping where told: at a platform's stop marker, short of
// it or past it, or before the buffer stop; backing up at walking pace,
// changing ends by walking to the other cab (letting go of the buffer stop
// first when run up against it).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "LineWatch.h"
#include "activity/Activity.h"
#include "track/TerrainTrackObject.h"
#include "track/TrackObjectKind.h"
#include "track/TrackSearch.h"
#include "traffic/Control.h"
#include "train/Consist.h"
#include "train/Train.h"
#include "train/TrainCab.h"
#include "train/TrainCoupler.h"

namespace hands {

const uint16_t Shift = 0x10, Tab = 0x09, SwitchOn = 0x45, Forward = 0x46, Reverse = 0x52, PowerUp = 0x51,
               PowerDown = 0x5A, Ai = 0x41, Decouple = 0x43;

const float Inf = std::numeric_limits<float>::infinity();

// Where the hands stop the unit.
struct Goal {
    enum Kind {
        None,    // no stop of its own: signals, trains ahead and the track's end only
        Marker,  // the stop marker of one of `platforms` (their names joined by commas), plus `offset` metres
        Buffer,  // `offset` metres short of the buffer stop; below 0, up against it
    } kind = None;
    std::string platforms;
    float offset = 0.0f;
};

class Hands {
public:
    // `step` advances the game by `dt` seconds.
    Hands(Activity& mode, float dt, std::function<void()> step) : mode(mode), dt(dt), step(std::move(step)) {}

    // A careless user backs up without looking back for trains.
    bool lookBack = true;

    // The cab the hands work in: the one whose keys the activity passes on.
    TrainCab* cab() const { return dynamic_cast<TrainCab*>(mode.cabInput); }
    Control* system() const { return mode.controls.front(); }
    uint32_t clock() const { return system()->clock; }

    // ===== Keys =====
    void press(uint16_t key, bool shift = false) {
        if (shift) {
            mode.onKeyDown(Shift, true, false);
            step();
        }
        mode.onKeyDown(key, shift, false);
        step();
        mode.onKeyUp(key);
        step();
        if (shift) {
            mode.onKeyUp(Shift);
            step();
        }
    }
    // The direction lever to -1, 0 or +1.
    void setDirection(int8_t direction) {
        TrainCab* c = cab();
        for (int i = 0; i < 4 && c && c->leverDirection() != direction; ++i)
            press(c->leverDirection() < direction ? Forward : Reverse);
    }
    // Holds Q or Z until the handle stands at the notch.
    void handleTo(int32_t notch) {
        TrainCab* c = cab();
        if (!c) return;
        for (int i = 0; i < 100 && c->powerNotch != notch; ++i) holdTowards(notch), step();
        releaseHandle();
        step();
    }
    // E, the direction lever forward.
    void switchOn() {
        if (cab() && !cab()->isSwitchedOn()) press(SwitchOn);
    }
    void switchOff() {
        if (cab() && cab()->isSwitchedOn()) {
            handleTo(-2);
            press(SwitchOn, true);
        }
    }
    // A: the cab to the automatic driver, or back from it.
    void ai() { press(Ai); }

    // The user walks to a cab of a vehicle: Tab to the vehicle, its camera.
    bool takeCab(TrainCab* target) {
        if (!target) return false;
        for (int i = 0; i < 20 && mode.followedTrain != target->vehicle; ++i) press(Tab);
        if (mode.followedTrain != target->vehicle) return false;
        const auto& cabs = target->vehicle->cabs;
        const size_t n = size_t(std::find(cabs.begin(), cabs.end(), target) - cabs.begin());
        press(uint16_t('1' + n));
        return cab() == target;
    }
    // The cab at the other end of the unit: switched off here, the user
    // walks there, switches it on and sets the lever forward.
    bool changeEnds() {
        TrainCab* here = cab();
        Consist* consist = here && here->vehicle ? here->vehicle->getConsist() : nullptr;
        if (!consist || consist->cabs.size() < 2) return false;
        TrainCab* there = consist->cabs.front() == here ? consist->cabs.back() : consist->cabs.front();
        // Run up against the buffer stop, the unit is held there until C at
        // this end lets go of it.
        const int end = here->autoCoupler();
        TrainCoupler* coupler = end == 0 || end == 1 ? here->vehicle->couplers[end] : nullptr;
        if (coupler && coupler->attachedObject.isAlive()) press(Decouple);
        switchOff();
        if (!takeCab(there)) return false;
        switchOn();
        setDirection(1);
        return cab() == there;
    }

    // ===== Driving =====
    float speed() const { return cab() ? std::fabs(cab()->vehicle->speed) : 0.0f; }

    // Drives towards the goal in the lever's direction (set forward first,
    // or backwards at walking pace with `backwards`) until the unit stands
    // at it, or the clock reaches `until`. True when it stands at the goal.
    bool driveTo(const Goal& goal, uint32_t until, bool backwards = false, float cap = 17.5f) {
        TrainCab* c = cab();
        if (!c) return false;
        switchOn();
        if (speed() == 0.0f) setDirection(backwards ? -1 : 1);
        const float limit = backwards ? 3.0f : cap;
        bool arrived = false;
        // A marker passed is out of sight: the distance to the point past
        // it is counted down as the unit runs.
        float remembered = Inf;
        while (clock() < until && !arrived) {
            Reading r = read(goal, backwards);
            if (r.goalAt < Inf) remembered = r.goalAt;
            else if (remembered < Inf && goal.kind == Goal::Marker) r = read(goal, backwards, remembered);
            arrived = r.goalReached && speed() == 0.0f;
            // A goal beyond the buffer stop: as far as the track goes.
            if (arrived || ((r.atBuffer || r.trainBehind) && speed() == 0.0f)) break;
            holdTowards(notchFor(r, limit));
            remembered -= speed() * dt;
            step();
        }
        releaseHandle();
        handleTo(-2);
        return arrived;
    }
    // Stands with the brake on until the clock reaches `until`.
    void standUntil(uint32_t until) {
        if (cab() && cab()->powerNotch > -1) handleTo(-2);
        while (clock() < until) step();
    }

    // What the hands see ahead of the leading end: the nearest point they
    // must stop at, and how far it is.
    struct Reading {
        float stopAt = Inf;   // metres to the nearest point to stop at
        float goalAt = Inf;   // metres to the goal's point; Inf when not seen
        bool goalReached = false;
        bool goalLimits = false;
        bool atBuffer = false;  // the buffer stop is the nearest thing to stop at, and it is reached
        bool trainBehind = false;  // backing up, a train is near: the user stops and gives it up
    };
    Reading read(const Goal& goal, bool backwards, float goalAt = Inf) const {
        Reading r;
        const TrainCoupler* lead = leadingEnd(backwards);
        if (!lead) return r;
        const int8_t side = lead->end() == 1 ? 1 : -1;
        // A red signal ahead: stop 8 m short of it.
        float joint = 0.0f;
        bool nostop = false;
        TrafficControl::Signal* s = linewatch::signalAhead(lead->trackPosition, side, &joint, &nostop);
        // Backing up in a station the user looks back for trains, not signals.
        if (s && !nostop && !backwards && linewatch::atDanger(s)) r.stopAt = std::min(r.stopAt, joint - 8.0f);
        // A train ahead: stay 25 m behind it. The user does not back up
        // while a train is coming nearer than 400 m behind.
        if (lookBack || !backwards) {
            TrackSearchFilter filter;
            filter.insert(TrackSearchQuery::vehicleEnds(600.0f, 1));
            std::vector<TrackSearchResult> results;
            lead->trackPosition.search(side, filter, results);
            for (const TrackSearchResult& v : results) {
                auto* coupler = dynamic_cast<TrainCoupler*>(v.vehiclePart.get());
                if (!coupler || !coupler->owner || ours(coupler->owner)) continue;
                r.trainBehind = backwards && v.distance < 400.0f;
                r.stopAt = std::min(r.stopAt, r.trainBehind ? 0.0f : v.distance - 25.0f);
                break;
            }
        }
        // A buffer stop: the coupler meets it at its post.
        TrackSearchQuery buffers = TrackSearchQuery::objects(Scene::TrackObjectKinds::BufferStop, 800.0f);
        buffers.direction = side;
        const TrackSearchResult buffer = lead->trackPosition.findNext(buffers);
        const bool bufferSeen = buffer.trackObject.isAlive();
        // (Unless the user means to run up against it.)
        if (bufferSeen && buffer.distance - 1.0f < r.stopAt && !(goal.kind == Goal::Buffer && goal.offset < 0.0f)) {
            r.stopAt = buffer.distance - 1.0f;
            r.atBuffer = r.stopAt < 2.5f;
        }
        if (goal.kind == Goal::Buffer && bufferSeen) r.goalAt = buffer.distance - 1.0f - goal.offset;
        if (goal.kind == Goal::Marker)
            r.goalAt = goalAt < Inf ? goalAt : backwards ? markerBehind(goal) : markerAhead(*lead, side, goal);
        if (r.goalAt < Inf) {
            r.goalLimits = r.goalAt <= r.stopAt;
            if (r.goalLimits) r.atBuffer = false;
            r.stopAt = std::min(r.stopAt, r.goalAt);
            r.goalReached = r.goalLimits && r.goalAt < 2.5f;
        }
        return r;
    }

private:
    Activity& mode;
    float dt;
    std::function<void()> step;

    bool ours(const Train* vehicle) const {
        const Consist* consist = cab() ? cab()->vehicle->getConsist() : nullptr;
        if (!consist) return false;
        for (const ConsistMember* m : consist->members)
            if (m->vehicle == vehicle) return true;
        return false;
    }
    // The free coupler leading the unit: the cab's own front, or the far
    // end of the unit backwards.
    const TrainCoupler* leadingEnd(bool backwards) const {
        TrainCab* c = cab();
        Consist* consist = c && c->vehicle ? c->vehicle->getConsist() : nullptr;
        if (!consist || consist->members.empty()) return nullptr;
        const TrainCoupler* front = c->directionCoupler();
        if (!backwards && front && !front->coupledVehicle) return front;
        std::vector<const TrainCoupler*> free;
        for (const ConsistMember* m : consist->members)
            for (const TrainCoupler* k : m->vehicle->couplers)
                if (k && !k->coupledVehicle) free.push_back(k);
        for (const TrainCoupler* k : free)
            if ((k != front) == backwards) return k;
        return nullptr;
    }
    // The distance to the stop point of the goal's marker ahead (a marker
    // for trains running this way), or Inf.
    static float markerAhead(const TrainCoupler& lead, int8_t side, const Goal& goal) {
        TrackSearchFilter filter;
        filter.insert(TrackSearchQuery::objects(Scene::TrackObjectKinds::PlatformStop, 1500.0f, 1, 1));
        std::vector<TrackSearchResult> results;
        lead.trackPosition.search(side, filter, results);
        std::sort(results.begin(), results.end());
        for (const TrackSearchResult& hit : results) {
            auto* marker = dynamic_cast<Scene::TerrainTrackObject*>(hit.trackObject.get());
            if (marker && named(*marker, goal)) return hit.distance + goal.offset;
        }
        return Inf;
    }
    // Backing up: how far the cab's end still has to go back to stand at
    // the goal's marker (a marker for trains running the cab's way) plus
    // the offset; Inf when the marker is not behind it.
    float markerBehind(const Goal& goal) const {
        const TrainCoupler* front = cab() ? cab()->directionCoupler() : nullptr;
        if (!front) return Inf;
        const int8_t side = front->end() == 1 ? -1 : 1;
        TrackSearchFilter filter;
        filter.insert(TrackSearchQuery::objects(Scene::TrackObjectKinds::PlatformStop, 400.0f, -1, 1));
        std::vector<TrackSearchResult> results;
        front->trackPosition.search(side, filter, results);
        std::sort(results.begin(), results.end());
        for (const TrackSearchResult& hit : results) {
            auto* marker = dynamic_cast<Scene::TerrainTrackObject*>(hit.trackObject.get());
            if (marker && named(*marker, goal)) return hit.distance - goal.offset;
        }
        return Inf;
    }
    static bool named(const Scene::TerrainTrackObject& marker, const Goal& goal) {
        const std::string platform = marker.findVariable("platform").toString().c_str();
        return ("," + goal.platforms + ",").find("," + platform + ",") != std::string::npos;
    }
    // A notch for the speed the reading allows: full power well below it,
    // coasting near it, the brake as hard as the distance left asks.
    int32_t notchFor(const Reading& r, float limit) const {
        TrainCab* c = cab();
        if (c->atp.autobrakeLatched || c->atp.autostopLatched) return -1;
        const float v = speed();
        float allowed = limit;
        if (c->atp.system != 0xFFFF) allowed = std::min(allowed, c->atp.speed - 2.0f);
        const float d = r.stopAt;
        if (d < Inf) allowed = std::min(allowed, std::sqrt(2.0f * 0.5f * std::max(0.0f, d - 0.5f)));
        if (d < 0.3f) return -4;
        if (v > allowed + 0.3f) {
            const float need = d < Inf ? (v * v - allowed * allowed) / (2.0f * std::max(d, 1.0f)) : 0.6f;
            return -std::min(4, std::max(1, int(std::ceil(need / 0.3f))));
        }
        if (allowed < 0.2f) return v > 0.0f ? -3 : -2;
        if (v < allowed - 2.0f) return 4;
        if (v < allowed - 0.6f) return 2;
        return 0;
    }
    uint16_t held = 0;
    void holdTowards(int32_t notch) {
        TrainCab* c = cab();
        const uint16_t key = !c || c->powerNotch == notch ? 0 : notch > c->powerNotch ? PowerUp : PowerDown;
        if (key == held) return;
        releaseHandle();
        if (key) mode.onKeyDown(key, false, false);
        held = key;
    }
    void releaseHandle() {
        if (held) mode.onKeyUp(held);
        held = 0;
    }
};

}  // namespace hands
