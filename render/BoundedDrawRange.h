#pragma once
// A draw range with two corner points, as stored by the batch code.
#include "foundation/Vector3D.h"
#include "render/MeshMaterial.h"

class Stream;

namespace Render {

struct BoundedDrawRange {
    Vector3D first;
    Vector3D second;
    MeshDrawRange range;

    BoundedDrawRange() = default;
    // Reads first and second (three floats each), then the range record.
    explicit BoundedDrawRange(Stream& stream);
};

} // namespace Render
