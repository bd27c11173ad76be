#include "YardBoardFixture.h"
#include "traffic/PathReservation.h"

using namespace yardboard;

namespace {

const char ENTER = 13, TAB = 9, BACKSPACE = 8;

}  // namespace

TEST_F(YardBoardTest, PressesInsideTheBoardAreTaken) {
    struct Case {
        int x, y;
        bool inside;
    } cases[] = {{100, 100, true}, {700, 500, true}, {99, 300, false}, {701, 300, false},
                 {400, 99, false}, {400, 501, false}, {400, 300, true}};
    for (const Case& c : cases) {
        EXPECT_EQ(press(c.x, c.y), c.inside) << c.x << "," << c.y;
        EXPECT_EQ(board->onMouseMove(ScreenPoint(int16_t(c.x), int16_t(c.y)), ScreenPoint(0, 0), 0, false, false, 0),
                  c.inside);
    }
    // The close box takes the press too (the mode hides the board).
    EXPECT_TRUE(press(690, 105));
}

TEST_F(YardBoardTest, ClicksOnSlotsMarkARange) {
    board->trainNumber = "old";
    board->carCount = 5;
    struct Step {
        int x, y;
        bool selected;
        uint8_t first, last, entry;
        int8_t side;
    } steps[] = {
        {205, 150, true, 1, 1, 1, 1},     // 102 starts a slot entry
        {205, 150, true, 1, 1, 1, -1},    // inside the range: the side turns
        {175, 150, true, 0, 1, 1, -1},    // before it: the range widens, the form stays
        {175, 150, true, 0, 1, 1, 1},     // the first slot is inside now
        {175, 395, true, 0, 1, 1, -1},    // the same track drawn a second time
        {161, 142, true, 0, 1, 1, 1},     // just inside the box
        {160, 150, false, 0, 1, 1, 1},    // on its edge: no target, the entry ends
    };
    for (const Step& s : steps) {
        EXPECT_TRUE(press(s.x, s.y));
        ASSERT_EQ(board->selectedTrack != nullptr, s.selected) << s.x << "," << s.y;
        if (!s.selected) continue;
        EXPECT_EQ(board->selectedTrack, t1);
        EXPECT_EQ(board->firstSlot, s.first) << s.x << "," << s.y;
        EXPECT_EQ(board->lastSlot, s.last);
        EXPECT_EQ(board->entrySlot, s.entry);
        EXPECT_EQ(board->side, s.side) << s.x << "," << s.y;
    }
    EXPECT_EQ(board->trainNumber, "");
    EXPECT_EQ(board->carCount, 5) << "a slot entry keeps the car count";

    // After the range on a track running to the left.
    press(575, 200);
    press(545, 200);
    EXPECT_EQ(board->selectedTrack, t2);
    EXPECT_EQ(board->firstSlot, 0);
    EXPECT_EQ(board->lastSlot, 1);
    EXPECT_EQ(board->entrySlot, 0);
}

TEST_F(YardBoardTest, ElementsThatAreNoTargetEndTheEntry) {
    struct Case {
        int x, y;
        const char* what;
    } cases[] = {
        {275, 150, "a planned place without a vehicle"}, {245, 150, "a label"}, {155, 150, "the gap"},
        {175, 141, "the row's upper edge"},              {175, 159, "the row's lower edge"},
        {515, 200, "the label of a track running left"}, {400, 300, "empty board"},
    };
    for (const Case& c : cases) {
        press(205, 150);
        board->trainNumber = "X";
        EXPECT_TRUE(press(c.x, c.y));
        EXPECT_EQ(board->selectedTrack, nullptr) << c.what;
    }
}

TEST_F(YardBoardTest, EndBoxesStartAnArrival) {
    press(205, 150);
    board->side = -1;
    type("AB");
    struct Case {
        int x, y;
        uint8_t entry;
        int8_t side;
    } cases[] = {{135, 150, YardControlScreen::FRONT_END, -1}, {505, 150, YardControlScreen::BACK_END, 1},
                 {121, 395, YardControlScreen::FRONT_END, -1}};
    for (const Case& c : cases) {
        board->carCount = 3;
        board->stopCode = 4;
        board->focus = 2;
        EXPECT_TRUE(press(c.x, c.y));
        EXPECT_EQ(board->selectedTrack, t1);
        EXPECT_EQ(board->entrySlot, c.entry);
        EXPECT_EQ(board->side, c.side);
        EXPECT_EQ(board->trainNumber, "");
        EXPECT_EQ(board->focus, 0);
        EXPECT_EQ(board->carCount, 0);
        EXPECT_EQ(board->stopCode, 0);
    }
    // A slot click during an end entry starts a slot entry.
    press(175, 150);
    EXPECT_EQ(board->entrySlot, 0);
    EXPECT_EQ(board->side, 1);
    // A slot of another track starts afresh there.
    type("Q");
    press(545, 200);
    EXPECT_EQ(board->selectedTrack, t2);
    EXPECT_EQ(board->entrySlot, 1);
    EXPECT_EQ(board->trainNumber, "");
    // Ends without free length are no target.
    t1->frontFree = 0;
    press(125, 150);
    EXPECT_EQ(board->selectedTrack, nullptr);
}

TEST_F(YardBoardTest, ModeArrowsStepTheYardsModes) {
    departure("D1", 1);
    arrival("A1", 1);
    press(205, 150);
    struct Step {
        int x, y;
        uint8_t departures, arrivals;
    } steps[] = {
        {347, 430, 2, 0},  // departures left: 0 wraps to 2
        {347, 430, 1, 0},
        {405, 430, 2, 0},  // departures right
        {405, 430, 0, 0},  // 2 wraps to 0
        {686, 424, 0, 1},  // arrivals right
        {627, 436, 0, 0},  // arrivals left
        {344, 430, 0, 0},  // on the arrow's corner: outside its open range
        {347, 423, 0, 0},
    };
    for (const Step& s : steps) {
        yard.routeTimer = 1.5f;
        EXPECT_TRUE(press(s.x, s.y));
        EXPECT_EQ(yard.departuresMode, s.departures) << s.x << "," << s.y;
        EXPECT_EQ(yard.arrivalsMode, s.arrivals) << s.x << "," << s.y;
        const bool changed = s.x != 344 && s.y != 423;
        EXPECT_FLOAT_EQ(yard.routeTimer, changed ? -10.0f : 1.5f) << s.x << "," << s.y;
        EXPECT_EQ(board->selectedTrack, nullptr) << "an arrow press ends the entry";
    }
    // Without arrivals their arrows do nothing.
    for (auto* a : yard.arrivals) delete a;
    yard.arrivals.clear();
    press(686, 424);
    EXPECT_EQ(yard.arrivalsMode, 0);
}

TEST_F(YardBoardTest, TypingFillsTheTrainNumber) {
    type("x");
    EXPECT_EQ(board->trainNumber, "") << "no entry, nothing typed";
    press(205, 150);
    type(std::string("a Z9:-[~") + BACKSPACE + "q");
    EXPECT_EQ(board->trainNumber, "a Z9q");
    type(std::string(6, BACKSPACE));
    EXPECT_EQ(board->trainNumber, "");
    // Tab keeps the focus on the train number during a slot entry.
    type(std::string(1, TAB));
    EXPECT_EQ(board->focus, 0);
    press(135, 150);
    const uint8_t focus[] = {1, 2, 0, 1};
    for (uint8_t f : focus) {
        type(std::string(1, TAB));
        EXPECT_EQ(board->focus, f);
    }
}

TEST_F(YardBoardTest, CountAndStopCodeTakeDigits) {
    struct Case {
        uint8_t focus;
        const char* typed;
        uint8_t value;
    } cases[] = {
        {1, "123", 12}, {1, "95", 9}, {1, "0", 0}, {1, "1A", 1}, {1, "8Z9", 89}, {1, "s", 0},
        {1, "x:5", 5}, {1, "25\b", 2}, {1, "10\b", 0}, {1, "4\b", 0},
        {2, "s", 254},  {2, "s4", 4},  {2, "c", 255}, {2, "c12", 12}, {2, "S", 254}, {2, "C", 255}, {2, "7c", 255},
        {2, "5A", 5},   {2, "s\b", 0},  {2, "31\b", 3}, {2, "9", 9}, {2, "99", 9},
    };
    for (const Case& c : cases) {
        press(505, 150);
        for (int i = 0; i < c.focus; ++i) board->onChar(TAB);
        type(c.typed);
        EXPECT_EQ(c.focus == 1 ? board->carCount : board->stopCode, c.value) << int(c.focus) << " " << c.typed;
        EXPECT_EQ(board->trainNumber, "");
    }
}

// Enter that lacks a field, or a key a field does not take, says so under
// the form and keeps it open; the next key or click takes the line away.
TEST_F(YardBoardTest, HintsSayWhatIsMissing) {
    struct Case {
        int x;              // the element clicked on T1's row
        std::string typed;  // then typed
        const char* hint;
    } cases[] = {
        {205, std::string(1, ENTER), "Type the train number, then Enter"},
        {135, std::string("A5") + ENTER, "Type the car count (Tab to its field)"},
        {135, std::string(1, TAB) + "2" + ENTER, "Type the train number (Tab to its field)"},
        {505, std::string(1, ENTER), "Type the train number and, after Tab, the car count"},
        {505, std::string(1, TAB) + "x", "The car count takes digits"},
        {505, std::string(2, TAB) + "q", "The stop code takes digits, s or c"},
        // a digit past what the field holds is refused, and said so
        {505, std::string(1, TAB) + "1234567", "The car count takes 2 digits, up to 89"},
        {505, std::string(1, TAB) + "95", "The car count takes 2 digits, up to 89"},
        {505, std::string(1, TAB) + "89", ""},
        {505, std::string(2, TAB) + "991", "The stop code takes 2 digits, up to 89"},
        {505, std::string(2, TAB) + "s12", ""},
        // a departure is planned only for a number of the table
        {205, std::string("999999") + ENTER, "No departure is numbered 999999 (see the Departures table)"},
        {505, std::string("Q") + ENTER + "1", ""},
    };
    for (const Case& c : cases) {
        press(c.x, 150);
        type(c.typed);
        EXPECT_EQ(board->hint, c.hint) << c.typed;
        EXPECT_EQ(board->selectedTrack, t1) << c.typed;
    }
    EXPECT_TRUE(yard.arrivals.empty());
    EXPECT_TRUE(yard.departures.empty());

    // Drawn under the front form, on the board: from 2 px inside its left edge.
    press(135, 150);
    type(std::string("A5") + ENTER);
    draw();
    EXPECT_TRUE(engine.has(rect(102, 179, 110, 197, HINT_FILL, BLACK)));
    EXPECT_TRUE(engine.has(text(106, 181, 108, 195, "Type the car count (Tab to its field)", 14, BLACK)));
    press(400, 300);
    EXPECT_EQ(board->hint, "") << "a click takes it away";
    draw();
    EXPECT_EQ(engine.find("Type the car count (Tab to its field)"), nullptr);
}

// Escape closes the form and leaves the yard as it was.
TEST_F(YardBoardTest, EscapeClosesTheFormWithoutAChange) {
    const char ESCAPE = 27;
    const size_t slots = t1->board.size();
    for (int x : {205, 135}) {
        press(x, 150);
        type(std::string("D9") + TAB + "2" + ESCAPE);
        EXPECT_EQ(board->selectedTrack, nullptr) << x;
        type(std::string(1, ENTER));
    }
    EXPECT_TRUE(yard.departures.empty());
    EXPECT_TRUE(yard.arrivals.empty());
    EXPECT_EQ(t1->board.size(), slots);
    EXPECT_EQ(t1->board[0].side, 0);
}

TEST_F(YardBoardTest, EnterPlansADeparture) {
    departure("D9", 1);
    departure("D8", 1);
    press(205, 150);
    press(175, 150);
    press(175, 150);  // front of the train at the first slot
    type(std::string(1, ENTER));
    EXPECT_EQ(board->selectedTrack, t1) << "no train number: nothing happens";
    type(std::string("D9") + ENTER);
    EXPECT_EQ(board->selectedTrack, nullptr);
    ASSERT_EQ(yard.departures.size(), 2u) << "the table's own departure is planned";
    EXPECT_EQ(yard.departures[0]->code, "D9");
    EXPECT_EQ(yard.departures[0]->assignedTrack, t1);
    EXPECT_EQ(yard.departures[0]->units, 2);
    EXPECT_EQ(t1->board[1].train, "D9") << "side -1 names the last slot";
    EXPECT_EQ(t1->board[0].side, -1);
    EXPECT_EQ(board->trainNumber, "D9") << "the typed fields keep their values";

    // A range beyond the track's slots (the contents changed) keeps the entry open.
    press(205, 150);
    type("D8");
    t1->board.resize(1);
    type(std::string(1, ENTER));
    EXPECT_EQ(board->selectedTrack, t1);
    EXPECT_EQ(board->hint, "The vehicles on the track changed: click them again");
    EXPECT_EQ(yard.departures[1]->assignedTrack, nullptr);
}

TEST_F(YardBoardTest, EnterAnnouncesAnArrival) {
    press(135, 150);
    type("A5");
    type(std::string(1, ENTER));
    EXPECT_EQ(board->selectedTrack, t1) << "no car count: nothing happens";
    type(std::string(1, TAB) + "2" + TAB + "c" + TAB + TAB);  // Enter from the car-count field
    ASSERT_EQ(board->focus, 1);
    type(std::string(1, ENTER));
    EXPECT_EQ(board->selectedTrack, nullptr);
    ASSERT_EQ(yard.arrivals.size(), 1u);
    const TrafficControl::YardArrival& a = *yard.arrivals[0];
    EXPECT_EQ(a.code, "A5");
    EXPECT_EQ(a.units, 2);
    EXPECT_EQ(a.serviceStop, 255);
    EXPECT_EQ(a.assignedTrack, t1);
    ASSERT_EQ(t1->board.size(), 6u);
    EXPECT_EQ(t1->board[0].side, -1) << "two planned places in front";

    press(135, 150);
    type("B1");
    board->focus = 0;
    board->carCount = 1;
    type(std::string(1, ENTER));
    EXPECT_EQ(yard.arrivals.size(), 2u);
}

// Enter on cars for a departure planned on other cars moves it there and
// says so on the message line, which stays where the form stood until the
// next key or click.
TEST_F(YardBoardTest, EnterMovesAPlannedDepartureAndSaysSo) {
    struct Case {
        const char* what;
        TrafficControl::YardTrack* track;  // where D1 is planned first; null when nowhere
        size_t named;                      // its named slot there
        int8_t side;
        uint8_t units;
        const char* train;
        const char* said;
    } cases[] = {
        {"from another track", t2, 1, -1, 2, "1012AE", "D1 (1012AE) moved from T2 (cars 201, 202) to T1 (car 102)"},
        {"without a train number", t2, 1, -1, 2, "", "D1 moved from T2 (cars 201, 202) to T1 (car 102)"},
        {"from other cars of the track", t1, 1, -1, 2, "1012AE",
         "D1 (1012AE) moved from T1 (cars 101, 102) to T1 (car 102)"},
        {"onto the cars it has", t1, 1, -1, 1, "1012AE", ""},
        {"not planned yet, behind a car no departure takes", nullptr, 0, 1, 1, "1012AE",
         "D1 (1012AE) planned on T1 (car 102); D1 cannot leave: car 101 stands before it, planned for no departure"},
    };
    const std::vector<TrafficControl::YardSlot> board1 = t1->board, board2 = t2->board;
    for (const Case& c : cases) {
        t1->board = board1;
        t2->board = board2;
        t2->board[1].train = "";
        for (TrafficControl::YardDeparture* old : yard.departures) delete old;
        yard.departures.clear();
        TrafficControl::YardDeparture* d = departure("D1", c.units);
        d->train = c.train;
        d->direction = c.side;
        if (c.track) {
            for (TrafficControl::YardSlot& s : c.track->board) s.train = "";
            c.track->board[c.named].train = "D1";
            c.track->board[c.named].side = c.side;
            d->assignedTrack = c.track;
        }
        press(205, 150);  // vehicle 102
        type(std::string("D1") + ENTER);
        EXPECT_EQ(board->selectedTrack, nullptr) << c.what;
        ASSERT_EQ(yard.departures.size(), 1u) << c.what << ": the move keeps the departure";
        EXPECT_EQ(d->assignedTrack, t1) << c.what;
        EXPECT_EQ(t1->board[1].train, "D1") << c.what;
        EXPECT_EQ(t2->board[1].train, "") << c.what << ": the old cars are left without it";
        EXPECT_EQ(board->hint, c.said) << c.what;
        if (!*c.said) continue;
        // Under the car where the form stood, the form closed.
        draw();
        const Drawn* said = engine.find(c.said);
        ASSERT_NE(said, nullptr) << c.what;
        EXPECT_EQ(said->a, Vector2D(194, 181)) << c.what;
        EXPECT_TRUE(engine.has(rect(190, 179, said->b.x + 2, 197, HINT_FILL, BLACK))) << c.what;
    }
    // A key, or a click, takes the line away.
    type("x");
    EXPECT_EQ(board->hint, "");
    departure("D2", 1)->assignedTrack = t2;
    t2->board[0].train = "D2";
    press(175, 150);
    type(std::string("D2") + ENTER);
    EXPECT_NE(board->hint, "");
    press(400, 300);
    EXPECT_EQ(board->hint, "");
}

// What a departure's plan takes is said: the departures it takes cars from,
// what keeps its cars (or theirs) from leaving as planned, a departure that
// has left or was cancelled made anew; cars of a departure the yard has
// sent on its way are refused. T1's 101 and 102 stand coupled (or with a
// free stretch between them), 101 at the end departures with direction 1
// leave by; D4's label before them moves them to 190-220 and 220-250.
TEST_F(YardBoardTest, EnterSaysWhatADeparturesPlanTakes) {
    struct Case {
        const char* what;
        int x;               // the car clicked: 101 at 205, 102 at 235
        const char* typed;
        uint8_t coupled, d4Sent, d5Done;
        const char* said;
        bool planned;        // the typed departure is planned on T1
    } cases[] = {
        {"the rear car of D4's unit", 235, "D1", 1, 0, 0,
         "D1 (1012AE) planned on T1 (car 102); D4 (1042AE) gives up car 102 and holds car 101 only; D1 cannot "
         "leave on its own: coupled behind car 101, it leaves with D4",
         true},
        {"the rear car of two standing apart", 235, "D1", 0, 0, 0,
         "D1 (1012AE) planned on T1 (car 102); D4 (1042AE) gives up car 102 and holds car 101 only; D1 can leave "
         "only after D4 (car 101)",
         true},
        {"the front car of D4's unit", 205, "D1", 1, 0, 0,
         "D1 (1012AE) planned on T1 (car 101); D4 (1042AE) gives up car 101 and holds car 102 only; D4 cannot "
         "leave on its own: coupled behind car 101, it leaves with D1",
         true},
        {"a departure that has left", 205, "D5", 0, 0, 1,
         "D5 (1052AE) has left already: a new D5, without time or target, is planned on T1 (car 101); the yard "
         "does not send it; D4 (1042AE) gives up car 101 and holds car 102 only; D4 can leave only after D5 "
         "(car 101)",
         true},
        {"a departure cancelled", 205, "D5", 0, 0, 2,
         "D5 (1052AE) was cancelled: a new D5, without time or target, is planned on T1 (car 101); the yard does "
         "not send it; D4 (1042AE) gives up car 101 and holds car 102 only; D4 can leave only after D5 (car 101)",
         true},
        {"cars of a departure on its way out", 235, "D1", 1, 1, 0,
         "D4 (1042AE) is on its way out with cars 101, 102: plan D1 on other cars", false},
    };
    TrafficControl::PathReservation routeOut;  // D4's, set by the yard
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (TrafficControl::YardDeparture* old : yard.departures) delete old;
        yard.departures.clear();
        t1->board[0] = fixtures::yardSlot(101, 0, "D4", 1);
        t1->board[1] = fixtures::yardSlot(102, 1, "", 1);
        t1->lastReport = {fixtures::yardSlot(101, 0), fixtures::yardSlot(102, c.coupled)};
        t1->pendingBack = 2;
        TrafficControl::YardDeparture* d4 = departure("D4", 2);
        d4->train = "1042AE";
        d4->direction = 1;
        d4->assignedTrack = t1;
        d4->sent = c.d4Sent;
        d4->route = c.d4Sent ? &routeOut : nullptr;
        TrafficControl::YardDeparture* d1 = departure("D1", 2);
        d1->train = "1012AE";
        d1->direction = 1;
        TrafficControl::YardDeparture* d5 = departure("D5", 2);
        d5->train = "1052AE";
        d5->departed = c.d5Done == 1;
        d5->cancelled = c.d5Done == 2;

        press(c.x, 150);
        type(std::string(c.typed) + ENTER);
        EXPECT_EQ(std::string(board->hint.c_str()), c.said);
        EXPECT_EQ(board->selectedTrack == nullptr, c.planned) << "a refusal keeps the form open";
        const TrafficControl::YardDeparture* typed = yard.liveDeparture(c.typed);
        ASSERT_NE(typed, nullptr);
        EXPECT_EQ(typed->assignedTrack == t1, c.planned);
        EXPECT_EQ(yard.departures.size(), c.d5Done && c.planned ? 4u : 3u) << "made anew once";
        EXPECT_EQ(d4->units, c.planned ? 1 : 2);
        EXPECT_EQ(d4->assignedTrack, t1);
        board->selectedTrack = nullptr;
    }
}

// Cars a departure's plan leaves without a departure stay on their track,
// where no route turns the track for an arrival: the line names the
// arrivals planned there, and says whether another track is free for them
// (T3 is, unless an arrival is planned onto it; T2's cars have no
// departure). D4 holds T1's 101 and 102, A7 is planned onto T1's back end.
TEST_F(YardBoardTest, EnterSaysWhereAnArrivalCannotEnter) {
    struct Case {
        const char* what;
        int x;  // the car clicked: 101 at 205, 102 at 235
        const char* typed;
        uint8_t a7Done;  // 1 arrived, 2 cancelled
        bool t3Taken;
        const char* said;
    } cases[] = {
        {"D4 on its front car", 205, "D4", 0, false,
         "D4 (1042AE) moved from T1 (cars 101, 102) to T1 (car 101); car 102 stays on T1, and A7 (1072AD), planned "
         "there, cannot enter while it stands: plan it onto a free track"},
        {"no other track free", 205, "D4", 0, true,
         "D4 (1042AE) moved from T1 (cars 101, 102) to T1 (car 101); car 102 stays on T1, and A7 (1072AD), planned "
         "there, cannot enter while it stands; no other track is free for it"},
        {"the arrival has come", 205, "D4", 1, false, "D4 (1042AE) moved from T1 (cars 101, 102) to T1 (car 101)"},
        {"the arrival cancelled", 205, "D4", 2, false, "D4 (1042AE) moved from T1 (cars 101, 102) to T1 (car 101)"},
        {"the rear car to another departure", 235, "D1", 0, false,
         "D1 (1012AE) planned on T1 (car 102); D4 (1042AE) gives up car 102 and holds car 101 only; D1 cannot "
         "leave on its own: coupled behind car 101, it leaves with D4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (TrafficControl::YardDeparture* old : yard.departures) delete old;
        yard.departures.clear();
        for (TrafficControl::YardArrival* old : yard.arrivals) delete old;
        yard.arrivals.clear();
        t1->board[0] = fixtures::yardSlot(101, 0, "D4", 1);
        t1->board[1] = fixtures::yardSlot(102, 1, "", 1);
        t1->lastReport = {fixtures::yardSlot(101, 0), fixtures::yardSlot(102, 1)};
        t1->pendingBack = 2;
        TrafficControl::YardDeparture* d4 = departure("D4", 2);
        d4->train = "1042AE";
        d4->direction = 1;
        d4->assignedTrack = t1;
        TrafficControl::YardDeparture* d1 = departure("D1", 2);
        d1->train = "1012AE";
        d1->direction = 1;
        TrafficControl::YardArrival* a7 = arrival("A7", 2);
        a7->train = "1072AD";
        a7->assignedTrack = t1;
        a7->arrived = c.a7Done == 1;
        a7->cancelled = c.a7Done == 2;
        if (c.t3Taken) arrival("A8", 2)->assignedTrack = t3;

        press(c.x, 150);
        type(std::string(c.typed) + ENTER);
        EXPECT_EQ(std::string(board->hint.c_str()), c.said);
        EXPECT_EQ(board->selectedTrack, nullptr);
    }
}

// An arrival planned again moves, and the line says from where and what
// stays on the old track; one that has arrived is made anew, and said so.
TEST_F(YardBoardTest, EnterSaysWhereAnArrivalMovedFrom) {
    t3->frontFree = 30;  // its front box at 120-150 on the row at y 350
    struct Case {
        const char* what;
        uint8_t arrived;
        int y;  // of the front box clicked: T1 150, T3 350
        const char* said;
    } cases[] = {
        {"to another track", 0, 350,
         "A7 (1072AD) moved from T1 (2 cars) to T3 (3 cars); T1 keeps its 2 planned places, without a name"},
        {"to the other end of its track", 0, 150,
         "A7 (1072AD) moved from T1 (2 cars) to T1 (3 cars); T1 keeps its 2 planned places, without a name"},
        {"after it arrived", 1, 350,
         "A7 (1072AD) has arrived already: a new A7, without time or target, is planned on T3 (3 cars); the yard "
         "does not route it in"},
    };
    const std::vector<TrafficControl::YardSlot> board1 = t1->board;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (TrafficControl::YardArrival* old : yard.arrivals) delete old;
        yard.arrivals.clear();
        t1->board = board1;
        t1->pendingBack = 2;
        t3->board.clear();
        t3->pendingFront = 0;
        TrafficControl::YardArrival* a7 = arrival("A7", 2);
        a7->train = "1072AD";
        a7->assignedTrack = t1;
        a7->arrived = c.arrived;
        press(135, c.y);
        type(std::string("A7") + TAB + "3" + ENTER);
        EXPECT_EQ(std::string(board->hint.c_str()), c.said);
        EXPECT_EQ(board->selectedTrack, nullptr);
        const TrafficControl::YardArrival* planned = yard.liveArrival("A7");
        ASSERT_NE(planned, nullptr);
        EXPECT_EQ(planned->units, 3);
        EXPECT_EQ(yard.arrivals.size(), c.arrived ? 2u : 1u);
        size_t places = 0, named = 0;
        for (const TrafficControl::YardSlot& s : t1->board) {
            places += s.vehicle == 0 ? 1 : 0;
            named += s.train == "A7" ? 1 : 0;
        }
        EXPECT_EQ(places, c.y == 150 ? 5u : 2u) << "the old places stay";
        EXPECT_EQ(named, (c.y == 150 ? 1u : 0u) + (c.arrived ? 1u : 0u)) << "the old ones named only when arrived";
        // Shown under the front box where the form stood.
        draw();
        EXPECT_NE(engine.find(c.said), nullptr);
        press(400, 300);
    }
}
