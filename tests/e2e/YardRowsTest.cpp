// "Morning Service" in AI mode with two corners of the depot that the
// sample's own numbers avoid, run to the last arrival in the depot:
// - unit 104 (cars 9 and 10) stands on Y2 in front of unit 101, planned for a
//   departure whose only run is over before the depot opens (104's own runs
//   and arrival are left out); that departure is cancelled, and 101's
//   departure, planned on the unit behind, goes at its time with the unit in
//   front, which comes home on Y5, while the unit planned for it stays;
// - unit 103's arrival is numbered 1032AE, another destination than its
//   final run's (1032AD): the unit is taken in from WG1 all the same;
// and two the user makes on the yard board before the depot sends anything:
// - D1 planned on car 10, the rear car of 104 on Y5 (seen from the ladder):
//   the board names D4, which holds car 9 only, and says that car 10,
//   coupled behind it, leaves with D4, and that cars 3 and 4 stay on Y2,
//   where A1 cannot enter; 104 leaves whole as 1042AE, and D1, none of whose
//   runs left, is not departed;
// - D4 planned on car 9 alone: the board says that car 10 stays on Y5, where
//   A4 cannot enter, and A4 waits in WG1;
// and one the activity makes:
// - D4 for car 9 alone, car 10 planned for no departure: 104 splits on Y5,
//   car 9 leaves and runs 104's first run, car 10 stays on Y5, and the route
//   across the ladder is released.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "MorningService.h"
#include "activity/YardControlScreen.h"
#include "foundation/DataFiles.h"
#include "train/Train.h"
#include "train/TrainCab.h"
#include "train/TrainDriver.h"

namespace {

using TrafficControl::YardArrival;
using TrafficControl::YardDeparture;

// Replaces the one place of `from` in the text; false when it is not there
// exactly once.
bool replaceOnce(std::string& text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    if (at == std::string::npos || text.find(from, at + 1) != std::string::npos) return false;
    text.replace(at, from.size(), to);
    return true;
}

// "Morning Service" in AI mode, with what the depot's rows look at.
class DepotRow : public morning::PlayerBesideAi {
protected:
    uint8_t aiMode() const override { return 1; }

    // The vehicles of a track's last report, from its exit end.
    std::string vehiclesOn(const char* track) const {
        std::string out;
        for (const TrafficControl::YardSlot& s : system->yards.front()->findTrack(track)->lastReport)
            out += (out.empty() ? "" : " ") + std::to_string(s.vehicle);
        return out;
    }
    Train* vehicle(uint16_t number) const {
        for (Train* t : session.vehicles())
            if (t->number == number) return t;
        return nullptr;
    }
    // Waits for the yard's own plan of D4 on 104 (cars 9 and 10) at 07:59:30.
    const YardDeparture* d4PlannedWhole() {
        TrafficControl::Yard* yard = system->yards.front();
        const YardDeparture* d4 = nullptr;
        while (system->clock < 8 * 3600 && !(d4 && yard->plannedCars(*d4).size() == 2)) {
            step();
            d4 = yard->findDeparture("D4");
        }
        return d4 && d4->assignedTrack ? d4 : nullptr;
    }
    // On the yard board: a click on a car of Y5, the departure's code and
    // Enter. The board's message line.
    std::string planOnY5(int16_t car, const std::string& code) {
        YardControlScreen* board = mode->yardBoards.front();
        mode->showYardBoard(0);
        const BoardTrack* y5 = nullptr;
        for (const BoardTrack& t : board->tracks)
            if (t.track->code == "Y5") y5 = &t;
        EXPECT_NE(y5, nullptr);
        if (!y5) return "";
        for (const YardControlScreen::RowBox& b : board->rowOf(*y5))
            if (b.kind == YardControlScreen::RowBox::Slot && y5->track->board[b.slot].vehicle == car)
                mode->onMouseDown(ScreenPoint(int16_t((b.x0 + b.x1) / 2), int16_t(board->top() + y5->position.y)), 1,
                                  false, false, 0);
        for (char c : code + "\r") mode->onChar(c);
        const std::string said = board->hint.c_str();
        mode->hideYardBoard();
        return said;
    }
    // The vehicles of the consist a vehicle is in.
    std::vector<uint16_t> unitOf(uint16_t number) const {
        std::vector<uint16_t> out;
        Train* v = vehicle(number);
        if (!v || !v->getConsist()) return out;
        for (const ConsistMember* m : v->getConsist()->members) out.push_back(m->vehicle->number);
        return out;
    }
};

class DepotCorners : public DepotRow {
protected:
    void SetUp() override {
        std::string printed;
        ASSERT_TRUE(makeSampleWithTool(dir.path() + "/work", &printed)) << printed;
        const std::string file = "Data/Sample/Activities/Morning Service.act";
        std::string text = dir.readFile(file);
        ASSERT_FALSE(text.empty());
        auto find = [&](const char* pattern) {
            std::smatch found;
            EXPECT_TRUE(std::regex_search(text, found, std::regex(pattern))) << pattern;
            return found.empty() ? std::string("\x01") : found.str();
        };
        auto edit = [&](std::string in, const std::string& from, const std::string& to) {
            EXPECT_TRUE(replaceOnce(in, from, to)) << from;
            return in;
        };

        // Unit 104 on Y2 in front of 101, whose unit stands 45 m further in
        // (still within the reach of the track's marker).
        const std::string y2 = find("  <consist start=\"Y2\" position=\"0\">\n[\\s\\S]*?</consist>\n");
        const std::string y5 = find("  <consist start=\"Y5\" position=\"0\">\n[\\s\\S]*?</consist>\n");
        text = edit(text, y5, "");
        text = edit(text, y2, edit(y5, "\"Y5\"", "\"Y2\"") + edit(y2, "position=\"0\"", "position=\"45\""));
        // Its departure at 08:00 for a run that ended at 07:50.
        text = edit(text, find("    <train code=\"T104\">.*</train>\n"),
                    "    <train code=\"T199\"><duty code=\"199-1\" number=\"1992AE\" route=\"EAST\" "
                    "time=\"07:40:00\" ai=\"true\"/></train>\n");
        const std::string d4 = find("      <depart [^\n]*code=\"D4\"[^\n]*\n");
        std::string dx = edit(edit(edit(d4, "code=\"D4\"", "code=\"DX\""), "train=\"1042AE\"", "train=\"1992AE\""),
                              "track=\"Y5\"", "track=\"Y2\"");
        text = edit(text, d4, std::regex_replace(dx, std::regex("time=\"[0-9:]+\""), "time=\"08:00:00\""));
        text = edit(text, find("      <arrive [^\n]*code=\"A4\"[^\n]*\n"), "");
        // 101 comes home on the track left free.
        const std::string a1 = find("      <arrive [^\n]*code=\"A1\"[^\n]*\n");
        text = edit(text, a1, edit(a1, "track=\"Y2\"", "track=\"Y5\""));
        text = edit(text, "code=\"A3\" train=\"1032AD\"", "code=\"A3\" train=\"1032AE\"");
        ASSERT_FALSE(HasFailure());
        dir.writeFile(file, text);
        resetPackIndex();

        loadService();
    }

    const YardDeparture* departure(const char* code) const {
        for (const TrafficControl::Yard* y : system->yards)
            for (const YardDeparture* d : y->departures)
                if (d->code == code) return d;
        return nullptr;
    }
    const YardArrival* arrival(const char* code) const {
        for (const TrafficControl::Yard* y : system->yards)
            for (const YardArrival* a : y->arrivals)
                if (a->code == code) return a;
        return nullptr;
    }
};

TEST_F(DepotCorners, TheUnitBehindACancelledOneAndAnArrivalForAnotherDestination) {
    Train* front = vehicle(9);
    ASSERT_NE(front, nullptr);
    auto runs101 = [&] {
        for (const TrainCab* k : front->cabs)
            if (k->driver.order && std::string(k->driver.order->name.c_str()).rfind("T101/", 0) == 0) return true;
        return false;
    };
    while (system->clock < 8 * 3600 + 10 * 60 && !runs101()) step();
    EXPECT_TRUE(runs101()) << "the unit in front runs 101's runs; " << lineState();
    const YardDeparture* dx = departure("DX");
    const YardDeparture* d1 = departure("D1");
    ASSERT_TRUE(dx && d1);
    EXPECT_TRUE(dx->cancelled);
    EXPECT_TRUE(d1->departed && !d1->cancelled) << "101's departure went at its time";

    runToTheEnd();
    const YardArrival* a3 = arrival("A3");
    ASSERT_NE(a3, nullptr);
    EXPECT_TRUE(a3->arrived && !a3->cancelled) << "103 taken in, its final run for another destination";
    // The unit planned for 101 stayed on Y2; the one that ran 101 came home on Y5.
    EXPECT_EQ(vehiclesOn("Y2"), "3 4");
    EXPECT_EQ(vehiclesOn("Y5"), "9 10");
}

class RearCarPlannedForD1 : public DepotRow {};

TEST_F(RearCarPlannedForD1, TheUnitLeavesWholeForD4AndD1IsNotDeparted) {
    TrafficControl::Yard* yard = system->yards.front();
    const YardDeparture* d4 = d4PlannedWhole();
    ASSERT_NE(d4, nullptr) << lineState();
    ASSERT_EQ(yard->plannedCars(*d4), (std::vector<int16_t>{9, 10}));

    // The board: a click on car 10 of Y5, D1, Enter.
    EXPECT_EQ(planOnY5(10, "D1"),
              "D1 (1012AE) moved from Y2 (cars 3, 4) to Y5 (car 10); D4 (1042AE) gives up car 10 and holds car 9 "
              "only; D1 cannot leave on its own: coupled behind car 9, it leaves with D4; cars 3, 4 stay on Y2, and "
              "A1 (1012AD), planned there, cannot enter while they stand; no other track is free for it");
    const YardDeparture* d1 = yard->liveDeparture("D1");
    ASSERT_NE(d1, nullptr);
    EXPECT_EQ(d1->assignedTrack, yard->findTrack("Y5"));
    EXPECT_EQ(d4->units, 1);

    // 104 leaves whole at D4's time and runs 104's runs as 1042AE, car 10
    // with it; D1 is not departed, and is free to be planned again.
    auto runs104 = [&] {
        for (const TrainCab* k : vehicle(10)->getConsist()->cabs)
            if (k->driver.isActive() && k->driver.order &&
                std::string(k->driver.order->name.c_str()).rfind("T104/", 0) == 0)
                return true;
        return false;
    };
    while (system->clock < 8 * 3600 + 30 * 60 && !runs104()) {
        step();
        ASSERT_FALSE(d1->departed) << lineState();
    }
    ASSERT_TRUE(runs104()) << lineState();
    EXPECT_EQ(unitOf(10), (std::vector<uint16_t>{9, 10}));
    EXPECT_TRUE(d4->departed);
    EXPECT_EQ(d4->units, 2) << "its row counts the cars it took";
    EXPECT_FALSE(d1->departed);
    EXPECT_EQ(d1->assignedTrack, nullptr);
}

// D4 for car 9 alone, the car of unit 104 nearest the ladder. The push that
// clears the two cars apart moves car 10's last wheelset back onto the piece
// before; listed still on the one car 9 stands on, it hid Y5E's joint from
// car 9's protection, which then read no code: car 9 stood there for good.
class OneCarOf104ForD4 : public DepotRow {
protected:
    void editSample() override {
        const std::string file = "Data/Sample/Activities/Morning Service.act";
        std::string text = dir.readFile(file);
        ASSERT_TRUE(replaceOnce(text, "code=\"D4\" train=\"1042AE\" direction=\"1\" ai=\"true\" units=\"2\"",
                                "code=\"D4\" train=\"1042AE\" direction=\"1\" ai=\"true\" units=\"1\""));
        dir.writeFile(file, text);
        resetPackIndex();
    }
    bool routeFrom(const char* block) const {
        for (const TrafficControl::PathReservation* r : system->setRoutes)
            if (r->from == block) return true;
        return false;
    }
};

TEST_F(OneCarOf104ForD4, TheCarLeavesAloneRunsItsRunAndTheOtherStaysOnItsTrack) {
    TrafficControl::Yard* yard = system->yards.front();
    const YardDeparture* d4 = nullptr;
    while (system->clock < 8 * 3600 && !(d4 && d4->assignedTrack)) {
        step();
        d4 = yard->findDeparture("D4");
    }
    ASSERT_TRUE(d4 && d4->assignedTrack) << lineState();
    EXPECT_EQ(yard->plannedCars(*d4), (std::vector<int16_t>{9}));

    // D4 goes at 08:12:30, 104's first run (1042AE) at 08:15 from WG1.
    const TrafficControl::Timetable* t104 = system->timetables.at(String("T104"));
    Train* car10 = vehicle(10);
    ASSERT_NE(car10, nullptr);
    while (system->clock < 8 * 3600 + 40 * 60 && t104->currentIndex < 1) {
        step();
        ASSERT_EQ(car10->speed, 0.0f) << "car 10 stays where it stands; " << lineState();
    }
    EXPECT_GE(t104->currentIndex, 1u) << "car 9 ran 104's first run; " << lineState();
    EXPECT_TRUE(watch->ran.count(t104->entries.front()));
    EXPECT_EQ(unitOf(9), (std::vector<uint16_t>{9}));
    EXPECT_EQ(unitOf(10), (std::vector<uint16_t>{10}));
    EXPECT_TRUE(d4->departed);
    EXPECT_EQ(d4->units, 1);
    EXPECT_EQ(vehiclesOn("Y5"), "10");
    for (const TrainCab* k : car10->cabs) EXPECT_FALSE(k->isSwitchedOn() || k->driver.isActive());
    EXPECT_FALSE(routeFrom("Y5")) << "the route across the ladder is released; " << lineState();
    EXPECT_TRUE(watch->faults.empty()) << faults();
}

// D4 planned on the board on car 9 alone: car 10 stays on Y5, where A4 is
// planned, and no route turns a track with a vehicle on it. The board says
// so when the plan is made; A4 waits in WG1.
class CarKeptWhereItsUnitArrives : public DepotRow {};

TEST_F(CarKeptWhereItsUnitArrives, TheBoardSaysTheArrivalCannotEnter) {
    TrafficControl::Yard* yard = system->yards.front();
    const YardDeparture* d4 = d4PlannedWhole();
    ASSERT_NE(d4, nullptr) << lineState();
    EXPECT_EQ(planOnY5(9, "D4"),
              "D4 (1042AE) moved from Y5 (cars 9, 10) to Y5 (car 9); car 10 stays on Y5, and A4 (1042AD), planned "
              "there, cannot enter while it stands; no other track is free for it");
    EXPECT_EQ(yard->plannedCars(*d4), (std::vector<int16_t>{9}));

    // As said: A4, due at 10:27, stands in WG1 and is not taken in.
    const YardArrival* a4 = yard->liveArrival("A4");
    ASSERT_NE(a4, nullptr);
    runUntil(10 * 3600 + 35 * 60);
    EXPECT_FALSE(a4->arrived);
    EXPECT_EQ(vehiclesOn("Y5"), "10");
    const TrafficControl::Block* wg1 = system->findBlock("WG1");
    ASSERT_NE(wg1, nullptr);
    const TrafficControl::TrainRecord* in = wg1->firstTrain();
    EXPECT_TRUE(in && in->matchesCode("1042AD")) << lineState();
}

}  // namespace
