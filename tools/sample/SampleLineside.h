#pragma once
// The line-side meshes that show the state of the traffic control: signal
// heads whose lamps follow the signal code, departure boards with the next
// trains' destinations and minutes, the level crossings' flashing lights and
// their barriers, which lower and rise by a mesh-tree animation.
#include <cstdint>
#include <string>
#include <vector>

namespace sample {

struct Files;
struct LinePlan;

// Keys of the lamp parts.
enum LampKey : uint8_t {
    RedLamp = 1,
    YellowLamp = 2,
    GreenLamp = 3,
    CrossingLampLeft = 4,
    CrossingLampRight = 5,
};

// Departure-board lines shown (1 and 2) and the materials showing them:
// "dest<n>", "tens<n>" and "units<n>".
constexpr int kBoardLines = 2;
// The digit atlas: 4 columns by 3 rows; cell 0 is blank, cell d + 1 the digit d.
constexpr int kDigitColumns = 4, kDigitRows = 3;
// The destination atlas: one column of 4 rows; row i shows destination id i
// (row 0 blank).
constexpr int kDestinationRows = 4;

// The destinations of the line's trains in order of their ids (1, 2, ...),
// as the line's overlay numbers them: the eastern terminus, then the western.
std::vector<std::string> destinationNames(const LinePlan& plan);

// Writes "Meshes/signal.msh", "Meshes/board.msh", "Meshes/crossinglights.msh",
// "Meshes/barrier.msh" with its mesh tree "Meshes/barrier.xml", the lamp
// "Meshes/lamp.msh" and their textures.
void writeLinesideMeshes(Files& files, const LinePlan& plan);

// The barrier's mesh tree: state 0 raised, 1 lowered, moving between them
// in the given seconds and turning back part-way when asked to.
std::string barrierTree(float seconds);
// Seconds a barrier takes to lower or rise.
constexpr float kBarrierSeconds = 6.0f;

}  // namespace sample
