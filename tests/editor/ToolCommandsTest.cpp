// The editor's tool commands start the terrain, track, wire and
// traffic-control tools with their mode numbers.
#include "ToolFixture.h"

#include "editor/ControlEditor.h"
#include "editor/TerrainEditor.h"
#include "editor/TrackEditor.h"
#include "editor/WireEditor.h"

using namespace editortest;

namespace {

// Runs a table of command numbers through the open editor and checks which tool class starts and
// in which mode. Each case replaces the tool left by the one before it, so one editor serves the
// whole loop.
class ToolCommandsTest : public ToolFixture {};

TEST_F(ToolCommandsTest, CommandsStartTheToolsWithTheirModes) {
    makeEditorTool = defaultTool;  // the real tools
    open();
    struct Case {
        int command, mode;
        const char* tool;
    } cases[] = {{201, 7, "terrain"}, {203, 6, "terrain"}, {204, 10, "terrain"}, {206, 11, "terrain"},
                 {401, 3, "track"},   {403, 5, "wire"},    {601, 14, "control"}};
    for (const Case& c : cases) {
        editor->onCommand(c.command);
        EditorFeature* tool = editor->tool.tool();
        ASSERT_TRUE(tool) << c.command;
        // The value stays -1 if the tool is of none of the four classes and becomes -2 if its
        // class is not the one the table names. The expected modes are positive, so the one
        // comparison below checks class and mode together.
        int mode = -1;
        if (auto* t = dynamic_cast<TerrainEditor*>(tool)) mode = std::string(c.tool) == "terrain" ? t->mode : -2;
        if (auto* t = dynamic_cast<TrackEditor*>(tool)) mode = std::string(c.tool) == "track" ? t->mode : -2;
        if (auto* t = dynamic_cast<WireEditor*>(tool)) mode = std::string(c.tool) == "wire" ? t->mode : -2;
        if (auto* t = dynamic_cast<ControlEditor*>(tool)) mode = std::string(c.tool) == "control" ? t->mode : -2;
        EXPECT_EQ(mode, c.mode) << c.command;
    }
    editor->tool.replace(nullptr);
}

}  // namespace
