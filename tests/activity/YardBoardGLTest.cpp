// The yard board drawn on the OpenGL backend (headless window), read back and
// checked at sample pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>

#include "ScreenDrawLog.h"
#include "activity/YardControlScreen.h"
#include "fixtures/GLFrame.h"
#include "fixtures/TempDir.h"
#include "fixtures/YardSlots.h"
#include "foundation/XMLNode.h"
#include "platform/gpu/GpuSystem.h"
#include "platform/window/Window.h"
#include "render/DXRenderEngine.h"
#include "render/RenderWindowChild.h"
#include "traffic/Yard.h"

namespace {

using GLFrame::near;

// Track T1 of a 400 x 200 board, from (20, 60) towards the right, 360 long:
// front box, the planned train A1 with its label, 101 and 102 coupled, 103,
// and the back box at the end. Vehicle 103's slot entry is open.
struct GLBoard : ::testing::Test {
    TempDir dir;
    GLFrame::Painter painter;
    std::unique_ptr<Render::DXRenderEngine> engine;
    TrafficControl::Yard yard{nullptr};
    TrafficControl::YardTrack* track = nullptr;
    std::unique_ptr<XMLNode> element;
    std::unique_ptr<YardControlScreen> board;
    std::vector<uint8_t> rgba;
    uint32_t width = 0, height = 0;

    void SetUp() override {
        dir.writeFile("Data/Depot/Activities/yard.xml",
                      "<yard><skin><background size=\"400,200\"/>"
                      "<track code=\"T1\" position=\"20,60\" direction=\"1\" length=\"360\"/></skin></yard>");
        std::string error;
        engine.reset(GLFrame::overlayEngine(&painter, &error));
        ASSERT_NE(engine, nullptr) << error;
        track = new TrafficControl::YardTrack();
        track->code = "T1";
        track->frontFree = 12;
        track->backFree = 30;
        track->board = {fixtures::yardSlot(101, 0, "A1", 1), fixtures::yardSlot(102, 1), fixtures::yardSlot(103, 0)};
        yard.tracks["T1"] = track;
        element.reset(XMLNode::fromText("<yard pack=\"Depot\" file=\"yard.xml\"/>", false, 0));
        board.reset(new YardControlScreen(nullptr, engine.get(), element->children[0], &yard));
        ASSERT_EQ(board->tracks.size(), 1u);
        board->selectedTrack = track;
        board->entrySlot = 2;
        board->firstSlot = board->lastSlot = 2;
        painter.paint = [this] {
            engine->drawRect({0, 0}, {float(engine->settings.width), float(engine->settings.height)},
                             Color32(0xff000000), Color32(0), nullptr, {0, 0}, {1, 1});
            board->drawOverlay();
            rgba = engine->device->readPixels(&width, &height);
        };
    }
    void paint() {
        engine->frame(0.02f);
        ASSERT_GE(width, 400u);
        ASSERT_GE(height, 200u);
    }
    // Pixels darker than the form's fill in the rectangle: the ink of a text.
    int ink(int x0, int y0, int x1, int y1) const {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += rgba[(size_t(y) * width + size_t(x)) * 4] < 0x80 ? 1 : 0;
        return n;
    }
};

}  // namespace

TEST_F(GLBoard, TracksAndEntryFormLandOnTheirPixels) {
    paint();
    // The row: front box, gap, label, 101, 102, gap, 103 (marked) with its form below, back box at the end.
    const float L = board->left(), T = board->top();
    const float Y = T + 60, X = L + 20;
    const struct {
        float x, y;
        uint32_t rgb;
        const char* what;
    } samples[] = {
        {L + 5, T + 30, 0xffffff, "board without picture"},
        {L - 5, T + 30, 0x000000, "left of the board"},
        // low in the boxes, below the glyphs of their texts
        {X + 15, Y + 7, 0xdddddd, "front box"},
        {X + 35, Y, 0xffffff, "gap before the train"},
        {X + 55, Y + 7, 0x666666, "train-number label"},
        {X + 85, Y + 7, 0x999999, "vehicle 101"},
        {X + 115, Y + 7, 0x999999, "vehicle 102"},
        {X + 135, Y, 0xffffff, "gap before the next train"},
        {X + 155, Y + 7, 0xdddddd, "marked vehicle 103"},
        {X + 160, Y + 20, 0xdddddd, "entry form under it"},
        {X + 345, Y + 7, 0xdddddd, "back box at the end of the drawn track"},
        {X + 250, Y, 0xffffff, "free track between"},
    };
    for (const auto& s : samples) {
        const int x = int(s.x), y = int(s.y);
        const uint8_t* p = &rgba[(size_t(y) * width + size_t(x)) * 4];
        EXPECT_TRUE(near(rgba, width, x, y, s.rgb)) << s.what << ": " << int(p[0]) << "," << int(p[1]) << ","
                                                     << int(p[2]);
    }
}

// A departure's number is longer than a car is wide: the form under the car
// widens and shows all of it, its last letters right of the car's box.
TEST_F(GLBoard, EntryFormShowsTheWholeTrainNumber) {
    for (char c : std::string("1091AE")) board->onChar(c);
    board->clockSource = [] { return 1.25; };  // the cursor off
    paint();
    const float Y = board->top() + 60, slotRight = board->left() + 20 + 170;
    const float formRight = slotRight - 30 + engine->textWidth("1091AE|", 14) + 4;
    ASSERT_GT(formRight, slotRight + 20) << "the number is wider than the car";
    EXPECT_TRUE(near(rgba, width, int(formRight) - 2, int(Y + 25), 0xdddddd)) << "the form's fill";
    EXPECT_GT(ink(int(slotRight), int(Y + 11), int(formRight) - 2, int(Y + 25)), 20)
        << "the number's end right of the car";
}

// Twelve cars announced at the track's back end, more than the drawn track
// holds: the row stays on its track, left of the back box, and the arrival's
// places show as one box with their count; nothing lands beyond the board.
TEST_F(GLBoard, ALongRowStaysOnItsTrack) {
    board->selectedTrack = nullptr;
    yard.placeTrain("1099AD", track, 1, 12, 0);
    paint();
    const float R = board->right(), Y = board->top() + 60, X = board->left() + 20;
    const std::vector<YardControlScreen::RowBox> row = board->rowOf(board->tracks[0]);
    ASSERT_GE(row.size(), 2u);
    const YardControlScreen::RowBox& places = row[row.size() - 2];  // the last before the back box
    EXPECT_LE(places.x1, X + 330) << "left of the back box";
    EXPECT_TRUE(near(rgba, width, int(places.x1) - 2, int(Y + 7), 0x999999)) << "the places' box";
    EXPECT_GT(ink(int(places.x0) + 2, int(Y - 7), int(places.x1) - 2, int(Y + 7)), 20) << "their count";
    EXPECT_TRUE(near(rgba, width, int(X + 320), int(Y), 0xffffff)) << "free track before the back box";
    EXPECT_TRUE(near(rgba, width, int(X + 345), int(Y + 7), 0xdddddd)) << "the back box";
    for (int x = int(R) + 1; x < int(R) + 40; x += 4)
        EXPECT_TRUE(near(rgba, width, x, int(Y), 0x000000)) << "right of the board at " << x - int(R);
}

namespace {

// A log that measures texts as the engine it stands for does, so that its
// boxes are those drawn on that engine.
struct MeasuredLog : DrawLog {
    Render::RenderEngine* measure;
    MeasuredLog(Render::RenderEngine* e, uint16_t w, uint16_t h) : DrawLog(w, h), measure(e) {}
    float textWidth(const String& s, unsigned height) override { return measure->textWidth(s, height); }
};

struct WindowSize {
    int width, height;
};

// The depot's board (640 x 488, the arrivals table across it at 364-478) in
// windows of three sizes, an arrival with a 46-character number in its
// table: every column's text lands inside its own box on the board, and
// nothing of the row beyond the table's right edge.
class LongArrivalNumber : public ::testing::TestWithParam<WindowSize> {
protected:
    TempDir dir;
    Platform::Window* window = nullptr;
    std::unique_ptr<Render::DXRenderEngine> engine;
    GLFrame::Painter painter;
    TrafficControl::Yard yard{nullptr};
    TrafficControl::YardTarget westgate;
    std::unique_ptr<XMLNode> element;
    std::unique_ptr<YardControlScreen> board;
    std::vector<uint8_t> rgba;
    uint32_t width = 0, height = 0;

    void SetUp() override {
        std::string error;
        engine.reset(GLFrame::headlessEngine("yard board", GetParam().width, GetParam().height, &window, &error));
        if (!engine) GTEST_SKIP() << error;
        dir.writeFile("Data/Depot/Activities/yard.xml",
                      "<yard><skin><background size=\"640,488\"/><arrivals min=\"10,364\" max=\"630,478\"/>"
                      "<track code=\"Y1\" position=\"620,50\" direction=\"-1\" length=\"560\"/></skin></yard>");
        auto* y1 = new TrafficControl::YardTrack();
        y1->code = "Y1";
        yard.tracks["Y1"] = y1;
        westgate.name = "Westgate";
        auto* a = new TrafficControl::YardArrival();
        a->code = ("1012AD" + std::string(40, '7')).c_str();
        a->train = "1012AD";
        a->timeText = "10:27:00";
        a->target = &westgate;
        a->ai = 1;
        a->units = 2;
        a->assignedTrack = y1;
        a->serviceStop = 2;
        yard.arrivals.push_back(a);
        element.reset(XMLNode::fromText("<yard pack=\"Depot\" file=\"yard.xml\"/>", false, 0));
        board.reset(new YardControlScreen(nullptr, engine.get(), element->children[0], &yard));
        painter.paint = [this] {
            engine->drawRect({0, 0}, {float(engine->settings.width), float(engine->settings.height)},
                             Color32(0xff808080), Color32(0), nullptr, {0, 0}, {1, 1});
            board->drawOverlay();
            rgba = engine->device->readPixels(&width, &height);
        };
        engine->addChild(&painter);
    }
    void TearDown() override {
        board.reset();
        engine.reset();
        delete window;
    }
    int ink(float x0, float y0, float x1, float y1) const {
        int n = 0;
        for (int y = std::max(0, int(y0)); y < std::min(int(height), int(y1)); ++y)
            for (int x = std::max(0, int(x0)); x < std::min(int(width), int(x1)); ++x)
                n += rgba[(size_t(y) * width + size_t(x)) * 4] < 0x60 ? 1 : 0;
        return n;
    }
};

}  // namespace

TEST_P(LongArrivalNumber, EveryColumnStaysInsideTheBoard) {
    engine->frame(0.02f);
    ASSERT_EQ(width, uint32_t(GetParam().width));
    ASSERT_EQ(height, uint32_t(GetParam().height));
    MeasuredLog log(engine.get(), uint16_t(width), uint16_t(height));
    board->engine = &log;
    board->drawOverlay();
    board->engine = engine.get();
    const YardControlScreen::TableView v = board->tableOf(false);
    const float rowTop = v.TT + 2 + v.rowOffset, rowBottom = rowTop + 18;
    std::vector<Drawn> cells;
    for (const Drawn& d : log.of(Drawn::Text))
        if (d.height == 16 && d.a.y == rowTop) cells.push_back(d);
    ASSERT_EQ(cells.size(), 7u);
    const char* whole[] = {"1012AD", "10:27:00", "Westgate", "2 cars\n", "AI", "Planned Y1 (2)"};
    for (size_t c = 0; c < cells.size(); ++c) {
        const Drawn& d = cells[c];
        EXPECT_GE(d.a.x, v.TL) << d;
        EXPECT_LE(d.b.x, v.TR) << d;
        if (c > 0) {
            EXPECT_EQ(d.text, whole[c - 1]);
        }
        // Its glyphs within its box, and some there.
        EXPECT_GT(ink(d.a.x, rowTop, d.b.x, rowBottom), 10) << d;
    }
    EXPECT_EQ(cells[0].text.substr(cells[0].text.size() - 3), "...") << "the number cut in its column";
    // Nothing of the row right of the table, on the board or beyond it.
    EXPECT_EQ(ink(v.TR + 1, rowTop, float(width), rowBottom), 0);
}

INSTANTIATE_TEST_SUITE_P(WindowSizes, LongArrivalNumber,
                         ::testing::Values(WindowSize{1280, 1024}, WindowSize{800, 600}, WindowSize{1920, 1080}),
                         [](const ::testing::TestParamInfo<WindowSize>& info) {
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });
