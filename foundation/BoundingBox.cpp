/*
 * Grows and tests axis-aligned boxes and intersects rays with triangles and boxes. The box test
 * has no arithmetic of its own: it cuts the six faces into triangles and asks
 * rayIntersectsTriangle about them in turn, so both tests share the same tolerances and hit
 * outputs.
 */
#include "foundation/BoundingBox.h"

#include <algorithm>
#include <cmath>

void BoundingBox::extend(const Vector3D& p) {
    min.x = std::min(min.x, p.x);
    min.y = std::min(min.y, p.y);
    min.z = std::min(min.z, p.z);
    max.x = std::max(max.x, p.x);
    max.y = std::max(max.y, p.y);
    max.z = std::max(max.z, p.z);
}

// A negative d shrinks the box; past half its extent min exceeds max, and contains() then rejects
// every point.
void BoundingBox::inflate(float d) {
    min -= Vector3D(d, d, d);
    max += Vector3D(d, d, d);
}

bool BoundingBox::contains(const Vector3D& p) const {
    return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y && p.z >= min.z &&
           p.z <= max.z;
}

bool rayIntersectsTriangle(const Vector3D segment[2], const Vector3D& v0, const Vector3D& v1,
                           const Vector3D& v2, Vector3D* hit, float* u, float* v) {
    const Vector3D& from = segment[0];
    Vector3D d = segment[1] - from;
    Vector3D e1 = v1 - v0;
    Vector3D e2 = v2 - v0;
    Vector3D n = e1.cross(e2);
    // Corners on one line give a zero normal, so there is no plane to hit.
    if (n.x == 0.0f && n.y == 0.0f && n.z == 0.0f) return false;
    float denom = n.dot(d);
    if (std::fabs(denom) < 0.0001f) return false;
    float t = -n.dot(from - v0) / denom;
    // t counts segment lengths from the start, so 2 lies one length beyond segment[1]; the negated
    // comparison also turns NaN away.
    if (!(t >= 0.0f)) return false;
    Vector3D p = from + d * t;
    Vector3D w = p - v0;
    float d00 = e1.dot(e1), d01 = e1.dot(e2), d11 = e2.dot(e2);
    float d20 = w.dot(e1), d21 = w.dot(e2);
    float D = d01 * d01 - d00 * d11;
    // Solves w = uu e1 + vv e2 from the dot products. With v0 (0,0,0), v1 (2,0,0), v2 (0,2,0) and
    // p (0.5,0.5,0), D is -16 and uu and vv are both -4 / -16 = 0.25.
    float uu = (d01 * d21 - d11 * d20) / D;
    float vv = (d01 * d20 - d00 * d21) / D;
    if (!(uu >= 0.0f && uu <= 1.0f && vv >= 0.0f && uu + vv <= 1.0f)) return false;
    if (hit) *hit = p;
    if (u) *u = uu;
    if (v) *v = vv;
    return true;
}

bool rayIntersectsBox(const Vector3D segment[2], const BoundingBox& box, Vector3D* hit, float* u,
                      float* v) {
    const Vector3D& m = box.min;
    const Vector3D& M = box.max;
    // Faces as corners (a, b, c, d), tested as triangles (a, b, c) and (c, d, a).
    const Vector3D faces[6][4] = {
        {{m.x, M.y, m.z}, {M.x, M.y, m.z}, {M.x, m.y, m.z}, {m.x, m.y, m.z}},  // minimum z
        {{M.x, M.y, m.z}, {M.x, M.y, M.z}, {M.x, m.y, M.z}, {M.x, m.y, m.z}},  // maximum x
        {{M.x, M.y, M.z}, {m.x, M.y, M.z}, {m.x, m.y, M.z}, {M.x, m.y, M.z}},  // maximum z
        {{m.x, M.y, M.z}, {m.x, M.y, m.z}, {m.x, m.y, m.z}, {m.x, m.y, M.z}},  // minimum x
        {{m.x, M.y, M.z}, {M.x, M.y, M.z}, {M.x, M.y, m.z}, {m.x, M.y, m.z}},  // maximum y
        {{M.x, m.y, m.z}, {m.x, m.y, m.z}, {m.x, m.y, M.z}, {M.x, m.y, M.z}},  // minimum y
    };
    for (const auto& f : faces) {
        if (rayIntersectsTriangle(segment, f[0], f[1], f[2], hit, u, v)) return true;
        if (rayIntersectsTriangle(segment, f[2], f[3], f[0], hit, u, v)) return true;
    }
    return false;
}
