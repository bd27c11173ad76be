#pragma once
// A triggered command sequence of one traffic-control system: each trigger
// holds a condition and the signalman commands it runs.
#include <cstdint>
#include <list>

#include "foundation/String.h"

struct SequenceTrigger {
    String condition;
    std::list<String> commands;  // in document order
};

struct ActivitySequence {
    uint32_t systemNumber = 0;  // index into the activity's list of systems
    std::list<SequenceTrigger> triggers;
};
