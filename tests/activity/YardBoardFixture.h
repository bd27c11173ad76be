#pragma once
// A yard board over a small yard on an 800 x 600 window. The board is 600 x
// 400, so its rectangle runs from (100, 100) to (700, 500).
//
//   T1 at (20, 50), towards the right, 400 long: row y 150, start x 120
//      front box 120-150 "25m" | 101 160-190 | 102 190-220 | label "A7" 230-260,
//      planned 260-290, planned 290-320 | back box 490-520 "40m"
//   T2 at (500, 100), towards the left: row y 200, start x 600
//      201 560-590 | 202 530-560 | label "B3" 500-530; no free ends
//   T3 at (20, 250): contents not learnt yet, draws nothing
//   T1 again at (20, 300): row y 400, the same yard track drawn twice
//   departures table (10,320)-(310,398): TL 110, TT 420, TR 410, rows at
//      444, 462, 480 (three fit: the last ends at 498)
//   arrivals table (320,320)-(590,376): TL 420, TT 420, TR 690, rows at 440,
//      458 (two fit: the last ends at 476)
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ScreenDrawLog.h"
#include "activity/YardControlScreen.h"
#include "fixtures/TempDir.h"
#include "fixtures/YardSlots.h"
#include "foundation/XMLNode.h"
#include "traffic/Yard.h"

namespace yardboard {

const uint32_t BLACK = 0xFF000000;
const uint32_t LIGHT = 0xFFDDDDDD;
const uint32_t SLOT_GREY = 0xFF999999;
const uint32_t LABEL_GREY = 0xFF666666;
const uint32_t DIMMED_FILL = 0xFFBBBBBB;
const uint32_t DIMMED_TEXT = 0xFF888888;
const uint32_t FRAME = 0xFFD8DDDD;
const uint32_t HINT_FILL = 0xFFFFF2B0;

inline double cursorOnClock() { return 0.75; }   // twice is 1: the cursor shows
inline double cursorOffClock() { return 1.25; }  // twice is 2: it does not

}  // namespace yardboard

struct YardBoardTest : ::testing::Test {
    TempDir dir;
    DrawLog engine{800, 600};
    TrafficControl::Yard yard{nullptr};
    TrafficControl::YardTrack* t1 = nullptr;
    TrafficControl::YardTrack* t2 = nullptr;
    TrafficControl::YardTrack* t3 = nullptr;
    std::unique_ptr<XMLNode> element;
    std::unique_ptr<YardControlScreen> board;

    void SetUp() override {
        using fixtures::yardSlot;
        t1 = addTrack("T1");
        t1->frontFree = 25;
        t1->backFree = 40;
        t1->board = {yardSlot(101, 0), yardSlot(102, 1), yardSlot(0, 0, "A7", 1), yardSlot(0, 1, "", 1)};
        t2 = addTrack("T2");
        t2->board = {yardSlot(201, 0, "", -1), yardSlot(202, 1, "B3", -1)};
        t3 = addTrack("T3");
        dir.writeFile("Data/Depot/Activities/yard.xml", R"(<yardfile><skin>
            <background pack="Depot" file="board.png" size="600,400"/>
            <departures min="10,320" max="310,398"/>
            <arrivals min="320,320" max="590,376"/>
            <track code="T1" position="20,50" direction="1" length="400"/>
            <track code="T2" position="500,100" direction="-1" length="300"/>
            <track code="T3" position="20,250" direction="1" length="300"/>
            <track code="GONE" position="20,350" direction="1" length="300"/>
            <track code="T1" position="20,300" direction="1" length="400"/>
          </skin></yardfile>)");
        element.reset(XMLNode::fromText("<yard pack=\"Depot\" file=\"yard.xml\"/>", false, 0));
        board.reset(new YardControlScreen(nullptr, &engine, element->children[0], &yard));
        board->clockSource = yardboard::cursorOnClock;
    }

    TrafficControl::YardTrack* addTrack(const char* code) {
        auto* t = new TrafficControl::YardTrack();
        t->code = code;
        yard.tracks[code] = t;
        return t;
    }
    TrafficControl::YardDeparture* departure(const char* code, uint8_t units) {
        auto* d = new TrafficControl::YardDeparture();
        d->code = code;
        d->units = units;
        yard.departures.push_back(d);
        return d;
    }
    TrafficControl::YardArrival* arrival(const char* code, uint8_t units) {
        auto* a = new TrafficControl::YardArrival();
        a->code = code;
        a->units = units;
        yard.arrivals.push_back(a);
        return a;
    }
    bool press(int x, int y, uint16_t button = 1) {
        return board->onMouseDown(ScreenPoint(int16_t(x), int16_t(y)), button, false, false, 0);
    }
    void type(const std::string& text) {
        for (char c : text) board->onChar((unsigned char)c);
    }
    bool wheel(int x, int y, bool up) { return press(x, y, up ? 8 : 16); }
    void draw() {
        engine.calls.clear();
        board->drawOverlay();
    }
};
