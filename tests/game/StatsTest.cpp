// The profiler functions, the statistics panel's sampling and averaging, the
// graphs' range and scale, and what the panel draws.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>
#include "fixtures/TempDir.h"
#include "foundation/PackIndex.h"
#include "game/Game.h"
#include "game/GameType.h"
#include "game/StatisticsPanel.h"
#include "foundation/Stats.h"
#include "platform/sys/Clock.h"
#include "render/RenderEngine.h"
#include "scene/World.h"

namespace {

class GraphEngine : public Render::RenderEngine {
public:
    struct Item {
        char kind;  // 'l' line, 'r' rectangle, 't' text
        float x0, y0, x1, y1;
        uint32_t colour, border;
        std::string text;
    };
    std::vector<Item> items;

    GraphEngine() : RenderEngine(NoWindow{}, nullptr) {
        settings.width = 1280;
        settings.height = 1024;
    }
    void drawLine(const Vector2D& a, const Vector2D& b, const Color32& colour, float) override {
        items.push_back({'l', a.x, a.y, b.x, b.y, colour.toARGB(), 0, ""});
    }
    void drawRect(const Vector2D& a, const Vector2D& b, const Color32& fill, const Color32& border, Render::Texture*,
                  const Vector2D&, const Vector2D&) override {
        items.push_back({'r', a.x, a.y, b.x, b.y, fill.toARGB(), border.toARGB(), ""});
    }
    void drawText(const Vector2D& a, const Vector2D& b, const String& text, unsigned, const Color32& colour,
                  int8_t) override {
        items.push_back({'t', a.x, a.y, b.x, b.y, colour.toARGB(), 0, text.c_str()});
    }
    const Item* text(const std::string& t) const {
        for (const Item& i : items)
            if (i.kind == 't' && i.text == t) return &i;
        return nullptr;
    }
    std::vector<Item> lines(uint32_t colour) const {
        std::vector<Item> out;
        for (const Item& i : items)
            if (i.kind == 'l' && i.colour == colour) out.push_back(i);
        return out;
    }
};

class StatsTest : public ::testing::Test {
protected:
    uint32_t ms = 1000000;
    void SetUp() override { sys::setTestTime(ms); }
    void TearDown() override { sys::clearTestTime(); }
    void advance(uint32_t step) { sys::advanceTestTime(step); }
};

}  // namespace

TEST_F(StatsTest, FunctionsWriteIntoTheCurrentPanelsRows) {
    statsBegin(0, 0);  // no panel yet: nothing happens
    statsCount(3, 0);
    StatisticsPanel panel(nullptr);
    EXPECT_EQ(currentStatisticsPanel, &panel);

    statsBegin(0, 0);
    advance(4);
    statsEnd(0, 0);
    advance(3);
    statsEnd(0, 0);  // measured again from the same start: 4 + 7 ms
    EXPECT_NEAR(panel.rows[1].currentValue, 0.011f, 1e-6);

    statsBegin(2, 5);
    advance(10);
    statsBegin(2, 5);  // a later start replaces the first
    advance(2);
    statsEnd(2, 5);
    EXPECT_NEAR(panel.rows[16].currentValue, 0.002f, 1e-6);

    for (int i = 0; i < 3; i++) statsCount(3, 1);
    EXPECT_EQ(panel.rows[18].currentValue, 3.0f);

    // Outside the groups' tables nothing is written, not even a neighbouring row.
    const int outside[][2] = {{-1, 0}, {4, 0}, {0, 5}, {1, 5}, {2, 6}, {3, 4}, {0, -1}};
    for (auto& c : outside) {
        statsBegin(c[0], c[1]);
        advance(1);
        statsEnd(c[0], c[1]);
        statsCount(c[0], c[1]);
    }
    EXPECT_NEAR(panel.rows[6].currentValue, 0.0f, 0);
    EXPECT_NEAR(panel.rows[11].currentValue, 0.0f, 0);
    EXPECT_EQ(panel.rows[17].currentValue, 0.0f);
}

TEST_F(StatsTest, PanelRowsHaveTheirLabelsAndTheLastPanelBuiltReceives) {
    std::unique_ptr<StatisticsPanel> first(new StatisticsPanel(nullptr));
    const std::pair<int, std::string> names[] = {{0, "Framerate fps"},   {1, "Update ms"},        {5, "Alpha ms"},
                                                 {6, "Total static ms"}, {11, "Consist ms"},      {16, "Sounds ms"},
                                                 {17, "Track search calls"}, {20, "Train control calls"}};
    for (auto& n : names)
        EXPECT_EQ(std::string(first->rows[n.first].label.c_str()) + " " + first->rows[n.first].unit.c_str(), n.second);
    {
        StatisticsPanel second(nullptr);
        statsCount(3, 2);
        EXPECT_EQ(second.rows[19].currentValue, 1.0f);
        EXPECT_EQ(first->rows[19].currentValue, 0.0f);
    }
    // The destroyed panel is no longer written into.
    EXPECT_EQ(currentStatisticsPanel, nullptr);
    statsCount(3, 2);
    first.reset();
}

TEST_F(StatsTest, SampleTurnsEachFrameIntoOneSamplePerRow) {
    StatisticsPanel panel(nullptr);
    statsBegin(1, 3);
    advance(5);
    statsEnd(1, 3);
    statsCount(3, 0);
    statsCount(3, 0);
    advance(15);  // a 20 ms frame
    float rate = panel.sampleFrame();
    EXPECT_NEAR(rate, 50.0f, 1e-3);
    EXPECT_NEAR(panel.rows[0].history.back(), 50.0f, 1e-3);
    EXPECT_NEAR(panel.rows[9].history.back(), 5.0f, 1e-3);  // milliseconds
    EXPECT_EQ(panel.rows[17].history.back(), 2.0f);         // calls per frame
    for (const StatisticsRow& row : panel.rows) {
        EXPECT_EQ(row.history.size(), 1u);
        EXPECT_EQ(row.currentValue, 0.0f);
        EXPECT_EQ(row.average, 0.0f);  // no window closed yet
    }
}

TEST_F(StatsTest, WindowsCloseAfterMoreThanOneSecondAndRateIsTheLargerFigure) {
    StatisticsPanel panel(nullptr);
    // Eight frames of 125 ms make exactly one second: the window stays open.
    for (int i = 0; i < 8; i++) {
        advance(125);
        panel.sampleFrame();
    }
    EXPECT_EQ(panel.rows[0].average, 0.0f);
    EXPECT_EQ(panel.rows[0].windowCount, 8u);
    advance(50);  // the ninth frame closes it: (8 x 8 + 20) / 9
    EXPECT_NEAR(panel.sampleFrame(), 20.0f, 1e-3);
    EXPECT_NEAR(panel.rows[0].average, 84.0f / 9, 1e-3);
    EXPECT_EQ(panel.rows[5].windowCount, 0u);  // every row closes in the same frame
    EXPECT_EQ(panel.rows[19].windowCount, 0u);

    // A slow frame reports the average when that is larger.
    advance(1000);
    EXPECT_NEAR(panel.sampleFrame(), 84.0f / 9, 1e-3);
    // A long gap (minimised window) is one sample that also closes the window.
    advance(4000);
    EXPECT_NEAR(panel.sampleFrame(), 0.625f, 1e-4);
    EXPECT_NEAR(panel.rows[0].history.back(), 0.25f, 1e-4);
    EXPECT_NEAR(panel.rows[0].average, (1 + 0.25f) / 2, 1e-4);
}

TEST_F(StatsTest, FramesWithoutClockProgressGiveAFiniteRate) {
    StatisticsPanel panel(nullptr);
    float rate = panel.sampleFrame();  // same millisecond as construction
    EXPECT_TRUE(std::isfinite(rate));
    EXPECT_NEAR(rate, 1000.0f, 1e-3);
}

TEST_F(StatsTest, HistoryKeepsTheNewest107Samples) {
    StatisticsPanel panel(nullptr);
    for (int i = 1; i <= 108; i++) {
        statsCount(3, 3);
        for (int k = 1; k < i; k++) statsCount(3, 3);  // i calls in frame i
        advance(10);
        panel.sampleFrame();
    }
    const StatisticsRow& row = panel.rows[20];
    ASSERT_EQ(row.history.size(), 107u);
    EXPECT_EQ(row.history.front(), 2.0f);
    EXPECT_EQ(row.history.back(), 108.0f);
}

TEST(StatisticsRange, EmptyRowsGiveZeroToFiveAndSamplesWiden) {
    StatisticsRow empty, a, b;
    SampleRange range;
    extendSampleRange(range, empty);
    EXPECT_EQ(range.minimum, 0.0f);
    EXPECT_EQ(range.maximum, 5.0f);
    EXPECT_EQ(range.count, 0u);
    a.history = {7, 3, 9};
    b.history = {12, -2};
    extendSampleRange(range, a);  // the first row with samples replaces 0..5
    EXPECT_EQ(range.minimum, 3.0f);
    EXPECT_EQ(range.maximum, 9.0f);
    extendSampleRange(range, empty);
    extendSampleRange(range, b);
    EXPECT_EQ(range.minimum, -2.0f);
    EXPECT_EQ(range.maximum, 12.0f);
    EXPECT_EQ(range.count, 5u);
}

TEST(StatisticsRange, ScaleStepsGrowWithTheRange) {
    struct Case {
        float minimum, maximum;
        int lower, upper;
    } cases[] = {
        {0, 5, 0, 5},       {3, 12, 0, 15},    {-2, 12, -5, 15},  {0, 20, 0, 20},   {12, 49, 10, 50},
        {12, 61, 10, 70},   {12, 62, 0, 75},    {0, 100, 0, 100},  {55, 140, 50, 150}, {50, 50, 50, 50}, {0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        GraphScale s = graphScale(c.minimum, c.maximum);
        EXPECT_EQ(s.lower, c.lower) << c.minimum << ".." << c.maximum;
        EXPECT_EQ(s.upper, c.upper) << c.minimum << ".." << c.maximum;
    }
}

TEST_F(StatsTest, DrawsFiveGraphsWithCurvesAndLegends) {
    GraphEngine engine;
    StatisticsPanel panel(&engine);
    // Four frames of 20 ms, the update row taking 2, 4, 6, 8 ms.
    for (int i = 1; i <= 4; i++) {
        statsBegin(0, 0);
        advance(2 * i);
        statsEnd(0, 0);
        advance(20 - 2 * i);
        panel.sampleFrame();
    }
    panel.rows[0].average = 59.84f;
    panel.rows[2].average = 123.4f;
    panel.rows[17].average = 2.5f;
    panel.draw();

    const float X = 1280 / 2 - 600, Y = 1024 / 2 - 355;  // 40, 157
    const float corners[5][2] = {{X + 10, Y + 10}, {X + 605, Y + 10}, {X + 10, Y + 240}, {X + 10, Y + 470},
                                 {X + 605, Y + 470}};
    std::vector<GraphEngine::Item> boxes;
    for (const auto& i : engine.items)
        if (i.kind == 'r' && i.colour == 0xBB000000) boxes.push_back(i);
    ASSERT_EQ(boxes.size(), 5u);
    for (int g = 0; g < 5; g++) {
        EXPECT_EQ(boxes[g].x0, corners[g][0]);
        EXPECT_EQ(boxes[g].y0, corners[g][1]);
        EXPECT_EQ(boxes[g].x1, corners[g][0] + 560);
        EXPECT_EQ(boxes[g].y1, corners[g][1] + 220);
        EXPECT_EQ(boxes[g].border, 0xFFFFFFFFu);
    }
    EXPECT_EQ(engine.lines(0xFF999999).size(), 15u);  // three grid lines per graph

    // Legends show the last closed window's average with the precision of its size.
    const GraphEngine::Item* fps = engine.text("Framerate - 59.8 fps");
    ASSERT_NE(fps, nullptr);
    EXPECT_EQ(fps->x0, X + 10 + 50 + 10);
    EXPECT_EQ(fps->y0, Y + 10 + 185 + 2);
    const GraphEngine::Item* sound = engine.text("Sound - 123 ms");  // row 2 of the phases graph: second line
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->x0, X + 605 + 50 + 10);
    EXPECT_EQ(sound->y0, Y + 470 + 185 + 15 + 2);
    EXPECT_NE(engine.text("Track search - 2.50 calls"), nullptr);
    EXPECT_NE(engine.text("Batch - 0.00 ms"), nullptr);
    const GraphEngine::Item* batchLegend = engine.text("Batch - 0.00 ms");  // position 2: second column, first line
    EXPECT_EQ(batchLegend->x0, X + 605 + 250 + 10);
    EXPECT_EQ(batchLegend->y0, Y + 470 + 187);

    // The frame-phase graph: update row samples 2..8 ms, scaled 0..10; red
    // curve of three lines ending at x + 555.
    std::vector<GraphEngine::Item> red;
    for (const auto& l : engine.lines(0xFFFF0000))
        if (l.x0 >= X + 605 && l.y0 >= Y + 470) red.push_back(l);
    ASSERT_EQ(red.size(), 3u);
    const float gx = X + 605, gy = Y + 470;
    EXPECT_FLOAT_EQ(red[0].x0, gx + 25 + 5 * 103);
    EXPECT_FLOAT_EQ(red[0].y0, gy + 180 - 2.0f / 10 * 180);
    EXPECT_FLOAT_EQ(red[2].x1, gx + 555);
    EXPECT_FLOAT_EQ(red[2].y1, gy + 180 - 8.0f / 10 * 180);
    EXPECT_NE(engine.text("10"), nullptr);

    // The counter graph's samples are all 0: equal bounds put its curves on the lower axis.
    for (const auto& l : engine.items)
        if (l.kind == 'l' && l.x0 > X + 605 + 25 && l.y0 < Y + 240 && l.colour != 0xFF999999 &&
            l.colour != 0xFFFFFFFF) {
            EXPECT_FLOAT_EQ(l.y0, Y + 10 + 180);
            EXPECT_FLOAT_EQ(l.y1, Y + 10 + 180);
        }
}

// In a window too small for the graphs at their size they are drawn smaller,
// all within the window; from 1180 x 690 on they keep their size.
TEST_F(StatsTest, GraphsStayWithinASmallerWindow) {
    const struct {
        uint16_t width, height;
        float boxWidth;
    } cases[] = {{800, 600, 560 * 400 / 590.0f}, {1000, 950, 560 * 500 / 590.0f}, {1180, 690, 560}, {1200, 700, 560}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        GraphEngine engine;
        engine.settings.width = c.width;
        engine.settings.height = c.height;
        StatisticsPanel panel(&engine);
        panel.sampleFrame();
        panel.draw();
        int boxes = 0;
        for (const auto& i : engine.items) {
            // A legend's text box runs past its graph; the text starts inside.
            // Within a thousandth of a pixel, for the rounding of the scaled offsets.
            const float right = i.kind == 't' ? i.x0 : std::max(i.x0, i.x1), e = 1e-3f;
            EXPECT_GE(std::min(i.x0, i.x1), -e) << i.text;
            EXPECT_GE(std::min(i.y0, i.y1), -e) << i.text;
            EXPECT_LE(right, c.width + e) << i.text;
            EXPECT_LE(std::max(i.y0, i.y1), c.height + e) << i.text;
            if (i.kind == 'r' && i.colour == 0xBB000000) {
                ++boxes;
                EXPECT_FLOAT_EQ(i.x1 - i.x0, c.boxWidth);
            }
        }
        EXPECT_EQ(boxes, 5);
    }
}

namespace {

class PanelMode : public GameType {
public:
    explicit PanelMode(Game* game) : GameType(game, FileKey(0)) {}
    void postUpdate(float) override {}
};

}  // namespace

TEST_F(StatsTest, ModeSamplesEveryFrameAndDrawsGraphsOnlyAtLevelTwo) {
    TempDir dir;
    resetPackIndex();
    GraphEngine engine;
    Game game;
    game.engine = &engine;
    game.world = new Scene::World(&engine, &game);
    {
        PanelMode mode(&game);
        ASSERT_NE(mode.statistics, nullptr);
        ASSERT_NE(mode.vehicleCatalog, nullptr);
        EXPECT_EQ(currentStatisticsPanel, mode.statistics);
        // A slow first frame (1 s) halves the game speed.
        game.world->timeMultiplier = 8;
        advance(1000);
        mode.drawOverlay();
        EXPECT_EQ(game.world->timeMultiplier, 4u);
        EXPECT_EQ(mode.statistics->rows[0].history.size(), 1u);
        EXPECT_TRUE(engine.items.empty());
        mode.debugLevel = 2;
        advance(20);
        mode.drawOverlay();
        mode.drawDebugPanels();
        EXPECT_EQ(mode.statistics->rows[0].history.size(), 2u);
        bool framerateLabel = false;
        for (const auto& i : engine.items)
            if (i.kind == 't' && i.text.rfind("Framerate - ", 0) == 0 && i.text.size() > 16 &&
                i.text.compare(i.text.size() - 4, 4, " fps") == 0)
                framerateLabel = true;
        EXPECT_TRUE(framerateLabel) << "the graphs are drawn at level two";
        EXPECT_EQ(game.world->timeMultiplier, 4u);
    }
    EXPECT_EQ(currentStatisticsPanel, nullptr);
    resetPackIndex();
}
