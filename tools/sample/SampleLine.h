#pragma once
// The geometry of the sample line: tiles, track, objects and their binding
// to the traffic-control system.

namespace Render {
class RenderEngine;
}
namespace Scene {
class World;
}

namespace sample {

// Builds the map in the world from the pack's meshes, loaded by the engine.
bool furnish(Scene::World& world, Render::RenderEngine& engine);

}  // namespace sample
