#pragma once
// A named list of aspect state templates that the signalling editor applies
// to a signal one state at a time.
#include <vector>
#include "foundation/String.h"
#include "traffic/SignalState.h"

namespace TrafficControl {

struct SignalPreset {
    String name;
    std::vector<SignalState> states; // templates; not attached to a signal
};

} // namespace TrafficControl
