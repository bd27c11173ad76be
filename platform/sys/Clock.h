#pragma once
// The program's millisecond clock and sleep. Tests can replace the clock by
// a value they set; while they do, sleeping advances that value instead.
#include <cstdint>

namespace sys {

// Milliseconds from CLOCK_MONOTONIC (wrapping at 2^32), or the test time.
uint32_t milliseconds();

void sleepMilliseconds(int milliseconds);

void setTestTime(uint32_t milliseconds);
void advanceTestTime(uint32_t milliseconds);
void clearTestTime();

} // namespace sys
