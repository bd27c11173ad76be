// What the end-to-end runs of automatic trains watch on the sample line,
// substep by substep: collisions, vehicles off the track, signals passed at
// danger, trains that stand although the way is clear, orders that no train
// takes, and which timetabled runs had a train.
#pragma once

#include <cstdint>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "track/TerrainTrackObject.h"
#include "track/TrackObjectKind.h"
#include "track/TrackSearch.h"
#include "traffic/AiService.h"
#include "traffic/Block.h"
#include "traffic/Control.h"
#include "traffic/Message.h"
#include "traffic/PathReservation.h"
#include "traffic/Route.h"
#include "traffic/Signal.h"
#include "traffic/SignalState.h"
#include "traffic/Timetable.h"
#include "traffic/TimetableEntry.h"
#include "traffic/TrainRecord.h"
#include "traffic/Yard.h"
#include "traffic/YardRecords.h"
#include "train/Consist.h"
#include "train/Train.h"
#include "train/TrainBogie.h"
#include "train/TrainCab.h"
#include "train/TrainCoupler.h"
#include "train/TrainWheel.h"

namespace linewatch {

// The free coupler leading a moving vehicle's consist on its side of motion, or null.
inline const TrainCoupler* leadingCoupler(const Train* t) {
    if (t->speed == 0.0f) return nullptr;
    const TrainCoupler* c = t->couplers[t->speed > 0.0f ? 1 : 0];
    return c && !c->coupledVehicle ? c : nullptr;
}

// The signal a vehicle end running on `side` meets next, as the protection
// reads it, and how far ahead the block joint is that it is read from.
// A joint marked "nostop" (the way into the depot) is no stopping point: no
// signal is read there (`nostop` set).
inline TrafficControl::Signal* signalAhead(const TrackPosition& from, int8_t side, float* distance = nullptr,
                                           bool* nostop = nullptr) {
    TrackSearchQuery q = TrackSearchQuery::objects(Scene::TrackObjectKinds::BlockJoint, 500.0f);
    q.direction = side;
    TrackSearchResult joint = from.findNext(q);
    if (distance) *distance = joint.distance;
    auto* object = dynamic_cast<Scene::TerrainTrackObject*>(joint.trackObject.get());
    if (nostop) *nostop = object && object->findVariable("nostop").toUInt() != 0;
    if (!object || !object->controlCursor.isValid()) return nullptr;
    return object->controlCursor.nextSignal(joint.facing);
}

inline bool atDanger(const TrafficControl::Signal* s) {
    return !s->currentState || s->currentState->colour == 2 || s->currentState->signalCode <= 0;
}

inline std::string clockText(uint32_t seconds) {
    char text[16];
    std::snprintf(text, sizeof text, "%02u:%02u:%02u", seconds / 3600 % 24, seconds / 60 % 60, seconds % 60);
    return text;
}

// True once every planned arrival of every yard is in; with `cancelled`
// given, also when the rest are cancelled (their units never left), which
// it counts.
inline bool arrivalsDone(Control* system, size_t* planned, size_t* arrived, size_t* cancelled = nullptr) {
    *planned = *arrived = 0;
    if (cancelled) *cancelled = 0;
    bool pending = false;
    for (TrafficControl::Yard* y : system->yards) {
        if (!y->schedules.empty()) pending = true;
        for (const TrafficControl::YardArrival* a : y->arrivals) {
            ++*planned;
            if (a->arrived) ++*arrived;
            else if (a->cancelled && cancelled) ++*cancelled;
        }
    }
    return !pending && *planned > 0 && *planned == *arrived + (cancelled ? *cancelled : 0);
}

class LineWatch {
public:
    static constexpr uint32_t LongestStand = 300;  // game seconds

    std::vector<std::string> faults;
    std::map<const TrafficControl::TimetableEntry*, bool> ran;
    size_t signalsPassed = 0;

    LineWatch(Control* system, const std::vector<Train*>& vehicles) : system(system), vehicles(vehicles) {}

    // After every substep of dt game seconds.
    void check(float dt) {
        const uint32_t clock = system->clock;
        for (Consist* c : Consist::all())
            if (c->impactState != 0 && !c->members.empty())
                fault(clock, "the consist of vehicle " + std::to_string(c->members.front()->vehicle->number) +
                                 " collided at " + std::to_string(c->members.front()->vehicle->speed) + " m/s");
        for (Train* t : vehicles) {
            for (TrainCoupler* c : t->couplers)
                if (c && !c->trackPosition.track) fault(clock, "a coupler is off the track");
            for (TrainBogie* b : t->bogies)
                for (TrainWheel* w : b->wheels)
                    if (!w->trackPosition.track) fault(clock, "a wheel is off the track");
            checkSignalPassed(t, dt, clock);
        }
        // The rest once a game second.
        sinceTick += dt;
        if (clock == lastClock) return;
        lastClock = clock;
        for (Consist* c : Consist::all()) checkStanding(c, sinceTick, clock);
        sinceTick = 0.0f;
        forgetRoutes();
        for (const auto& entry : system->timetables) {
            const TrafficControl::Timetable* timetable = entry.second;
            if (const TrafficControl::TimetableEntry* e = timetable->current())
                if (e->train) ran[e] = true;
            checkDeparture(timetable, clock);
        }
        checkOrders(clock);
    }

    void fault(uint32_t clock, const std::string& text) {
        if (faults.size() < 20) faults.push_back(clockText(clock) + ": " + text);
    }

private:
    // The signal ahead of a leading end changes only when the end passes it.
    // Its aspect counts as it was in the substep before: the substep that
    // carries the head past it also carries the first axles into the block
    // beyond, and the system's tick in that substep puts it to stop behind.
    struct SignalSeen {
        TrafficControl::Signal* signal = nullptr;
        bool danger = false;
        float distance = 0.0f;
    };

    void checkSignalPassed(const Train* t, float dt, uint32_t clock) {
        const TrainCoupler* lead = leadingCoupler(t);
        if (!lead) {
            for (int end = 0; end < 2; end++) seen.erase({t, end});
            return;
        }
        float distance = 0.0f;
        bool nostop = false;
        TrafficControl::Signal* now = signalAhead(lead->trackPosition, t->speed > 0.0f ? 1 : -1, &distance, &nostop);
        SignalSeen& before = seen[{t, lead->end()}];
        // Passed when the joint it was read from was within this substep's
        // run; a signal lost from view farther ahead was not passed.
        if (before.signal && before.signal != now && before.distance <= std::fabs(t->speed) * dt + 1.0f) {
            signalsPassed++;
            if (before.danger)
                fault(clock, std::string("signal ") + before.signal->name.c_str() + " passed at danger by vehicle " +
                                 std::to_string(t->number) + " (next " + (now ? now->name.c_str() : "none") + ")");
        }
        before.signal = now;
        before.danger = now && !nostop && atDanger(now);
        before.distance = distance;
    }

    // A consist with an automatic driver that stands for more than five
    // minutes while a signal at one of its ends shows proceed.
    void checkStanding(Consist* c, float dt, uint32_t clock) {
        bool driven = false, moving = false;
        for (TrainCab* cab : c->cabs)
            if (cab && cab->driver.isActive()) driven = true;
        for (ConsistMember* m : c->members)
            if (m->vehicle->speed != 0.0f) moving = true;
        float& stood = standing[c];
        if (!driven || moving || c->members.empty()) {
            stood = 0.0f;
            return;
        }
        const TrafficControl::Signal* clear = nullptr;
        const Train* at = nullptr;
        for (const Train* t : {c->members.front()->vehicle, c->members.back()->vehicle})
            for (TrainCoupler* coupler : t->couplers) {
                if (!coupler || coupler->coupledVehicle || clear) continue;
                TrafficControl::Signal* s = signalAhead(coupler->trackPosition, coupler->end() == 1 ? 1 : -1);
                if (s && !atDanger(s)) {
                    clear = s;
                    at = t;
                }
            }
        stood = clear ? stood + dt : 0.0f;
        if (stood < float(LongestStand) || reported.count(c)) return;
        reported.insert(c);
        fault(clock, "vehicle " + std::to_string(at->number) + " stands for " + std::to_string(int(stood)) +
                         " s in front of " + clear->name.c_str() + " showing proceed");
    }

    // A run past its departure time whose train stands in a block with a
    // route set from it that no train has entered for five minutes.
    void checkDeparture(const TrafficControl::Timetable* timetable, uint32_t clock) {
        const TrafficControl::TimetableEntry* e = timetable->current();
        if (!e || !e->train || !e->train->block || clock <= e->time || reportedRuns.count(e)) return;
        const String& from = e->train->block->name;
        for (const TrafficControl::PathReservation* r : system->setRoutes) {
            if (r->from != from || r->entered) continue;
            const std::string key = std::string(r->from.c_str()) + ">" + r->to.c_str();
            uint32_t& since = routeSet[key];
            if (since == 0 || since > clock) since = clock;
            if (clock - since <= LongestStand) continue;
            reportedRuns.insert(e);
            fault(clock, std::string("run ") + e->trainCode.c_str() + " due at " + clockText(e->time) +
                             " stands in " + from.c_str() + " with its route to " + r->to.c_str() + " set since " +
                             clockText(since));
            return;
        }
    }

    // An order for a timetable's run that waits at its marker for five
    // minutes while the run's train is not in the marker's block: the train
    // has gone on without it, or is elsewhere, and a later train standing
    // there would take a run that is not its own. (A train held at the
    // marker, short of its stop, takes it when it gets there.)
    void checkOrders(uint32_t clock) {
        std::map<const TrafficControl::Message*, uint32_t> waiting;
        for (const TrafficControl::Message* m : system->outgoing) {
            if (m->type != TrafficControl::Message::aiOrder) continue;
            auto known = orderSince.find(m);
            const uint32_t since = known == orderSince.end() ? clock : known->second;
            waiting[m] = since;
            const auto* order = static_cast<const TrafficControl::MessageAIOrder*>(m);
            if (clock - since <= LongestStand || reportedOrders.count(m) || trainAtMarker(*order)) continue;
            reportedOrders.insert(m);
            fault(clock, std::string("order ") + order->service->name.c_str() + " (" + order->service->code.c_str() +
                             ") waits at marker " + order->marker.c_str() + " since " + clockText(since) +
                             " for a train that is not there");
        }
        orderSince.swap(waiting);
    }
    // Whether the train of the timetable run of the order stands in a block
    // of the order's marker; true for orders of other kinds.
    bool trainAtMarker(const TrafficControl::MessageAIOrder& order) const {
        const std::string name = order.service->name.c_str();
        const size_t slash = name.rfind('/');
        if (order.service->kind != TrafficControl::AiService::timetableRun || slash == std::string::npos) return true;
        auto t = system->timetables.find(String(name.substr(0, slash).c_str()));
        const size_t index = size_t(std::strtoul(name.c_str() + slash + 1, nullptr, 10));
        if (t == system->timetables.end() || index >= t->second->entries.size()) return true;
        const TrafficControl::TimetableEntry* e = t->second->entries[index];
        const TrafficControl::TrainRecord* train = e->train;
        if (!train || !train->block || !e->route) return false;
        auto marker = e->route->aiMarkers.find(train->block);
        return marker != e->route->aiMarkers.end() && marker->second == order.marker;
    }

public:
    // Forgets the routes no longer set (once a second is enough).
    void forgetRoutes() {
        for (auto it = routeSet.begin(); it != routeSet.end();) {
            bool set = false;
            for (const TrafficControl::PathReservation* r : system->setRoutes)
                if (it->first == std::string(r->from.c_str()) + ">" + r->to.c_str() && !r->entered) set = true;
            if (set) ++it;
            else it = routeSet.erase(it);
        }
    }

private:
    Control* system;
    std::vector<Train*> vehicles;
    std::map<std::pair<const Train*, int>, SignalSeen> seen;
    std::map<Consist*, float> standing;
    std::set<Consist*> reported;
    std::set<const TrafficControl::TimetableEntry*> reportedRuns;
    uint32_t lastClock = 0;
    float sinceTick = 0.0f;
    std::map<std::string, uint32_t> routeSet;  // unentered routes and since when
    std::map<const TrafficControl::Message*, uint32_t> orderSince;  // queued orders and since when
    std::set<const TrafficControl::Message*> reportedOrders;
};

}  // namespace linewatch
