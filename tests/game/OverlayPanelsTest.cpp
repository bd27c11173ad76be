// The communicator window, the camera information bar, and how a mode offers
// events to its panels and draws them.
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>
#include "PanelEngine.h"
#include "fixtures/TempDir.h"
#include "game/CameraInfoPanel.h"
#include "game/CommunicatorPanel.h"
#include "game/ConsistListPanel.h"
#include "game/Game.h"
#include "game/GameType.h"
#include "scene/World.h"

namespace {

// The result is whether the panel took the press. Button 1 is the default; the drag test also
// passes 4 to show that another button starts a drag too.
bool down(CommunicatorPanel& c, int x, int y, uint16_t button = 1) {
    return c.onMouseDown(ScreenPoint(int16_t(x), int16_t(y)), button, false, false, 0);
}
// The first point is where the pointer is, the second how far it has moved. They are given
// separately because a drag follows the movement, not the position.
bool moveBy(CommunicatorPanel& c, int x, int y, int dx, int dy) {
    return c.onMouseMove(ScreenPoint(int16_t(x), int16_t(y)), ScreenPoint(int16_t(dx), int16_t(dy)), 1, false, false,
                         0);
}
// The result tells whether the release was taken, not whether a drag ended: a release outside the
// window gives false and still clears dragging.
bool up(CommunicatorPanel& c, int x, int y) {
    return c.onMouseUp(ScreenPoint(int16_t(x), int16_t(y)), ScreenPoint(), 1, false, false, 0);
}

// Adds nothing to GameType but an empty postUpdate, so the panels, event order and drawing tested
// through it are GameType's own.
class PlainMode : public GameType {
public:
    explicit PlainMode(Game* g) : GameType(g, FileKey(0)) {}
    void postUpdate(float) override {}
};

}  // namespace

TEST(CommunicatorPanel, StartsHiddenAndCentred) {
    // The window is 512 by 256. The expected corners fit half the screen less half the window,
    // plus 0.5, cut toward zero: 1001 gives 500.5 - 256 + 0.5 = 245, and 400 gives 200 - 256 + 0.5
    // = -55.5, so -55. A screen smaller than the window therefore puts the corner at negative
    // coordinates.
    struct Case {
        int w, h;
        int16_t x, y;
    } cases[] = {{1280, 1024, 384, 384}, {1001, 601, 245, 173}, {400, 200, -55, -27}};
    for (const Case& c : cases) {
        PanelEngine engine(c.w, c.h);
        CommunicatorPanel panel(&engine);
        EXPECT_EQ(panel.x, c.x) << c.w;
        EXPECT_EQ(panel.y, c.y) << c.h;
        EXPECT_EQ(panel.visible, 0);
        EXPECT_EQ(panel.dragging, 0);
        EXPECT_FALSE(down(panel, c.x + 10, c.y + 10));  // hidden: nothing taken
        engine.items.clear();
        panel.draw();
        EXPECT_TRUE(engine.items.empty());
    }
}

TEST(CommunicatorPanel, DragsByTheTitleAndClosesWithTheBox) {
    PanelEngine engine(1280, 1024);
    CommunicatorPanel panel(&engine);
    panel.visible = 1;
    // The centred corner on a 1280 by 1024 screen: (1280 - 512) / 2 and (1024 - 256) / 2. Hits and
    // presses below are offsets from it.
    const int X = 384, Y = 384;

    // Inside includes the right and bottom edges; the keys always go on.
    struct Hit {
        int dx, dy;
        bool inside;
    } hits[] = {{0, 0, true}, {512, 256, true}, {513, 10, false}, {10, 257, false}, {-1, 10, false}, {10, -1, false}};
    for (const Hit& h : hits) EXPECT_EQ(panel.contains(ScreenPoint(int16_t(X + h.dx), int16_t(Y + h.dy))), h.inside);
    EXPECT_FALSE(panel.onChar('a'));
    EXPECT_FALSE(panel.onKeyDown(65, false, false));
    EXPECT_FALSE(panel.onKeyUp(65));

    // A press below the title is taken but starts nothing.
    EXPECT_TRUE(down(panel, X + 100, Y + 100));
    EXPECT_EQ(panel.dragging, 0);
    // With no drag under way, a move is taken merely because the pointer is over the window, and
    // it shifts nothing; five pixels left of the window it is passed on.
    EXPECT_TRUE(moveBy(panel, X + 100, Y + 100, 5, 5));
    EXPECT_FALSE(moveBy(panel, X - 5, Y, 5, 5));
    EXPECT_EQ(panel.x, X);

    // Dragging has no bounds: the window may leave the screen.
    EXPECT_TRUE(down(panel, X + 10, Y + 19, 4));
    // The press was 19 pixels below the top edge, still within the title, and used button 4.
    EXPECT_EQ(panel.dragging, 1);
    // The pointer at (0, 0) is outside the window, yet the move is taken because a drag is on. The
    // corner goes to 384 - 500 = -116 and 384 - 400 = -16.
    EXPECT_TRUE(moveBy(panel, 0, 0, -500, -400));
    EXPECT_EQ(panel.x, X - 500);
    EXPECT_EQ(panel.y, Y - 400);
    EXPECT_FALSE(up(panel, 1000, 1000));  // released outside
    EXPECT_EQ(panel.dragging, 0);
    // The drag is over and the pointer is off the window, so the move is neither taken nor
    // applied.
    EXPECT_FALSE(moveBy(panel, 1000, 1000, 5, 5));
    EXPECT_EQ(panel.x, X - 500);

    // The close box hides the window; its release still ends the drag.
    panel.x = X;
    // The drag left the corner at (-116, -16); it is put back so that the offsets of the close box
    // hold again.
    panel.y = Y;
    EXPECT_TRUE(down(panel, X + 493, Y + 5));
    EXPECT_EQ(panel.visible, 0);
    // A hidden window refuses moves, even at a point inside its rectangle.
    EXPECT_FALSE(moveBy(panel, X + 493, Y + 5, 10, 10));
    EXPECT_FALSE(up(panel, X + 493, Y + 5));
    panel.visible = 1;
    // The pointer is outside the window, so this move could be taken only by a drag still under
    // way. The refusal and the unchanged x show that the release ended it while the window was
    // hidden.
    EXPECT_FALSE(moveBy(panel, X - 50, Y - 50, 10, 10));
    EXPECT_EQ(panel.x, X);
    EXPECT_TRUE(down(panel, X + 492, Y + 5));  // just left of the box: a drag
    EXPECT_EQ(panel.visible, 1);
}

TEST(CommunicatorPanel, DrawsThePlaceholder) {
    PanelEngine engine(1280, 1024);
    CommunicatorPanel panel(&engine);
    panel.visible = 1;
    panel.x = 100;
    panel.y = 50;
    panel.draw();
    // One rectangle for the window and twelve texts; six of the texts are checked by content
    // below.
    ASSERT_EQ(engine.items.size(), 13u);
    const PanelEngine::Item& back = engine.items[0];
    EXPECT_EQ(back.kind, 'r');
    // The far corner is the near one plus the window size: 100 + 512 and 50 + 256.
    EXPECT_EQ(back.points, (std::vector<float>{100, 50, 612, 306}));
    EXPECT_EQ(back.texture, panel.background);
    EXPECT_NE(panel.background, nullptr);
    EXPECT_EQ(back.fill, 0xFFFFFFFFu);
    EXPECT_EQ(back.border, 0u);

    // The pack's picture carries the title strip and the close box: only
    // the placeholder's texts are drawn over it.
    for (size_t k = 1; k < engine.items.size(); ++k) EXPECT_EQ(engine.items[k].kind, 't') << k;

    // Boxes are in screen coordinates, so the left edge 243 is 143 from the window's corner at x
    // 100. The numbered entries stand in two columns, 243 to 420 and 426 to 603, with rows 14
    // apart: "5." is four rows below "1.", at 107 + 4 * 14 = 163, and "0." is level with it.
    struct Text {
        std::string text;
        std::vector<float> box;
        int align;
    } want[] = {{"Not logged in", {243, 76, 603, 90}, 0},
                {"Sorry, the communicator is not yet functional.", {243, 90, 603, 104}, 0},
                {"1.", {243, 107, 420, 121}, -1},
                {"6.", {426, 107, 603, 121}, -1},
                {"5.", {243, 163, 420, 177}, -1},
                {"0.", {426, 163, 603, 177}, -1}};
    for (const Text& w : want) {
        const PanelEngine::Item* found = nullptr;
        for (const PanelEngine::Item& i : engine.items)
            if (i.kind == 't' && i.text == w.text) found = &i;
        ASSERT_NE(found, nullptr) << w.text;
        EXPECT_EQ(found->points, w.box) << w.text;
        EXPECT_EQ(found->align == 0, w.align == 0) << w.text;
        if (w.align) {
            EXPECT_EQ(found->align, w.align);
        }
        EXPECT_EQ(found->height, 14u);
        EXPECT_EQ(found->fill, 0xFF222222u);
    }
}

TEST(CameraInfoPanel, DrawsTheCameraOverATranslucentBar) {
    PanelEngine engine(1024, 768);
    // The values are picked to show rounding: positions go to the nearest whole number (-5.6
    // becomes -6, 0.49 becomes 0) and angles to two decimals (0.126 becomes 0.13).
    engine.cameraPosition = Vector3D(1234.4f, -5.6f, 0.49f);
    engine.pitch = 0.126f;
    engine.yaw = -3.14159f;
    engine.roll = 0;
    CameraInfoPanel bar(&engine);
    bar.update(0.1f);
    bar.draw();
    ASSERT_EQ(engine.items.size(), 2u);
    EXPECT_EQ(engine.items[0].points, (std::vector<float>{0, 0, 1024, 200}));
    EXPECT_EQ(engine.items[0].fill, 0xBB000000u);
    EXPECT_EQ(engine.items[0].border, 0u);
    EXPECT_EQ(engine.items[1].text, "Camera: (1234, -6, 0)::(0.13, -3.14, 0.00)");
    EXPECT_EQ(engine.items[1].points, (std::vector<float>{0, 0, 1024, 200}));
    EXPECT_EQ(engine.items[1].fill, 0xFFFFFFFFu);
    EXPECT_EQ(engine.items[1].height, 14u);
    EXPECT_EQ(engine.items[1].align, -1);
    // The point (5, 5) lies on the bar, which still passes the mouse on to whatever is beneath.
    EXPECT_FALSE(bar.onMouseDown(ScreenPoint(5, 5), 1, false, false, 0));
    EXPECT_FALSE(bar.onMouseMove(ScreenPoint(5, 5), ScreenPoint(), 0, false, false, 0));
    EXPECT_FALSE(bar.onMouseUp(ScreenPoint(5, 5), ScreenPoint(), 1, false, false, 0));
}

// The engine is declared before the game and the mode after both, so each object outlives those
// that point to it.
class ModePanelsTest : public ::testing::Test {
protected:
    TempDir dir;
    PanelEngine engine{800, 600};
    Game game;
    std::unique_ptr<PlainMode> mode;

    void SetUp() override {
        game.engine = &engine;
        game.world = new Scene::World(&engine, &game);
        // The mode comes last because its constructor builds the panels and places them by the
        // size of the engine, which the game must already hold.
        mode.reset(new PlainMode(&game));
    }
    void TearDown() override { mode.reset(); }

    // Matches only the start of a text, since the camera line goes on with changing numbers.
    bool hasText(const std::string& prefix) const {
        for (const PanelEngine::Item& i : engine.items)
            if (i.kind == 't' && i.text.compare(0, prefix.size(), prefix) == 0) return true;
        return false;
    }
};

TEST_F(ModePanelsTest, ModeBuildsItsPanelsAndDrawsTheCameraBarOnlyAtLevelOne) {
    ASSERT_NE(mode->consistList, nullptr);
    ASSERT_NE(mode->cameraInfo, nullptr);
    ASSERT_NE(mode->communicator, nullptr);
    EXPECT_EQ(mode->consistList->gameMode, mode.get());
    // The communicator is centred on the 800 pixel screen: (800 - 512) / 2 = 144.
    EXPECT_EQ(mode->communicator->x, 144);

    // Slid fully in, the list's strip has its top at 600 - 48 = 552, the value looked for in the
    // loop.
    mode->consistList->slide = 1;
    // Level 2 is included so that a test for "1 or more" in the mode would fail here.
    for (uint8_t level : {0, 1, 2}) {
        mode->debugLevel = level;
        engine.items.clear();
        mode->drawDebugPanels();
        EXPECT_EQ(hasText("Camera: "), level == 1) << int(level);
        engine.items.clear();
        mode->drawOverlay();
        EXPECT_FALSE(hasText("Camera: ")) << "the mode's overlay lies over the debug panels";
        // The consist list is drawn at every level.
        bool strip = false;
        for (const PanelEngine::Item& i : engine.items)
            strip = strip || (i.kind == 'r' && i.fill == 0xFFC0C0C0u && i.points[1] == 552 && i.points[2] == 800);
        EXPECT_TRUE(strip);
    }

    // The communicator, when shown, is drawn last.
    mode->debugLevel = 1;
    mode->communicator->visible = 1;
    engine.items.clear();
    mode->drawOverlay();
    // "0." belongs to the communicator's text, so finding it at the very end shows that no panel
    // was drawn afterwards.
    EXPECT_EQ(engine.items.back().text, "0.");
}

TEST_F(ModePanelsTest, CommunicatorTakesEventsBeforeTheConsistList) {
    CommunicatorPanel* c = mode->communicator;
    ConsistListPanel* list = mode->consistList;
    c->visible = 1;
    c->y = 590;  // overlapping the consist list's band
    // The point is 5 pixels below the communicator's top edge and 5 above the bottom of the 600
    // pixel screen, so both panels could claim it.
    ScreenPoint p(c->x + 100, 595);
    // No button is down. The communicator takes the move for being under the pointer, which keeps
    // the list from opening.
    EXPECT_TRUE(mode->onMouseMove(p, ScreenPoint(), 0, false, false, 0));
    EXPECT_FALSE(list->open);
    EXPECT_TRUE(mode->onMouseDown(p, 4, false, false, 0));
    EXPECT_EQ(list->menuY, 0.0f);  // the list never saw the press
    EXPECT_TRUE(mode->onMouseUp(p, ScreenPoint(), 4, false, false, 0));

    // The same point is used again with the communicator hidden, so any difference in the results
    // comes from the order of the panels.
    c->visible = 0;
    EXPECT_TRUE(mode->onMouseMove(p, ScreenPoint(), 0, false, false, 0));
    EXPECT_TRUE(list->open);
    EXPECT_TRUE(mode->onMouseDown(p, 4, false, false, 0));
    // The press at 595 reaches the list now and sets menuY to 16 less; it stayed 0 while the
    // communicator was in front.
    EXPECT_EQ(list->menuY, 579.0f);
    EXPECT_FALSE(mode->onMouseUp(p, ScreenPoint(), 4, false, false, 0));
    // Neither panel takes keys, so the mode reports them as not handled.
    EXPECT_FALSE(mode->onChar('x'));
    EXPECT_FALSE(mode->onKeyDown(13, false, false));
    EXPECT_FALSE(mode->onKeyUp(13));
}
