#pragma once
// One bent copy of a spline object's mesh: the poses at the start and end of
// its step of the curve, with and without cant, and the point its draw is
// culled and sorted by. The four matrices are contiguous so that the draw
// takes them as one array.
#include "foundation/Matrix4x4.h"
#include "foundation/Vector3D.h"

namespace Scene {

struct SplineInstance {
    // Order of the matrices as the draw receives them.
    enum : int { Start = 0, End = 1, StartWithoutCant = 2, EndWithoutCant = 3, MatrixCount = 4 };

    // End matrices are shifted back by the mesh length along the end pose's
    // forward direction, so a vertex at local z = length lands on the end.
    Matrix4x4 matrices[MatrixCount];
    Vector3D drawPosition;

    const Matrix4x4& start() const { return matrices[Start]; }
    const Matrix4x4& end() const { return matrices[End]; }
    float* matrixData() { return &matrices[0].m[0][0]; }
};

static_assert(sizeof(Matrix4x4) == 16 * sizeof(float), "matrices are handed to the draw as plain floats");

} // namespace Scene
