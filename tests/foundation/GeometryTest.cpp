/*
 * Fixes the conventions that the matrices, rays and boxes share. A point is a row vector to the
 * left of the matrix, so the left factor of a product acts first, and angles are in radians. A ray
 * is an array of two points: the start and a second point that gives the direction without
 * limiting the length. The box tests build on the triangle rules tested before them, such as
 * inclusive edges and skipped triangles without area. Results are compared within small
 * tolerances.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "foundation/BoundingBox.h"
#include "foundation/Matrix3x3.h"
#include "foundation/Matrix4x4.h"
#include "foundation/PickBox.h"
#include "foundation/Vector3D.h"

namespace {

const float kHalfPi = 1.5707963267948966f;

void expectNear(const Vector3D& a, const Vector3D& b, float eps = 1e-5f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

void expectNear(const Matrix4x4& a, const Matrix4x4& b, float eps = 1e-6f) {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_NEAR(a.m[i][j], b.m[i][j], eps) << i << "," << j;
}

// Gives the largest difference between two cells, so a test can demand that matrices differ
// somewhere, which checks cell by cell cannot express.
float maxDiff(const Matrix4x4& a, const Matrix4x4& b) {
    float d = 0;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) d = std::fmax(d, std::fabs(a.m[i][j] - b.m[i][j]));
    return d;
}

}  // namespace

TEST(Matrix4x4Test, RotationIsRollThenPitchThenHeading) {
    expectNear(Matrix4x4::rotation(0, 0, 0), Matrix4x4());

    // The three angles are different and not zero. With a zero among them, some orders of
    // multiplication would give the same matrix and the test could not tell them apart.
    const float x = 0.3f, y = 0.7f, z = -0.4f;
    Matrix4x4 rx = Matrix4x4::rotationX(x), ry = Matrix4x4::rotationY(y);
    Matrix4x4 rz = Matrix4x4::rotationZ(z);
    Matrix4x4 r = Matrix4x4::rotation(x, y, z);
    expectNear(r, rz * rx * ry);
    expectNear(Matrix4x4::rotation(Vector3D(x, y, z)), r);

    // The five remaining orders must all differ clearly from the result, so the match above fits
    // one order alone.
    const Matrix4x4 others[] = {rx * ry * rz, rx * rz * ry, ry * rx * rz, ry * rz * rx, rz * ry * rx};
    for (const auto& o : others) EXPECT_GT(maxDiff(r, o), 1e-2f);
}

TEST(Matrix4x4Test, SingleAxisRotationsMapAxesAsDocumented) {
    // A quarter turn about one axis fixes the sign of each angle: pitch takes +z to -y, heading
    // takes +z to +x and roll takes +x to +y.
    struct Case {
        Vector3D angles, in, out;
    } cases[] = {
        {{kHalfPi, 0, 0}, {0, 0, 1}, {0, -1, 0}},  // pitch
        {{0, kHalfPi, 0}, {0, 0, 1}, {1, 0, 0}},   // heading
        {{0, 0, kHalfPi}, {1, 0, 0}, {0, 1, 0}},   // roll
    };
    for (const auto& c : cases) expectNear(c.in * Matrix4x4::rotation(c.angles), c.out);
}

TEST(Matrix4x4Test, PointTimesMatrixUsesRowVectorsWithoutDivision) {
    expectNear(Vector3D(1, 2, 3) * Matrix4x4::translation(10, 20, 30), {11, 22, 33});

    Matrix4x4 projective = Matrix4x4::translation(10, 20, 30);
    // With these cells the fourth coordinate would be 1 * 5 + 7 = 12. The result stays 11, 22, 33,
    // so the fourth column is ignored and nothing is divided.
    projective.m[0][3] = 5;
    projective.m[3][3] = 7;
    expectNear(Vector3D(1, 2, 3) * projective, {11, 22, 33});

    // Placement: scale, then rotate, then move.
    Matrix4x4 world = Matrix4x4::scaling(2, 2, 2) * Matrix4x4::rotation(0, kHalfPi, 0) *
                      Matrix4x4::translation(100, 0, 0);
    // The point is scaled to z = 2, turned to x = 2 and then moved to 102. Moving before turning
    // would give another point.
    expectNear(Vector3D(0, 0, 1) * world, {102, 0, 0});

    // Product applies the left factor first.
    Matrix4x4 moveThenTurn = Matrix4x4::translation(0, 0, 1) * Matrix4x4::rotationY(kHalfPi);
    expectNear(Vector3D(0, 0, 0) * moveThenTurn, {1, 0, 0});
}

TEST(Matrix4x4Test, InverseUndoesPlacement) {
    // The uneven scaling means that a transposed rotation with a reversed move would not do as the
    // inverse.
    Matrix4x4 world = Matrix4x4::scaling(1, 2, 3) * Matrix4x4::rotation(0.2f, -1.1f, 0.4f) *
                      Matrix4x4::translation(5, -6, 7);
    Matrix4x4 inv;
    ASSERT_TRUE(world.inverse(&inv));
    expectNear(world * inv, Matrix4x4(), 1e-5f);
    // Scaling y by 0 flattens space, so there is no inverse and the return value has to say so.
    Matrix4x4 singular = Matrix4x4::scaling(1, 0, 1);
    EXPECT_FALSE(singular.inverse(&inv));
}

TEST(Matrix3x3Test, TranslationRotationAndSelfProduct) {
    Matrix3x3 t = Matrix3x3::translation(3, 4);
    EXPECT_EQ(t.m[2][0], 3);
    EXPECT_EQ(t.m[2][1], 4);
    EXPECT_EQ(t.m[2][2], 1);

    Matrix3x3 r = Matrix3x3::rotation(0.5f);
    // Row 0 is where +x goes, so a positive angle turns it towards -y. That is opposite to the
    // roll of the 4x4 matrix, which takes +x to +y.
    EXPECT_FLOAT_EQ(r.m[0][1], -std::sin(0.5f));
    EXPECT_FLOAT_EQ(r.m[1][0], std::sin(0.5f));

    Matrix3x3 m = Matrix3x3::rotation(0.3f) * Matrix3x3::translation(1, 2);
    m.m[0][2] = 0.25f;  // not affine, so an aliasing bug shows in every cell
    Matrix3x3 square = m * m;
    Matrix3x3 self = m;
    self *= self;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_FLOAT_EQ(self.m[i][j], square.m[i][j]);
}

TEST(RayTest, TriangleBoundsAreInclusiveAndNoUpperLimit) {
    const Vector3D v0(0, 0, 0), v1(1, 0, 0), v2(0, 0, 1);
    // The triangle covers x + z <= 1 in the plane y = 0: 0.5 + 0.5 just hits and 0.6 + 0.6 = 1.2
    // misses. In the last case the two points are 1e-5 apart, and since the direction is not
    // normalised, so short a ray counts as parallel.
    struct Case {
        Vector3D from, to;
        bool hit;
        const char* what;
    } cases[] = {
        {{0.2f, 1, 0.2f}, {0.2f, 0, 0.2f}, true, "inside"},
        {{0.2f, 1, 0.2f}, {0.2f, 0.9f, 0.2f}, true, "segment ends before plane"},
        {{0.2f, 0, 0.2f}, {0.2f, 1, 0.2f}, true, "starts on the plane (t = 0)"},
        {{0.2f, 1, 0.2f}, {0.2f, 2, 0.2f}, false, "points away"},
        {{0, 1, 0}, {0, 0, 0}, true, "corner"},
        {{0.5f, 1, 0.5f}, {0.5f, 0, 0.5f}, true, "hypotenuse"},
        {{0.6f, 1, 0.6f}, {0.6f, 0, 0.6f}, false, "outside"},
        {{-1, 0.5f, 0.2f}, {1, 0.5f, 0.2f}, false, "parallel"},
        {{0.2f, 1, 0.2f}, {0.2f, 1 - 1e-5f, 0.2f}, false, "denominator below threshold"},
    };
    for (const auto& c : cases) {
        Vector3D seg[2] = {c.from, c.to};
        EXPECT_EQ(rayIntersectsTriangle(seg, v0, v1, v2, nullptr, nullptr, nullptr), c.hit) << c.what;
    }
    // Degenerate triangle is skipped.
    Vector3D seg[2] = {{0, 1, 0}, {0, 0, 0}};
    // Two equal corners leave no area, so even a ray straight through that corner misses.
    EXPECT_FALSE(rayIntersectsTriangle(seg, v0, v0, v1, nullptr, nullptr, nullptr));
}

TEST(RayTest, BoxReportsFirstFaceInOrderWithBarycentrics) {
    const BoundingBox box({0, 0, 0}, {1, 2, 3});
    // A negative u means that u and v are not compared for that case. The hit is the first face in
    // a fixed order and not the nearest: the ray along +x enters at x = 0, yet x = 1 is reported.
    struct Case {
        Vector3D from, to, hit;
        float u, v;
    } cases[] = {
        // Ends inside the box, still hits the maximum-z face ahead.
        {{0.5f, 1, 1.5f}, {0.5f, 1, 1.6f}, {0.5f, 1, 3}, -1, -1},
        // Through the box along +x: maximum-x face comes before minimum-x.
        {{-5, 1, 1.5f}, {5, 1, 1.5f}, {1, 1, 1.5f}, 0, 0.5f},
        // Edge of the minimum-z face.
        {{1, 1, -1}, {1, 1, 1}, {1, 1, 0}, 0.5f, 0.5f},
    };
    for (const auto& c : cases) {
        Vector3D seg[2] = {c.from, c.to};
        Vector3D hit;
        // Starts from a value no hit can produce, so outputs left unwritten would show.
        float u = -7, v = -7;
        ASSERT_TRUE(rayIntersectsBox(seg, box, &hit, &u, &v));
        expectNear(hit, c.hit);
        if (c.u >= 0) {
            EXPECT_NEAR(u, c.u, 1e-5f);
            EXPECT_NEAR(v, c.v, 1e-5f);
        }
        // The three outputs are optional, and leaving them out must not change the answer.
        EXPECT_TRUE(rayIntersectsBox(seg, box, nullptr, nullptr, nullptr));
    }

    Vector3D miss[2] = {{1.0001f, 1, -1}, {1.0001f, 1, 1}};
    Vector3D hit(9, 9, 9);
    float u = 9, v = 9;
    EXPECT_FALSE(rayIntersectsBox(miss, box, &hit, &u, &v));
    // On a miss the outputs keep what the caller put in them.
    expectNear(hit, {9, 9, 9});
    EXPECT_EQ(u, 9);
    EXPECT_EQ(v, 9);
}

TEST(RayTest, FlatBoxHasOnlyTwoFaces) {
    // With no height, the four side faces have no area and are skipped. The two left lie in the
    // plane y = 0, so a ray running within that plane is parallel to both and misses.
    const BoundingBox flat({0, 0, 0}, {1, 0, 1});
    Vector3D down[2] = {{0.5f, 5, 0.5f}, {0.5f, 4, 0.5f}};
    Vector3D hit;
    ASSERT_TRUE(rayIntersectsBox(down, flat, &hit, nullptr, nullptr));
    expectNear(hit, {0.5f, 0, 0.5f});
    Vector3D across[2] = {{-1, 0, 0.5f}, {2, 0, 0.5f}};
    EXPECT_FALSE(rayIntersectsBox(across, flat, nullptr, nullptr, nullptr));
}

TEST(RayTest, PickBoxIsATwoMetreSquare) {
    // The first vector is the position and the second the angles. Unturned, the square lies flat
    // and reaches 1 unit from its centre along x and z, edges included.
    const PickBox origin{{0, 0, 0}, {0, 0, 0}};
    struct Case {
        Vector3D from, to;
        bool hit;
    } cases[] = {
        {{0, 5, 0}, {0, 4, 0}, true},
        {{1, 5, 1}, {1, 4, 1}, true},     // corner
        {{-1, 5, 0.3f}, {-1, 4, 0.3f}, true},  // edge
        {{1.01f, 5, 0}, {1.01f, 4, 0}, false},
        {{-5, 0, 0}, {5, 0, 0}, false},   // parallel to the square
        {{0, 5, 0}, {0, 6, 0}, false},    // above, pointing up
    };
    for (const auto& c : cases) {
        Vector3D seg[2] = {c.from, c.to};
        EXPECT_EQ(Scene::intersectRayBox(origin, seg), c.hit) << c.from.x << "," << c.from.z;
    }

    // Stood upright by a pitch and moved: now hit by a horizontal ray.
    const PickBox wall{{10, 0, 0}, {kHalfPi, 0, 0}};
    Vector3D horizontal[2] = {{10.5f, 0.5f, -5}, {10.5f, 0.5f, -4}};
    EXPECT_TRUE(Scene::intersectRayBox(wall, horizontal));
    Vector3D vertical[2] = {{10.5f, 5, 0.5f}, {10.5f, 4, 0.5f}};
    EXPECT_FALSE(Scene::intersectRayBox(wall, vertical));
}
