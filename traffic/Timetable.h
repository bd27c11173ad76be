#pragma once
// The working timetable of one train: its runs in duty order, read from a
// "train" element of an activity. It announces the runs' calls at the
// platforms, follows the train that runs them and dispatches automatic runs.
#include <cstdint>
#include <vector>
#include "foundation/String.h"

class Control;
class XMLNode;

namespace TrafficControl {

class AiService;
class Platform;
class Station;
class TimetableEntry;

class Timetable {
public:
    Control* control;
    String code;
    std::vector<TimetableEntry*> entries; // owned
    uint32_t currentIndex = 0;            // the run being run or next to run; only grows
    uint8_t prepared = 0;                 // the runs' calls are entered at the platforms

    // An empty timetable.
    Timetable(Control* control, const String& code);
    // Reads the duties of the element and enters their calls; automatic
    // makes every run automatic.
    Timetable(Control* control, const XMLNode* element, bool automatic);
    Timetable(const Timetable&) = delete;
    Timetable& operator=(const Timetable&) = delete;
    // Withdraws the entries' calls and deletes the entries.
    ~Timetable();

    // Enters the calls of the runs from the current one on, once.
    void prepare();
    // Enters the calls again after a departure from a platform of the
    // station: in the current run only the calls after that station, and
    // none of them held back by the clock. Returns the planned time of the
    // station's call (of the last call looked at without a match), 0 when
    // there is none.
    uint32_t reprepare(Station* station);
    // Deletes the calls of one entry (of every entry when null, which also
    // clears prepared) except those planned at keep.
    void withdrawArrivals(TimetableEntry* entry, Platform* keep);

    // One second: skips a run that nobody ran, dispatches the current
    // automatic run to its waiting train, marks a run that has not started
    // late and withdraws the calls when it is far behind.
    void update(float dt);
    // The automatic-train service of the current run, or null after the
    // last run.
    AiService* createService();

    TimetableEntry* current() const { return currentIndex < entries.size() ? entries[currentIndex] : nullptr; }
    // Takes back the orders of runs before the current one that still wait
    // at their markers: their train went on without taking them (driven by
    // hand), and a train standing there later must not run them.
    void withdrawPassedOrders();

private:
    void enterCalls(TimetableEntry* entry, bool clockCondition, Station* after, uint32_t* plannedTime,
                    std::vector<Platform*>& touched);
};

} // namespace TrafficControl
