#pragma once
// One transparent material range of one instance, drawn after everything
// else, farthest from the camera first. Copied by value into the engine's heap.
#include <cstdint>
#include "foundation/Matrix4x4.h"

struct MeshDrawRange;

namespace Render {

class MeshLevel;
class MeshMaterial;

struct SortedDraw {
    float distance = 0.0f;           // camera to the first matrix's translation
    MeshMaterial* material = nullptr;
    MeshLevel* level = nullptr;
    const MeshDrawRange* range = nullptr;
    uint32_t flags = 0;              // instance flags
    uint32_t colour = 0;
    Matrix4x4 matrices[4];           // those beyond the instance's count are zero

    static bool less(const SortedDraw& a, const SortedDraw& b) { return a.distance < b.distance; }
    static bool greater(const SortedDraw& a, const SortedDraw& b) { return a.distance > b.distance; }
    bool operator<(const SortedDraw& other) const { return less(*this, other); }
};

} // namespace Render
