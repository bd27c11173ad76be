#include "game/Stats.h"

// There is no statistics panel yet, so there is nothing to record.
void statsBegin(int, int) {}
void statsEnd(int, int) {}
void statsCount(int, int) {}
