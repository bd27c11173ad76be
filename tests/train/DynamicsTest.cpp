/*
 * Checks how trains speed up, brake, bounce and stop, using small scenes of one to three vehicles.
 * The tests write speeds, levels and impact states straight into the objects, run a step and
 * compare the result. Most call integrate() on a single consist, which changes speeds and collects
 * couplers to release in a list; others call updateAllConsists(), which also moves the vehicles
 * and carries out the releases. A vehicle's speed is signed by its own facing, so multiplying it
 * by member->direction gives the speed of the consist.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "TrainScene.h"

namespace {

// A definition whose brakes and engine are set by the test; nothing resists.
std::unique_ptr<TrainXML> plainDefinition(float weight = 10000.0f) {
    // At the default weight 10000 N makes 1 m/s2, so the forces in the tests are easily read as
    // accelerations.
    auto d = vehicleDefinition(weight);
    return d;
}

// The vehicle's levels as the test wants them (the controls are not run).
void setLevels(Train* t, float air, float dynamic, float track = 0.0f) {
    t->airBrakeLevel = air;
    t->dynamicBrakeLevel = dynamic;
    t->trackBrakeLevel = track;
}

} // namespace

TEST(Dynamics, BrakesStopButNeverReverse) {
    TrainScene s;
    auto d = plainDefinition();
    d->airBrakeForce = 50000.0f;  // 5 m/s2
    Train* t = s.vehicle(s.define(std::move(d)));
    std::list<TrainCoupler*> requests;
    setLevels(t, 1.0f, 0.0f);
    // Full brake at standstill must leave the speed at 0 instead of pushing the vehicle backwards.
    t->getConsist()->integrate(0.1f, requests);
    EXPECT_EQ(t->speed, 0.0f);
    // One step can take off 5 * 0.1 = 0.5 m/s, more than the 0.3 there is. Without a stop at zero
    // the consist would end at -0.2 m/s.
    t->speed = 0.3f * t->member->direction;  // consist speed 0.3 m/s
    t->getConsist()->integrate(0.1f, requests);
    EXPECT_EQ(t->speed, 0.0f);
}

TEST(Dynamics, TractionNeedsAnAccelerationLevel) {
    TrainScene s;
    auto d = plainDefinition();
    d->engineType = TRAINENGINE_DIESEL;
    d->enginePower = 1.0f;
    d->powerSupplies.push_back(TrainPowerDef{TRAINPOWER_DIESEL, 0, 0, 40000.0f, 0, 0});
    Train* t = s.vehicle(s.define(std::move(d)));
    setLevels(t, 0.0f, 0.0f);
    // Power and direction are set before both steps, so the acceleration level is the only input
    // that differs between them.
    t->powerLevel = 1.0f;
    t->direction = 1;
    std::list<TrainCoupler*> requests;
    t->accelerationLevel = 0.0f;
    t->getConsist()->integrate(1.0f, requests);
    EXPECT_EQ(t->speed, 0.0f);
    // T / M = 4 m/s2 clamped to the acceleration level 1.5.
    t->accelerationLevel = 1.5f;
    // Over a step of one second the speed gained equals the acceleration, hence 1.5 in both
    // checks.
    t->getConsist()->integrate(1.0f, requests);
    EXPECT_FLOAT_EQ(t->speed, 1.5f);  // direction +1 pushes towards end 1
    EXPECT_FLOAT_EQ(t->acceleration, 1.5f);
}

TEST(Dynamics, DynamicBrakeOnlyFillsUpToTheLimit) {
    struct Case {
        float airForce;
        float expectedSpeed;
    } cases[] = {
        {20000.0f, 10.0f - 0.2f},   // air alone 2 m/s2 is beyond the 1.5 limit
        {5000.0f, 10.0f - 0.15f},   // 0.5 + 1.0 dynamic = 1.5
        {1000.0f, 10.0f - 0.11f},   // 0.1 + 1.0 dynamic below the limit
    };
    for (const Case& k : cases) {
        TrainScene s;
        auto d = plainDefinition();
        d->airBrakeForce = k.airForce;
        // The force is power over speed: 100000 / 10 = 10000 N, or 1 m/s2 at this weight.
        d->dynBrakePower = 100000.0f;  // 10000 N at 10 m/s
        // Set far out of reach, so that only the deceleration limit can cut the dynamic brake.
        d->dynBrakeMaxForce = 1e9f;
        d->dynBrakeMaxDecel = 1.5f;
        Train* t = s.vehicle(s.define(std::move(d)));
        // Both brakes are fully on. The limit of 1.5 cuts the dynamic share but not the air brake:
        // in the first case the air brake's 2 m/s2 stays whole and takes 0.2 m/s off in 0.1 s.
        setLevels(t, 1.0f, 1.0f);
        t->speed = 10.0f * t->member->direction;
        std::list<TrainCoupler*> requests;
        t->getConsist()->integrate(0.1f, requests);
        EXPECT_NEAR(t->speed * t->member->direction, k.expectedSpeed, 1e-4f) << k.airForce;
    }
}

TEST(Dynamics, ZeroMassKeepsTheSpeedWithoutNaN) {
    TrainScene s;
    // With no mass, force over mass has no usable value; the step must keep the old speed rather
    // than spread NaN.
    Train* t = s.vehicle(s.define(plainDefinition(0.0f)));
    t->speed = 2.0f;
    std::list<TrainCoupler*> requests;
    t->getConsist()->integrate(0.1f, requests);
    EXPECT_EQ(t->speed, 2.0f);
    EXPECT_FALSE(std::isnan(t->acceleration));
}

TEST(Dynamics, HeldAtBufferStandsStill) {
    TrainScene s;
    Train* t = s.vehicle();
    t->speed = 3.0f;
    // The hold is set on the consist and wins over the vehicle's own speed within a single step.
    t->getConsist()->heldAtBuffer = 1;
    std::list<TrainCoupler*> requests;
    t->getConsist()->integrate(0.1f, requests);
    EXPECT_EQ(t->speed, 0.0f);
    EXPECT_EQ(t->acceleration, 0.0f);
}

TEST(Dynamics, ImpactReboundReturnsOverTheDistanceTravelled) {
    TrainScene s;
    Train* t = s.vehicle();
    Consist* c = t->getConsist();
    c->impactState = 1;
    // From 1 m/s this takes about 0.5 s and 0.25 m to stop; the rebound then has to cover the same
    // distance backwards.
    c->impactDeceleration = 2.0f;
    t->speed = 1.0f * t->member->direction;  // consist speed 1 m/s forward
    const float dt = 0.05f;
    std::list<TrainCoupler*> requests;
    float forward = 0.0f, back = 0.0f;
    bool sawRebound = false;
    // Runs until a rebound has been seen and has ended. The count of 1000 steps, 50 s, keeps a
    // rebound that never ends from hanging the test.
    for (int i = 0; i < 1000 && !(sawRebound && c->impactState == 0); ++i) {
        c->integrate(dt, requests);
        float v = t->speed * t->member->direction;
        if (c->impactState < 0) {
            sawRebound = true;
            EXPECT_LE(std::fabs(v), 0.2f + 1e-6f);
        }
        (v > 0 ? forward : back) += std::fabs(v) * dt;
    }
    EXPECT_EQ(c->impactState, 0);
    EXPECT_EQ(t->speed, 0.0f);
    // The rebound can miss the exact distance by one step at its top speed, 0.2 * 0.05 = 0.01 m.
    EXPECT_NEAR(forward, back, 0.2f * dt + 1e-4f);
    EXPECT_TRUE(requests.empty());  // state 1 keeps the coupling
}

TEST(Dynamics, BounceEndQueuesTheTouchingCouplers) {
    TrainScene s;
    Train* t = s.vehicle();
    Consist* c = t->getConsist();
    c->impactState = -2;
    // No distance is left to bounce back, so this one step ends the impact.
    c->impactDistance = 0.0f;
    // The contact mark selects the coupler to be queued; the other end is unmarked and must stay
    // out of the list.
    t->couplers[1]->impactContact = 1;
    t->couplers[1]->compression = 0.1f;
    t->impactHeld = 1;
    t->speed = 0.2f;
    std::list<TrainCoupler*> requests;
    c->integrate(0.1f, requests);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests.front(), t->couplers[1]);
    EXPECT_EQ(t->couplers[1]->impactContact, 0);
    EXPECT_EQ(t->couplers[1]->compression, 0.0f);
    EXPECT_EQ(t->impactHeld, 0);
    EXPECT_EQ(t->speed, 0.0f);
    EXPECT_EQ(c->impactState, 0);
}

TEST(Dynamics, ChainSpeedFlipsAcrossSameNumberedEnds) {
    TrainScene s;
    Train* a = s.vehicle();
    Train* b = s.vehicle(s.define(vehicleDefinition()), 130.0f);
    Train* c = s.vehicle(s.define(vehicleDefinition()), 160.0f);
    // Joining end 1 to end 1 makes the two vehicles face opposite ways, so the sign flips from a
    // to b. Ends 0 and 1 keep the facing, so c has the same sign as b.
    a->coupleTo(1, b, 1, true);
    b->coupleTo(0, c, 1, true);
    a->setChainSpeed(2.0f, nullptr);
    EXPECT_EQ(a->speed, 2.0f);
    EXPECT_EQ(b->speed, -2.0f);
    EXPECT_EQ(c->speed, -2.0f);
}

TEST(Dynamics, StepMovesVehiclesUnlessImpactHeld) {
    TrainScene s;
    auto d = plainDefinition();
    Train* moving = s.vehicle(s.define(std::move(d)));
    Train* held = s.vehicle(s.define(plainDefinition()), 500.0f);
    for (Train* t : {moving, held}) {
        setLevels(t, 0.0f, 0.0f);
        t->cabActive = 1;  // keep the controls from braking
        t->primaryBrakeDemand = t->secondaryBrakeDemand = t->pipeBrakeDemand = 0.0f;
        t->speed = 5.0f;
    }
    // The held vehicle keeps its speed of 5 m/s but not its motion: its coupler stays at 520 m,
    // while the other one advances 5 * 0.2 = 1 m.
    held->impactHeld = 1;
    updateAllConsists(0.2f);
    EXPECT_FLOAT_EQ(moving->couplers[1]->trackPosition.distance, 121.0f);
    EXPECT_FLOAT_EQ(held->couplers[1]->trackPosition.distance, 520.0f);
    EXPECT_FLOAT_EQ(held->speed, 5.0f);
}

TEST(Dynamics, SwayFollowsAccelerationAndSettlesAtStandstill) {
    struct Case {
        float speed, acceleration, sway, dt;
        float expectedSway, expectedTimer;
    } cases[] = {
        {0.0f, 0.0f, -1.0f, 0.01f, -0.25f, 0.01f},  // rises at 75 per second
        {0.0f, 0.0f, -0.5f, 0.01f, 0.0f, 0.01f},    // not above 0
        {0.0f, 0.0f, 3.0f, 0.01f, 0.0f, 0.0f},      // positive drops at once
        {5.0f, 2.0f, 0.0f, 0.1f, 1.0f, 0.0f},       // target 8/3, at most 1 per 0.1 s
        {5.0f, 4.0f, 0.0f, 10.0f, 10.0f, 0.0f},     // x = 64 -> target 10, no overshoot
        {5.0f, -1.0f, 0.0f, 1.0f, -1.0f / 3.0f, 0.0f},
    };
    for (const Case& k : cases) {
        TrainScene s;
        Train* t = s.vehicle();
        t->speed = k.speed;
        t->acceleration = k.acceleration;
        t->sway = k.sway;
        // Called directly, without integrate(), so the acceleration given by the case is the one
        // used. The expected targets fit its cube over three, up to 10: 2 gives 8/3, -1 gives
        // -1/3, and 4 gives 10 instead of 64/3.
        t->updateParts(k.dt);
        EXPECT_NEAR(t->sway, k.expectedSway, 1e-5f) << k.sway << " " << k.acceleration;
        // The timer takes up the step only in the standstill cases that start from a negative
        // sway.
        EXPECT_NEAR(t->swayTimer, k.expectedTimer, 1e-6f);
    }
}

TEST(Dynamics, BounceEndSplitsTheConsistBeforeAnythingMoves) {
    TrainScene s;
    Train* a = s.vehicle();
    Train* b = s.vehicle(s.define(vehicleDefinition()), 120.0f);
    a->coupleTo(1, b, 0, true);
    Consist* c = a->getConsist();
    c->impactState = -2;
    // Only one side of the joint is marked, yet both couplers must end up free.
    a->couplers[1]->impactContact = 1;
    updateAllConsists(0.1f);
    // The consists are fetched again after the step, because the split leaves each vehicle with
    // its own.
    EXPECT_NE(a->getConsist(), b->getConsist());
    EXPECT_EQ(a->couplers[1]->coupledVehicle, nullptr);
    EXPECT_EQ(b->couplers[0]->coupledVehicle, nullptr);
    EXPECT_EQ(Consist::all().size(), 2u);
}

// A consist running at an open end of the network stops with its leading
// coupler at the end, every part still on the track and its speed 0, and
// can be driven back.
TEST(Dynamics, OpenEndStopsTheConsistOnTheTrack) {
    struct Case {
        float at;       // first vehicle's place, metres from the piece's start
        int direction;  // the vehicles' facing on the piece
        float speed;    // vehicle speed, m/s
        float end;      // where the leading coupler ends up
    } cases[] = {
        {1900.0f, 1, 12.0f, 2000.0f},  // runs towards end 1 up to the piece's end
        {1900.0f, -1, -12.0f, 2000.0f},
        {60.0f, 1, -12.0f, 0.0f},      // backs towards the piece's start
        {60.0f, -1, 12.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.at << " facing " << c.direction << " at " << c.speed);
        TrainScene s;
        const TrainXML* d = s.define(plainDefinition());
        Train* a = s.vehicle(d, c.at, c.direction);
        // Placed one vehicle length of 20 m further on in the facing direction, so that end 0 of b
        // meets end 1 of a for either facing.
        Train* b = s.vehicle(d, c.at + 20.0f * float(c.direction), c.direction);
        a->coupleTo(1, b, 0, true);
        ASSERT_EQ(a->getConsist(), b->getConsist());
        a->setChainSpeed(c.speed, nullptr);
        // 30 s at 12 m/s would cover 360 m, while the leading coupler has at most 100 m ahead of
        // it, so each case reaches the end.
        for (int i = 0; i < 300; i++) updateAllConsists(0.1f);
        for (Train* t : {a, b}) {
            EXPECT_EQ(t->speed, 0.0f);
            for (TrainCoupler* coupler : t->couplers) ASSERT_NE(coupler->trackPosition.track, nullptr);
        }
        // Which coupler leads depends on the case, so the closest of all four is taken.
        float nearest = 1e9f;
        for (Train* t : {a, b})
            for (TrainCoupler* coupler : t->couplers)
                nearest = std::fmin(nearest, std::fabs(coupler->trackPosition.distance - c.end));
        EXPECT_LT(nearest, 0.05f) << "the leading coupler stands at the end";

        // A quarter of 12 m/s with the sign turned is 3 m/s, which gives 3 m in the one-second
        // step below. The speed must also survive that step, so the end no longer holds a consist
        // that is leaving it.
        a->setChainSpeed(-c.speed / 4.0f, nullptr);  // back away from the end
        const float before = a->couplers[0]->trackPosition.distance;
        updateAllConsists(1.0f);
        EXPECT_NEAR(std::fabs(a->couplers[0]->trackPosition.distance - before), 3.0f, 0.01f);
        EXPECT_NE(a->speed, 0.0f);
    }
}
