#pragma once
// The traffic-control data of an activity for one system: the overlay file
// and the direct children of a "controldata" element, in document order.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "activity/ActivitySequence.h"
#include "foundation/String.h"

class XMLNode;

struct ControlDataItem {
    enum Kind : uint8_t {
        Route,        // "pathbb": Control::setRoute(from, to)
        TrainNumber,  // "trainnumber": split or renumber
        Command,      // "command": Control::executeCommand(text)
        Sequence,     // "sequence": a triggered command sequence
        Timetable,    // "train": Control::addTimetable(element, aiMode)
        Yard,         // "yard": Control::addYard(element, aiMode) and a yard board
        Timetables    // "timetables": a timetables screen
    };
    Kind kind = Command;

    String from, to;                              // Route
    String oldCode, newCode, newCode2;            // TrainNumber
    String timetable, timetable2;                 // TrainNumber
    String text;                                  // Command
    ActivitySequence sequence;                    // Sequence
    String code;                                  // Timetable: its "code"
    const XMLNode* element = nullptr;             // Timetable, Yard, Timetables; owned by the ActivityFile

    // A train number with a second new code splits the train; otherwise it is renumbered.
    bool isSplit() const { return !newCode2.empty(); }
};

struct ActivityControlData {
    uint8_t systemNumber = 0;  // position in the activity's list of systems
    String pack, file;         // overlay "Activities/" + file; used when both are set
    std::vector<ControlDataItem> items;

    bool hasOverlay() const { return !pack.empty() && !file.empty(); }
    // An element naming a system the map does not have is ignored whole.
    bool appliesTo(size_t systemCount) const { return systemNumber < systemCount; }
};
