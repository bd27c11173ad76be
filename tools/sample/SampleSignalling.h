#pragma once
// The sample line's traffic-control system and the signalman's panel style.
#include <string>

class Control;

namespace sample {

std::string trafficControlStyle();
void buildSignalling(Control& system);
// Writes the system file; false when it cannot be written.
bool writeSignalling(const std::string& path);

}  // namespace sample
