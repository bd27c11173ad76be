/*
 * Drives a pantograph step by step against a wire whose height is set on the track, and checks its
 * height, speed, contact and breakage. PantographScene builds the vehicle, the wheel and the
 * pantograph, and its step() passes time to updateHeight. Between steps the tests change the wire,
 * the wheel's limits or the raised state. Contact and damage depend on the followed wheel as well
 * as on the wire.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "TrainScene.h"
#include "train/TrainBogie.h"
#include "train/TrainBogieDef.h"
#include "train/TrainWheel.h"

namespace {

// A vehicle with one bogie carrying one wheelset and a pantograph resting at
// 4 m that reaches 6 m; the wire of the piece is at `wire` metres.
struct PantographScene {
    TrainScene s;
    Train* t;
    TrainPantograph* p;
    TrainWheel* wheel;

    explicit PantographScene(float wire, uint8_t wheelIndex = 0) {
        // Both ends get the same height, so the wire is level and no result depends on where the
        // wheel stands.
        s.track->setStartWireHeight(wire);
        s.track->setEndWireHeight(wire);
        auto d = vehicleDefinition();
        d->bogies.resize(1);
        TrainPantographDef pd;
        pd.position = Vector3D(0.0f, 4.0f, 5.0f);
        pd.range[0] = 4.0f;
        pd.range[1] = 6.0f;
        pd.wheel = wheelIndex;
        pd.bottomSize = 1.0f;
        pd.middleSize = 1.0f;
        pd.topSize = 0.5f;
        d->cars[0].pantographs.push_back(pd);
        // The definition is moved away here, so every change to it has to come before this line.
        t = s.vehicle(s.define(std::move(d)));
        // Wheelsets without meshes are not made; give the bogie a bare one.
        wheel = new TrainWheel(s.world.get(), s.track, 0.05f, 1);
        t->bogies[0]->wheels.push_back(wheel);
        p = t->pantographs.at(0);
    }
    void step(float dt, int n = 1) {
        for (int i = 0; i < n; ++i) p->updateHeight(dt, 0.0f);
    }
};

} // namespace

TEST(Pantograph, RisesToTheWireAndBounces) {
    PantographScene k(5.0f);
    EXPECT_FLOAT_EQ(k.p->height, 4.0f);
    k.p->raise();
    // The speed grows by 2 m/s per second up to 1 m/s and is updated before the height: 0.2 s
    // gives 0.4 m/s and 4 + 0.4 * 0.2 = 4.08 m.
    const float heights[] = {4.08f, 4.24f, 4.44f, 4.64f, 4.84f};
    const float velocities[] = {0.4f, 0.8f, 1.0f, 1.0f, 1.0f};
    for (int i = 0; i < 5; ++i) {
        k.step(0.2f);
        EXPECT_NEAR(k.p->height, heights[i], 1e-5f) << i;
        EXPECT_NEAR(k.p->velocity, velocities[i], 1e-5f) << i;
        EXPECT_FALSE(k.p->inContact());
    }
    // A free step would reach 5.04 m, but the wire stops it at 5 m. The bounce loses 1/40 per
    // second, so the 2 s that follow use up the remaining 0.045 and it stops at zero.
    k.step(0.2f);
    EXPECT_FLOAT_EQ(k.p->height, 5.0f);
    EXPECT_TRUE(k.p->inContact());
    EXPECT_NEAR(k.p->bounceAmplitude, 0.05f - 0.2f / 40.0f, 1e-6f);
    k.step(0.1f, 20);
    EXPECT_FLOAT_EQ(k.p->bounceAmplitude, 0.0f);
    EXPECT_FLOAT_EQ(k.p->displayHeight, 5.0f);
}

TEST(Pantograph, WithoutAReachableWireItStopsAtItsMaximum) {
    // A height of 0 means no wire, and 7 m lies beyond the reach.
    for (float wire : {0.0f, 7.0f}) {
        PantographScene k(wire);
        k.p->raise();
        k.step(0.1f, 60);
        EXPECT_FLOAT_EQ(k.p->height, 6.0f) << wire;
        EXPECT_FALSE(k.p->inContact()) << wire;
    }
}

TEST(Pantograph, FollowsTheWireAndLosesItWhereItEnds) {
    PantographScene k(5.0f);
    k.p->raise();
    k.step(0.1f, 30);
    ASSERT_TRUE(k.p->inContact());
    k.s.track->setStartWireHeight(4.7f);
    k.s.track->setEndWireHeight(4.7f);
    // The descent is limited too: 0.1 s covers only 0.1 m of the 0.3 m.
    k.step(0.1f);
    EXPECT_NEAR(k.p->height, 4.9f, 1e-5f);
    k.step(0.1f, 3);
    EXPECT_NEAR(k.p->height, 4.7f, 1e-5f);
    EXPECT_TRUE(k.p->inContact());
    k.s.track->setStartWireHeight(0.0f);
    k.s.track->setEndWireHeight(0.0f);
    // With the wire gone it rises 0.5 m from 4.7 m, and contact is reported until the stop at 6 m.
    k.step(0.5f);
    EXPECT_NEAR(k.p->height, 5.2f, 1e-5f);
    EXPECT_TRUE(k.p->inContact());
    k.step(0.5f, 2);
    EXPECT_FLOAT_EQ(k.p->height, 6.0f);
    EXPECT_FALSE(k.p->inContact());
}

TEST(Pantograph, LoweredItSinksAndLatches) {
    PantographScene k(5.0f);
    k.p->raise();
    k.step(0.1f, 30);
    k.p->lower();
    EXPECT_FALSE(k.p->inContact());
    const float velocities[] = {-0.4f, -0.8f, -1.0f};
    for (float v : velocities) {
        k.step(0.2f);
        EXPECT_NEAR(k.p->velocity, v, 1e-5f);
    }
    // It stands at 4.56 m after the three steps above; the third of these five would pass 4 m,
    // where it latches.
    k.step(0.2f, 5);
    EXPECT_FLOAT_EQ(k.p->height, 4.0f);
    EXPECT_EQ(k.p->locked, 1);
}

TEST(Pantograph, BreaksUnderALowSection) {
    PantographScene k(5.0f);
    k.p->raise();
    k.step(0.1f, 30);
    k.wheel->heightLimit = 4.5f;
    k.step(0.1f);
    EXPECT_EQ(k.p->broken, 1);
    EXPECT_EQ(k.p->damaged, 1);
    EXPECT_FLOAT_EQ(k.p->height, 4.5f);
    EXPECT_FALSE(k.p->inContact());
    // Once broken it ignores the command: the height stays at the limit and raised stays set.
    k.p->lower();
    k.step(0.1f, 10);
    EXPECT_FLOAT_EQ(k.p->height, 4.5f);
    EXPECT_EQ(k.p->raised, 1);
}

TEST(Pantograph, ContactBlockedSectionAndMissingWheel) {
    PantographScene k(5.0f);
    k.p->raise();
    k.step(0.1f, 30);
    k.wheel->noPantographContact = 1;
    EXPECT_FALSE(k.p->inContact());
    k.wheel->noPantographContact = 0;
    EXPECT_TRUE(k.p->inContact());

    PantographScene far(5.0f, 3);
    EXPECT_EQ(far.p->followedWheel(), nullptr);
    far.p->raise();
    // Half a metre above the wire, yet nothing breaks, because there is no wheel to take a limit
    // from.
    far.p->height = 5.5f;
    far.step(0.1f);
    EXPECT_EQ(far.p->broken, 0);
}

TEST(Pantograph, ArmAngle) {
    PantographScene k(5.0f);
    // The angles agree with asin((display - 4 - 0.5) / (1 + 1)), the ratio held between 0 and 1:
    // 5.5 m gives 0.5, 4 m gives -0.25 and so 0, 9 m gives 2.25 and so a right angle.
    struct Case {
        float display, angle;
    } cases[] = {{4.0f, 0.0f}, {4.5f, 0.0f}, {5.5f, std::asin(0.5f)}, {9.0f, 3.1415927f / 2.0f}};
    for (const Case& c : cases) {
        k.p->displayHeight = c.display;
        EXPECT_NEAR(k.p->armAngle(), c.angle, 1e-5f) << c.display;
    }
}
