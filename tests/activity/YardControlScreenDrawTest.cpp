#include "YardBoardFixture.h"

#include <functional>

#include "foundation/FileKey.h"

using namespace yardboard;

namespace {

// A box of the track row: border black, from y - 9 to y + 9.
Drawn rowBox(float x0, float x1, float y, uint32_t fill) { return rect(x0, y - 9, x1, y + 9, fill, BLACK); }
Drawn rowText(float x0, float x1, float y, const char* s, uint32_t colour = BLACK) {
    return text(x0 + 2, y - 7, x1 - 2, y + 7, s, 14, colour);
}

// A text up to its first line break.
String firstLine(const std::string& s) { return s.substr(0, s.find('\n')).c_str(); }

}  // namespace

TEST_F(YardBoardTest, ReadsTheLayoutAndFindsTheTracks) {
    EXPECT_FLOAT_EQ(board->size.x, 600.0f);
    EXPECT_FLOAT_EQ(board->size.y, 400.0f);
    ASSERT_EQ(board->tracks.size(), 4u) << "the unknown code is left out";
    EXPECT_EQ(board->tracks[0].track, t1);
    EXPECT_EQ(board->tracks[1].direction, -1);
    EXPECT_EQ(board->tracks[3].track, t1);
    EXPECT_FLOAT_EQ(board->tracks[3].position.y, 300.0f);
    EXPECT_EQ(board->background, engine.getTexture(hashPackFile("Depot", "/Textures/board.png")));
    EXPECT_EQ(board->label, "");
    EXPECT_EQ(board->selectedTrack, nullptr);
    EXPECT_EQ(board->side, 1);

    // The board follows the window.
    EXPECT_FLOAT_EQ(board->left(), 100.0f);
    engine.settings.width = 1000;
    EXPECT_FLOAT_EQ(board->left(), 200.0f);
    EXPECT_FLOAT_EQ(board->right(), 800.0f);

    // No yard file: an empty board, drawn as a bare rectangle.
    auto missing = std::unique_ptr<XMLNode>(XMLNode::fromText("<yard pack=\"Depot\" file=\"none.xml\"/>", false, 0));
    testing::internal::CaptureStdout();
    YardControlScreen empty(nullptr, &engine, missing->children[0], &yard);
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(empty.tracks.empty());
    EXPECT_EQ(empty.background, nullptr);
}

TEST_F(YardBoardTest, DrawsPictureCloseBoxAndTracks) {
    draw();
    const std::vector<Drawn> expected = {
        rect(100, 100, 700, 500, 0xFFFFFFFF, 0),
        line(696, 104, 684, 116, FRAME, 2),
        line(684, 104, 696, 116, FRAME, 2),
        // T1: front end, two coupled vehicles, a planned train with its label, back end at the far end
        rowBox(120, 150, 150, LIGHT), rowText(120, 150, 150, "25m"),
        rowBox(160, 190, 150, SLOT_GREY), rowText(160, 190, 150, "101"),
        rowBox(190, 220, 150, SLOT_GREY), rowText(190, 220, 150, "102"),
        rowBox(230, 260, 150, LABEL_GREY), rowText(230, 260, 150, "A7"),
        rowBox(260, 290, 150, SLOT_GREY),
        rowBox(290, 320, 150, SLOT_GREY),
        rowBox(490, 520, 150, LIGHT), rowText(490, 520, 150, "40m"),
        // T2 runs to the left; its side -1 label follows the slot that carries it
        rowBox(560, 590, 200, SLOT_GREY), rowText(560, 590, 200, "201"),
        rowBox(530, 560, 200, SLOT_GREY), rowText(530, 560, 200, "202"),
        rowBox(500, 530, 200, LABEL_GREY), rowText(500, 530, 200, "B3"),
        // T3 draws nothing; T1 again
        rowBox(120, 150, 400, LIGHT),
    };
    ASSERT_GE(engine.calls.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(engine.calls[i], expected[i]) << "call " << i;
    EXPECT_EQ(engine.calls[0].texture, board->background);
    EXPECT_EQ(engine.find("Departures"), nullptr) << "no departures, no table";
    EXPECT_EQ(engine.find("Arrivals"), nullptr);

    // Vehicle numbers are unsigned 16-bit; a negative free length is dimmed.
    t2->board[0].vehicle = -1;
    t1->frontFree = uint32_t(-3);
    draw();
    EXPECT_TRUE(engine.has(rowText(560, 590, 200, "65535")));
    EXPECT_TRUE(engine.has(rowBox(120, 150, 150, DIMMED_FILL)));
    EXPECT_TRUE(engine.has(rowText(120, 150, 150, "-3m", DIMMED_TEXT)));
}

// A train number wider than a label box widens the box, so that it shows
// whole; the row goes on after it.
TEST_F(YardBoardTest, LabelsWidenToTheirTrainNumber) {
    engine.charWidth = 7;  // "999999" is 42 px
    t1->board[2].train = "999999";
    t2->board[1].train = "1099AD";
    draw();
    const Drawn drawn[] = {
        rowBox(230, 276, 150, LABEL_GREY), rowText(230, 276, 150, "999999"),
        rowBox(276, 306, 150, SLOT_GREY),  rowBox(306, 336, 150, SLOT_GREY),
        rowBox(484, 530, 200, LABEL_GREY), rowText(484, 530, 200, "1099AD"),
    };
    for (const Drawn& d : drawn) EXPECT_TRUE(engine.has(d)) << d;
}

TEST_F(YardBoardTest, SlotEntryFormShowsTheRangeAndTheSide) {
    board->selectedTrack = t1;
    board->firstSlot = 0;
    board->lastSlot = 1;
    board->entrySlot = 1;
    board->trainNumber = "X1";
    draw();
    const Drawn form[] = {
        rowBox(160, 190, 150, LIGHT),
        rowBox(190, 220, 150, LIGHT),
        rect(190, 159, 220, 177, LIGHT, BLACK),
        text(192, 161, 218, 175, "X1|", 14, BLACK),
        triangle(221, 159, 221, 177, 230, 168, LIGHT, BLACK),
        rowBox(260, 290, 150, SLOT_GREY),
        rowBox(160, 190, 400, LIGHT),  // the second drawing of T1 shows the same entry
    };
    for (const Drawn& d : form) EXPECT_TRUE(engine.has(d)) << d;

    board->side = -1;
    board->clockSource = cursorOffClock;
    draw();
    EXPECT_TRUE(engine.has(text(192, 161, 218, 175, "X1", 14, BLACK)));
    EXPECT_TRUE(engine.has(triangle(189, 159, 189, 177, 180, 168, LIGHT, BLACK)));
    EXPECT_FALSE(engine.has(triangle(221, 159, 221, 177, 230, 168, LIGHT, BLACK)));

    // The cursor shows in the train number only while it has the focus.
    board->clockSource = cursorOnClock;
    board->focus = 1;
    draw();
    EXPECT_NE(engine.find("X1"), nullptr);
}

TEST_F(YardBoardTest, EndEntryFormsStandOutwardOfTheirEnd) {
    struct Case {
        uint8_t entrySlot;
        uint8_t focus;
        uint8_t carCount, stopCode;
        std::vector<Drawn> drawn;
    } cases[] = {
        {YardControlScreen::FRONT_END, 1, 12, YardControlScreen::STOP_S,
         {rowBox(120, 150, 150, DIMMED_FILL), rowText(120, 150, 150, "25m", DIMMED_TEXT),
          rect(120, 159, 150, 177, LIGHT, BLACK), text(124, 161, 148, 175, "N", 14, BLACK),
          rect(100, 159, 120, 177, LIGHT, BLACK), text(104, 161, 118, 175, "12|", 14, BLACK),
          rect(80, 159, 100, 177, LIGHT, BLACK), text(84, 161, 98, 175, "S", 14, BLACK),
          triangle(79, 159, 79, 177, 70, 168, LIGHT, BLACK), rowBox(490, 520, 150, LIGHT)}},
        {YardControlScreen::BACK_END, 2, 0, YardControlScreen::STOP_C,
         {rowBox(490, 520, 150, DIMMED_FILL), rowText(490, 520, 150, "40m", DIMMED_TEXT),
          rect(490, 159, 520, 177, LIGHT, BLACK), text(492, 161, 518, 175, "N", 14, BLACK),
          rect(520, 159, 540, 177, LIGHT, BLACK), text(524, 161, 538, 175, "", 14, BLACK),
          rect(540, 159, 560, 177, LIGHT, BLACK), text(544, 161, 558, 175, "C|", 14, BLACK),
          triangle(561, 159, 561, 177, 570, 168, LIGHT, BLACK), rowBox(120, 150, 150, LIGHT)}},
        {YardControlScreen::BACK_END, 0, 7, 42,
         {text(492, 161, 518, 175, "N|", 14, BLACK), text(524, 161, 538, 175, "7", 14, BLACK),
          text(544, 161, 558, 175, "42", 14, BLACK)}},
    };
    for (const Case& c : cases) {
        board->selectedTrack = t1;
        board->entrySlot = c.entrySlot;
        board->focus = c.focus;
        board->carCount = c.carCount;
        board->stopCode = c.stopCode;
        board->trainNumber = "N";
        draw();
        for (const Drawn& d : c.drawn) EXPECT_TRUE(engine.has(d)) << int(c.entrySlot) << ": " << d;
    }
}

// A train number wider than its box widens the box away from the other
// fields, within the board; one wider than the board allows shows its end.
TEST_F(YardBoardTest, EntryFormsWidenToTheTrainNumber) {
    engine.charWidth = 7;  // "1091AE|" is 49 px
    const std::string longNumber(100, '7');
    struct Case {
        uint8_t entrySlot;
        std::string typed;
        Drawn box, number;
    } cases[] = {
        // under vehicle 102 (190-220), to the right; the arrow moves along
        {1, "1091AE", rect(190, 159, 243, 177, LIGHT, BLACK), text(192, 161, 241, 175, "1091AE|", 14, BLACK)},
        // under the front box (120-150), to the right, away from the fields on its left
        {YardControlScreen::FRONT_END, "1091AE", rect(120, 159, 175, 177, LIGHT, BLACK),
         text(124, 161, 173, 175, "1091AE|", 14, BLACK)},
        // under the back box (490-520), to the left
        {YardControlScreen::BACK_END, "1091AE", rect(467, 159, 520, 177, LIGHT, BLACK),
         text(469, 161, 518, 175, "1091AE|", 14, BLACK)},
        // from 12 px inside the board's left edge (100) to 12 px short of its
        // right edge (700): the number's last 80 characters
        {1, longNumber, rect(112, 159, 688, 177, LIGHT, BLACK),
         text(114, 161, 686, 175, longNumber.substr(20) + "|", 14, BLACK)},
        // short numbers keep the box of the car
        {1, "X1", rect(190, 159, 220, 177, LIGHT, BLACK), text(192, 161, 218, 175, "X1|", 14, BLACK)},
    };
    for (const Case& c : cases) {
        board->selectedTrack = t1;
        board->firstSlot = board->lastSlot = 1;
        board->entrySlot = c.entrySlot;
        board->focus = 0;
        board->trainNumber = c.typed.c_str();
        draw();
        EXPECT_TRUE(engine.has(c.box)) << int(c.entrySlot) << " " << c.typed << ": " << c.box;
        EXPECT_TRUE(engine.has(c.number)) << int(c.entrySlot) << " " << c.typed << ": " << c.number;
        if (c.entrySlot == 1) {
            const float right = c.box.b.x;
            EXPECT_TRUE(engine.has(triangle(right + 1, 159, right + 1, 177, right + 10, 168, LIGHT, BLACK)));
        }
        // The fields beside an arrival's number stay where they were.
        if (c.entrySlot == YardControlScreen::FRONT_END) {
            EXPECT_TRUE(engine.has(rect(100, 159, 120, 177, LIGHT, BLACK)));
        } else if (c.entrySlot == YardControlScreen::BACK_END) {
            EXPECT_TRUE(engine.has(rect(520, 159, 540, 177, LIGHT, BLACK)));
        }
    }
}

// At the board's edge a form moves back over the track, so that the whole
// number shows; a number wider than the whole board shows its end. T2 runs to
// the left from x 600 (row y 200): with free ends its front box is 570-600,
// 201 530-560, its back box 300-330 at the far end.
TEST_F(YardBoardTest, FormsAtTheBoardsEdgeMoveBackToShowTheWholeNumber) {
    engine.charWidth = 7;
    t2->frontFree = 10;
    t2->backFree = 20;
    const std::string longNumber(100, '7');
    struct Case {
        uint8_t entrySlot;
        std::string typed;
        std::vector<Drawn> drawn;
    } cases[] = {
        // 153 px from the front box's left edge would pass the right edge
        // (698) by 25: the number box ends there, and the car count, stop
        // code and arrow move 25 px along
        {YardControlScreen::FRONT_END, std::string(20, 'N'),
         {rect(545, 209, 698, 227, LIGHT, BLACK), text(549, 211, 696, 225, std::string(20, 'N') + "|", 14, BLACK),
          rect(525, 209, 545, 227, LIGHT, BLACK), rect(505, 209, 525, 227, LIGHT, BLACK),
          triangle(504, 209, 504, 227, 495, 218, LIGHT, BLACK)}},
        // growing to the left from 330 by 291 px would pass the left edge
        // (102) by 63: the form moves right
        {YardControlScreen::BACK_END, std::string(40, 'N'),
         {rect(102, 209, 393, 227, LIGHT, BLACK), text(104, 211, 391, 225, std::string(40, 'N') + "|", 14, BLACK),
          rect(393, 209, 413, 227, LIGHT, BLACK), rect(413, 209, 433, 227, LIGHT, BLACK),
          triangle(434, 209, 434, 227, 443, 218, LIGHT, BLACK)}},
        // under 201 (530-560): 186 px reach 28 px past 688, the arrow's room
        {0, std::string(25, 'N'),
         {rect(502, 209, 688, 227, LIGHT, BLACK), text(504, 211, 686, 225, std::string(25, 'N') + "|", 14, BLACK),
          triangle(689, 209, 689, 227, 698, 218, LIGHT, BLACK)}},
        // as wide as the board holds the whole form (its arrow's tip at 102):
        // the last 76 characters
        {YardControlScreen::FRONT_END, longNumber,
         {rect(152, 209, 698, 227, LIGHT, BLACK), text(156, 211, 696, 225, longNumber.substr(24) + "|", 14, BLACK),
          triangle(111, 209, 111, 227, 102, 218, LIGHT, BLACK)}},
    };
    for (const Case& c : cases) {
        board->selectedTrack = t2;
        board->firstSlot = board->lastSlot = 0;
        board->side = 1;
        board->entrySlot = c.entrySlot;
        board->focus = 0;
        board->trainNumber = c.typed.c_str();
        draw();
        for (const Drawn& d : c.drawn) EXPECT_TRUE(engine.has(d)) << int(c.entrySlot) << " " << c.typed << ": " << d;
    }
}

TEST_F(YardBoardTest, TablesListTheYardsEntries) {
    TrafficControl::YardTarget harbour;
    harbour.name = "Harbour";
    TrafficControl::YardDeparture* d1 = departure("D1", 1);
    d1->train = "101";
    d1->timeText = "08:00";
    d1->target = &harbour;
    d1->ai = 1;
    d1->assignedTrack = t1;
    departure("D2", 0)->departed = 1;
    departure("D3", 3);
    departure("D4", 2);  // a fourth row does not fit
    TrafficControl::YardArrival* a1 = arrival("A1", 2);
    a1->arrived = 1;
    a1->assignedTrack = t2;
    TrafficControl::YardArrival* a2 = arrival("A2", 4);
    a2->assignedTrack = t2;
    a2->serviceStop = 255;
    arrival("A3", 1);
    yard.departuresMode = 1;
    yard.arrivalsMode = 2;
    draw();

    const float f[] = {0.0f, 0.08f, 0.22f, 0.38f, 0.48f, 0.6f, 0.66f, 1.0f};
    auto cell = [&](float TL, float w, float top, int c, const char* s) {
        return text(TL + f[c] * w, top, TL + f[c + 1] * w, top + 18, s, 16, BLACK);
    };
    const Drawn expected[] = {
        triangle(344, 430, 351, 423.5f, 351, 436.5f, BLACK, FRAME),
        text(360, 422, 395, 438, "Semi", 16, BLACK),
        triangle(408, 430, 401, 423.5f, 401, 436.5f, BLACK, FRAME),
        text(110, 422, 410, 438, "Departures", 16, BLACK),
        cell(110, 300, 444, 0, "D1"), cell(110, 300, 444, 1, "101"), cell(110, 300, 444, 2, "08:00"),
        cell(110, 300, 444, 3, "Harbour"), cell(110, 300, 444, 4, "1 car"), cell(110, 300, 444, 5, "AI"),
        cell(110, 300, 444, 6, "Planned T1"),
        cell(110, 300, 462, 4, "0 cars\n"), cell(110, 300, 462, 6, "Departed"), cell(110, 300, 462, 5, ""),
        cell(110, 300, 480, 4, "3 cars\n"), cell(110, 300, 480, 6, ""),
        text(640, 422, 675, 438, "Auto", 16, BLACK),
        text(420, 422, 690, 438, "Arrivals", 16, BLACK),
        cell(420, 270, 440, 0, "A1"), cell(420, 270, 440, 6, "Arrived"),
        cell(420, 270, 458, 4, "4 cars\n"), cell(420, 270, 458, 6, "Planned T2 (couple)"),
    };
    for (const Drawn& d : expected) EXPECT_TRUE(engine.has(d)) << d;
    EXPECT_EQ(engine.find("D4"), nullptr);
    EXPECT_EQ(engine.find("A3"), nullptr);
    // The title lines say which rows are in view, between the scroll arrows;
    // at the top the up arrow is dimmed.
    for (const Drawn& d : {triangle(224, 435, 234, 435, 229, 425, DIMMED_TEXT, FRAME),
                           text(238, 422, 316, 438, "1-3 of 4", 16, BLACK),
                           triangle(320, 425, 330, 425, 325, 435, BLACK, FRAME),
                           text(518, 422, 596, 438, "1-2 of 3", 16, BLACK)})
        EXPECT_TRUE(engine.has(d)) << d;

    struct Status {
        uint8_t stop;
        const char* text;
    } statuses[] = {{255, "Planned T2 (couple)"}, {12, "Planned T2 (12)"}, {253, "Planned T2 (253)"},
                    {254, "Planned T2"}, {0, "Planned T2"}};
    for (const Status& s : statuses) {
        a2->serviceStop = s.stop;
        draw();
        EXPECT_TRUE(engine.has(cell(420, 270, 458, 6, s.text))) << int(s.stop);
    }

    // Cancelled comes after done and before planned.
    d1->cancelled = 1;
    yard.departures[1]->cancelled = 1;
    a1->cancelled = 1;
    a2->cancelled = 1;
    draw();
    for (const Drawn& d : {cell(110, 300, 444, 6, "Cancelled"), cell(110, 300, 462, 6, "Departed"),
                           cell(420, 270, 440, 6, "Arrived"), cell(420, 270, 458, 6, "Cancelled")})
        EXPECT_TRUE(engine.has(d)) << d;
    d1->cancelled = a1->cancelled = a2->cancelled = 0;

    struct Mode {
        uint8_t mode;
        const char* name;
        float x0, x1;
    } modes[] = {{0, "Manual", 354, 398}, {1, "Semi", 360, 395}, {2, "Auto", 360, 395}};
    for (const Mode& m : modes) {
        yard.departuresMode = m.mode;
        draw();
        EXPECT_TRUE(engine.has(text(m.x0, 422, m.x1, 438, m.name, 16, BLACK))) << m.name;
    }
    yard.departuresMode = 7;
    draw();
    EXPECT_EQ(engine.find("Manual"), nullptr);
    EXPECT_NE(engine.find("Departures"), nullptr);

    // Too low for a row: title and arrows only.
    board->departuresArea[1].y = 320 + 17;
    draw();
    EXPECT_NE(engine.find("Departures"), nullptr);
    EXPECT_EQ(engine.find("D1"), nullptr);
    EXPECT_EQ(engine.find("1-0 of 4"), nullptr) << "nothing to scroll through";
    EXPECT_EQ(engine.of(Drawn::Triangle).size(), 6u) << "the mode arrows, and the arrivals' scroll arrows";
}

// A table draws only the rows that fit its area; the arrows in its title line
// and the mouse wheel over it scroll through the rest, within the list.
TEST_F(YardBoardTest, TablesScrollAndDrawNoRowOutsideTheirArea) {
    for (const char* code : {"D1", "D2", "D3", "D4", "D5", "D6", "D7"}) departure(code, 1);
    for (const char* code : {"A1", "A2", "A3", "A4", "A5"}) arrival(code, 1);
    struct Step {
        const char* what;
        std::function<void()> act;
        const char* departures;   // the title line's count
        const char* firstDeparture;
        const char* arrivals;
        const char* firstArrival;
    } steps[] = {
        {"at first", [] {}, "1-3 of 7", "D1", "1-2 of 5", "A1"},
        {"down arrow", [&] { press(325, 430); }, "2-4 of 7", "D2", "1-2 of 5", "A1"},
        {"wheel down over the departures", [&] { wheel(200, 470, false); }, "3-5 of 7", "D3", "1-2 of 5", "A1"},
        {"past the end", [&] { for (int k = 0; k < 3; ++k) wheel(200, 470, false); }, "5-7 of 7", "D5", "1-2 of 5",
         "A1"},
        {"down arrow at the end", [&] { press(325, 430); }, "5-7 of 7", "D5", "1-2 of 5", "A1"},
        {"up arrow", [&] { press(229, 430); }, "4-6 of 7", "D4", "1-2 of 5", "A1"},
        {"wheel up over the arrivals at their top", [&] { wheel(500, 450, true); }, "4-6 of 7", "D4", "1-2 of 5",
         "A1"},
        {"wheel down over the arrivals", [&] { wheel(500, 450, false); }, "4-6 of 7", "D4", "2-3 of 5", "A2"},
        {"wheel over the tracks", [&] { wheel(400, 300, false); }, "4-6 of 7", "D4", "2-3 of 5", "A2"},
    };
    for (const Step& step : steps) {
        step.act();
        draw();
        EXPECT_NE(engine.find(step.departures), nullptr) << step.what;
        EXPECT_NE(engine.find(step.arrivals), nullptr) << step.what;
        const Drawn* first = engine.find(step.firstDeparture);
        ASSERT_NE(first, nullptr) << step.what;
        EXPECT_EQ(first->a, Vector2D(110, 444)) << step.what;
        first = engine.find(step.firstArrival);
        ASSERT_NE(first, nullptr) << step.what;
        EXPECT_EQ(first->a, Vector2D(420, 440)) << step.what;
        // Three departure rows, two arrival rows, each inside its area.
        int rows[2] = {0, 0};
        for (const Drawn& d : engine.of(Drawn::Text)) {
            if (d.height != 16 || d.a.y <= 422) continue;
            const bool departures = d.a.x < 420;
            EXPECT_LE(d.b.y, departures ? 498 : 476) << step.what << ": " << d;
            if (d.text.size() == 2 && (d.text[0] == 'D' || d.text[0] == 'A')) ++rows[departures ? 0 : 1];
        }
        EXPECT_EQ(rows[0], 3) << step.what;
        EXPECT_EQ(rows[1], 2) << step.what;
    }
    // The wheel neither ends an entry nor marks a car.
    press(205, 150);
    for (const ScreenPoint& at : {ScreenPoint(400, 300), ScreenPoint(175, 150), ScreenPoint(200, 470)})
        EXPECT_TRUE(board->onMouseDown(at, 16, false, false, 0));
    EXPECT_EQ(board->selectedTrack, t1);
    EXPECT_EQ(board->firstSlot, 1);

    // A list that fits shows no scroll arrows.
    for (size_t k = 2; k < yard.arrivals.size(); ++k) delete yard.arrivals[k];
    yard.arrivals.resize(2);
    draw();
    EXPECT_EQ(engine.find("1-2 of 2"), nullptr);
    ASSERT_NE(engine.find("A1"), nullptr);
    EXPECT_EQ(engine.find("A1")->a, Vector2D(420, 440)) << "the list is shown from its start";
}

// A row longer than its drawn track stays on it, before its back box: the
// planned places of each arriving train shrink to one box with their count,
// and what still has no room ends the row in one box with the count left out.
// Every text fits its box.
TEST_F(YardBoardTest, LongRowsStayOnTheirTrack) {
    engine.charWidth = 7;
    auto fits = [&](const char* what) {
        for (const Drawn& d : engine.calls) {
            if (d.kind == Drawn::Rect && d.b.y - d.a.y == 18 && (d.a.y == 141 || d.a.y == 191) && d.a.x != 490) {
                // T1's row from its start (120) to its back box (490-520),
                // T2's from its start (600) to its end (300).
                const bool first = d.a.y == 141;
                EXPECT_GE(d.a.x, first ? 120 : 300) << what << ": " << d;
                EXPECT_LE(d.b.x, first ? 490 : 600) << what << ": " << d;
            }
            if (d.kind == Drawn::Text && d.height == 14) {
                EXPECT_LE(engine.textWidth(d.text.c_str(), 14), d.b.x - d.a.x) << what << ": " << d;
            }
        }
    };
    // Twelve cars at T1's back end, behind its two vehicles and A7's two places.
    yard.placeTrain("1099ADX", t1, 1, 12, 0);
    draw();
    fits("twelve cars");
    const Drawn t1Row[] = {
        rowBox(160, 190, 150, SLOT_GREY), rowBox(190, 220, 150, SLOT_GREY),
        rowBox(230, 260, 150, LABEL_GREY), rowText(230, 260, 150, "A7"),
        rowBox(260, 306, 150, SLOT_GREY), rowText(260, 306, 150, "2 cars"),
        rowBox(316, 369, 150, LABEL_GREY), rowText(316, 369, 150, "1099ADX"),
        rowBox(369, 422, 150, SLOT_GREY), rowText(369, 422, 150, "12 cars"),
        rowBox(490, 520, 150, LIGHT),
    };
    for (const Drawn& d : t1Row) EXPECT_TRUE(engine.has(d)) << d;

    // At T2's front, towards the left: the places stand before their label.
    yard.placeTrain("B9", t2, -1, 30, 0);
    draw();
    fits("thirty cars on T2");
    for (const Drawn& d : {rowBox(547, 600, 200, SLOT_GREY), rowText(547, 600, 200, "30 cars"),
                           rowBox(517, 547, 200, LABEL_GREY), rowText(517, 547, 200, "B9")})
        EXPECT_TRUE(engine.has(d)) << d;

    // Vehicles fill T1 past its back box: the row ends in the count of the
    // places it has no room for (vehicles 9 to 14 and the twelve planned),
    // which takes no click.
    t1->board.clear();
    t1->pendingBack = 0;
    for (int16_t v = 1; v <= 14; ++v) t1->board.push_back(fixtures::yardSlot(v, v == 1 ? 0 : 1));
    yard.placeTrain("1099ADX", t1, 1, 12, 0);
    draw();
    fits("fourteen vehicles");
    const Drawn* rest = engine.find("+18 more");
    ASSERT_NE(rest, nullptr);
    EXPECT_EQ(rest->a, Vector2D(412, 143));
    EXPECT_TRUE(engine.has(rowText(370, 400, 150, "8")));
    EXPECT_EQ(engine.find("9"), nullptr);
    press(int(rest->a.x) + 5, 150);
    EXPECT_EQ(board->selectedTrack, nullptr);
}

// The tables show every code and train number whole: their columns widen
// for the widest of the list and push the others right.
TEST_F(YardBoardTest, TablesShowTheWholeNumbers) {
    engine.charWidth = 7;
    arrival("A1", 2)->train = "1012AD";
    TrafficControl::YardArrival* wide = arrival("1099ADX", 12);
    wide->train = "10991234AD";
    departure("D1", 2)->train = "1012AE";
    draw();
    // Arrivals: TL 420, 270 wide; the code column 7 * 7 + 6 = 55 wide, the
    // train number's 10 * 7 + 6 = 76.
    for (const Drawn& d : {text(420, 440, 475, 458, "A1", 16, BLACK), text(475, 440, 551, 458, "1012AD", 16, BLACK),
                           text(420, 458, 475, 476, "1099ADX", 16, BLACK),
                           text(475, 458, 551, 476, "10991234AD", 16, BLACK),
                           text(551 + 0.16f * 270, 458, 551 + 0.26f * 270, 476, "", 16, BLACK)})
        EXPECT_TRUE(engine.has(d)) << d;
    for (const Drawn& d : engine.of(Drawn::Text))
        if (d.height == 16 && d.a.y > 422 && (d.a.x < 140 || (d.a.x >= 420 && d.a.x < 560))) {  // codes, trains
            EXPECT_LE(engine.textWidth(d.text.c_str(), 16), d.b.x - d.a.x) << d;
        }
}

// A code too long for the table (a 46-character arrival number): every
// column stays inside the table, those after it keep room for their texts,
// and the code is cut short with "..."; the form that takes the number
// shows it whole.
TEST_F(YardBoardTest, TablesKeepEveryColumnInside) {
    engine.charWidth = 7;
    TrafficControl::YardTarget harbour;
    harbour.name = "Harbour";
    const std::string number = "1012AD" + std::string(40, '9');
    TrafficControl::YardArrival* a = arrival(number.c_str(), 2);
    a->train = "1012AD";
    a->timeText = "10:27:00";
    a->target = &harbour;
    a->ai = 1;
    a->assignedTrack = t2;
    a->serviceStop = 2;
    arrival("A2", 1)->train = "1022AD";
    board->arrivalsArea[0] = Vector2D(10, 320);  // across the board: TL 110, TR 690
    draw();
    // Rows at 440 and 458.
    std::vector<Drawn> cells;
    for (const Drawn& d : engine.of(Drawn::Text))
        if (d.height == 16 && d.a.y == 440) cells.push_back(d);
    ASSERT_EQ(cells.size(), 7u);
    for (const Drawn& d : cells) {
        EXPECT_GE(d.a.x, 110) << d;
        EXPECT_LE(d.b.x, 690) << d;
        EXPECT_LE(engine.textWidth(firstLine(d.text), 16), d.b.x - d.a.x) << d;
    }
    for (size_t c = 1; c < cells.size(); ++c) EXPECT_EQ(cells[c].a.x, cells[c - 1].b.x) << "edge to edge";
    const char* whole[] = {"1012AD", "10:27:00", "Harbour", "2 cars\n", "AI", "Planned T2 (2)"};
    for (size_t c = 1; c < 7; ++c) EXPECT_EQ(cells[c].text, whole[c - 1]);
    ASSERT_GT(cells[0].text.size(), 6u);
    EXPECT_EQ(cells[0].text.substr(cells[0].text.size() - 3), "...");
    EXPECT_EQ(number.find(cells[0].text.substr(0, cells[0].text.size() - 3)), 0u) << cells[0].text;
    ASSERT_NE(engine.find("A2"), nullptr);
    EXPECT_EQ(engine.find("A2")->a.x, 110) << "the other row's code";

    // The form at T1's back end shows the number whole as it is typed.
    press(505, 150);
    type(number);
    draw();
    EXPECT_NE(engine.find(number + "|"), nullptr);
}

// The message line under a form would cover a table's title line, with its
// mode switch: it stands above the form's row instead.
TEST_F(YardBoardTest, MessageLineLeavesTheTitleLinesFree) {
    engine.charWidth = 7;
    departure("D1", 1);
    board->departuresArea[0] = Vector2D(10, 78);  // title line 178-198, under T1's forms
    board->departuresArea[1] = Vector2D(590, 178);
    for (int x : {135, 205}) {
        press(x, 150);
        type("999999\r");
        draw();
        const Drawn* said = engine.find(board->hint.c_str());
        ASSERT_NE(said, nullptr) << x;
        EXPECT_EQ(said->a.y, 150 - 29 + 2) << x << ": above the row";
        EXPECT_TRUE(engine.has(triangle(688, 188, 681, 181.5f, 681, 194.5f, BLACK, FRAME))) << x;
        for (const Drawn& d : engine.of(Drawn::Rect))
            if (d.colour == HINT_FILL) {
                EXPECT_TRUE(d.b.y <= 178 || d.a.y >= 198) << x << ": " << d;
            }
        type(std::string(1, 27));
    }
    // Where nothing lies under the form it stays there.
    board->departuresArea[0] = Vector2D(10, 320);
    board->departuresArea[1] = Vector2D(310, 398);
    press(205, 150);
    type("999999\r");
    draw();
    ASSERT_NE(engine.find(board->hint.c_str()), nullptr);
    EXPECT_EQ(engine.find(board->hint.c_str())->a.y, 181);
}
