/*
 * Finds the nearest point where a line or a segment meets a mesh's triangles. The ray tests use
 * the pick triangles of this mesh alone and set no far limit; the segment tests use the collision
 * triangles, stop at the segment's end and descend into the selected parts. Both gather candidates
 * in a NearestHit. The blended forms place each vertex between two matrices by its weight, and the
 * output point is written only on a hit.
 */
#include <cmath>

#include "foundation/Matrix4x4.h"
#include "render/Mesh.h"
#include "render/SubMesh.h"

namespace Render {

namespace {

// Plane-and-barycentric test of the line o + t * (p2 - o), t >= 0, against
// the triangle a, b, c. On a hit gives the point and its distance from o.
bool hitTriangle(const Vector3D& a, const Vector3D& b, const Vector3D& c, const Vector3D& o, const Vector3D& p2,
                 Vector3D* point, float* distance) {
    // Take a = (0,0,0), b = (4,0,0), c = (0,4,0), o = (1,1,5) and p2 = (1,1,4). Then n = (0,0,16),
    // den = -16 and t = 5, so p = (1,1,0) at distance 5. With u = v = 0.25 it lies inside.
    Vector3D dir = p2 - o;
    Vector3D e1 = b - a, e2 = c - a;
    Vector3D n = e1.cross(e2);
    if (n.x == 0.0f && n.y == 0.0f && n.z == 0.0f) return false;
    float den = n.dot(dir);
    // Rejects lines nearly parallel to the plane. As n and dir are not normalized, den also
    // shrinks with the triangle's area and the distance from o to p2. Its sign is ignored, so both
    // faces can be hit.
    if (std::fabs(den) < 0.0001f) return false;
    float t = -n.dot(o - a) / den;
    // Drops planes behind o. There is no upper bound on t, so hits beyond p2 pass here and a
    // caller that wants a segment must limit the distance itself.
    if (t < 0.0f) return false;
    Vector3D p = o + dir * t;
    Vector3D w = p - a;
    float aa = e1.dot(e1), bb = e1.dot(e2), cc = e2.dot(e2);
    float d1 = e1.dot(w), d2 = e2.dot(w);
    // Solves w = u * e1 + v * e2 from its dot products with e1 and e2. This is the determinant
    // with its sign turned, and so are both numerators below, which leaves the quotients right.
    float den2 = bb * bb - aa * cc;
    float u = (bb * d2 - cc * d1) / den2;
    float v = (bb * d1 - aa * d2) / den2;
    // Written as a negated acceptance so that a NaN in u or v counts as a miss. Points on an edge
    // count as hits.
    if (!(u >= 0.0f && u <= 1.0f && v >= 0.0f && u + v <= 1.0f)) return false;
    *point = p;
    *distance = (p - o).length();
    return true;
}

// The nearest hit so far: a later hit replaces it only when strictly nearer.
struct NearestHit {
    bool held = false;
    float distance = 0.0f;
    Vector3D point;

    // At equal distance the earlier hit stays, so the order of triangles and parts decides ties.
    void offer(const Vector3D& p, float d) {
        if (!held || d < distance) {
            held = true;
            distance = d;
            point = p;
        }
    }
};

// A selection recorded in the state under the submesh's key wins over the submesh's own default.
uint8_t selectedVariant(const MeshState& state, const SubMesh& subMesh) {
    auto it = state.selections.find(subMesh.key());
    return it != state.selections.end() ? it->second.variant : subMesh.defaultVariant();
}

// Segment test of a mesh and its selected parts; vertices are placed by
// place(vertex, weight).
template <typename Place, typename Recurse>
void segmentHits(const Mesh& mesh, const MeshState& state, uint32_t seed, const Vector3D& from, const Vector3D& to,
                 Place place, Recurse recurse, NearestHit& nearest) {
    float limit = (to - from).length();
    for (const MeshTriangle& tri : mesh.collisionTriangles) {
        Vector3D a = place(tri.vertices[0], tri.weights[0]);
        Vector3D b = place(tri.vertices[1], tri.weights[1]);
        Vector3D c = place(tri.vertices[2], tri.weights[2]);
        Vector3D p;
        float d;
        // A hit exactly at the segment's end still counts.
        if (hitTriangle(a, b, c, from, to, &p, &d) && d <= limit) nearest.offer(p, d);
    }
    for (const SubMesh* subMesh : mesh.subMeshes) {
        uint8_t variant = selectedVariant(state, *subMesh);
        // 255 means that no part is selected, so it must not reach selectPart.
        if (variant == 255) continue;
        const SubMeshPart& part = subMesh->selectPart(variant, seed);
        if (!part.mesh) continue;
        Vector3D p;
        // The recursion returns just a point, so its distance is measured again from the same
        // start. That is comparable with the triangles' distances because parts are tested against
        // the same untransformed segment.
        if (recurse(part, &p)) nearest.offer(p, (p - from).length());
    }
}

} // namespace

// The ray is two points, not a point and a direction, given in the space of the mesh's vertices
// since no matrix is applied.
bool Mesh::intersectRay(const float ray[6], Vector3D* hit) const {
    Vector3D o(ray[0], ray[1], ray[2]), p2(ray[3], ray[4], ray[5]);
    NearestHit nearest;
    for (const MeshTriangle& tri : pickTriangles) {
        Vector3D p;
        float d;
        if (hitTriangle(tri.vertices[0], tri.vertices[1], tri.vertices[2], o, p2, &p, &d)) nearest.offer(p, d);
    }
    if (nearest.held && hit) *hit = nearest.point;
    return nearest.held;
}

bool Mesh::intersectRayBlended(const float ray[6], const Matrix4x4& world0, const Matrix4x4& world1,
                               Vector3D* hit) const {
    const Vector3D o(ray[0], ray[1], ray[2]), p2(ray[3], ray[4], ray[5]);
    // A weight of 0 follows world0 and 1 follows world1; 0.25 gives three quarters of the first
    // position plus one quarter of the second.
    auto place = [&](const Vector3D& v, float w) { return (v * world0) * (1.0f - w) + (v * world1) * w; };
    NearestHit nearest;
    for (const MeshTriangle& tri : pickTriangles) {
        Vector3D p;
        float d;
        if (hitTriangle(place(tri.vertices[0], tri.weights[0]), place(tri.vertices[1], tri.weights[1]),
                        place(tri.vertices[2], tri.weights[2]), o, p2, &p, &d))
            nearest.offer(p, d);
    }
    if (nearest.held && hit) *hit = nearest.point;
    return nearest.held;
}

bool Mesh::intersectSegment(const MeshState& state, uint32_t seed, const Vector3D& from, const Vector3D& to,
                            const Matrix4x4& world, Vector3D* hit) const {
    NearestHit nearest;
    segmentHits(
        *this, state, seed, from, to, [&](const Vector3D& v, float) { return v * world; },
        [&](const SubMeshPart& part, Vector3D* p) {
            // The offset stands on the left because vertices multiply from the left: a part's
            // vertex is shifted within its parent first, then taken to the world.
            if (!part.hasOffset) return part.mesh->intersectSegment(state, seed, from, to, world, p);
            return part.mesh->intersectSegment(state, seed, from, to, Matrix4x4::translation(part.offset) * world, p);
        },
        nearest);
    if (nearest.held && hit) *hit = nearest.point;
    return nearest.held;
}

bool Mesh::intersectSegmentBlended(const MeshState& state, uint32_t seed, const Vector3D& from, const Vector3D& to,
                                   const Matrix4x4& world0, const Matrix4x4& world1, Vector3D* hit) const {
    NearestHit nearest;
    segmentHits(
        *this, state, seed, from, to,
        [&](const Vector3D& v, float w) { return (v * world0) * (1.0f - w) + (v * world1) * w; },
        [&](const SubMeshPart& part, Vector3D* p) {
            if (!part.hasOffset) return part.mesh->intersectSegmentBlended(state, seed, from, to, world0, world1, p);
            // Both matrices get the same shift, so the part stays attached to its parent at any
            // weight.
            Matrix4x4 offset = Matrix4x4::translation(part.offset);
            return part.mesh->intersectSegmentBlended(state, seed, from, to, offset * world0, offset * world1, p);
        },
        nearest);
    if (nearest.held && hit) *hit = nearest.point;
    return nearest.held;
}

} // namespace Render
