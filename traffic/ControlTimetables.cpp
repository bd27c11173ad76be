// Timetables of a system, added by the activity.
#include "foundation/XMLNode.h"
#include "traffic/Control.h"
#include "traffic/Timetable.h"

using namespace TrafficControl;

Timetable* Control::addTimetable(const XMLNode* element, bool automatic) {
    if (!element) return nullptr;
    Timetable* timetable = new Timetable(this, element, automatic);
    if (timetable->code.empty() || timetables.count(timetable->code)) {
        delete timetable; // withdraws the calls it entered
        return nullptr;
    }
    timetables[timetable->code] = timetable;
    return timetable;
}
