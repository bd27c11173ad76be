// The yard's one-second step and the planning calls of the yard board.
#include <algorithm>
#include "traffic/AiService.h"
#include "traffic/Block.h"
#include "traffic/Control.h"
#include "traffic/Message.h"
#include "traffic/PathReservation.h"
#include "traffic/Platform.h"
#include "traffic/ServiceOrder.h"
#include "traffic/TrainRecord.h"
#include "traffic/Yard.h"

namespace TrafficControl {

namespace {

// A train still in the yard needs about this long to reach the platform of
// its target and take a run there; a run that ends sooner is over for it.
const uint32_t lateDepartureMargin = 120;

} // namespace

void Yard::update(float dt) {
    const uint32_t clock = control->clock;

    if (!schedules.empty() && schedules.front()->time <= clock) activateSchedule();

    queryTimer += dt;
    if (queryTimer > 5.0f) {
        queryTimer = 0.0f;
        for (auto& t : tracks) control->outgoing.push_back(new MessageYardTrackQuery(this, t.first, t.second->marker1));
    }

    if (ready) {
        if (departuresMode == 2 && autoDeparturesTime && autoDeparturesTime <= clock) {
            for (size_t i = 0; i < departures.size(); ++i) {
                const YardDeparture d = *departures[i]; // assignTrack may grow the list
                if (d.scheduledTrack) autoAssign(d.code, d.scheduledTrack, d.direction, d.units);
            }
            autoDeparturesTime = 0;
        }
        if (arrivalsMode == 2 && autoArrivalsTime && autoArrivalsTime <= clock) {
            for (size_t i = 0; i < arrivals.size(); ++i) {
                const YardArrival a = *arrivals[i];
                if (a.scheduledTrack) placeTrain(a.code, a.scheduledTrack, a.direction, a.units, a.stop);
            }
            autoArrivalsTime = 0;
        }
    }

    routeTimer += dt;
    if (routeTimer > 2.0f) {
        routeTimer = 0.0f;
        if (arrivalsMode != 0) checkArrivalRoutes();
        if (departuresMode != 0) checkDepartureRoutes();
    }

    renumberDeparture();
}

void Yard::activateSchedule() {
    YardSchedule* schedule = schedules.front();
    schedules.pop_front();

    departures.erase(std::remove_if(departures.begin(), departures.end(),
                                    [](YardDeparture* d) {
                                        if (!d->departed && !d->cancelled) return false;
                                        delete d;
                                        return true;
                                    }),
                     departures.end());
    arrivals.erase(std::remove_if(arrivals.begin(), arrivals.end(),
                                  [](YardArrival* a) {
                                      if (!a->arrived && !a->cancelled) return false;
                                      delete a;
                                      return true;
                                  }),
                   arrivals.end());

    autoDeparturesTime = schedule->autoDeparturesTime;
    autoArrivalsTime = schedule->autoArrivalsTime;
    for (const YardDeparture& d : schedule->departures) departures.push_back(new YardDeparture(d));
    for (const YardArrival& a : schedule->arrivals) arrivals.push_back(new YardArrival(a));
    std::stable_sort(departures.begin(), departures.end(),
                     [](const YardDeparture* x, const YardDeparture* y) { return x->time < y->time; });
    std::stable_sort(arrivals.begin(), arrivals.end(),
                     [](const YardArrival* x, const YardArrival* y) { return x->time < y->time; });
    delete schedule;
}

void Yard::checkArrivalRoutes() {
    const uint32_t clock = control->clock;
    for (YardArrival* a : arrivals) {
        // Home early and out again (a unit backed into its track before its
        // duty, then gone to run it): the arrival is open once more, its
        // slots planned on its track, for the unit to come home at its time.
        // Its cars tell: a unit renumbered where it stands is still home.
        if (a->arrived && a->early && a->assignedTrack && !carsOnTrack(*a->assignedTrack, *a)) reopenArrival(*a);
        if (a->arrived || a->cancelled || !a->direction || !a->assignedTrack || !a->target || !a->time ||
            a->time > clock)
            continue;
        bool waiting = false;
        for (const YardArrivePath& path : a->target->arrives) {
            TrainRecord* first = path.block->firstTrain();
            if (!first || !takesIn(*a, *first)) continue;
            waiting = true;
            Block* end = a->direction == -1 ? a->assignedTrack->start1 : a->assignedTrack->start2;
            if (end && control->setRoute(path.start->name, end->name) == 0 && a->ai) {
                AiService* service = new AiService(AiService::yardArrival, a->code,
                                                   String::format("%s/D", a->code.c_str()), control);
                service->stopRule = a->serviceStop;
                control->outgoing.push_back(new MessageAIOrder(path.marker, service));
            }
            break;
        }
        // No train on the network carries its number, and every run that
        // would bring one is over: nothing comes any more.
        if (!waiting && !control->findRecord(a->train, nullptr) &&
            control->runsFor(a->train, clock, nullptr, true) == Control::RunsFor::Over)
            cancelArrival(*a);
    }
}

bool Yard::takesIn(const YardArrival& a, const TrainRecord& unit) const {
    // A service number alone matches the service; a whole train number
    // names the destination too, so the same service still on its way to
    // another run is not taken in.
    if (!unit.matchesCode(a.train)) return false;
    if (a.train.length != 6 || TrainRecord::codeMatches(unit.code, a.train, true)) return true;
    // A unit of the service whose runs are all over, whatever destination
    // its final run carried: nothing else would take it off the path, and
    // the arrival, seeing it, is not cancelled.
    return !unit.entry && control->runsFor(unit.code, control->clock, &unit, false) != Control::RunsFor::Left;
}

void Yard::checkDepartureRoutes() {
    const uint32_t clock = control->clock;
    for (YardDeparture* d : departures) {
        if (d->departed || d->cancelled || !d->direction || !d->assignedTrack || !d->target || !d->time ||
            d->time > clock)
            continue;
        YardTrack* track = d->assignedTrack;
        Block* start = d->direction == -1 ? track->start1 : track->start2;
        if (!start) continue;
        // A train too late for every run it would be numbered for stays in
        // the yard. A unit that came in between two runs still holds its
        // next one.
        if (control->runsFor(d->train, clock + lateDepartureMargin, unitOf(*d, start), false) ==
                Control::RunsFor::Over &&
            cancelDeparture(*d))
            continue;
        // The order goes to the train nearest the marker at the exit end.
        if (!firstAtExit(*d)) continue;
        for (const YardDepartPath& path : d->target->departs) {
            bool clear = true;
            for (Block* b : path.free)
                if (b->axleCount || (b->linkedBlock && b->linkedBlock->axleCount)) clear = false;
            if (!clear || control->setRoute(start->name, path.block->name) != 0) continue;
            d->route = control->setRoutes.back();
            d->sent = 1;
            // The cars coupled behind that it takes along are its own now.
            d->units = uint8_t(std::min<size_t>(255, d->units + carsTakenAlong(*d)));
            if (d->ai) {
                AiService* service = new AiService(AiService::yardDeparture, d->code,
                                                   String::format("%s/D", d->code.c_str()), control);
                service->units = d->units;
                service->signDestinations[0] = d->signDestination;
                service->signNumbers[0] = d->signNumber;
                ServiceOrder* order = new ServiceOrder();
                order->name = "target";
                order->actionFlags = d->target->actionFlags;
                order->count = (int8_t)d->orderCount;
                order->keys.assign(d->target->stops.begin(), d->target->stops.end());
                service->addOrder(order);
                const String& marker = d->direction == 1 ? track->marker1 : track->marker2;
                control->outgoing.push_back(new MessageAIOrder(marker, service));
            }
            auto pending = std::find_if(pendingRenumbers.begin(), pendingRenumbers.end(),
                                        [&](const std::pair<Block*, String>& p) { return p.first == path.block; });
            if (pending != pendingRenumbers.end())
                pending->second = d->train;
            else
                pendingRenumbers.emplace_back(path.block, d->train);
            break;
        }
    }
}

void Yard::renumberDeparture() {
    for (auto p = pendingRenumbers.begin(); p != pendingRenumbers.end(); ++p) {
        TrainRecord* record = p->first->firstTrain();
        if (!record || (!record->generatedCode && record->entry)) continue;
        const String number = p->second;
        pendingRenumbers.erase(p);
        // The train standing in the block itself: looking it up by code could
        // pick another train of the same service number.
        if (control->renumberRecord(record, number, false, String(), nullptr) != 0) return;
        // Numbered in a platform ahead of its run, it waits there for the
        // run's time as a train that came in numbered does, whoever drives
        // it, once it stands there.
        if (Platform* platform = record->block ? record->block->platform : nullptr) platform->trainNumbered(record);
        return;
    }
}

bool Yard::cancelDeparture(YardDeparture& d) {
    // Only its own route: another unit's from the same end stays.
    if (PathReservation* route = d.route) {
        if (route->entered && !route->blocks.empty()) return false; // the train is on its way
        route->release();
        d.route = nullptr;
    }
    d.cancelled = 1;
    pendingRenumbers.erase(std::remove_if(pendingRenumbers.begin(), pendingRenumbers.end(),
                                          [&](const std::pair<Block*, String>& p) { return p.second == d.train; }),
                           pendingRenumbers.end());
    // The planning marks of its slots go; the vehicles stay on the board,
    // where the departure planned next behind them would wait for them for
    // good: that departure takes them instead.
    UnitSlots at;
    if (unitSlots(d, at)) {
        clearPlan(d.assignedTrack->board, at);
        giveUnitBehind(d, at);
    }
    return true;
}

void Yard::clearPlan(std::vector<YardSlot>& board, const UnitSlots& at) {
    const int8_t side = board[at.named].side;
    board[at.named].train = String();
    for (size_t k = at.first; k < at.last; ++k)
        if (board[k].side == side && board[k].train.empty()) board[k].side = 0;
}

void Yard::giveUnitBehind(const YardDeparture& d, const UnitSlots& at) {
    YardTrack* track = d.assignedTrack;
    std::vector<YardSlot>& board = track->board;
    // The live departure by the same end whose unit stands nearest behind,
    // not yet routed (one routed has its order out).
    YardDeparture* next = nullptr;
    UnitSlots nextAt{};
    for (YardDeparture* other : departures) {
        if (other == &d || other->departed || other->cancelled || other->route || other->assignedTrack != track ||
            other->direction != d.direction)
            continue;
        UnitSlots o;
        if (!unitSlots(*other, o)) continue;
        if (d.direction == 1 ? o.first < at.last : o.last > at.first) continue; // not behind
        if (!next || (d.direction == 1 ? o.first < nextAt.first : o.last > nextAt.last)) {
            next = other;
            nextAt = o;
        }
    }
    // It takes the freed unit whole, or the order at the exit would split
    // one unit or the other: as many vehicles, none of them planned.
    if (!next || size_t(next->units) != at.last - at.first) return;
    for (size_t k = at.first; k < at.last; ++k)
        if (board[k].side != 0 || !board[k].train.empty()) return;
    const int8_t side = board[nextAt.named].side;
    clearPlan(board, nextAt);
    markPlan(board, next->code, side, (uint32_t)at.first, (uint32_t)at.last - 1u);
}

void Yard::forgetRoute(const PathReservation* route) {
    for (YardDeparture* d : departures)
        if (d->route == route) d->route = nullptr;
}

TrainRecord* Yard::unitOf(const YardDeparture& d, Block* start) const {
    std::vector<Block*> blocks = d.assignedTrack->blocks;
    blocks.push_back(start);
    for (Block* b : blocks)
        for (TrainRecord* r : b->trains)
            if (r->matchesCode(d.train)) return r;
    return nullptr;
}

bool Yard::unitSlots(const YardDeparture& d, UnitSlots& at) const {
    const YardTrack* track = d.assignedTrack;
    if (!track) return false;
    const std::vector<YardSlot>& board = track->board;
    at.to = board.size() - std::min<size_t>(track->pendingBack, board.size());
    at.from = std::min<size_t>(track->pendingFront, at.to);
    const size_t units = d.units ? d.units : 1u;
    for (size_t i = at.from; i < at.to; ++i) {
        if (board[i].train != d.code) continue;
        // Named first on side 1, last on the other side.
        at.named = i;
        at.first = board[i].side == 1 ? i : (i + 1 >= at.from + units ? i + 1 - units : at.from);
        at.last = board[i].side == 1 ? std::min(at.to, i + units) : i + 1;
        return true;
    }
    return false;
}

std::vector<int16_t> Yard::plannedCars(const YardDeparture& d) const {
    UnitSlots at;
    if (!unitSlots(d, at)) return {};
    return d.assignedTrack->carsIn(at.first, at.last);
}

bool Yard::coupledToPrevious(const YardTrack& track, size_t slot) const {
    const size_t at = slot - std::min<size_t>(slot, track.pendingFront);
    return slot >= track.pendingFront && at > 0 && at < track.lastReport.size() &&
           track.board.size() == track.pendingFront + track.lastReport.size() + track.pendingBack &&
           track.lastReport[at].joined != 0;
}

YardWayOut Yard::wayOut(const YardDeparture& d) const {
    YardWayOut out;
    UnitSlots at;
    if (!unitSlots(d, at)) return out;
    out.shown = true;
    if (d.direction == 0) return out;
    // The other departures' cars on the track, by slot.
    const YardTrack& track = *d.assignedTrack;
    const std::vector<YardSlot>& board = track.board;
    std::vector<const YardDeparture*> holder(board.size(), nullptr);
    for (const YardDeparture* o : departures) {
        UnitSlots oat;
        if (o == &d || o->departed || o->cancelled || o->assignedTrack != d.assignedTrack || !unitSlots(*o, oat))
            continue;
        for (size_t k = oat.first; k < oat.last; ++k) holder[k] = o;
    }
    // From its cars towards the exit; the first ones may stand coupled.
    const bool up = d.direction == 1;
    bool coupled = true;
    for (size_t n = 0, count = up ? at.first - at.from : at.to - at.last; n < count; ++n) {
        const size_t k = up ? at.first - 1 - n : at.last + n;
        coupled = coupled && coupledToPrevious(track, up ? k + 1 : k);
        if (board[k].vehicle == 0) continue;
        if (coupled) {
            out.coupled.insert(up ? out.coupled.begin() : out.coupled.end(), board[k].vehicle);
            out.with = holder[k];
        }
        const YardDeparture* o = holder[k];
        if (!o) {
            out.unplanned.insert(up ? out.unplanned.begin() : out.unplanned.end(), board[k].vehicle);
            continue;
        }
        if (out.before.empty() || out.before.front() != o) {
            out.before.insert(out.before.begin(), o);
            out.beforeCars.emplace(out.beforeCars.begin());
        }
        std::vector<int16_t>& cars = out.beforeCars.front();
        cars.insert(up ? cars.begin() : cars.end(), board[k].vehicle);
    }
    return out;
}

size_t Yard::carsTakenAlong(const YardDeparture& d) const {
    UnitSlots at;
    if (!unitSlots(d, at) || d.direction == 0) return 0;
    const YardTrack& track = *d.assignedTrack;
    // The coupled run behind its cars: slots from..to - 1.
    size_t from = at.last, to = at.last;
    if (d.direction == 1) {
        while (to < at.to && coupledToPrevious(track, to)) ++to;
    } else {
        from = to = at.first;
        while (from > at.from && coupledToPrevious(track, from)) --from;
    }
    bool planned = false;
    for (const YardDeparture* o : departures) {
        UnitSlots oat;
        if (o == &d || o->departed || o->cancelled || o->assignedTrack != d.assignedTrack || !unitSlots(*o, oat))
            continue;
        planned = planned || (oat.first < to && from < oat.last);
    }
    return planned ? track.carsIn(from, to).size() : 0;
}

bool Yard::firstAtExit(const YardDeparture& d) const {
    UnitSlots at;
    if (!unitSlots(d, at)) return true;
    return d.direction == 1 ? at.first == at.from : at.last == at.to;
}

void Yard::cancelArrival(YardArrival& a) {
    a.cancelled = 1;
    // Its planned slots, not filled, leave the board and the pending count.
    YardTrack* track = a.assignedTrack;
    if (!track) return;
    std::vector<YardSlot>& board = track->board;
    const size_t units = a.units ? a.units : 1u;
    for (size_t i = 0; i < track->pendingFront && i < board.size(); ++i) {
        if (board[i].train != a.code) continue;
        // Named last, after the slots placed with it (towards the front).
        const size_t first = i + 1 >= units ? i + 1 - units : 0;
        board.erase(board.begin() + (long)first, board.begin() + (long)i + 1);
        track->pendingFront -= uint32_t(i + 1 - first);
        return;
    }
    const size_t back = board.size() - std::min<size_t>(track->pendingBack, board.size());
    for (size_t i = back; i < board.size(); ++i) {
        if (board[i].train != a.code) continue;
        // Named first, before the slots placed with it.
        const size_t last = std::min(board.size(), i + units);
        board.erase(board.begin() + (long)i, board.begin() + (long)last);
        track->pendingBack -= uint32_t(last - i);
        return;
    }
}

bool Yard::reopenArrival(YardArrival& a) {
    if (findArrival(a.code) != &a) return false;
    a.arrived = 0;
    a.early = 0;
    a.cars.clear();
    placeTrain(a.code, a.assignedTrack, a.direction, a.units, a.serviceStop);
    return true;
}

bool Yard::assignTrack(const String& train, YardTrack* track, int8_t side, uint32_t first, uint32_t last,
                       std::vector<YardCarsTaken>* taken) {
    if (!track) return false;
    const uint8_t units = (uint8_t)(last - first + 1u);
    // A departure that has left or was cancelled is not planned again: a
    // new one of its code is made, once.
    YardDeparture* d = liveDeparture(train);
    if (!d) {
        d = new YardDeparture();
        d->code = train;
        d->direction = side;
        d->units = units;
        d->timeText = "--:--";
        d->assignedTrack = track;
        departures.push_back(d);
    } else {
        if (d->assignedTrack)
            for (YardSlot& s : d->assignedTrack->board)
                if (s.train == d->code) s.train = String();
        d->assignedTrack = track;
        d->units = units;
        d->orderCount = d->stop;
    }

    // The other departures planned on some of these cars, as they stand now.
    struct Overlap {
        YardDeparture* departure;
        UnitSlots at;
        int8_t side;
    };
    std::vector<Overlap> overlaps;
    if (first <= last)
        for (YardDeparture* o : departures) {
            UnitSlots at;
            if (o == d || o->departed || o->cancelled || o->assignedTrack != track || !unitSlots(*o, at)) continue;
            if (at.last > first && at.first <= last) overlaps.push_back({o, at, track->board[at.named].side});
        }

    markPlan(track->board, train, side, first, last);
    for (const Overlap& o : overlaps) {
        YardCarsTaken lost = giveUp(*o.departure, o.at, o.side, first, last);
        if (taken) taken->push_back(lost);
    }
    return true;
}

YardCarsTaken Yard::giveUp(YardDeparture& d, const UnitSlots& at, int8_t side, uint32_t first, uint32_t last) {
    std::vector<YardSlot>& board = d.assignedTrack->board;
    YardCarsTaken lost;
    lost.departure = &d;
    auto cars = [&](size_t from, size_t to) { return d.assignedTrack->carsIn(from, to); };
    lost.taken = cars(std::max<size_t>(at.first, first), std::min<size_t>(at.last, size_t(last) + 1u));
    // What is left of its cars before the plan and after it; cut in two, it
    // keeps the part nearer the end it leaves by.
    size_t keep0 = at.first, keep1 = std::min<size_t>(at.last, first);
    size_t drop0 = std::max<size_t>(at.first, size_t(last) + 1u), drop1 = at.last;
    if (keep1 <= keep0 || (drop1 > drop0 && d.direction == -1)) {
        std::swap(keep0, drop0);
        std::swap(keep1, drop1);
    }
    for (size_t k = at.first; k < at.last; ++k)
        if (board[k].train == d.code) board[k].train = String();
    if (drop1 > drop0) {
        lost.dropped = cars(drop0, drop1);
        for (size_t k = drop0; k < drop1; ++k) board[k].side = 0;
    }
    if (keep1 > keep0) {
        lost.kept = cars(keep0, keep1);
        markPlan(board, d.code, side, (uint32_t)keep0, (uint32_t)keep1 - 1u);
        d.units = (uint8_t)(keep1 - keep0);
    } else {
        d.assignedTrack = nullptr;
    }
    return lost;
}

void Yard::markPlan(std::vector<YardSlot>& board, const String& train, int8_t side, uint32_t first, uint32_t last) {
    const uint32_t named = side == 1 ? first : last;
    if (named < board.size()) board[named].train = train;
    for (uint32_t i = first; i <= last && i < board.size(); ++i) {
        board[i].side = side;
        board[i].joined = 1;
    }
    if (first < board.size()) board[first].joined = 0;
    if (last < board.size() && last + 1u < board.size()) board[last + 1u].joined = 0;
}

bool Yard::autoAssign(const String& train, YardTrack* track, int8_t side, uint8_t count) {
    if (!track) return false;
    const std::vector<YardSlot>& board = track->board;
    if (side == 1) {
        size_t found = 0;
        while (found < board.size() && board[found].side != 0) ++found;
        if (found == board.size() || board.size() - found < count) return false;
        return assignTrack(train, track, 1, (uint32_t)found, (uint32_t)(found + count) - 1u);
    }
    size_t found = board.size();
    while (found > 0 && board[found - 1].side != 0) --found;
    if (found == 0) return false;
    --found;
    if (count > 0 && found < (size_t)count - 1u) return false;
    return assignTrack(train, track, side, (uint32_t)(found + 1u - count), (uint32_t)found);
}

bool Yard::placeTrain(const String& train, YardTrack* track, int8_t side, uint8_t count, uint8_t stop) {
    if (!track) return false;
    // An arrival that has come or was cancelled is not planned again: a new
    // one of its code is made, once.
    YardArrival* a = liveArrival(train);
    // The name leaves the old track before the new slots carry it, so that
    // a move to the same end of the same track keeps the new name.
    if (a && a->assignedTrack)
        for (YardSlot& s : a->assignedTrack->board)
            if (s.train == a->code) {
                s.train = String();
                break;
            }

    std::vector<YardSlot>& board = track->board;
    // Every added slot is counted as pending, so an arrival of no vehicles
    // adds none.
    if (count > 0 && side == -1) {
        if (!board.empty()) board.front().joined = 0;
        YardSlot slot;
        slot.side = -1;
        slot.train = train;
        board.insert(board.begin(), slot);
        slot.train = String();
        slot.joined = 1;
        board.insert(board.begin(), (size_t)count - 1u, slot);
        track->pendingFront += count;
    } else if (count > 0 && side == 1) {
        YardSlot slot;
        slot.side = 1;
        slot.train = train;
        board.push_back(slot);
        slot.train = String();
        slot.joined = 1;
        board.insert(board.end(), (size_t)count - 1u, slot);
        track->pendingBack += count;
    }

    if (!a) {
        a = new YardArrival();
        a->code = train;
        a->direction = side;
        a->timeText = "--:--";
        arrivals.push_back(a);
    }
    a->assignedTrack = track;
    a->units = count;
    a->serviceStop = stop;
    return true;
}

} // namespace TrafficControl
