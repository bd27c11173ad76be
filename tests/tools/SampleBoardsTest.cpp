// The sample line's screens as a player reads them: the texts of the
// timetable sheets and the depot's board fit their boxes (measured with the
// font the engine draws with), and the signalman's panel keeps its labels
// apart and its tracks clear of its edges. Everything is loaded from the made sample data through the
// activity loader.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>

#include "SampleMade.h"
#include "../activity/ScreenDrawLog.h"
#include "activity/Activity.h"
#include "activity/TimetablesScreen.h"
#include "activity/YardControlScreen.h"
#include "fixtures/ActivitySession.h"
#include "fixtures/TempDir.h"
#include "foundation/PackIndex.h"
#include "foundation/DataFiles.h"
#include "foundation/FileStream.h"
#include "game/Game.h"
#include "game/MapFile.h"
#include "platform/gpu/GpuSystem.h"
#include "platform/gpu/RecordingDevice.h"
#include "platform/image/Image.h"
#include "platform/text/Font.h"
#include "render/DXRenderEngine.h"
#include "render/RenderSettings.h"
#include "scene/World.h"
#include "tools/sample/SampleData.h"
#include "tools/sample/SamplePlan.h"
#include "traffic/Block.h"
#include "traffic/Control.h"
#include "traffic/BlockElement.h"
#include "traffic/GridPoint.h"
#include "traffic/JunctionGroup.h"
#include "traffic/JunctionGroupMode.h"
#include "traffic/SchematicDisplay.h"
#include "traffic/Yard.h"
#include "train/Train.h"

namespace {

// Width in pixels of a text's first line in the engine's font ("Arial").
int textWidth(const std::string& text, unsigned height) {
    static std::map<unsigned, std::unique_ptr<Platform::Font>> fonts;
    std::unique_ptr<Platform::Font>& font = fonts[height];
    if (!font) font = Platform::Font::create("Arial", height);
    if (!font) return -1;
    const size_t end = text.find_first_of("\r\n");
    return font->lineWidth(text.data(), end == std::string::npos ? text.size() : end);
}

// How far below its box's top a text's lowest glyph pixel reaches.
float textDepth(const std::string& text, unsigned height) {
    std::unique_ptr<Platform::Font> font = Platform::Font::create("Arial", height);
    float depth = 0;
    for (const Platform::GlyphQuad& q : font->layout(text.data(), text.size(), {0, 0, 10000, 10000},
                                                     Platform::TextAlign::Left))
        depth = std::max(depth, q.y1);
    return depth;
}

// Every text of the log that is wider than its box.
std::vector<std::string> overflowing(const DrawLog& log) {
    std::vector<std::string> out;
    for (const Drawn& d : log.of(Drawn::Text)) {
        const int width = textWidth(d.text, d.height);
        if (width < 0) continue;
        if (float(width) > d.b.x - d.a.x)
            out.push_back("\"" + d.text + "\" " + std::to_string(width) + " px in " +
                          std::to_string(int(d.b.x - d.a.x)) + " px");
    }
    return out;
}

// A log whose engine measures texts with the font the engine draws with.
struct MeasuringLog : DrawLog {
    using DrawLog::DrawLog;
    float textWidth(const String& s, unsigned height) override { return float(::textWidth(s.c_str(), height)); }
};

class SampleBoardsTest : public ::testing::Test {
protected:
    TempDir dir;
    ActivitySession session{1280, 1024};
    Game& game = session.game;
    std::unique_ptr<Activity>& mode = session.mode;

    void SetUp() override {
        std::string made;
        ASSERT_TRUE(makeSample(dir.path() + "/work", nullptr, &made)) << made;
        ASSERT_TRUE(Platform::Font::create("Arial", 14)) << "the engine's font";

        const std::string act = std::string(sample::BusyActivityName) + ".act";
        const std::string printed = session.load("Sample", act.c_str(), "Sample Line.map", 0);
        EXPECT_EQ(printed.find("Could not"), std::string::npos) << printed;
        ASSERT_EQ(mode->controls.size(), 1u);
    }
    void TearDown() override {
        session.unload();
        resetPackIndex();
    }
};

TEST_F(SampleBoardsTest, TimetableSheetsFitTheirTexts) {
    ASSERT_EQ(mode->timetablesScreens.size(), 1u);
    TimetablesScreen* screen = mode->timetablesScreens[0];
    ASSERT_EQ(screen->sheets.size(), 2u);
    DrawLog log(1280, 1024);
    screen->engine = &log;
    const sample::LinePlan plan = sample::samplePlan();
    for (uint32_t sheet = 0; sheet < 2; ++sheet) {
        screen->current = sheet;
        log.calls.clear();
        screen->draw();
        EXPECT_EQ(overflowing(log), std::vector<std::string>()) << "sheet " << sheet;
        // Every station has its line, and the services their times there.
        for (const sample::StationPlan& s : plan.stations) EXPECT_NE(log.find(s.code), nullptr) << s.code;
        if (sheet == 0) {
            EXPECT_NE(log.find("08:03"), nullptr) << "the first run's departure";
        }
    }
}

TEST_F(SampleBoardsTest, DepotBoardFitsItsTextsAndNamesItsTracks) {
    ASSERT_EQ(mode->yardBoards.size(), 1u);
    YardControlScreen* board = mode->yardBoards[0];
    ASSERT_NE(board->background, nullptr) << "the picture with the tracks' names";
    EXPECT_EQ(board->tracks.size(), 5u);
    // The yard learns what stands on its tracks as the activity runs, and
    // labels the trains it plans from 07:59:30 on.
    for (int step = 0; step < 400; ++step) {
        mode->update(0.1f);
        game.world->update(0.1f);
        mode->postUpdate(0.1f);
    }
    DrawLog log(1280, 1024);
    board->engine = &log;
    board->drawOverlay();
    // The row's boxes are 30 pixels wide: labels, vehicle numbers and free
    // lengths fit them.
    EXPECT_EQ(overflowing(log), std::vector<std::string>());
    for (const char* wanted : {"Departures", "Arrivals", "D5", "1052AE", "Westgate", "A4", "55m"})
        EXPECT_NE(log.find(wanted), nullptr) << wanted;
    int labels = 0;
    for (const Drawn& d : log.calls) labels += d.kind == Drawn::Text && d.text == "D5" ? 1 : 0;
    EXPECT_EQ(labels, 2) << "in the table and as the label of the planned train";
    for (const Drawn& d : log.of(Drawn::Rect)) {
        if (d.b.y - d.a.y != 18) continue;
        EXPECT_EQ(d.b.x - d.a.x, 30) << "a box of a track row";
    }

    // An arrival form at a track's eastern end (its front box, 20 px from the
    // board's right edge) moves back over the track so that a describer's
    // number shows whole, and stays on the board.
    MeasuringLog measured(1280, 1024);
    board->engine = &measured;
    board->clockSource = [] { return 0.75; };  // the cursor shows
    TrafficControl::YardTrack* y1 = board->tracks.front().track;
    const uint32_t frontFree = y1->frontFree;
    y1->frontFree = 25;  // room at Y1's eastern end, where units stand now
    board->selectedTrack = y1;
    board->entrySlot = YardControlScreen::FRONT_END;
    for (const char* number : {"1099AD", "12345678901"}) {
        board->trainNumber = number;
        measured.calls.clear();
        board->drawOverlay();
        EXPECT_NE(measured.find(std::string(number) + "|"), nullptr) << number;
        EXPECT_EQ(overflowing(measured), std::vector<std::string>()) << number;
        for (const Drawn& d : measured.calls) {
            if (d.kind != Drawn::Rect && d.kind != Drawn::Triangle) continue;
            for (float x : {d.a.x, d.b.x}) {
                EXPECT_GE(x, board->left()) << number << ": " << d;
                EXPECT_LE(x, board->right()) << number << ": " << d;
            }
        }
    }
    y1->frontFree = frontFree;
    board->selectedTrack = nullptr;
    board->clockSource = nullptr;
    board->engine = session.engine.get();

    // The picture carries each track's name left of the track's western end.
    std::ifstream file(dir.path() + "/work/Data/Sample/Textures/DepotBoard.png", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    Platform::Image picture;
    ASSERT_TRUE(Platform::decodeImage(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), picture));
    ASSERT_EQ(picture.width(), uint32_t(board->size.x));
    ASSERT_EQ(picture.height(), uint32_t(board->size.y));
    // The close cross, drawn light in the top-right corner, has a dark ground.
    for (uint32_t y = 4; y <= 16; ++y)
        for (uint32_t x = picture.width() - 16; x <= picture.width() - 4; ++x)
            ASSERT_LT(picture.levels[0].data[(size_t(y) * picture.width() + x) * 4], 0x80) << x << "," << y;
    for (const BoardTrack& t : board->tracks) {
        const float westEnd = t.position.x - t.length;
        int ink = 0;
        for (int y = int(t.position.y) - 8; y < int(t.position.y) + 8; ++y)
            for (int x = 2; x < int(westEnd); ++x)
                ink += picture.levels[0].data[(size_t(y) * picture.width() + size_t(x)) * 4] < 0x80 ? 1 : 0;
        EXPECT_GT(ink, 10) << "a name by the track at y " << t.position.y;
    }
}

// The depot's board in an 800 x 600 window, as a player meets it: twelve
// cars announced on Y1, more than its tracks hold, stay on the board, with
// their whole number in the arrivals table; a refusal under Y5's last car
// leaves the Departures title line with its mode switch free; D1 (planned on
// Y2) moved onto that car says from where.
TEST_F(SampleBoardsTest, DepotBoardInTheSmallestWindow) {
    ASSERT_EQ(mode->yardBoards.size(), 1u);
    YardControlScreen* board = mode->yardBoards[0];
    for (int step = 0; step < 400; ++step) {
        mode->update(0.1f);
        game.world->update(0.1f);
        mode->postUpdate(0.1f);
    }
    MeasuringLog log(800, 600);
    board->engine = &log;
    board->clockSource = [] { return 1.25; };  // the cursor off
    auto centreOf = [&](size_t track, bool wanted(const YardControlScreen::RowBox&, const TrafficControl::YardSlot*)) {
        const BoardTrack& t = board->tracks[track];
        for (const YardControlScreen::RowBox& b : board->rowOf(t))
            if (wanted(b, b.kind == YardControlScreen::RowBox::Slot ? &t.track->board[b.slot] : nullptr))
                return ScreenPoint(int16_t((b.x0 + b.x1) / 2), int16_t(board->top() + t.position.y));
        ADD_FAILURE() << "no such box on track " << track;
        return ScreenPoint(0, 0);
    };
    auto press = [&](const ScreenPoint& at, uint16_t button = 1) { board->onMouseDown(at, button, false, false, 0); };
    auto type = [&](const std::string& text) {
        for (char c : text) board->onChar((unsigned char)c);
    };
    auto drawn = [&](const char* what) {
        log.calls.clear();
        board->drawOverlay();
        EXPECT_EQ(overflowing(log), std::vector<std::string>()) << what;
        for (const Drawn& d : log.calls) {
            if (d.kind == Drawn::Line) continue;
            for (float x : {d.a.x, d.b.x}) {
                EXPECT_GE(x, board->left()) << what << ": " << d;
                EXPECT_LE(x, board->right()) << what << ": " << d;
            }
        }
    };
    // Whether the message line covers the title line of a table.
    auto coversTitle = [&](bool departures) {
        const YardControlScreen::TableView v = board->tableOf(departures);
        for (const Drawn& d : log.of(Drawn::Rect))
            if (d.colour == 0xFFFFF2B0 && d.a.x < v.TR && v.TL < d.b.x && d.a.y < v.TT + 20 && v.TT < d.b.y)
                return true;
        return false;
    };

    press(centreOf(0, [](const YardControlScreen::RowBox& b, const TrafficControl::YardSlot*) {
        return b.kind == YardControlScreen::RowBox::BackEnd;
    }));
    type("1062AD\t12\r");
    ASSERT_NE(board->yard->findArrival("1062AD"), nullptr);
    const YardControlScreen::TableView arrivals = board->tableOf(false);
    press(ScreenPoint(int16_t(arrivals.TL + 20), int16_t(arrivals.TT + 40)), 16);  // the wheel: its row in view
    drawn("twelve cars on Y1");
    // The row keeps off Y1's back box at the track's western end, and so off
    // the track's name on the picture.
    const BoardTrack& y1 = board->tracks[0];
    const std::vector<YardControlScreen::RowBox> row = board->rowOf(y1);
    ASSERT_FALSE(row.empty());
    ASSERT_EQ(row.back().kind, YardControlScreen::RowBox::BackEnd);
    for (size_t k = 0; k + 1 < row.size(); ++k) EXPECT_GE(row[k].x0, row.back().x1) << "box " << k;
    EXPECT_NE(log.find("12 cars"), nullptr);
    EXPECT_NE(log.find("1062AD"), nullptr) << "the label and the table's row";

    auto car10 = [](const YardControlScreen::RowBox&, const TrafficControl::YardSlot* s) {
        return s && s->vehicle == 10;
    };
    press(centreOf(4, car10));
    type("999999\r");
    drawn("a refusal on Y5");
    EXPECT_NE(log.find("No departure is numbered 999999 (see the Departures table)"), nullptr);
    EXPECT_FALSE(coversTitle(true));
    EXPECT_FALSE(coversTitle(false));

    // D1 onto car 10, the rear car of D4's unit 104: the line names D4,
    // which holds car 9 only now, says that car 10, coupled behind it,
    // leaves with D4, and that A1 cannot enter Y2, where D1's cars stay;
    // D4's row counts the car it holds.
    type("\x1b");
    press(centreOf(4, car10));
    type("D1\r");
    EXPECT_EQ(std::string(board->hint.c_str()),
              "D1 (1012AE) moved from Y2 (cars 3, 4) to Y5 (car 10); D4 (1042AE) gives up car 10 and holds car 9 "
              "only; D1 cannot leave on its own: coupled behind car 9, it leaves with D4; cars 3, 4 stay on Y2, and "
              "A1 (1012AD), planned there, cannot enter while they stand; no other track is free for it");
    drawn("D1 moved");
    // All of it on the message line, on the board (a line wider than the
    // board takes more lines), over what it covers of the rows drawn before.
    std::string shown;
    const Drawn* fill = nullptr;
    for (const Drawn& d : log.calls) {
        if (d.kind == Drawn::Rect && d.colour == 0xFFFFF2B0) fill = &d;
        if (fill && d.kind == Drawn::Text && fill->a.x < d.a.x && d.b.x < fill->b.x && fill->a.y < d.a.y &&
            d.b.y < fill->b.y)
            shown += (shown.empty() ? "" : " ") + d.text;
    }
    EXPECT_EQ(shown, board->hint.c_str());
    EXPECT_FALSE(coversTitle(true));
    const TrafficControl::YardDeparture* d4 = board->yard->findDeparture("D4");
    ASSERT_NE(d4, nullptr);
    EXPECT_EQ(d4->units, 1);
    const YardControlScreen::TableView departures = board->tableOf(true);
    bool oneCar = false;
    for (const Drawn& d : log.calls)
        oneCar = oneCar || (d.kind == Drawn::Text && d.text == "1 car" &&
                            d.a.y == departures.TT + 2 + departures.rowOffset + 18 * 4);
    EXPECT_TRUE(oneCar) << "D4's row, the fifth";
    board->engine = session.engine.get();
    board->clockSource = nullptr;
}

// Each mode's name, in the engine's font, stands whole between the arrows
// that switch it: the right arrow (from TR - 9) covers none of "Manual".
TEST_F(SampleBoardsTest, ModeNamesStandWholeBetweenTheirArrows) {
    ASSERT_EQ(mode->yardBoards.size(), 1u);
    YardControlScreen* board = mode->yardBoards[0];
    while (board->yard->departures.empty() && mode->controls[0]->clock < 8 * 3600) {
        mode->update(0.1f);
        game.world->update(0.1f);
        mode->postUpdate(0.1f);
    }
    MeasuringLog log(1280, 1024);
    board->engine = &log;
    for (const char* name : {"Manual", "Semi", "Auto"}) {
        board->yard->departuresMode = board->yard->arrivalsMode = uint8_t(std::string("ManualSemiAuto").find(name) / 5);
        log.calls.clear();
        board->drawOverlay();
        for (bool departures : {true, false}) {
            const YardControlScreen::TableView v = board->tableOf(departures);
            const Drawn* shown = nullptr;
            for (const Drawn& d : log.calls)
                if (d.kind == Drawn::Text && d.text == name && d.a.y == v.TT + 2) shown = &d;
            EXPECT_NE(shown, nullptr) << name;
            if (!shown) continue;
            EXPECT_GE(shown->a.x, v.TR - 59) << name << ": right of the left arrow";
            EXPECT_LT(shown->a.x + float(textWidth(name, shown->height)), v.TR - 9)
                << name << ": left of the right arrow";
            EXPECT_GE(shown->height, 14u) << name;
        }
        EXPECT_EQ(overflowing(log), std::vector<std::string>()) << name;
    }
    board->engine = session.engine.get();
}

// The communicator draws its placeholder in dark grey (0xFF222222) from
// x 143 to 503 and y 26 to 128 of its picture: the sample's picture is
// light there. Its top 20 rows, which drag the window, show a dark title
// strip with the window's name in light letters, and their last 20 pixels,
// which close it, a light box crossed in dark.
TEST_F(SampleBoardsTest, CommunicatorTextsStandOutOnItsPicture) {
    std::ifstream file(dir.path() + "/work/Data/Custom/Textures/CommunicatorBack.png", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    Platform::Image picture;
    ASSERT_TRUE(Platform::decodeImage(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), picture));
    ASSERT_EQ(picture.width(), 512u);
    ASSERT_EQ(picture.height(), 256u);
    auto red = [&](uint32_t x, uint32_t y) { return picture.levels[0].data[(size_t(y) * 512 + x) * 4]; };
    for (uint32_t y = 26; y < 128; ++y)
        for (uint32_t x = 143; x < 504; ++x)
            for (int c = 0; c < 3; ++c)
                ASSERT_GE(picture.levels[0].data[(size_t(y) * 512 + x) * 4 + size_t(c)], 0xB0) << x << "," << y;

    size_t stripDark = 0, stripLight = 0, boxDark = 0, boxLight = 0;
    for (uint32_t y = 1; y < 19; ++y) {
        for (uint32_t x = 1; x < 490; ++x) (red(x, y) < 0x80 ? stripDark : stripLight) += 1;
        for (uint32_t x = 495; x < 509; ++x) (red(x, y) < 0x80 ? boxDark : boxLight) += 1;
    }
    EXPECT_GT(stripDark, 489u * 18u * 9u / 10u) << "the strip is dark";
    if (Platform::Font::create("Arial", 14)) {
        EXPECT_GT(stripLight, 50u) << "the window's name on the strip";
    }
    EXPECT_GT(boxLight, 100u) << "the close box is light";
    EXPECT_GT(boxDark, 20u) << "and crossed";
    EXPECT_LT(red(502, 9), 0x80) << "the cross meets in the box's middle";
}

// The labels of a block (its name, and the train in it, each drawn in a box
// of 50 by 15 pixels from its point) overlap no other label of the panel.
TEST_F(SampleBoardsTest, PanelLabelsStandApart) {
    Control* system = mode->controls[0];
    ASSERT_NE(mode->panel, nullptr);
    struct Label {
        std::string what;
        float x, y;
    };
    std::vector<Label> labels;
    for (const auto& entry : system->blocks) {
        const TrafficControl::Block* b = entry.second;
        for (int32_t point : {b->nameLabelPoint, b->trainLabelPoint})
            if (point != TrafficControl::unsetPoint)
                labels.push_back({std::string(b->name.c_str()) + (point == b->nameLabelPoint ? " name" : " train"),
                                  mode->panel->toScreen(point).x, mode->panel->toScreen(point).y});
    }
    ASSERT_GT(labels.size(), 20u);
    for (size_t i = 0; i < labels.size(); ++i)
        for (size_t j = i + 1; j < labels.size(); ++j) {
            const Label &a = labels[i], &c = labels[j];
            const bool overlap = a.x < c.x + 50 && c.x < a.x + 50 && a.y < c.y + 15 && c.y < a.y + 15;
            EXPECT_FALSE(overlap) << a.what << " and " << c.what;
        }
}

// The panel's tracks keep clear of its bottom edge, with room below them
// for the tooltip of a hovered track (45 px below the pointer) and their
// labels above the clock box (20 px); each interlocking's mode fits its box.
TEST_F(SampleBoardsTest, PanelKeepsItsTracksClearOfItsEdges) {
    const TrafficControl::Display* panel = mode->panel;
    ASSERT_NE(panel, nullptr);
    const float top = panel->topLeft.y, bottom = panel->bottomRight.y;
    for (const auto& entry : mode->controls[0]->blocks) {
        const TrafficControl::Block* b = entry.second;
        for (const TrafficControl::BlockElement* e : b->elements)
            for (int32_t point : {e->startPoint, e->endPoint}) {
                const float y = panel->toScreen(point).y;
                EXPECT_GE(y, top) << b->name.c_str();
                EXPECT_LE(y + 45, bottom) << b->name.c_str();
            }
        for (int32_t point : {b->nameLabelPoint, b->trainLabelPoint}) {
            if (point == TrafficControl::unsetPoint) continue;
            const float y = panel->toScreen(point).y;
            EXPECT_GE(y, top) << b->name.c_str();
            EXPECT_LE(y + 15, bottom - 20) << b->name.c_str();
        }
    }
    // Each interlocking's name and mode, drawn with the engine's font, fit
    // their text boxes, the mode its box (x - 22 .. x + 22, y .. y + 24); no
    // track runs through the box.
    MeasuringLog log(1280, 1024);
    Render::RenderEngine* engine = panel->engine;
    mode->panel->engine = &log;
    mode->panel->render(1);
    mode->panel->engine = engine;
    EXPECT_EQ(overflowing(log), std::vector<std::string>());
    int groups = 0;
    for (const auto& entry : mode->controls[0]->junctionGroups) {
        const TrafficControl::JunctionGroup* g = entry.second;
        if (g->labelPoint == TrafficControl::unsetPoint) continue;
        const Vector2D p = panel->toScreen(g->labelPoint);
        const std::string id = g->currentMode ? g->currentMode->id.c_str() : "--";
        const Drawn* name = log.find(g->name.c_str());
        ASSERT_NE(name, nullptr) << g->name.c_str();
        const Drawn* shown = nullptr;
        for (const Drawn& d : log.calls)
            if (d.kind == Drawn::Text && d.text == id && d.a.y == p.y + 4 && (d.a.x + d.b.x) / 2 == p.x) shown = &d;
        ASSERT_NE(shown, nullptr) << g->name.c_str() << " " << id;
        // Deep enough for the letters' feet.
        for (const Drawn* d : {name, shown}) EXPECT_GE(d->b.y - d->a.y, textDepth(d->text, 20)) << d->text;
        const float half = float(textWidth(id, 20)) / 2;
        EXPECT_GE(p.x - half, p.x - 22) << id;
        EXPECT_LE(p.x + half, p.x + 22) << id;
        for (const auto& b : mode->controls[0]->blocks)
            for (const TrafficControl::BlockElement* e : b.second->elements) {
                const Vector2D s0 = panel->toScreen(e->startPoint), s1 = panel->toScreen(e->endPoint);
                for (int i = 0; i <= 20; ++i) {
                    const Vector2D q = s0 + (s1 - s0) * (float(i) / 20);
                    EXPECT_FALSE(p.x - 22 < q.x && q.x < p.x + 22 && p.y < q.y && q.y < p.y + 24)
                        << b.second->name.c_str() << " through the box of " << g->name.c_str();
                }
            }
        ++groups;
    }
    EXPECT_EQ(groups, 3) << "the depot's and the termini's interlockings";
}

}  // namespace
