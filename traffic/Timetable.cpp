#include "traffic/Timetable.h"
#include "traffic/ExpectedArrival.h"
#include "traffic/TimetableEntry.h"
#include "traffic/TrainRecord.h"

namespace TrafficControl {

Timetable::Timetable(Control* control_, const String& code_) : control(control_), code(code_) {}

Timetable::~Timetable() {
    withdrawArrivals(nullptr, nullptr);
    for (TimetableEntry* e : entries) {
        if (e->train && e->train->entry == e) e->train->entry = nullptr;
        delete e;
    }
}

void Timetable::withdrawArrivals(TimetableEntry* entry, Platform* keep) {
    if (!entry) {
        prepared = 0;
        for (TimetableEntry* e : entries) withdrawArrivals(e, keep);
        return;
    }
    const std::set<ExpectedArrival*> calls = entry->arrivals;
    entry->arrivals.clear();
    for (ExpectedArrival* a : calls)
        if (a->platform != keep) a->destroy();
}

} // namespace TrafficControl
