#include "traffic/TimetableEntry.h"

namespace TrafficControl {

void TimetableEntry::trainEnteredBlock(Block*, Block*, bool) {}

} // namespace TrafficControl
