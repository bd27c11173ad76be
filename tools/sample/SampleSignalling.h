#pragma once
// The traffic-control system of a line plan and the signalman's panel style.
#include <string>
#include <vector>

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
// The aspect an exit signal shows first while its platform holds its
// departures (the signalman's hold, or a train early for its time).
constexpr const char* HeldAspect = "Departure held";
// The name of the signal by which trains leave a terminus platform for the
// line, the one bound to the platform's hold; empty for other blocks.
std::string exitSignalName(const LinePlan& plan, const BlockPlan& block);

// A level crossing of the plan as the signalling sees it: one crossing in
// the block of each main track that the road crosses, both watching the
// same blocks, so that they warn and close together.
struct CrossingPlan {
    size_t index;                      // of the level crossing in the plan
    std::string name;                  // "LC1A": crossing 1 in the block of track A
    const BlockPlan* block;            // the block the road crosses
    std::vector<std::string> watched;  // the other blocks whose trains close it
};
// The crossings of every level crossing of the plan, track A's first.
std::vector<CrossingPlan> crossingPlans(const LinePlan& plan);
// Seconds a crossing warns before it closes.
constexpr float kCrossingWarning = 8.0f;

}  // namespace sample
