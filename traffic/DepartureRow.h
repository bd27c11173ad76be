#pragma once
// One row of a departure board.
#include <cstdint>

namespace TrafficControl {

struct DepartureRow {
    int32_t destinationId = 0;
    uint32_t length = 0;          // train length digit
    int32_t minutes = -1;         // -2 late, -1 no time
    uint32_t time = 0xFFFFFFFFu;  // delayed time; all bits set without one
    uint8_t present = 0;          // the train stands at this platform
    uint8_t stops = 1;
    uint32_t changedPlatform = 0; // number of the platform the train stands at instead
};

} // namespace TrafficControl
