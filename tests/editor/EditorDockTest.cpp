// The editor's tool-dock items, the panels it updates each frame, the
// communicator command and the command field of the real signalman's panel.
#include <string>
#include <utility>
#include <vector>

#include "EditorModeFixture.h"
#include "editor/SchematicPanel.h"
#include "game/CommunicatorPanel.h"
#include "game/ConsistListPanel.h"
#include "game/ToolDock.h"
#include "traffic/SchematicDisplay.h"

using namespace editortest;

namespace {

using Items = std::vector<std::pair<std::string, int>>;

class EditorDockTest : public EditorFixture {
protected:
    void attachSystem() {
        testing::internal::CaptureStdout();
        game.world->addControlFile("metro", "Line.ctd");
        testing::internal::GetCapturedStdout();
    }
    Items dockItems() const {
        Items result;
        for (const ToolDockItem* item : editor->toolDock->items) result.emplace_back(item->label.c_str(), item->commandId);
        return result;
    }
    // Clicks the dock item with that command, as the dock does.
    void click(int command) {
        for (const ToolDockItem* item : editor->toolDock->items)
            if (item->commandId == command) item->callback(item->commandId);
    }
};

TEST_F(EditorDockTest, DockItemsFollowTheMapsTrafficControl) {
    open();
    ASSERT_NE(editor->toolDock, nullptr);
    EXPECT_EQ(dockItems(), (Items{{"Add Vehicle", 501}}));

    editor.reset();
    attachSystem();
    open();
    EXPECT_EQ(dockItems(), (Items{{"Traffic Control", 602}, {"Communicator", 608}, {"Add Vehicle", 501}}));
}

TEST_F(EditorDockTest, DockItemsRunTheirCommands) {
    attachSystem();
    open();
    ASSERT_NE(editor->communicator, nullptr);
    const uint8_t visible = editor->communicator->visible;
    click(608);
    EXPECT_NE(editor->communicator->visible, visible);
    click(608);
    EXPECT_EQ(editor->communicator->visible, visible);

    click(602);
    EXPECT_TRUE(editor->panelShown);
    click(602);
    EXPECT_FALSE(editor->panelShown);

    click(501);
    EXPECT_EQ(tools.events, (std::vector<std::string>{"new VehicleEditor 12"}));
}

TEST_F(EditorDockTest, CommunicatorCommandWithoutAPanelDoesNothing) {
    open();
    delete editor->communicator;
    editor->communicator = nullptr;
    editor->onCommand(608);
}

TEST_F(EditorDockTest, UpdateMovesTheDockAndTheConsistList) {
    open();
    ASSERT_NE(editor->consistList, nullptr);
    editor->toolDock->open = 1;
    editor->consistList->open = true;
    editor->update(0.1f);
    EXPECT_GT(editor->toolDock->slide, 0.0f);
    EXPECT_GT(editor->consistList->slide, 0.0f);
}

TEST_F(EditorDockTest, PointerAtTheLeftEdgeOpensTheDockBeforeTheTool) {
    open();
    editor->onCommand(301);
    tools.events.clear();
    editor->onMouseMove(ScreenPoint(2, 300), ScreenPoint(1, 0), 0, false, false, 0);
    EXPECT_EQ(editor->toolDock->open, 1);
    for (int i = 0; i < 10; i++) editor->update(0.1f);
    tools.events.clear();
    // A click on the only item starts the vehicle tool; the old tool never sees it.
    const float top = editor->toolDock->itemTop(0);
    editor->onMouseDown(ScreenPoint(30, int(top) + 20), 1, false, false, 0);
    EXPECT_EQ(tools.events, (std::vector<std::string>{"delete", "new VehicleEditor 12"}));
}

TEST_F(EditorDockTest, CommandFieldTakesTheKeysUntilAClickElsewhereInThePanel) {
    attachSystem();
    open();
    auto* panel = dynamic_cast<SchematicPanel*>(editor->panel);
    ASSERT_NE(panel, nullptr);
    editor->onCommand(603);
    EXPECT_TRUE(editor->commandFieldActive());
    editor->onChar('k');
    EXPECT_STREQ(panel->display()->command.c_str(), "k");

    // Clicking elsewhere in the panel closes the field although its tool stays.
    editor->onMouseDown(ScreenPoint(100, 400), 1, false, false, 0);
    EXPECT_EQ(panel->display()->tool, TrafficControl::Display::ToolCommand);
    EXPECT_FALSE(editor->commandFieldActive());
    editor->onChar('x');
    EXPECT_STREQ(panel->display()->command.c_str(), "k");
    // 603 then opens it again instead of closing it.
    editor->onCommand(603);
    EXPECT_TRUE(editor->commandFieldActive());

    // A click into the field opens it under any tool.
    editor->onCommand(604);
    EXPECT_FALSE(editor->commandFieldActive());
    editor->onMouseDown(ScreenPoint(799, 599), 1, false, false, 0);
    EXPECT_TRUE(editor->commandFieldActive());
}

}  // namespace
