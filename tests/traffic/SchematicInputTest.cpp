// The schematic panel's input: tools, hit tests and the command field.
#include <gtest/gtest.h>

#include <algorithm>
#include "SchematicFixtures.h"
#include "TrafficFixtures.h"
#include "traffic/GridPoint.h"
#include "traffic/Junction.h"
#include "traffic/PathReservation.h"
#include "traffic/Signal.h"

using namespace TrafficControl;

namespace {

// The interlocking layout with every block redrawn on its own row: block
// number r (in name order) runs along y = 2r, element i from x = i to i + 1.
// Grid 10 px, so element i of row r is hit at (10i + 5, 20r).
struct SchematicInputTest : ::testing::Test {
    std::unique_ptr<Control> control;
    RecordingEngine engine;
    std::unique_ptr<Display> panel;

    void SetUp() override {
        control = loadSystem(interlockingLayout());
        int16_t row = 0;
        for (auto& entry : control->blocks) {
            for (BlockElement* e : entry.second->elements) {
                e->startPoint = makePoint((int16_t)e->index, row);
                e->endPoint = makePoint((int16_t)(e->index + 1), row);
            }
            row += 2;
        }
        panel.reset(new Display(control.get(), &engine, Vector2D(0, 0), Vector2D(800, 600), nullptr));
        panel->grid[0] = panel->grid[1] = 10;
        panel->clockSource = fixedClock;
    }
    Block* block(const char* name) { return control->findBlock(name); }
    bool click(int x, int y, uint16_t button = 1) { return panel->onMouseDown(ScreenPoint((int16_t)x, (int16_t)y), button, false, false); }
    bool rightClick(int x, int y) {
        return panel->onMouseUp(ScreenPoint((int16_t)x, (int16_t)y), ScreenPoint(0, 0), 4, false, false);
    }
    bool move(int x, int y, int dx = 0, int dy = 0, uint16_t mask = 0) {
        return panel->onMouseMove(ScreenPoint((int16_t)x, (int16_t)y), ScreenPoint((int16_t)dx, (int16_t)dy), mask,
                                  false, false);
    }
    void type(const char* text) {
        for (const char* p = text; *p; ++p) panel->onChar(*p);
    }
};

// Rows in name order: A 0, B 20, C 40, D 60, J 80, K 100, Z 120.

TEST_F(SchematicInputTest, EventsOutsideThePanelAreNotTaken) {
    panel->setTool(Display::ToolSetRoute);
    EXPECT_FALSE(click(801, 0));
    EXPECT_FALSE(click(5, -1));
    EXPECT_FALSE(move(-1, 20));
    EXPECT_FALSE(rightClick(0, 601));
    EXPECT_EQ(panel->pendingBlock, nullptr);
    EXPECT_EQ(panel->mouse, Vector2D(0, 0));
    EXPECT_TRUE(click(800, 600)); // the edges belong to the panel
    EXPECT_TRUE(click(0, 0));
}

TEST_F(SchematicInputTest, CommandBoxOpensAndClosesByClicks) {
    const struct {
        int x, y;
        uint8_t active;
    } cases[] = {{800, 600, 1}, {649, 590, 0}, {650, 580, 1}, {700, 579, 0}};
    for (const auto& c : cases) {
        click(c.x, c.y);
        EXPECT_EQ(panel->commandActive, c.active) << c.x << "," << c.y;
    }
}

TEST_F(SchematicInputTest, RouteToolSetsAndCancelsRoutes) {
    panel->setTool(Display::ToolSetRoute);
    click(5, 0);                     // A
    EXPECT_EQ(panel->pendingBlock, block("A"));
    click(400, 500);                 // nothing: the first block is kept
    EXPECT_EQ(panel->pendingBlock, block("A"));
    click(15, 20);                   // B
    EXPECT_EQ(panel->pendingBlock, nullptr);
    ASSERT_EQ(control->setRoutes.size(), 1u);
    EXPECT_NE(block("J")->setRoute, nullptr);

    panel->setTool(Display::ToolCancelRoute);
    click(400, 500);
    EXPECT_EQ(control->setRoutes.size(), 1u);
    click(35, 80);                   // J
    EXPECT_EQ(block("J")->setRoute, nullptr);
}

TEST_F(SchematicInputTest, CommandFieldTypingAndEnter) {
    panel->onChar('a'); // closed: ignored
    EXPECT_TRUE(panel->command.empty());
    panel->setTool(Display::ToolCommand);
    panel->onChar(8);   // backspace on an empty field
    EXPECT_TRUE(panel->command.empty());
    type("a b rwix");
    panel->onChar(8);
    type("#\t\x7f");    // not taken
    EXPECT_EQ(std::string(panel->command.c_str()), "a b rwi");
    panel->onChar(13);
    EXPECT_TRUE(panel->command.empty());
    EXPECT_EQ(panel->commandActive, 1);
    EXPECT_NE(block("J")->setRoute, nullptr);
}

TEST_F(SchematicInputTest, RightDragPansWithoutHover) {
    EXPECT_TRUE(move(15, 0));
    EXPECT_EQ(panel->hoveredElement, block("A")->elements[1]);
    EXPECT_TRUE(move(15, 0, 10, -4, 4));
    EXPECT_EQ(panel->pan, Vector2D(10, -4));
    EXPECT_EQ(panel->hoveredElement, nullptr);
    EXPECT_EQ(panel->hoveredSignal, nullptr);
    EXPECT_EQ(panel->elementAt(ScreenPoint(25, -4)), block("A")->elements[1]);
}

// Without keepsLineInView (the signalling editor, which draws new line into
// blank space) the schematic follows the drag wherever it goes: past either
// end of the line and back, whatever the grid.
TEST_F(SchematicInputTest, RightDragHasNoBound) {
    const struct {
        int16_t grid;
        int dx, dy;
    } drags[] = {{10, 30000, 30000}, {10, -30000, -30000}, {10, -30000, -30000}, {100, 500, -20}, {100, 29500, 30020}};
    Vector2D pan(0, 0);
    for (const auto& d : drags) {
        panel->grid[0] = panel->grid[1] = d.grid;
        EXPECT_TRUE(move(400, 300, d.dx, d.dy, 4));
        pan = pan + Vector2D(float(d.dx), float(d.dy));
        EXPECT_EQ(panel->pan, pan) << d.dx << " " << d.dy;
    }
    EXPECT_EQ(panel->pan, Vector2D(0, 0));
}

// The signalman's panel of Explore and activities stops a drag where the
// line would leave it: at least 100 px of the line stay in view along each
// axis, a line smaller than that wholly. Drags within that move as they go.
TEST_F(SchematicInputTest, RightDragKeepsTheLineInViewWhenAsked) {
    panel->keepsLineInView = 1;
    auto extent = [&](Vector2D& low, Vector2D& high) {
        bool any = false;
        for (auto& entry : control->blocks)
            for (BlockElement* e : entry.second->elements)
                for (int32_t point : {e->startPoint, e->endPoint}) {
                    const Vector2D q = panel->toScreen(point);
                    low = any ? Vector2D(std::min(low.x, q.x), std::min(low.y, q.y)) : q;
                    high = any ? Vector2D(std::max(high.x, q.x), std::max(high.y, q.y)) : q;
                    any = true;
                }
    };
    Vector2D low, high;
    extent(low, high);
    const Vector2D size = high - low;
    ASSERT_GT(size.x, 0.0f);
    ASSERT_GT(size.y, 100.0f) << "the rows reach further down than the margin";
    const float mx = std::min(100.0f, size.x), my = 100.0f;

    EXPECT_TRUE(move(400, 300, 5, 3, 4));
    EXPECT_EQ(panel->pan, Vector2D(5, 3)) << "a drag within the bounds";
    struct Drag {
        int dx, dy;
        float left, top;  // where the line's left and top end then lie
    } drags[] = {
        {30000, 30000, 800 - mx, 600 - my},                   // its near ends stop short of the far edges
        {-30000, -30000, mx - size.x, my - size.y},           // its far ends stop short of the near edges
        {-50, 20, mx - size.x, my - size.y + 20},             // on past the bound it stays; back it moves
    };
    for (const Drag& d : drags) {
        EXPECT_TRUE(move(400, 300, d.dx, d.dy, 4));
        extent(low, high);
        EXPECT_FLOAT_EQ(low.x, d.left) << d.dx << " " << d.dy;
        EXPECT_FLOAT_EQ(low.y, d.top) << d.dx << " " << d.dy;
    }
}

TEST_F(SchematicInputTest, HoverBoxesNameWhatIsUnderTheMouse) {
    BlockElement* j0 = block("J")->elements[0];
    Signal* s = new Signal(j0, "S7", 1);
    j0->forwardSignal = s;
    const Vector2D o = s->symbolOffset(ScreenPoint(10, 10));
    move((int)o.x + 5, (int)o.y + 5);
    EXPECT_EQ(panel->hoveredSignal, s);
    engine.calls.clear();
    panel->render(1);
    EXPECT_NE(engine.text("Signal S7"), nullptr);
    EXPECT_NE(engine.text(""), nullptr); // no current state: the empty state's name

    move(5, 77); // J's first element, off the signal
    EXPECT_EQ(panel->hoveredElement, j0);
    engine.calls.clear();
    panel->render(1);
    EXPECT_NE(engine.text("Block J-0"), nullptr);
    EXPECT_NE(engine.text("Junction W1"), nullptr);

    // The mouse leaves the panel: no hover box stays, nor the track cursor
    // under the mouse (the committed one is drawn again).
    panel->setTool(Display::ToolTrackCursor);
    move(1, 80);
    ASSERT_TRUE(panel->hoverCursor.isValid());
    EXPECT_FALSE(move(1, 601));
    EXPECT_EQ(panel->hoveredElement, nullptr);
    EXPECT_EQ(panel->hoveredSignal, nullptr);
    EXPECT_FALSE(panel->hoverCursor.isValid());
    engine.calls.clear();
    panel->render(1);
    EXPECT_EQ(engine.text("Block J-0"), nullptr);
}

// Every left click in the panel outside the command box is counted, and
// those that picked something with the editor's tools as picks.
TEST_F(SchematicInputTest, ClicksAndPicksAreCounted) {
    panel->setTool(Display::ToolJunction);
    click(2, 80);    // W1
    click(15, 20);   // no junction
    click(800, 600); // the command box
    click(2, 80, 4); // right button
    EXPECT_EQ(panel->clicks, 2u);
    EXPECT_EQ(panel->picks, 1u);
}

TEST_F(SchematicInputTest, JunctionAndSignalTools) {
    BlockElement* j0 = block("J")->elements[0];
    Signal* s = new Signal(j0, "S7", 1);
    j0->forwardSignal = s;
    const Vector2D o = s->symbolOffset(ScreenPoint(10, 10));

    panel->setTool(Display::ToolJunction);
    click(2, 80);
    EXPECT_EQ(panel->selectedJunction, control->findJunction("W1"));
    rightClick(2, 80);
    EXPECT_EQ(panel->previewPosition, 1);
    EXPECT_TRUE(panel->onMouseUp(ScreenPoint(2, 80), ScreenPoint(3, 0), 4, false, false)); // a drag: no toggle
    EXPECT_EQ(panel->previewPosition, 1);
    click(15, 20); // element without junction
    EXPECT_EQ(panel->selectedJunction, nullptr);

    panel->setTool(Display::ToolSignal);
    EXPECT_EQ(panel->previewPosition, 0);
    click((int)o.x + 5, (int)o.y + 5);
    EXPECT_EQ(panel->selectedSignal, s);
    click(400, 500);
    EXPECT_EQ(panel->selectedSignal, s);
    rightClick(400, 500);
    EXPECT_EQ(panel->selectedSignal, nullptr);
}

TEST_F(SchematicInputTest, TrackCursorToolAndWheel) {
    // P's end and Q's start lie on the same point (50, 200). A number past
    // the candidates takes the last one found and starts again at 0.
    Block* p = addBlock(*control, "P", {{0, 20}, {5, 20}});
    Block* q = addBlock(*control, "Q", {{5, 20}, {9, 20}});
    panel->setTool(Display::ToolTrackCursor);
    const struct {
        uint16_t wheel;
        Block* block;
        uint8_t point, index;
    } steps[] = {{0, p, 1, 0}, {8, q, 0, 1}, {8, q, 0, 0}, {16, p, 1, 0}};
    for (const auto& st : steps) {
        if (st.wheel) click(50, 200, st.wheel);
        move(52, 201);
        ASSERT_TRUE(panel->hoverCursor.isValid());
        EXPECT_EQ(panel->hoverCursor.element->block, st.block);
        EXPECT_EQ(panel->hoverCursor.point, st.point);
        EXPECT_EQ(panel->candidateIndex, st.index);
    }
    rightClick(52, 201);
    EXPECT_EQ(panel->cursorReversed, 1);
    click(52, 201);
    EXPECT_TRUE(panel->cursor.isValid());
    EXPECT_EQ(panel->cursor.orientation, (uint8_t)-1);
    move(300, 300); // nothing near
    EXPECT_FALSE(panel->hoverCursor.isValid());
    engine.calls.clear();
    panel->render(1); // the committed cursor is drawn: its 6 x 6 mark
    bool mark = false;
    for (const DrawCall& r : engine.of(DrawCall::Rect))
        if (r.a == Vector2D(47, 197) && r.b == Vector2D(53, 203)) mark = true;
    EXPECT_TRUE(mark);

    panel->setTool(Display::ToolTrackCursor);
    EXPECT_FALSE(panel->cursor.isValid());
    EXPECT_EQ(panel->cursorReversed, 0);
}

TEST_F(SchematicInputTest, ElementHalves) {
    Block* l = addBlock(*control, "L", {{0, 30}, {4, 30}});
    int8_t side = 0;
    EXPECT_EQ(panel->elementSideAt(ScreenPoint(10, 300), &side), l->elements[0]);
    EXPECT_EQ(side, 1);
    EXPECT_EQ(panel->elementSideAt(ScreenPoint(30, 300), &side), l->elements[0]);
    EXPECT_EQ(side, -1);
    EXPECT_EQ(panel->elementSideAt(ScreenPoint(400, 500), &side), nullptr);
}

} // namespace
