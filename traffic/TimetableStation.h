#pragma once
// A duty's override of what its route prescribes at one station.
#include <cstdint>
#include "foundation/String.h"

namespace TrafficControl {

class TimetableStation {
public:
    static constexpr uint16_t hasStopValue = 4;
    static constexpr uint16_t hasScrollSign = 8;

    String code;          // matched against a route stop's station
    uint16_t flags = 0;
    uint16_t stopValue = 0;
    String scrollSign;
};

} // namespace TrafficControl
