#pragma once
// The automatic routing rules and fixed routes of a junction group mode.
#include <algorithm>
#include <cstdint>
#include <vector>
#include "foundation/String.h"

namespace TrafficControl {

class Block;
class Platform;
class Signal;

// A place where trains wait for a route.
class AutoBlockStart {
public:
    Block* block = nullptr;
    int8_t direction = 0;            // required direction of the block; 0 any
    Platform* departurePlatform = nullptr;
    Signal* departureSignal = nullptr; // its departure request is required
    uint16_t timetableMargin = 65535;  // 65535: no timetable check
};

// A destination, with the blocks that must be free (or hold the train to join).
class AutoBlockEnd {
public:
    Block* block = nullptr;
    std::vector<Block*> freeBlocks;
};

class AutoBlockRule {
public:
    Block* fromBlock = nullptr;
    std::vector<AutoBlockStart*> starts; // owned
    std::vector<AutoBlockEnd*> ends;     // owned, in order of preference
    std::vector<String> destinations;    // empty: any train
    // Whether the rule routes a train with this destination code.
    bool admits(const String& destination) const {
        return destinations.empty() || std::find(destinations.begin(), destinations.end(), destination) != destinations.end();
    }
    uint8_t ordered = 0;                 // first come, first served

    AutoBlockRule() = default;
    AutoBlockRule(const AutoBlockRule&) = delete;
    AutoBlockRule& operator=(const AutoBlockRule&) = delete;
    ~AutoBlockRule() {
        for (AutoBlockStart* s : starts) delete s;
        for (AutoBlockEnd* e : ends) delete e;
    }
};

// A route kept set while its mode is current.
struct FixedRoute {
    Block* start;
    Block* end;
};

} // namespace TrafficControl
