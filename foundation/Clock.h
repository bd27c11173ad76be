#pragma once
// The program clock.

// Program time in seconds: the millisecond clock (unsigned 32-bit, wrapping)
// divided by 1000.
double getTime();

// Suspends the calling thread.
void sleepMs(int milliseconds);
