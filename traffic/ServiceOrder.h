#pragma once
// One thing an automatic driver does at a stop or marker of its service.
#include <cstdint>
#include <list>
#include "foundation/String.h"

namespace TrafficControl {

class ServiceOrder {
public:
    String name;               // the stop's station, or "target" for yard runs
    std::list<String> keys;    // the names under which the driver finds it
    uint16_t actionFlags = 0;  // bits of the action words
    int8_t count = 0;
    String signText;           // destination signs after the stop
    uint32_t time = 0;         // scheduled time of day; 0 for yard runs
};

} // namespace TrafficControl
