// What the end-to-end runs of automatic trains watch on the sample line,
// substep by substep: collisions, vehicles off the track, signals passed at
// danger (but by a train traffic control lets pass one to join the train
// beyond it), trains that stand although the way is clear (and no signalman
// holds them), orders that no train
// takes, trains led into a block another train stands in, couplings nobody
// planned, and which timetabled runs had a train. A unit the user drives by
// hand (a cab switched on without its automatic driver) is the user's: what
// it does is not a fault of the line.
#pragma once

#include <cstdint>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "track/TerrainTrackObject.h"
#include "track/TrackPosition.h"
#include "track/TrackObjectKind.h"
#include "track/TrackSearch.h"
#include "traffic/AiService.h"
#include "traffic/Block.h"
#include "traffic/BlockElement.h"
#include "traffic/Control.h"
#include "traffic/Message.h"
#include "traffic/PathReservation.h"
#include "traffic/Platform.h"
#include "traffic/Route.h"
#include "traffic/Signal.h"
#include "traffic/SignalState.h"
#include "traffic/Timetable.h"
#include "traffic/TimetableEntry.h"
#include "traffic/TrackCursor.h"
#include "traffic/TrainRecord.h"
#include "traffic/Yard.h"
#include "traffic/YardRecords.h"
#include "train/Consist.h"
#include "train/Train.h"
#include "train/TrainBogie.h"
#include "train/TrainCab.h"
#include "train/TrainCoupler.h"
#include "train/TrainDriver.h"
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
// A joint marked "nostop" (the depot's tracks and the ladder) is no
// stopping point for the automatic driver (`nostop` set); `standsThere`
// tells whether the signal read stands at the joint, guarding it (Y1E, YAE,
// WG1W), rather than farther on, read through a joint with no signal of its
// own (the stop board at the end of a depot track, read on the way in).
inline TrafficControl::Signal* signalAhead(const TrackPosition& from, int8_t side, float* distance = nullptr,
                                           bool* nostop = nullptr, bool* standsThere = nullptr) {
    TrackSearchQuery q = TrackSearchQuery::objects(Scene::TrackObjectKinds::BlockJoint, 500.0f);
    q.direction = side;
    TrackSearchResult joint = from.findNext(q);
    if (distance) *distance = joint.distance;
    auto* object = dynamic_cast<Scene::TerrainTrackObject*>(joint.trackObject.get());
    if (nostop) *nostop = object && object->findVariable("nostop").toUInt() != 0;
    if (standsThere) *standsThere = false;
    if (!object || !object->controlCursor.isValid()) return nullptr;
    const TrafficControl::TrackCursor& cursor = object->controlCursor;
    TrafficControl::Signal* signal = cursor.nextSignal(joint.facing);
    // The reading starts on the element before the joint, the cursor's
    // next element when crossing it in the cursor's own direction.
    const TrafficControl::BlockElement* before =
        (joint.facing == 1) == (cursor.orientation == 1) ? cursor.nextElement : cursor.element;
    if (standsThere) *standsThere = signal && signal->element == before;
    return signal;
}

// A signal to stop at, read at a joint: any at an ordinary joint; at one
// marked "nostop" only the joint's own.
inline bool toStopAt(const TrafficControl::Signal* s, bool nostop, bool standsThere) {
    return s && (!nostop || standsThere);
}

// A consist whose automatic driver has traffic control's permission to pass
// a signal at Stop and join the train beyond it.
inline bool joining(const Train* t) {
    if (!t->member) return false;
    for (const TrainCab* cab : t->member->consist->cabs)
        if (cab && cab->driver.isActive() && cab->driver.permission) return true;
    return false;
}

// Whether a train to be joined stands beyond the signal read from the block
// joint `jointDistance` ahead of the leading end on `side`: another
// consist's vehicle end lies beyond that joint, nearer than the next block
// joint (in the block the signal guards).
inline bool trainToJoinBeyond(const Train* t, const TrainCoupler* lead, int8_t side, float jointDistance) {
    TrackPosition beyond = lead->trackPosition;
    if (side < 0) beyond.direction = int8_t(-beyond.direction);
    beyond.advance(jointDistance + 0.5f);
    if (!beyond.track) return false;
    TrackSearchQuery q = TrackSearchQuery::objects(Scene::TrackObjectKinds::BlockJoint, 2000.0f);
    q.direction = 1;
    const TrackSearchResult next = beyond.findNext(q);
    const float blockEnd = jointDistance + 0.5f + (next.trackObject.isAlive() ? next.distance : 2000.0f);
    TrackSearchFilter filter;
    filter.insert(TrackSearchQuery::vehicleEnds(blockEnd));
    std::vector<TrackSearchResult> found;
    lead->trackPosition.search(side, filter, found);
    for (const TrackSearchResult& r : found) {
        const auto* coupler = dynamic_cast<const TrainCoupler*>(r.vehiclePart.get());
        if (!coupler || !coupler->owner || coupler->owner->member == t->member ||
            (coupler->owner->member && t->member && coupler->owner->member->consist == t->member->consist))
            continue;
        return r.distance > jointDistance && r.distance <= blockEnd;
    }
    return false;
}

// A joining move passes at Stop only the signal before the train it joins.
inline bool joiningPast(const Train* t, const TrainCoupler* lead, int8_t side, float jointDistance) {
    return joining(t) && trainToJoinBeyond(t, lead, side, jointDistance);
}

// A consist driven by hand: a switched-on cab whose automatic driver does
// not run.
inline bool byHand(const Consist* c) {
    for (const TrainCab* cab : c->cabs)
        if (cab && cab->isSwitchedOn() && !cab->driver.isActive()) return true;
    return false;
}
inline bool byHand(const Train* t) { return t->member && byHand(t->member->consist); }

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

    // The train record of a unit the user drives by hand; none by default.
    std::function<bool(const TrafficControl::TrainRecord*)> recordByHand = [](const TrafficControl::TrainRecord*) {
        return false;
    };
    // Whether a unit the user drives by hand is watched for signals passed
    // at danger too: where its protection is to hold it whatever the handle
    // asks. Off by default.
    bool signalsByHand = false;
    // A consist whose collision the user's hands made (a unit handed over
    // moving, too near what it struck to stand short of it); none by default.
    std::function<bool(const Consist*)> collisionByHand = [](const Consist*) { return false; };

    LineWatch(Control* system, const std::vector<Train*>& vehicles) : system(system), vehicles(vehicles) {
        for (const Train* t : vehicles)
            if (t->member) units[t] = t->member->consist->members.size();
    }

    // After every substep of dt game seconds.
    void check(float dt) {
        const uint32_t clock = system->clock;
        for (Consist* c : Consist::all())
            if (c->impactState != 0 && !c->members.empty() && !byHand(c) && !collisionByHand(c))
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
        for (Consist* c : Consist::all()) {
            checkStanding(c, sinceTick, clock);
            checkCoupled(c, clock);
        }
        sinceTick = 0.0f;
        checkBlocks(clock);
        std::map<RouteWait, uint32_t> waited;
        routeSet.swap(waited);
        for (const auto& entry : system->timetables) {
            const TrafficControl::Timetable* timetable = entry.second;
            if (const TrafficControl::TimetableEntry* e = timetable->current())
                if (e->train) ran[e] = true;
            checkDeparture(timetable, clock, waited);
        }
        checkOrders(clock);
    }

    void fault(uint32_t clock, const std::string& text) {
        if (faults.size() < 20) faults.push_back(clockText(clock) + ": " + text);
    }

private:
    using RouteWait = std::pair<std::string, const TrafficControl::TimetableEntry*>;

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
        const TrainCoupler* lead = byHand(t) && !signalsByHand ? nullptr : leadingCoupler(t);
        if (!lead) {
            for (int end = 0; end < 2; end++) seen.erase({t, end});
            return;
        }
        float distance = 0.0f;
        bool nostop = false, there = false;
        TrafficControl::Signal* now =
            signalAhead(lead->trackPosition, t->speed > 0.0f ? 1 : -1, &distance, &nostop, &there);
        // A signal read through a joint without one of its own is passed at
        // its own joint, if there is one.
        if (!toStopAt(now, nostop, there)) now = nullptr;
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
        // A joining move the driver's rules allow passes the signal before
        // the train it joins at Stop.
        before.danger = now && atDanger(now) && !joiningPast(t, lead, t->speed > 0.0f ? 1 : -1, distance);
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
                // A signal read through a joint marked "nostop" (the way out
                // of the depot) is nobody's to go by.
                bool nostop = false;
                TrafficControl::Signal* s =
                    signalAhead(coupler->trackPosition, coupler->end() == 1 ? 1 : -1, nullptr, &nostop);
                if (s && !nostop && !atDanger(s)) {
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
    // route set from it that no train has entered, for five minutes on end
    // (counted from this run's train standing there with the route set: a
    // route set earlier for another train, or a train that went away and
    // came back, starts afresh). `waited` holds what the second before saw.
    void checkDeparture(const TrafficControl::Timetable* timetable, uint32_t clock,
                        const std::map<RouteWait, uint32_t>& waited) {
        const TrafficControl::TimetableEntry* e = timetable->current();
        if (!e || !e->train || !e->train->block || clock <= e->time || reportedRuns.count(e)) return;
        const String& from = e->train->block->name;
        // A unit the user holds by hand waits for the user, one at a platform
        // whose departures the signalman holds for the signalman.
        const TrafficControl::Platform* platform = e->train->block->platform;
        const bool held = recordByHand(e->train) || (platform && platform->departureAllowed == 0);
        for (const TrafficControl::PathReservation* r : system->setRoutes) {
            if (r->from != from || r->entered) continue;
            const RouteWait key{std::string(r->from.c_str()) + ">" + r->to.c_str(), e};
            auto before = waited.find(key);
            uint32_t& since = routeSet[key];
            since = before == waited.end() || held ? clock : before->second;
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
            const auto* order = static_cast<const TrafficControl::MessageAIOrder*>(m);
            const TrafficControl::TimetableEntry* run = runOf(*order);
            auto known = orderSince.find(m);
            // An order for a unit the user drives waits for the user.
            const bool held = run && run->train && recordByHand(run->train);
            const uint32_t since = known == orderSince.end() || held ? clock : known->second;
            waiting[m] = since;
            if (clock - since <= LongestStand || reportedOrders.count(m) || !run || trainAtMarker(*order, *run))
                continue;
            reportedOrders.insert(m);
            fault(clock, std::string("order ") + order->service->name.c_str() + " (" + order->service->code.c_str() +
                             ") waits at marker " + order->marker.c_str() + " since " + clockText(since) +
                             " for a train that is not there");
        }
        orderSince.swap(waiting);
    }
    // The timetable run of an order; null for orders of other kinds.
    const TrafficControl::TimetableEntry* runOf(const TrafficControl::MessageAIOrder& order) const {
        const std::string name = order.service->name.c_str();
        const size_t slash = name.rfind('/');
        if (order.service->kind != TrafficControl::AiService::timetableRun || slash == std::string::npos) return nullptr;
        auto t = system->timetables.find(String(name.substr(0, slash).c_str()));
        const size_t index = size_t(std::strtoul(name.c_str() + slash + 1, nullptr, 10));
        if (t == system->timetables.end() || index >= t->second->entries.size()) return nullptr;
        return t->second->entries[index];
    }
    // Whether the run's train stands in a block of the order's marker.
    static bool trainAtMarker(const TrafficControl::MessageAIOrder& order, const TrafficControl::TimetableEntry& run) {
        const TrafficControl::TrainRecord* train = run.train;
        if (!train || !train->block || !run.route) return false;
        auto marker = run.route->aiMarkers.find(train->block);
        return marker != run.route->aiMarkers.end() && marker->second == order.marker;
    }

    // A train that comes into a block where another train has stood for
    // longer than any train needs to stop, unless the user drives it there
    // by hand: nothing in the sample's service joins two trains. (The
    // describer keeps one record a block, so the units are placed by their
    // wheels.)
    static constexpr uint32_t StoppingTime = 40;  // game seconds
    void checkBlocks(uint32_t clock) {
        std::map<const Train*, std::set<const TrafficControl::Block*>> now;
        for (Consist* c : Consist::all()) {
            if (c->members.empty()) continue;
            const Train* unit = c->members.front()->vehicle;
            for (const ConsistMember* m : c->members)
                for (const TrainBogie* bogie : m->vehicle->bogies)
                    for (const TrainWheel* w : bogie->wheels)
                        if (const TrafficControl::Block* b = blockAt(w->trackPosition)) now[unit].insert(b);
        }
        for (const auto& entry : now) {
            const Train* unit = entry.first;
            const bool moving = unit->speed != 0.0f;
            for (const TrafficControl::Block* b : entry.second) {
                uint32_t& since = inBlockSince[{unit, b}];
                const bool entered = since == 0;
                if (entered) since = clock;
                if (!entered || !moving || byHand(unit)) continue;
                for (const auto& other : now) {
                    if (other.first == unit || !other.second.count(b) || other.first->speed != 0.0f) continue;
                    const uint32_t stood = inBlockSince[{other.first, b}];
                    if (stood == 0 || clock - stood < StoppingTime || !reportedBlocks.insert({unit, b}).second) continue;
                    fault(clock, "vehicle " + std::to_string(unit->number) + " came into block " + b->name.c_str() +
                                     " where vehicle " + std::to_string(other.first->number) + " has stood since " +
                                     clockText(stood));
                }
            }
        }
        for (auto it = inBlockSince.begin(); it != inBlockSince.end();) {
            auto unit = now.find(it->first.first);
            if (unit == now.end() || !unit->second.count(it->first.second)) it = inBlockSince.erase(it);
            else ++it;
        }
    }
    // The block a wheel stands in: the one the nearest block joints on
    // either side both border; null where that is not one block (a track
    // with a joint on one side only).
    static const TrafficControl::Block* blockAt(const TrackPosition& at) {
        const TrafficControl::Block* sides[2][2] = {};
        for (int k = 0; k < 2; ++k) {
            TrackSearchQuery q = TrackSearchQuery::objects(Scene::TrackObjectKinds::BlockJoint, 2000.0f);
            q.direction = int8_t(k == 0 ? 1 : -1);
            auto* o = dynamic_cast<Scene::TerrainTrackObject*>(at.findNext(q).trackObject.get());
            if (!o || !o->controlCursor.isValid()) return nullptr;
            sides[k][0] = o->controlCursor.block;
            sides[k][1] = o->controlCursor.nextBlock;
        }
        const TrafficControl::Block* found = nullptr;
        for (const TrafficControl::Block* a : sides[0])
            for (const TrafficControl::Block* b : sides[1])
                if (a && a == b) {
                    if (found && found != a) return nullptr;
                    found = a;
                }
        return found;
    }
    // A consist that has grown beyond the unit its vehicles started in.
    void checkCoupled(const Consist* c, uint32_t clock) {
        if (c->members.empty()) return;
        const Train* first = c->members.front()->vehicle;
        auto known = units.find(first);
        if (known == units.end() || c->members.size() <= known->second || !reportedCouplings.insert(first).second)
            return;
        std::string vehicles;
        for (const ConsistMember* m : c->members) vehicles += " " + std::to_string(m->vehicle->number);
        fault(clock, "vehicles" + vehicles + " coupled into one consist");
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
    // Unentered routes ("from>to") with the run whose train stands at their
    // start, seen in the last second, and since when.
    std::map<RouteWait, uint32_t> routeSet;
    std::map<const TrafficControl::Message*, uint32_t> orderSince;  // queued orders and since when
    std::set<const TrafficControl::Message*> reportedOrders;
    std::map<const Train*, size_t> units;  // vehicles of each vehicle's consist at the start
    std::set<const Train*> reportedCouplings;
    std::map<std::pair<const Train*, const TrafficControl::Block*>, uint32_t> inBlockSince;  // a unit's ends in a block
    std::set<std::pair<const Train*, const TrafficControl::Block*>> reportedBlocks;
};

}  // namespace linewatch
