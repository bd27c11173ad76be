/*
 * Exercises the brakes, air supply and driving forces of a single vehicle. A test fills in a
 * definition, creates the vehicle from it and sets demands, levels or speed by hand. Then
 * updateControls moves the levels and pressures towards their targets over a time step, and
 * computeForces turns levels and speed into forces. Expected values are small hand calculations,
 * so changing a definition value usually means working out the result again.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "TrainScene.h"
#include "game/Game.h"

namespace {

struct Brakes : ::testing::Test {
    TrainScene s;
    std::list<TrainCoupler*> requests;
    // The mode is a global that outlives the fixture, and one test leaves it at 1; without the
    // reset later tests would run in that mode.
    void TearDown() override { arcadeMode = 0; }

    // A vehicle whose cab-active signal is set, so its demands are its own.
    Train* vehicle(std::unique_ptr<TrainXML> d) {
        // The definition is moved away here, so a test has to fill in its fields before calling
        // this and cannot use its own pointer afterwards.
        Train* t = s.vehicle(s.define(std::move(d)));
        t->cabActive = 1;
        return t;
    }
};

} // namespace

TEST_F(Brakes, AirBrakeRampsAndRequestsTheReleaseSoundAfterOneSecond) {
    auto d = vehicleDefinition();
    d->primaryBraking = TRAINBRAKING_AIR;
    d->airBrakeTimer = 2.0f;
    Train* t = vehicle(std::move(d));
    t->primaryBrakeDemand = 1.0f;
    t->updateControls(1.5f, requests);  // held: release timer 1 -> 2.5
    EXPECT_FLOAT_EQ(t->airReleaseTimer, 2.5f);
    t->primaryBrakeDemand = 0.0f;
    t->secondaryBrakeDemand = 0.0f;
    // Half a second of a 2 s timer moves the level by 0.25, from 1 to 0.75. The brake was held
    // long enough before, so the start of this release asks for the sound; the next step, with the
    // timer back at 0, does not.
    t->updateControls(0.5f, requests);
    EXPECT_FLOAT_EQ(t->airBrakeLevel, 0.75f);
    EXPECT_EQ(t->getConsist()->airReleaseRequest, 1);
    EXPECT_EQ(t->airReleaseTimer, 0.0f);  // stops counting until the level settles
    t->getConsist()->airReleaseRequest = 0;
    t->updateControls(0.5f, requests);
    EXPECT_EQ(t->getConsist()->airReleaseRequest, 0);
}

TEST_F(Brakes, StopSpeedScalesTheAirTarget) {
    struct Case {
        float speed, expected;
    } cases[] = {{0.5f, 0.6f}, {2.0f, 1.0f}};
    for (const Case& k : cases) {
        auto d = vehicleDefinition();
        d->primaryBraking = TRAINBRAKING_AIR;
        d->airBrakeTimer = 0.1f;
        d->airBrakeStopSpeed = 1.0f;
        d->airBrakeStopForce = 0.6f;
        Train* t = vehicle(std::move(d));
        t->airBrakeLevel = 0.0f;
        t->speed = k.speed;
        // One second against a timer of 0.1 s is ten times the full stroke, so the level lands on
        // its target in one call. Below the stop speed of 1 that target is 0.6, above it the full
        // 1.
        t->updateControls(1.0f, requests);
        EXPECT_FLOAT_EQ(t->airBrakeLevel, k.expected) << k.speed;
    }
}

TEST_F(Brakes, BlendedBrakeSwapsAtTheBlendSpeed) {
    auto d = vehicleDefinition();
    d->primaryBraking = TRAINBRAKING_BLENDED;
    d->airBrakeTimer = 1.0f;
    d->dynBrakeTimer = 1.0f;
    d->blendSpeed = 3.0f;
    d->powerSupplies.push_back(TrainPowerDef{TRAINPOWER_DIESELELECTRIC, 0, 0, 1.0f, 0, 0});
    Train* t = vehicle(std::move(d));
    t->computeForces(0.0f);  // supply available
    t->airBrakeLevel = 1.0f;
    t->dynamicBrakeLevel = 0.0f;
    t->primaryBrakeDemand = 1.0f;
    t->secondaryBrakeDemand = 0.0f;
    t->speed = 10.0f;
    t->updateControls(0.25f, requests);
    EXPECT_FLOAT_EQ(t->dynamicBrakeLevel, 0.25f);
    EXPECT_FLOAT_EQ(t->airBrakeLevel, 0.75f);
    // Below the blend speed the air takes over; the dynamic part fades once
    // the air brake has reached its target.
    t->speed = 2.0f;
    // Both changes happen in this one call: the air rises from 0.75 to its target 1, and the
    // dynamic part already reacts to that and drops from 0.25 to 0.
    t->updateControls(0.25f, requests);
    EXPECT_FLOAT_EQ(t->airBrakeLevel, 1.0f);
    EXPECT_FLOAT_EQ(t->dynamicBrakeLevel, 0.0f);
}

TEST_F(Brakes, CabActiveSignalDecidesTheBrakeDemands) {
    struct Case {
        uint8_t arcade;
        bool activeCab;
        float expected;
    } cases[] = {{0, true, 1.0f}, {0, false, 1.0f}, {1, true, 0.0f}, {1, false, 1.0f}};
    // The signal is 0 in all four cases. Demands start at 0.5 so that both outcomes differ from an
    // untouched value: arcade mode with an active cab releases everything and clears the
    // emergency, the other three apply full brakes.
    for (const Case& k : cases) {
        arcadeMode = k.arcade;
        Train* t = s.vehicle();
        FakeCab cab(t, true, 0);
        if (k.activeCab) t->member->addActiveCab(&cab);
        t->cabActive = 0;
        t->primaryBrakeDemand = t->secondaryBrakeDemand = t->pipeBrakeDemand = 0.5f;
        t->emergency = 1;
        t->updateControls(0.1f, requests);
        for (float v : {t->primaryBrakeDemand, t->secondaryBrakeDemand, t->pipeBrakeDemand})
            EXPECT_EQ(v, k.expected) << int(k.arcade) << k.activeCab;
        EXPECT_EQ(t->emergency, k.expected == 0.0f ? 0 : 1);
        t->member->removeActiveCab(&cab);
    }
}

TEST_F(Brakes, ZeroTimersReachTheirTargetsWithoutNaN) {
    auto d = vehicleDefinition();
    d->primaryBraking = TRAINBRAKING_BLENDED;
    d->secondaryBraking = TRAINBRAKING_DYNAMIC;
    d->airBrakeType = TRAINAIRBRAKE_PIPE;
    d->compressorSpeed = 1.0f;     // guards above 0, volumes 0
    d->brakePipePressure = 5.0f;
    d->brakeReservoirVolume = 1.0f;
    Train* t = vehicle(std::move(d));
    t->powerDemand = 0.7f;
    t->emergency = 1;
    t->primaryBrakeDemand = 0.3f;
    t->secondaryBrakeDemand = 0.3f;
    t->pipeBrakeDemand = 0.3f;
    t->updateControls(0.1f, requests);
    // With a zero timer there is no ramp to divide by, so the level takes its demand within a
    // single 0.1 s step.
    EXPECT_FLOAT_EQ(t->powerLevel, 0.7f);
    EXPECT_FLOAT_EQ(t->trackBrakeLevel, 1.0f);
    for (float v : {t->airBrakeLevel, t->dynamicBrakeLevel, t->mainReservoir, t->brakePipe, t->brakeReservoir,
                    t->brakeCylinder})
        EXPECT_FALSE(std::isnan(v) || std::isinf(v));
}

TEST_F(Brakes, AirSupplyChain) {
    auto d = vehicleDefinition();
    d->compressorSpeed = 2.0f;
    d->mainReservoirPressureMin = 7.0f;
    d->mainReservoirPressureMax = 9.0f;
    d->mainReservoirSpeed = 4.0f;
    d->mainReservoirVolume = 2.0f;
    d->brakePipePressure = 5.0f;
    d->brakePipeVolume = 1.0f;
    d->brakePipeSpeed = 2.0f;
    d->brakeReservoirVolume = 1.0f;
    d->brakeReservoirSpeed = 1.0f;
    d->brakeCylinderVolume = 0.5f;
    Train* t = vehicle(std::move(d));
    // compressor starts at or below the minimum and stops at the maximum
    t->mainReservoir = 8.5f;
    t->brakePipe = 5.0f;
    t->brakeReservoir = 5.0f;
    t->updateControls(0.1f, requests);
    EXPECT_EQ(t->compressorRunning, 0);
    t->mainReservoir = 7.0f;
    // Half a second at compressor speed 2 adds 1, from 7 to 8. Between the limits the compressor
    // keeps its state: off at 8.5 above, but still running from 8 up to 9 in the next step.
    t->updateControls(0.5f, requests);
    EXPECT_EQ(t->compressorRunning, 1);
    EXPECT_FLOAT_EQ(t->mainReservoir, 8.0f);
    t->updateControls(0.5f, requests);
    EXPECT_EQ(t->compressorRunning, 0);
    // pipe charging: flow = min((9 - 4) * 0.5, 0.5 * 4) = 2; distributor applies
    t->mainReservoir = 9.0f;
    t->brakePipe = 4.0f;
    t->brakeReservoir = 5.0f;
    t->brakeCylinder = 0.0f;
    // Volumes turn the flow of 2 into pressure: the main reservoir of volume 2 loses 1, the pipe
    // of volume 1 gains 2 and reaches 6. Half the difference then levels pipe and brake reservoir
    // at 5.5, as their volumes are equal.
    t->updateControls(0.5f, requests);
    EXPECT_FLOAT_EQ(t->mainReservoir, 8.0f);
    // pipe 6 is now above the reservoir 5: flow = min(0.5, 1) = 0.5
    EXPECT_FLOAT_EQ(t->brakeReservoir, 5.5f);
    EXPECT_FLOAT_EQ(t->brakePipe, 5.5f);
}

TEST_F(Brakes, SupplyDecidesTraction) {
    struct Case {
        uint32_t supply;
        bool pantographContact;
        float expectedForce;
        float expectedLevel;
    } cases[] = {
        {TRAINPOWER_ELECTRIC, false, 0.0f, 0.0f},
        {TRAINPOWER_ELECTRIC, true, 500.0f, 0.5f},
        {TRAINPOWER_DIESELELECTRIC, false, 500.0f, 0.5f},
    };
    // The force is 2 * 0.5 * 2000 / 4 = 500 when the supply is usable. Electric supply needs a
    // pantograph in contact; without it computeForces also sets the power level back to 0.
    // Diesel-electric supply works without contact.
    for (const Case& k : cases) {
        auto d = vehicleDefinition();
        d->engineType = TRAINENGINE_ELECTRIC;
        d->enginePower = 2.0f;
        d->powerSupplies.push_back(TrainPowerDef{k.supply, 0, 0, 2000.0f, 0, 0});
        Train* t = vehicle(std::move(d));
        FakePantograph pan;
        pan.contact = k.pantographContact;
        t->pantographs.push_back(&pan);
        t->direction = 1;
        t->powerLevel = 0.5f;
        t->speed = 4.0f;  // divisor 4
        t->computeForces(0.0f);
        EXPECT_FLOAT_EQ(t->tractionForce, k.expectedForce);
        EXPECT_FLOAT_EQ(t->powerLevel, k.expectedLevel);
        t->pantographs.clear();
    }
}

TEST_F(Brakes, AirDragIsShieldedAtACoupledEnd) {
    auto d = vehicleDefinition();
    d->resistanceSurfaceFront = 2.0f;
    d->resistanceAirFront = 0.5f;
    d->resistanceSurfaceBack = 1.0f;
    d->resistanceAirBack = 1.0f;
    d->trackBrakeForce = 100.0f;
    Train* t = vehicle(std::move(d));
    t->trackBrakeLevel = 0.0f;
    t->speed = 10.0f;
    t->computeForces(0.0f);
    // The leading end counts: 0.5 * 1.29 * 10 * 10 * (2 * 0.5) = 64.5, and the back gives the same
    // product 1 * 1 in reverse. Coupling end 1 cuts this to a fifth, 12.9.
    EXPECT_FLOAT_EQ(t->resistanceForce, 64.5f);
    t->speed = -10.0f;
    t->computeForces(0.0f);
    EXPECT_FLOAT_EQ(t->resistanceForce, 64.5f);
    Train* other = s.vehicle(s.define(vehicleDefinition()), 130.0f);
    t->coupleTo(1, other, 0, true);
    t->speed = 10.0f;
    t->trackBrakeLevel = 0.5f;  // the track brake adds resistance
    t->computeForces(0.0f);
    EXPECT_FLOAT_EQ(t->resistanceForce, 12.9f + 50.0f);
    t->speed = 0.0f;
    t->trackBrakeLevel = 0.0f;
    t->computeForces(0.0f);
    EXPECT_EQ(t->resistanceForce, 0.0f);
}

TEST_F(Brakes, DynamicBrakeForceIsCappedAndGivesTheLimit) {
    auto d = vehicleDefinition();
    d->dynBrakePower = 8000.0f;
    d->dynBrakeMaxForce = 3000.0f;
    d->dynBrakeMaxDecel = 1.2f;
    d->airBrakeForce = 400.0f;
    Train* t = vehicle(std::move(d));
    t->dynamicBrakeLevel = 0.5f;
    t->airBrakeLevel = 0.25f;
    t->speed = 0.5f;  // divisor 1
    t->computeForces(0.0f);
    // 8000 * 0.5 / 1 = 4000 is cut to 3000, a cap that does not shrink with the level, whereas the
    // deceleration limit does: 1.2 * 0.5 = 0.6. At speed 4 the force is 4000 / 4 = 1000, below the
    // cap.
    EXPECT_FLOAT_EQ(t->dynamicBrakeForce, 3000.0f);
    EXPECT_FLOAT_EQ(t->dynamicDecelerationLimit, 0.6f);
    EXPECT_FLOAT_EQ(t->airBrakeForce, 100.0f);
    t->speed = 4.0f;
    t->computeForces(0.0f);
    EXPECT_FLOAT_EQ(t->dynamicBrakeForce, 1000.0f);
}
