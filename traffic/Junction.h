#pragma once
// A set of points of a traffic-control system, found by name.
#include <cstdint>
#include "foundation/String.h"

class Control;

namespace TrafficControl {

class Junction {
public:
    String name;          // key in the system's junction map
    uint8_t position = 0; // 0 straight on, 1 diverging to branch 1, 2 to branch 2

    // Enters the junction in the system's junction map under its name (an
    // existing entry of that name is pointed at the new junction).
    Junction(Control* control, const String& name);
    Junction(const Junction&) = delete;
    Junction& operator=(const Junction&) = delete;
    // Takes the junction out of the map when the entry still points at it.
    ~Junction();

private:
    Control* control;
};

} // namespace TrafficControl
