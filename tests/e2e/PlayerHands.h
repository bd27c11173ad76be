// A user's hands on the player's cab of the sample line: the unit driven by
// the real cab keys as a person drives it, reading the signal ahead and the
// protection's speed, braking for a red signal, a train ahead or the end of
// the track, and stopping where told: at a platform's stop marker, short of
// it or past it, or before the buffer stop; backing up at walking pace,
// changing ends by walking to the other cab (letting go of the buffer stop
// first when run up against it). They press any cab key of the schedule
// (pantograph, shoes, emergency brake, doors, lever, handle), standing or
// on the way, and as a careful user they put things right before they
// drive on: doors closed, pantograph up, shoes on the rail, lever forward,
// and never power against the lever or with the unit rolling back.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "HandsSchedule.h"
#include "LineWatch.h"
#include "activity/Activity.h"
#include "track/TerrainTrackObject.h"
#include "track/TrackObjectKind.h"
#include "track/TrackSearch.h"
#include "traffic/Control.h"
#include "train/Consist.h"
#include "train/Train.h"
#include "train/TrainBogie.h"
#include "train/TrainCab.h"
#include "train/TrainCabDef.h"
#include "train/TrainCoupler.h"
#include "train/TrainPantograph.h"

namespace hands {

const uint16_t Shift = 0x10, Tab = 0x09, SwitchOn = 0x45, Forward = 0x46, Reverse = 0x52, PowerUp = 0x51,
               PowerDown = 0x5A, Ai = 0x41, Decouple = 0x43, Pantograph = 0x50, Shoes = 0x54, Backspace = 0x08,
               DoorsLeft = 0x4B, DoorsRight = 0x4C, DoorsClose = 0x4A;

const float Inf = std::numeric_limits<float>::infinity();

// Where the hands stop the unit.
struct Goal {
    enum Kind {
        None,    // no stop of its own: signals, trains ahead and the track's end only
        Marker,  // the stop marker of one of `platforms` (their names joined by commas; "*" any), plus `offset` metres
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
    // A in the cab the automatic driver drives, as a careful user takes it
    // back: the handle stays where the driver left it, so with it at power
    // Z is held as A is pressed, until the handle stands at 0.
    void takeBack() {
        TrainCab* c = cab();
        if (!c || c->powerNotch <= 0) return ai();
        releaseHandle();
        mode.onKeyDown(PowerDown, false, false);
        press(Ai);
        for (int i = 0; i < 100 && c->powerNotch > 0; ++i) step();
        mode.onKeyUp(PowerDown);
        step();
    }

    // A key of the schedule.
    void press(const Press& p) {
        switch (p.key) {
        case Press::PantographUp: press(Pantograph); break;
        case Press::PantographDown: press(Pantograph, true); break;
        case Press::ShoesOn: press(Shoes); break;
        case Press::ShoesOff: press(Shoes, true); break;
        case Press::Emergency: press(Backspace); break;
        case Press::LeftOpen: press(DoorsLeft); break;
        case Press::RightOpen: press(DoorsRight); break;
        case Press::LeftRelease: press(DoorsLeft, true); break;
        case Press::RightRelease: press(DoorsRight, true); break;
        case Press::DoorsClose: press(DoorsClose); break;
        case Press::Neutral: setDirection(0); break;
        case Press::Reverse: setDirection(-1); break;
        case Press::Forward: setDirection(1); break;
        case Press::Handle: handleTo(p.notch); break;
        }
    }
    // Stands `seconds` from `from` with the brake on, pressing the keys at
    // their times (the handle left where they put it).
    // Once an order of the timetable has taken the unit on ("<AI>"), the
    // user keeps their hands off.
    void stand(uint32_t from, uint32_t seconds, const Presses& keys) {
        if (keys.empty()) return standUntil(from + seconds);
        standUntil(clock());
        for (const Press& p : keys) {
            waitUntil(from + p.at);
            if (automatic()) return;
            press(p);
        }
        waitUntil(from + seconds);
    }
    void waitUntil(uint32_t until) {
        while (clock() < until) step();
    }

    // ===== The state of the unit, as the cab and the cars show it =====
    bool doorsShut() const { return cab() && cab()->doorSummaryLeft == 0 && cab()->doorSummaryRight == 0; }
    bool pantographsUp() const {
        return everyCar([](const Train* t) {
            for (const TrainPantograph* p : t->pantographs)
                if (!p->raised) return false;
            return true;
        });
    }
    bool shoesOn() const {
        return everyCar([](const Train* t) {
            for (const TrainBogie* b : t->bogies)
                if (!b->shoes.empty() && !b->shoesRaised) return false;
            return true;
        });
    }
    bool current() const { return everyCar([](const Train* t) { return t->supplyAvailable != 0; }); }
    // The automatic driver drives the unit from one of its cabs.
    bool automatic() const {
        const Consist* consist = cab() && cab()->vehicle ? cab()->vehicle->getConsist() : nullptr;
        if (!consist) return false;
        for (const TrainCab* k : consist->cabs)
            if (k && k->driver.isActive()) return true;
        return false;
    }
    // The speed along the cab's forward direction (below 0 running backwards).
    float forwardSpeed() const {
        const TrainCab* c = cab();
        return c && c->definition ? c->vehicle->speed * float(c->definition->dir) : 0.0f;
    }

    // Before driving on, standing: the doors closed (J, until they lock),
    // the pantograph raised (P), the shoes put on the rail (T), and the
    // current waited for. Nothing pressed when all is right.
    void ready() {
        if (!cab()) return;
        bool pressed = false;
        if (!doorsShut()) {
            press(DoorsClose);
            for (int i = 0; i < 80 && !doorsShut(); ++i) step();
            pressed = true;
        }
        pressed = putCollectorsRight() || pressed;
        for (int i = 0; pressed && i < 120 && !current(); ++i) step();
    }
    // The same while running: no waiting.
    void readyRunning() {
        if (!cab()) return;
        if (!doorsShut()) press(DoorsClose);
        putCollectorsRight();
        if (cab()->leverDirection() != 1) setDirection(1);
    }
    bool putCollectorsRight() {
        bool pressed = false;
        if (!pantographsUp()) press(Pantograph), pressed = true;
        if (!shoesOn()) press(Shoes), pressed = true;
        return pressed;
    }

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
    // `keys` are pressed on the way, counted from the start; `putRight`
    // seconds after the last of them the hands put things right (with
    // `fix`; else they stay, for A). A handle key holds the handle there
    // until then, unless the way ahead asks for more brake.
    bool driveTo(const Goal& goal, uint32_t until, bool backwards = false, float cap = 17.5f,
                 const Presses* keys = nullptr, uint32_t putRight = 0, bool fix = true) {
        TrainCab* c = cab();
        if (!c) return false;
        switchOn();
        const int8_t way = backwards ? -1 : 1;
        if (speed() == 0.0f || c->leverDirection() == 0) setDirection(way);
        const float limit = backwards ? 3.0f : cap;
        bool arrived = false;
        const uint32_t from = clock();
        size_t next = 0;
        uint32_t fixAt = std::numeric_limits<uint32_t>::max();
        const int32_t Free = 99;
        int32_t kept = Free;  // the notch a key holds the handle at
        // A marker passed is out of sight: the distance to the point past
        // it is counted down as the unit runs.
        float remembered = Inf;
        while (clock() < until && !arrived && !automatic()) {
            if (keys && next < keys->size() && clock() >= from + (*keys)[next].at) {
                const Press& p = (*keys)[next++];
                releaseHandle();
                if (p.key == Press::Handle) kept = p.notch;
                else press(p);
                if (p.key == Press::Emergency) kept = -5;
                if (next == keys->size() && fix) fixAt = clock() + putRight;
            }
            if (clock() >= fixAt) {
                releaseHandle();
                readyRunning();
                fixAt = std::numeric_limits<uint32_t>::max();
                kept = Free;
            }
            Reading r = read(goal, backwards);
            if (r.goalAt < Inf) remembered = r.goalAt;
            else if (remembered < Inf && goal.kind == Goal::Marker) r = read(goal, backwards, remembered);
            arrived = r.goalReached && speed() == 0.0f;
            // A goal beyond the buffer stop: as far as the track goes.
            if (arrived || ((r.atBuffer || r.trainBehind) && speed() == 0.0f)) break;
            int32_t notch = notchFor(r, limit);
            // No power against the lever; rolling back, the brake.
            if (cab()->leverDirection() != way) notch = std::min(notch, 0);
            if (forwardSpeed() * float(way) < -0.3f) notch = std::min(notch, -3);
            if (kept != Free) {
                const float v = speed();
                const bool room = r.stopAt > v * v + 100.0f && !cab()->atp.autobrakeLatched;
                if (kept <= notch || room) notch = kept;
                else kept = Free;
            }
            holdTowards(notch);
            remembered -= speed() * dt;
            step();
        }
        releaseHandle();
        if (automatic()) return false;
        if (kept == Free || fix) handleTo(-2);
        // Keys not yet put right at the stop are put right there.
        if (fixAt != std::numeric_limits<uint32_t>::max()) ready();
        return arrived;
    }
    // Brings the unit to a stand with the handle at `notch` (-5: the
    // emergency brake, Backspace).
    void brakeToStand(int32_t notch) {
        if (notch == -5) press(Backspace);
        else handleTo(notch);
        for (int i = 0; i < 4 * 600 && speed() > 0.0f; ++i) step();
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
        bool nostop = false, there = false;
        TrafficControl::Signal* s = linewatch::signalAhead(lead->trackPosition, side, &joint, &nostop, &there);
        // Backing up in a station the user looks back for trains, not signals.
        if (linewatch::toStopAt(s, nostop, there) && !backwards && linewatch::atDanger(s))
            r.stopAt = std::min(r.stopAt, joint - 8.0f);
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

    template <class Check>
    bool everyCar(Check check) const {
        const Consist* consist = cab() && cab()->vehicle ? cab()->vehicle->getConsist() : nullptr;
        if (!consist) return true;
        for (const ConsistMember* m : consist->members)
            if (!check(m->vehicle)) return false;
        return true;
    }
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
        if (goal.platforms == "*") return true;
        const std::string platform = marker.findVariable("platform").toString().c_str();
        return ("," + goal.platforms + ",").find("," + platform + ",") != std::string::npos;
    }
    // A notch for the speed the reading allows: full power well below it,
    // coasting near it, the brake as hard as the distance left asks.
    int32_t notchFor(const Reading& r, float limit) const {
        TrainCab* c = cab();
        // A trip holds until the handle is back at 0 or below; so does the
        // brake on a unit that rolled against its lever, until it stands.
        if (c->atp.autobrakeLatched || c->atp.autostopLatched ||
            c->atp.rollAwayLatched == TrainCabAtp::RollAwayBraking)
            return -1;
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
