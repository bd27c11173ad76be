// "Morning Service" in player mode: unit 105 driven by a user's hands out
// of the depot to Westgate, the first leg of its duty, where the depot
// numbers it (1052AE), then brought home to its depot track Y1 by the
// command field (`WG1 Y1 RWI`) long before its arrival A5 is due. The unit
// carries its service's number, so its cars fill A5's planned places on the
// board as they come onto Y1, and A5 is "Arrived" from then on, never
// "Cancelled"; the four other units run their timetables and come home.
// Before, the cars stood beside the planned places for good and A5 stayed
// open, neither arrived nor cancelled.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "HandsFixture.h"

namespace {

using hands::Goal;
using TrafficControl::YardArrival;

class BroughtHomeEarly : public hands::HandsFixture {
protected:
    const YardArrival* a5 = nullptr;

    const YardArrival* arrival(const char* code) const {
        for (const TrafficControl::Yard* y : system->yards)
            for (const YardArrival* a : y->arrivals)
                if (a->code == code) return a;
        return nullptr;
    }
    // The board of a track as the yard board shows it: a planned place as
    // its run's code (or "+" for the rest of it), a car as its number.
    std::string board(const char* track) const {
        std::string out;
        for (const TrafficControl::YardSlot& s : system->yards.front()->findTrack(track)->board) {
            if (!out.empty()) out += " ";
            out += s.side && !s.vehicle ? (s.train.empty() ? std::string("+") : std::string(s.train.c_str()))
                                        : std::to_string(s.vehicle);
        }
        return out;
    }
    bool routed(const char* from, const char* to) const {
        for (const TrafficControl::PathReservation* r : system->setRoutes)
            if (r->from == from && r->to == to) return true;
        return false;
    }
    // A route typed into the command field, typed again every five seconds
    // until it is set (the ladder free).
    void routeWhenFree(const char* from, const char* to) {
        for (uint32_t until = system->clock + 10 * 60; system->clock < until && !routed(from, to);) {
            command(std::string(from) + " " + to + " RWI");
            user->standUntil(system->clock + 5);
        }
        ASSERT_TRUE(routed(from, to)) << lineState();
    }
    // Out of the depot to the marker in WG1 when the depot's route clears;
    // then home again: ends changed, the route set by the command field,
    // driven into Y1 up to the depot's stop marker there.
    void outAndHomeAgain() {
        user->standUntil(8 * 3600 + 90);
        user->switchOn();
        ASSERT_TRUE(user->driveTo(Goal{Goal::Marker, "WG1", 0.0f}, 8 * 3600 + 10 * 60)) << lineState();
        const TrafficControl::TrainRecord* unit = unitRecord();
        ASSERT_TRUE(unit && unitIn("WG1")) << lineState();
        EXPECT_STREQ(unit->code.c_str(), "1052AE") << "numbered by the depot";
        a5 = arrival("A5");
        ASSERT_NE(a5, nullptr);
        ASSERT_GT(a5->time, system->clock + 3600) << "A5 is due at the end of the service";
        EXPECT_EQ(board("Y1"), "+ A5");
        ASSERT_TRUE(user->changeEnds());
        routeWhenFree("WG1", "Y1");
        user->ready();
        ASSERT_TRUE(user->driveTo(Goal{Goal::Marker, "Y1", 0.0f}, system->clock + 10 * 60)) << lineState();
        ASSERT_TRUE(unitIn("Y1")) << lineState();
        const uint32_t home = system->clock;
        while (system->clock < home + 15 && !a5->arrived) step();
        std::printf("home at %s\n", linewatch::clockText(home).c_str());
    }

    // The service runs on and ends with every unit in the depot, A5
    // "Arrived" all along with 105's cars on Y1.
    void staysHomeToTheEnd() {
        size_t planned = 0, arrived = 0, cancelled = 0;
        while (system->clock < 12 * 3600 && !linewatch::arrivalsDone(system, &planned, &arrived, &cancelled)) {
            step();
            ASSERT_TRUE(a5->arrived) << "A5 open again at " << linewatch::clockText(system->clock) << ", board "
                                     << board("Y1");
        }
        EXPECT_EQ(arrived, 5u) << lineState();
        EXPECT_EQ(cancelled, 0u);
        EXPECT_FALSE(a5->cancelled);
        EXPECT_EQ(board("Y1"), "1 2");
        for (const TrafficControl::TrainRecord* r : system->trainRecords)
            EXPECT_TRUE(r->block && std::string(r->block->name.c_str()).rfind("Y", 0) == 0 &&
                        r->block->name.length == 2)
                << r->code.c_str() << " stands in " << (r->block ? r->block->name.c_str() : "no block");
        EXPECT_TRUE(watch->faults.empty()) << faults();
    }
};

TEST_F(BroughtHomeEarly, AUnitCarryingItsNumberFillsItsArrivalsPlacesWhenItComes) {
    outAndHomeAgain();
    if (HasFatalFailure()) return;
    EXPECT_TRUE(a5->arrived) << "A5 arrived as the cars came onto Y1; board " << board("Y1");
    EXPECT_EQ(board("Y1"), "1 2");
    user->switchOff();
    staysHomeToTheEnd();
}

// Home early, the unit renumbered where it stands (`1052AE 1099AE TWZ`):
// its cars stay on Y1, and A5 with them. Before, A5 was open again as soon
// as the record on Y1 no longer carried 105's number, and turned
// "Cancelled" once 105's runs were over.
TEST_F(BroughtHomeEarly, RenumberedWhereItStandsItStaysHome) {
    outAndHomeAgain();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(a5->arrived);
    user->switchOff();
    command("1052AE 1099AE TWZ");
    bool renumbered = false;
    for (const TrafficControl::TrainRecord* r : system->trainRecords)
        renumbered = renumbered || (r->code == "1099AE" && r->block && r->block->name == "Y1");
    ASSERT_TRUE(renumbered) << lineState();
    ASSERT_EQ(unitRecord(), nullptr) << "no record carries 105's number any more";
    staysHomeToTheEnd();
}

// The same unit taken out again before its arrival is due (`Y1 WG1 RWI`,
// driven to WG1, A): at the end of the service the depot takes it in, A5
// open again to it.
TEST_F(BroughtHomeEarly, TakenOutAgainItIsTakenInAtTheEndOfTheService) {
    outAndHomeAgain();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(a5->arrived);
    ASSERT_TRUE(user->changeEnds());
    routeWhenFree("Y1", "WG1");
    user->ready();
    ASSERT_TRUE(user->driveTo(Goal{Goal::Marker, "WG1", 0.0f}, system->clock + 20 * 60)) << lineState();
    user->ai();
    runToTheEnd(true);
}

}  // namespace
