// The explore mode's signalman's panel: built for the map's first
// traffic-control system with the style file, switched by the panel commands
// and the tool dock, and given the keys, characters and mouse while shown.
#include <gtest/gtest.h>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>
#include "fixtures/TempDir.h"
#include "foundation/PackIndex.h"
#include "game/Explore.h"
#include "game/ExploreInputControl.h"
#include "game/ToolDock.h"
#include "GameTestHelpers.h"
#include "scene/World.h"
#include "traffic/Control.h"
#include "traffic/SchematicDisplay.h"

namespace {

using Tool = TrafficControl::Display;

// Stands in for the controls of a driven vehicle: once it is set as the mode's focusedControl, its
// inherited keyStates shows which keys got past the panel. Every name looked up gives -1.
class CabKeys : public InputControl {
public:
    int controlIndex(const String&) override { return -1; }
};

class ExplorePanelTest : public ::testing::Test {
protected:
    TempDir dir;
    MenuEngine engine;
    Game game;
    CabKeys cab;

    // InputControl::focused and the pack index outlive a fixture, so both are reset here and again
    // in TearDown; otherwise one test's state would reach the next. The world has to exist before
    // attachSystem() or start() runs, as both work on it.
    void SetUp() override {
        resetPackIndex();
        InputControl::focused = nullptr;
        game.engine = &engine;
        game.world = new Scene::World(&engine, &game);
        // A bare root element gives the mode no menus or frames of its own, which leaves the dock
        // and the panel as the things under test.
        dir.writeFile("Data/Global/Style/ExploreMenu.xml", "<control/>");
    }
    void TearDown() override {
        InputControl::focused = nullptr;
        resetPackIndex();
    }
    // Must run before start(): the mode takes its systems from the world while it is constructed,
    // and the panel is built for the first of them. Line.ctd is never written to the directory, so
    // the system is an empty one. The capture keeps what loading prints out of the test log.
    void attachSystem() {
        testing::internal::CaptureStdout();
        game.world->addControlFile("metro", "Line.ctd");
        testing::internal::GetCapturedStdout();
    }
    std::unique_ptr<Explore> start() {
        testing::internal::CaptureStdout();
        // A map that is not there leaves the world, and its systems, as they are.
        std::unique_ptr<Explore> mode(new Explore(&game, "metro", "Line.map"));
        testing::internal::GetCapturedStdout();
        return mode;
    }
    // Flattens the dock into label and command pairs, so one comparison checks the wording, the
    // ids and the order of the items.
    static std::vector<std::pair<std::string, int>> dockItems(const Explore& mode) {
        std::vector<std::pair<std::string, int>> result;
        for (const ToolDockItem* item : mode.toolDock->items) result.emplace_back(item->label.c_str(), item->commandId);
        return result;
    }
};

using Items = std::vector<std::pair<std::string, int>>;

// Command 602 flips panelShown even when no panel exists, while 603 to 605 leave it at 0. A shown
// flag of 1 therefore does not prove that panel is set, and code reading the flag has to check the
// pointer as well.
TEST_F(ExplorePanelTest, WithoutASystemThereIsNoPanelAndThePanelCommandsDoNothing) {
    std::unique_ptr<Explore> mode = start();
    EXPECT_EQ(mode->panel, nullptr);
    EXPECT_EQ(dockItems(*mode), (Items{{"Add Vehicle", 501}}));
    for (int command : {603, 604, 605}) {
        mode->onCommand(command);
        EXPECT_EQ(mode->panelShown, 0) << command;
    }
    mode->onCommand(602);
    EXPECT_EQ(mode->panelShown, 1);
    EXPECT_FALSE(mode->commandFieldActive());
    mode->drawOverlay();  // nothing to draw, nothing to crash on
}

// The panel is built in all three cases; only the grid depends on the style file. A missing file
// and one with unclosed elements both leave the grid at 0,0.
TEST_F(ExplorePanelTest, PanelSpansTheBottomWithTheStyleFileWhenItReads) {
    const struct {
        const char* file;  // null: no style file
        int16_t gridX, gridY;
    } cases[] = {{"<s><ui:skindefault><view grid=\"12,9\"/></ui:skindefault></s>", 12, 9},
                 {nullptr, 0, 0},
                 {"<s><skindefault>", 0, 0}};
    for (const auto& c : cases) {
        attachSystem();  // a mode that ends clears the world
        // The directory is shared by all the cases, so the file of the case before has to go, or
        // the case without a style file would still read 12,9. On the first pass there is nothing
        // to remove, and the result is ignored.
        std::remove("Data/KVO/Style/TrafficControl.xml");
        if (c.file) dir.writeFile("Data/KVO/Style/TrafficControl.xml", c.file);
        // The set of files has just changed, so the index is reset before the next mode looks for
        // its style file.
        resetPackIndex();
        std::unique_ptr<Explore> mode = start();
        ASSERT_NE(mode->panel, nullptr);
        EXPECT_EQ(mode->panel->control, mode->controls.front().get());
        EXPECT_FLOAT_EQ(mode->panel->topLeft.x, 0);
        EXPECT_FLOAT_EQ(mode->panel->topLeft.y, 950 - 300);
        EXPECT_FLOAT_EQ(mode->panel->bottomRight.x, 1000);
        EXPECT_FLOAT_EQ(mode->panel->bottomRight.y, 950);
        EXPECT_EQ(mode->panel->grid[0], c.gridX) << (c.file ? c.file : "none");
        EXPECT_EQ(mode->panel->grid[1], c.gridY);
        EXPECT_EQ(mode->panelShown, 0);
        EXPECT_EQ(dockItems(*mode), (Items{{"Traffic Control", 602}, {"Add Vehicle", 501}}));
    }
}

// A resized window keeps the panel along its bottom, within it.
TEST_F(ExplorePanelTest, PanelFollowsAResizedWindow) {
    attachSystem();
    std::unique_ptr<Explore> mode = start();
    ASSERT_NE(mode->panel, nullptr);
    // The top is the window height less 300, but not below 0: 600 gives 300, 700 gives 400, and
    // 200 would give -100 and is held at 0.
    const struct {
        uint16_t width, height;
        float top;
    } cases[] = {{800, 600, 300}, {1200, 700, 400}, {640, 200, 0}};
    for (const auto& c : cases) {
        engine.settings.width = c.width;
        engine.settings.height = c.height;
        // The new size is written straight into the settings with no resize event, so update() is
        // what has to notice it and move the panel.
        mode->update(0.02f);
        EXPECT_FLOAT_EQ(mode->panel->topLeft.x, 0) << c.width << "x" << c.height;
        EXPECT_FLOAT_EQ(mode->panel->topLeft.y, c.top);
        EXPECT_FLOAT_EQ(mode->panel->bottomRight.x, c.width);
        EXPECT_FLOAT_EQ(mode->panel->bottomRight.y, c.height);
    }
}

TEST_F(ExplorePanelTest, CommandsSelectThePanelsToolAndShowIt) {
    attachSystem();
    std::unique_ptr<Explore> mode = start();
    // The steps run on one mode, each starting from the state the last one left. 602 flips the
    // visibility and keeps the tool; 604 and 605 choose their tool and show the panel. 603 closes
    // the command field only if it is open in a shown panel, and otherwise opens it. The field
    // counts as active only while the panel is shown with ToolCommand.
    const struct {
        int command;
        int tool;
        int shown;
        bool field;
    } steps[] = {{603, Tool::ToolCommand, 1, true},  {603, Tool::ToolNone, 1, false},
                 {604, Tool::ToolSetRoute, 1, false}, {602, Tool::ToolSetRoute, 0, false},
                 {605, Tool::ToolCancelRoute, 1, false}, {603, Tool::ToolCommand, 1, true},
                 {602, Tool::ToolCommand, 0, false},  // hidden: the field gives the keys back
                 {603, Tool::ToolCommand, 1, true}};  // and a hidden panel's field is opened, not closed
    for (const auto& s : steps) {
        mode->onCommand(s.command);
        EXPECT_EQ(mode->panel->tool, s.tool) << s.command;
        EXPECT_EQ(mode->panelShown, s.shown) << s.command;
        EXPECT_EQ(mode->commandFieldActive(), s.field) << s.command;
    }
    // The dock item reaches the same handler.
    mode->toolDock->items.front()->callback(mode->toolDock->items.front()->commandId);
    // The front item carries 602 and the last step left the panel shown, so the callback hides it.
    EXPECT_EQ(mode->panelShown, 0);
}

TEST_F(ExplorePanelTest, OpenCommandFieldTakesTheKeysAndTheCharacters) {
    attachSystem();
    std::unique_ptr<Explore> mode = start();
    mode->focusedControl = &cab;
    mode->onCommand(603);
    mode->onKeyDown(0x41, false, false);
    mode->onChar('a');
    mode->onChar('7');
    // count() looks without inserting, so it tells a key that never arrived from one stored as
    // false.
    EXPECT_EQ(cab.keyStates.count(0x41), 0u);
    EXPECT_TRUE(mode->exploreControls->keyStates[0x41]);
    EXPECT_STREQ(mode->panel->command.c_str(), "a7");

    // A click elsewhere in the panel closes the field: keys drive the cab again.
    EXPECT_TRUE(mode->onMouseDown(ScreenPoint(100, 800), 1, false, false, 0));
    EXPECT_FALSE(mode->commandFieldActive());
    mode->onKeyDown(0x42, false, false);
    mode->onChar('b');
    EXPECT_TRUE(cab.keyStates[0x42]);
    EXPECT_STREQ(mode->panel->command.c_str(), "a7");

    // A click into the field at the bottom right opens it again.
    EXPECT_TRUE(mode->onMouseDown(ScreenPoint(999, 949), 1, false, false, 0));
    EXPECT_TRUE(mode->commandFieldActive());

    // A hidden panel takes nothing.
    mode->onCommand(602);
    mode->onChar('c');
    mode->onKeyDown(0x43, false, false);
    EXPECT_STREQ(mode->panel->command.c_str(), "a7");
    EXPECT_TRUE(cab.keyStates[0x43]);
}

TEST_F(ExplorePanelTest, RightDragInsideTheShownPanelPansItInsteadOfTurningTheCamera) {
    attachSystem();
    std::unique_ptr<Explore> mode = start();
    engine.pitch = engine.yaw = 0;
    // A drag of 30 pixels turns the yaw by 0.3, or 0.01 a pixel.
    mode->onMouseMove(ScreenPoint(500, 800), ScreenPoint(30, 10), 4, false, false, 0);  // hidden: turns
    EXPECT_NEAR(engine.yaw, 0.3f, 1e-6f);

    mode->onCommand(602);
    EXPECT_TRUE(mode->onMouseMove(ScreenPoint(500, 800), ScreenPoint(30, 10), 4, false, false, 0));
    EXPECT_NEAR(engine.yaw, 0.3f, 1e-6f);
    EXPECT_FLOAT_EQ(mode->panel->pan.x, 30);
    EXPECT_FLOAT_EQ(mode->panel->pan.y, 10);
    EXPECT_TRUE(mode->onMouseUp(ScreenPoint(500, 800), ScreenPoint(30, 10), 4, false, false, 0));

    // Above the panel the camera turns.
    EXPECT_FALSE(mode->onMouseMove(ScreenPoint(500, 100), ScreenPoint(30, 10), 4, false, false, 0));
    EXPECT_NEAR(engine.yaw, 0.6f, 1e-6f);
}

TEST_F(ExplorePanelTest, ShownPanelIsDrawnLastInTheOverlay) {
    attachSystem();
    std::unique_ptr<Explore> mode = start();
    // With the time source fixed at 0, the text worked out here is the same one the overlay draws
    // later.
    mode->panel->clockSource = [] { return 0.0; };
    const std::string clock = mode->panel->clockText(1).c_str();
    mode->drawOverlay();
    EXPECT_EQ(engine.findText(clock), nullptr);

    // Drawn items pile up in the engine, so the first pass is cleared away before the second is
    // searched.
    engine.items.clear();
    mode->onCommand(602);
    mode->drawOverlay();
    ASSERT_NE(engine.findText(clock), nullptr);
    ASSERT_FALSE(engine.items.empty());
    EXPECT_GE(engine.items.back().t, 950 - 300.0f);  // after the base's: inside the panel
}

}  // namespace

TEST_F(ExplorePanelTest, SystemClockRunsWhetherOrNotThePanelIsShown) {
    attachSystem();
    std::unique_ptr<Explore> mode = start();
    ASSERT_NE(mode->panel, nullptr);
    game.mode = mode.get();
    Control* system = mode->controls.front().get();
    const uint32_t start = system->clock;
    mode->panelShown = 0;
    // Thirty steps of 0.1 make 3 seconds; asking for a gain of only 2 leaves room for a part
    // second and for rounding.
    for (int i = 0; i < 30; i++) game.update(0.1f);
    EXPECT_GE(system->clock, start + 2);
    const uint32_t hidden = system->clock;
    mode->onCommand(602);
    ASSERT_EQ(mode->panelShown, 1);
    for (int i = 0; i < 30; i++) game.update(0.1f);
    EXPECT_GE(system->clock, hidden + 2);
    // The mode is a local and is destroyed before the fixture's game, which must not keep a
    // pointer to it.
    game.mode = nullptr;
}
