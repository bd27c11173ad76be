/*
 * Collects per-frame timings and counts and draws them as five graphs. During a frame the stats
 * functions add into the rows' current values; sampleFrame() then converts these, moves them into
 * each row's history and clears them for the next frame. draw() reads only the histories and
 * averages: for each graph it finds one scale for all its rows, draws the frame, then lays the
 * curves over it. The order of the row table is shared knowledge, since the groups, the sampling
 * loops and the graphs all address rows by number.
 */
#include "game/StatisticsPanel.h"
#include <algorithm>
#include <cmath>
#include "foundation/Clock.h"
#include "foundation/Color32.h"
#include "foundation/Vector2D.h"
#include "render/RenderEngine.h"

StatisticsPanel* currentStatisticsPanel = nullptr;

namespace {

struct RowName {
    const char* label;
    const char* unit;
};

// The position is the row number: 0 is the frame rate, 1 to 16 are timings and 17 to 20 are
// counters. Inserting a row means adjusting groupFirst, groupSize, sampleFrame() and the graph
// table in draw().
const RowName rowNames[StatisticsPanel::RowCount] = {
    {"Framerate", "fps"},    {"Update", "ms"},        {"Sound", "ms"},         {"Batch", "ms"},
    {"Render", "ms"},        {"Alpha", "ms"},         {"Total static", "ms"},  {"Total dynamic", "ms"},
    {"Start", "ms"},         {"Loop", "ms"},          {"Stop", "ms"},          {"Consist", "ms"},
    {"AI", "ms"},            {"Control", "ms"},       {"Physics", "ms"},       {"Move", "ms"},
    {"Sounds", "ms"},        {"Track search", "calls"}, {"Track move", "calls"}, {"Train", "calls"},
    {"Train control", "calls"}};

// First row and number of rows of each group.
const int groupFirst[4] = {1, 6, 11, 17};
// The groups follow one another without gaps: 1 + 5 = 6, 6 + 5 = 11, 11 + 6 = 17, 17 + 4 = 21. Row
// 0 belongs to no group, so the stats functions cannot reach it.
const int groupSize[4] = {5, 5, 6, 4};

// Six are enough for the largest graph, rows 11 to 16, to give each curve its own colour.
const uint32_t curveColours[6] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00, 0xFFFF00FF, 0xFF00FFFF};

const uint32_t White = 0xFFFFFFFF;
const int8_t AlignLeft = -1;

// Converting a double outside int's range is undefined, so the value is limited first. The negated
// test also catches NaN, which would pass a plain comparison.
int boundToInt(double value) {
    if (!(value > -1e9)) return -1000000000;
    if (value > 1e9) return 1000000000;
    return int(value);
}

}  // namespace

void StatisticsRow::record(float value, float frameSeconds) {
    history.push_back(value);
    if (history.size() > HistoryLength) history.pop_front();
    windowTime += frameSeconds;
    windowCount++;
    windowSum += value;
    // The average changes only when a window closes. With frames of 0.4 s the sum passes one
    // second at the third frame, and the average covers those three samples; until the first
    // window closes it stays 0.
    if (windowTime > 1.0f) {
        average = windowSum / float(windowCount);
        windowTime = 0;
        windowSum = 0;
        windowCount = 0;
    }
    // statsEnd() and statsCount() add to this value, so without the reset each frame would include
    // all earlier ones.
    currentValue = 0;
}

// Called for one row after another with the same range. If the first rows are empty the range is a
// placeholder of 0 to 5; count stays 0, so the first row with samples replaces it.
void extendSampleRange(SampleRange& range, const StatisticsRow& row) {
    auto sample = row.history.begin();
    if (range.count == 0) {
        if (sample == row.history.end()) {
            range.minimum = 0;
            range.maximum = 5;
            return;
        }
        // Starting from a real sample keeps the initial 0 out of the range: samples of 60 to 62 do
        // not stretch down to 0.
        range.minimum = range.maximum = *sample++;
    }
    for (; sample != row.history.end(); ++sample) {
        if (*sample < range.minimum) range.minimum = *sample;
        if (*sample > range.maximum) range.maximum = *sample;
    }
    range.count += uint32_t(row.history.size());
}

// Rounds outwards to whole steps so that the samples fit inside. For 3 to 42 the spread is 39, the
// step 10 and the bounds 0 and 50. Equal inputs on a step, such as 5 and 5, give equal bounds,
// which drawCurve() allows for.
GraphScale graphScale(float minimum, float maximum) {
    double r = double(maximum) - double(minimum);
    double step = r < 20 ? 5 : r < 50 ? 10 : r < 100 ? 25 : 50;
    return {boundToInt(std::floor(minimum / step) * step), boundToInt(std::ceil(maximum / step) * step)};
}

StatisticsPanel::StatisticsPanel(Render::RenderEngine* e) : engine(e), lastSampleTime(getTime()) {
    for (int i = 0; i < RowCount; i++) {
        rows[i].label = rowNames[i].label;
        rows[i].unit = rowNames[i].unit;
    }
    currentStatisticsPanel = this;
    statsTarget = this;
}

StatisticsPanel::~StatisticsPanel() {
    // A newer panel may have taken over the pointer; only the panel that is still registered
    // clears it.
    if (currentStatisticsPanel == this) currentStatisticsPanel = nullptr;
    if (statsTarget == this) statsTarget = nullptr;
}

// For example, group 2 and index 3 give rows[14], "Physics".
StatisticsRow* StatisticsPanel::row(int group, int index) {
    if (group < 0 || group > 3 || index < 0 || index >= groupSize[group]) return nullptr;
    return &rows[groupFirst[group] + index];
}

float StatisticsPanel::sampleFrame() {
    double now = getTime();
    double dt = now - lastSampleTime;
    // Avoids a division by zero or a negative rate; the fallback of 0.001 s reads as 1000 fps.
    if (!(dt > 0)) dt = ShortestFrame;
    float frameSeconds = float(dt);
    float rate = float(1.0 / dt);
    rows[0].currentValue = rate;
    rows[0].record(rate, frameSeconds);
    // Counters are recorded as they are; the timing rows below are summed in seconds and
    // multiplied by 1000, so 0.004 s becomes 4 ms.
    for (int i = 17; i <= 20; i++) rows[i].record(rows[i].currentValue, frameSeconds);
    for (int first : {11, 6, 1})
        for (int i = first; i < first + (first == 11 ? 6 : 5); i++)
            rows[i].record(rows[i].currentValue * 1000.0f, frameSeconds);
    lastSampleTime = now;
    return rate > rows[0].average ? rate : rows[0].average;
}

GraphScale StatisticsPanel::drawGraphFrame(float x, float y, float k, int firstRow, int lastRow) {
    SampleRange range;
    for (int i = firstRow; i <= lastRow; i++) extendSampleRange(range, rows[i]);
    GraphScale scale = graphScale(range.minimum, range.maximum);

    const unsigned textHeight = unsigned(std::lround(12 * k));
    engine->drawRect(Vector2D(x, y), Vector2D(x + 560 * k, y + 220 * k), Color32(0xBB000000), Color32(White), nullptr,
                     Vector2D(0, 0), Vector2D(1, 1));
    engine->drawLine(Vector2D(x + 25 * k, y), Vector2D(x + 25 * k, y + 180 * k), Color32(White), 1);
    engine->drawLine(Vector2D(x + 25 * k, y + 180 * k), Vector2D(x + 560 * k, y + 180 * k), Color32(White), 1);
    engine->drawText(Vector2D(x + 2 * k, y + 3 * k), Vector2D(x + 23 * k, y + 15 * k),
                     String::format("%d", scale.upper), textHeight, Color32(White), AlignLeft);
    engine->drawText(Vector2D(x + 2 * k, y + 165 * k), Vector2D(x + 23 * k, y + 177 * k),
                     String::format("%d", scale.lower), textHeight, Color32(White), AlignLeft);
    // Quarter lines of the 180-pixel plot; the 40 pixels below it hold the legend.
    for (float gridY : {45.0f, 90.0f, 135.0f})
        engine->drawLine(Vector2D(x + 25 * k, y + gridY * k), Vector2D(x + 560 * k, y + gridY * k),
                         Color32(0xFF999999), 1);
    return scale;
}

void StatisticsPanel::drawCurve(float x, float y, float k, const GraphScale& scale, const StatisticsRow& row,
                                int position) {
    Color32 colour(curveColours[position % 6]);
    size_t n = row.history.size();
    // Equal bounds leave no height to scale by; such a curve lies on the lower axis.
    double span = double(scale.upper) - double(scale.lower);
    Vector2D previous;
    for (size_t i = 0; i < n; i++) {
        // Maps the sample linearly onto the plot: on a scale of 0 to 50 a value of 25 gives a
        // height of 90, halfway up.
        double height = span > 0 ? (double(row.history[i]) - scale.lower) / span * 180.0 : 0.0;
        // Aligned to the right: the newest sample is at offset 555 however short the history is,
        // and a full history of 107 starts on the axis at 25. record() keeps n within
        // HistoryLength, so the unsigned subtraction cannot wrap.
        Vector2D point(x + k * (25 + 5.0f * float(StatisticsRow::HistoryLength - n) + 5.0f * float(i)),
                       float(double(y) + k * (180.0 - height)));
        if (i > 0) engine->drawLine(previous, point, colour, 1);
        previous = point;
    }
    if (row.label.empty()) return;
    // The legend fills columns of two, top to bottom: position 5 lands in the third column, second
    // line, at offsets 450 and 200.
    float u = x + k * (50 + 200 * float(position / 2));
    float w = y + k * (185 + 15 * float(position % 2));
    engine->drawRect(Vector2D(u, w + 5 * k), Vector2D(u + 5 * k, w + 10 * k), colour, Color32(0u), nullptr,
                     Vector2D(0, 0), Vector2D(1, 1));
    const char* format = row.average < 10 ? " - %.2f " : row.average < 100 ? " - %.1f " : " - %.0f ";
    engine->drawText(Vector2D(u + 10 * k, w + 2 * k), Vector2D(u + 195 * k, w + 13 * k),
                     row.label + String::format(format, double(row.average)) + row.unit,
                     unsigned(std::lround(12 * k)), Color32(White), AlignLeft);
}

float StatisticsPanel::layoutScale(int width, int height) {
    // The tighter direction decides: a 590 x 690 window gives min(295 / 590, 345 / 345) = 0.5.
    const float k = std::min(float(width / 2) / LayoutHalfWidth, float(height / 2) / LayoutHalfHeight);
    return k < 1 ? (k > 0 ? k : 0.0f) : 1.0f;
}

void StatisticsPanel::draw() {
    if (!engine) return;
    // Laid out about the window's centre; a window too small for the graphs
    // at their size gets them smaller, so that they stay inside it.
    const int width = engine->settings.width, height = engine->settings.height;
    const float k = layoutScale(width, height);
    if (!(k > 0)) return;
    float X = float(width / 2) - 600 * k;
    float Y = float(height / 2) - 355 * k;
    struct Graph {
        int first, last;
        float dx, dy;
    };
    // Each entry is a first row, a last row and an offset from the layout's corner. The corner
    // lies 600 left of the centre and 355 above it, so offsets of 10 give the 590 and 345 that
    // layoutScale() works with.
    const Graph graphs[5] = {{0, 0, 10, 10}, {17, 20, 605, 10}, {11, 16, 10, 240}, {6, 10, 10, 470},
                             {1, 5, 605, 470}};
    for (const Graph& g : graphs) {
        float x = X + g.dx * k, y = Y + g.dy * k;
        // The frame fills its background, so it has to come before the curves.
        GraphScale scale = drawGraphFrame(x, y, k, g.first, g.last);
        for (int i = g.first; i <= g.last; i++) drawCurve(x, y, k, scale, rows[i], i - g.first);
    }
}

bool StatisticsPanel::onMouseDown(const ScreenPoint&, uint16_t, bool, bool, uint8_t) { return false; }
bool StatisticsPanel::onMouseMove(const ScreenPoint&, const ScreenPoint&, uint16_t, bool, bool, uint8_t) {
    return false;
}
bool StatisticsPanel::onMouseUp(const ScreenPoint&, const ScreenPoint&, uint16_t, bool, bool, uint8_t) {
    return false;
}
