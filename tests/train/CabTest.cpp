/*
 * Checks how a cab starts out and how single control presses change it, its vehicle and its
 * consist. Each test builds a vehicle with one or more cabs, sends presses through the fixture and
 * reads the fields that result; effects that take time also need updateControls or update to be
 * called. Cabs on one vehicle share its lights, demands and cabActive flag, so several tests look
 * at what one cab does while another is on.
 */
#include <gtest/gtest.h>

#include "CabFixture.h"

// The defaults in the definition are indexes: system 1 of two and option 2 of three become the
// cab's starting state. Without any system the index is 0xFFFF and protection is disabled, so the
// pass-signal press must leave everything alone.
TEST(Cab, ConstructionSetsProtectionAndLeverDefaults) {
    CabScene s;
    Train* v = s.vehicle();
    TrainCabDef withAtp;
    withAtp.atpSystems.resize(2);
    withAtp.atpDefault = 1;
    TrainLeverDef lever;
    lever.options.resize(3);
    lever.defaultPosition = 2;
    withAtp.levers[1] = lever;
    TrainCab* a = s.cab(v, withAtp);
    EXPECT_EQ(a->atp.system, 1);
    EXPECT_EQ(a->atp.enabled, 1);
    EXPECT_EQ(a->leverPositions[1], 2);
    EXPECT_FALSE(a->isSwitchedOn());
    EXPECT_EQ(a->doorInterlock, 1);

    TrainCab* b = s.cab(v);
    EXPECT_EQ(b->atp.system, 0xFFFF);
    EXPECT_EQ(b->atp.enabled, 0);
    // Protection controls do nothing without a system.
    CabScene::press(b, CONTROL_TRAIN_SWITCHON);
    CabScene::press(b, CONTROL_TRAIN_PASSSIGNAL);
    EXPECT_EQ(b->atp.pass, 0);
    EXPECT_EQ(b->currentAtpCode(), nullptr);
}

// lightMode is 1 or 2 for one side and 3 for both. A cab facing the other way swaps the sides,
// since the mode belongs to the vehicle. A press for a mode already showing clears it, and a press
// for another replaces it: left from 3 gives 1, not 0.
TEST(Cab, TurnAndHazardSignalsToggleLightMode) {
    struct Case {
        int8_t dir;
        int control;
        uint8_t start;
        uint8_t first, second;
    } cases[] = {{1, CONTROL_TRAIN_TURNSIGNALLEFT, 0, 1, 0},  {-1, CONTROL_TRAIN_TURNSIGNALLEFT, 0, 2, 0},
                 {1, CONTROL_TRAIN_TURNSIGNALRIGHT, 0, 2, 0}, {-1, CONTROL_TRAIN_TURNSIGNALRIGHT, 0, 1, 0},
                 {1, CONTROL_TRAIN_ALARMSIGNAL, 1, 3, 0},     {1, CONTROL_TRAIN_TURNSIGNALLEFT, 3, 1, 0}};
    for (const Case& c : cases) {
        CabScene s;
        Train* v = s.vehicle();
        TrainCabDef d;
        d.dir = c.dir;
        TrainCab* cab = s.cab(v, d);
        v->lightMode = c.start;
        CabScene::press(cab, c.control);
        EXPECT_EQ(v->lightMode, c.first) << int(c.dir) << " " << c.control;
        CabScene::press(cab, c.control);
        EXPECT_EQ(v->lightMode, c.second) << int(c.dir) << " " << c.control;
    }
}

TEST(Cab, SwitchingSendsCabActiveOnlyForFirstAndLastCab) {
    CabScene s;
    Train* v = s.vehicle();
    TrainCab* a = s.cab(v);
    TrainCab* b = s.cab(v);
    CabScene::press(a, CONTROL_TRAIN_SWITCHOFF);  // already off: nothing
    EXPECT_EQ(v->cabActive, 0);
    CabScene::press(a, CONTROL_TRAIN_SWITCHON);
    EXPECT_EQ(v->cabActive, 1);
    // Cleared by hand so that a second signal would show: if b's switch-on sent one, the flag
    // would be 1 again. It is set back to 1 further down to catch a wrong switch-off in the same
    // way.
    v->cabActive = 0;
    CabScene::press(b, CONTROL_TRAIN_SWITCHON);  // second cab: no signals
    EXPECT_EQ(v->cabActive, 0);
    v->cabActive = 1;
    v->powerDemand = 5;
    CabScene::press(a, CONTROL_TRAIN_SWITCHOFF);  // one still on
    EXPECT_EQ(v->cabActive, 1);
    // The power demand drops as soon as a cab goes off, even though the other one is still on.
    EXPECT_EQ(v->powerDemand, 0.0f);
    CabScene::press(b, CONTROL_TRAIN_SWITCHOFF);
    EXPECT_EQ(v->cabActive, 0);
    EXPECT_FALSE(b->isSwitchedOn());
}

TEST(Cab, DoorsCloseNeedsCloseModeAndSwitchedOnCab) {
    CabScene s;
    Train* v = s.vehicle();
    FakeDoor door;
    v->leftDoors.push_back(&door);
    TrainCabDef d;
    TrainCab* none = s.cab(v, d);
    CabScene::press(none, CONTROL_TRAIN_SWITCHON);
    CabScene::press(none, CONTROL_TRAIN_DOORSCLOSE);
    EXPECT_EQ(door.locked, 0);
    EXPECT_EQ(v->member->consist->doorAlertRequest, 0);

    d.doorClose = 3;
    // Locking happens on the press and closing follows after this delay: 0.3 s is too early, 0.6 s
    // is past it.
    d.doorCloseTime = 0.5f;
    TrainCab* cab = s.cab(v, d);
    CabScene::press(cab, CONTROL_TRAIN_DOORSCLOSE);  // switched off
    EXPECT_EQ(door.locked, 0);
    CabScene::press(cab, CONTROL_TRAIN_SWITCHON);
    CabScene::press(cab, CONTROL_TRAIN_DOORSCLOSE);
    EXPECT_EQ(door.locked, 1);
    EXPECT_EQ(v->member->consist->doorAlertRequest, 1);
    CabScene::step(cab, 0.3f);
    EXPECT_EQ(door.closed, 0);
    CabScene::step(cab, 0.3f);
    EXPECT_EQ(door.closed, 1);
    // The vehicle holds a pointer to the local door, which is destroyed before the scene.
    v->leftDoors.clear();
}

TEST(Cab, SwitchedOffCabShowsTailLightsUntilCoupled) {
    CabScene s;
    Train* a = s.vehicle(10000.0f, 3);
    TrainCabDef d;
    d.autoCoupler = 1;
    TrainCab* cab = s.cab(a, d);
    cab->update(0.1f);
    EXPECT_EQ(cab->tailLightOn, 1);
    EXPECT_EQ(cab->headLightOn, 0);
    Train* b = s.vehicle(s.define(vehicleDefinition()), 120.0f);
    // Coupled at end 1, the end where this cab works, so there is no longer a free end to mark
    // with tail lights.
    a->coupleTo(1, b, 0, true);
    cab->update(0.1f);
    EXPECT_EQ(cab->tailLightOn, 0);
    CabScene::press(cab, CONTROL_TRAIN_SWITCHON);
    cab->update(0.1f);
    EXPECT_EQ(cab->headLightOn, 1);
    a->couplers[1]->decouple();
}

// Showing the overlay lasts 4 seconds from the setter, and the bypass press flips the door
// interlock from its starting 1 to 0.
TEST(Cab, ScrollSignSetterShowsOverlayAndBypassesToggle) {
    CabScene s;
    Train* v = s.vehicle();
    TrainCab* cab = s.cab(v);
    cab->setScrollSign(1, 7.0f);
    EXPECT_EQ(cab->signOverlayTimers[1], 4.0f);
    CabScene::press(cab, CONTROL_TRAIN_BYPASS_DOORS);
    EXPECT_EQ(cab->doorInterlock, 0);
    CabScene::press(cab, CONTROL_TRAIN_AICONTROL);
    EXPECT_FALSE(cab->isDriverActive());  // no autoCoupler: the automatic driver cannot start
}
