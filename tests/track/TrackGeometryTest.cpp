/*
 * Checks the shape of Track pieces laid between two frames against lengths, joints and poses
 * worked out from straight lines and circles. A test builds a piece from a start and an end frame,
 * reads its segments and length directly, and samples the curve through poseAt(), whose parameter
 * runs from 0 to 1 over the whole piece. Heading 0 looks along +z, positive headings turn towards
 * +x, and a negative pitch climbs. Later tests turn to frames that leave a radius or direction
 * undefined, then to wire heights, conversions and picking with a ray.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>

#include "track/Track.h"
#include "track/TrackPosition.h"

using Scene::Track;

namespace {

const float kPi = 3.1415927f;

// The heading comes before the pitch here because most pieces are level, but the angles are stored
// as pitch, heading, roll in x, y, z.
TrackFrame frame(Vector3D position, float heading, float pitch = 0.0f, float roll = 0.0f) {
    TrackFrame f;
    f.position = position;
    f.angles = Vector3D(pitch, heading, roll);
    return f;
}

// Callers pass temporary frames, so the track has to keep its own copy of whatever it needs for
// later poses and rebuilds.
std::unique_ptr<Track> piece(uint8_t type, const TrackFrame& s, const TrackFrame& e) {
    return std::unique_ptr<Track>(new Track(nullptr, type, &s, &e, 1));
}

struct Pose {
    Vector3D position, angles;
};

// getPose() leaves x, z and the angles alone outside the segments, so for such a parameter those
// fields are just what a fresh Pose holds.
Pose poseAt(const Track& t, float at) {
    Pose p;
    t.getPose(at, &p.position, &p.angles);
    return p;
}

// An eps of 0 asks for exact equality, which suits values that must have been copied or left
// untouched.
void expectNear(const Vector3D& a, const Vector3D& b, float eps, const char* what = "") {
    EXPECT_NEAR(a.x, b.x, eps) << what;
    EXPECT_NEAR(a.y, b.y, eps) << what;
    EXPECT_NEAR(a.z, b.z, eps) << what;
}

}  // namespace

// The end is 10 m ahead and 5 m up. Auto measures along the slope, sqrt(25 + 100) = 11.18 m, while
// Blend measures on the ground plan, 10 m.
TEST(TrackGeometryTest, StraightAheadAutoUsesTheSlopeBlendDoesNot) {
    TrackFrame s = frame({0, 0, 0}, 0), e = frame({0, 5, 10}, 0);
    auto automatic = piece(Track::Auto, s, e);
    auto blend = piece(Track::Blend, s, e);
    ASSERT_EQ(automatic->segments.size(), 1u);
    EXPECT_EQ(automatic->segments[0].kind, Scene::TrackSegment::Linear);
    EXPECT_NEAR(automatic->length, std::sqrt(125.0f), 1e-4f);
    EXPECT_NEAR(blend->length, 10.0f, 1e-5f);
}

// A quarter turn of radius 10 uses up 10 m sideways and 10 m ahead, leaving 10 m of the 20 m ahead
// for the straight. The length is 10 + 15.71 = 25.71 m, so the joint is at 10 / 25.71 = 0.389.
TEST(TrackGeometryTest, AutoStraightThenArc) {
    auto t = piece(Track::Auto, frame({0, 0, 0}, 0), frame({10, 0, 20}, kPi / 2));
    EXPECT_NEAR(t->length, 10 + 5 * kPi, 1e-4f);
    ASSERT_EQ(t->segments.size(), 2u);
    EXPECT_EQ(t->segments[0].kind, Scene::TrackSegment::Linear);
    EXPECT_EQ(t->segments[1].kind, Scene::TrackSegment::Arc);
    float tj = t->segments[0].t1;
    EXPECT_NEAR(tj, 0.389f, 1e-3f);
    expectNear(poseAt(*t, tj).position, {0, 0, 10}, 1e-4f);
    Pose end = poseAt(*t, 1.0f);
    expectNear(end.position, {10, 0, 20}, 1e-3f);
    EXPECT_NEAR(end.angles.y, kPi / 2, 1e-5f);
    // A radius of 0 stands for straight track.
    EXPECT_EQ(t->curveRadius(0.2f), 0.0f);
    EXPECT_NEAR(t->curveRadius(0.7f), 10.0f, 1e-3f);
    EXPECT_NEAR(t->curveRadiusAtDistance(20.0f), 10.0f, 1e-3f);
}

// The offsets are swapped, with 10 m ahead and 20 m sideways, so the arc has to come first and the
// 10 m left over sideways become the straight. The joint moves to 15.71 / 25.71 = 0.611.
TEST(TrackGeometryTest, AutoArcThenStraight) {
    auto t = piece(Track::Auto, frame({0, 0, 0}, 0), frame({20, 0, 10}, kPi / 2));
    EXPECT_NEAR(t->length, 5 * kPi + 10, 1e-4f);
    ASSERT_EQ(t->segments.size(), 2u);
    EXPECT_EQ(t->segments[0].kind, Scene::TrackSegment::Arc);
    EXPECT_EQ(t->segments[1].kind, Scene::TrackSegment::Linear);
    float tj = t->segments[0].t1;
    EXPECT_NEAR(tj, 5 * kPi / (5 * kPi + 10), 1e-5f);
    expectNear(poseAt(*t, tj).position, {10, 0, 10}, 1e-3f);
    expectNear(poseAt(*t, 1.0f).position, {20, 0, 10}, 1e-3f);
    EXPECT_NEAR(t->curveRadius(0.1f), 10.0f, 1e-3f);
}

// The end lies to the right but its heading turns left, so one arc and one straight cannot join
// the frames. An arc of 30 degrees and radius 24.88 (13.03 m) leads to J, and two equal arcs of
// 23.23 m form the s-bend from there, 59.48 m in all.
TEST(TrackGeometryTest, AutoArcThenSBendWhenOffsetAndTurnDisagree) {
    auto t = piece(Track::Auto, frame({0, 0, 0}, 0), frame({10, 0, 30}, -kPi / 6));
    ASSERT_EQ(t->segments.size(), 3u);
    EXPECT_NEAR(t->segments[0].t1, 0.219f, 1e-3f);
    EXPECT_NEAR(t->segments[1].t1, 0.6095f, 1e-3f);
    EXPECT_NEAR(t->length, 59.48f, 0.01f);
    EXPECT_NEAR(t->curveRadius(0.1f), 24.88f, 0.01f);
    // J takes a third of the 10 m sideways and lies behind the start.
    expectNear(poseAt(*t, t->segments[0].t1).position, {3.333f, 0, -12.440f}, 2e-3f, "J");
    // M is halfway between J and the end: (3.333 + 10) / 2 = 6.667 and (-12.44 + 30) / 2 = 8.78.
    Pose mid = poseAt(*t, t->segments[1].t1);
    expectNear(mid.position, {6.667f, 0, 8.780f}, 2e-3f, "M");
    EXPECT_NEAR(mid.angles.y, 0.835f, 1e-3f);
    expectNear(poseAt(*t, 1.0f).position, {10, 0, 30}, 1e-2f, "end");
}

// Both halves turn by theta, twice the bearing of the end, so the heading peaks at mid-piece and
// returns to 0. The radius is the squared chord over four times the offset, 416 / 16 = 26, and the
// length 2 * 26 * 0.3948 = 20.53 m.
TEST(TrackGeometryTest, SBendAndAutoOnParallelFramesAgree) {
    TrackFrame s = frame({0, 0, 0}, 0), e = frame({4, 0, 20}, 0);
    auto sbend = piece(Track::SBend, s, e);
    auto automatic = piece(Track::Auto, s, e);
    const float theta = 2 * std::atan2(4.0f, 20.0f);
    EXPECT_NEAR(theta, 0.3948f, 1e-4f);
    EXPECT_NEAR(sbend->length, 20.529f, 1e-3f);
    EXPECT_NEAR(sbend->curveRadius(0.25f), 26.0f, 1e-3f);
    Pose mid = poseAt(*sbend, 0.5f);
    expectNear(mid.position, {2, 0, 10}, 1e-4f);
    EXPECT_NEAR(mid.angles.y, theta, 1e-5f);
    expectNear(poseAt(*sbend, 1.0f).position, {4, 0, 20}, 1e-3f);
    EXPECT_NEAR(automatic->length, sbend->length, 1e-5f);
    for (float at : {0.0f, 0.2f, 0.5f, 0.8f, 1.0f}) {
        Pose a = poseAt(*automatic, at), b = poseAt(*sbend, at);
        expectNear(a.position, b.position, 1e-5f);
        expectNear(a.angles, b.angles, 1e-6f);
    }
}

// From 3.0 to -3.0 the short way is 0.283 radian through pi, not 6 radians back through 0. The end
// heading comes out as 3.283, equal to -3.0 only after a full turn, so code comparing headings
// must allow for that.
TEST(TrackGeometryTest, CurveTurnsTheShortWayRoundAndBlendDoesNotWrap) {
    // An arc of radius 50 from heading 3.0 that ends at heading -3.0.
    const float R = 50.0f, phi = 6.2831855f - 6.0f;
    Vector3D fwd(std::sin(3.0f), 0, std::cos(3.0f)), right(std::cos(3.0f), 0, -std::sin(3.0f));
    // The end is placed on the circle by its forward and rightward parts, so the curve can be
    // exact.
    Vector3D endPos = fwd * (R * std::sin(phi)) + right * (R * (1 - std::cos(phi)));
    auto curve = piece(Track::Curve, frame({0, 0, 0}, 3.0f), frame(endPos, -3.0f));
    EXPECT_NEAR(curve->length, phi * R, 1e-3f);
    EXPECT_NEAR(curve->length, 0.283f * R, 0.01f * R);
    expectNear(poseAt(*curve, 1.0f).position, endPos, 1e-3f);
    EXPECT_NEAR(poseAt(*curve, 1.0f).angles.y, 3.0f + phi, 1e-5f);

    // Blend averages the raw numbers, so halfway between 3.1 and -3.1 it faces 0, the opposite way
    // from both ends.
    auto blend = piece(Track::Blend, frame({0, 0, 0}, 3.1f), frame({0, 0, 10}, -3.1f));
    EXPECT_NEAR(poseAt(*blend, 0.5f).angles.y, 0.0f, 1e-6f);
}

// The radius is set after construction and no rebuild follows, so poses must read it when they are
// asked for. Pitch goes from 0 to -0.02 on a radius of 1000, which lifts the end by 1000 * (1 -
// cos 0.02) = 0.2 m.
TEST(TrackGeometryTest, HeightFollowsStartPitchAndVerticalCurve) {
    TrackFrame s = frame({0, 2, 0}, 0, 0.0f), e = frame({0, 99, 100}, 0, -0.02f);
    auto t = piece(Track::Blend, s, e);
    t->verticalCurveRadius = 1000.0f;
    Pose end = poseAt(*t, 1.0f);
    EXPECT_NEAR(end.position.y, 2.0f + 1000.0f * (1 - std::cos(0.02f)), 1e-4f);  // end height unused
    EXPECT_NEAR(poseAt(*t, 0.5f).angles.x, -0.01f, 1e-7f);

    // Without a vertical curve the grade comes from the start pitch only.
    auto graded = piece(Track::Blend, frame({0, 2, 0}, 0, -0.1f), frame({0, 0, 100}, 0, -0.3f));
    // Height and pitch part ways here: the height climbs by sin(0.1) * 50 = 4.99 m from the start
    // pitch alone, while the reported pitch is the mean of both ends.
    EXPECT_NEAR(poseAt(*graded, 0.5f).position.y, 2.0f + std::sin(0.1f) * 50.0f, 1e-4f);
    EXPECT_NEAR(poseAt(*graded, 0.5f).angles.x, -0.2f, 1e-6f);

    // A chord ignores both and points along itself.
    auto chord = piece(Track::StraightChord, frame({0, 0, 0}, 0), frame({0, 10, 10}, 0));
    chord->verticalCurveRadius = 1000.0f;
    Pose c = poseAt(*chord, 0.5f);
    EXPECT_NEAR(c.position.y, 5.0f, 1e-5f);
    EXPECT_NEAR(c.angles.x, -kPi / 4, 1e-6f);
    EXPECT_NEAR(c.angles.y, 0.0f, 1e-6f);
}

// Headings run from -pi/2 up to 3pi/2 rather than within plus or minus pi, so (-1, -1) gives
// 5pi/4. With no z part, a negative or zero x gives -pi/2, which also fixes the heading of a
// vertical chord.
TEST(TrackGeometryTest, ChordHeadingsInEveryQuadrant) {
    struct Case {
        Vector3D end;
        float heading, pitch;
    } cases[] = {
        {{1, 0, 1}, kPi / 4, 0},      {{1, 0, -1}, 3 * kPi / 4, 0}, {{-1, 0, -1}, 5 * kPi / 4, 0},
        {{3, 0, 0}, kPi / 2, 0},      {{-3, 0, 0}, -kPi / 2, 0},    {{0, 2, 0}, -kPi / 2, -kPi / 2},
        {{0, -2, 0}, -kPi / 2, kPi / 2},
    };
    for (const auto& c : cases) {
        auto t = piece(Track::StraightChord, frame({0, 0, 0}, 0), frame(c.end, 0));
        Pose p = poseAt(*t, 0.3f);
        EXPECT_NEAR(p.angles.y, c.heading, 1e-5f) << c.end.x << "," << c.end.y << "," << c.end.z;
        EXPECT_NEAR(p.angles.x, c.pitch, 1e-5f);
        EXPECT_EQ(p.angles.z, 0.0f);
    }
}

// Past the end, y is still written from the start height and grade, but x, z and the angles keep
// what the caller put there.
TEST(TrackGeometryTest, OutsideTheSegmentsOnlyTheGradeIsWritten) {
    auto t = piece(Track::Blend, frame({0, 1, 0}, 0), frame({0, 1, 10}, 0));
    Vector3D p(7, 7, 7), a(8, 8, 8);
    t->getPose(1.5f, &p, &a);
    expectNear(p, {7, 1, 7}, 1e-6f);
    expectNear(a, {8, 8, 8}, 0);

    // Type 9 yields no segments, and rebuild() then leaves the length alone, so one set from
    // outside survives.
    auto unknown = piece(9, frame({0, 0, 0}, 0), frame({0, 0, 10}, 0));
    EXPECT_TRUE(unknown->segments.empty());
    EXPECT_EQ(unknown->length, 0.0f);
    unknown->length = 4.0f;
    unknown->rebuild();
    EXPECT_EQ(unknown->length, 4.0f);  // kept
}

// The box grows by a point 1 m to either side of each sampled pose, so it follows the samples and
// not the true extent of the arc.
TEST(TrackGeometryTest, BoxSamplesEveryFiveMetres) {
    // A quarter circle: the box depends on which points are sampled.
    auto boxOfSamples = [](const Track& t, std::initializer_list<float> ts) {
        BoundingBox b = BoundingBox::around(t.start.position);
        for (float at : ts) {
            Pose p = poseAt(t, at);
            Vector3D side(std::cos(p.angles.y), 0, -std::sin(p.angles.y));
            b.extend(p.position + side);
            b.extend(p.position - side);
        }
        return b;
    };
    // The radii are chosen for arc lengths of 4.9 m and 12 m. The first is sampled at its ends
    // only; the second is split into two steps, not three, which adds the middle.
    struct Case {
        float radius;
        std::initializer_list<float> samples;
    } cases[] = {
        {4.9f / (kPi / 2), {0.0f, 1.0f}},
        {12.0f / (kPi / 2), {0.0f, 0.5f, 1.0f}},
    };
    for (const auto& c : cases) {
        auto t = piece(Track::Curve, frame({0, 0, 0}, 0), frame({c.radius, 0, c.radius}, kPi / 2));
        BoundingBox expected = boxOfSamples(*t, c.samples);
        expectNear(t->bounds.min, expected.min, 1e-4f);
        expectNear(t->bounds.max, expected.max, 1e-4f);
    }
}

// Each case takes away something the formulas divide by: the turn, the offset or the distance. A
// curve with no net turn, including one of 2 pi, falls back to a straight, such as the 5 m between
// (0, 0) and (3, 4).
TEST(TrackGeometryTest, DegenerateFramesNeverGiveNaN) {
    struct Case {
        uint8_t type;
        TrackFrame s, e;
        float length;  // < 0: only check finiteness
        const char* what;
    } cases[] = {
        {Track::Curve, frame({0, 0, 0}, 0.5f), frame({3, 0, 4}, 0.5f), 5.0f, "curve with equal headings"},
        {Track::Curve, frame({0, 0, 0}, 0.0f), frame({0, 0, 10}, 6.2831855f), 10.0f, "curve turning a full circle"},
        {Track::SBend, frame({0, 0, 0}, 0.0f), frame({0, 0, 20}, 0.0f), 20.0f, "s-bend straight ahead"},
        {Track::SBend, frame({0, 0, 0}, 0.0f), frame({0, 0, -20}, 0.0f), 20.0f, "s-bend straight behind"},
        {Track::Auto, frame({0, 0, 0}, 0.0f), frame({0, 0, -20}, 0.0f), -1, "auto straight behind"},
        {Track::Auto, frame({0, 0, 0}, 0.0f), frame({0, 0, 0}, 1.0f), -1, "auto turning on the spot"},
        {Track::Auto, frame({0, 0, 0}, 0.0f), frame({0, 0, 10}, 0.5f), -1, "auto turn without offset"},
        {Track::Auto, frame({0, 0, 0}, 0.0f), frame({5, 0, 10}, kPi), -1, "auto reversing"},
        {Track::Curve, frame({0, 0, 0}, 0.0f), frame({0, 0, 0}, 1.0f), -1, "curve of zero size"},
        {Track::SBend, frame({1, 1, 1}, 0.0f), frame({1, 1, 1}, 0.0f), 0.0f, "s-bend of zero size"},
    };
    for (const auto& c : cases) {
        auto t = piece(c.type, c.s, c.e);
        ASSERT_TRUE(std::isfinite(t->length)) << c.what;
        if (c.length >= 0) {
            EXPECT_NEAR(t->length, c.length, 1e-4f) << c.what;
        }
        // Steps of 0.125 are exact in binary, so the last sample is exactly 1.0 and the end is
        // tested too.
        for (float at = 0.0f; at <= 1.0f; at += 0.125f) {
            Pose p = poseAt(*t, at);
            ASSERT_TRUE(std::isfinite(p.position.x) && std::isfinite(p.position.y) &&
                        std::isfinite(p.position.z) && std::isfinite(p.angles.x) &&
                        std::isfinite(p.angles.y) && std::isfinite(p.angles.z))
                << c.what << " t=" << at;
        }
        EXPECT_TRUE(std::isfinite(t->bounds.min.x) && std::isfinite(t->bounds.max.z)) << c.what;
    }
    // A straight degenerate arc still runs from end to end.
    auto curve = piece(Track::Curve, frame({0, 0, 0}, 0.5f), frame({3, 0, 4}, 0.5f));
    expectNear(poseAt(*curve, 0.5f).position, {1.5f, 0, 2}, 1e-5f);
}

// The fixed seed keeps failures repeatable, and the message names the round. Headings reach beyond
// pi on both sides, so unwrapped ones are covered.
TEST(TrackGeometryTest, RandomFramesGiveFiniteGeometry) {
    std::mt19937 rng(12345);
    std::uniform_real_distribution<float> pos(-50.0f, 50.0f), ang(-4.0f, 4.0f), pitch(-0.1f, 0.1f);
    for (int i = 0; i < 2000; ++i) {
        // Types 2 to 6 take turns. Every seventh round has equal headings, and as 5 and 7 share no
        // factor, each type meets that case.
        uint8_t type = uint8_t(2 + i % 5);
        TrackFrame s = frame({pos(rng), pos(rng) * 0.1f, pos(rng)}, ang(rng), pitch(rng));
        TrackFrame e = frame({pos(rng), pos(rng) * 0.1f, pos(rng)}, ang(rng), pitch(rng));
        if (i % 7 == 0) e.angles.y = s.angles.y;  // equal headings
        auto t = piece(type, s, e);
        ASSERT_TRUE(std::isfinite(t->length)) << int(type) << " #" << i;
        // Auto pieces can need very large radii for awkward frames, so their length must also stay
        // under the cap.
        if (type == Track::Auto) {
            ASSERT_LE(t->length, Track::kMaxAutoLength);
        }
        for (float at : {0.0f, 0.3f, 0.5f, 1.0f}) {
            Pose p = poseAt(*t, at);
            ASSERT_TRUE(std::isfinite(p.position.x) && std::isfinite(p.position.z) &&
                        std::isfinite(p.angles.y))
                << int(type) << " #" << i << " t=" << at;
        }
    }
}

// With the flag set, a height of 0 at either end means no height anywhere on the piece; without it
// the heights are simply interpolated. The lookup by distance behaves as with the flag: 0 at
// first, then 5 m of 20 gives 5.25.
TEST(TrackGeometryTest, WireHeightsAndConversions) {
    auto t = piece(Track::StraightChord, frame({0, 0, 0}, 0), frame({0, 0, 20}, 0));
    t->setStartWireHeight(5.0f);
    t->setEndWireHeight(0.0f);
    EXPECT_FLOAT_EQ(t->wireHeight(0.5f, false), 2.5f);
    EXPECT_EQ(t->wireHeight(0.5f, true), 0.0f);
    EXPECT_EQ(t->wireHeightAtDistance(10.0f), 0.0f);
    t->setEndWireHeight(6.0f);
    EXPECT_FLOAT_EQ(t->wireHeight(0.5f, true), 5.5f);
    EXPECT_FLOAT_EQ(t->wireHeightAtDistance(5.0f), 5.25f);
    EXPECT_FLOAT_EQ(t->distanceToT(30.0f), 1.5f);  // not clamped
    EXPECT_FLOAT_EQ(t->tToDistance(0.25f), 5.0f);
}

// Wire heights and extra in the frames are ignored by the constructor, which leaves 0 and (1, 1,
// 1). Whoever needs them carried over has to call setFrames().
TEST(TrackGeometryTest, FramesConstructorTakesOnlyPositionAndAngles) {
    TrackFrame s = frame({1, 2, 3}, 0.1f), e = frame({1, 2, 13}, 0.1f);
    s.extra = Vector3D(2, 2, 2);
    s.wireHeight = 5.5f;
    auto t = piece(Track::StraightChord, s, e);
    expectNear(t->start.extra, {1, 1, 1}, 0);
    EXPECT_EQ(t->start.wireHeight, 0.0f);
    expectNear(t->start.position, s.position, 0);

    t->setFrames(Track::StraightChord, s, e);  // whole frames
    EXPECT_EQ(t->start.wireHeight, 5.5f);
    expectNear(t->start.extra, {2, 2, 2}, 0);
}

// The six floats are two points of a ray, the second giving only its direction: the track at
// height 0 is hit although the ray's second point is at 9. The hit at z = 7 of 20 gives t = 0.35.
TEST(TrackGeometryTest, PickFindsTheStripNearestTheStart) {
    auto t = piece(Track::StraightChord, frame({0, 0, 0}, 0), frame({0, 0, 20}, 0));
    TrackPosition hit;
    const float down[6] = {0.5f, 10, 7, 0.5f, 9, 7};
    ASSERT_TRUE(t->pick(down, &hit));
    EXPECT_EQ(hit.track, t.get());
    EXPECT_NEAR(hit.t, 0.35f, 1e-5f);
    EXPECT_NEAR(hit.distance, 7.0f, 1e-4f);
    EXPECT_EQ(hit.direction, 1);

    // One ray passes 1.5 m to the side, outside the strip, and the other points away from the
    // track. A miss must leave the caller's position as it was.
    TrackPosition untouched(nullptr, 0.7f, 1, -1);
    const float beside[6] = {1.5f, 10, 7, 1.5f, 9, 7};
    const float up[6] = {0.5f, 10, 7, 0.5f, 11, 7};
    EXPECT_FALSE(t->pick(beside, &untouched));
    EXPECT_FALSE(t->pick(up, &untouched));
    EXPECT_EQ(untouched.t, 0.7f);
}
