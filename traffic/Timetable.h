#pragma once
// The working timetable of one train: its runs in duty order. Only what the
// train describer, the platforms and the group modes use of it is here.
#include <cstdint>
#include <vector>
#include "foundation/String.h"

class Control;

namespace TrafficControl {

class Platform;
class TimetableEntry;

class Timetable {
public:
    Control* control;
    String code;
    std::vector<TimetableEntry*> entries; // owned
    uint32_t currentIndex = 0;
    uint8_t prepared = 0;

    Timetable(Control* control, const String& code);
    Timetable(const Timetable&) = delete;
    Timetable& operator=(const Timetable&) = delete;
    // Withdraws the entries' calls and deletes the entries.
    ~Timetable();

    // Deletes the calls of one entry (of every entry when null, which also
    // clears prepared) except those planned at keep.
    void withdrawArrivals(TimetableEntry* entry, Platform* keep);
};

} // namespace TrafficControl
