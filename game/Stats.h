#pragma once
// Timing rows of the statistics panel: groups 0 to 3.

// Marks the start of a timed row.
void statsBegin(int group, int row);
// Adds the time since the row's start to the row.
void statsEnd(int group, int row);
// Adds 1 to a counter row.
void statsCount(int group, int row);
