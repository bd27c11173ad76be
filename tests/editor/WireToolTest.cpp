// The overhead wire and third-rail tool: its mode buttons and what a click
// on a marker does in each mode.
#include "ToolFixture.h"

#include <memory>

#include "editor/WireEditor.h"
#include "fixtures/TrackNetwork.h"
#include "hud/HUDButton.h"
#include "hud/HUDFrame.h"
#include "hud/HUDText.h"
#include "track/Track.h"

using namespace editortest;

namespace {

// Builds a WireEditor on the fixture's HUD, presses its buttons through their callbacks and hands
// clicks straight to applyClick, so each test names the piece and end itself. begin must run
// first, because the buttons and the height field come from the opened editor. The pressed mode
// decides which arguments of applyClick matter: a wire piece with its end, 0 for start and 1 for
// end, or the third-rail piece. Results are read back from the piece, the height text and the
// editor's unsaved state.
class WireToolTest : public ToolFixture {
protected:
    TrackNetwork net;
    std::unique_ptr<WireEditor> tool;

    void begin() {
        open();
        tool.reset(new WireEditor(editor.get(), editor->hudRoot, 5));
    }
    void TearDown() override {
        // The tool was built on a raw pointer to the editor, so it has to go before the fixture
        // tears down.
        tool.reset();
        ToolFixture::TearDown();
    }
    Scene::HUDButton* button(const char* name) { return control<Scene::HUDButton>(name); }
    void click(const char* name) { button(name)->clickCallback(button(name)->id); }
    String& height() { return control<Scene::HUDText>("editwire_height")->value; }
};

TEST_F(WireToolTest, ModeButtonsSelectAtMostOneMode) {
    begin();
    EXPECT_TRUE(control<Scene::HUDFrame>("editwire")->visible);
    const char* names[] = {"editwire_get", "editwire_apply", "editwire_remove", "editwire_toggletr"};
    for (const char* n : names) EXPECT_FALSE(button(n)->active) << n;
    click("editwire_apply");
    EXPECT_TRUE(button("editwire_apply")->active);
    click("editwire_apply");
    EXPECT_FALSE(button("editwire_apply")->active);
    // Pressed a third time, apply is on again, so the next press of get has a mode to displace.
    click("editwire_apply");
    click("editwire_get");
    EXPECT_TRUE(button("editwire_get")->active);
    EXPECT_FALSE(button("editwire_apply")->active);
}

TEST_F(WireToolTest, ClicksReadSetAndRemoveTheClickedEnd) {
    begin();
    Scene::Track* piece = net.straight(30);
    piece->setStartWireHeight(5.5f);

    tool->applyClick(piece, 0, nullptr);  // no mode: nothing
    EXPECT_FLOAT_EQ(piece->start.wireHeight, 5.5f);

    click("editwire_get");
    tool->applyClick(piece, 0, nullptr);
    EXPECT_EQ(height(), "0.00");  // the end has no wire
    // The clicked start had 5.5 all along but read as 0.00 while the far end had none. With both
    // ends set, the reading is the clicked end's 5.50, not the far end's 6.0.
    piece->setEndWireHeight(6.0f);
    tool->applyClick(piece, 0, nullptr);
    EXPECT_EQ(height(), "5.50");
    EXPECT_FALSE(editor->hasUnsavedEdits()) << "reading a height is no edit";

    click("editwire_apply");
    struct Case {
        // Leading blanks and trailing text are ignored, so " -1e1x" gives -10, and negative
        // heights are kept. Empty text, words, nan and a number too large for a float all give 0.
        const char* text;
        float expected;
    } cases[] = {{"5.8", 5.8f}, {" -1e1x", -10.0f}, {"", 0.0f}, {"high", 0.0f}, {"nan", 0.0f}, {"1e99", 0.0f}};
    for (const Case& c : cases) {
        height() = c.text;
        tool->applyClick(piece, 1, nullptr);
        EXPECT_FLOAT_EQ(piece->end.wireHeight, c.expected) << c.text;
        EXPECT_FLOAT_EQ(piece->start.wireHeight, 5.5f) << c.text;
        EXPECT_TRUE(editor->hasUnsavedEdits()) << c.text;
    }
    // Apply is still on and the field still holds 1e99, so a write to the start would show as 0
    // instead of 5.5.
    tool->applyClick(nullptr, 0, nullptr);  // no marker hit
    EXPECT_FLOAT_EQ(piece->start.wireHeight, 5.5f);

    click("editwire_remove");
    tool->applyClick(piece, 0, nullptr);
    EXPECT_FLOAT_EQ(piece->start.wireHeight, 0.0f);
}

TEST_F(WireToolTest, ThirdRailStepsThroughTheSides) {
    begin();
    Scene::Track* piece = net.straight(30);
    tool->applyClick(nullptr, 0, piece);
    EXPECT_EQ(piece->thirdRailSide, 0);
    EXPECT_FALSE(editor->hasUnsavedEdits());
    click("editwire_toggletr");
    // Starting from 0 the side goes 1, 2, then back to 0; the fourth click shows that the cycle
    // goes on.
    const uint8_t sides[] = {1, 2, 0, 1};
    for (uint8_t side : sides) {
        tool->applyClick(nullptr, 0, piece);
        EXPECT_EQ(piece->thirdRailSide, side);
        EXPECT_TRUE(editor->hasUnsavedEdits());
    }
}

TEST_F(WireToolTest, MissingControlsLeaveTheToolWithoutEffect) {
    begin();
    tool.reset();
    EXPECT_FALSE(control<Scene::HUDFrame>("editwire")->visible);

    editor.reset();
    openWithout({"editwire_remove"});
    tool.reset(new WireEditor(editor.get(), editor->hudRoot, 5));
    EXPECT_FALSE(control<Scene::HUDFrame>("editwire")->visible);
    Scene::Track* piece = net.straight(30);
    // The mode is forced on by hand. Reading this wireless piece would write "0.00", so a field
    // still empty shows that the click did nothing.
    button("editwire_get")->active = true;
    tool->applyClick(piece, 0, piece);
    EXPECT_EQ(height(), "");
}

}  // namespace
