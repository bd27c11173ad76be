// Objects placed by a track position: pose from the track, offsets,
// reversal, curve radius and moving along the network.
#include <gtest/gtest.h>

#include <cmath>

#include "fixtures/TrackNetwork.h"
#include "scene/DynamicTrackObject.h"
#include "track/Track.h"

using Scene::DynamicTrackObject;

namespace {

// Objects are set on track pieces and their pose is compared with the one the track position
// gives. The track position says where an object is; update() turns it, the offsets and the
// reversed flag into position, angles, world matrix and curve radius, so each change has to be
// followed by an update() before the pose is read. move() carries the track position along
// connected pieces. The network owns the pieces and is declared before the object in each test, so
// it outlives the pointers held to them.
const float kPi = 3.1415927f;

// A straight piece from `from` to `to`.
Scene::Track* piece(TrackNetwork& network, const Vector3D& from, const Vector3D& to) {
    TrackFrame s, e;
    s.position = from;
    e.position = to;
    // The id is taken from the size before the piece is added, so ids start at 1. The network owns
    // the piece; the returned pointer is good only while the network lives.
    network.tracks.emplace_back(
        new Scene::Track(nullptr, Scene::Track::StraightChord, &s, &e, uint32_t(network.tracks.size() + 1)));
    return network.tracks.back().get();
}

void expectVector(const Vector3D& actual, const Vector3D& expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

TEST(TrackBoundObjectTest, PoseFollowsTheTrackWithOffsetsInWorldAxes) {
    TrackNetwork network;
    // Rising along +x: a heading and a pitch of its own.
    Scene::Track* track = piece(network, Vector3D(0, 0, 0), Vector3D(100, 10, 0));
    // The parameter 0.5 and the distance of half the length name the same place and have to agree.
    DynamicTrackObject object(0, nullptr, nullptr, track, 0.5f, track->length * 0.5f, 1);
    EXPECT_EQ(object.offsetPosition, Vector3D());
    EXPECT_EQ(object.reversed, 0);
    EXPECT_EQ(object.trackPosition.track, track);
    EXPECT_EQ(object.trackPosition.direction, 1);

    Vector3D trackPosition, trackAngles;
    object.trackPosition.getPose(&trackPosition, &trackAngles, true);
    // On a level track a lost pitch would go unnoticed.
    ASSERT_GT(std::fabs(trackAngles.x), 0.01f);  // the fixture has a pitch

    object.offsetPosition = Vector3D(1, 1, 0);
    object.offsetAngles = Vector3D(0, 0.25f, 0);
    object.update(0.0f);
    // Up by one metre and one metre along world x, not turned with the track.
    expectVector(object.position, trackPosition + Vector3D(1, 1, 0));
    expectVector(object.angles, trackAngles + Vector3D(0, 0.25f, 0));
    EXPECT_EQ(object.curveRadius, 0.0f);  // straight track
    // The matrix is rebuilt by the same update; its row 3 holds the translation.
    EXPECT_EQ(object.worldMatrix.m[3][1], object.position.y);
}

TEST(TrackBoundObjectTest, CurveRadiusFollowsThePosition) {
    TrackNetwork network;
    TrackFrame s, e;
    // Heading turns from 0 to 90 degrees between (0, 0) and (100, 100), a quarter circle of radius
    // 100.
    e.position = Vector3D(100, 0, 100);
    e.angles = Vector3D(0, kPi / 2, 0);
    network.tracks.emplace_back(new Scene::Track(nullptr, Scene::Track::Curve, &s, &e, 1));
    Scene::Track* curve = network.tracks.back().get();
    Scene::Track* straight = network.straight(10.0f, 500.0f);
    DynamicTrackObject object(0, nullptr, nullptr, curve, 0.5f, curve->length * 0.5f, 1);
    object.update(0.0f);
    EXPECT_NEAR(object.curveRadius, 100.0f, 0.5f);
    // Only the track position is replaced, so the radius of the curve must not linger after the
    // next update.
    object.trackPosition = TrackPosition(straight, 0.5f, 5.0f, 1);
    object.update(0.0f);
    EXPECT_EQ(object.curveRadius, 0.0f);
}

// Facing back and reversal each add half a turn to the heading and flip the sign of pitch and
// roll. Both together give the signs back, but the heading is not wrapped and ends at 2 * pi.
TEST(TrackBoundObjectTest, FacingAndReversalTurnTheObject) {
    TrackNetwork network;
    Scene::Track* track = piece(network, Vector3D(0, 0, 0), Vector3D(0, 5, 100));
    Vector3D forwardPosition, forwardAngles;
    TrackPosition(track, 0.5f, track->length * 0.5f, 1).getPose(&forwardPosition, &forwardAngles, true);

    const struct {
        const char* name;
        int8_t direction;
        uint8_t reversed;
        // pitchSign holds for roll as well; turn is added to the heading in radians.
        float pitchSign, turn;
    } cases[] = {
        {"forward", 1, 0, 1, 0},
        {"facing back", -1, 0, -1, kPi},
        {"reversed", 1, 1, -1, kPi},
        {"facing back and reversed", -1, 1, 1, 2 * kPi},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DynamicTrackObject object(0, nullptr, nullptr, track, 0.5f, track->length * 0.5f, c.direction);
        object.reversed = c.reversed;
        object.update(0.0f);
        // The object turns on the spot, so its position is the same in all four cases.
        expectVector(object.position, forwardPosition);
        EXPECT_NEAR(object.angles.x, c.pitchSign * forwardAngles.x, 1e-5f);
        EXPECT_NEAR(object.angles.y, forwardAngles.y + c.turn, 1e-5f);
        EXPECT_NEAR(object.angles.z, c.pitchSign * forwardAngles.z, 1e-5f);
    }
}

TEST(TrackBoundObjectTest, MovesAlongTheNetworkAndHoldsItsPoseOffIt) {
    TrackNetwork network;
    Scene::Track* a = network.straight(50.0f);
    Scene::Track* b = network.straight(50.0f, 0.0f, 50.0f);
    // End 1 of the first piece meets end 0 of the second, so forward travel runs on from one to
    // the other.
    network.connect(a, 1, b, 0);
    DynamicTrackObject object(0, nullptr, nullptr, a, 0.0f, 0.0f, 1);
    object.offsetPosition = Vector3D(0, 1, 0);
    // Of the 70 m, 50 use up the first piece and 20 lie on the second, which puts the object at z
    // = 70.
    object.move(70.0f);
    EXPECT_EQ(object.trackPosition.track, b);
    object.update(0.0f);
    expectVector(object.position, Vector3D(0, 1, 70));

    // Off the end: the pose stays where it was, the offsets are not added again.
    object.move(100.0f);
    EXPECT_EQ(object.trackPosition.track, nullptr);
    // Several frames are needed to show it: offsets added to the held pose each time would lift y
    // from 1 to 2, 3 and 4.
    for (int frame = 0; frame < 3; ++frame) object.update(0.02f);
    expectVector(object.position, Vector3D(0, 1, 70));
    EXPECT_EQ(object.curveRadius, 0.0f);
}

} // namespace
