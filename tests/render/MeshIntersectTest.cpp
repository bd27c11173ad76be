// Ray picking and segment collision against mesh triangles, including
// sub-mesh parts and meshes bent between two matrices.
#include <gtest/gtest.h>

#include "foundation/Matrix4x4.h"
#include "render/Mesh.h"
#include "render/SubMesh.h"

namespace {

// A triangle in the plane z around the z axis (x, y within about +-2).
MeshTriangle wall(float z, float w0 = 0, float w1 = 0, float w2 = 0) {
    // The corners average to (0, 0, z), so a line along the z axis meets the triangle at its
    // centroid, where each vertex counts one third. The slanted edge is x + y = 2, which puts (3,
    // 3) outside.
    MeshTriangle t;
    t.vertices[0] = Vector3D(-2, -2, z);
    t.vertices[1] = Vector3D(-2, 4, z);
    t.vertices[2] = Vector3D(4, -2, z);
    // Weights matter to the blended test: 0 places a vertex by the first matrix, 1 by the second,
    // and values between mix the two positions.
    t.weights[0] = w0;
    t.weights[1] = w1;
    t.weights[2] = w2;
    return t;
}

// Compares with a tolerance because turned and blended walls give rounded coordinates. A failure
// names the axis that is off.
void expectNear(const Vector3D& a, const Vector3D& b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

TEST(MeshIntersect, RayAgainstPickTriangles) {
    // The three points lie on the line x = y, so the triangle has no area. The ray at (0.5, 0.5)
    // crosses that line at z 1, so accepting this triangle would report 1 instead of 9.
    MeshTriangle degenerate;
    degenerate.vertices[0] = Vector3D(0, 0, 1);
    degenerate.vertices[1] = Vector3D(1, 1, 1);
    degenerate.vertices[2] = Vector3D(2, 2, 1);
    const struct {
        const char* name;
        std::vector<MeshTriangle> triangles;
        // Two points, not a point and a direction: the start, then a point the ray runs through.
        // The slanted ray steps by (0.25, 0, 1), so it reaches z 4 after four steps, at x 1.
        float ray[6];
        bool hit;
        Vector3D at;
    } cases[] = {
        {"no upper bound on t", {wall(5)}, {0, 0, 0, 0, 0, 1}, true, {0, 0, 5}},
        {"origin beyond the triangle", {wall(5)}, {0, 0, 6, 0, 0, 7}, false, {}},
        {"parallel, in the plane", {wall(5)}, {0, 0, 5, 1, 0, 5}, false, {}},
        {"outside the triangle", {wall(5)}, {3, 3, 0, 3, 3, 1}, false, {}},
        {"nearest of two, later in the list", {wall(8), wall(5)}, {0, 0, 0, 0, 0, 1}, true, {0, 0, 5}},
        {"degenerate skipped", {degenerate, wall(9)}, {0.5f, 0.5f, 0, 0.5f, 0.5f, 1}, true, {0.5f, 0.5f, 9}},
        {"slanted ray", {wall(4)}, {0, 0, 0, 0.25f, 0, 1}, true, {1, 0, 4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Render::Mesh mesh;
        mesh.pickTriangles = c.triangles;
        mesh.collisionTriangles = {wall(0.5f)};  // never tested by rays
        // A marker value: on a miss intersectRay must leave the output as it was.
        Vector3D hit(-9, -9, -9);
        EXPECT_EQ(mesh.intersectRay(c.ray, &hit), c.hit);
        if (c.hit) expectNear(hit, c.at);
        else EXPECT_EQ(hit, Vector3D(-9, -9, -9));
    }
}

TEST(MeshIntersect, SegmentAgainstCollisionTrianglesPlacedByTheWorld) {
    const struct {
        const char* name;
        // The far end counts as part of the segment: ending at z 5 hits the wall at 5, ending at
        // 4.5 misses.
        Vector3D from, to;
        // Places the wall, not the segment. Moved by 2, the wall stands at z 7, so a segment
        // ending at 6 misses and one ending at 8 hits. The quarter turn about y carries (0, 0, 5)
        // to (5, 0, 0).
        Matrix4x4 world;
        bool hit;
        Vector3D at;
    } cases[] = {
        {"ends 0.5 short", {0, 0, 0}, {0, 0, 4.5f}, Matrix4x4(), false, {}},
        {"extended past the wall", {0, 0, 0}, {0, 0, 6}, Matrix4x4(), true, {0, 0, 5}},
        {"ends on the wall", {0, 0, 0}, {0, 0, 5}, Matrix4x4(), true, {0, 0, 5}},
        {"wall moved by the world", {0, 0, 0}, {0, 0, 6}, Matrix4x4::translation(0, 0, 2), false, {}},
        {"moved wall reached", {0, 0, 0}, {0, 0, 8}, Matrix4x4::translation(0, 0, 2), true, {0, 0, 7}},
        {"turned wall", {0, 0, 0}, {10, 0, 0}, Matrix4x4::rotationY(1.5707964f), true, {5, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Render::Mesh mesh;
        mesh.collisionTriangles = {wall(5)};
        mesh.pickTriangles = {wall(1)};  // never tested by segments
        Vector3D hit;
        EXPECT_EQ(mesh.intersectSegment(MeshState(), 0, c.from, c.to, c.world, &hit), c.hit);
        if (c.hit) expectNear(hit, c.at);
    }
}

struct PartsFixture : ::testing::Test {
    Render::Mesh parent, near, far;
    Render::SubMesh* sub = new Render::SubMesh;

    void SetUp() override {
        // Both part meshes have their wall at 0, so the z of a hit tells which part was used. With
        // the world at z 2, variant 1 gives 0 + 3 + 2 = 5, variant 2 gives 0 + 2 = 2, and the
        // parent's own wall gives 6 + 2 = 8.
        near.collisionTriangles = {wall(0)};
        far.collisionTriangles = {wall(0)};
        sub->setKey(3);
        sub->setDefaultVariant(1);
        Render::SubMeshVariant one, two;
        one.id = 1;
        Render::SubMeshPart offsetPart;
        offsetPart.mesh = &near;
        offsetPart.offset = Vector3D(0, 0, 3);
        offsetPart.hasOffset = 1;
        one.parts = {offsetPart};
        two.id = 2;
        Render::SubMeshPart plainPart;
        plainPart.mesh = &far;
        two.parts = {plainPart};
        // The list copies one and two, so their ids and parts must be filled in before this line.
        sub->variants = {one, two};
        parent.subMeshes.push_back(sub);
        parent.collisionTriangles = {wall(6)};
    }
};

TEST_F(PartsFixture, SelectedPartsAreTestedWhereTheyAreDrawn) {
    const struct {
        const char* name;
        int variant;  // -1: no selection (the default variant)
        bool hit;
        float z;
    } cases[] = {
        {"default variant, part offset to z 3", -1, true, 5},
        {"variant 2 at the parent's origin", 2, true, 2},
        {"variant 255 draws nothing", 255, true, 8},
        {"unknown variant", 9, true, 8},
    };
    Matrix4x4 world = Matrix4x4::translation(0, 0, 2);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MeshState state;
        // Indexing the map creates the entry, so the -1 case must skip this line to leave key 3
        // without a selection.
        if (c.variant >= 0) state.selections[3].variant = uint8_t(c.variant);
        Vector3D hit;
        EXPECT_EQ(parent.intersectSegment(state, 0, Vector3D(0, 0, -1), Vector3D(0, 0, 20), world, &hit), c.hit);
        expectNear(hit, Vector3D(0, 0, c.z));
    }
}

TEST_F(PartsFixture, BlendedSegmentsBendVerticesBetweenTwoMatrices) {
    const struct {
        const char* name;
        MeshTriangle triangle;
        bool hit;
        Vector3D at;
    } cases[] = {
        {"weights 0 follow the first matrix", wall(0, 0, 0, 0), true, {0, 0, 4}},
        {"weights 1 follow the second", wall(0, 1, 1, 1), true, {0, 0, 8}},
        {"halfway", wall(0, 0.5f, 0.5f, 0.5f), true, {0, 0, 6}},
        {"bent: one vertex on the second", wall(0, 0, 0, 1), true, {0, 0, 4 + 4.0f / 3}},
    };
    Matrix4x4 world0 = Matrix4x4::translation(0, 0, 4), world1 = Matrix4x4::translation(0, 0, 8);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Render::Mesh mesh;
        // On the z axis the hit is the mean of the three blended depths. With one vertex on the
        // second matrix they are 4, 4 and 8, so the hit lies at 16 / 3 = 4 + 4 / 3.
        mesh.collisionTriangles = {c.triangle};
        Vector3D hit;
        EXPECT_EQ(mesh.intersectSegmentBlended(MeshState(), 0, Vector3D(0, 0, 0), Vector3D(0, 0, 20), world0, world1,
                                               &hit),
                  c.hit);
        expectNear(hit, c.at);
    }
    // Parts are blended with both matrices moved by their offset.
    MeshState state;
    state.selections[3].variant = 1;
    // The parent's own wall would be hit at 6 + 4 = 10. With it gone, a hit can come from the part
    // alone.
    parent.collisionTriangles.clear();
    Vector3D hit;
    ASSERT_TRUE(parent.intersectSegmentBlended(state, 0, Vector3D(0, 0, 0), Vector3D(0, 0, 20), world0, world1, &hit));
    expectNear(hit, Vector3D(0, 0, 7));  // near's wall at 0 + offset 3 + first matrix 4
}

} // namespace
