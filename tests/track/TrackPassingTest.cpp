/*
 * Exercises moveCollect, which moves a track position along connected track and appends an event
 * for each object or vehicle part passed, firing triggers on the way. Each test builds its own
 * TrackObjectScene, places objects by their fraction of a track's length, moves, then checks the
 * events and the final position. An event's distance is what remains of the move after the
 * passing, so earlier passings carry larger values. The caller owns the event list: moves add to
 * it, and tests clear it when they need a fresh count.
 */
#include <gtest/gtest.h>

#include "TrackObjectScene.h"
#include "track/TrackEvent.h"

using Scene::TerrainTrackObject;
using Scene::Track;
namespace Kinds = Scene::TrackObjectKinds;

namespace {

// A trigger object whose one trigger acts on a fresh target.
struct TriggerSetup {
    // Both pointers are set by triggerOn, and a test may redirect target to share one counter
    // between two triggers.
    TerrainTrackObject* trigger;
    TerrainTrackObject* target;
};

// The trigger must be added before getTrigger(0) can reach it. The target is linked by handle, and
// its activationCount then shows the net effect of the passings.
TriggerSetup triggerOn(TrackObjectScene& s, Track* track, float t, bool anti) {
    TriggerSetup setup;
    setup.trigger = s.object(track, t, 1, Kinds::Trigger);
    setup.target = s.target();
    setup.trigger->addTrigger(anti);
    setup.trigger->getTrigger(0).objects.insert(setup.target->handle());
    return setup;
}

}  // namespace

TEST(TrackPassingTest, ZeroMoveAndOffNetwork) {
    TrackObjectScene s;
    Track* a = s.net.straight(20);
    TriggerSetup setup = triggerOn(s, a, 0.5f, false);
    TrainWheel* w = s.wheel(a, 0.5f);
    std::vector<TrackEvent> events;
    // The wheel stands exactly on the trigger at 10 m, so a zero move must succeed without
    // reporting or firing it.
    EXPECT_TRUE(w->trackPosition.moveCollect(0.0f, w->handle(), events));
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(setup.target->activationCount, 0);

    TrackPosition nowhere;
    // A position that is on no track cannot move, and the call reports this by returning false.
    EXPECT_FALSE(nowhere.moveCollect(1.0f, w->handle(), events));
}

TEST(TrackPassingTest, OneObjectAheadOnThePiece) {
    // Facing and direction differ only when the object is turned: in the third row a heading of
    // half a turn flips facing back to 1 while direction stays -1.
    struct Case {
        int objectDirection;
        float heading;
        float move;
        int facing, direction;
    } cases[] = {
        {1, 0.0f, 3.0f, 1, 1},
        {-1, 0.0f, 3.0f, -1, -1},
        {-1, 3.1415927f, 3.0f, 1, -1},
        {1, 0.0f, -3.0f, -1, -1},  // passed backwards: an object at 4 m, moving from 5 m to 2 m
    };
    for (const Case& c : cases) {
        TrackObjectScene s;
        Track* a = s.net.straight(20);
        float at = c.move > 0 ? 0.3f : 0.2f;
        TerrainTrackObject* joint = s.object(a, at, c.objectDirection, Kinds::RailJoint, c.heading);
        TrainWheel* w = s.wheel(a, 0.25f);
        std::vector<TrackEvent> events;
        ASSERT_TRUE(w->trackPosition.moveCollect(c.move, w->handle(), events));
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].trackObject.get(), joint);
        EXPECT_FALSE(events[0].vehiclePart.isAlive());
        // Forward, the wheel goes from 5 m to 8 m past an object at 6 m, leaving 2 m. Backward the
        // remainder is also positive.
        EXPECT_FLOAT_EQ(events[0].distance, 2.0f);
        EXPECT_EQ(events[0].facing, c.facing);
        EXPECT_EQ(events[0].direction, c.direction);
    }
}

// Into a piece entered at its end: relative directions turn, and the two
// objects standing at the joint are each passed once.
TEST(TrackPassingTest, AcrossAJointIntoTheEndOfAPiece) {
    TrackObjectScene s;
    Track* a = s.net.straight(10);
    Track* b = s.net.straight(20, 5);
    s.net.connect(a, 1, b, 1);
    TerrainTrackObject* endOfA = s.object(a, 1.0f, 1, Kinds::RailJoint);
    TerrainTrackObject* endOfB = s.object(b, 1.0f, 1, Kinds::RailJoint);
    TerrainTrackObject* inB = s.object(b, 0.9f, 1, Kinds::Frog);
    s.object(b, 0.5f, 1, Kinds::Frog);  // not reached
    TrackPosition p = TrackPosition::fromDistance(a, 9.0f, 1);
    std::vector<TrackEvent> events;
    ASSERT_TRUE(p.moveCollect(4.0f, Scene::ObjectHandle(), events));
    EXPECT_EQ(p.track, b);
    // One metre finishes a, and the other three run back from the end of b: 20 - 3 = 17 m, or
    // 0.85.
    EXPECT_NEAR(p.t, 0.85f, 1e-5f);
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[2].trackObject.get(), inB);
    EXPECT_NEAR(events[2].distance, 1.0f, 1e-4f);
    EXPECT_EQ(events[2].direction, -1);
    for (int i = 0; i < 2; ++i) EXPECT_NEAR(events[i].distance, 3.0f, 1e-4f);
    // Both joint objects have the same distance, so either order is accepted.
    bool sawA = events[0].trackObject.get() == endOfA || events[1].trackObject.get() == endOfA;
    bool sawB = events[0].trackObject.get() == endOfB || events[1].trackObject.get() == endOfB;
    EXPECT_TRUE(sawA && sawB);

    // The next move starts on an object where the last one ended: not again.
    TerrainTrackObject* atStop = s.object(b, 0.75f, 1, Kinds::Frog);
    events.clear();
    ASSERT_TRUE(p.moveCollect(2.0f, Scene::ObjectHandle(), events));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].trackObject.get(), atStop);
    events.clear();
    ASSERT_TRUE(p.moveCollect(1.0f, Scene::ObjectHandle(), events));
    EXPECT_TRUE(events.empty());
}

TEST(TrackPassingTest, VehiclePartsButNotTheMover) {
    TrackObjectScene s;
    Track* a = s.net.straight(100);
    TrainWheel* mover = s.wheel(a, 0.10f);
    TrainWheel* sameVehicle = s.wheel(a, 0.12f, -1);
    TrainCoupler* coupler = s.coupler(a, 0.14f, 1);
    std::vector<TrackEvent> events;
    // The mover's own handle goes in so that it is not reported as a part it passes. It runs from
    // 10 m to 15 m, past parts at 12 m and 14 m.
    ASSERT_TRUE(mover->trackPosition.moveCollect(5.0f, mover->handle(), events));
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].vehiclePart.get(), sameVehicle);  // passed first
    EXPECT_EQ(events[0].facing, -1);
    EXPECT_EQ(events[0].direction, -1);
    EXPECT_NEAR(events[0].distance, 3.0f, 1e-4f);
    EXPECT_EQ(events[1].vehiclePart.get(), coupler);
    EXPECT_EQ(events[1].facing, 1);
}

TEST(TrackPassingTest, EndOfTheNetworkKeepsWhatWasPassed) {
    TrackObjectScene s;
    Track* a = s.net.straight(10);
    s.object(a, 0.9f, 1, Kinds::BufferStop);
    TrackPosition p = TrackPosition::fromDistance(a, 5.0f, 1);
    std::vector<TrackEvent> events;
    // Only 5 m of track remain for a 10 m move, so it fails and clears the track, yet the buffer
    // stop passed at 9 m stays in the list.
    EXPECT_FALSE(p.moveCollect(10.0f, Scene::ObjectHandle(), events));
    EXPECT_EQ(p.track, nullptr);
    EXPECT_EQ(events.size(), 1u);
}

// Every axle fires the triggers again; anti-triggers release when passed
// against the object; only wheels fire them.
TEST(TrackPassingTest, TriggersCountEveryAxle) {
    TrackObjectScene s;
    Track* a = s.net.straight(100);
    TriggerSetup on = triggerOn(s, a, 0.5f, false);
    TriggerSetup off = triggerOn(s, a, 0.5f, true);
    // triggerOn gave the anti-trigger its own target, so its object set is replaced to make both
    // triggers work on one counter.
    off.target = on.target;
    off.trigger->getTrigger(0).objects.clear();
    off.trigger->getTrigger(0).objects.insert(on.target->handle());
    std::vector<TrainWheel*> axles;
    // The axles start at 40, 38, 36 and 34 m, so a 20 m move takes each of them over the triggers
    // at 50 m.
    for (int i = 0; i < 4; ++i) axles.push_back(s.wheel(a, 0.40f - 0.02f * i));
    std::vector<TrackEvent> events;
    for (TrainWheel* w : axles) ASSERT_TRUE(w->trackPosition.moveCollect(20.0f, w->handle(), events));
    EXPECT_EQ(on.target->activationCount, 4);
    for (TrainWheel* w : axles) ASSERT_TRUE(w->trackPosition.moveCollect(-20.0f, w->handle(), events));
    EXPECT_EQ(on.target->activationCount, 0);

    // The coupler also crosses 50 m, from 45 m to 65 m, but leaves the count unchanged.
    TrainCoupler* c = s.coupler(a, 0.45f);
    ASSERT_TRUE(c->trackPosition.moveCollect(20.0f, c->handle(), events));
    EXPECT_EQ(on.target->activationCount, 0);
}
