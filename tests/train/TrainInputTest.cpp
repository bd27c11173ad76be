#include <gtest/gtest.h>

#include "CabFixture.h"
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
