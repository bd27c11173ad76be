#pragma once
// Meshes and textures of the sample: boxes with a one-colour texture, the
// ground textures, the consist list's icons and the map preview.
#include <cstdint>
#include <string>
#include <vector>

#include "fixtures/MeshWriter.h"

namespace sample {

struct Files;
struct LinePlan;

// A box of half extents (hx, hy, hz) around (cx, cy, cz) with the pack's
// texture "/Textures/<texture>.png".
struct BoxPart {
    float hx, hy, hz, cx, cy, cz;
    std::string texture;
    uint32_t colour;
};
// One mesh of boxes, a material per texture of the pack, every box also
// given as pick triangles.
MeshWriter::Body boxes(const std::vector<BoxPart>& parts, const std::string& pack);
// Every mesh and texture of the sample pack ("Meshes/", "Textures/").
void writeMeshes(Files& files);

// The editor's straight track piece ("Meshes/trackpiece.msh"): its origin
// on the ground at the start, its rail top kPieceRailHeight above, as the
// line's own track stands on flat ground; kPieceLength long along z.
constexpr float kPieceRailHeight = 0.5f;
constexpr float kPieceLength = 10.0f;
// The editor's marker meshes "Meshes/System/Dummy*.msh" with their textures,
// for the pack "Global".
void writeMarkerMeshes(Files& files);

// A box of the given half extents around (0, cy, 0), drawn with one material
// whose texture is the pack's "/Textures/<texture>.png".
MeshWriter::Body box(float hx, float hy, float hz, float cy, const std::string& texture, uint32_t colour);
// A texture of one colour with a darker one-pixel rim, so box edges show.
std::string texture(uint32_t argb);
// The consist list's state icons.
std::string stateIcons();
// Top view of the line for the menu.
std::string preview(const LinePlan& plan);
// A ground texture: the colour with a fixed speckle.
std::string ground(uint32_t argb, uint32_t seed);

}  // namespace sample
