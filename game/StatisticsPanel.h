#pragma once
// The profiler's panel: 21 rows that the stats functions feed, one sample per
// row and drawn frame, averages over windows of at least one second, and five
// graphs of the recent samples drawn over the 3D view.
#include <cstdint>
#include <deque>
#include "foundation/ScreenPoint.h"
#include "foundation/Stats.h"
#include "foundation/String.h"

namespace Render {
class RenderEngine;
}

struct StatisticsRow : StatsCounter {
    static constexpr unsigned HistoryLength = 107;

    std::deque<float> history; // oldest first, at most HistoryLength
    float average = 0;         // of the last closed window
    float windowTime = 0;      // frame seconds in the open window
    float windowSum = 0;
    uint32_t windowCount = 0;
    String label;
    String unit;

    // Appends a sample, closes the window once it spans more than a second,
    // and clears the current value.
    void record(float value, float frameSeconds);
};

// Running minimum, maximum and sample count over the rows of one graph.
struct SampleRange {
    float minimum = 0;
    float maximum = 0;
    uint32_t count = 0;
};
void extendSampleRange(SampleRange& range, const StatisticsRow& row);

// Integer bounds of a graph's vertical scale, on steps of 5, 10, 25 or 50.
struct GraphScale {
    int lower;
    int upper;
};
GraphScale graphScale(float minimum, float maximum);

class StatisticsPanel final : public StatsTarget {
public:
    static constexpr int RowCount = 21;

    Render::RenderEngine* engine;  // not owned
    double lastSampleTime;
    StatisticsRow rows[RowCount];

    explicit StatisticsPanel(Render::RenderEngine* engine);
    ~StatisticsPanel();
    StatisticsPanel(const StatisticsPanel&) = delete;
    StatisticsPanel& operator=(const StatisticsPanel&) = delete;

    // The row of a group and index, or null outside the groups' ranges.
    StatisticsRow* row(int group, int index);
    StatsCounter* counter(int group, int index) override { return row(group, index); }

    // One sample of every row; returns the larger of this frame's rate and
    // the frame-rate row's average.
    float sampleFrame();
    void draw();
    bool onMouseDown(const ScreenPoint& position, uint16_t button, bool shift, bool ctrl, uint8_t reserved);
    bool onMouseMove(const ScreenPoint& position, const ScreenPoint& delta, uint16_t buttonMask, bool shift, bool ctrl,
                     uint8_t reserved);
    bool onMouseUp(const ScreenPoint& position, const ScreenPoint& dragDelta, uint16_t button, bool shift, bool ctrl,
                   uint8_t reserved);

    // Frame time used when the clock has not moved (or went back) since the
    // last sample: one tick of the millisecond clock.
    static constexpr double ShortestFrame = 0.001;

    // The graphs reach 590 pixels to the left of the window's centre and 345
    // above it (less to the right and below): at full size they need a window
    // of 1180 x 690. The factor by which a window of this size draws them (1
    // at full size, smaller in a smaller window).
    static constexpr float LayoutHalfWidth = 590.0f;
    static constexpr float LayoutHalfHeight = 345.0f;
    static float layoutScale(int width, int height);

private:
    // k: the layout factor; every offset and text height is scaled by it.
    GraphScale drawGraphFrame(float x, float y, float k, int firstRow, int lastRow);
    void drawCurve(float x, float y, float k, const GraphScale& scale, const StatisticsRow& row, int position);
};

// The panel the stats functions write into; the one built last.
extern StatisticsPanel* currentStatisticsPanel;
