#pragma once
// One planned call of a timetable run at a platform.
#include <cstdint>
#include <set>

namespace TrafficControl {

class Platform;
class RouteStop;
class TimetableEntry;

class ExpectedArrival {
public:
    Platform* platform;               // planned platform
    TimetableEntry* entry;
    RouteStop* stop;                  // its destination id goes to the boards
    uint32_t time;                    // planned time of day
    uint8_t stops;                    // 1 stopping, 0 passing
    uint32_t actualPlatform = 0;      // number of the platform the train came to instead
    std::set<Platform*> presentAt;    // platforms whose present list holds the call

    ExpectedArrival(Platform* platform, TimetableEntry* entry, RouteStop* stop, uint32_t time, bool stops);
    ExpectedArrival(const ExpectedArrival&) = delete;
    ExpectedArrival& operator=(const ExpectedArrival&) = delete;
    ~ExpectedArrival();

    // Leaves the entry's set of calls.
    void detach();
    // Leaves every platform list and is deleted; the entry's set is left to
    // the caller.
    void destroy();
    uint32_t destinationId() const;
    // Planned time plus the run's delay.
    uint32_t delayedTime() const;
};

} // namespace TrafficControl
