/*
 * Sends train-line signals from one vehicle and checks what arrives at the vehicles coupled to it:
 * which doors answer, how a direction changes its sign, and which signals a coupling lets through.
 * A test builds its own scene, places vehicles 30 m apart where it needs more than one, joins them
 * with coupleTo, calls sendTrainLine, then reads the vehicles' demands or the counters in the fake
 * equipment. The fakes live in the test body and the vehicles hold bare pointers to them, so a
 * test empties those lists before it ends.
 */
#include <gtest/gtest.h>

#include "TrainScene.h"
#include <algorithm>

#include "game/Game.h"

namespace {

// The test owns both doors and the train receives only their addresses, so a Doors object must
// stay in place from fit() until unfit().
struct Doors {
    FakeDoor left, right;
    void fit(Train* t) {
        t->leftDoors = {&left};
        t->rightDoors = {&right};
    }
};

// The fake doors are declared after the scene and so are destroyed before it. Emptying the lists
// first means that no vehicle still points at a dead door when ~TrainScene destroys the vehicles.
void unfit(std::initializer_list<Train*> vehicles) {
    for (Train* t : vehicles) {
        t->leftDoors.clear();
        t->rightDoors.clear();
    }
}

} // namespace

TEST(TrainLine, BackToBackVehicleOpensTheSameSideOfTheTrain) {
    TrainScene s;
    Train* a = s.vehicle();
    Train* b = s.vehicle(s.define(vehicleDefinition()), 130.0f);
    // End 1 meets end 1, so the two vehicles face opposite ways and the left side of a lies along
    // the right side of b.
    a->coupleTo(1, b, 1, true);
    Doors da, db;
    da.fit(a);
    db.fit(b);
    a->sendTrainLine(TRAINLINE_UNLOCK_LEFT, nullptr, nullptr);
    a->sendTrainLine(TRAINLINE_OPEN_LEFT, nullptr, nullptr);
    EXPECT_EQ(da.left.opened, 1);
    EXPECT_EQ(da.left.unlocked, 1);
    EXPECT_EQ(db.right.opened, 1);
    EXPECT_EQ(db.right.unlocked, 1);
    EXPECT_EQ(db.left.opened, 0);
    // Close and lock name no side, so all four doors must count exactly one of each, however the
    // vehicles are turned.
    a->sendTrainLine(TRAINLINE_CLOSE_DOORS, nullptr, nullptr);
    a->sendTrainLine(TRAINLINE_LOCK_DOORS, nullptr, nullptr);
    for (FakeDoor* d : {&da.left, &da.right, &db.left, &db.right}) {
        EXPECT_EQ(d->closed, 1);
        EXPECT_EQ(d->locked, 1);
    }
    unfit({a, b});
}

// Unlike end numbers mean both vehicles face the same way and the value arrives unchanged. Like
// numbers mean one is turned round: 1 sent across 1-1 or 0-0 arrives as -1.
TEST(TrainLine, DirectionFlipsOnlyAcrossSameNumberedEnds) {
    struct Case {
        uint8_t endA, endB;
        int8_t expected;
    } cases[] = {{1, 0, 1}, {0, 1, 1}, {1, 1, -1}, {0, 0, -1}};
    for (const Case& k : cases) {
        TrainScene s;
        Train* a = s.vehicle();
        Train* b = s.vehicle(s.define(vehicleDefinition()), 130.0f);
        a->coupleTo(k.endA, b, k.endB, true);
        int8_t forward = 1;
        a->sendTrainLine(TRAINLINE_DIRECTION, &forward, nullptr);
        EXPECT_EQ(a->direction, 1);
        EXPECT_EQ(b->direction, k.expected) << int(k.endA) << "-" << int(k.endB);
    }
}

TEST(TrainLine, WhatCrossesANonElectricCoupling) {
    struct Case {
        int signal;
        bool pipeBrake;
        bool crosses;
    } cases[] = {
        {TRAINLINE_PIPE_BRAKE, false, true},     {TRAINLINE_SCROLLSIGN1, false, true},
        {TRAINLINE_SCROLLSIGN3, false, true},    {TRAINLINE_PRIMARY_BRAKE, false, false},
        {TRAINLINE_POWER, false, false},         {TRAINLINE_CAB_ACTIVE, false, false},
        {TRAINLINE_CAB_ACTIVE, true, true},
    };
    for (const Case& k : cases) {
        TrainScene s;
        auto d = vehicleDefinition();
        // Only the sending vehicle gets the pipe brake; b keeps the default. That alone decides
        // whether the cab-active signal crosses, as the last two rows show.
        if (k.pipeBrake) d->airBrakeType = TRAINAIRBRAKE_PIPE;
        Train* a = s.vehicle(s.define(std::move(d)));
        Train* b = s.vehicle(s.define(vehicleDefinition()), 130.0f);
        a->coupleTo(1, b, 0, false);
        ASSERT_EQ(a->couplers[1]->signalMask, 0u);
        ASSERT_FALSE(b->cars.empty());
        TrainCar& car = *b->cars[0];
        // The demands start at 1, so a reading of 0.25 can only come from the signal. 0.25 has an
        // exact float form, which makes the == comparisons below reliable.
        b->primaryBrakeDemand = 1.0f;
        b->pipeBrakeDemand = 1.0f;
        b->powerDemand = 1.0f;
        float value = 0.25f;
        bool yes = true;
        // The payload's type depends on the signal: a bool for cab active, a float for the others
        // here. The cast is needed because bool* and float* have no common type in a conditional
        // expression.
        a->sendTrainLine(k.signal, k.signal == TRAINLINE_CAB_ACTIVE ? (const void*)&yes : &value, nullptr);
        bool arrived = false;
        switch (k.signal) {
        case TRAINLINE_PIPE_BRAKE: arrived = b->pipeBrakeDemand == 0.25f; break;
        case TRAINLINE_SCROLLSIGN1: arrived = car.scrollSigns[0] == 0.25f; break;
        case TRAINLINE_SCROLLSIGN3: arrived = car.scrollSigns[2] == 0.25f; break;
        case TRAINLINE_PRIMARY_BRAKE: arrived = b->primaryBrakeDemand == 0.25f; break;
        case TRAINLINE_POWER: arrived = b->powerDemand == 0.25f; break;
        case TRAINLINE_CAB_ACTIVE: arrived = b->cabActive == 1; break;
        }
        EXPECT_EQ(arrived, k.crosses) << k.signal << " pipe " << k.pipeBrake;
    }
}

TEST(TrainLine, PassesSignalByMaskBits) {
    // Signals 3, 5, 19, 20 and 21 stand in every row, so they pass under each of these masks. The
    // rest of a row is what its bit adds, for example 0, 1 and 2 for power.
    struct Case {
        uint32_t mask;
        std::vector<int> passing;
    } cases[] = {
        {TRAINCOUPLER_SHOES, {3, 5, 15, 16, 19, 20, 21}},
        {TRAINCOUPLER_PANTOGRAPHS, {3, 5, 17, 18, 19, 20, 21}},
        {TRAINCOUPLER_DOORS, {3, 5, 9, 10, 11, 12, 13, 14, 19, 20, 21}},
        {TRAINCOUPLER_POWER, {0, 1, 2, 3, 5, 19, 20, 21}},
        {TRAINCOUPLER_BRAKES, {3, 4, 5, 6, 7, 8, 19, 20, 21}},
    };
    TrainScene s;
    Train* t = s.vehicle();
    for (const Case& k : cases) {
        t->couplers[0]->signalMask = k.mask;
        // The range runs past both ends of the listed numbers: -1, 22 and 23 must pass under none
        // of the masks.
        for (int signal = -1; signal <= 23; ++signal) {
            bool expected = std::find(k.passing.begin(), k.passing.end(), signal) != k.passing.end();
            EXPECT_EQ(t->couplers[0]->passesSignal(signal), expected) << k.mask << " " << signal;
        }
    }
}

TEST(TrainLine, ArcadeBrakeReleaseAndRealisticNoEffect) {
    TrainScene s;
    Train* t = s.vehicle();
    bool yes = true, no = false;
    t->sendTrainLine(TRAINLINE_BRAKE_RELEASE, &yes, nullptr);
    EXPECT_EQ(t->primaryBrakeDemand, 1.0f);
    // Outside arcade mode the release left the demand at 1. In arcade mode a true value takes all
    // three demands to 0 and clears the emergency, and a false value brings their sum to 3.
    arcadeMode = 1;
    t->emergency = 1;
    t->sendTrainLine(TRAINLINE_BRAKE_RELEASE, &yes, nullptr);
    EXPECT_EQ(t->primaryBrakeDemand + t->secondaryBrakeDemand + t->pipeBrakeDemand, 0.0f);
    EXPECT_EQ(t->emergency, 0);
    t->sendTrainLine(TRAINLINE_BRAKE_RELEASE, &no, nullptr);
    EXPECT_EQ(t->primaryBrakeDemand + t->secondaryBrakeDemand + t->pipeBrakeDemand, 3.0f);
    // arcadeMode is a global, so it has to be put back for the tests that follow. A failed EXPECT
    // does not leave the test, so this line is still reached.
    arcadeMode = 0;
}

TEST(TrainLine, ReachesEveryVehicleOfAChainOnce) {
    TrainScene s;
    std::vector<Train*> chain;
    for (int i = 0; i < 5; ++i) chain.push_back(s.vehicle(s.define(vehicleDefinition()), 100.0f + 30.0f * i));
    // alternate the facing so that both kinds of coupling occur
    chain[0]->coupleTo(1, chain[1], 0, true);
    // This coupling and the next turn vehicle 2 round against the other four, so a signal sent
    // from it crosses a like-numbered coupling in both directions.
    chain[1]->coupleTo(1, chain[2], 1, true);
    chain[2]->coupleTo(0, chain[3], 0, true);
    chain[3]->coupleTo(1, chain[4], 0, true);
    std::vector<Doors> doors(5);
    for (int i = 0; i < 5; ++i) doors[i].fit(chain[i]);
    // Sending from the middle makes the signal travel both ways. The lock counter would show 2 if
    // a vehicle were visited twice, which the brake demand alone could not reveal.
    chain[2]->sendTrainLine(TRAINLINE_LOCK_DOORS, nullptr, nullptr);
    float brake = 0.4f;
    chain[2]->sendTrainLine(TRAINLINE_PRIMARY_BRAKE, &brake, nullptr);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(doors[i].left.locked, 1) << i;
        EXPECT_EQ(chain[i]->primaryBrakeDemand, 0.4f) << i;
    }
    unfit({chain[0], chain[1], chain[2], chain[3], chain[4]});
}

TEST(TrainLine, PantographsAndShoes) {
    TrainScene s;
    Train* a = s.vehicle();
    Train* b = s.vehicle(s.define(vehicleDefinition()), 130.0f);
    a->coupleTo(1, b, 0, true);
    FakePantograph pa, pb;
    a->pantographs = {&pa};
    b->pantographs = {&pb};
    a->sendTrainLine(TRAINLINE_PANTOGRAPHS_RAISE, nullptr, nullptr);
    // Raising the fake only counts, so contact is set by hand here. It can then become false only
    // if the lower signal reaches this pantograph.
    pa.contact = true;
    a->sendTrainLine(TRAINLINE_PANTOGRAPHS_LOWER, nullptr, nullptr);
    EXPECT_EQ(pa.raised + pb.raised, 2);
    EXPECT_EQ(pa.lowered + pb.lowered, 2);
    EXPECT_FALSE(pa.contact);
    a->pantographs.clear();
    b->pantographs.clear();
}
