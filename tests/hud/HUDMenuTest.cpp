// Menu bars and menus: placement, opening and choosing, closing by a press
// elsewhere, the fade, and a handler that removes the bar.
#include <gtest/gtest.h>

#include "HUDScreen.h"
#include "hud/HUDButton.h"
#include "hud/HUDLabel.h"
#include "hud/HUDMenu.h"
#include "hud/HUDMenuBar.h"

using Scene::HUDControl;
using Scene::HUDMenu;
using Scene::HUDMenuBar;

namespace {

// Every test starts from a bar on the root with File (ids 100 to 102), Edit (200) and View, which
// has no items. The bar and its menus go with the root in TearDown, unless a test deletes the bar
// itself.
struct MenuTest : HUDScreen {
    HUDMenuBar* bar = nullptr;
    HUDMenuBarEntry* entries[3] = {};
    Log handled;

    void SetUp() override {
        HUDScreen::SetUp();
        bar = root->addMenuBar();
        entries[0] = bar->addMenu("File");
        entries[1] = bar->addMenu("Edit");
        entries[2] = bar->addMenu("View");
        for (int i = 0; i < 3; ++i) entries[0]->addItem(100 + i, String::format("Item %d", i));
        entries[1]->addItem(200, "Undo");
    }
    // The centre of an item label of a menu.
    void pressItem(HUDMenuBarEntry* entry, int index) {
        HUDMenuItem* item = entry->menu->items[size_t(index)];
        // Labels are 76 by 16, so the offset stays inside one. Item 2 of File has its label at (4,
        // 62) and is pressed at (14, 70).
        press(int(item->label->position.x) + 10, int(item->label->position.y) + 8);
    }
    // Titles repeat every 85 pixels from x = 2 and are 81 wide, so index 1 is pressed at (97, 10),
    // inside 87 to 168.
    void pressTitle(int index) { press(2 + 85 * index + 10, 10); }
};

}  // namespace

TEST_F(MenuTest, TitlesAndMenusArePlacedAlongTheBar) {
    EXPECT_EQ(bar->position, Vector2D(0, 0));
    EXPECT_EQ(bar->size, Vector2D(800, 20));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(entries[i]->title->position, Vector2D(2 + 85.0f * i, 2)) << i;
        EXPECT_EQ(entries[i]->title->size, Vector2D(81, 16)) << i;
        EXPECT_EQ(entries[i]->title->id, i);
        EXPECT_EQ(entries[i]->menu->position, Vector2D(2 + 85.0f * i, 20)) << i;
        EXPECT_FALSE(entries[i]->menu->visible);
    }
    // Newest first, each menu before its title.
    EXPECT_EQ(bar->children, (std::vector<HUDControl*>{entries[2]->menu, entries[2]->title, entries[1]->menu,
                                                      entries[1]->title, entries[0]->menu, entries[0]->title}));
    HUDMenu* menu = entries[0]->menu;
    // Three items at 20 pixels each; the labels sit 2 pixels in from the menu's corner at (2, 20).
    EXPECT_EQ(menu->size, Vector2D(100, 60));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(menu->items[size_t(i)]->label->position, Vector2D(4, 22 + 20.0f * i)) << i;
        EXPECT_EQ(menu->items[size_t(i)]->label->size, Vector2D(76, 16));
        EXPECT_EQ(menu->items[size_t(i)]->id, 100 + i);
    }
    HUDMenuBarEntry none;
    EXPECT_EQ(none.addItem(1, "x"), nullptr);

    // A bar made on a control elsewhere sits at that control's position.
    HUDControl* panel = root->addControl({30, 40}, {10, 10});
    EXPECT_EQ(panel->addMenuBar()->position, Vector2D(30, 40));
}

TEST_F(MenuTest, ChoosingAnItemClosesTheMenuAndCallsTheHandlerOnce) {
    bar->setCallback(&handled, &Log::clicked);
    pressTitle(0);
    EXPECT_TRUE(entries[0]->menu->visible);
    EXPECT_TRUE(bar->menuOpen);
    pressItem(entries[0], 2);
    EXPECT_EQ(handled.ids, std::vector<int>{102});
    EXPECT_FALSE(entries[0]->menu->visible);
    EXPECT_FALSE(bar->menuOpen);

    // Another title switches menus; the open title closes its own.
    pressTitle(0);
    pressTitle(1);
    EXPECT_FALSE(entries[0]->menu->visible);
    EXPECT_TRUE(entries[1]->menu->visible);
    pressTitle(1);
    EXPECT_FALSE(entries[1]->menu->visible);
    EXPECT_FALSE(bar->menuOpen);

    // Without a handler an item only closes the menu; hidden items take nothing.
    bar->handler.clear();
    pressTitle(1);
    pressItem(entries[1], 0);
    EXPECT_FALSE(entries[1]->menu->visible);
    EXPECT_EQ(handled.ids.size(), 1u);
    // File is closed here, so a press where its first item would be reaches no item.
    pressItem(entries[0], 0);
    EXPECT_EQ(handled.ids.size(), 1u);
}

TEST_F(MenuTest, APressElsewhereClosesTheOpenMenuAndGoesOnBelow) {
    Log below;
    Scene::HUDButton* button = root->addButton({300, 300}, {50, 20}, 1, "World");
    button->id = 5;
    button->setCallback(&below, &Log::clicked);
    // New widgets go to the front of the list, so the button would otherwise come before the bar.
    root->children = {bar, button};  // the bar on top

    pressTitle(0);
    // True comes from the button: closing the menu does not use the press up.
    EXPECT_TRUE(press(310, 310));
    EXPECT_FALSE(entries[0]->menu->visible);
    EXPECT_FALSE(bar->menuOpen);
    EXPECT_EQ(below.ids, std::vector<int>{5});

    // The body of an open menu between items is not taken either.
    pressTitle(0);
    // At (92, 30) the press is inside the 100 wide menu but right of the labels, which end at x =
    // 80.
    EXPECT_FALSE(press(entries[0]->menu->position.x + 90, entries[0]->menu->position.y + 10));
    EXPECT_FALSE(entries[0]->menu->visible);
}

TEST_F(MenuTest, BarFadesWhileThePointerIsBelowAndNoMenuIsOpen) {
    moveTo(400, 300, 0, 0, 0);
    // Visibility falls by 4 per second: 0.0625 s takes 0.25, so three updates leave 0.25 and the
    // fourth reaches 0.
    for (int i = 0; i < 3; ++i) root->update(0.0625f);
    EXPECT_FLOAT_EQ(bar->visibility, 0.25f);
    root->update(0.0625f);
    EXPECT_EQ(bar->visibility, 0.0f);
    root->update(0.0625f);
    EXPECT_FLOAT_EQ(bar->visibility, 0.0f);
    std::vector<Shape> drawn = render(root.get());
    EXPECT_EQ(drawn, (std::vector<Shape>{fill(0, 0, 800, 20, 0x00cccccc)}));  // titles not drawn at 0

    pressTitle(2);  // still clickable
    EXPECT_TRUE(bar->menuOpen);
    // The pointer is still below, but the open menu turns the fade round: 0.125 s adds 0.5.
    root->update(0.125f);
    EXPECT_FLOAT_EQ(bar->visibility, 0.5f);
    pressTitle(2);
    root->update(0.125f);
    EXPECT_FLOAT_EQ(bar->visibility, 0.0f);

    moveTo(400, 20, 0, 0, 0);  // y = the height is not below
    EXPECT_FALSE(bar->pointerBelow);
    root->update(0.125f);
    EXPECT_FLOAT_EQ(bar->visibility, 0.5f);
    // A whole second would add 4, so the value must be held at 1.
    root->update(1.0f);
    EXPECT_FLOAT_EQ(bar->visibility, 1.0f);
}

TEST_F(MenuTest, BarAndTitlesAreDrawnWithTheBarsVisibility) {
    bar->visibility = 0.5f;
    bar->fontColor = 0xff00ff00;
    // A title keeps its own colour. Setting the bar's fontColor above leaves Edit and View black.
    entries[0]->title->fontColor = 0xff00ff00;
    pressTitle(1);
    std::vector<Shape> drawn = render(root.get(), 1.0f);
    // Shapes follow the children list, newest first, with closed menus left out. Half visibility
    // turns an alpha of 0xff into 127.5, cut to 0x7f.
    std::vector<Shape> expected = {fill(0, 0, 800, 20, 0x68cccccc),
                                   text("View", 172, 2, 253, 18, 14, 0x7f000000),
                                   fill(87, 20, 187, 40, 0x68cccccc),
                                   text("Undo", 89, 22, 165, 38, 14, 0x7f000000),
                                   text("Edit", 87, 2, 168, 18, 14, 0x7f000000),
                                   text("File", 2, 2, 83, 18, 14, 0x7f00ff00)};
    EXPECT_EQ(drawn, expected);

    bar->visible = false;
    EXPECT_TRUE(render(root.get()).empty());
    EXPECT_FALSE(press(20, 10));
}

// An owner whose handler closes the screen the bar belongs to.
struct ScreenOwner : Scene::HUDListener {
    HUDControl* screen = nullptr;
    int chosen = 0;
    // Runs while the bar is still handling the press, and deletes the bar with its screen. The bar
    // must not touch itself once the handler returns.
    void choose(int32_t id) {
        chosen = id;
        delete screen;
        screen = nullptr;
    }
};

TEST_F(MenuTest, AHandlerMayDestroyTheBar) {
    ScreenOwner owner;
    HUDControl* screen = root->addControl({0, 0}, {800, 600});
    HUDMenuBar* own = screen->addMenuBar();
    own->addMenu("Quit")->addItem(42, "Now");
    own->setCallback(&owner, &ScreenOwner::choose);
    owner.screen = screen;
    delete bar;  // only the screen's bar remains under the root
    bar = nullptr;
    ASSERT_EQ(root->children, std::vector<HUDControl*>{screen});
    pressTitle(0);
    // The Quit menu opens at (2, 20), which puts (20, 30) on its first item.
    press(20, 30);
    EXPECT_EQ(owner.chosen, 42);
    EXPECT_TRUE(root->children.empty());
    EXPECT_EQ(HUDControl::focused(), nullptr);
}

TEST_F(MenuTest, CloseSilencesTheBar) {
    bar->setCallback(&handled, &Log::clicked);
    bar->close();
    // Shown again so that the press below fails for lack of callbacks, not because the bar is
    // hidden.
    bar->visible = true;
    pressTitle(0);
    EXPECT_FALSE(entries[0]->menu->visible);  // the titles' callbacks are gone too
    // Calls the bar directly, past the titles, to show that its own handler is cleared as well.
    bar->onMenuItem(7);
    EXPECT_TRUE(handled.ids.empty());
}
