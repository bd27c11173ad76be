#pragma once
// The map of a line plan: ground tiles, track pieces with their beds,
// switches following the points of the signalling, and the objects along
// the line bound to the traffic-control system.
#include <string>

#include "tools/sample/SamplePlan.h"

namespace Render {
class RenderEngine;
}
namespace Scene {
class World;
}

namespace sample {

// Builds the map in the world from the sample pack's meshes and attaches
// the plan's traffic-control file (in the given pack) to it. False with a message
// when a mesh or the system does not load.
bool furnish(const LinePlan& plan, Scene::World& world, Render::RenderEngine& engine, const std::string& pack,
             const std::string& controlFile);

}  // namespace sample
