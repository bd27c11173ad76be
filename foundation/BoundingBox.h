#pragma once
// Axis-aligned box: minimum corner then maximum corner (six floats).
#include "foundation/Vector3D.h"

class BoundingBox {
public:
    Vector3D min;
    Vector3D max;

    BoundingBox() = default;
    BoundingBox(const Vector3D& minimum, const Vector3D& maximum) : min(minimum), max(maximum) {}

    // Box of a single point, to be grown with extend().
    static BoundingBox around(const Vector3D& p) { return BoundingBox(p, p); }
    void extend(const Vector3D& p);
    // Grows the box by d on every side.
    void inflate(float d);
    bool contains(const Vector3D& p) const;
};

// Ray from segment[0] through segment[1] (any distance beyond segment[0])
// against one triangle. On a hit P = v0 + u (v1 - v0) + v (v2 - v0).
bool rayIntersectsTriangle(const Vector3D segment[2], const Vector3D& v0, const Vector3D& v1,
                           const Vector3D& v2, Vector3D* hit, float* u, float* v);

// Ray against the box's faces as twelve triangles in a fixed order; the
// first triangle hit decides (not the nearest). Outputs may be null and are
// written only on a hit.
bool rayIntersectsBox(const Vector3D segment[2], const BoundingBox& box, Vector3D* hit, float* u,
                      float* v);
