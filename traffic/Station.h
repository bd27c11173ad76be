#pragma once
// A station: the platforms at which trains call, by name.
#include <map>
#include "foundation/String.h"

class Control;

namespace TrafficControl {

class Block;
class Platform;

class Station {
public:
    Control* control;
    String name;
    std::map<String, Platform*> platforms; // owned

    Station(Control* control, const String& name);
    Station(const Station&) = delete;
    Station& operator=(const Station&) = delete;
    ~Station();

    // Finds or creates the platform (a new one also enters the system's
    // platform map) and appends the block to it.
    Platform* platform(const String& name, Block* block);
};

} // namespace TrafficControl
