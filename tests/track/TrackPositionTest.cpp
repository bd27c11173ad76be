/*
 * Walks a TrackPosition (piece, parameter t, distance in metres and facing) over small networks
 * and checks where it ends up. Each test lays pieces, joins them with connect, where 0 names a
 * piece's start and 1 its end, and then moves a position across the joints. The joint on the far
 * side of a crossing picks the next piece through its selected index and branches. A walk that
 * finds no next piece returns false and leaves track null, so a test that goes on must build a
 * fresh position.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "fixtures/TrackNetwork.h"
#include "track/TrackPosition.h"

using Scene::Track;
using Scene::TrackJoint;

namespace {
const float kPi = 3.1415927f;
}

TEST(TrackPositionTest, ConstructionAndOffNetworkQueries) {
    TrackPosition p;
    EXPECT_EQ(p.track, nullptr);
    EXPECT_EQ(p.direction, 1);
    // Without a piece the requested facing is dropped and the default of 1 stays.
    EXPECT_EQ(TrackPosition::fromParameter(nullptr, 0.5f, -1).direction, 1);
    EXPECT_FALSE(p.move(1.0f));
    // Off the network even a zero move fails, whereas on a piece it succeeds.
    EXPECT_FALSE(p.move(0.0f));
    EXPECT_EQ(p.curveRadius(), 0.0f);
    EXPECT_EQ(p.wireHeight(), 0.0f);
    Vector3D pos(1, 2, 3);
    // Either output pointer may be null, and off the network the position passed in is left as it
    // was.
    p.getPose(&pos, nullptr, true);
    EXPECT_EQ(pos, Vector3D(1, 2, 3));

    TrackNetwork net;
    Track* a = net.straight(20);
    TrackPosition q = TrackPosition::fromParameter(a, 0.25f, -1);
    EXPECT_EQ(q.distance, 5.0f);
    EXPECT_EQ(q.direction, -1);
    q = TrackPosition::fromDistance(a, 15.0f, 1);
    EXPECT_EQ(q.t, 0.75f);
}

TEST(TrackPositionTest, MovesAcrossAJointIntoEitherEnd) {
    struct Case {
        uint8_t enteredEnd;
        float t, distance;
        int direction;
    } cases[] = {{0, 0.1f, 2, 1}, {1, 0.9f, 18, -1}};
    for (const auto& c : cases) {
        TrackNetwork net;
        Track* a = net.straight(10);
        Track* b = net.straight(20, 5);
        net.connect(a, 1, b, c.enteredEnd);
        TrackPosition p = TrackPosition::fromDistance(a, 9, 1);
        // One metre reaches the joint and two remain. Entering b at its start gives 2 m, t 0.1 and
        // direction 1; entering at its end gives 20 - 2 = 18 m, t 0.9 and direction -1.
        ASSERT_TRUE(p.move(3));
        EXPECT_EQ(p.track, b);
        EXPECT_NEAR(p.t, c.t, 1e-5f);
        EXPECT_NEAR(p.distance, c.distance, 1e-4f);
        EXPECT_EQ(p.direction, c.direction);
        // Onward the same physical way, and back again.
        ASSERT_TRUE(p.move(1));
        EXPECT_NEAR(p.distance, c.distance + c.direction, 1e-4f);
        // Four metres back undo the 3 and the 1, so the facing on a must also return to 1.
        ASSERT_TRUE(p.move(-4));
        EXPECT_EQ(p.track, a);
        EXPECT_NEAR(p.distance, 9.0f, 1e-4f);
        EXPECT_EQ(p.direction, 1);
    }
}

TEST(TrackPositionTest, FacingBackwardsLeavesThroughTheStart) {
    TrackNetwork net;
    Track* a = net.straight(10);
    Track* c = net.straight(10, 5);
    net.connect(a, 0, c, 1);
    TrackPosition p = TrackPosition::fromDistance(a, 1, -1);
    // Facing -1, a forward move runs towards a's start: 1 m is used there and the other is taken
    // from c's end, 10 - 1 = 9. Both pieces are walked against their own run, so the direction
    // stays -1.
    ASSERT_TRUE(p.move(2));
    EXPECT_EQ(p.track, c);
    EXPECT_NEAR(p.distance, 9.0f, 1e-5f);
    EXPECT_EQ(p.direction, -1);
}

TEST(TrackPositionTest, CrossesSeveralShortPiecesInOneMove) {
    TrackNetwork net;
    Track* a = net.straight(10);
    Track* s1 = net.straight(1);
    Track* s2 = net.straight(1);
    Track* d = net.straight(10);
    net.connect(a, 1, s1, 0);
    net.connect(s1, 1, s2, 1);  // s2 runs the other way
    net.connect(s2, 0, d, 0);
    TrackPosition p = TrackPosition::fromDistance(a, 10, 1);
    // The move starts exactly on the joint, so 2.5 - 1 - 1 = 0.5 m is left for d. The direction is
    // -1 on s2 only and turns back to 1 at d's start.
    ASSERT_TRUE(p.move(2.5f));
    EXPECT_EQ(p.track, d);
    EXPECT_NEAR(p.distance, 0.5f, 1e-5f);
    EXPECT_EQ(p.direction, 1);
}

TEST(TrackPositionTest, ZeroMoveChangesNothingEvenAtAnEnd) {
    TrackNetwork net;
    Track* a = net.straight(10);
    TrackPosition p = TrackPosition::fromParameter(a, 1.0f, 1);
    // There is no joint at this end, so an attempt to cross it would return false.
    EXPECT_TRUE(p.move(0));
    EXPECT_EQ(p.track, a);
    EXPECT_EQ(p.t, 1.0f);
}

TEST(TrackPositionTest, EndOfTheNetworkLeavesThePositionOff) {
    TrackNetwork net;
    Track* a = net.straight(10);
    Track* b = net.straight(10);
    Track* c = net.straight(10);

    // No joint at all.
    TrackPosition p = TrackPosition::fromDistance(a, 9, 1);
    EXPECT_FALSE(p.move(2));
    EXPECT_EQ(p.track, nullptr);
    // t keeps the overshoot, (9 + 2) / 10, although the track is already null.
    EXPECT_NEAR(p.t, 1.1f, 1e-5f);
    EXPECT_FALSE(p.move(1));

    // A joint without partner.
    TrackJoint* lone = net.joint();
    lone->addBranch(a, 0);
    p = TrackPosition::fromDistance(a, 1, 1);
    EXPECT_FALSE(p.move(-2));
    EXPECT_EQ(p.track, nullptr);

    // A selection beyond the partner's branches, a partner without
    // branches and a branch whose piece never resolved.
    auto ends = net.connect(b, 1, c, 0);
    // The joint has one branch, so index 3 must count as the end of the network and not be read.
    ends.second->selected = 3;
    p = TrackPosition::fromDistance(b, 9, 1);
    EXPECT_FALSE(p.move(2));
    EXPECT_EQ(p.track, nullptr);

    // Back to a valid index, so that the null piece alone stops the walk. This case has to come
    // before the branches are cleared below.
    ends.second->selected = 0;
    ends.second->branches[0].track = nullptr;
    p = TrackPosition::fromDistance(b, 9, 1);
    EXPECT_FALSE(p.move(2));

    ends.second->branches.clear();
    p = TrackPosition::fromDistance(b, 9, 1);
    EXPECT_FALSE(p.move(2));
    EXPECT_EQ(p.track, nullptr);
}

TEST(TrackPositionTest, SwitchFollowsTheSelectedBranchBothWays) {
    TrackNetwork net;
    Track* in = net.straight(10);
    Track* left = net.straight(10, -5, 10);
    Track* right = net.straight(30, 5, 10);
    auto ends = net.connect(in, 1, left, 0);
    TrackJoint* points = ends.second;
    // left is branch 0 from connect and right becomes branch 1, matching the values of selected
    // below.
    points->addBranch(right, 0);

    for (uint8_t sel : {0, 1}) {
        points->selected = sel;
        TrackPosition p = TrackPosition::fromDistance(in, 8, 1);
        ASSERT_TRUE(p.move(4));
        EXPECT_EQ(p.track, sel ? right : left);
        EXPECT_NEAR(p.distance, 2.0f, 1e-5f);
    }
    // Trailing through the switch from either branch reaches the same piece.
    for (Track* from : {left, right}) {
        // selected is still 1 from the loop above, so coming from left runs against the switch
        // setting. It makes no difference, because this crossing goes by the joint on the side of
        // in.
        TrackPosition p = TrackPosition::fromDistance(from, 1, 1);
        ASSERT_TRUE(p.move(-2));
        EXPECT_EQ(p.track, in);
        EXPECT_NEAR(p.distance, 9.0f, 1e-5f);
    }
}

TEST(TrackPositionTest, ZeroLengthPiecesArePassedStraightThrough) {
    TrackNetwork net;
    Track* a = net.straight(10);
    Track* z1 = net.straight(0);
    Track* z2 = net.straight(0);
    Track* b = net.straight(10);
    net.connect(a, 1, z1, 0);
    // z2 is joined by its end, so the walk also passes a zero-length piece from end to start.
    net.connect(z1, 1, z2, 1);
    net.connect(z2, 0, b, 0);
    ASSERT_EQ(z1->length, 0.0f);

    TrackPosition p = TrackPosition::fromDistance(a, 9, 1);
    ASSERT_TRUE(p.move(3));
    EXPECT_EQ(p.track, b);
    EXPECT_NEAR(p.distance, 2.0f, 1e-5f);
    EXPECT_EQ(p.direction, 1);
    // Two metres lead back to the joint and two go into a: 10 - 2 = 8.
    ASSERT_TRUE(p.move(-4));
    EXPECT_EQ(p.track, a);
    EXPECT_NEAR(p.distance, 8.0f, 1e-5f);

    // Starting on a zero-length piece.
    TrackPosition q = TrackPosition::fromDistance(z1, 0, 1);
    // Dividing distance by a length of 0 would give NaN, so t has to be set to 0 for such a piece.
    EXPECT_EQ(q.t, 0.0f);
    ASSERT_TRUE(q.move(1.5f));
    EXPECT_EQ(q.track, b);
    EXPECT_NEAR(q.distance, 1.5f, 1e-5f);
    EXPECT_TRUE(std::isfinite(q.t));
}

TEST(TrackPositionTest, EndlessWalksStop) {
    // A loop of zero-length pieces, and a 2 m ring crossed by a huge move.
    TrackNetwork net;
    Track* z1 = net.straight(0);
    Track* z2 = net.straight(0);
    net.connect(z1, 1, z2, 0);
    net.connect(z2, 1, z1, 0);
    TrackPosition p = TrackPosition::fromDistance(z1, 0, 1);
    // No crossing here uses up any of the metre, so only a bound on the walk itself can end it.
    // Reaching that bound looks the same as running off the network.
    EXPECT_FALSE(p.move(1));
    EXPECT_EQ(p.track, nullptr);

    Track* r1 = net.straight(1);
    Track* r2 = net.straight(1);
    net.connect(r1, 1, r2, 0);
    net.connect(r2, 1, r1, 0);
    TrackPosition q = TrackPosition::fromDistance(r1, 0.5f, 1);
    ASSERT_TRUE(q.move(5000.0f));  // 5000 crossings
    // An even number of 1 m pieces leads back to the same spot on r1. The walk succeeds with 5000
    // crossings and gives up before 30000.
    EXPECT_NEAR(q.t, 0.5f, 1e-2f);
    EXPECT_FALSE(q.move(30000.0f));
}

TEST(TrackPositionTest, PoseTurnsRoundWhenFacingBackwards) {
    TrackFrame s, e;
    s.angles = Vector3D(0.02f, 0.3f, 0.05f);
    // The end lies 10 m out along heading 0.3, so the line between the ends agrees with the yaw of
    // both frames.
    e.position = Vector3D(10 * std::sin(0.3f), 0, 10 * std::cos(0.3f));
    e.angles = s.angles;
    Track t(nullptr, Track::Blend, &s, &e, 1);
    TrackPosition p = TrackPosition::fromParameter(&t, 0.5f, -1);
    Vector3D pos, turned, plain;
    p.getPose(&pos, &turned, true);
    p.getPose(nullptr, &plain, false);
    // Turning round adds half a turn to the yaw and flips the sign of x and z. With false as the
    // last argument the angles stay those of the piece, although the direction is -1.
    EXPECT_NEAR(turned.y, 0.3f + kPi, 1e-6f);
    EXPECT_NEAR(turned.x, -0.02f, 1e-7f);
    EXPECT_NEAR(turned.z, -0.05f, 1e-7f);
    EXPECT_NEAR(plain.y, 0.3f, 1e-6f);
    Vector3D forward;
    TrackPosition::fromParameter(&t, 0.5f, 1).getPose(&forward, nullptr, true);
    EXPECT_EQ(pos, forward);
}

TEST(TrackPositionTest, AtOffsetRecomputesTheDistanceFromT) {
    TrackNetwork net;
    Track* a = net.straight(10);
    Track* b = net.straight(10);
    net.connect(a, 1, b, 0);
    TrackPosition stale(a, 0.5f, 123.0f, 1);
    // The walk starts from t, which is 5 m along a, and ignores the stored 123: 5 + 7 - 10 = 2 m
    // on b. The source is not changed.
    TrackPosition moved = TrackPosition::atOffset(stale, 7);
    EXPECT_EQ(moved.track, b);
    EXPECT_NEAR(moved.distance, 2.0f, 1e-5f);
    EXPECT_EQ(stale.distance, 123.0f);
    EXPECT_EQ(TrackPosition::atOffset(stale, 30).track, nullptr);
    EXPECT_EQ(TrackPosition::atOffset(TrackPosition(), 1).track, nullptr);

    TrackPosition adv = TrackPosition::fromDistance(a, 1, 1);
    adv.advance(3);
    EXPECT_NEAR(adv.distance, 4.0f, 1e-5f);
}

TEST(TrackPositionTest, GeneratedNetworkKeepsPositionsOnTheTrack) {
    auto net = TrackNetwork::ringWithSwitches(1000, 10);
    auto switches = net->switches();
    ASSERT_GT(switches.size(), 100u);
    // Alternating the switches makes the walk take both first and second branches.
    for (size_t i = 0; i < switches.size(); ++i) switches[i]->selected = uint8_t(i % 2);
    // Sums only the pieces that start at x = 0. The walk then runs 100 steps of 1 m beyond that
    // sum.
    double ringLength = 0;
    for (const auto& t : net->tracks)
        if (t->start.position.x == 0.0f) ringLength += t->length;
    TrackPosition p = TrackPosition::fromDistance(net->tracks[0].get(), 0, 1);
    for (int i = 0; i < int(ringLength) + 100; ++i) {
        ASSERT_TRUE(p.move(1.0f)) << i;
        ASSERT_GE(p.t, 0.0f);
        ASSERT_LE(p.t, 1.0f);
    }
}
