#pragma once
// One thing an automatic driver does at a stop or marker of its service.
#include <cstdint>
#include <list>
#include "foundation/String.h"

namespace TrafficControl {

// The bits of a stop's actions: of the action words of a route's call or a
// yard's target, and of a platform stop marker's default action.
namespace StopAction {
constexpr uint16_t Pass = 0x0001;
constexpr uint16_t Stop = 0x0002;
constexpr uint16_t Finish = 0x0004;   // the run ends: the train is handed over
constexpr uint16_t Reverse = 0x0008;  // the train goes on the other way
constexpr uint16_t ReverseCall = 0x0010;
constexpr uint16_t Wait = 0x0020;
constexpr uint16_t PantographUp = 0x0100;
constexpr uint16_t PantographDown = 0x0200;
}  // namespace StopAction

class ServiceOrder {
public:
    String name;               // the stop's station, or "target" for yard runs
    std::list<String> keys;    // the names under which the driver finds it
    uint16_t actionFlags = 0;  // StopAction bits
    int8_t count = 0;
    String signText;           // destination signs after the stop
    uint32_t time = 0;         // scheduled time of day; 0 for yard runs
};

} // namespace TrafficControl
