#pragma once
// One run of a timetable as the block occupancy logic sees it.
#include <cstdint>

namespace TrafficControl {

class Block;
class TrainRecord;

class TimetableEntry {
public:
    TrainRecord* train = nullptr; // the record running this entry
    uint8_t joinSplit = 0;        // the run joins or splits with a partner

    // The entry's train entered a block (joining marks the entry's train
    // reaching a block that already holds a train). The run's progress is
    // followed by its timetable.
    void trainEnteredBlock(Block* entered, Block* from, bool joining);
};

} // namespace TrafficControl
