#pragma once
// The profiler: timing and counter rows of the current statistics panel, by
// group (0 to 3) and index. Without a panel the calls do nothing.

// Marks the start of a timed row.
void statsBegin(int group, int row);
// Adds the time since the row's start to the row.
void statsEnd(int group, int row);
// Adds 1 to a counter row.
void statsCount(int group, int row);
