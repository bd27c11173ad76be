/*
 * Steps cabs through time and checks how handles, levers, signs and doors turn into demands on the
 * vehicle. A test switches the cab on, holds a control or writes a notch directly, and calls
 * updateControls through the fixture's step; demands change only in those steps. Expected values
 * come from counting steps of fixed length, so changing a step length means working out the counts
 * again. A cab's result also depends on the vehicle's doors and pantographs and on other cabs that
 * are switched on.
 */
#include <gtest/gtest.h>

#include "CabFixture.h"
#include "fixtures/TempDir.h"

namespace {
// dt is a power of two so that the repeat timers reach 0 exactly.
const float dt = 0.125f;
}

// Notch -7 is full braking and -8, one past the minimum, is the emergency position. The "overhead"
// mode raises the emergency only when the vehicle has a pantograph and it is off the wire; without
// one the handle still reaches -8 but gives just full braking.
TEST(CabUpdate, CombinedNotchedHandleStepsAndReachesEmergency) {
    struct Case {
        uint8_t emergencyMode;  // 1 "true", 2 "overhead"
        bool pantograph;        // one pantograph raised but off the wire
        float brake;
        bool emergency;
    } cases[] = {{1, false, 1.0f, true}, {2, false, 1.0f, false}, {2, true, 1.0f, true}};
    for (const Case& c : cases) {
        CabScene s;
        Train* v = s.vehicle();
        FakePantograph panto;
        panto.locked = 0;
        if (c.pantograph) v->pantographs.push_back(&panto);
        TrainCabDef d = notchedCombined(-7, 4, 0.5f);
        d.throttleEmergency = c.emergencyMode;
        // This wait is added to the normal repeat time: 0.5 + 2.0 = 2.5 s, or 20 steps of 0.125.
        // That is why 19 steps leave the handle at -7 and the next one moves it.
        d.throttleEmergencyDelay = 2.0f;
        TrainCab* cab = s.cab(v, d);
        CabScene::press(cab, CONTROL_TRAIN_SWITCHON);
        CabScene::hold(cab, CONTROL_TRAIN_POWERDOWN);
        CabScene::step(cab, dt);
        EXPECT_EQ(cab->powerNotch, -1);  // at once
        CabScene::step(cab, dt, 4);
        EXPECT_EQ(cab->powerNotch, -2);  // then every 0.5 s
        CabScene::step(cab, dt, 20);
        EXPECT_EQ(cab->powerNotch, -7);  // 3 s after the first step
        EXPECT_EQ(v->emergency, 0);
        EXPECT_FLOAT_EQ(v->primaryBrakeDemand, 1.0f);
        CabScene::step(cab, dt, 19);
        EXPECT_EQ(cab->powerNotch, -7);
        CabScene::step(cab, dt);
        EXPECT_EQ(cab->powerNotch, -8);  // 2.5 s later
        EXPECT_FLOAT_EQ(v->primaryBrakeDemand, c.brake);
        EXPECT_EQ(v->emergency, c.emergency ? 1 : 0) << int(c.emergencyMode) << c.pantograph;
        EXPECT_EQ(v->powerDemand, 0.0f);
        // The scene outlives the local pantograph, so the vehicle's pointer to it has to go first.
        v->pantographs.clear();
    }
}

TEST(CabUpdate, NotchedPowerGivesAccelerationDemandThroughLevers) {
    CabScene s;
    // The definition is changed before the vehicle is made from it, so the vehicle has the new
    // acceleration limit from the start.
    TrainXML* def = const_cast<TrainXML*>(s.define(vehicleDefinition()));
    def->engineMaxAccel = 1.2f;
    Train* v = s.vehicle(def);
    TrainCabDef d = notchedCombined(-7, 4, 0.5f);
    TrainLeverDef lever;
    lever.options.resize(3);
    lever.options[0].dir = -1;
    lever.options[0].maxaccel = 0.5f;
    lever.options[1].dir = 0;
    lever.options[2].power = 0.75f;
    d.levers[0] = lever;
    TrainCab* cab = s.cab(v, d);
    CabScene::press(cab, CONTROL_TRAIN_SWITCHON);
    cab->powerNotch = 2;
    CabScene::step(cab, dt);
    EXPECT_EQ(v->direction, -1);
    // Notch 2 of 4 gives 0.5, the lever option limits that by 0.5, and the engine's 1.2 scales it:
    // 0.3 in all. The power demand is not scaled by the notch and stays at 1.
    EXPECT_FLOAT_EQ(v->accelerationDemand, 0.5f * 0.5f * 1.2f);
    EXPECT_FLOAT_EQ(v->powerDemand, 1.0f);
    EXPECT_FLOAT_EQ(v->primaryBrakeDemand, 0.0f);
    // Changes lever and handle together: the third option gives direction 1, and full braking must
    // cut the power demand whatever the lever says.
    cab->leverPositions[0] = 2;
    cab->powerNotch = -7;
    CabScene::step(cab, dt);
    EXPECT_EQ(v->direction, 1);
    EXPECT_FLOAT_EQ(v->powerDemand, 0.0f);
    EXPECT_FLOAT_EQ(v->primaryBrakeDemand, 1.0f);
    EXPECT_EQ(v->emergency, 0);
}

// The handle moves 1.0 per second, which is 0.125 a step. From 0.25 it needs two steps to neutral,
// waits four there (0.5 s), then takes eight to reach -1. After another eight steps of waiting it
// jumps to -2, the emergency position of a continuous handle.
TEST(CabUpdate, ContinuousHandleWaitsAtNeutralAndFullBraking) {
    CabScene s;
    Train* v = s.vehicle();
    TrainCabDef d;
    d.dir = 1;
    d.throttleCombined = true;
    d.throttleType = 0;
    d.throttleSpeed = d.throttleMax = d.throttleMin = 1.0f;
    d.throttleDelay = 0.5f;
    d.throttleEmergencyDelay = 1.0f;
    d.throttleEmergency = 1;
    TrainCab* cab = s.cab(v, d);
    CabScene::press(cab, CONTROL_TRAIN_SWITCHON);
    cab->powerPosition = 0.25f;
    CabScene::hold(cab, CONTROL_TRAIN_POWERDOWN);
    CabScene::step(cab, dt, 2);
    EXPECT_EQ(cab->powerPosition, 0.0f);
    CabScene::step(cab, dt, 4);  // the 0.5 s wait at 0
    EXPECT_EQ(cab->powerPosition, 0.0f);
    CabScene::step(cab, dt);
    EXPECT_EQ(cab->powerPosition, -0.125f);
    CabScene::step(cab, dt, 7);
    EXPECT_EQ(cab->powerPosition, -1.0f);
    EXPECT_FLOAT_EQ(v->primaryBrakeDemand, 1.0f);
    EXPECT_EQ(v->emergency, 0);
    CabScene::step(cab, dt, 8);  // throttleEmergencyDelay
    EXPECT_EQ(cab->powerPosition, -1.0f);
    CabScene::step(cab, dt);
    EXPECT_EQ(cab->powerPosition, -2.0f);
    EXPECT_EQ(v->emergency, 1);
}

TEST(CabUpdate, KeyMovesLeverOneOptionPerPressAndSignStepsWhileHeld) {
    // The key bindings are written before the cab exists. Key codes in the file are hexadecimal,
    // so "26" answers to keyDown(0x26).
    TempDir dir;
    dir.writeFile("Config/Train.control",
                  "<controls><event key=\"26\" name=\"CONTROL_TRAIN_LEVER1UP\"/>"
                  "<event key=\"27\" name=\"CONTROL_TRAIN_SCROLLSIGN1UP\"/></controls>");
    CabScene s;
    Train* v = s.vehicle();
    TrainCabDef d;
    TrainLeverDef lever;
    lever.options.resize(3);
    d.levers[0] = lever;
    d.scrollSigns[0].integer = true;
    TrainCab* cab = s.cab(v, d);
    CabScene::press(cab, CONTROL_TRAIN_SWITCHON);
    for (int press = 1; press <= 3; ++press) {
        cab->keyDown(0x26);
        CabScene::step(cab, 0.02f, 5);
        // Five updates with the key down still move the lever by one option only. The third press
        // finds it at 2, the last of three options, and leaves it there.
        EXPECT_EQ(cab->leverPositions[0], press < 3 ? press : 2) << press;
        cab->keyUp(0x26);
        CabScene::step(cab, 0.02f);
    }

    // A car body holds the sign value; none here, so watch the overlay and
    // the held time that the step resets.
    cab->keyDown(0x27);
    std::vector<int> steps;
    for (int update = 1; update <= 10; ++update) {
        CabScene::step(cab, 0.02f);
        // The step assigns exactly this value, so comparing floats for equality works. Four
        // updates of 0.02 add 0.08, the first sum to pass 0.075, which gives the spacing of four
        // updates.
        if (cab->controlState(CONTROL_TRAIN_SCROLLSIGN1UP).heldTime == -0.075f) steps.push_back(update);
    }
    // Stepped in the second update, then every fourth.
    EXPECT_EQ(steps, (std::vector<int>{2, 6, 10}));
    EXPECT_EQ(cab->signOverlayTimers[0], 4.0f);
}

// Two cabs switched on in one group conflict, so even full power from one gives no power and full
// braking, though not an emergency. Stepping a alone is enough, as its update sees that b is on.
// Once b is off, notch 4 of 4 counts in full.
TEST(CabUpdate, TwoDriversInOneGroupBrakeAndCutPower) {
    CabScene s;
    Train* v = s.vehicle();
    TrainCab* a = s.cab(v, notchedCombined(-7, 4, 0.5f));
    TrainCab* b = s.cab(v, notchedCombined(-7, 4, 0.5f));
    CabScene::press(a, CONTROL_TRAIN_SWITCHON);
    CabScene::press(b, CONTROL_TRAIN_SWITCHON);
    a->powerNotch = 4;
    CabScene::step(a, dt);
    EXPECT_EQ(v->powerDemand, 0.0f);
    EXPECT_FLOAT_EQ(v->primaryBrakeDemand, 1.0f);
    EXPECT_EQ(v->emergency, 0);
    CabScene::press(b, CONTROL_TRAIN_SWITCHOFF);
    CabScene::step(a, dt);
    EXPECT_EQ(v->powerDemand, 1.0f);
    EXPECT_FLOAT_EQ(v->primaryBrakeDemand, 0.0f);
}

// A summary of 1 means released and 3 means open. Both are given from the cab's side, so with the
// cab facing end 0 the vehicle's open right door appears on the left. An open door cuts power,
// while one that is merely released does not.
TEST(CabUpdate, DoorSummariesAndAutolockInterlock) {
    CabScene s;
    Train* v = s.vehicle();
    FakeDoor left, right;
    v->leftDoors.push_back(&left);
    v->rightDoors.push_back(&right);
    TrainCabDef d = notchedCombined(-7, 4, 0.5f);
    d.dir = -1;  // facing end 0: the vehicle's left is the cab's right
    d.doorProtect = 1;
    d.doorSpeed = 1.0f;
    TrainCab* cab = s.cab(v, d);
    CabScene::press(cab, CONTROL_TRAIN_SWITCHON);
    cab->powerNotch = 2;

    left.state = TRAINDOOR_UNLOCKED;
    right.state = TRAINDOOR_OPEN;
    CabScene::step(cab, dt);
    EXPECT_EQ(cab->doorSummaryLeft, 3);
    EXPECT_EQ(cab->doorSummaryRight, 1);
    EXPECT_EQ(v->powerDemand, 0.0f);  // a door is open

    right.state = TRAINDOOR_LOCKED;
    // Half of doorSpeed, so the released door stays as it is. The limit itself counts: at exactly
    // 1.0 the door closes.
    v->speed = 0.5f;
    CabScene::step(cab, dt);
    EXPECT_EQ(cab->doorSummaryRight, 1);
    EXPECT_EQ(v->powerDemand, 1.0f);  // only released
    EXPECT_EQ(left.closed, 0);
    v->speed = 1.0f;
    CabScene::step(cab, dt);
    EXPECT_EQ(left.closed, 1);  // released doors close at doorSpeed
    // Lifting the interlock does not undo a closing that has already been ordered.
    CabScene::press(cab, CONTROL_TRAIN_BYPASS_DOORS);
    CabScene::step(cab, dt);
    EXPECT_EQ(left.closed, 1);
    v->leftDoors.clear();
    v->rightDoors.clear();
}
