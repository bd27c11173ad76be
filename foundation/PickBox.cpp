/*
 * Tests a ray against a turned and moved square by splitting it into two triangles along one
 * diagonal.
 */
#include "foundation/PickBox.h"

#include "foundation/BoundingBox.h"
#include "foundation/Matrix4x4.h"

namespace Scene {

bool intersectRayBox(const PickBox& box, const Vector3D segment[2]) {
    // Rotation comes first, so the square turns about its own centre, not the world origin.
    Matrix4x4 place = Matrix4x4::rotation(box.angles) * Matrix4x4::translation(box.position);
    Vector3D a = Vector3D(-1, 0, -1) * place;
    Vector3D b = Vector3D(1, 0, -1) * place;
    Vector3D c = Vector3D(1, 0, 1) * place;
    Vector3D d = Vector3D(-1, 0, 1) * place;
    return rayIntersectsTriangle(segment, a, b, c, nullptr, nullptr, nullptr) ||
           rayIntersectsTriangle(segment, c, d, a, nullptr, nullptr, nullptr);
}

}  // namespace Scene
