#include "traffic/TimetableEntry.h"
#include "traffic/Route.h"
#include "traffic/Timetable.h"

namespace TrafficControl {

TimetableEntry::TimetableEntry(Timetable* timetable_, uint32_t index_, const String& dutyCode_,
                               const String& trainCode_, Route* route_, uint32_t time_, uint32_t nextTime)
    : timetable(timetable_), index(index_), dutyCode(dutyCode_), trainCode(trainCode_), route(route_), time(time_) {
    const uint32_t total = route ? route->totalTime : 0;
    endTime = time + total;
    layover = nextTime == 0xFFFFFFFFu ? -1 : (int32_t)(nextTime - time - total);
}

void TimetableEntry::markLate() {
    late = 1;
    if (layover != -1 && timetable && index + 1 < timetable->entries.size()) {
        TimetableEntry* next = timetable->entries[index + 1];
        next->late = 1;
        nextMarked = 1;
    }
}

void TimetableEntry::trainDeparted(Station*, uint32_t) {}

void TimetableEntry::trainEnteredBlock(Block*, Block*, bool) {}

} // namespace TrafficControl
