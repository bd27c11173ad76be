// The schematic panel: its style file and what it draws.
#include <gtest/gtest.h>
#include <algorithm>
#include "SchematicFixtures.h"
#include "traffic/Crossing.h"
#include "traffic/Junction.h"
#include "traffic/JunctionGroup.h"
#include "traffic/PathReservation.h"
#include "traffic/SchematicLine.h"
#include "traffic/Signal.h"
#include "traffic/SignalState.h"
#include "traffic/TrainRecord.h"

using namespace TrafficControl;

namespace {

// The colours come with and without the 0x prefix, and the skin sits under a namespace prefix. A
// second view element with another grid stands last, to show which of the two is read.
const char* fullStyle =
    "<Style><x:skindefault xmlns:x=\"u\"><x:panel><x:view grid=\"8,6\" background=\"0xFF101010\" gridcolor=\"FF202020\"/>"
    "</x:panel><blockcolor block=\"0xFF0000AA\" switch=\"0xFF0000BB\" locked=\"0xFF0000CC\" full=\"0xFFAA0000\" "
    "start=\"0xFF00AA00\" highlight=\"0xFFABCDEF\"/><blockline block=\"2\" locked=\"a\" full=\"10\"/>"
    "<style buffers=\"yes\" signals=\"no\" switchtri=\"yes\"/>"
    "<station color1=\"0xFF111111\" color2=\"0xFF222222\" color3=\"0xFF333333\" width=\"1.5\"/>"
    "<view grid=\"99,99\"/></x:skindefault></Style>";

// Members are destroyed in reverse order, so the panel goes before the document, the engine and
// the control it was given pointers to.
struct SchematicDrawTest : ::testing::Test {
    Control control;
    RecordingEngine engine;
    std::unique_ptr<XMLNode> doc;
    std::unique_ptr<Display> panel;

    // Builds a new panel from the style text. Text that gives no document leads to a null skin,
    // which the panel must accept. The clock is pinned so that blinking parts are in their lit
    // phase unless a test swaps it.
    void make(const std::string& xml, Vector2D topLeft = {0, 0}, Vector2D bottomRight = {800, 600}) {
        doc = parseStyle(xml);
        XMLNode* skin = doc ? doc->getChild("skindefault", "*", true) : nullptr;
        panel.reset(new Display(&control, &engine, topLeft, bottomRight, skin));
        panel->clockSource = fixedClock;
    }
    // Forgets the calls of the last frame first, so counts and searches in the tests concern a
    // single frame.
    void draw(uint32_t speed = 1) {
        engine.calls.clear();
        panel->render(speed);
    }
};

TEST_F(SchematicDrawTest, StyleFileFillsTheFields) {
    make(fullStyle);
    EXPECT_EQ(panel->grid[0], 8);
    EXPECT_EQ(panel->grid[1], 6); // the first "view" found wins
    EXPECT_EQ(panel->background.toARGB(), 0xFF101010u);
    EXPECT_EQ(panel->gridColor.toARGB(), 0xFF202020u);
    EXPECT_EQ(panel->switchColor.toARGB(), 0xFF0000BBu);
    EXPECT_EQ(panel->highlightColor.toARGB(), 0xFFABCDEFu);
    // The texts "2", "a" and "10" are read in base 16 and give 2, 10 and 16.
    EXPECT_EQ(panel->blockWidth, 2.0f);   // hexadecimal widths
    EXPECT_EQ(panel->lockedWidth, 10.0f);
    EXPECT_EQ(panel->fullWidth, 16.0f);
    // With buffers and switchtri both "yes" and signals "no", exactly one bit is set.
    EXPECT_EQ(panel->styleFlags, 1u);
    EXPECT_EQ(panel->lineColors[2].toARGB(), 0xFF333333u);
    EXPECT_EQ(panel->lineWidth, 1.5f);
}

TEST_F(SchematicDrawTest, GridTextsAndBadValues) {
    // A grid text with one half missing leaves that half 0, and a bad number spoils its own half
    // alone: "x,7" still gives 7 for y.
    const struct {
        const char* attributes;
        int16_t x, y;
        uint32_t background;
    } cases[] = {
        {"grid=\"5\"", 5, 0, 0},
        {"grid=\",3\"", 0, 3, 0},
        {"grid=\"-4,7\"", -4, 7, 0},
        {"grid=\"x,7\" background=\"0xZZ\"", 0, 7, 0}, // unparseable numbers read as 0
        {"grid=\"\" background=\"\"", 0, 0, 0},        // empty: left as it was
        {"background=\"FF00FF00\"", 0, 0, 0xFF00FF00},
    };
    for (const auto& c : cases) {
        // Each row gets its own panel, so no value carries over from the row before, and "left as
        // it was" means the 0 of a new panel.
        make(std::string("<skindefault><view ") + c.attributes + "/></skindefault>");
        EXPECT_EQ(panel->grid[0], c.x) << c.attributes;
        EXPECT_EQ(panel->grid[1], c.y) << c.attributes;
        EXPECT_EQ(panel->background.toARGB(), c.background) << c.attributes;
    }
}

TEST_F(SchematicDrawTest, WithoutStyleNothingVisibleIsDrawn) {
    addBlock(control, "A", {{0, 0}, {4, 0}});
    make("");
    EXPECT_EQ(panel->styleFlags, 0u);
    draw();
    ASSERT_FALSE(engine.calls.empty());
    // Clipping opens the frame and is lifted at its very end, so all drawing lies between the two
    // calls.
    EXPECT_EQ(engine.calls.front().kind, DrawCall::Clip);
    EXPECT_EQ(engine.calls.back().kind, DrawCall::Unclip);
    for (const DrawCall& c : engine.calls) {
        if (c.kind == DrawCall::Line) {
            // A line may still be issued without a style, but either no colour or no width keeps
            // it from showing.
            EXPECT_TRUE(c.colour == 0 || c.width == 0);
        }
        if (c.kind == DrawCall::Rect) {
            // The OR is 0 just when fill and border are both 0, so one comparison covers the two.
            EXPECT_EQ(c.colour | c.border, 0u);
        }
    }
}

TEST_F(SchematicDrawTest, GridPointsMapToThePanel) {
    make("<skindefault><view grid=\"8,6\"/></skindefault>", {0, 700}, {800, 1000});
    // Point (10,5) on a grid of 8 by 6 lies at (80,30) within the panel; the panel's top at 700
    // makes that (80,730).
    EXPECT_EQ(panel->toScreen(makePoint(10, 5)), Vector2D(80, 730));
    panel->pan = Vector2D(3, -2);
    // The pan is added in pixels after the grid scaling: 80 + 3 and 730 - 2.
    EXPECT_EQ(panel->toScreen(makePoint(10, 5)), Vector2D(83, 728));
    panel->grid[0] = 1000; // 16-bit products wrap
    // 40 * 1000 is 40000, which becomes -25536 in 16 bits; the pan of 3 still set from above makes
    // it -25533.
    EXPECT_EQ(panel->toScreen(makePoint(40, 0)).x, (float)(int16_t)40000 + 3);
}

TEST_F(SchematicDrawTest, FreeAndOccupiedBlocks) {
    make(fullStyle);
    // Three points give two elements, and at 8 pixels a unit they meet at x = 80 and end at x =
    // 160.
    Block* a = addBlock(control, "A", {{0, 0}, {10, 0}, {20, 0}});
    const Vector2D s(0, 0), m(80, 0), e(160, 0);
    draw();
    ASSERT_EQ(engine.linesBetween(s, m).size(), 1u);
    EXPECT_EQ(engine.linesBetween(s, m)[0].colour, 0xFF0000AAu);
    EXPECT_EQ(engine.linesBetween(s, m)[0].width, 2.0f);
    // The block's ends are marked in the start colour.
    ASSERT_EQ(engine.linesBetween(s, Vector2D(16, 0)).size(), 1u);
    // The mark covers the first 16 pixels, two grid units, and is a line of its own over the
    // element's line; the other end has its mark from 144 to 160.
    EXPECT_EQ(engine.linesBetween(s, Vector2D(16, 0))[0].colour, 0xFF00AA00u);
    EXPECT_EQ(engine.linesBetween(Vector2D(144, 0), e).size(), 1u);
    // Buffer stops at both open ends: a bar across the track.
    std::vector<DrawCall> bars;
    // The bars share the start colour with the end marks, so the width of 1 is what picks them
    // out.
    for (const DrawCall& d : engine.of(DrawCall::Line))
        if (d.width == 1.0f && d.colour == 0xFF00AA00u) bars.push_back(d);
    ASSERT_EQ(bars.size(), 2u);
    // The track runs level, so a bar across it keeps one x and goes from 5 pixels below to 5
    // above. The tolerance allows for rounding in the computed direction.
    for (size_t i = 0; i < 2; ++i) {
        const float x = i ? 160.0f : 0.0f;
        EXPECT_NEAR(bars[i].a.x, x, 1e-3);
        EXPECT_NEAR(bars[i].a.y, 5, 1e-3);
        EXPECT_NEAR(bars[i].b.x, x, 1e-3);
        EXPECT_NEAR(bars[i].b.y, -5, 1e-3);
    }

    // Axles in the block turn its elements to the full colour and width, and the start-coloured
    // marks at its ends are no longer drawn.
    a->axleCount = 2;
    draw();
    ASSERT_EQ(engine.linesBetween(s, m).size(), 1u);
    EXPECT_EQ(engine.linesBetween(s, m)[0].colour, 0xFFAA0000u);
    EXPECT_EQ(engine.linesBetween(s, m)[0].width, 16.0f);
    EXPECT_TRUE(engine.linesBetween(s, Vector2D(16, 0)).empty());

    // The locked colour 0xFF0000CC must not show here: occupation takes precedence over the lock
    // state.
    a->elements[1]->lockState = 2; // locked under a train: still occupied
    draw();
    EXPECT_EQ(engine.linesBetween(m, e)[0].colour, 0xFFAA0000u);
}

TEST_F(SchematicDrawTest, ElementsRightOfThePanelAreSkipped) {
    // The panel is 100 pixels wide and the elements start at 0, 80 and 160. The second is drawn
    // whole although it runs on to 160, and cutting it at the edge is left to the clip rectangle;
    // the third starts outside and is left out.
    make(fullStyle, {0, 0}, {100, 100});
    addBlock(control, "A", {{0, 0}, {10, 0}, {20, 0}, {30, 0}});
    draw();
    EXPECT_EQ(engine.linesBetween(Vector2D(80, 0), Vector2D(160, 0)).size(), 1u); // starts inside
    EXPECT_TRUE(engine.linesBetween(Vector2D(160, 0), Vector2D(240, 0)).empty());
}

// The running leg is the element itself, the diverging leg goes from its start to (10,5), which is
// (80,30) on the panel. Unselected, the leg that is set gets the block colour at width 2 and the
// other the switch colour at width 1.
TEST_F(SchematicDrawTest, JunctionLegsFollowThePosition) {
    make(fullStyle);
    Block* a = addBlock(control, "A", {{0, 0}, {10, 0}});
    BlockElement* el = a->elements[0];
    Junction* j = new Junction("W", el, 1, 0, el->startPoint, makePoint(10, 5));
    el->junction = j;
    const Vector2D s(0, 0), e(80, 0), jp(80, 30);
    // Any position but 0 counts as diverging, as the row with 2 shows. For the selected junction
    // the preview decides instead: the previewed leg is green, the other red, both at width 2,
    // whatever the real position.
    const struct {
        uint8_t position;
        bool selected;
        uint8_t preview;
        uint32_t running, diverging;
        float runningWidth, divergingWidth;
    } cases[] = {
        {0, false, 0, 0xFF0000AA, 0xFF0000BB, 2, 1},
        {1, false, 0, 0xFF0000BB, 0xFF0000AA, 1, 2},
        {2, false, 0, 0xFF0000BB, 0xFF0000AA, 1, 2},
        {0, true, 1, 0xFFCC0000, 0xFF00CC00, 2, 2}, // the preview position wins
        {1, true, 0, 0xFF00CC00, 0xFFCC0000, 2, 2},
    };
    for (const auto& c : cases) {
        j->position = c.position;
        panel->selectedJunction = c.selected ? j : nullptr;
        panel->previewPosition = c.preview;
        draw();
        auto running = engine.linesBetween(s, e), diverging = engine.linesBetween(s, jp);
        ASSERT_EQ(running.size(), 1u);
        ASSERT_EQ(diverging.size(), 1u);
        EXPECT_EQ(running[0].colour, c.running) << (int)c.position;
        EXPECT_EQ(diverging[0].colour, c.diverging) << (int)c.position;
        EXPECT_EQ(running[0].width, c.runningWidth);
        EXPECT_EQ(diverging[0].width, c.divergingWidth);
    }
}

TEST_F(SchematicDrawTest, SignalLampsAndBlinking) {
    make(fullStyle);
    // The style file says signals="no", so the bit that lets signals be drawn is set by hand.
    panel->styleFlags |= 2;
    Block* a = addBlock(control, "A", {{0, 0}, {10, 0}});
    Signal* s = new Signal(a->elements[0], "S1", 1);
    a->elements[0]->forwardSignal = s;
    SignalState* state = new SignalState(s, "Caution", 1, 10, 5, 0, 0);
    s->states.push_back(state);
    // The grid step given here must match the style's 8 by 6, or the rectangles searched for below
    // would lie elsewhere.
    const Vector2D o = s->symbolOffset(ScreenPoint(8, 6));
    // Colour 5 blinks and 4 does not: on the even clock 5 is drawn with 0 while 4 stays yellow. A
    // number without a lamp colour, such as 9, gives black.
    const struct {
        uint8_t colour;
        double (*clock)();
        uint32_t drawn;
    } cases[] = {
        {5, fixedClock, 0xFFFFFF00}, {5, evenClock, 0}, {4, evenClock, 0xFFFFFF00},
        {6, fixedClock, 0xFF00FF00}, {2, fixedClock, 0xFFFF0000}, {9, fixedClock, 0xFF000000},
    };
    for (const auto& c : cases) {
        state->colour = c.colour;
        s->currentState = state;
        panel->clockSource = c.clock;
        draw();
        // The loop's check runs just for a matching rectangle, so the flag is needed to notice a
        // lamp that was not drawn at all.
        bool found = false;
        for (const DrawCall& r : engine.of(DrawCall::Rect))
            if (r.a == o + Vector2D(3, 3) && r.b == o + Vector2D(7, 7)) {
                found = true;
                EXPECT_EQ(r.colour, c.drawn);
            }
        EXPECT_TRUE(found) << (int)c.colour;
    }
    s->currentState = nullptr; // no state: black
    draw();
    for (const DrawCall& r : engine.of(DrawCall::Rect))
        if (r.a == o + Vector2D(3, 3)) {
            EXPECT_EQ(r.colour, 0xFF000000u);
        }
}

// A signal no post on the map shows has no aspect on the panel: its mark is
// an empty square, whatever its state, and pointing at it says why.
TEST_F(SchematicDrawTest, ASignalWithoutPostShowsNoAspect) {
    make(fullStyle);
    panel->styleFlags |= 2;
    Block* a = addBlock(control, "A", {{0, 0}, {10, 0}});
    Signal* s = new Signal(a->elements[0], "WGAW", 1);
    a->elements[0]->forwardSignal = s;
    // Colour 4 is the steady yellow, so the clock's phase has no part in the result.
    s->states.push_back(new SignalState(s, "Caution", 1, 10, 4, 0, 0));
    s->currentState = s->states.front();
    const Vector2D o = s->symbolOffset(ScreenPoint(8, 6));
    // The lamp covers 3 to 7 pixels from the symbol's corner, so an offset of 5 points at its
    // middle.
    const Vector2D mouse = o + Vector2D(5, 5);
    for (uint8_t posted : {1, 0}) {
        SCOPED_TRACE(posted ? "with a post" : "without a post");
        s->posted = posted;
        // Hovering is worked out on the mouse move and kept in the panel; without this call the
        // next frame would have no signal to describe.
        panel->onMouseMove(ScreenPoint(int16_t(mouse.x), int16_t(mouse.y)), ScreenPoint(0, 0), 0, false, false);
        ASSERT_EQ(panel->hoveredSignal, s);
        draw();
        int marks = 0;
        for (const DrawCall& r : engine.of(DrawCall::Rect))
            if (r.a == o + Vector2D(3, 3) && r.b == o + Vector2D(7, 7)) {
                ++marks;
                EXPECT_EQ(r.colour, posted ? 0xFFFFFF00u : 0u) << "the lamp";
                // Lamp and outline exclude each other: the border has a colour exactly when the
                // signal has no post.
                EXPECT_EQ(r.border != 0, !posted) << "the outline";
            }
        EXPECT_EQ(marks, 1);
        std::vector<std::string> texts;
        for (const DrawCall& t : engine.of(DrawCall::Text)) texts.push_back(t.text);
        EXPECT_EQ(std::count(texts.begin(), texts.end(), "Signal WGAW"), 1);
        EXPECT_EQ(std::count(texts.begin(), texts.end(), "Caution"), posted ? 1 : 0);
        // The signal's name is shown either way, but the line for its state gives way to the
        // reason when there is no post.
        EXPECT_EQ(std::count(texts.begin(), texts.end(), "No post on the map"), posted ? 0 : 1);
    }
}

TEST_F(SchematicDrawTest, StatusStripAndClock) {
    make(fullStyle);
    control.clock = 12 * 3600 + 5;
    // The strip's frame, drawn over its fill, inside the panel's last row and
    // column of pixels: its top and bottom edges show.
    auto framed = [&](float width) {
        bool filled = false;
        for (const DrawCall& r : engine.of(DrawCall::Rect)) {
            if (r.a == Vector2D(800 - width, 580) && r.b == Vector2D(800, 600) && r.border == 0) filled = true;
            if (r.a == Vector2D(800 - width, 580) && r.b == Vector2D(799, 599) && r.colour == 0 &&
                r.border == 0xFF0000AAu)
                return filled;
        }
        return false;
    };
    // The multiplier is written for speed 4 but not for 1 or 0, and the strip is 30 pixels wider
    // when it is.
    const struct {
        uint32_t speed;
        const char* clock;
        float width;
    } cases[] = {{4, "12:00:05 x4", 285}, {1, "12:00:05", 255}, {0, "12:00:05", 255}};
    for (const auto& c : cases) {
        draw(c.speed);
        const DrawCall* t = engine.text(c.clock);
        ASSERT_NE(t, nullptr) << c.clock;
        // The text starts 3 pixels inside the strip: for the 285 wide one at 800 - 285 + 3 = 518.
        EXPECT_EQ(t->a, Vector2D(800 - c.width + 3, 583));
        EXPECT_TRUE(framed(c.width)) << c.clock;
    }
    // A clock wider than its box widens the strip: x256 at 8 px a character.
    engine.charWidth = 8.0f;
    draw(256);
    const DrawCall* wide = engine.text("12:00:05 x256");
    ASSERT_NE(wide, nullptr);
    EXPECT_GE(wide->b.x - wide->a.x, 13 * 8.0f);
    // The right edge of the clock's box stays at 600 and the extra width goes to the left, so the
    // strip's width follows from where the text starts.
    EXPECT_EQ(wide->b.x, 600.0f);
    EXPECT_TRUE(framed(800 - (wide->a.x - 3)));
    // At 6 pixels a character the 11 characters need 66 pixels, which the usual strip of 285 has
    // room for.
    engine.charWidth = 6.0f;
    draw(4);
    EXPECT_EQ(engine.text("12:00:05 x4")->a, Vector2D(800 - 285 + 3, 583)) << "a clock that fits keeps the strip";
    control.clock = 30 * 3600 + 61; // hours go on past 24
    // 108061 seconds are 30 hours, one minute and one second; the hours are not reduced to a day.
    EXPECT_EQ(std::string(panel->clockText(1).c_str()), "30:01:01");
}

TEST_F(SchematicDrawTest, CommandTextIsShownUpperCasedWithCaret) {
    make(fullStyle);
    panel->command = "a b rwi";
    panel->commandActive = 1;
    draw();
    EXPECT_NE(engine.text("A B RWI|"), nullptr);
    panel->clockSource = evenClock;
    draw();
    // The search compares the whole text, so finding it without the bar shows that the caret is
    // gone in the dark half of the blink.
    EXPECT_NE(engine.text("A B RWI"), nullptr);
}

TEST_F(SchematicDrawTest, SchematicLinesNeedTwoPoints) {
    make(fullStyle);
    // A lone point gives nothing to join, three points give two segments, and style 3 lies past
    // the three station colours, so nothing is drawn for it.
    const struct {
        std::vector<int32_t> points;
        uint8_t style;
        size_t lines;
    } cases[] = {{{makePoint(1, 1)}, 0, 0},
                 {{makePoint(1, 1), makePoint(2, 1), makePoint(2, 3)}, 1, 2},
                 {{makePoint(1, 1), makePoint(2, 1)}, 3, 0}};
    for (const auto& c : cases) {
        auto* l = new SchematicLine(&control);
        l->points = c.points;
        l->style = c.style;
        control.schematicLines.push_back(l);
        draw();
        size_t n = 0;
        for (const DrawCall& d : engine.of(DrawCall::Line))
            if (d.width == 1.5f) {
                ++n;
                EXPECT_EQ(d.colour, 0xFF222222u);
            }
        EXPECT_EQ(n, c.lines);
        // The line leaves the control's list before it is deleted, so the list never holds a dead
        // pointer and the next row starts without it.
        control.schematicLines.pop_back();
        delete l;
    }
}

// With the grid of 8 by 6, the group's point (20,20) becomes (160,120), the centre that the box
// and its texts are measured from.
TEST_F(SchematicDrawTest, LabelsCrossingAndGroupBox) {
    make(fullStyle);
    Block* a = addBlock(control, "A", {{0, 0}, {10, 0}});
    a->nameLabelPoint = makePoint(1, 2);
    a->trainLabelPoint = makePoint(3, 2);
    a->arrowLabelPoint = makePoint(5, 2);
    a->crossing = new Crossing(a, "C1");
    a->crossing->state = 1;
    a->trains.push_back(new TrainRecord(&control, a, "123456", 0, ""));
    JunctionGroup* g = new JunctionGroup(&control, "G");
    g->labelPoint = makePoint(20, 20);
    draw();
    const DrawCall* name = engine.text("A");
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->a, Vector2D(8, 12.5f));
    EXPECT_EQ(name->colour, 0xFFFFFFFFu);
    ASSERT_NE(engine.text("123456"), nullptr);
    // The train's code takes the colour of an occupied block.
    EXPECT_EQ(engine.text("123456")->colour, 0xFFAA0000u);
    EXPECT_EQ(engine.of(DrawCall::Triangle).size(), 2u);
    bool square = false;
    for (const DrawCall& r : engine.of(DrawCall::Rect))
        if (r.a == Vector2D(38, -2) && r.b == Vector2D(42, 2)) {
            square = true;
            EXPECT_EQ(r.colour, 0xFFFFFF00u);
        }
    EXPECT_TRUE(square);
    EXPECT_EQ(engine.linesBetween(Vector2D(160 - 22, 120), Vector2D(160 + 22, 120)).size(), 1u);
    ASSERT_NE(engine.text("--"), nullptr); // no current mode
    // Two letters at 12 pixels are 24; the box is 26 wide, 13 to each side of 160. The single G
    // gets 14, from 153 to 167.
    EXPECT_EQ(engine.text("--")->a, Vector2D(147, 124)) << "centred, 12 px a letter without a font";
    EXPECT_EQ(engine.text("--")->b, Vector2D(173, 143));
    EXPECT_EQ(engine.text("G")->a, Vector2D(153, 100));
    // Measured names and modes get text boxes that hold them, centred on the box.
    engine.charWidth = 17;
    JunctionGroup* wide = new JunctionGroup(&control, "GWG");
    wide->labelPoint = makePoint(40, 20);
    draw();
    ASSERT_NE(engine.text("GWG"), nullptr);
    // Three letters at 17 pixels are 51, held by a box of 54; the two dashes need 34 and get 36.
    EXPECT_EQ(engine.text("GWG")->a, Vector2D(320 - 27, 100));
    EXPECT_EQ(engine.text("GWG")->b, Vector2D(320 + 27, 119));
    EXPECT_EQ(engine.text("--")->a, Vector2D(160 - 18, 124));
    // A group whose label point is unset is not drawn, which takes both boxes off the panel
    // without deleting the groups.
    wide->labelPoint = unsetPoint;
    engine.charWidth = 0;
    g->labelPoint = unsetPoint;
    draw();
    EXPECT_EQ(engine.text("G"), nullptr);
}

TEST_F(SchematicDrawTest, GridLinesAndRectangleSelection) {
    make(fullStyle, {0, 0}, {64, 48});
    engine.calls.clear();
    panel->drawGrid();
    // 64 / 8 = 8 units, every second one: five vertical lines from x = 16.
    size_t vertical = 0;
    for (const DrawCall& d : engine.of(DrawCall::Line))
        if (d.a.x == d.b.x) {
            ++vertical;
            EXPECT_EQ(d.colour, 0xFF202020u);
        }
    EXPECT_EQ(vertical, 5u);
    panel->grid[0] = 0; // nothing to divide by: background only
    engine.calls.clear();
    panel->drawGrid();
    // A zero step in x alone suppresses the level lines too, although the y step is still 6.
    EXPECT_TRUE(engine.of(DrawCall::Line).empty());

    // The step must be back before the selection test, since blocks are compared with the
    // rectangle in pixels: A runs from (0,0) to (16,0) inside it, while B lies at y = 24, below
    // its edge at 5.
    panel->grid[0] = 8;
    Block* a = addBlock(control, "A", {{0, 0}, {2, 0}});
    addBlock(control, "B", {{0, 4}, {2, 4}});
    auto found = panel->blocksInRect(ScreenPoint(0, -5), ScreenPoint(20, 5));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(*found.begin(), a);
}

} // namespace
