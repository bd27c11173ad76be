// Frames, labels and buttons: what they draw, which callback a press reaches,
// focus, dragging, and owners that destroy a widget from its own callback.
#include <gtest/gtest.h>

#include "HUDScreen.h"
#include "hud/HUDButton.h"
#include "hud/HUDFrame.h"
#include "hud/HUDLabel.h"

using Scene::HUDButton;
using Scene::HUDControl;
using Scene::HUDFrame;
using Scene::HUDLabel;

using FrameTest = HUDScreen;

// In the flags 0x10001, bit 0x1 gives the outline and bit 0x10000 the title bar with its close
// box. The shapes are compared in drawing order: the body starts 16 pixels down and the title bar
// is 18 high, so the bar has to come later to cover the two shared rows.
TEST_F(FrameTest, TitledFrameDrawsOutlineBodyTitleBarAndCloseBoxThenChildren) {
    HUDFrame* frame = root->addFrame({100, 50}, {200, 120}, 0x10001, "Signals");
    HUDLabel* child = frame->addLabel({10, 30}, {50, 14}, "x");
    std::vector<Shape> expected = {
        outline(100, 50, 300, 170, 0xff000000),
        fill(100, 66, 300, 170, 0xddccddee),
        fill(100, 50, 300, 68, 0xdd1177dd),
        line(100, 68, 300, 68, 0xff000000),
        text("Signals", 105, 51, 300, 67, 16, 0xff000000),
        outline(284, 52, 298, 66, 0xff000000),
        line(287, 55, 295, 63, 0xff000000),
        line(287, 63, 295, 55, 0xff000000),
        text("x", 110, 80, 160, 94, 14, 0xff000000),
    };
    EXPECT_EQ(render(root.get()), expected);

    child->visible = false;
    frame->flags = 0x10000;  // title bar without outline: no outline, no line under the bar
    frame->titleColor = 0xff112233;
    std::vector<Shape> drawn = render(root.get());
    // Of the nine shapes above, the child's text, the frame's outline and the line under the bar
    // are gone, which leaves six.
    ASSERT_EQ(drawn.size(), 6u);
    EXPECT_EQ(drawn[0], fill(100, 66, 300, 170, 0xddccddee));
    EXPECT_EQ(drawn[1], fill(100, 50, 300, 68, 0xff112233));
    EXPECT_EQ(drawn[2].kind, Shape::Text);

    frame->flags = 1;  // outline only: the body fills the whole rectangle
    EXPECT_EQ(render(root.get()),
              (std::vector<Shape>{outline(100, 50, 300, 170, 0xff000000), fill(100, 50, 300, 170, 0xddccddee)}));

    frame->visible = false;
    // The child is made visible again to show that the hidden frame alone keeps it from being
    // drawn.
    child->visible = true;
    EXPECT_TRUE(render(root.get()).empty());
}

TEST_F(FrameTest, PressReachesCloseOrClickCallbackAndTakesFocus) {
    // The frame spans 100 to 300 by 50 to 170. A press closes it when x is at least 300 - 16 = 284
    // and y at most 50 + 16 = 66, so (284, 66) is the last corner that counts and y = 67 is an
    // ordinary click.
    const struct {
        uint32_t flags;
        int x, y;
        bool taken;
        std::vector<int> clicks, closes;
    } cases[] = {
        {0x10001, 290, 55, true, {}, {7}},     // close box
        {0x10001, 284, 66, true, {}, {7}},     // its edges count
        {0x10001, 150, 55, true, {7}, {}},     // title bar left of the last 16 pixels
        {0x10001, 290, 67, true, {7}, {}},     // last 16 pixels below the title bar
        {0x00001, 290, 55, true, {7}, {}},     // no title bar: no close box
        {0x10001, 300, 170, true, {7}, {}},    // bottom-right corner is inside
        {0x10001, 301, 100, false, {}, {}},
        {0x10001, 99, 100, false, {}, {}},
    };
    for (const auto& c : cases) {
        // A new screen for each case is destroyed with its frame at the end of the pass, so no
        // frame from an earlier case can take the press.
        HUDControl screen(engine.get(), nullptr);
        HUDFrame* frame = screen.addFrame({100, 50}, {200, 120}, c.flags, "T");
        frame->id = 7;
        // Separate logs show which of the two callbacks ran, since both would report the same id
        // 7.
        Log clicks, closes;
        frame->setClickCallback(&clicks, &Log::clicked);
        frame->setCloseCallback(&closes, &Log::clicked);
        // Gives the focus a known holder, so that a missed press can be seen to leave it alone.
        root->setFocus();
        EXPECT_EQ(screen.onMouseDown(ScreenPoint(int16_t(c.x), int16_t(c.y)), 1, false, false, 0), c.taken)
            << c.x << "," << c.y;
        EXPECT_EQ(clicks.ids, c.clicks) << c.x << "," << c.y;
        EXPECT_EQ(closes.ids, c.closes) << c.x << "," << c.y;
        EXPECT_EQ(HUDControl::focused(), c.taken ? static_cast<HUDControl*>(frame) : root.get());
    }
}

TEST_F(FrameTest, ChildrenTakePressesBeforeTheFrameAndHiddenFramesTakeNothing) {
    HUDFrame* frame = root->addFrame({0, 0}, {200, 200}, 0x10001, "T");
    HUDButton* button = frame->addButton({20, 40}, {60, 20}, 1, "OK");
    Log log;
    button->id = 1;
    frame->id = 2;
    button->setCallback(&log, &Log::clicked);
    frame->setClickCallback(&log, &Log::clicked);
    // (30, 50) lies in both the button and the frame, but only id 1 is logged: a press taken by a
    // child does not reach the frame's click callback as well.
    EXPECT_TRUE(press(30, 50));
    EXPECT_TRUE(press(150, 150));
    EXPECT_EQ(log.ids, (std::vector<int>{1, 2}));

    frame->visible = false;
    // Unlike a plain HUDControl container, a hidden frame does not pass presses on to its
    // children.
    EXPECT_FALSE(press(30, 50));
    EXPECT_EQ(log.ids.size(), 2u);
}

TEST_F(FrameTest, DraggingTheTitleBarMovesTheFrameWithItsChildren) {
    HUDFrame* frame = root->addFrame({100, 100}, {200, 100}, 0x10001, "T");
    HUDButton* button = frame->addButton({10, 30}, {50, 20}, 1, "B");
    // The arguments are the pointer position, its movement and the held buttons. The frame moves
    // by (20, -5), and the button goes with it from (110, 130) to (130, 125).
    moveTo(150, 110, 20, -5, 1);
    EXPECT_EQ(frame->position, Vector2D(120, 95));
    EXPECT_EQ(button->position, Vector2D(130, 125));

    // Without the left button, below the title bar, or outside: no drag.
    moveTo(150, 110, 20, 5, 2);
    moveTo(150, 150, 20, 5, 1);
    moveTo(500, 110, 20, 5, 1);
    EXPECT_EQ(frame->position, Vector2D(120, 95));

    // Towards the corner each axis stops once the pointer would reach 0.
    HUDFrame* corner = root->addFrame({2, 2}, {100, 60}, 0x10001, "C");
    // Each axis is judged by pointer plus movement. In x, 30 - 10 = 20 is above 0, so the frame
    // moves from 2 to -8; in y, 5 - 5 = 0, so that axis stays at 2.
    moveTo(30, 5, -10, -5, 1);
    EXPECT_EQ(corner->position, Vector2D(-8, 2));

    HUDFrame* plain = root->addFrame({300, 300}, {100, 60}, 1, "");
    // This frame has no title bar, so a drag near its top edge finds nothing to hold.
    moveTo(310, 305, 10, 10, 1);
    EXPECT_EQ(plain->position, Vector2D(300, 300));
}

// An owner that closes its dialog from the dialog's own callbacks.
struct DialogOwner : Scene::HUDListener {
    HUDControl* dialog = nullptr;
    int calls = 0;
    // Runs while the press handler of the dialog, or of a button inside it, is still on the call
    // stack. The handler must not use its widget after the callback returns. The pointer is
    // cleared so that the owner does not keep a dangling one.
    void destroy(int32_t) {
        ++calls;
        delete dialog;
        dialog = nullptr;
    }
};

TEST_F(FrameTest, AWidgetDestroyedByItsOwnCallbackIsNotTouchedAfterwards) {
    DialogOwner owner;
    HUDFrame* frame = root->addFrame({0, 0}, {200, 100}, 0x10001, "Dialog");
    frame->setCloseCallback(&owner, &DialogOwner::destroy);
    owner.dialog = frame;
    // The frame is 200 wide, so x = 190 and y = 5 fall in the close box. The press must still be
    // reported as taken although the frame no longer exists.
    EXPECT_TRUE(press(190, 5));
    EXPECT_EQ(owner.calls, 1);
    EXPECT_TRUE(root->children.empty());
    EXPECT_EQ(HUDControl::focused(), nullptr);

    // A button whose click closes the frame it sits in.
    HUDFrame* dialog = root->addFrame({0, 0}, {200, 100}, 1, "");
    HUDButton* ok = dialog->addButton({10, 10}, {50, 20}, 1, "OK");
    ok->setCallback(&owner, &DialogOwner::destroy);
    owner.dialog = dialog;
    // Two handlers are active here, the button's and that of the frame which passed the press on,
    // and both objects are gone when the callback returns.
    EXPECT_TRUE(press(20, 20));
    EXPECT_EQ(owner.calls, 2);
    EXPECT_TRUE(root->children.empty());
}

TEST_F(FrameTest, LabelDrawsItsTextAndOnlyTheColoursItHasScaledByOpacity) {
    HUDLabel* label = root->addLabel({10, 20}, {100, 14}, "Line 3");
    // Spaces leave no glyph, so the helper drops them from the expected text too. Two strings that
    // differ only in spaces would therefore compare equal.
    ASSERT_EQ(text("Line 3", 10, 20, 110, 34, 14, 0xff000000).text, "Line3");  // glyphs read back
    EXPECT_EQ(render(label), (std::vector<Shape>{text("Line 3", 10, 20, 110, 34, 14, 0xff000000)}));
    // Only the alpha byte is scaled, and the result is cut, not rounded: 255 * 0.5 = 127.5 becomes
    // 0x7f.
    EXPECT_EQ(render(label, 0.5f), (std::vector<Shape>{text("Line 3", 10, 20, 110, 34, 14, 0x7f000000)}));
    EXPECT_TRUE(render(label, 0.0f).empty());

    label->backgroundColor = 0xff336699;
    label->borderColor = 0x80ffffff;
    // The border's alpha 0x80 is 128, and half of it is 64, or 0x40. The background comes first
    // and the text last, so the text stays readable.
    EXPECT_EQ(render(label, 0.5f), (std::vector<Shape>{fill(10, 20, 110, 34, 0x7f336699),
                                                       outline(10, 20, 110, 34, 0x40ffffff),
                                                       text("Line 3", 10, 20, 110, 34, 14, 0x7f000000)}));
}

TEST_F(FrameTest, LabelAndButtonTakePressesWithoutCallbacks) {
    Log log;
    // This button lies under both widgets added below. Its empty log shows that they keep a press
    // even with no callback of their own.
    HUDButton* older = root->addButton({0, 0}, {100, 30}, 1, "under");
    older->setCallback(&log, &Log::clicked);
    HUDLabel* label = root->addLabel({0, 0}, {100, 14}, "label");
    HUDButton* newest = root->addButton({0, 16}, {100, 14}, 1, "button");

    EXPECT_TRUE(press(50, 5));
    EXPECT_EQ(HUDControl::focused(), label);
    EXPECT_TRUE(press(50, 20));
    EXPECT_EQ(HUDControl::focused(), newest);
    EXPECT_TRUE(log.ids.empty());

    // With both upper widgets hidden, the same point now reaches the older button.
    newest->visible = false;
    label->visible = false;
    older->id = 4;
    EXPECT_TRUE(press(50, 20, 0x0800));  // wheel steps arrive as presses too
    EXPECT_EQ(log.ids, (std::vector<int>{4}));
    EXPECT_EQ(HUDControl::focused(), older);
}

TEST_F(FrameTest, ButtonUsesItsOwnSizeAndTheActiveColours) {
    HUDButton* button = root->addButton({10, 10}, {80, 20}, 1, "Tool");
    button->size = Vector2D(500, 500);  // the base size plays no part
    EXPECT_EQ(render(button), (std::vector<Shape>{outline(10, 10, 90, 30, 0xff000000),
                                                  fill(10, 10, 90, 30, 0xddcccccc),
                                                  text("Tool", 15, 10, 90, 30, 14, 0xff000000)}));
    button->active = true;
    // The opacity of 0.25 leaves the colours unchanged here, unlike in a label. Being active
    // changes the fill and the text colour but not the outline.
    EXPECT_EQ(render(button, 0.25f), (std::vector<Shape>{outline(10, 10, 90, 30, 0xff000000),
                                                         fill(10, 10, 90, 30, 0xdd445566),
                                                         text("Tool", 15, 10, 90, 30, 14, 0xffffffff)}));
    button->buttonFlags = 0;
    EXPECT_EQ(render(button).size(), 2u);  // no outline

    // (200, 200) is inside the base size of 500 but outside the button's own 80 x 20, so the hit
    // test ignores the base size too. The press at (90, 30) is exactly the bottom-right corner,
    // which counts as inside.
    EXPECT_FALSE(press(200, 200));
    EXPECT_TRUE(press(90, 30));
}
