/*
 * Tests the duty screen alone, from XML text to pixels. The fixture parses a document, builds the
 * screen on an 800 by 600 logging engine, and the tests compare the logged draw calls, row
 * heights, hit areas and slide positions. Moves set the open flag, update turns that flag into a
 * gradual slide, and the slide in turn decides where the panel is drawn and which positions count
 * as inside it. Many tests set slide directly to skip the animation.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ScreenDrawLog.h"
#include "activity/PlayerDutyScreen.h"
#include "foundation/XMLNode.h"

namespace {

const uint32_t BLACK = 0xFF000000;

// The returned node is a holder for the document: the top element is its children[0].
std::unique_ptr<XMLNode> parse(const std::string& xml) {
    return std::unique_ptr<XMLNode>(XMLNode::fromText(xml.c_str(), false, 0));
}

// A duty element with the given children.
std::string duty(const std::string& children, const std::string& attributes = "") {
    return "<duty " + attributes + ">" + children + "</duty>";
}

// Members are destroyed in reverse order, so the screen goes before the document and the engine it
// was built from.
struct DutyScreenTest : ::testing::Test {
    DrawLog engine{800, 600};
    std::unique_ptr<XMLNode> doc;
    std::unique_ptr<PlayerDutyScreen> screen;

    // Replaces both document and screen, so a test may call it again to start over with no
    // selection and a hidden panel.
    void make(const std::string& xml) {
        doc = parse(xml);
        screen.reset(new PlayerDutyScreen(&engine, doc->getChild("playerduty", "*", true)));
    }
    // Three duties of 36, 52 and 68 pixels: rows 42-78, 78-130, 130-198.
    void makeThree() {
        make("<playerduty>" + duty("") + duty("<line1>a</line1>") + duty("<line1>a</line1><line2>b</line2>") +
             "</playerduty>");
    }
    bool click(int x, int y, uint16_t button = 1) {
        return screen->onMouseDown(ScreenPoint(int16_t(x), int16_t(y)), button, false, false, 0);
    }
    bool move(int x, int y) {
        return screen->onMouseMove(ScreenPoint(int16_t(x), int16_t(y)), ScreenPoint(0, 0), 0, false, false, 0);
    }
};

}  // namespace

TEST_F(DutyScreenTest, ReadsTitlePeriodAndDutiesAtAnyDepth) {
    // The prefixed root, the duty inside a group and the line2 inside notes cover the search
    // through prefixes and nesting. Text split by an inner element is joined, giving "Take train
    // 4".
    make(R"(<activity><nl:playerduty title="Duty 12" starttime="06:00" endtime="14:30">
        <duty startpos="Depot" starttime="06:10" endpos="Central" endtime="07:00">
          <line1>Take <b>train</b> 4</line1><notes><line2>Check doors</line2></notes>
          <split1l>left</split1l><split1r>right</split1r>
        </duty>
        <group><duty endpos="Harbour"/></group>
      </nl:playerduty></activity>)");
    EXPECT_EQ(screen->title, "Duty 12");
    EXPECT_EQ(screen->period, "06:00 - 14:30");
    ASSERT_EQ(screen->duties.size(), 2u);
    const DutyEntry& d = screen->duties[0];
    EXPECT_EQ(d.startpos, "Depot");
    EXPECT_EQ(d.endtime, "07:00");
    EXPECT_EQ(d.lines[0], "Take train 4");
    EXPECT_EQ(d.lines[1], "Check doors");
    EXPECT_EQ(d.splitLeft[0], "left");
    EXPECT_EQ(d.splitRight[0], "right");
    EXPECT_EQ(screen->duties[1].endpos, "Harbour");
    EXPECT_EQ(screen->duties[1].startpos, "");
    EXPECT_EQ(screen->selected, PlayerDutyScreen::NONE);
    EXPECT_FLOAT_EQ(screen->slide, 0.0f);

    make("<playerduty/>");
    // With both times missing the separator remains, so the period is never an empty string.
    EXPECT_EQ(screen->period, " - ");
    EXPECT_TRUE(screen->duties.empty());
}

// A duty takes 36 pixels plus 16 for each line or split row that is drawn. Five lines give 36 + 5
// * 16 = 116, and two split rows with one line give 36 + 3 * 16 = 84. Gaps in the numbering take
// no room: line1 and line3 alone give 68.
TEST_F(DutyScreenTest, DutyHeightIsWhatIsDrawn) {
    struct Case {
        const char* children;
        uint32_t height;
    } cases[] = {
        {"", 36},
        {"<line1>a</line1><line3>c</line3>", 68},
        {"<line2></line2>", 36},  // present but empty draws no line
        {"<line1>a</line1><line2>b</line2><line3>c</line3><line4>d</line4><line5>e</line5>", 116},
        {"<split1l>l</split1l><split1r>r</split1r>", 52},
        {"<split1l>l</split1l>", 52},  // drawn with an empty right half
        {"<split2r>r</split2r>", 36},  // no left half: not drawn
        {"<split1l>l</split1l><split2l>m</split2l><line1>a</line1>", 84},
    };
    for (const Case& c : cases) {
        auto node = parse(duty(c.children));
        EXPECT_EQ(DutyEntry(node->children[0]).height, c.height) << c.children;
    }
}

TEST_F(DutyScreenTest, DrawsPanelAndDutiesAtTheirPixels) {
    make(R"(<playerduty title="T" starttime="s" endtime="e">
        <duty startpos="A" starttime="1" endpos="B" endtime="2"><line1>one</line1><line3>three</line3>
          <split1l>L</split1l></duty>
        <duty startpos="C"/></playerduty>)");
    // Fully slid in, the 256 pixel panel has its left edge at 800 - 256 = 544.
    screen->slide = 1.0f;
    screen->selected = 0;
    screen->draw();
    const float X = 800 - 256;
    // That is y 126. The first duty is 84 pixels high, and its highlight is inset by one pixel,
    // from 43 to 125.
    const float Y2 = 42 + 36 + 16 * 3;  // second duty under three drawn lines
    const std::vector<Drawn> expected = {
        rect(X, 0, X + 256, 512, 0xFFFFFFFF, 0),
        text(X + 131, 2, X + 254, 18, "T", 16, BLACK),
        text(X + 131, 20, X + 254, 36, "s - e", 16, BLACK),
        rect(X + 1, 43, X + 255, 42 + 84 - 1, 0x4FFFBB22, 0),
        text(X + 2, 44, X + 125, 59, "A", 14, BLACK),
        text(X + 2, 59, X + 125, 74, "1", 14, BLACK),
        text(X + 131, 44, X + 254, 59, "B", 14, BLACK),
        text(X + 131, 59, X + 254, 74, "2", 14, BLACK),
        line(X + 1, 76, X + 256, 76, BLACK, 1.5f),
        line(X + 128, 42, X + 128, 77, BLACK, 1.5f),
        text(X + 2, 78, X + 254, 93, "one", 14, BLACK),
        text(X + 2, 94, X + 254, 109, "three", 14, BLACK),
        text(X + 2, 110, X + 125, 125, "L", 14, BLACK),
        text(X + 131, 110, X + 254, 125, "", 14, BLACK),
        line(X + 1, Y2, X + 256, Y2, BLACK, 3.0f),
        text(X + 2, Y2 + 2, X + 125, Y2 + 17, "C", 14, BLACK),
    };
    // The list is a prefix of the log, ending at the second duty's start position. What follows is
    // not compared except for the very last call, the closing line under that duty at 126 + 36 =
    // 162.
    ASSERT_GE(engine.calls.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(engine.calls[i], expected[i]) << "call " << i;
    EXPECT_EQ(engine.calls.back(), line(X + 1, Y2 + 36, X + 256, Y2 + 36, BLACK, 3.0f));
    EXPECT_EQ(engine.calls[0].texture, screen->background);
    EXPECT_NE(screen->background, nullptr);

    // Half slid in: everything moves with the left edge.
    engine.calls.clear();
    screen->slide = 0.5f;
    screen->draw();
    // The left edge is 800 - 0.5 * 256 = 672. The width stays 256, so the right edge lies at 928,
    // past the screen.
    EXPECT_EQ(engine.calls[0], rect(672, 0, 928, 512, 0xFFFFFFFF, 0));
}

TEST_F(DutyScreenTest, DutiesBelowTheCardAreNeitherDrawnNorSelectable) {
    // Seven rows of text on the 36 pixel base: 36 + 7 * 16 = 148.
    const std::string full = duty(
        "<line1>a</line1><line2>b</line2><line3>c</line3><line4>d</line4><line5>e</line5>"
        "<split1l>l</split1l><split2l>m</split2l>",
        "startpos=\"P\"");  // 148 pixels
    make("<playerduty>" + full + full + full + full + "</playerduty>");
    screen->slide = 1.0f;
    screen->draw();
    size_t drawn = 0;
    // Only the start position reads "P", so the count equals the number of duties drawn.
    for (const std::string& t : engine.texts()) drawn += t == "P";
    EXPECT_EQ(drawn, 3u) << "42 + 3 * 148 = 486 fits, a fourth would reach 634";
    // The bottom edge at 486 still belongs to the third duty; one pixel further there is no duty,
    // although the card itself goes on to 512.
    EXPECT_EQ(screen->dutyAt(42 + 3 * 148), 2u);
    EXPECT_EQ(screen->dutyAt(42 + 3 * 148 + 1), PlayerDutyScreen::NONE);
    // This point is on the panel but under the last drawn row, so the click finds nothing to
    // select.
    click(700, 500);
    EXPECT_EQ(screen->selected, PlayerDutyScreen::NONE);
}

TEST_F(DutyScreenTest, ClicksToggleTheHighlightAndAreNeverTaken) {
    makeThree();
    screen->slide = 1.0f;
    struct Step {
        int y;
        uint32_t selected;
    } steps[] = {
        {42, 0},      // top edge of the first row
        {78, PlayerDutyScreen::NONE},  // its bottom edge, shared with the second row: the first wins
        {79, 1},      // the second row
        {150, 2},     // another duty moves the highlight
        {198, PlayerDutyScreen::NONE}, // bottom edge of the last row clears it again
        {199, PlayerDutyScreen::NONE}, // below the list
        {30, PlayerDutyScreen::NONE},  // above the list
    };
    // The steps build on each other, because a click on the selected row clears it and a click on
    // another row moves the highlight. The last two start with nothing selected, so they show only
    // that a click outside the rows selects nothing.
    for (const Step& s : steps) {
        EXPECT_FALSE(click(600, s.y));
        EXPECT_EQ(screen->selected, s.selected) << "y " << s.y;
    }
    // Every button acts alike.
    EXPECT_FALSE(click(600, 100, 4));
    EXPECT_EQ(screen->selected, 1u);
    // The selection survives hiding the panel.
    move(100, 100);
    screen->update(1.0f);
    EXPECT_FLOAT_EQ(screen->slide, 0.0f);
    EXPECT_EQ(screen->selected, 1u);
}

// Hidden, the hot area is the strip from x 790, and its lower limit at y 512 is inclusive. At
// slide 0.5 it starts at the panel's edge, 672, and at 1.0 at 544. At 0.05 the panel edge is at
// 787.2, yet 789 is still outside, so close to zero the area does not simply follow the edge.
TEST_F(DutyScreenTest, HotAreaFollowsTheSlide) {
    makeThree();
    struct Case {
        float slide;
        int x, y;
        bool inside;
    } cases[] = {
        {0.0f, 790, 50, true},   {0.0f, 789, 50, false}, {0.0f, 799, 512, true}, {0.0f, 799, 513, false},
        {0.05f, 789, 50, false}, {0.5f, 672, 50, true},  {0.5f, 671, 50, false}, {1.0f, 544, 0, true},
        {1.0f, 543, 0, false},
    };
    for (const Case& c : cases) {
        // Set afresh for each case; no update runs in between, so the open flag left by the
        // previous case cannot move it.
        screen->slide = c.slide;
        EXPECT_EQ(move(c.x, c.y), c.inside) << c.slide << " " << c.x << "," << c.y;
        EXPECT_EQ(screen->open, c.inside ? 1 : 0);
    }
    // While hidden, the rightmost 10 pixels already select by the same rows.
    screen->slide = 0.0f;
    click(795, 100);
    EXPECT_EQ(screen->selected, 1u);
    click(780, 150);
    EXPECT_EQ(screen->selected, 1u) << "outside the hot area";

    auto empty = parse("<playerduty/>");
    // A screen without duties must cope with a click inside the hot area, where there is no row to
    // find.
    PlayerDutyScreen none(&engine, empty->children[0]);
    EXPECT_FALSE(none.onMouseDown(ScreenPoint(795, 100), 1, false, false, 0));
    EXPECT_EQ(none.selected, PlayerDutyScreen::NONE);
}

TEST_F(DutyScreenTest, SlideFollowsTheOpenFlag) {
    makeThree();
    move(799, 10);
    const float steps[] = {0.1f, 0.1f, 0.1f};
    const float expected[] = {0.4f, 0.8f, 1.0f};
    for (int i = 0; i < 3; ++i) {
        screen->update(steps[i]);
        EXPECT_FLOAT_EQ(screen->slide, expected[i]);
    }
    // Fully in: the panel's width is the hot area.
    EXPECT_TRUE(move(600, 10));
    // x 500 is left of the panel's edge at 544, so this move clears the open flag and the next
    // updates slide the panel out.
    EXPECT_FALSE(move(500, 10));
    screen->update(0.05f);
    // 1.0 - 0.05 * 4 = 0.8; the full second after it would go far below zero and stops at 0.
    EXPECT_FLOAT_EQ(screen->slide, 0.8f);
    screen->update(1.0f);
    EXPECT_FLOAT_EQ(screen->slide, 0.0f);
}
