#include <gtest/gtest.h>

#include <list>
#include <string>

#include "CabFixture.h"
#include "DriverScene.h"
#include "fixtures/TempDir.h"

TEST(TrainInput, ControlNamesAreExactAndCaseSensitive) {
    struct Case {
        const char* name;
        int id;
    } cases[] = {{"CONTROL_TRAIN_POWERUP", 0},        {"CONTROL_TRAIN_POWERDOWN", 1},
                 {"CONTROL_TRAIN_SWITCHON", 6},       {"CONTROL_TRAIN_SCROLLSIGN3DOWN", 42},
                 {"CONTROL_TRAIN_BYPASS_PANTO", 53},  {"control_train_powerup", -1},
                 {"CONTROL_TRAIN__POWERUP", -1},      {"CONTROL_TRAIN_POWERUP ", -1},
                 {"", -1}};
    TrainCab cab;
    for (const Case& c : cases) EXPECT_EQ(cab.controlIndex(c.name), c.id) << c.name;
}

TEST(TrainInput, UnknownBindingIsSkippedAndSwitchedOffCabHearsOnlyAlwaysAvailable) {
    TempDir dir;
    dir.writeFile("Config/Train.control",
                  "<controls><event key=\"41\" name=\"CONTROL_TRAIN_switchon\"/>"
                  "<event key=\"53\" name=\"CONTROL_TRAIN_SWITCHON\" alwaysavailable=\"true\"/>"
                  "<event key=\"26\" name=\"CONTROL_TRAIN_POWERUP\"/></controls>");
    CabScene s;
    Train* v = s.vehicle();
    testing::internal::CaptureStdout();
    TrainCab* cab = s.cab(v, notchedCombined(-7, 4, 0.5f));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Unknown control - CONTROL_TRAIN_switchon\n");
    ASSERT_EQ(cab->bindings.size(), 2u);

    cab->keyDown(0x26);  // power up while switched off: ignored
    CabScene::step(cab, 0.1f);
    EXPECT_EQ(cab->powerNotch, 0);
    cab->keyUp(0x26);
    cab->keyDown(0x53);
    CabScene::step(cab, 0.1f);
    EXPECT_TRUE(cab->isSwitchedOn());
    cab->keyUp(0x53);
    cab->keyDown(0x26);
    CabScene::step(cab, 0.1f);
    EXPECT_EQ(cab->powerNotch, 1);
}

// E in one cab while the automatic driver drives the train from another:
// two cabs on would hold the brakes of the whole train and it would stand
// for good, so the keys leave the cab off and the status line says why (A
// too). With the other cab driven by hand, E switches the cab on as ever;
// the automatic driver's own switch-on is not the keys'.
TEST(TrainInput, TheKeysSwitchNoCabOnWhileTheAutomaticDriverDrivesFromAnother) {
    TempDir dir;
    dir.writeFile("Config/Train.control",
                  "<controls><event key=\"45\" name=\"CONTROL_TRAIN_SWITCHON\" alwaysavailable=\"true\"/>"
                  "<event key=\"41\" name=\"CONTROL_TRAIN_AICONTROL\" alwaysavailable=\"true\"/></controls>");
    DriverScene s;
    Train* v = s.train();
    RecordingCab* front = s.cab(v, driverCab(1));
    RecordingCab* back = s.cab(v, driverCab(0));
    DriverScene::switchOn(back);
    back->triggerControl(CONTROL_TRAIN_AICONTROL, true, true, false, 0);
    ASSERT_TRUE(back->isDriverActive());
    std::list<TrainCoupler*> decouple;
    auto key = [&](uint16_t k) {
        front->keyDown(k);
        front->updateControls(0.1f, decouple);
        front->keyUp(k);
        front->updateControls(0.1f, decouple);
    };
    const std::string why = "Controls off: the automatic driver drives this train from the cab at the other end";
    for (uint16_t k : {uint16_t(0x45), uint16_t(0x41)}) {
        key(k);
        EXPECT_FALSE(front->isSwitchedOn()) << k;
        EXPECT_FALSE(front->isDriverActive()) << k;
        EXPECT_EQ(std::string(front->getStatusText().c_str()), why) << k;
    }

    back->triggerControl(CONTROL_TRAIN_AICONTROL, true, true, false, 0);  // taken back by hand
    ASSERT_FALSE(back->isDriverActive());
    EXPECT_EQ(std::string(front->getStatusText().c_str()), "Controls off") << "no longer so";
    key(0x45);
    EXPECT_TRUE(front->isSwitchedOn()) << "beside a cab driven by hand";
    EXPECT_EQ(std::string(front->getStatusText().c_str()).find("Controls off"), std::string::npos);

    front->triggerControl(CONTROL_TRAIN_SWITCHOFF, true, true, false, 0);
    back->triggerControl(CONTROL_TRAIN_AICONTROL, true, true, false, 0);
    DriverScene::switchOn(front);
    EXPECT_TRUE(front->isSwitchedOn()) << "not by the keys";
}
