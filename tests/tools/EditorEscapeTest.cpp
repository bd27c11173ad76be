// Escape in each tool of the editor on "Sample Line", pressed as the user
// presses it (the sample's binding of CONTROL_CANCEL): it ends the object,
// track and terrain tools; the wire, traffic-control file and vehicle tools
// stay open with their windows (only their close boxes end them), and the
// consist being built stays.
#include <gtest/gtest.h>

#include <string>

#include "SampleEditor.h"
#include "editor/VehicleEditor.h"
#include "hud/HUDFrame.h"

namespace {

struct EscapeRow {
    const char* name;
    int command;
    const char* frame;
    bool ends;
};

void PrintTo(const EscapeRow& row, std::ostream* out) { *out << row.name; }

class EditorEscape : public SampleLineEditor, public ::testing::WithParamInterface<EscapeRow> {
protected:
    void escape() {
        const uint16_t Escape = 0x1B;
        editor->onKeyDown(Escape, false, false);
        frame();
        editor->onKeyUp(Escape);
        frame();
    }
};

}  // namespace

TEST_P(EditorEscape, EndsTheToolOrLeavesItOpen) {
    const EscapeRow& row = GetParam();
    editor->onCommand(row.command);
    frame();
    ASSERT_NE(editor->activeTool(), nullptr);
    auto* window = control<Scene::HUDFrame>(row.frame);
    ASSERT_TRUE(window && window->visible) << row.frame;
    auto* vehicles = dynamic_cast<VehicleEditor*>(editor->activeTool());
    if (vehicles) {
        chooseRow("addveh_vehlist", 0);
        press("addveh_addcon");
        ASSERT_EQ(vehicles->consistEntries.size(), 1u);
    }

    escape();
    if (row.ends) {
        EXPECT_EQ(editor->activeTool(), nullptr);
        EXPECT_FALSE(window->visible);
    } else {
        EXPECT_NE(editor->activeTool(), nullptr);
        EXPECT_TRUE(window->visible);
        if (vehicles) {
            ASSERT_EQ(editor->activeTool(), vehicles);
            EXPECT_EQ(vehicles->consistEntries.size(), 1u) << "the consist stays built";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Tools, EditorEscape,
                         ::testing::Values(EscapeRow{"EditTerrain", 201, "terrain", true},
                                           EscapeRow{"AddObject", 301, "addobj", true},
                                           EscapeRow{"EditObject", 302, "editobj", true},
                                           EscapeRow{"Track", 401, "addtrk", true},
                                           EscapeRow{"Wire", 403, "editwire", false},
                                           EscapeRow{"AddVehicle", 501, "addveh", false},
                                           EscapeRow{"ControlFiles", 601, "controls", false}),
                         [](const ::testing::TestParamInfo<EscapeRow>& info) { return std::string(info.param.name); });
