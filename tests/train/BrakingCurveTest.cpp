#include <gtest/gtest.h>

#include <cmath>

#include "train/BrakingCurve.h"

namespace {

struct Fold {
    float allowed = 100.0f, accel = 0.0f, dist = 0.0f;
    bool applies = false;
    void at(const BrakingCurve& c, float v, float d) { c.speedAt(v, allowed, accel, dist, applies, d); }
};

const BrakingCurve single{0.0f, 1.0f, 1.0f, 0.0f, 0.0f};
const BrakingCurve twoStage{0.0f, 1.0f, 1.0f, 2.0f, 0.3f};

}  // namespace

TEST(BrakingCurve, DistanceIncludesMarginAndOffset) {
    EXPECT_FLOAT_EQ(single.distance(10.0f), 56.0f);
    // (100 - 4) / 2 + 4 / 0.6 + 5 + 1
    EXPECT_NEAR(twoStage.distance(10.0f), 48.0f + 4.0f / 0.6f + 6.0f, 1e-4f);
    // With an end speed the first term runs from it; below a stage speed it is negative.
    EXPECT_FLOAT_EQ((BrakingCurve{2.0f, 1.0f, 1.0f, 0.0f, 0.0f}).distance(4.0f), 6.0f + 6.0f);
    EXPECT_NEAR(twoStage.distance(0.0f), -2.0f + 4.0f / 0.6f + 6.0f, 1e-4f);
}

TEST(BrakingCurve, SingleStageSpeedAndDemand) {
    Fold f;
    f.at(single, 10.0f, 51.0f);
    EXPECT_FLOAT_EQ(f.allowed, 10.0f);
    EXPECT_FLOAT_EQ(f.accel, -1.0f);
    EXPECT_FLOAT_EQ(f.dist, 50.0f);
    EXPECT_TRUE(f.applies);
}

TEST(BrakingCurve, LowDecelerationStageUsesTheFullDistance) {
    Fold f;
    f.at(twoStage, 2.0f, 5.0f);  // m = 4 / 0.6 + 1 = 7.67 m
    EXPECT_NEAR(f.allowed, std::sqrt(0.6f * 4.0f), 1e-5f);
    EXPECT_FLOAT_EQ(f.accel, -4.0f / 10.0f);
    EXPECT_FLOAT_EQ(f.dist, 4.0f);

    Fold g;  // beyond m: t = 12.33, c = sqrt(4 + 2 t)
    g.at(twoStage, 2.0f, 20.0f);
    const float t = 20.0f - (4.0f / 0.6f + 1.0f);
    EXPECT_NEAR(g.allowed, std::sqrt(4.0f + 2.0f * t), 1e-4f);
    EXPECT_NEAR(g.accel, -4.0f / (2.0f * (t + 2.0f - 1.0f)), 1e-5f);
}

TEST(BrakingCurve, InsideTheOffset) {
    struct Case {
        float speed, endSpeed, accel;
    } cases[] = {{5.0f, 0.0f, -3.0f}, {0.0f, 0.0f, 0.0f}, {0.5f, 0.9f, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        Fold f;
        f.at(BrakingCurve{c.endSpeed, 1.0f, 2.0f, 0.0f, 0.0f}, c.speed, 0.5f);
        EXPECT_FLOAT_EQ(f.allowed, c.endSpeed);
        EXPECT_FLOAT_EQ(f.accel, c.accel);
        EXPECT_FLOAT_EQ(f.dist, -1.5f);
        EXPECT_FALSE(f.applies);
    }
}

TEST(BrakingCurve, SecondTargetWithStrongerDemandOnlyLowersIt) {
    const BrakingCurve gentle{0.0f, 0.5f, 1.0f, 0.0f, 0.0f}, hard{0.0f, 4.0f, 1.0f, 0.0f, 0.0f};
    Fold f;
    f.at(gentle, 5.0f, 51.0f);  // c 7.07, r -0.25
    f.at(hard, 5.0f, 11.0f);    // c 8.94, r -1.25
    EXPECT_NEAR(f.allowed, std::sqrt(50.0f), 1e-5f);
    EXPECT_FLOAT_EQ(f.accel, -1.25f);
    EXPECT_FLOAT_EQ(f.dist, 10.0f);  // the nearer target
    f.at(hard, 5.0f, 8.0f);          // nearer still and stronger: but not below the allowed speed
    EXPECT_FLOAT_EQ(f.dist, 7.0f);

    Fold far;  // a far stronger target after one that set no distance
    far.allowed = 1.0f;
    far.at(hard, 5.0f, 31.0f);
    EXPECT_FLOAT_EQ(far.allowed, 1.0f);
    EXPECT_FLOAT_EQ(far.dist, 30.0f);
    EXPECT_TRUE(far.applies);
    far.at(hard, 5.0f, 41.0f);  // -25 / 80 is weaker than -25 / 60: nothing changes
    EXPECT_FLOAT_EQ(far.dist, 30.0f);
}

TEST(BrakingCurve, TargetRightAtTheOffsetStaysFinite) {
    Fold standing;
    standing.at(single, 0.0f, 1.0f);
    EXPECT_FLOAT_EQ(standing.accel, 0.0f);
    EXPECT_FLOAT_EQ(standing.allowed, 0.0f);
    Fold moving;
    moving.at(single, 3.0f, 1.0f);
    EXPECT_FLOAT_EQ(moving.accel, -3.0f);
}

// Just beyond the low-deceleration stage the distance the demand is
// reckoned over (t + s^2 / 2 decel - offset) is zero or less: the train
// must brake as hard as the curve asks, never be told to accelerate.
TEST(BrakingCurve, DemandJustBeyondTheLowStageIsNeverPositive) {
    const BrakingCurve platform{0.0f, 0.92f, 1.5f, 1.0f, 0.45f};  // m = 2.61 m
    for (float d : {2.7f, 3.0f, 3.5f, 4.0f, 6.0f}) {
        SCOPED_TRACE(d);
        Fold f;
        f.at(platform, 2.3f, d);
        EXPECT_LT(f.accel, 0.0f);
        EXPECT_TRUE(f.applies);
    }
    Fold near;
    near.at(platform, 2.3f, 3.0f);
    EXPECT_FLOAT_EQ(near.accel, -3.0f);
}
