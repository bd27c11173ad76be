#pragma once
// A service pattern: one run of a train from its start to one of its end
// blocks, with its timed calls, read from a "route" element of an overlay.
#include <cstdint>
#include <list>
#include <map>
#include <vector>
#include "foundation/String.h"

class Control;
class XMLNode;

namespace TrafficControl {

class Block;
class Platform;

// One call of a run.
class RouteStop {
public:
    // Kinds of call.
    static constexpr uint8_t Departure = 1, Stop = 2, Pass = 3, Arrival = 4;

    String station;
    std::list<String> stopNames; // names under which the driver finds the order
    uint16_t actions = 0;
    uint16_t stopFlag = 0;
    String scrollSign;
    uint8_t via = 0;
    Platform* platform = nullptr;
    uint32_t time = 0;          // offset from the start of the run
    uint8_t kind = 0;           // Departure, Stop, Pass or Arrival
    uint32_t destinationId = 0;
};

class Route {
public:
    Control* control;
    String code;
    std::vector<Block*> ends;
    std::vector<RouteStop*> stops; // owned
    std::map<Block*, String> aiMarkers;
    uint32_t totalTime = 0;
    uint32_t reverseTime = 0;
    String scrollSign;

    Route(Control* control, XMLNode* element);
    Route(const Route&) = delete;
    Route& operator=(const Route&) = delete;
    ~Route();
};

// The bits of a comma-separated list of action words; unknown words add nothing.
uint16_t actionFlags(const String& words);

} // namespace TrafficControl
