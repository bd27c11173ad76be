#pragma once
// The sample car's equipment: door leaves with their sliding animation, the
// car body's doorways and pantograph frame, the pantograph's arms and head,
// the third-rail shoes, and the third rail laid beside the track.
#include <string>

namespace sample {

struct Files;

// Dimensions shared by the meshes and the vehicle definition, in metres.
namespace car {
constexpr float DoorSide = 1.345f;     // door leaves' middle plane from the car's axis
constexpr float LeafWidth = 0.65f;     // each doorway has two leaves
constexpr float DoorOpening = 0.6f;    // how far a leaf slides open
constexpr float PantographRest = 4.15f;  // height of the folded pantograph's base above the rails
constexpr float PantographArm = 1.5f;  // the lower and the upper arm
constexpr float PantographHead = 0.3f; // the head from its hinge to the contact strip
constexpr float ShoeSide = 1.25f;      // shoes and third rail from the track's axis
}  // namespace car

// "Meshes/carfittings.msh", "Meshes/doorleaf.msh" with
// "Animations/doorleaf.xml", "Meshes/pantoarm.msh", "Meshes/pantohead.msh",
// "Meshes/shoe.msh", "Meshes/thirdrail.msh" and their textures.
void writeVehicleMeshes(Files& files);
// The door leaf's mesh tree: closed (state 1), opening and open (state 2),
// closing (state 3, which ends in closed).
std::string doorAnimation();

}  // namespace sample
