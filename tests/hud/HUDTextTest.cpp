// Text fields: typing, the three looks, the blinking bar, focus and clicks.
#include <gtest/gtest.h>

#include "HUDScreen.h"
#include "foundation/Clock.h"
#include "hud/HUDText.h"

using Scene::HUDControl;
using Scene::HUDText;

namespace {

double fakeTime = 0.0;
// A plain function to put in HUDText::clock; tests move time by setting fakeTime.
double readFakeTime() { return fakeTime; }

struct TextTest : HUDScreen {
    void SetUp() override {
        HUDScreen::SetUp();
        // The clock is shared by all text fields, so TearDown must put getTime back or later tests
        // would run on frozen time.
        HUDText::clock = readFakeTime;
        fakeTime = 0.0;
    }
    void TearDown() override {
        HUDText::clock = getTime;
        HUDScreen::TearDown();
    }
};

}  // namespace

TEST_F(TextTest, TypedCharactersEditTheValueAndAlwaysReportAChange) {
    const struct {
        const char* start;
        char typed;
        const char* value;
    } cases[] = {
        {"ab", 'c', "abc"},   {"ab", ' ', "ab "},    {"ab", '}', "ab}"},     {"ab", '~', "ab"},
        {"ab", 127, "ab"},    {"ab", char(0xe9), "ab"}, {"ab", 13, "ab"},    {"ab", 9, "ab"},
        {"ab", 8, "a"},       {"", 8, ""},
    };
    // '}' is the last character the table accepts; '~', 127, 0xe9, 13 and 9 leave the value alone.
    // 8 removes the last character and does nothing on an empty value. Whether or not the value
    // changes, the call returns true and reports one change.
    for (const auto& c : cases) {
        HUDText* field = root->addText({0, 0}, {100, 20}, 1, c.start);
        field->id = 3;
        Log log;
        field->setChangeCallback(&log, &Log::clicked);
        EXPECT_TRUE(field->onChar(c.typed)) << int(c.typed);
        EXPECT_EQ(field->value, c.value) << int(c.typed);
        EXPECT_EQ(log.ids, std::vector<int>{3}) << int(c.typed);
        // Removed while log still exists, and before the next case adds its field.
        delete field;
    }
}

TEST_F(TextTest, HiddenFieldKeepsTheFocusButIgnoresCharacters) {
    HUDText* field = root->addText({0, 0}, {100, 20}, 1, "x");
    Log log;
    field->setChangeCallback(&log, &Log::clicked);
    field->setFocus();
    field->visible = false;
    EXPECT_FALSE(field->onChar('y'));
    EXPECT_EQ(field->value, "x");
    EXPECT_TRUE(log.ids.empty());
    EXPECT_EQ(HUDControl::focused(), field);
}

TEST_F(TextTest, LooksFollowMarkAndFocusAndTheBarBlinksWithTheClock) {
    HUDText* field = root->addText({10, 20}, {120, 18}, 1, "Depot");
    field->focusedBackgroundColor = 0xdd00ff00;
    field->focusedFontColor = 0xff0000ff;
    // The text box starts 5 pixels inside the field, which shifts the 10 to 15.
    auto look = [&](uint32_t border, uint32_t background, const char* shown, uint32_t font) {
        return std::vector<Shape>{outline(10, 20, 130, 38, border), fill(10, 20, 130, 38, background),
                                  text(shown, 15, 20, 130, 38, 14, font)};
    };
    EXPECT_EQ(render(field), look(0xff000000, 0xddffffff, "Depot", 0xff000000));

    field->setFocus();
    // Twice the clock, cut to a whole number, picks the phase: 100.2 gives 200 and 100.7 gives
    // 201. The bar shows for odd ones, so it changes every half second.
    fakeTime = 100.2;  // 200: even, no bar
    EXPECT_EQ(render(field), look(0xff000000, 0xdd00ff00, "Depot", 0xff0000ff));
    fakeTime = 100.7;  // 201: odd, the bar
    EXPECT_EQ(render(field), look(0xff000000, 0xdd00ff00, "Depot|", 0xff0000ff));
    // The bar is only added to what is drawn, not to the value.
    EXPECT_EQ(field->value, "Depot");

    field->marked = true;  // marked looks the same focused or not, but for the bar
    EXPECT_EQ(render(field), look(0xffffffff, 0xdddd0000, "Depot|", 0xff000000));
    // The time is still in an odd half second, so the bar goes because of the focus alone.
    root->setFocus();
    EXPECT_EQ(render(field), look(0xffffffff, 0xdddd0000, "Depot", 0xff000000));

    // Opacity scales the border and the text but not the background; 0 draws nothing.
    EXPECT_EQ(render(field, 0.5f), look(0x7fffffff, 0xdddd0000, "Depot", 0x7f000000));
    EXPECT_TRUE(render(field, 0.0f).empty());
    // One of the three shapes depends on the flags.
    field->fieldFlags = 0;
    EXPECT_EQ(render(field).size(), 2u);
}

TEST_F(TextTest, ClickingAFieldMovesTheFocusAndTheBarToIt) {
    root->addText({0, 0}, {100, 20}, 1, "one");
    HUDText* second = root->addText({0, 30}, {100, 20}, 1, "two");
    second->size = Vector2D(0, 0);  // the base size plays no part
    Log log;
    second->id = 2;
    second->setClickCallback(&log, &Log::clicked);
    // 0.5 doubles to 1, an odd phase, so whichever field has the focus shows the bar.
    fakeTime = 0.5;

    EXPECT_TRUE(press(5, 5));
    EXPECT_EQ(only(render(root.get()), Shape::Text),
              (std::vector<Shape>{text("two", 5, 30, 100, 50, 14, 0xff000000),
                                  text("one|", 5, 0, 100, 20, 14, 0xff000000)}));
    // The far corner of the field at (100, 50) still counts as inside; x = 101 below does not.
    EXPECT_TRUE(press(100, 50));
    EXPECT_EQ(log.ids, std::vector<int>{2});
    EXPECT_EQ(HUDControl::focused(), second);
    EXPECT_EQ(only(render(root.get()), Shape::Text),
              (std::vector<Shape>{text("two|", 5, 30, 100, 50, 14, 0xff000000),
                                  text("one", 5, 0, 100, 20, 14, 0xff000000)}));
    EXPECT_FALSE(press(101, 50));
}
