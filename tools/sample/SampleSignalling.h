#pragma once
// The traffic-control system of a line plan and the signalman's panel style.
#include <string>

#include "tools/sample/SamplePlan.h"

class Control;

namespace sample {

std::string trafficControlStyle();
// Blocks, elements, switches, crossovers, interlockings, platforms and
// signals of the plan, linked.
void buildSignalling(const LinePlan& plan, Control& system);
// Writes the system file; false when it cannot be written.
bool writeSignalling(const LinePlan& plan, const std::string& path);
// The signal at a block's end (forward, for trains running +1) or start.
std::string signalName(const BlockPlan& block, bool forward);
// Whether that signal only guards a buffer stop (it always shows stop).
bool isStopBoard(const LinePlan& plan, const BlockPlan& block, bool forward);

}  // namespace sample
