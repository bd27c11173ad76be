#include "game/Stats.h"
#include "foundation/Clock.h"
#include "game/StatisticsPanel.h"

// Each call is one clock read or one addition into a fixed row; nothing
// happens while no panel exists or for a group or index outside the table.

void statsBegin(int group, int index) {
    if (!currentStatisticsPanel) return;
    if (StatisticsRow* row = currentStatisticsPanel->row(group, index)) row->startTime = getTime();
}

void statsEnd(int group, int index) {
    if (!currentStatisticsPanel) return;
    if (StatisticsRow* row = currentStatisticsPanel->row(group, index))
        row->currentValue += float(getTime() - row->startTime);
}

void statsCount(int group, int index) {
    if (!currentStatisticsPanel) return;
    if (StatisticsRow* row = currentStatisticsPanel->row(group, index)) row->currentValue += 1;
}
