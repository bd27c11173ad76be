#pragma once
// The profiler: timing and counter rows of the current statistics panel, by
// group (0 to 3) and index. Without a panel the calls do nothing.

// The two values a call writes into one row.
struct StatsCounter {
    double startTime = 0;    // clock at the last statsBegin
    float currentValue = 0;  // gathered since the last sample
};

// What the calls write into: the statistics panel while one exists.
class StatsTarget {
public:
    // The row of a group and index, or null outside the groups' ranges.
    virtual StatsCounter* counter(int group, int row) = 0;

protected:
    ~StatsTarget() = default;
};

// The target of the calls; null while no panel exists.
extern StatsTarget* statsTarget;

// Marks the start of a timed row.
void statsBegin(int group, int row);
// Adds the time since the row's start to the row.
void statsEnd(int group, int row);
// Adds 1 to a counter row.
void statsCount(int group, int row);
