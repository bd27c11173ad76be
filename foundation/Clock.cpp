/*
 * Turns the platform's millisecond counter into seconds and forwards sleeps unchanged.
 */
#include "foundation/Clock.h"

#include "platform/sys/Clock.h"

double getTime() { return (double)sys::milliseconds() / 1000.0; }

void sleepMs(int milliseconds) { sys::sleepMilliseconds(milliseconds); }
