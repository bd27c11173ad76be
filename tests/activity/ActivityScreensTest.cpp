// The duty screen, a timetables screen and a yard board loaded with an
// activity and driven through the mode: close boxes hide the shown screen,
// presses reach the screens in the mode's order.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "activity/Activity.h"
#include "activity/PlayerDutyScreen.h"
#include "activity/TimetablesScreen.h"
#include "activity/YardControlScreen.h"
#include "fixtures/TempDir.h"
#include "fixtures/DoubleClickChecks.h"
#include "foundation/PackIndex.h"
#include "game/Game.h"
#include "foundation/InputControl.h"
#include "render/RenderEngine.h"
#include "scene/World.h"

namespace {

// Runs a whole activity mode without a window. The fixture writes a style file, a yard file and an
// activity file into a temporary folder, builds a world and the mode from them, and the tests then
// send presses and moves at pixel positions. No test here draws; results are read from the
// returned flags, the shown-panel pointers and the duty screen's selection and slide. The input
// focus and the pack index outlive a single test, so SetUp and TearDown both reset them.
class QuietEngine : public Render::RenderEngine {
public:
    QuietEngine() : RenderEngine(NoWindow{}, nullptr) {
        // The expected positions depend on this size: a 400 by 200 yard board centred at (500,
        // 450) spans x 300 to 700 and y 350 to 550.
        settings.width = 1000;
        settings.height = 900;
    }
};

class ActivityScreensTest : public ::testing::Test {
protected:
    TempDir dir;
    QuietEngine engine;
    Game game;
    // As the last member it is destroyed first, ahead of the game, engine and folder it was built
    // on.
    std::unique_ptr<Activity> mode;

    void SetUp() override {
        resetPackIndex();
        InputControl::focused = nullptr;
        game.engine = &engine;
        game.world = new Scene::World(&engine, &game);
        // The files have to be in place before the Activity is constructed below, because its
        // constructor is given their names.
        dir.writeFile("Data/Global/Style/ActivityMenu.xml", "<control/>");
        dir.writeFile("Data/test/Activities/yard.xml",
                      "<yardfile><skin><background size=\"400,200\"/>"
                      "<track code=\"T1\" position=\"20,60\" direction=\"1\" length=\"300\"/></skin></yardfile>");
        dir.writeFile("Data/test/Activities/a.xml",
                      "<activity mappack=\"test\" mapfile=\"m.map\" name=\"Run\" time=\"08:00:00\">"
                      "<playerduty title=\"Duty\"><duty startpos=\"Depot\"/></playerduty>"
                      "<controldata id=\"0\">"
                      "<timetables title=\"Public\"><timetable title=\"Line\"><station code=\"A\"/></timetable>"
                      "</timetables>"
                      "<yard pack=\"test\" file=\"yard.xml\"/>"
                      "</controldata></activity>");
        testing::internal::CaptureStdout();
        game.world->addControlFile("test", "s0.ctl");
        mode.reset(new Activity(&game, "test", "a.xml", "test", "m.map", 0));
        testing::internal::GetCapturedStdout();
    }
    void TearDown() override {
        mode.reset();
        InputControl::focused = nullptr;
        resetPackIndex();
    }
    bool press(int x, int y) { return mode->onMouseDown(ScreenPoint(int16_t(x), int16_t(y)), 1, false, false, 0); }
};

}  // namespace

TEST_F(ActivityScreensTest, CloseBoxesHideTheShownScreens) {
    ASSERT_NE(mode->dutyScreen, nullptr);
    EXPECT_EQ(mode->dutyScreen->title, "Duty");
    ASSERT_EQ(mode->timetablesScreens.size(), 1u);
    EXPECT_EQ(mode->timetablesScreens[0]->title, "Public");
    ASSERT_EQ(mode->yardBoards.size(), 1u);
    EXPECT_EQ(mode->yardBoards[0]->tracks.size(), 1u) << "the yard read its track T1 from the same file";

    // Timetables: one listed line, L 250, R 750, T 428. Yard board: (300, 350)-(700, 550).
    mode->showTimetables(0);
    mode->showYardBoard(0);
    // x 745 lies right of the board's edge at 700, so this press can only concern the timetables,
    // and the board must stay shown.
    EXPECT_TRUE(press(745, 430)) << "timetables close box";
    EXPECT_EQ(mode->shownTimetables, nullptr);
    EXPECT_EQ(mode->shownYardBoard, mode->yardBoards[0]);

    EXPECT_TRUE(press(695, 355)) << "yard board close box";
    EXPECT_EQ(mode->shownYardBoard, nullptr);

    // The duty screen is the last receiver and never takes the press.
    EXPECT_FALSE(press(995, 60));
    // The press still had an effect: x 995 is in the 10 pixel strip at the right edge, and y 60
    // falls in the first duty's row, 42 to 78.
    EXPECT_EQ(mode->dutyScreen->selected, 0u);
}

TEST_F(ActivityScreensTest, DoubleClickThrowsTurnoutsAndTogglesObjects) {
    expectDoubleClickActions(*mode, game.world, ScreenPoint{500, 450});
}

// A move that another panel takes still closes the duty card the pointer left.
TEST_F(ActivityScreensTest, DutyCardClosesWhenThePointerJumpsOntoAnotherPanel) {
    mode->showYardBoard(0);  // (300, 350)-(700, 550)
    auto move = [&](int x, int y) {
        return mode->onMouseMove(ScreenPoint(int16_t(x), int16_t(y)), ScreenPoint(0, 0), 0, false, false, 0);
    };
    // The hidden card opens from the strip at x 990 and beyond; one second of update is more than
    // enough to slide it fully in.
    EXPECT_TRUE(move(995, 60));
    mode->update(1.0f);
    EXPECT_FLOAT_EQ(mode->dutyScreen->slide, 1.0f);
    // The open card covers x 744 to 1000, so this point is off the card and on the board.
    EXPECT_TRUE(move(500, 450)) << "the board takes the move";
    mode->update(1.0f);
    EXPECT_EQ(mode->dutyScreen->open, 0);
    EXPECT_FLOAT_EQ(mode->dutyScreen->slide, 0.0f);
}
