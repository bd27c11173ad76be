// The copies of a spline object's mesh along its curve.
#include <cmath>
#include "render/Mesh.h"
#include "scene/TerrainSplineObject.h"

namespace Scene {

namespace {

// Forward direction of a pose: the third row of its rotation.
Vector3D forward(float pitch, float heading) {
    // Roll is left out because it turns about this very direction. Zero angles give (0, 0, 1), and
    // a positive pitch points down, hence the minus on y.
    return Vector3D(std::cos(pitch) * std::sin(heading), -std::sin(pitch), std::cos(pitch) * std::cos(heading));
}

} // namespace

// Counts the whole mesh lengths that fit the curve, at least one and at most kMaxInstances. A
// curve of 25 with a mesh of 10 gives 2 copies, and the 0.01 slack lets a curve of 29.995 still
// get 3.
unsigned TerrainSplineObject::instanceCount(float curveLength, float meshLength) {
    if (!(meshLength > 0.0f)) return 1;
    const float quotient = (curveLength + 0.01f) / meshLength;
    if (!(quotient >= 1.0f)) return 1;  // also NaN
    // Tested before the cast, since converting a float too large for unsigned is undefined.
    if (quotient >= float(kMaxInstances)) return kMaxInstances;
    return unsigned(quotient);
}

void TerrainSplineObject::rebuildInstances() {
    instances.clear();
    if (!mesh) return;
    const float L = mesh->length;

    // The pose at t as start and end matrices, with and without the roll.
    auto poseAt = [this](float t, Vector3D* position, Vector3D* angles) {
        *position = Vector3D();
        *angles = Vector3D();
        getPose(t, position, angles);
    };

    // One copy spans the whole curve whatever its length. Its matrices without cant are plain
    // copies of the others, so the two-matrix draw is enough.
    if (type == StraightChord) {
        Vector3D P0, A0, P1, A1;
        poseAt(0.0f, &P0, &A0);
        poseAt(1.0f, &P1, &A1);
        SplineInstance instance;
        instance.matrices[SplineInstance::Start] = Matrix4x4::rotation(A0) * Matrix4x4::translation(P0);
        instance.matrices[SplineInstance::End] =
            Matrix4x4::rotation(A1) * Matrix4x4::translation(P1 - forward(A1.x, A1.y) * L);
        instance.matrices[SplineInstance::StartWithoutCant] = instance.matrices[SplineInstance::Start];
        instance.matrices[SplineInstance::EndWithoutCant] = instance.matrices[SplineInstance::End];
        instance.drawPosition = P0;
        instances.push_back(instance);
        meshState.drawMode = MeshState::DrawTwoMatrices;
        return;
    }

    const unsigned n = instanceCount(length, L);
    instances.reserve(n);
    bool cantSeen = false;
    for (unsigned i = 0; i < n; ++i) {
        // The end t of one copy is computed like the start t of the next, so neighbours meet in
        // the same pose; with n = 4 the second copy runs from 0.25 to 0.5.
        const float t0 = float(i) / float(n), t1 = float(i + 1) / float(n);
        Vector3D P0, A0, P1, A1;
        poseAt(t0, &P0, &A0);
        poseAt(t1, &P1, &A1);
        if (A0.z != 0.0f || A1.z != 0.0f) cantSeen = true;
        const Matrix4x4 at0 = Matrix4x4::translation(P0);
        const Matrix4x4 at1 = Matrix4x4::translation(P1 - forward(A1.x, A1.y) * L);
        SplineInstance instance;
        instance.matrices[SplineInstance::Start] = Matrix4x4::rotation(A0) * at0;
        instance.matrices[SplineInstance::End] = Matrix4x4::rotation(A1) * at1;
        instance.matrices[SplineInstance::StartWithoutCant] = Matrix4x4::rotation(A0.x, A0.y, 0.0f) * at0;
        instance.matrices[SplineInstance::EndWithoutCant] = Matrix4x4::rotation(A1.x, A1.y, 0.0f) * at1;
        instance.drawPosition = P0;
        instances.push_back(instance);
    }
    // A single rolled pose puts all copies on the four-matrix draw, as the mode is held once for
    // the whole object.
    meshState.drawMode = cantSeen ? MeshState::DrawFourMatrices : MeshState::DrawTwoMatrices;
}

} // namespace Scene
