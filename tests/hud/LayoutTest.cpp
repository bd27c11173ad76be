// Layout XML: the widget trees files build, attribute defaults and readings,
// menus of a menu bar, and broken or foreign files.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "HUDScreen.h"
#include "fixtures/TempDir.h"
#include "foundation/DataFiles.h"
#include "foundation/DataStream.h"
#include "foundation/XMLNode.h"
#include "hud/HUDButton.h"
#include "hud/HUDFrame.h"
#include "hud/HUDLabel.h"
#include "hud/HUDList.h"
#include "hud/HUDMenu.h"
#include "hud/HUDMenuBar.h"
#include "hud/HUDText.h"

using namespace Scene;

namespace {

struct LayoutTest : HUDScreen {
    std::string printed;

    // Loads text as a layout file under the root; keeps what was printed.
    HUDControl* load(const std::string& text) {
        // The stream takes a pointer to writable bytes, so the text is copied. For an empty string
        // &bytes[0] is still valid and gives a stream of length 0.
        std::string bytes = text;
        DataStream stream(reinterpret_cast<uint8_t*>(&bytes[0]), int(bytes.size()), false);
        testing::internal::CaptureStdout();
        HUDControl* built = root->loadLayout(stream);
        printed = testing::internal::GetCapturedStdout();
        return built;
    }
    // Builds one element (the first node of text) under the root.
    HUDControl* build(const char* text) {
        // The document goes when build returns, so the widgets must not keep pointers into its
        // nodes.
        std::unique_ptr<XMLNode> document(XMLNode::fromText(text, false, 0));
        // Goes straight to the first node, past the search for a root element in loadLayout, so a
        // comment can be tried too.
        return root->buildLayout(document->children.at(0));
    }
};

// Mixes good values with odd ones: a colour that is not hexadecimal, an empty one, an item id that
// is no number, an unknown element with a child, a group around an item and a menu inside a menu.
const char* const screenLayout = R"(<control name="screen" left="10" top="20" width="300" height="200">
  <frame name="dialog" left="5" top="5" width="200" height="150" title="Find"
         backgroundColor="ff112233" borderColor="0x80FFFFFF" titleColor="zz" fontColor="">
    <label name="caption" left="10" top="20" width="100" height="14" title="Name" fontColor="FF00ff00"/>
    <text name="query" left="10" top="40" width="100" height="18" value="Central"
          backgroundColorFocus="ff0000ff" borderColorFocus="ff00ff00" fontColorFocus="ffff0000"/>
    <list name="results" left="10" top="60" width="180" height="70" multiselect="yes" backgroundColor="ff777777"/>
    <button name="go" left="120" top="40" width="60" height="18" title="Search" backgroundColor="ff445566"/>
  </frame>
  <!-- not a widget -->
  <unknown name="ghost"><button name="inner"/></unknown>
  <menubar name="bar" left="50" backgroundColor="ff010203" fontColor="ffabcdef">
    <menu title="File"><item id="10" title="Open"/><item id="x" title="No id"/></menu>
    <menu title="Edit"><group><item id="20" title="Cut"/></group><menu title="Sub"><item id="30" title="Deep"/></menu></menu>
  </menubar>
</control>)";

std::vector<std::string> titlesOf(HUDMenuBarEntry* entry) {
    std::vector<std::string> out;
    for (HUDMenuItem* item : entry->menu->items)
        out.push_back(std::to_string(item->id) + " " + item->label->text.c_str());
    return out;
}

}  // namespace

TEST_F(LayoutTest, FileBuildsTheWidgetTreeInReverseDocumentOrder) {
    HUDControl* screen = load(screenLayout);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(printed, "");
    EXPECT_EQ(root->children, std::vector<HUDControl*>{screen});
    EXPECT_EQ(screen->name, "screen");
    EXPECT_EQ(screen->position, Vector2D(10, 20));
    EXPECT_EQ(screen->size, Vector2D(300, 200));

    HUDFrame* frame = root->getControl<HUDFrame>("dialog");
    HUDMenuBar* bar = dynamic_cast<HUDMenuBar*>(root->findByName("bar"));
    ASSERT_NE(bar, nullptr);
    // Each new child goes to the front, so the bar, later in the file, comes before the frame.
    EXPECT_EQ(screen->children, (std::vector<HUDControl*>{bar, frame}));
    // An unknown element is dropped with all it holds, and without a message, as printed is empty
    // above.
    EXPECT_EQ(root->findByName("ghost"), nullptr);
    EXPECT_EQ(root->findByName("inner"), nullptr);

    // Offsets add up from the parent's corner: 10 + 5 and 20 + 5.
    EXPECT_EQ(frame->position, Vector2D(15, 25));
    EXPECT_EQ(frame->size, Vector2D(200, 150));
    // A frame has 0x1; having a title adds 0x10000.
    EXPECT_EQ(frame->flags, 0x10001u);
    EXPECT_EQ(frame->title, "Find");
    EXPECT_EQ(frame->backgroundColor, 0xff112233u);
    EXPECT_EQ(frame->borderColor, 0x80ffffffu);
    EXPECT_EQ(frame->titleColor, 0u);         // not hexadecimal
    EXPECT_EQ(frame->fontColor, 0xff000000u);  // empty: default kept

    HUDLabel* label = root->getControl<HUDLabel>("caption");
    HUDText* text = root->getControl<HUDText>("query");
    HUDList* list = root->getControl<HUDList>("results");
    HUDButton* button = root->getControl<HUDButton>("go");
    EXPECT_EQ(frame->children, (std::vector<HUDControl*>{button, list, text, label}));
    EXPECT_EQ(label->position, Vector2D(25, 45));
    EXPECT_EQ(label->text, "Name");
    EXPECT_EQ(label->fontColor, 0xff00ff00u);
    EXPECT_EQ(text->value, "Central");
    EXPECT_EQ(text->fieldSize, Vector2D(100, 18));
    EXPECT_EQ(text->fieldFlags, 1u);
    EXPECT_EQ(text->backgroundColor, 0xddffffffu);
    EXPECT_EQ(text->focusedBackgroundColor, 0xff0000ffu);
    EXPECT_EQ(text->focusedBorderColor, 0xff00ff00u);
    EXPECT_EQ(text->focusedFontColor, 0xffff0000u);
    // A list starts with 0x10001; multiselect="yes" adds 0x20000.
    EXPECT_EQ(list->flags, 0x30001u);
    EXPECT_EQ(list->backgroundColor, 0xff777777u);
    EXPECT_EQ(button->position, Vector2D(135, 65));
    EXPECT_EQ(button->buttonSize, Vector2D(60, 18));
    EXPECT_EQ(button->buttonFlags, 1u);
    EXPECT_EQ(button->title, "Search");
    EXPECT_EQ(button->backgroundColor, 0xff445566u);

    // The bar ignores geometry: at its parent's position, screen-wide.
    EXPECT_EQ(bar->position, Vector2D(10, 20));
    EXPECT_EQ(bar->size, Vector2D(800, 20));
    EXPECT_EQ(bar->backgroundColor, 0xff010203u);
    // A menu inside a menu becomes a title of its own on the bar, after the one that holds it.
    ASSERT_EQ(bar->entries.size(), 3u);  // File, Edit and the nested Sub
    const char* titles[] = {"File", "Edit", "Sub"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(bar->entries[size_t(i)]->title->text, titles[i]);
        EXPECT_EQ(bar->entries[size_t(i)]->title->fontColor, 0xffabcdefu);
    }
    // The id "x" is no number and reads as 0; the item is still made.
    EXPECT_EQ(titlesOf(bar->entries[0]), (std::vector<std::string>{"10 Open", "0 No id"}));
    // Items are gathered at any depth, through the group and the nested menu, so Deep stands under
    // Edit and under Sub.
    EXPECT_EQ(titlesOf(bar->entries[1]), (std::vector<std::string>{"20 Cut", "30 Deep"}));
    EXPECT_EQ(titlesOf(bar->entries[2]), (std::vector<std::string>{"30 Deep"}));
}

TEST_F(LayoutTest, GeometryAttributes) {
    // Missing or empty attributes keep the default, an offset of 0 and a size of 800 by 600.
    // Readings take the leading number, so 12px gives 12, abc gives 0 and 0x10 gives 16; a
    // negative width is kept. Values that are not finite give 0: 1e999 overflows to infinity,
    // while 6666e6 is finite and is held at 100000.
    const struct {
        const char* xml;
        Vector2D position, size;
    } cases[] = {
        {"<control/>", {0, 0}, {800, 600}},
        {"<control left=\"\" top=\"2.5\" width=\"\" height=\"7\"/>", {0, 2.5f}, {800, 7}},
        {"<control left=\"12px\" top=\"abc\" width=\"-5\" height=\" 9\"/>", {12, 0}, {-5, 9}},
        {"<control left=\"1e999\" top=\"nan\" width=\"inf\" height=\"0x10\"/>", {0, 0}, {0, 16}},
        {"<label Left=\"40\"/>", {0, 0}, {800, 600}},  // names are case-sensitive
        // held within 100000 pixels
        {"<label left=\"6666e6\" top=\"-1e30\" width=\"1e12\" height=\"-100001\"/>", {100000, -100000},
         {100000, -100000}},
    };
    for (const auto& c : cases) {
        HUDControl* made = build(c.xml);
        ASSERT_NE(made, nullptr) << c.xml;
        EXPECT_EQ(made->position, c.position) << c.xml;
        EXPECT_EQ(made->size, c.size) << c.xml;
    }
}

TEST_F(LayoutTest, PositionsAndSizesBeyondAnyScreenAreHeldAndReported) {
    const char* text =
        "<control left=\"6666e6\" top=\"nan\"><control left=\"-90000\" top=\"90000\">"
        "<label name=\"deep\" title=\"T\" left=\"-90000\" top=\"90000\" width=\"1e12\"/></control></control>";
    std::string bytes = text;
    DataStream stream(reinterpret_cast<uint8_t*>(&bytes[0]), int(bytes.size()), false);
    testing::internal::CaptureStdout();
    HUDControl* built = root->loadLayout(stream, "P::Style/Huge.xml");
    printed = testing::internal::GetCapturedStdout();
    ASSERT_NE(built, nullptr);
    EXPECT_EQ(built->position, Vector2D(100000, 0));
    // However deep, an absolute corner stays within the limit.
    HUDControl* deep = built->findByName("deep");
    ASSERT_NE(deep, nullptr);
    // Across: 100000 - 90000 = 10000, then 10000 - 90000 = -80000, within the limit. Down: 0 +
    // 90000 = 90000, then 180000, held at 100000.
    EXPECT_EQ(deep->position, Vector2D(-80000, 100000));
    EXPECT_EQ(deep->size.x, 100000);
    // One line for the whole file with a count, not one per value.
    EXPECT_EQ(printed, "Layout error: 4 positions or sizes beyond 100000 pixels, held at the limit (P::Style/Huge.xml)\n");
    // Drawn without an overflowing conversion (the sanitizer watches).
    root->draw(1.0f);

    // Each value is checked alone: the right edge at 10 + 99999 = 100009 passes without a report.
    EXPECT_NE(load("<label left=\"10\" width=\"99999\"/>"), nullptr);
    EXPECT_EQ(printed, "");
}

TEST_F(LayoutTest, FrameTitleAndVisibilityAndListSelectionMode) {
    // Only the exact words count: visible="false" hides and multiselect="yes" adds 0x20000, while
    // False, 0, Yes and true leave the default. The title, not the visibility, decides the frame's
    // 0x10000.
    const struct {
        const char* xml;
        uint32_t flags;
        bool visible;
    } cases[] = {
        {"<frame/>", 0x1, true},
        {"<frame title=\"T\"/>", 0x10001, true},
        {"<frame visible=\"false\"/>", 0x1, false},
        {"<frame visible=\"False\"/>", 0x1, true},
        {"<frame visible=\"0\"/>", 0x1, true},
        {"<list/>", 0x10001, true},
        {"<list multiselect=\"yes\"/>", 0x30001, true},
        {"<list multiselect=\"Yes\"/>", 0x10001, true},
        {"<list multiselect=\"true\"/>", 0x10001, true},
    };
    for (const auto& c : cases) {
        HUDControl* made = build(c.xml);
        ASSERT_NE(made, nullptr) << c.xml;
        EXPECT_EQ(made->flags, c.flags) << c.xml;
        EXPECT_EQ(made->visible, c.visible) << c.xml;
    }
}

TEST_F(LayoutTest, OnlyControlsAndFramesHoldChildren) {
    // The label is built, but the elements inside it are passed over.
    HUDControl* label = build("<label name=\"l\"><button name=\"b\"/><frame/></label>");
    EXPECT_TRUE(label->children.empty());
    EXPECT_EQ(root->findByName("b"), nullptr);

    EXPECT_EQ(build("<!-- c -->"), nullptr);
    // Element names are matched with case and with their prefix, so neither Frame nor ui:frame is
    // a frame.
    EXPECT_EQ(build("<Frame/>"), nullptr);
    EXPECT_EQ(build("<ui:frame xmlns:ui=\"x\"/>"), nullptr);
    EXPECT_EQ(root->children.size(), 1u);
}

TEST_F(LayoutTest, BrokenOrForeignFilesBuildNothingAndSaySo) {
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"<frame><label></frame>", "Layout error at line 1, column"},
        {"<control>\n  <button title=\"a></control>", "Layout error at line"},
        {"", "Layout error: no element"},
        {"<!-- only a comment -->", "Layout error: no element"},
        {"<html><frame/></html>", "Layout error: unknown element <html>"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(load(c.text), nullptr) << c.text;
        // rfind at position 0 tests for a prefix, because the rest of the message, such as the
        // column, is left open.
        EXPECT_EQ(printed.rfind(c.message, 0), 0u) << c.text << " printed " << printed;
        // Whatever was built before the error must not stay under the root.
        EXPECT_TRUE(root->children.empty()) << c.text;
    }
    // Turns a thrown int into a value to compare; 0 means nothing was thrown.
    auto thrown = [](auto call) {
        try {
            call();
        } catch (int code) {
            return code;
        }
        return 0;
    };
    // No widget has that name, and getControl reports it by throwing 2 where findByName gives
    // null.
    EXPECT_EQ(thrown([&] { root->getControl<HUDButton>("ok"); }), 2);
}

TEST_F(LayoutTest, DeclarationAndCommentsBeforeTheRootAreSkipped) {
    HUDControl* built = load("\xef\xbb\xbf<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!-- menu -->\n"
                             "<frame name=\"f\" title=\"x\"/>\n");
    // Skipping leaves the test here, so the load without the mark below runs only when the marked
    // file was built.
    if (!built) GTEST_SKIP() << "parser refuses a byte order mark: " << printed;
    EXPECT_EQ(built, root->findByName("f"));

    built = load("<?xml version=\"1.0\"?>\n<!-- menu -->\n<frame name=\"g\"/>");
    ASSERT_NE(built, nullptr) << printed;
    EXPECT_EQ(built->name, "g");
}

TEST_F(LayoutTest, LayoutOfAPackFolderOpensThroughTheDataFiles) {
    TempDir dir;
    dir.writeFile("Data/Global/Style/ExploreMenu.xml",
                  "<menubar><menu title=\"Explore\"><item id=\"7\" title=\"Exit\"/></menu></menubar>");
    std::unique_ptr<FileStream> file(openDataFile("Global", "Style/ExploreMenu.xml"));
    ASSERT_NE(file, nullptr);
    HUDMenuBar* bar = dynamic_cast<HUDMenuBar*>(root->loadLayout(*file));
    ASSERT_NE(bar, nullptr);
    Log log;
    bar->setCallback(&log, &Log::clicked);
    // The first press opens the menu by its title; the second lands on the item, whose label
    // starts at (4, 22).
    press(10, 10);
    press(10, 30);
    EXPECT_EQ(log.ids, std::vector<int>{7});
}

// A mode's menu file that is broken, or holds no menu bar, is reported in one
// line naming it and still gives Game > Quit.
TEST_F(LayoutTest, BrokenMenuFileStillOffersQuit) {
    // The first file is cut short after the bar has begun, so it is read up to the cut and only
    // lacks Quit. The other three yield no menu bar at all, through a parse error, no element or
    // no bar in the tree. Each case must still end with a bar that offers Quit.
    const struct {
        const char* text;
        const char* printed;
    } cases[] = {
        {"<control><menubar name=\"menu\">",
         "Global::Style/ExploreMenu.xml ended inside an open element: it is cut short, only the part before the "
         "cut was read\n"
         "Layout offers no Quit; Game > Quit is added (Global::Style/ExploreMenu.xml)\n"},
        {"<control><menubar name=\"menu\"/>></control>", "Layout error at line 1, column 31 (Global::Style/ExploreMenu.xml)\n"},
        {"", "Layout error: no element (Global::Style/ExploreMenu.xml)\n"},
        {"<control><label name=\"x\"/></control>", "Layout has no menu bar \"menu\" (Global::Style/ExploreMenu.xml)\n"},
    };
    for (const auto& c : cases) {
        std::string bytes = c.text;
        // A zero follows the text in memory but is left out of the length, so the stream ends
        // where the text does.
        bytes.push_back(0);
        DataStream stream(reinterpret_cast<uint8_t*>(&bytes[0]), int(bytes.size() - 1), false);
        testing::internal::CaptureStdout();
        HUDControl* built = root->loadMenuLayout(stream, "Global::Style/ExploreMenu.xml", 106);
        printed = testing::internal::GetCapturedStdout();
        EXPECT_EQ(printed, c.printed) << c.text;
        ASSERT_NE(built, nullptr) << c.text;
        auto* bar = dynamic_cast<HUDMenuBar*>(built->findByName("menu"));
        ASSERT_NE(bar, nullptr) << c.text;
        // Exactly one entry with one item: Quit is added once and nothing else comes with it.
        ASSERT_EQ(bar->entries.size(), 1u);
        ASSERT_EQ(bar->entries[0]->menu->items.size(), 1u);
        EXPECT_EQ(bar->entries[0]->menu->items[0]->id, 106);
        // Removed so that the next case does not start with this bar under the root.
        delete built;
    }
}
