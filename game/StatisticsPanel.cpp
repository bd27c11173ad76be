#include "game/StatisticsPanel.h"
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

const RowName rowNames[StatisticsPanel::RowCount] = {
    {"Framerate", "fps"},    {"Update", "ms"},        {"Sound", "ms"},         {"Batch", "ms"},
    {"Render", "ms"},        {"Alpha", "ms"},         {"Total static", "ms"},  {"Total dynamic", "ms"},
    {"Start", "ms"},         {"Loop", "ms"},          {"Stop", "ms"},          {"Consist", "ms"},
    {"AI", "ms"},            {"Control", "ms"},       {"Physics", "ms"},       {"Move", "ms"},
    {"Sounds", "ms"},        {"Track search", "calls"}, {"Track move", "calls"}, {"Train", "calls"},
    {"Train control", "calls"}};

// First row and number of rows of each group.
const int groupFirst[4] = {1, 6, 11, 17};
const int groupSize[4] = {5, 5, 6, 4};

const uint32_t curveColours[6] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00, 0xFFFF00FF, 0xFF00FFFF};

const uint32_t White = 0xFFFFFFFF;
const int8_t AlignLeft = -1;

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
    if (windowTime > 1.0f) {
        average = windowSum / float(windowCount);
        windowTime = 0;
        windowSum = 0;
        windowCount = 0;
    }
    currentValue = 0;
}

void extendSampleRange(SampleRange& range, const StatisticsRow& row) {
    auto sample = row.history.begin();
    if (range.count == 0) {
        if (sample == row.history.end()) {
            range.minimum = 0;
            range.maximum = 5;
            return;
        }
        range.minimum = range.maximum = *sample++;
    }
    for (; sample != row.history.end(); ++sample) {
        if (*sample < range.minimum) range.minimum = *sample;
        if (*sample > range.maximum) range.maximum = *sample;
    }
    range.count += uint32_t(row.history.size());
}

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
    if (currentStatisticsPanel == this) currentStatisticsPanel = nullptr;
    if (statsTarget == this) statsTarget = nullptr;
}

StatisticsRow* StatisticsPanel::row(int group, int index) {
    if (group < 0 || group > 3 || index < 0 || index >= groupSize[group]) return nullptr;
    return &rows[groupFirst[group] + index];
}

float StatisticsPanel::sampleFrame() {
    double now = getTime();
    double dt = now - lastSampleTime;
    if (!(dt > 0)) dt = ShortestFrame;
    float frameSeconds = float(dt);
    float rate = float(1.0 / dt);
    rows[0].currentValue = rate;
    rows[0].record(rate, frameSeconds);
    for (int i = 17; i <= 20; i++) rows[i].record(rows[i].currentValue, frameSeconds);
    for (int first : {11, 6, 1})
        for (int i = first; i < first + (first == 11 ? 6 : 5); i++)
            rows[i].record(rows[i].currentValue * 1000.0f, frameSeconds);
    lastSampleTime = now;
    return rate > rows[0].average ? rate : rows[0].average;
}

GraphScale StatisticsPanel::drawGraphFrame(float x, float y, int firstRow, int lastRow) {
    SampleRange range;
    for (int i = firstRow; i <= lastRow; i++) extendSampleRange(range, rows[i]);
    GraphScale scale = graphScale(range.minimum, range.maximum);

    engine->drawRect(Vector2D(x, y), Vector2D(x + 560, y + 220), Color32(0xBB000000), Color32(White), nullptr,
                     Vector2D(0, 0), Vector2D(1, 1));
    engine->drawLine(Vector2D(x + 25, y), Vector2D(x + 25, y + 180), Color32(White), 1);
    engine->drawLine(Vector2D(x + 25, y + 180), Vector2D(x + 560, y + 180), Color32(White), 1);
    engine->drawText(Vector2D(x + 2, y + 3), Vector2D(x + 23, y + 15), String::format("%d", scale.upper), 12,
                     Color32(White), AlignLeft);
    engine->drawText(Vector2D(x + 2, y + 165), Vector2D(x + 23, y + 177), String::format("%d", scale.lower), 12,
                     Color32(White), AlignLeft);
    for (float gridY : {45.0f, 90.0f, 135.0f})
        engine->drawLine(Vector2D(x + 25, y + gridY), Vector2D(x + 560, y + gridY), Color32(0xFF999999), 1);
    return scale;
}

void StatisticsPanel::drawCurve(float x, float y, const GraphScale& scale, const StatisticsRow& row, int position) {
    Color32 colour(curveColours[position % 6]);
    size_t n = row.history.size();
    // Equal bounds leave no height to scale by; such a curve lies on the lower axis.
    double span = double(scale.upper) - double(scale.lower);
    Vector2D previous;
    for (size_t k = 0; k < n; k++) {
        double height = span > 0 ? (double(row.history[k]) - scale.lower) / span * 180.0 : 0.0;
        Vector2D point(x + 25 + 5.0f * float(StatisticsRow::HistoryLength - n) + 5.0f * float(k),
                       float(double(y) + 180.0 - height));
        if (k > 0) engine->drawLine(previous, point, colour, 1);
        previous = point;
    }
    if (row.label.empty()) return;
    float u = x + 50 + 200 * float(position / 2);
    float w = y + 185 + 15 * float(position % 2);
    engine->drawRect(Vector2D(u, w + 5), Vector2D(u + 5, w + 10), colour, Color32(0u), nullptr, Vector2D(0, 0),
                     Vector2D(1, 1));
    const char* format = row.average < 10 ? " - %.2f " : row.average < 100 ? " - %.1f " : " - %.0f ";
    engine->drawText(Vector2D(u + 10, w + 2), Vector2D(u + 195, w + 13),
                     row.label + String::format(format, double(row.average)) + row.unit, 12, Color32(White),
                     AlignLeft);
}

void StatisticsPanel::draw() {
    if (!engine) return;
    float X = float(engine->settings.width / 2) - 600;
    float Y = float(engine->settings.height / 2) - 355;
    struct Graph {
        int first, last;
        float dx, dy;
    };
    const Graph graphs[5] = {{0, 0, 10, 10}, {17, 20, 605, 10}, {11, 16, 10, 240}, {6, 10, 10, 470},
                             {1, 5, 605, 470}};
    for (const Graph& g : graphs) {
        float x = X + g.dx, y = Y + g.dy;
        GraphScale scale = drawGraphFrame(x, y, g.first, g.last);
        for (int i = g.first; i <= g.last; i++) drawCurve(x, y, scale, rows[i], i - g.first);
    }
}

bool StatisticsPanel::onMouseDown(const ScreenPoint&, uint16_t, bool, bool, uint8_t) { return false; }
bool StatisticsPanel::onMouseMove(const ScreenPoint&, const ScreenPoint&, uint16_t, bool, bool, uint8_t) {
    return false;
}
bool StatisticsPanel::onMouseUp(const ScreenPoint&, const ScreenPoint&, uint16_t, bool, bool, uint8_t) {
    return false;
}
