#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "ScreenDrawLog.h"
#include "activity/TimetableSheet.h"
#include "activity/TimetablesScreen.h"
#include "foundation/XMLNode.h"
#include "platform/gpu/RecordingDevice.h"
#include "render/DXRenderEngine.h"
#include "traffic/Control.h"
#include "traffic/Route.h"
#include "traffic/Station.h"
#include "traffic/Timetable.h"
#include "traffic/TimetableEntry.h"

namespace {

const uint32_t INK = 0xFFD8DDDD;
const uint32_t BLACK = 0xFF000000;

std::unique_ptr<XMLNode> parse(const std::string& xml) {
    return std::unique_ptr<XMLNode>(XMLNode::fromText(xml.c_str(), false, 0));
}

uint32_t hm(uint32_t h, uint32_t m) { return h * 3600 + m * 60; }

// Stations A to E with one platform each (A1 ..), three routes and two
// timetables:
//   R1: depart A 0, pass B +5 min, stop C +10, arrive D +20
//   R2: depart D 0, stop C +5, arrive A +15 (does not serve B)
//   R3: depart A 0, arrive D +20 (not listed on the sheets)
//   timetable "T1": D11 on R1 at 07:00 (splits), D12 on R3 at 09:00
//   timetable "T2": D21 on R1 at 23:50 (joins), D22 on R2 at 08:00 (joins and splits)
struct TimetablesFixture : ::testing::Test {
    Control control;
    DrawLog engine{800, 600};

    void SetUp() override {
        for (const char* name : {"A", "B", "C", "D", "E"}) {
            auto* station = new TrafficControl::Station(&control, name);
            control.stations[name] = station;
            station->platform(String(name) + "1", nullptr);
        }
        route("R1", "<depart platform=\"A1\" time=\"0\"/><pass platform=\"B1\" time=\"300\"/>"
                    "<stop platform=\"C1\" time=\"600\"/><arrive platform=\"D1\" time=\"1200\"/>");
        route("R2", "<depart platform=\"D1\" time=\"0\"/><stop platform=\"C1\" time=\"300\"/>"
                    "<arrive platform=\"A1\" time=\"900\"/>");
        route("R3", "<depart platform=\"A1\" time=\"0\"/><arrive platform=\"D1\" time=\"1200\"/>");
        TrafficControl::TimetableEntry* d11 = entry("T1", "D11", "R1", hm(7, 0));
        d11->split = 1;
        d11->splitCodes[0] = "N1";
        d11->splitCodes[1] = "N2";
        entry("T1", "D12", "R3", hm(9, 0));
        TrafficControl::TimetableEntry* d21 = entry("T2", "D21", "R1", hm(23, 50));
        d21->joinSplit = 1;
        d21->partnerCode = "Q7";
        TrafficControl::TimetableEntry* d22 = entry("T2", "D22", "R2", hm(8, 0));
        d22->joinSplit = 1;
        d22->partnerCode = "Q8";
        d22->split = 1;
        d22->splitCodes[0] = "M1";
        d22->splitCodes[1] = "M2";
    }

    void route(const char* code, const std::string& times) {
        auto xml = parse(std::string("<route code=\"") + code + "\"><times>" + times + "</times></route>");
        auto* r = new TrafficControl::Route(&control, xml->children[0]);
        control.routes[code] = r;
        control.allRoutes.push_back(r);
    }
    TrafficControl::TimetableEntry* entry(const char* timetable, const char* duty, const char* routeCode,
                                          uint32_t time) {
        TrafficControl::Timetable*& t = control.timetables[timetable];
        if (!t) t = new TrafficControl::Timetable(&control, timetable);
        auto* e = new TrafficControl::TimetableEntry(t, uint32_t(t->entries.size()), duty, duty,
                                                     control.routes[routeCode], time, 0xFFFFFFFFu);
        t->entries.push_back(e);
        return e;
    }
    std::unique_ptr<TimetableSheet> sheet(const std::string& xml) {
        auto doc = parse(xml);
        return std::unique_ptr<TimetableSheet>(new TimetableSheet(doc->children[0], &control));
    }
};

const char* const LINE_SHEET = R"(<timetable title="Line 1" sort="C">
    <route>R1</route><more><route>R2</route></more><route>R9</route>
    <station code="A" name="Alpha"/>
    <station code="B" group="A"/>
    <station code="G" group="D"/>
    <station code="C" visible="false"/>
    <station code="E" group="C"/>
    <station code="X" group="Z"/>
    <station code="D"/>
  </timetable>)";

std::vector<std::string> labels(const TimetableSheet& s) {
    std::vector<std::string> out;
    for (const ServiceColumn& c : s.services) out.push_back(c.label.c_str());
    return out;
}


// The x, y of every vertex of a recorded 2D draw (sprite and shape vertices
// both begin with x, y, z).
std::vector<float> corners(const gpu::RecordedCall& call) {
    struct Vertex {
        float x, y, z;
        uint32_t colour;
        float u, v;
    };
    std::vector<float> out;
    if (call.ints.size() < 3 || call.ints[2] != int64_t(sizeof(Vertex))) return out;
    for (size_t at = 0; at + sizeof(Vertex) <= call.bytes.size(); at += sizeof(Vertex)) {
        Vertex v;
        std::memcpy(&v, call.bytes.data() + at, sizeof v);
        out.push_back(v.x);
        out.push_back(v.y);
    }
    return out;
}
// An 800 by 600 engine drawing on the device, which it owns.
std::unique_ptr<Render::DXRenderEngine> headlessEngine(gpu::RecordingDevice* device) {
    RenderSettings settings;
    settings.fullscreen = 0;
    settings.width = 800;
    settings.height = 600;
    return std::unique_ptr<Render::DXRenderEngine>(Render::DXRenderEngine::createHeadless(&settings, device));
}

}  // namespace

TEST_F(TimetablesFixture, SheetListsStationsAndGroups) {
    auto s = sheet(LINE_SHEET);
    EXPECT_EQ(s->title, "Line 1");
    // G names a later station and X an unknown one: both dropped.
    ASSERT_EQ(s->stations.size(), 5u);
    struct Line {
        const char* code;
        uint8_t visible, topLevel;
        bool listed;
    } lines[] = {{"A", 1, 1, true}, {"B", 1, 0, true}, {"C", 0, 1, true}, {"E", 0, 0, false}, {"D", 1, 1, true}};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(s->stations[i].code, lines[i].code);
        EXPECT_EQ(s->stations[i].visible, lines[i].visible) << lines[i].code;
        EXPECT_EQ(s->stations[i].topLevel, lines[i].topLevel) << lines[i].code;
        EXPECT_EQ(s->stations[i].listed(), lines[i].listed) << lines[i].code;
    }
    EXPECT_EQ(s->listedCount(), 4u);
}

TEST_F(TimetablesFixture, ServicesCarryTimesPassesAndNotes) {
    auto s = sheet(LINE_SHEET);
    // Runs of the listed routes only, ordered by their time at C.
    EXPECT_EQ(labels(*s), (std::vector<std::string>{"D11", "D22", "D21"}));
    struct Column {
        const char* cells[5];  // A, B, C, E, D
        uint32_t sortTime;
        const char* note;
    } expected[] = {
        {{"07:00", "    |", "07:10", "", "07:20"}, hm(7, 10), "Decouple to N1 and N2"},
        {{"08:15", "", "08:05", "", "08:00"}, hm(8, 5), "Couple with train Q8, decouple to M1 and M2"},
        {{"23:50", "    |", "24:00", "", "24:10"}, hm(24, 0), "Couple with train Q7"},
    };
    for (size_t k = 0; k < 3; ++k) {
        const ServiceColumn& c = s->services[k];
        ASSERT_EQ(c.cells.size(), 5u);
        for (size_t i = 0; i < 5; ++i) EXPECT_STREQ(c.cells[i].c_str(), expected[k].cells[i]) << c.label.c_str() << " " << i;
        EXPECT_EQ(c.sortTime, expected[k].sortTime);
        EXPECT_STREQ(c.note.c_str(), expected[k].note);
    }
}

TEST_F(TimetablesFixture, ServicesMissingTheSortStationComeLast) {
    // R2 does not serve B; a pass counts as a call for the order.
    auto s = sheet(R"(<timetable sort="B"><route>R1</route><route>R2</route><station code="B"/></timetable>)");
    EXPECT_EQ(labels(*s), (std::vector<std::string>{"D11", "D21", "D22"}));
    EXPECT_EQ(s->services[2].sortTime, ServiceColumn::NO_TIME);

    auto none = sheet(R"(<timetable sort="A"><route>R7</route><station code="A"/></timetable>)");
    EXPECT_TRUE(none->services.empty());
}

TEST(TimetableSheet, TimeTextRunsPastMidnight) {
    struct Case {
        uint32_t seconds;
        const char* text;
    } cases[] = {{0, "00:00"}, {hm(7, 5) + 59, "07:05"}, {hm(25, 30), "25:30"}, {hm(256, 1), "00:01"}};
    for (const Case& c : cases) EXPECT_EQ(TimetableSheet::timeText(c.seconds), c.text) << c.seconds;
}

struct TimetablesScreenTest : TimetablesFixture {
    std::unique_ptr<XMLNode> doc;
    std::unique_ptr<TimetablesScreen> screen;

    void SetUp() override {
        TimetablesFixture::SetUp();
        doc = parse(std::string("<timetables title=\"Public\">") + LINE_SHEET +
                    R"(<group><timetable title="Second"><route>R3</route><station code="A"/></timetable></group>
                    </timetables>)");
        screen.reset(new TimetablesScreen(nullptr, &engine, doc->children[0], &control));
    }
    bool click(float x, float y, uint16_t button = 1) {
        return screen->onMouseDown(ScreenPoint(int16_t(x), int16_t(y)), button, false, false, 0);
    }
};

TEST_F(TimetablesScreenTest, DrawsTheSheetAtItsPixels) {
    EXPECT_EQ(screen->title, "Public");
    ASSERT_EQ(screen->sheets.size(), 2u);
    screen->draw();
    // Lines 16 pixels apart, which hold text 14 high. Four listed lines:
    // h = 36 + 64; three notes: 32 + 48. L 200, R 600, T 250.
    const float L = 200, R = 600, T = 250, h = 100, bottom = T + h + 80;
    const std::vector<Drawn> frame = {
        rect(L, T, R, bottom, 0xDD40484F, BLACK),
        rect(L, T, R, T + 20, 0x22FFFFFF, BLACK),
        text(L + 100, T + 2, R, T + 18, "Line 1", 16, INK),
        triangle(L + 2, T + 10, L + 9, T + 3.5f, L + 9, T + 16.5f, INK, 0),
        triangle(L + 18, T + 10, L + 11, T + 16.5f, L + 11, T + 3.5f, INK, 0),
        triangle(L + 73.5f, T + 9, L + 80, T + 2, L + 86.5f, T + 9, INK, 0),
        triangle(L + 73.5f, T + 11, L + 86.5f, T + 11, L + 80, T + 18, INK, 0),
        line(R - 4, T + 4, R - 16, T + 16, INK, 2),
        line(R - 16, T + 4, R - 4, T + 16, INK, 2),
        rect(L + 60, T + 20, R, T + 36, 0x18FFFFFF, 0),
        text(263, T + 20, 297, T + 36, "D11", 14, INK),
        rect(L, T + h + 16, R, T + h + 32, 0x08FFFFFF, 0),
        text(L + 65, T + h + 16, R, T + h + 32, "Notes", 14, INK),
        text(263, T + h, 297, T + h + 16, "1)", 14, INK, 0),
        text(L + 65, T + h + 32, R - 5, T + h + 48, "1) Decouple to N1 and N2", 14, INK),
        text(303, T + 20, 337, T + 36, "D22", 14, INK),
    };
    ASSERT_GE(engine.calls.size(), frame.size());
    for (size_t i = 0; i < frame.size(); ++i) EXPECT_EQ(engine.calls[i], frame[i]) << "call " << i;

    const Drawn expected[] = {
        text(343, T + h, 377, T + h + 16, "3)", 14, INK, 0),
        text(L + 65, T + h + 64, R - 5, T + h + 80, "3) Couple with train Q7", 14, INK),
        rect(L, T + 20, L + 60, bottom, 0x22FFFFFF, BLACK),
        // A: a top-level line with its triangle and its cells
        text(L + 15, T + 36, L + 60, T + 52, "A", 14, INK),
        triangle(L + 3, T + 41, L + 14, T + 41, L + 8.5f, T + 47, INK, 0),
        text(263, T + 36, 297, T + 52, "07:00", 14, INK),
        // B: the second listed line has a band; a member is indented with a dot
        rect(L, T + 52, R, T + 68, 0x08FFFFFF, 0),
        text(L + 25, T + 52, L + 60, T + 68, "B", 14, INK),
        rect(L + 19, T + 59, L + 21, T + 61, INK, 0),
        text(343, T + 52, 377, T + 68, "    |", 14, INK),
        text(303, T + 52, 337, T + 68, "", 14, INK),
        // D follows C (E is not listed) and is the fourth line, the last
        // one ending at the table's bottom edge
        rect(L, T + 84, R, T + h, 0x08FFFFFF, 0),
        text(L + 15, T + 84, L + 60, T + h, "D", 14, INK),
        text(343, T + 84, 377, T + h, "24:10", 14, INK),
    };
    for (const Drawn& d : expected) EXPECT_TRUE(engine.has(d)) << d;
    EXPECT_EQ(engine.find("E"), nullptr);
    EXPECT_EQ(engine.of(Drawn::Rect).size(), 2u + 1u + 1u + 1u + 2u + 1u) << "frame, strips, notes band, bands, dot";
}

TEST_F(TimetablesScreenTest, ScrollingShowsOtherColumnsAndRenumbersNotes) {
    engine.settings.width = 300;  // room for (150 - 60) / 40 = 2 columns
    EXPECT_EQ(screen->capacity(), 2u);
    TimetableSheet& s = *screen->sheets[0];
    s.firstService = 1;
    screen->draw();
    EXPECT_EQ(engine.find("D11"), nullptr);
    ASSERT_NE(engine.find("D21"), nullptr);
    EXPECT_NE(engine.find("1) Couple with train Q8, decouple to M1 and M2"), nullptr);
    EXPECT_NE(engine.find("2) Couple with train Q7"), nullptr);

    // Scrolled past the last service: no column, no note band.
    engine.calls.clear();
    s.firstService = 7;
    screen->draw();
    EXPECT_EQ(engine.find("D21"), nullptr);
    EXPECT_EQ(engine.find("Notes"), nullptr);
    EXPECT_EQ(engine.calls[0], rect(75, 250, 225, 350, 0xDD40484F, BLACK));

    engine.calls.clear();
    engine.settings.width = 100;
    screen->draw();
    EXPECT_EQ(screen->capacity(), 0u);
}

TEST_F(TimetablesScreenTest, ButtonsScrollAndTurnSheets) {
    // First sheet: L 200, T 250; the table ends at y 350, the notes band below it does not count.
    TimetableSheet& s = *screen->sheets[0];
    struct Step {
        float x, y;
        uint16_t button;
        bool taken;
        uint32_t first, current;
    } steps[] = {
        {211, 254, 1, true, 3, 0},      // forward, at the button's corner: bounded at the three services
        {218, 266, 1, true, 3, 0},      // forward again at the other corner
        {209, 260, 1, true, 0, 0},      // back from 3 gives 0
        {210, 260, 1, true, 0, 0},      // between the two buttons
        {280, 255, 1, true, 0, 0},      // previous sheet on the first sheet
        {274, 268, 1, true, 0, 1},      // next sheet
        // the second sheet lists one line: T 274, previous at y 276-283, next at 285-292
        {286, 286, 1, true, 0, 1},      // next sheet on the last sheet
        {280, 276, 1, true, 0, 0},      // previous sheet
        {220, 254, 4, true, 0, 0},      // any other button is swallowed without acting
        {400, 350, 1, true, 0, 0},      // bottom edge of the table
        {400, 351, 1, false, 0, 0},     // the notes band falls through
        {199, 300, 1, false, 0, 0},
        {601, 300, 1, false, 0, 0},
        {400, 249, 1, false, 0, 0},
    };
    for (const Step& st : steps) {
        EXPECT_EQ(click(st.x, st.y, st.button), st.taken) << st.x << "," << st.y;
        EXPECT_EQ(s.firstService, st.first) << st.x << "," << st.y;
        EXPECT_EQ(screen->current, st.current) << st.x << "," << st.y;
    }
    s.firstService = 2;
    click(205, 260);
    EXPECT_EQ(s.firstService, 0u);
    s.firstService = 9;  // set from outside: scrolled back by four
    click(205, 260);
    EXPECT_EQ(s.firstService, 5u);
    // The close box takes the press (the mode hides the screen).
    EXPECT_TRUE(click(595, 252));
}

TEST_F(TimetablesScreenTest, WithoutSheetsNothingIsDrawnOrTaken) {
    auto empty = parse("<timetables title=\"None\"/>");
    TimetablesScreen none(nullptr, &engine, empty->children[0], &control);
    EXPECT_EQ(none.title, "None");
    none.draw();
    EXPECT_TRUE(engine.calls.empty());
    EXPECT_FALSE(none.onMouseDown(ScreenPoint(400, 300), 1, false, false, 0));
    EXPECT_FALSE(none.onMouseMove(ScreenPoint(400, 300), ScreenPoint(0, 0), 0, false, false, 0));
    EXPECT_FALSE(screen->onMouseMove(ScreenPoint(400, 300), ScreenPoint(0, 0), 0, false, false, 0));
}

// A run number of two digits ("105-11") is shown whole in its column: what
// reaches the device for the label is the whole text, as drawn without a
// box, and within the column's text box.
TEST_F(TimetablesFixture, TwoDigitRunNumbersAreShownWholeInTheirColumns) {
    auto* device = new gpu::RecordingDevice(800, 600);
    std::unique_ptr<Render::DXRenderEngine> dx = headlessEngine(device);
    control.timetables["T1"]->entries[0]->dutyCode = "105-11";  // the first column
    auto doc = parse(std::string("<timetables>") + LINE_SHEET + "</timetables>");
    TimetablesScreen screen(nullptr, dx.get(), doc->children[0], &control);
    device->clearCalls();
    screen.draw();

    // The first column's label box: (263, 270) to (297, 286) in the 40 px
    // column from 260; the label strip itself reaches the sheet's right edge.
    const gpu::RecordedCall* label = nullptr;
    for (const gpu::RecordedCall* call : device->all("drawPrimitiveUP")) {
        const std::vector<float> xy = corners(*call);
        bool inside = !xy.empty();
        for (size_t k = 0; k + 1 < xy.size(); k += 2)
            inside = inside && xy[k] >= 260 && xy[k] <= 300 && xy[k + 1] >= 270 && xy[k + 1] <= 286;
        if (inside) label = call;
    }
    ASSERT_NE(label, nullptr);
    const std::vector<float> xy = corners(*label);
    const std::vector<uint8_t> drawn = label->bytes;  // the calls go with the next clear
    for (size_t k = 0; k < xy.size(); k += 2) {
        EXPECT_GE(xy[k], 263.0f);
        EXPECT_LE(xy[k], 297.0f);
    }
    bool whole = false;
    for (unsigned height = 6; height <= 14 && !whole; ++height) {
        device->clearCalls();
        dx->drawText(Vector2D(263, 270), Vector2D(800, 600), "105-11", height, Color32(INK), -1);
        const gpu::RecordedCall* free = device->last("drawPrimitiveUP");
        whole = free && free->bytes == drawn;
    }
    EXPECT_TRUE(whole) << "every glyph of 105-11, none cut";
}

// Each line is as high as its text: the glyphs of a time end within the
// line's box, above the next line and above the sheet's bottom edge, whose
// border the last line's times ran into.
TEST_F(TimetablesScreenTest, LinesHoldTheirTextWhole) {
    auto* device = new gpu::RecordingDevice(800, 600);
    std::unique_ptr<Render::DXRenderEngine> dx = headlessEngine(device);
    // How far below its box's top the lowest glyph of a time reaches.
    device->clearCalls();
    dx->drawText(Vector2D(0, 100), Vector2D(800, 600), "08:08", 14, Color32(INK), -1);
    const gpu::RecordedCall* glyphs = device->last("drawPrimitiveUP");
    ASSERT_NE(glyphs, nullptr);
    float depth = 0.0f;
    const std::vector<float> xy = corners(*glyphs);
    for (size_t k = 1; k < xy.size(); k += 2) depth = std::max(depth, xy[k] - 100.0f);

    screen->draw();
    const Drawn* cell = engine.find("07:00");
    ASSERT_NE(cell, nullptr);
    EXPECT_GT(cell->b.y - cell->a.y, depth) << "a line's box, the glyphs reaching " << depth << " px down";
}
