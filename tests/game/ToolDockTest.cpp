// The tool dock: sliding in and out, icons growing under the cursor, clicks
// running the icon's command, where new items go, and what it draws.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "game/ToolDock.h"
#include "GameTestHelpers.h"

namespace {

// Keeps every triangle with all three corners.
class DockEngine : public MenuEngine {
public:
    // Corners stay in the order drawTriangle received them, and the drawing tests rely on that
    // order.
    struct Triangle {
        Vector2D a, b, c;
        uint32_t fill;
    };
    std::vector<Triangle> triangles;
    // The height of 950 puts the vertical centre at 475, the figure behind the positions in these
    // tests.
    DockEngine() : MenuEngine(1000, 950) {}
    void drawTriangle(const Vector2D& a, const Vector2D& b, const Vector2D& c, const Color32& fill,
                      const Color32&) override {
        triangles.push_back({a, b, c, fill.toARGB()});
    }
};

// Derives from HUDListener so that addItem accepts it together with a pointer to its run method;
// the commands are kept in the order they arrive.
struct Receiver : Scene::HUDListener {
    std::vector<int> commands;
    void run(int32_t command) { commands.push_back(command); }
};

// Fractions are cut off, so positions given here should be whole pixels.
ScreenPoint at(float x, float y) { return ScreenPoint(int16_t(x), int16_t(y)); }

class ToolDockTest : public ::testing::Test {
protected:
    DockEngine engine;
    ToolDock dock{&engine};
    Receiver receiver;

    // Three items with commands 11, 12, 13. With 48-pixel icons the stack is
    // 3 x 52 high, centred on 475: item tops at 397, 449, 501.
    void fill() {
        for (int i = 0; i < 3; ++i) dock.addItem("Item", FileKey(0), &receiver, &Receiver::run, 11 + i);
    }
    bool move(float x, float y) { return dock.onMouseMove(at(x, y), ScreenPoint(), 0, false, false, 0); }
    bool click(float x, float y, uint16_t button = 1) { return dock.onMouseDown(at(x, y), button, false, false, 0); }
    // Reads the sizes the icons are heading for, which a mouse move sets at once; the actual size
    // follows only in update.
    std::vector<float> targets() const {
        std::vector<float> out;
        for (const ToolDockItem* item : dock.items) out.push_back(item->targetSize);
        return out;
    }
};

}  // namespace

TEST_F(ToolDockTest, OpensNearTheEdgeSlidesInAndClosesOutsideTheStrip) {
    fill();
    EXPECT_FALSE(move(11, 475)) << "hidden, the strip is the 10 leftmost pixels";
    EXPECT_EQ(dock.open, 0);
    EXPECT_TRUE(move(5, 475));
    EXPECT_EQ(dock.open, 1);
    // The move only sets the open flag; the slide advances here by four times the elapsed seconds,
    // so 0.125 gives 0.5.
    dock.update(0.125f);
    EXPECT_FLOAT_EQ(dock.slide, 0.5f);
    dock.update(0.125f);
    // Unclamped, this third step would reach 1.5.
    dock.update(0.125f);
    EXPECT_FLOAT_EQ(dock.slide, 1.0f) << "a full slide takes a quarter second and stops at 1";
    // The y of 0 lies far above the icons: the strip takes the cursor at that height too.
    EXPECT_TRUE(move(100, 0)) << "fully open the strip is 100 pixels wide";
    EXPECT_FALSE(move(101, 0));
    EXPECT_EQ(dock.open, 0);
    for (float t : targets()) EXPECT_EQ(t, 48.0f);
    // 0.3 seconds would carry the slide to -0.2, so this also checks the stop at 0.
    dock.update(0.3f);
    EXPECT_FLOAT_EQ(dock.slide, 0.0f);
}

TEST_F(ToolDockTest, IconsGrowByTheCursorsPlaceWithinThem) {
    fill();
    // The expected size is 48 plus twice the distance to the icon's nearer edge, with at most 16
    // added. The icon spans offsets 2 to 50 of its 52-pixel slot, so offset 4 gives 48 + 2 x 2 =
    // 52 and offset 46 gives 48 + 2 x 4 = 56.
    struct Case {
        float y;
        std::vector<float> expected;
    } cases[] = {
        {449 + 20, {48, 64, 48}},  // well inside the middle icon
        {449 + 4, {48, 52, 48}},   // near its top edge
        {449 + 2, {48, 48, 48}},   // at the icon's top margin
        {449 + 46, {48, 56, 48}},  // near its bottom edge
        {449 + 1, {48, 48, 48}},   // in the gap above it
        {397 + 10, {64, 48, 48}},
    };
    // No update runs between the cases, so the icons really stay at 48 and the item tops hold for
    // every row.
    for (const Case& c : cases) {
        EXPECT_TRUE(move(5, c.y));
        EXPECT_EQ(targets(), c.expected) << "cursor at y " << c.y;
    }
    // Sizes move 128 pixels a second towards the target and stop there.
    move(5, 449 + 20);
    // 0.1 x 128 adds 12.8 to 48; the second step would pass 64 and is cut there.
    dock.update(0.1f);
    EXPECT_FLOAT_EQ(dock.items[1]->size, 60.8f);
    dock.update(0.1f);
    EXPECT_FLOAT_EQ(dock.items[1]->size, 64.0f);
    // The tests then use the grown icon: the stack is 3 x 52 + 16 high.
    EXPECT_FLOAT_EQ(dock.itemTop(1), 475 - 172 / 2.0f + 52);
}

TEST_F(ToolDockTest, ClickRunsTheCommandOfTheIconHit) {
    fill();
    // Opens the dock without touching an icon. The slide is still 0, so the strip remains 10
    // pixels wide and the click at x 11 below misses it.
    move(5, 0);
    EXPECT_TRUE(click(5, 449 + 2));
    // Offset 50 is the icon's last hit row, as offset 2 is its first; one pixel beyond either, the
    // click falls through.
    EXPECT_TRUE(click(5, 501 + 50, 4)) << "any button";
    EXPECT_EQ(receiver.commands, (std::vector<int>{12, 13}));
    EXPECT_FALSE(click(5, 449 + 51)) << "the gap between two icons";
    EXPECT_FALSE(click(5, 397 + 1));
    EXPECT_FALSE(click(11, 449 + 20)) << "outside the strip";
    EXPECT_EQ(receiver.commands.size(), 2u);

    dock.addItem("No command", FileKey(0));
    move(5, 0);
    // A fourth item recentres the stack, so the old tops no longer apply: 4 x 52 = 208 starts at
    // 371, which puts this item at 527.
    const float top = dock.itemTop(3);
    EXPECT_TRUE(click(5, top + 10)) << "an icon without a listener still takes the click";
    EXPECT_EQ(receiver.commands.size(), 2u);

    ToolDock empty(&engine);
    EXPECT_FALSE(empty.onMouseDown(at(5, 475), 1, false, false, 0));
}

TEST_F(ToolDockTest, PositionPlacesTheNewItem) {
    // Positions count from 1: 2 makes the new item the second. 0 acts like 1, while -1 and numbers
    // past the end append.
    struct Case {
        int position;
        std::vector<int> order;  // command ids top to bottom
    } cases[] = {
        {-1, {1, 2, 3, 9}}, {0, {9, 1, 2, 3}}, {1, {9, 1, 2, 3}},
        {2, {1, 9, 2, 3}},  {4, {1, 2, 3, 9}}, {7, {1, 2, 3, 9}},
    };
    for (const Case& c : cases) {
        // A fresh dock for each case, so earlier insertions cannot shift the order.
        ToolDock d(&engine);
        for (int id = 1; id <= 3; ++id) d.addItem("x", FileKey(0), &receiver, &Receiver::run, id);
        d.addItem("new", FileKey(0), &receiver, &Receiver::run, 9, c.position);
        std::vector<int> order;
        for (const ToolDockItem* item : d.items) order.push_back(item->commandId);
        EXPECT_EQ(order, c.order) << "position " << c.position;
    }
}

TEST_F(ToolDockTest, DrawsThePanelItsEndsAndTheIcons) {
    dock.addItem("a", FileKey(0), &receiver, &Receiver::run, 1);
    dock.addItem("b", FileKey(0), &receiver, &Receiver::run, 2);
    // Set directly instead of through update, to draw the fully open state at once.
    dock.slide = 1;
    dock.draw();
    ASSERT_EQ(engine.items.size(), 3u);
    const MenuEngine::Item& panel = engine.items[0];
    EXPECT_EQ(panel.fill, 0xDD40484Fu);
    EXPECT_EQ(panel.border, 0u);
    // The width of 68 is a 48-pixel icon with 10 pixels on either side.
    EXPECT_FLOAT_EQ(panel.l, 0);
    EXPECT_FLOAT_EQ(panel.r, 68);
    // Two slots of 52 reach 52 above and below the centre, and 16 more at each end make 68.
    EXPECT_FLOAT_EQ(panel.t, 475 - 68);
    EXPECT_FLOAT_EQ(panel.b, 475 + 68);
    // Icons centred in the panel, stacked from 475 - 52.
    const float tops[] = {423 + 2, 475 + 2};
    for (int i = 0; i < 2; ++i) {
        const MenuEngine::Item& icon = engine.items[1 + i];
        EXPECT_EQ(icon.fill, 0xFFFFFFFFu);
        EXPECT_FLOAT_EQ(icon.l, 10);
        EXPECT_FLOAT_EQ(icon.r, 58);
        EXPECT_FLOAT_EQ(icon.t, tops[i]);
        EXPECT_FLOAT_EQ(icon.b, tops[i] + 48);
    }
    ASSERT_EQ(engine.triangles.size(), 2u);
    const DockEngine::Triangle& up = engine.triangles[0];
    const DockEngine::Triangle& down = engine.triangles[1];
    EXPECT_EQ(up.fill, 0xDD40484Fu);
    // The cap's base lies on the panel's top edge, 475 - 68 = 407, and its tip 12 pixels higher;
    // the lower cap mirrors this from 543.
    EXPECT_FLOAT_EQ(up.a.y, 407);
    EXPECT_FLOAT_EQ(up.b.y, 395);
    EXPECT_FLOAT_EQ(up.c.x, 68);
    EXPECT_FLOAT_EQ(down.c.y, 543 + 12);
    EXPECT_FLOAT_EQ(down.c.x, 0);

    // Hidden, the same drawing lies 68 pixels to the left.
    engine.items.clear();
    // The earlier items are cleared first, so index 0 is again the panel of this second drawing.
    dock.slide = 0;
    dock.draw();
    EXPECT_FLOAT_EQ(engine.items[0].l, -68);
    EXPECT_FLOAT_EQ(engine.items[0].r, 0);
}

TEST_F(ToolDockTest, EmptyDockOpensAndDrawsOnlyItsEnds) {
    EXPECT_TRUE(move(5, 475));
    dock.update(0.25f);
    dock.draw();
    EXPECT_TRUE(engine.items.empty());
    ASSERT_EQ(engine.triangles.size(), 2u);
    // With no items there is no panel height or margin, so both caps meet at the centre, 475, and
    // the upper tip is at 463.
    EXPECT_FLOAT_EQ(engine.triangles[0].a.y, 475);
    EXPECT_FLOAT_EQ(engine.triangles[0].b.y, 463);
}
