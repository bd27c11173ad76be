// The signalling editor driven through its pointer events and panel
// callbacks on a schematic panel with a 10-pixel grid.
#include <gtest/gtest.h>
#include <memory>
#include "../traffic/SchematicFixtures.h"
#include "editor/SignalEditor.h"
#include "hud/HUDButton.h"
#include "hud/HUDControl.h"
#include "hud/HUDFrame.h"
#include "hud/HUDList.h"
#include "hud/HUDText.h"
#include "traffic/Crossing.h"
#include "traffic/Junction.h"
#include "traffic/JunctionGroup.h"
#include "traffic/SchematicLine.h"
#include "traffic/Signal.h"
#include "traffic/SignalState.h"

using namespace TrafficControl;
using Scene::HUDButton;
using Scene::HUDFrame;
using Scene::HUDList;
using Scene::HUDText;

namespace {

// Drives the signalling editor without a window: the bench wires a control model, a schematic
// display, a HUD tree and a recording engine together. A gesture goes through press, move and
// release into the editor, and the tests read the outcome from the model, the panel fields or the
// recorded draw calls. The editor is given pointers to the other members, so it is declared last
// and destroyed first. Tests choose a mode with setTool before they press, and drawing or target
// picking mostly starts with a move, because the move sets the cursor or the target.
struct Bench {
    RecordingEngine engine;
    Control control;
    Display display{&control, &engine, Vector2D(0, 0), Vector2D(400, 300), nullptr};
    Scene::HUDControl root{&engine, nullptr};
    std::unique_ptr<SignalEditor> editor;

    // Panels are added before the editor is created because its constructor fills the preset and
    // template lists. Passing false leaves the HUD empty, and the editor must still read its
    // presets then.
    explicit Bench(const XMLNode* presets = nullptr, bool panels = true) {
        display.grid[0] = display.grid[1] = 10;
        display.pan = Vector2D(100, 100); // grid point 0,0 at pixel 100,100
        display.lineWidth = 4.0f;
        if (panels) addPanels();
        editor.reset(new SignalEditor(&display, &control, &engine, &root, presets));
    }

    // Builds one panel whose controls are found by name, so positions and sizes are dummies. It
    // starts hidden, which lets a test tell that the editor itself showed it.
    void frame(const char* name, std::initializer_list<const char*> texts, std::initializer_list<const char*> buttons,
               std::initializer_list<const char*> lists) {
        HUDFrame* f = root.addFrame(Vector2D(500, 0), Vector2D(200, 300), 0, name);
        f->name = name;
        f->visible = false;
        for (const char* t : texts) f->addText(Vector2D(0, 0), Vector2D(50, 16), 0, "")->name = t;
        for (const char* b : buttons) f->addButton(Vector2D(0, 0), Vector2D(50, 16), 0, b)->name = b;
        for (const char* l : lists) f->addList(Vector2D(0, 0), Vector2D(50, 50), 0)->name = l;
    }

    void addPanels() {
        frame("editblk", {"editblk_code", "editblk_station", "editblk_platform", "editblk_direction", "editblk_crossing"},
              {"editblk_codepos", "editblk_trainpos", "editblk_dirpos"}, {});
        frame("addsig", {}, {}, {"addsig_preset"});
        frame("editsig",
              {"editsig_code", "editsig_flags", "editsig_name", "editsig_code1", "editsig_code2", "editsig_path",
               "editsig_free", "editsig_color", "editsig_stateflags", "editsig_platform", "editsig_block",
               "editsig_target", "editsig_switch", "editsig_pd_speed", "editsig_pd_start", "editsig_pd_end",
               "editsig_pd_flags"},
              {"editsig_add", "editsig_del", "editsig_up", "editsig_dn", "editsig_pd_add", "editsig_pd_del"},
              {"editsig_states", "editsig_add_templates", "editsig_pd_list"});
        frame("editjun", {"editjun_code"}, {}, {});
        frame("jungrp", {"jungrp_code"}, {"jungrp_groupadd", "jungrp_groupdel", "jungrp_pos"}, {"jungrp_group"});
        frame("editcrs", {"editcrs_code", "editcrs_timer", "editcrs_blocks1_edit", "editcrs_blocks2_edit"},
              {"editcrs_blocks1_add", "editcrs_blocks2_add", "editcrs_blocks1_remove", "editcrs_blocks2_remove"},
              {"editcrs_blocks1", "editcrs_blocks2"});
    }

    template <class T>
    T* get(const char* name) { return root.getControl<T>(name); }
    void type(const char* field, const char* text, void (SignalEditor::*callback)(int32_t)) {
        get<HUDText>(field)->value = text;
        (editor.get()->*callback)(0);
    }
    // The row is marked in the list before the handler runs, because later add, move and delete
    // calls get no row number and depend on the list's own selection.
    void select(const char* list, int32_t row, void (SignalEditor::*callback)(int32_t, int32_t)) {
        get<HUDList>(list)->setSelected(row, true);
        (editor.get()->*callback)(0, row);
    }
    std::vector<std::string> rows(const char* list) {
        std::vector<std::string> out;
        for (auto& item : get<HUDList>(list)->items) out.push_back(item.text.c_str());
        return out;
    }

    // Pixel of a grid point.
    static ScreenPoint at(int gx, int gy, int ox = 0, int oy = 0) {
        // For example at(3, 5, 4, 4) gives pixel (134, 154): 100 for the pan, 10 per grid step,
        // then the offset. The pan also leaves room for negative grid points inside the panel.
        return ScreenPoint((int16_t)(100 + 10 * gx + ox), (int16_t)(100 + 10 * gy + oy));
    }
    void press(ScreenPoint p, uint16_t button = 1, uint8_t shift = 0) { editor->onMouseDown(p, button, shift, 0, 0); }
    // The delta is handed over as given and not worked out from the last point, so a drag has to
    // pass the pixels it travelled.
    void move(ScreenPoint p, ScreenPoint delta = ScreenPoint(0, 0), uint8_t shift = 0) {
        editor->onMouseMove(p, delta, 0, shift, 0, 0);
    }
    void release(ScreenPoint p, uint16_t button = 1) { editor->onMouseUp(p, ScreenPoint(0, 0), button, 0, 0, 0); }
    // A block drawn in the model: start and element steps in grid units.
    Block* block(const char* name, int x, int y, std::initializer_list<std::pair<int, int>> steps) {
        String n(name);
        Block* b = control.createBlock(n, makePoint((int16_t)x, (int16_t)y));
        // Each step is relative to the end of the one before, so a block at (4, 0) with the step
        // (2, 0) runs from (4, 0) to (6, 0).
        for (auto s : steps) b->addElement((int16_t)s.first, (int16_t)s.second);
        return b;
    }
};

} // namespace

TEST(SignalEditorGrid, PressAndCursorRules) {
    Bench b;
    // A press divides the pixel offset by 10, drops the remainder and goes one step further out,
    // with 0 staying 0: 9 gives 1, 10 gives 2 and -1 gives -1. The drawing cursor then rounds that
    // down to an even number, so 3 becomes 2 and -1 becomes -2.
    struct Case {
        int dx;
        int16_t press, drawCursor;
    } cases[] = {{0, 0, 0}, {1, 1, 0}, {9, 1, 0}, {10, 2, 2}, {19, 2, 2}, {29, 3, 2}, {-1, -1, -2}};
    b.editor->setTool(SignalEditorDrawBlock);
    for (const Case& c : cases) {
        const ScreenPoint p((int16_t)(100 + c.dx), 100);
        int16_t g[2];
        b.editor->pressGridPoint(p, g);
        EXPECT_EQ(g[0], c.press) << c.dx;
        b.move(p);
        EXPECT_EQ(b.editor->cursor[0], c.drawCursor) << c.dx;
    }
}

TEST(SignalEditorGrid, PressesOutsideThePanelAreIgnored) {
    // The far edges count as inside: the panel is 400 by 300 from (0, 0), so (400, 300) still
    // draws and one pixel more on either axis does not.
    struct Case {
        int16_t x, y;
        bool handled;
    } cases[] = {{400, 300, true}, {401, 100, false}, {100, 301, false}, {0, 0, true}};
    for (const Case& c : cases) {
        Bench b;
        b.editor->setTool(SignalEditorDrawBlock);
        b.press(ScreenPoint(c.x, c.y));
        EXPECT_EQ(b.control.blocks.size(), c.handled ? 1u : 0u) << c.x << "," << c.y;
    }
}

// The first press creates a block with no elements, later presses add elements, and a link ends
// the drawing. Numbers in generated names are not reused: #B2 and #B3 are dropped and the next
// block is still #B4.
TEST(SignalEditorBlocks, DrawingABlock) {
    Bench b;
    b.block("Other", 4, 0, {{2, 0}});
    b.editor->setTool(SignalEditorDrawBlock);
    b.move(Bench::at(0, 0, 1, 1));
    b.press(Bench::at(0, 0));
    Block* drawn = b.control.findBlock("#B1");
    ASSERT_NE(drawn, nullptr);
    EXPECT_EQ(b.editor->block, drawn);
    // The cursor stays within 2 units of the end.
    b.move(Bench::at(8, -6, 1, 1));
    // Each axis is limited by itself: the pointer asks for (8, -6) from the end at (0, 0) and gets
    // (2, -2).
    EXPECT_EQ(b.editor->cursor[0], 2);
    EXPECT_EQ(b.editor->cursor[1], -2);
    b.move(Bench::at(0, 0, 1, 1));
    b.press(Bench::at(0, 0));
    EXPECT_TRUE(drawn->elements.empty()) << "a press on the end adds nothing";
    b.move(Bench::at(2, 0, 1, 1));
    b.press(Bench::at(2, 0));
    ASSERT_EQ(drawn->elements.size(), 1u);
    EXPECT_EQ(b.editor->block, drawn) << "still drawing";
    // The next element ends on the free start of "Other": linked, drawing ends.
    b.move(Bench::at(4, 0, 1, 1));
    b.press(Bench::at(4, 0));
    EXPECT_EQ(drawn->endLink.block, b.control.findBlock("Other"));
    EXPECT_EQ(b.editor->block, nullptr);

    // An element-less block goes with a right press or when the mode is left.
    b.press(Bench::at(10, 10));
    ASSERT_NE(b.control.findBlock("#B2"), nullptr);
    b.press(Bench::at(10, 10), 4);
    EXPECT_EQ(b.control.findBlock("#B2"), nullptr);
    b.press(Bench::at(10, 10));
    b.editor->setTool(SignalEditorDrawBlock); // the same mode again leaves it first
    EXPECT_EQ(b.control.findBlock("#B3"), nullptr);
    b.press(Bench::at(10, 10));
    b.move(Bench::at(12, 10, 1, 1));
    b.press(Bench::at(12, 10));
    b.editor->clearTool();
    EXPECT_NE(b.control.findBlock("#B4"), nullptr) << "a block with elements stays";
    EXPECT_EQ(b.editor->mode, SignalEditorNone);
}

TEST(SignalEditorBlocks, EditPanelSelectsRenamesAndPlacesLabels) {
    Bench b;
    Block* a = b.block("A", 0, 0, {{4, 0}});
    b.block("B", 0, 4, {{4, 0}});
    b.editor->setTool(SignalEditorEditBlock);
    EXPECT_TRUE(b.get<HUDFrame>("editblk")->visible);
    b.press(Bench::at(2, 0));
    EXPECT_EQ(b.editor->block, a);
    EXPECT_EQ(std::string(b.get<HUDText>("editblk_code")->value.c_str()), "A");
    EXPECT_EQ(std::string(b.get<HUDText>("editblk_direction")->value.c_str()), "10");

    // The field is read as a leading decimal number and stored in one byte: text after the digits
    // is ignored, text with no digits gives 0, leading blanks are skipped, and 300 wraps to 300 -
    // 256 = 44.
    struct Mode {
        const char* text;
        uint8_t stored;
    } modes[] = {{"12x", 12}, {"abc", 0}, {"300", 44}, {" 7", 7}};
    for (const Mode& m : modes) {
        b.type("editblk_direction", m.text, &SignalEditor::onBlockFieldChanged);
        EXPECT_EQ(a->mode, m.stored) << m.text;
    }
    // B belongs to the other block, so the rename is refused and the field is marked. Only a
    // rename that succeeds clears the mark here, which is why typing the block's own name next
    // leaves it on.
    b.type("editblk_code", "B", &SignalEditor::onBlockFieldChanged);
    EXPECT_EQ(a->name, String("A"));
    EXPECT_TRUE(b.get<HUDText>("editblk_code")->marked);
    b.type("editblk_code", "A", &SignalEditor::onBlockFieldChanged);
    EXPECT_TRUE(b.get<HUDText>("editblk_code")->marked) << "its own name changes nothing";
    b.type("editblk_code", "North", &SignalEditor::onBlockFieldChanged);
    EXPECT_EQ(b.control.findBlock("North"), a);
    EXPECT_EQ(b.control.findBlock("A"), nullptr);
    EXPECT_FALSE(b.get<HUDText>("editblk_code")->marked);

    // One label button at a time; the next press places that label.
    b.editor->onTrainPositionClicked(0);
    b.editor->onCodePositionClicked(0);
    EXPECT_TRUE(b.get<HUDButton>("editblk_codepos")->active);
    EXPECT_FALSE(b.get<HUDButton>("editblk_trainpos")->active);
    b.press(Bench::at(3, 5, 4, 4));
    // The press has the offsets 34 and 54, so the press rule gives 34 / 10 + 1 = 4 and 54 / 10 + 1
    // = 6.
    EXPECT_EQ(a->nameLabelPoint, makePoint(4, 6));
    EXPECT_FALSE(b.get<HUDButton>("editblk_codepos")->active);
    b.editor->onCodePositionClicked(0);
    // With a label button armed, a right press takes the label away and leaves its point unset
    // instead of placing it.
    b.press(Bench::at(3, 5), 4);
    EXPECT_EQ(a->nameLabelPoint, unsetPoint);

    // Closing the frame returns to no mode and hides it.
    b.get<HUDFrame>("editblk")->closeCallback(0);
    EXPECT_EQ(b.editor->mode, SignalEditorNone);
    EXPECT_FALSE(b.get<HUDFrame>("editblk")->visible);
}

TEST(SignalEditorBlocks, MovingConnectingAndDeleting) {
    Bench b;
    Block* a = b.block("A", 0, 0, {{4, 0}});
    // C starts at (4, 0), where A ends, and that shared point is why dragging A carries C along. F
    // lies apart at y = 10 and serves as the free partner for the connection later.
    Block* c = b.block("C", 4, 0, {{4, 0}});
    Block* far = b.block("F", 0, 10, {{4, 0}});
    b.editor->setTool(SignalEditorMoveBlock);
    b.press(Bench::at(2, 0));
    // Blocks move in steps of 2 units, 20 pixels here. Of the 30 pixels dragged, 20 move the block
    // and the other 10 stay in dragOffset, so the part that is too small for a step is not lost.
    b.move(Bench::at(5, 0), ScreenPoint(30, 0));
    EXPECT_EQ(a->startPoint, makePoint(2, 0)) << "3 steps of the grid move 2 units";
    EXPECT_EQ(c->startPoint, makePoint(6, 0)) << "the linked block follows";
    EXPECT_FLOAT_EQ(b.editor->dragOffset.x, 10.0f);
    b.release(Bench::at(5, 0));
    EXPECT_EQ(b.editor->block, nullptr);

    b.editor->setTool(SignalEditorConnectBlocks);
    b.press(Bench::at(4, 10)); // the middle of F's only element: no end half there
    b.move(Bench::at(5, 10));
    b.press(Bench::at(5, 10));
    b.editor->setTool(SignalEditorConnectBlocks);
    b.press(Bench::at(1, 10)); // F's start half
    ASSERT_EQ(b.editor->pickedElement, far->elements[0]);
    // After the drag C runs from x = 6 to 10 with its middle at 8, so 9 falls in its end half. The
    // move has to come before the press, since it is the move that finds the target.
    b.move(Bench::at(9, 0)); // C's end half
    ASSERT_EQ(b.editor->targetElement, c->elements[0]);
    b.press(Bench::at(9, 0));
    EXPECT_EQ(far->startLink.block, c);
    // A link is stored in each of the two blocks, so both sides must be written: F's start carries
    // 2 and C's end carries 1. The value 0 stands for no link, as the checks after the delete
    // show.
    EXPECT_EQ(far->startLink.kind, 2);
    EXPECT_EQ(c->endLink.kind, 1);

    b.editor->setTool(SignalEditorDeleteBlock);
    // C is linked on both sides here, to A at its start and to F at its end. Deleting it must
    // clear both neighbours' links, or they would keep pointing at a deleted block.
    b.press(Bench::at(8, 0));
    EXPECT_EQ(b.control.findBlock("C"), nullptr);
    EXPECT_EQ(a->endLink.kind, 0);
    EXPECT_EQ(far->startLink.kind, 0);
}

TEST(SignalEditorBlocks, SchematicLines) {
    Bench b;
    b.editor->setTool(SignalEditorDrawLine);
    b.move(Bench::at(0, 0, 1, 1));
    b.press(Bench::at(0, 0));
    ASSERT_EQ(b.control.schematicLines.size(), 1u);
    SchematicLine* line = b.control.schematicLines[0];
    b.press(Bench::at(0, 0));
    EXPECT_EQ(line->style, 1) << "a press on the last point cycles the style";
    b.move(Bench::at(2, 2, 1, 1));
    b.press(Bench::at(2, 2));
    EXPECT_EQ(line->points.size(), 2u);
    // A full line ends: the next press starts a new one.
    while (line->points.size() < SchematicLine::maxPoints) line->points.push_back(line->points.back());
    b.move(Bench::at(4, 2, 1, 1));
    b.press(Bench::at(4, 2));
    EXPECT_EQ(line->points.size(), SchematicLine::maxPoints);
    EXPECT_EQ(b.editor->line, nullptr);
    // Back to the two real points, (0, 0) and (2, 2), so the copies added by the loop play no part
    // in the deleting that follows.
    line->points.resize(2);
    b.editor->clearTool();
    EXPECT_EQ(b.control.schematicLines.size(), 1u);

    b.engine.calls.clear();
    b.editor->setTool(SignalEditorDeleteLine);
    // Fifteen pixels above the first point misses the line, while (1, 1), pixel (110, 110), lies
    // on the diagonal between its points and hits.
    b.press(Bench::at(0, 0, 0, -15)); // off the line
    EXPECT_EQ(b.control.schematicLines.size(), 1u);
    b.press(Bench::at(1, 1));
    EXPECT_TRUE(b.control.schematicLines.empty());
}

TEST(SignalEditorSignals, AddingEditingAndDeleting) {
    // The preset text holds the awkward values: a negative code, a free count too large for a
    // byte, a colour name with a capital, and a signalstate nested in a signal. The count 300 is
    // stored as 300 - 256 = 44.
    std::unique_ptr<XMLNode> doc(XMLNode::fromText(
        R"(<presets><signal name="two"><state name="stop" codesignal="-3" color="red"/>)"
        R"(<state name="go" color="green" free="300" path="2"/>)"
        R"(<signalstate name="inner" color="Red"/></signal></presets>)",
        true, 0));
    Bench b(doc.get());
    ASSERT_EQ(b.editor->presets.size(), 1u);
    EXPECT_EQ(b.rows("addsig_preset"), (std::vector<std::string>{"None", "two"}));
    EXPECT_EQ(b.rows("editsig_add_templates"), (std::vector<std::string>{"Empty", "inner"}));
    ASSERT_EQ(b.editor->presets[0].states.size(), 2u) << "a signalstate is a template, not a state";
    EXPECT_EQ(b.editor->presets[0].states[0].signalCode, -3);
    EXPECT_EQ(b.editor->presets[0].states[0].colour, 2);
    EXPECT_EQ(b.editor->presets[0].states[1].minimumFree, 44);
    EXPECT_EQ(b.editor->stateTemplates[0].colour, 0) << "colour names are exact";

    Block* a = b.block("A", 0, 0, {{4, 0}});
    b.editor->setTool(SignalEditorAddSignal);
    b.get<HUDList>("addsig_preset")->setSelected(1, true);
    b.move(Bench::at(3, 0)); // end half: a forward signal
    b.press(Bench::at(3, 0));
    Signal* s = a->elements[0]->forwardSignal;
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->name, String("#S1"));
    EXPECT_EQ(s->states.size(), 2u);
    EXPECT_EQ(s->lookAheadCount, 44);
    b.press(Bench::at(3, 0));
    EXPECT_EQ(a->elements[0]->forwardSignal, s) << "that side already has its signal";
    b.get<HUDList>("addsig_preset")->setSelected(0, true);
    b.move(Bench::at(1, 0));
    b.press(Bench::at(1, 0));
    ASSERT_NE(a->elements[0]->backwardSignal, nullptr);
    EXPECT_TRUE(a->elements[0]->backwardSignal->states.empty()) << "\"None\" gives no states";

    // Edit: select by the symbol, then the fields.
    b.editor->setTool(SignalEditorEditSignal);
    b.editor->signal = s; // (the press path is the display's hit test)
    // Pixel (1, 1) lies away from the block, so this press picks no signal. The test sets the
    // signal again afterwards and fills the state list by hand, with its rows in the order of
    // s->states, because the state handlers work by row.
    b.editor->onMouseDown(ScreenPoint(1, 1), 1, 0, 0, 0);
    b.editor->signal = s;
    b.get<HUDList>("editsig_states")->clear();
    for (SignalState* st : s->states) b.get<HUDList>("editsig_states")->addItem(st->name, 0, 0);
    // Flags are read as hexadecimal into 16 bits: 10000 is 65536 and wraps to 0, 1g stops at the g
    // and gives 1, and a 0x prefix is accepted.
    struct Hex {
        const char* text;
        uint16_t value;
    } hexes[] = {{"ffff", 65535}, {"10000", 0}, {"1g", 1}, {"0x1F", 31}};
    for (const Hex& h : hexes) {
        b.type("editsig_flags", h.text, &SignalEditor::onSignalFlagsChanged);
        EXPECT_EQ(s->fileValue, h.value) << h.text;
    }
    b.select("editsig_states", 0, &SignalEditor::onStateSelected);
    EXPECT_EQ(std::string(b.get<HUDText>("editsig_code1")->value.c_str()), "-3");
    // The state code is decimal and signed 16-bit: 70000 - 65536 = 4464, and text without digits
    // gives 0.
    struct Code {
        const char* text;
        int16_t value;
    } codes[] = {{"-1", -1}, {"70000", 4464}, {"x", 0}};
    for (const Code& c : codes) {
        b.type("editsig_code1", c.text, &SignalEditor::onStateFieldChanged);
        EXPECT_EQ(s->states[0]->signalCode, c.value) << c.text;
    }
    b.editor->onStateUp(0);
    EXPECT_EQ(s->states[0]->name, String("stop")) << "the first row does not move up";
    // Swaps stop from row 0 to row 1 and moves the selection with it, so the next call acts on the
    // same state, now the last of two rows.
    b.editor->onStateDown(0);
    EXPECT_EQ(s->states[1]->name, String("stop"));
    EXPECT_EQ(b.get<HUDList>("editsig_states")->selectedIndex(), 1);
    b.editor->onStateDown(0);
    EXPECT_EQ(s->states[1]->name, String("stop")) << "the last row does not move down";

    // Template row 0 is Empty, which gives a plain new state. Adding appends it and drops the
    // selection, so the test has to select row 2 before it can add speed segments.
    b.get<HUDList>("editsig_add_templates")->setSelected(0, true);
    b.editor->onStateAdd(0);
    ASSERT_EQ(s->states.size(), 3u);
    EXPECT_EQ(s->states[2]->name, String("New state"));
    EXPECT_EQ(s->states[2]->flags, 0x12);
    EXPECT_EQ(b.get<HUDList>("editsig_states")->selectedIndex(), -1);

    // Speed segments of the selected state.
    b.select("editsig_states", 2, &SignalEditor::onStateSelected);
    b.editor->onSpeedSegmentAdd(0);
    EXPECT_EQ(b.rows("editsig_pd_list"), (std::vector<std::string>{"0 km/h, 0:0 (0)"}));
    // One handler reads all four segment fields, so the first three are set without a call and
    // must be in place before the last one triggers it. The end of 120.6 shows as 121 in the row
    // text.
    b.get<HUDList>("editsig_pd_list")->setSelected(0, true);
    b.get<HUDText>("editsig_pd_speed")->value = "40";
    b.get<HUDText>("editsig_pd_start")->value = "0";
    b.get<HUDText>("editsig_pd_end")->value = "120.6";
    b.type("editsig_pd_flags", "3", &SignalEditor::onSpeedSegmentChanged);
    EXPECT_EQ(b.rows("editsig_pd_list"), (std::vector<std::string>{"40 km/h, 0:121 (3)"}));
    b.editor->onSpeedSegmentDelete(0);
    EXPECT_TRUE(s->states[2]->segments.empty());

    // A press on empty space clears the state list, not the name field.
    b.get<HUDText>("editsig_code")->value = "kept";
    b.press(Bench::at(20, 20));
    EXPECT_TRUE(b.get<HUDList>("editsig_states")->items.empty());
    EXPECT_EQ(std::string(b.get<HUDText>("editsig_code")->value.c_str()), "kept");

    b.editor->setTool(SignalEditorDeleteSignal);
    b.editor->signal = s;
    EXPECT_EQ(b.control.findSignal("#S1"), s);
}

TEST(SignalEditorSignals, PresetListsWithoutPresets) {
    std::unique_ptr<XMLNode> doc(XMLNode::fromText("<presets/>", true, 0));
    Bench b(doc.get());
    // The fixed first rows, None and Empty, are there even with no presets, so the real entries
    // start at row 1 in both lists.
    EXPECT_EQ(b.rows("addsig_preset"), (std::vector<std::string>{"None"}));
    EXPECT_EQ(b.rows("editsig_add_templates"), (std::vector<std::string>{"Empty"}));
    // Missing panels: the presets are still read.
    std::unique_ptr<XMLNode> one(XMLNode::fromText(R"(<p><signal name="x"/></p>)", true, 0));
    Bench bare(one.get(), false);
    EXPECT_EQ(bare.editor->presets.size(), 1u);
    // Reading the presets works without panels, but entering a mode whose panel is missing throws
    // an int.
    EXPECT_THROW(bare.editor->setTool(SignalEditorEditSignal), int);
}

// The two elements run side by side, from (0, 0) to (8, 0) and from (0, 4) to (8, 4). The
// crossover joins A's start to B's end, and each element gets its own junction at the half-way
// point: (0 + 8) / 2 = 4 and (0 + 4) / 2 = 2.
TEST(SignalEditorJunctions, CrossoverMeetsHalfWay) {
    Bench b;
    Block* top = b.block("A", 0, 0, {{8, 0}});
    Block* bottom = b.block("B", 0, 4, {{8, 0}});
    b.editor->setTool(SignalEditorAddJunction);
    b.press(Bench::at(1, 0)); // start half of A's element: points to (0,0)
    ASSERT_EQ(b.editor->pickedElement, top->elements[0]);
    b.move(Bench::at(1, 4)); // B's start half: along 0 -> not a crossover
    EXPECT_EQ(b.editor->targetElement, nullptr);
    b.move(Bench::at(7, 4)); // B's end half at (8,4): ahead and across
    ASSERT_EQ(b.editor->targetElement, bottom->elements[0]);
    b.press(Bench::at(7, 4));
    Junction* j1 = top->elements[0]->junction;
    Junction* j2 = bottom->elements[0]->junction;
    ASSERT_NE(j1, nullptr);
    ASSERT_NE(j2, nullptr);
    EXPECT_EQ(j1->junctionPoint, makePoint(4, 2));
    EXPECT_EQ(j2->junctionPoint, makePoint(4, 2));
    EXPECT_EQ(j1->branch1.junction, j2);
    EXPECT_EQ(j1->name, String("#J1"));
    EXPECT_EQ(b.editor->pickedElement, nullptr);

    // A signalled element cannot be picked.
    String s;
    bottom->elements[0]->createSignal(s, 1);
    b.press(Bench::at(7, 4));
    EXPECT_EQ(b.editor->pickedElement, nullptr);

    // Renaming the junction in the "editjun" panel.
    b.block("N", 20, 20, {{2, 0}});
    b.editor->setTool(SignalEditorEditJunction);
    b.press(Bench::at(2, 0));
    EXPECT_EQ(b.editor->junction, j1);
    b.type("editjun_code", "#J2", &SignalEditor::onJunctionCodeChanged);
    EXPECT_TRUE(b.get<HUDText>("editjun_code")->marked) << "name in use";
    b.type("editjun_code", "X1", &SignalEditor::onJunctionCodeChanged);
    EXPECT_EQ(b.control.findJunction("X1"), j1);
}

TEST(SignalEditorJunctions, GroupsByRectangleAndCrossings) {
    Bench b;
    Block* a = b.block("A", 0, 0, {{4, 0}});
    Block* c = b.block("C", 0, 4, {{4, 0}});
    b.editor->setTool(SignalEditorJunctionGroups);
    b.editor->onGroupAdd(0);
    JunctionGroup* g = b.control.findJunctionGroup("#G1");
    ASSERT_NE(g, nullptr);
    // The display holds a pointer to the group being edited, so leaving the mode must set it back
    // to null; the check after clearTool covers that.
    EXPECT_EQ(b.display.highlightGroup, g);
    EXPECT_EQ(b.rows("jungrp_group"), (std::vector<std::string>{"#G1"}));
    // Drags a rectangle from (-1, -1) to (6, 6), which encloses both blocks; the deltas of 40 and
    // 30 pixels add up to the 7 grid steps travelled. Shift comes with the last move only and the
    // release carries none, so it is the move that decides between adding and removing.
    auto drag = [&](uint8_t shiftAtEnd) {
        b.press(Bench::at(-1, -1));
        b.move(Bench::at(3, 3), ScreenPoint(40, 40));
        b.move(Bench::at(6, 6), ScreenPoint(30, 30), shiftAtEnd);
        b.release(Bench::at(6, 6));
    };
    drag(0);
    EXPECT_EQ(a->group, g);
    EXPECT_EQ(c->group, g);
    EXPECT_EQ(b.editor->groupDragState, 0);
    drag(1);
    EXPECT_EQ(a->group, nullptr) << "Shift at the last move removes";
    EXPECT_TRUE(g->members.empty());

    b.select("jungrp_group", 0, &SignalEditor::onGroupSelected);
    b.editor->onGroupPositionClicked(0);
    b.press(Bench::at(5, 5, 3, 3));
    EXPECT_EQ(g->labelPoint, makePoint(6, 6));
    b.type("jungrp_code", "Yard", &SignalEditor::onGroupCodeChanged);
    EXPECT_EQ(b.control.findJunctionGroup("Yard"), g);
    EXPECT_EQ(b.rows("jungrp_group"), (std::vector<std::string>{"Yard"}));
    b.editor->clearTool();
    EXPECT_EQ(b.display.highlightGroup, nullptr);

    b.editor->setTool(SignalEditorAddCrossing);
    b.press(Bench::at(2, 0));
    ASSERT_NE(a->crossing, nullptr);
    EXPECT_EQ(a->crossing->name, String("#C1"));
    b.editor->setTool(SignalEditorEditCrossing);
    b.press(Bench::at(2, 0));
    EXPECT_EQ(std::string(b.get<HUDText>("editcrs_timer")->value.c_str()), "0.0");
    b.type("editcrs_timer", "12.5", &SignalEditor::onCrossingTimerChanged);
    EXPECT_FLOAT_EQ(a->crossing->warningTime, 12.5f);
    // Each add appends the placeholder XXX. Names and blocks are parallel vectors: XXX matches no
    // block and gives null, while row 1, edited to C, resolves to the block of that name.
    b.editor->onApproach1Add(0);
    b.editor->onApproach1Add(0);
    b.get<HUDList>("editcrs_blocks1")->setSelected(1, true);
    b.type("editcrs_blocks1_edit", "C", &SignalEditor::onApproach1Edited);
    EXPECT_EQ(a->crossing->approachNamesUp, (std::vector<String>{"XXX", "C"}));
    EXPECT_EQ(a->crossing->approachBlocksUp, (std::vector<Block*>{nullptr, c}));
    b.editor->onApproach1Remove(0);
    EXPECT_EQ(a->crossing->approachNamesUp, (std::vector<String>{"XXX"}));
    EXPECT_EQ(b.rows("editcrs_blocks1"), (std::vector<std::string>{"XXX"}));
}

TEST(SignalEditorOverlay, GridSystemModeThenTexts) {
    Bench b;
    b.block("A", 0, 0, {{4, 0}});
    b.editor->setTool(SignalEditorDrawBlock);
    b.move(Bench::at(2, 2, 1, 1));
    b.press(Bench::at(2, 2));
    b.move(Bench::at(4, 2, 1, 1));
    b.engine.calls.clear();
    b.editor->drawOverlay();
    // Two cursor squares (cursor and block end) and the red line between.
    int squares = 0;
    // The colour 0xFFFF0000 is opaque red, and the width of 4 pixels tells the squares apart from
    // other rectangles such as the grid's background.
    for (const DrawCall& c : b.engine.of(DrawCall::Rect))
        if (c.colour == 0xFFFF0000u && c.b.x - c.a.x == 4) squares++;
    EXPECT_EQ(squares, 2);
    EXPECT_EQ(b.engine.linesBetween(Vector2D(120, 120), Vector2D(140, 120)).size(), 1u);
    // The mode's overlay comes after the system and before the texts.
    EXPECT_EQ(b.engine.calls.front().kind, DrawCall::Rect) << "the grid's background first";
}
