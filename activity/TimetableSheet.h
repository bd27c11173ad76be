#pragma once
// A public timetable sheet: stations down the side, one column per run of the
// listed routes, the time of each call, a bar where a run passes and notes
// for runs that couple or split. Computed once from a traffic-control
// system's timetables.
#include <cstdint>
#include <vector>

#include "foundation/String.h"

class Control;
class XMLNode;

// One station line of a sheet.
struct StationLine {
    String code;         // the station's name in the traffic-control system
    uint8_t visible = 1; // members of a group whose head is not "visible" are not listed
    uint8_t topLevel = 1;

    bool listed() const { return topLevel || visible; }
};

// One run of a listed route.
struct ServiceColumn {
    static constexpr uint32_t NO_TIME = 0xFFFFFFFF;

    String label;               // the run's duty code
    uint32_t sortTime = NO_TIME; // seconds since midnight at the sort station
    std::vector<String> cells;  // one per station line
    String note;                // coupling and splitting
};

class TimetableSheet {
public:
    String title;
    std::vector<StationLine> stations;
    std::vector<ServiceColumn> services;  // ordered by sortTime
    uint32_t firstService = 0;            // first column shown

    TimetableSheet(const XMLNode* timetable, Control* control);

    size_t listedCount() const;
    // "HH:MM" of a time of day in seconds; hours run on past 23.
    static String timeText(uint32_t seconds);
};
