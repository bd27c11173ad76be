/*
 * Matches trains at a platform with the calls planned there, holds departures until call time and
 * fills the departure board. A train comes in through trainArrived, which finds its call by
 * timetable entry or puts it among the unmatched trains; trainLeft takes it off again and, unless
 * quiet, ends the call. A call remembers in presentAt the platforms showing it, so one planned at
 * one platform can be shown at another. After addExpectedArrival the list must be sorted before it
 * is searched, because findCall and departureRow rely on its order.
 */
#include "traffic/Platform.h"
#include <algorithm>
#include <cstdlib>
#include "traffic/Block.h"
#include "traffic/Control.h"
#include "traffic/ExpectedArrival.h"
#include "traffic/Message.h"
#include "traffic/Route.h"
#include "traffic/Station.h"
#include "traffic/TimetableEntry.h"
#include "traffic/TrainRecord.h"

namespace TrafficControl {

namespace {

template <typename L, typename T> bool eraseFirst(L& list, T* item) {
    auto found = std::find(list.begin(), list.end(), item);
    if (found == list.end()) return false;
    list.erase(found);
    return true;
}

bool earlier(const ExpectedArrival* a, const ExpectedArrival* b) { return a->delayedTime() < b->delayedTime(); }

// Gives -2 for a late entry and 0 for a time already past, which also keeps the unsigned
// subtraction from wrapping. Otherwise it rounds to the nearest minute: 89 s ahead gives 119 / 60
// = 1, and 90 s gives 2.
int32_t minutesTo(uint32_t delayedTime, const TimetableEntry* entry, uint32_t clock) {
    if (entry && entry->late) return -2;
    if (clock > delayedTime) return 0;
    return (int32_t)((delayedTime + 30 - clock) / 60);
}

uint32_t trainLength(const ExpectedArrival* call) {
    return call->entry && call->entry->train ? call->entry->train->length : 0;
}

} // namespace

Platform::Platform(Control* control_, Station* station_, const String& name_)
    : control(control_), station(station_), name(name_) {
    // A platform named 12 gets number 2, and a name ending in a letter gets 0.
    if (name.empty()) number = 0;
    else number = (uint32_t)std::strtoul(name.length == 1 ? name.c_str() : name.c_str() + name.length - 1, nullptr, 10);
}

Platform::~Platform() {
    auto found = control->platforms.find(name);
    if (found != control->platforms.end() && found->second == this) control->platforms.erase(found);
    // Calls of other platforms shown here forget this one.
    for (ExpectedArrival* a : present)
        if (a->platform != this) a->presentAt.erase(this);
    present.clear();
    // The loop erases from the expected list, so it walks a copy. Other platforms showing the call
    // drop it before the delete, or their lists would keep a dangling pointer.
    const std::list<ExpectedArrival*> planned = expected;
    for (ExpectedArrival* a : planned) {
        a->detach();
        for (Platform* p : a->presentAt)
            if (p != this) eraseFirst(p->present, a);
        a->presentAt.clear();
        eraseFirst(expected, a);
        delete a;
    }
}

void Platform::update(float dt) {
    if (released == 0) {
        countdown -= dt;
        if (countdown <= 0.0f) released = 1;
    }
}

ExpectedArrival* Platform::findCall(TrainRecord* record) const {
    for (ExpectedArrival* a : expected) {
        // At clock 36000 a call at 39600 is still considered, while the first one at 39601 or
        // later ends the search.
        if (a->time > control->clock + 3600u) break;
        if (a->entry == record->entry) return a;
    }
    return nullptr;
}

void Platform::trainArrived(TrainRecord* record, bool quiet) {
    if (!record->entry) {
        unmatchedTrains.push_back(record);
        return;
    }
    ExpectedArrival* call = findCall(record);
    // A train at another platform than planned takes its call from whichever platform of the
    // station has it; the call stays in that platform's expected list and only notes the actual
    // number.
    if (!call && station) {
        for (auto& entry : station->platforms) {
            call = entry.second->findCall(record);
            if (call) {
                call->actualPlatform = number;
                break;
            }
        }
    }
    if (!call) {
        unmatchedTrains.push_back(record);
        return;
    }
    record->expectedArrival = call;
    if (!quiet) holdFor(call);
    call->presentAt.insert(this);
    present.push_back(call);
    sortPresent();
}

void Platform::holdFor(const ExpectedArrival* call) {
    if (call->stops != 1) return;
    const uint32_t clock = control->clock;
    // At clock 1000 a call at 1090 starts a 90 s hold. One at 1020 sets the countdown to 20 but
    // starts no hold, since update counts only while released is 0.
    if (call->time > clock + 30u) released = 0;
    // A late arrival leaves nothing to count down.
    countdown = call->time > clock ? (float)(call->time - clock) : 0.0f;
}

void Platform::trainNumbered(TrainRecord* record) {
    const ExpectedArrival* call = record->expectedArrival;
    if (!call || call->time <= control->clock + 30u) return;
    // Held at once, the exit signal would fall in front of a train still
    // running in (one that came in unnumbered has its route out): the hold
    // waits until it stands where its run is handed over (the game holds a
    // train driven by hand at once). Without such a marker nothing tells
    // that, and it is held at once.
    const Route* route = record->entry ? record->entry->route : nullptr;
    const String* marker = nullptr;
    if (route && record->block) {
        auto found = route->aiMarkers.find(record->block);
        if (found != route->aiMarkers.end()) marker = &found->second;
    }
    if (!marker) {
        holdFor(call);
        return;
    }
    // An older question for the same train is dropped first, so that only one is queued.
    withdrawStandQuery(record->code);
    control->outgoing.push_back(new MessageStandQuery(*marker, name, record->code, record->block->name));
}

// The answer can come well after the question, so the time is checked anew.
void Platform::trainStood(TrainRecord* record) {
    const ExpectedArrival* call = record->expectedArrival;
    if (call && call->time > control->clock + 30u) holdFor(call);
}

void Platform::withdrawStandQuery(const String& train) {
    std::list<Message*>& queue = control->outgoing;
    for (auto it = queue.begin(); it != queue.end();) {
        // The type is checked before the cast, and only questions still in the outgoing queue can
        // be taken back.
        const auto* query = (*it)->type == Message::standQuery ? static_cast<const MessageStandQuery*>(*it) : nullptr;
        if (query && query->platform == name && query->train == train) {
            delete *it;
            it = queue.erase(it);
        } else {
            ++it;
        }
    }
}

void Platform::trainLeft(TrainRecord* record, bool quiet) {
    record->expectedArrival = nullptr;
    withdrawStandQuery(record->code);
    if (record->entry) {
        ExpectedArrival* call = nullptr;
        for (ExpectedArrival* a : present)
            if (a->entry == record->entry) {
                call = a;
                break;
            }
        if (call) {
            for (Platform* p : call->presentAt)
                if (p != this) eraseFirst(p->present, call);
            // A quiet leaving keeps the call planned, so that a later trainArrived can match it
            // again. Otherwise the entry is told of the departure, and destroy comes last because
            // the steps before it still use the call.
            if (quiet) {
                call->presentAt.clear();
                call->presentAt.insert(call->platform);
                eraseFirst(present, call);
            } else {
                record->entry->trainDeparted(station, call->time);
                call->detach();
                eraseFirst(present, call);
                call->presentAt.clear();
                call->destroy();
            }
        }
    }
    if (std::find(unmatchedTrains.begin(), unmatchedTrains.end(), record) != unmatchedTrains.end()) {
        if (record->entry) record->entry->trainDeparted(station, 0);
        eraseFirst(unmatchedTrains, record);
    }
    // A hold still running ends with the train, so it does not carry over to the next one.
    released = 1;
}

// Unlike trainLeft, this reports no departure, keeps the call and leaves the hold as it is.
void Platform::removeTrain(TrainRecord* record, bool unmatched) {
    withdrawStandQuery(record->code);
    if (unmatched) eraseFirst(unmatchedTrains, record);
    if (record->expectedArrival) eraseFirst(present, record->expectedArrival);
}

ExpectedArrival* Platform::addExpectedArrival(TimetableEntry* entry, RouteStop* stop, uint32_t time, bool stops) {
    ExpectedArrival* call = new ExpectedArrival(this, entry, stop, time, stops);
    expected.push_back(call);
    if (entry) entry->arrivals.insert(call);
    return call;
}

void Platform::sortExpected() {
    // Calls are appended behind a list already in order: the ordered front
    // is merged with the sorted rest, which orders exactly as a stable sort
    // of the whole, without sorting the whole list again for every
    // timetable that adds calls.
    std::vector<ExpectedArrival*> v(expected.begin(), expected.end());
    // Times 100, 300, 200, 150 split before 200; the rest becomes 150, 200 and the merge gives
    // 100, 150, 200, 300.
    auto rest = std::is_sorted_until(v.begin(), v.end(), earlier);
    if (rest == v.end()) return;
    std::stable_sort(rest, v.end(), earlier);
    std::inplace_merge(v.begin(), rest, v.end(), earlier);
    expected.assign(v.begin(), v.end());
}

void Platform::sortPresent() {
    // std::stable_sort needs random access, which a list lacks, hence the copy.
    std::vector<ExpectedArrival*> v(present.begin(), present.end());
    std::stable_sort(v.begin(), v.end(), earlier);
    present.assign(v.begin(), v.end());
}

// Rows run through the unmatched trains, then the present calls, then the expected calls not
// already present. With one unmatched train and two present calls, row 4 leaves k at 1 and so
// shows the first remaining expected call.
DepartureRow Platform::departureRow(int n) const {
    DepartureRow row;
    if (n < 1) return row;
    size_t k = (size_t)n;
    if (k <= unmatchedTrains.size()) {
        auto it = unmatchedTrains.begin();
        std::advance(it, k - 1);
        row.destinationId = (*it)->destinationId;
        return row;
    }
    k -= unmatchedTrains.size();
    const uint32_t clock = control->clock;
    if (k <= present.size()) {
        auto it = present.begin();
        std::advance(it, k - 1);
        const ExpectedArrival* a = *it;
        row.destinationId = (int32_t)a->destinationId();
        row.length = trainLength(a);
        row.time = a->delayedTime();
        row.minutes = minutesTo(row.time, a->entry, clock);
        row.present = 1;
        row.stops = a->stops;
        return row;
    }
    k -= present.size();
    for (const ExpectedArrival* a : expected) {
        if (std::find(present.begin(), present.end(), a) != present.end()) continue;
        if (--k > 0) continue;
        DepartureRow r;
        r.destinationId = (int32_t)a->destinationId();
        r.length = trainLength(a);
        r.time = a->delayedTime();
        r.minutes = minutesTo(r.time, a->entry, clock);
        r.stops = a->stops;
        r.changedPlatform = a->actualPlatform != number ? a->actualPlatform : 0;
        // A call more than 60 minutes ahead gives the empty row.
        if (r.minutes > 60) return DepartureRow();
        return r;
    }
    return row;
}

} // namespace TrafficControl
