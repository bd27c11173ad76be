#include "foundation/Stats.h"
#include "foundation/Clock.h"

// Each call is one clock read or one addition into a fixed row; nothing
// happens while no target exists or for a group or index outside the table.

StatsTarget* statsTarget = nullptr;

void statsBegin(int group, int index) {
    if (!statsTarget) return;
    if (StatsCounter* row = statsTarget->counter(group, index)) row->startTime = getTime();
}

void statsEnd(int group, int index) {
    if (!statsTarget) return;
    if (StatsCounter* row = statsTarget->counter(group, index))
        row->currentValue += float(getTime() - row->startTime);
}

void statsCount(int group, int index) {
    if (!statsTarget) return;
    if (StatsCounter* row = statsTarget->counter(group, index)) row->currentValue += 1;
}
