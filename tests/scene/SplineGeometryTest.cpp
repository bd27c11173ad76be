// Spline geometry: how many copies a curve gets, where their matrices put
// them, and when the four-matrix mode is chosen.
#include "TerrainFixtures.h"

#include <cmath>
#include <limits>

#include "scene/TerrainSplineObject.h"
#include "track/TrackFrame.h"

using namespace terrainfix;
using Scene::SplineInstance;
using Scene::TerrainSplineObject;
using Scene::Track;

namespace {

// Builds spline objects from a mesh length and two end frames and checks the matrices and draw
// mode they end up with. The copy-count rule is tested alone first; after that the fixture's
// helpers pass a mesh and the frames to the constructor, which fills the instances the tests read.
// Vectors are multiplied from the left. An end matrix is meant for vertices at z = mesh length, so
// its translation is the copy's end point less that length along the copy's direction.
TrackFrame frame(Vector3D position, Vector3D angles = {}) {
    TrackFrame f;
    f.position = position;
    f.angles = angles;
    return f;
}

Vector3D translationOf(const Matrix4x4& m) { return Vector3D(m.m[3][0], m.m[3][1], m.m[3][2]); }

void expectNear(const Vector3D& actual, const Vector3D& expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Compares bits instead of allowing a tolerance: even 0 and -0 differ, so both matrices must have
// come out exactly the same.
bool sameMatrix(const Matrix4x4& a, const Matrix4x4& b) { return std::memcmp(a.m, b.m, sizeof(a.m)) == 0; }

class SplineGeometryTest : public TerrainScene {
protected:
    // The length has to be set before the object is built, since the constructor derives the
    // number of copies from it.
    Render::Mesh* piece(float length) {
        Render::Mesh* m = mesh(hashPackFile("Test", "/Meshes/fence.msh"));
        m->length = length;
        return m;
    }
    std::unique_ptr<TerrainSplineObject> spline(Render::Mesh* m, uint8_t type, const TrackFrame& a,
                                                const TrackFrame& b) {
        return std::unique_ptr<TerrainSplineObject>(new TerrainSplineObject(0, world.get(), tile(), m, type, &a, &b));
    }
    // A straight level curve along +z of the given length.
    std::unique_ptr<TerrainSplineObject> straight(Render::Mesh* m, float length) {
        return spline(m, Track::Blend, frame({0, 0, 0}), frame({0, 0, length}));
    }
};

TEST(SplineInstanceCount, TruncatedQuotientWithinOneAndAThousand) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float curve, mesh;
        unsigned count;
    };
    // 25 / 10 = 2.5 is cut to 2, and 2000 copies are capped at 1000. Zero, negative and NaN input
    // gives 1. 1e30 / 1e-30 exceeds the float range, and converting such a value to unsigned is
    // undefined in C++, so the cap has to come before the conversion.
    const Case cases[] = {
        {100, 10, 10},   {9.995f, 10, 1}, {9.98f, 10, 1}, {25, 10, 2},  {20000, 10, 1000},
        {0, 10, 1},      {100, 0, 1},     {100, -10, 1},  {nan, 10, 1}, {inf, 10, 1000},
        {100, nan, 1},   {1e30f, 1e-30f, 1000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TerrainSplineObject::instanceCount(c.curve, c.mesh), c.count) << c.curve << " / " << c.mesh;
}

TEST_F(SplineGeometryTest, CopiesStartAtEqualStepsOfTheParameter) {
    auto ten = straight(piece(10), 100);
    ASSERT_EQ(ten->instances.size(), 10u);
    for (int i = 0; i < 10; ++i) expectNear(ten->instances[i].drawPosition, Vector3D(0, 0, 10.0f * i));

    // 25 m with 10 m copies: two copies stretched to 12.5 m each.
    auto two = straight(piece(10), 25);
    ASSERT_EQ(two->instances.size(), 2u);
    // Copy 0 ends at 12.5 m, where its vertices at z = 10 must land, so its end matrix moves them
    // by 12.5 - 10 = 2.5. For copy 1 that is 25 - 10 = 15.
    expectNear(translationOf(two->instances[1].start()), Vector3D(0, 0, 12.5f));
    expectNear(translationOf(two->instances[0].end()), Vector3D(0, 0, 2.5f));
    expectNear(translationOf(two->instances[1].end()), Vector3D(0, 0, 15.0f));

    EXPECT_EQ(straight(piece(10), 20000)->instances.size(), 1000u);
    EXPECT_EQ(straight(piece(10), 9.98f)->instances.size(), 1u);
}

TEST_F(SplineGeometryTest, StraightLevelCurveGivesGoldenTranslations) {
    auto object = straight(piece(10), 20);
    ASSERT_EQ(object->instances.size(), 2u);
    const Vector3D expected[2][2] = {{{0, 0, 0}, {0, 0, 0}}, {{0, 0, 10}, {0, 0, 10}}};
    for (int i = 0; i < 2; ++i) {
        const SplineInstance& instance = object->instances[i];
        expectNear(translationOf(instance.start()), expected[i][0]);
        expectNear(translationOf(instance.end()), expected[i][1]);
        EXPECT_TRUE(sameMatrix(instance.matrices[SplineInstance::StartWithoutCant], instance.start()));
        EXPECT_TRUE(sameMatrix(instance.matrices[SplineInstance::EndWithoutCant], instance.end()));
    }
    EXPECT_EQ(object->meshState.drawMode, (uint32_t)MeshState::DrawTwoMatrices);
}

// On a bent and canted curve the end of each copy is the start of the next:
// every vertex at z = length drawn with the end matrix meets the same vertex
// at z = 0 drawn with the next start matrix, and the last copy ends on the
// curve's end.
TEST_F(SplineGeometryTest, ConsecutiveCopiesMeetOnACurve) {
    const float L = 10;
    const float quarter = 1.5707964f;
    // A quarter circle of radius 50: 78.54 / 10 is cut to 7 copies, each stretched to about 11.2
    // m.
    auto object = spline(piece(L), Track::Curve, frame({0, 0, 0}), frame({50, 0, 50}, {0, quarter, 0.2f}));
    ASSERT_EQ(object->instances.size(), 7u);  // 78.54 m of arc
    // Points off the axis are needed, since on the axis alone a wrong roll would go unnoticed.
    const Vector3D offsets[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {-0.5f, 2, 0}};
    for (size_t i = 0; i + 1 < object->instances.size(); ++i) {
        const SplineInstance& a = object->instances[i];
        const SplineInstance& b = object->instances[i + 1];
        // First the canted pair, then the upright pair; each has to join without a gap by itself.
        for (int k = 0; k < 2; ++k) {
            const int endIndex = k == 0 ? SplineInstance::End : SplineInstance::EndWithoutCant;
            const int startIndex = k == 0 ? SplineInstance::Start : SplineInstance::StartWithoutCant;
            for (const Vector3D& o : offsets)
                expectNear(Vector3D(o.x, o.y, L) * a.matrices[endIndex], o * b.matrices[startIndex], 2e-4f);
        }
    }
    expectNear(Vector3D(0, 0, L) * object->instances.back().end(), Vector3D(50, 0, 50), 2e-3f);
    expectNear(object->instances.front().drawPosition, Vector3D(0, 0, 0));
}

TEST_F(SplineGeometryTest, OneCantedPoseSelectsFourMatrices) {
    const float roll = 0.1f;
    auto object = spline(piece(10), Track::Blend, frame({0, 0, 0}), frame({0, 0, 30}, {0, 0, roll}));
    ASSERT_EQ(object->instances.size(), 3u);
    EXPECT_EQ(object->meshState.drawMode, (uint32_t)MeshState::DrawFourMatrices);
    // The last copy ends canted; its upright twin has no roll.
    const SplineInstance& last = object->instances.back();
    // Row 0 is where the local x axis goes, so a roll shows as its cosine in x and its sine in y.
    EXPECT_NEAR(last.end().m[0][0], std::cos(roll), 1e-6f);
    EXPECT_NEAR(last.end().m[0][1], std::sin(roll), 1e-6f);
    const Matrix4x4& upright = last.matrices[SplineInstance::EndWithoutCant];
    EXPECT_NEAR(upright.m[0][0], 1.0f, 1e-6f);
    EXPECT_NEAR(upright.m[0][1], 0.0f, 1e-6f);
    expectNear(translationOf(upright), translationOf(last.end()));
    // The first copy starts without roll: both start matrices agree.
    EXPECT_TRUE(sameMatrix(object->instances[0].start(),
                           object->instances[0].matrices[SplineInstance::StartWithoutCant]));
}

TEST_F(SplineGeometryTest, StraightChordMakesOneCopyWithTwoMatrices) {
    // By the quotient rule the 50 m chord would hold five copies of 10 m, but this type gets a
    // single one, and the rolls of 0.3 and -0.3 don't bring in separate upright matrices.
    auto object = spline(piece(10), Track::StraightChord, frame({0, 0, 0}, {0, 0, 0.3f}),
                         frame({30, 0, 40}, {0, 0, -0.3f}));
    ASSERT_EQ(object->instances.size(), 1u);
    EXPECT_EQ(object->meshState.drawMode, (uint32_t)MeshState::DrawTwoMatrices);
    const SplineInstance& only = object->instances[0];
    EXPECT_TRUE(sameMatrix(only.matrices[SplineInstance::StartWithoutCant], only.start()));
    EXPECT_TRUE(sameMatrix(only.matrices[SplineInstance::EndWithoutCant], only.end()));
    // Shifted back 10 m along the chord (3-4-5 direction).
    expectNear(translationOf(only.end()), Vector3D(24, 0, 32));
    // (30, 0, 40) less 10 * (0.6, 0, 0.8) is (24, 0, 32), so a vertex at z = 10 lands on the
    // chord's end.
    expectNear(Vector3D(0, 0, 10) * only.end(), Vector3D(30, 0, 40));
}

TEST_F(SplineGeometryTest, WithoutAMeshThereAreNoCopiesAndTheModeStays) {
    auto object = straight(nullptr, 100);
    EXPECT_TRUE(object->instances.empty());
    EXPECT_EQ(object->meshState.drawMode, 0u);
    // The curve gets its length even without a mesh; the copies and the draw mode are what depend
    // on one.
    EXPECT_FLOAT_EQ(object->length, 100.0f);
}

} // namespace
