/*
 * Keeps a planned call consistent across the platforms, trains and timetable entry that point at
 * it. The destructor clears only the train records, so ending a call goes through destroy, which
 * first takes it off the platform lists; detach is the separate step for the entry's set.
 */
#include "traffic/ExpectedArrival.h"
#include <algorithm>
#include "traffic/Control.h"
#include "traffic/Platform.h"
#include "traffic/Route.h"
#include "traffic/TimetableEntry.h"
#include "traffic/TrainRecord.h"

namespace TrafficControl {

namespace {

template <typename L, typename T> void eraseFirst(L& list, T* item) {
    auto found = std::find(list.begin(), list.end(), item);
    if (found != list.end()) list.erase(found);
}

} // namespace

ExpectedArrival::ExpectedArrival(Platform* platform_, TimetableEntry* entry_, RouteStop* stop_, uint32_t time_,
                                 bool stops_)
    : platform(platform_), entry(entry_), stop(stop_), time(time_), stops(stops_ ? 1 : 0) {
    presentAt.insert(platform);
}

ExpectedArrival::~ExpectedArrival() {
    // No train keeps a call that is gone.
    if (platform)
        for (TrainRecord* r : platform->control->trainRecords)
            if (r->expectedArrival == this) r->expectedArrival = nullptr;
}

void ExpectedArrival::detach() {
    if (entry) entry->arrivals.erase(this);
}

void ExpectedArrival::destroy() {
    // The planned platform's present list can be searched twice here, which works because
    // eraseFirst ignores an item it does not find.
    for (Platform* p : presentAt) eraseFirst(p->present, this);
    eraseFirst(platform->expected, this);
    eraseFirst(platform->present, this);
    delete this;
}

uint32_t ExpectedArrival::destinationId() const { return stop ? stop->destinationId : 0; }

uint32_t ExpectedArrival::delayedTime() const { return time + (entry ? entry->delay : 0); }

} // namespace TrafficControl
