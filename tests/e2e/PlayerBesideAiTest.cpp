// "Morning Service" in player mode, unit 105 handed to the automatic driver
// (A) by the real keys: after standing on the line for half an hour; after
// its duty; and at any moment of the service in a table of hand-overs, from
// the depot (also late, after the unit's first runs are over, and so late
// that it or a unit waiting behind it can make no run any more), on the line
// and at a platform. The automatic trains wait behind it where they must,
// nothing runs into anything or past a signal at danger, and at the end of
// the service all five units, the player's too, are in the depot. In AI
// mode, E and A in a cab of 105 while the automatic drivers run it leave
// the service running.
#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>

#include "MorningService.h"

namespace {

using morning::PlayerBesideAi;
using morning::Step;

TEST_F(PlayerBesideAi, TrainsWaitBehindAUnitStoppedOnTheLineAndGoOnWhenItMoves) {
    // Out of the depot once its signal has cleared, at the first notch,
    // through Westgate once its departure hold is over, and braked to a
    // stand on the line beyond it.
    const char* const line[] = {"A1", "A2"};
    driveOutAndStopIn(line, 2);
    if (HasFatalFailure()) return;

    // Left standing for half an hour: the automatic trains leave the depot
    // and come up behind it, each waiting at its signal.
    const std::map<std::string, uint32_t> atStop = runsDone();
    runUntil(8 * 3600 + 40 * 60);
    EXPECT_EQ(cab->vehicle->speed, 0.0f) << "the unit stands";
    EXPECT_TRUE(watch->faults.empty()) << faults();
    size_t waiting = 0;
    for (const auto& entry : runsDone()) waiting += entry.second == atStop.at(entry.first) ? 1 : 0;
    EXPECT_GT(waiting, 0u) << "a train waits behind the unit";

    // The automatic driver takes the cab: the unit moves on, and within half
    // an hour every automatic timetable has done more runs.
    press(cabkeys::Ai);
    EXPECT_TRUE(cab->driver.isActive()) << "the A key hands the cab to the automatic driver";
    const std::map<std::string, uint32_t> atMove = runsDone();
    runUntil(8 * 3600 + 70 * 60);
    EXPECT_NE(cab->vehicle->speed, 0.0f) << "the unit runs";
    for (const auto& entry : runsDone())
        EXPECT_GE(entry.second, atMove.at(entry.first) + 2) << entry.first << " carries on";

    // After the player's duty the timetable's runs are automatic, the unit's
    // too: at the end of the service every unit is taken into the depot.
    size_t planned = 0, arrived = 0;
    while (system->clock < 12 * 3600 && !linewatch::arrivalsDone(system, &planned, &arrived)) step();
    EXPECT_TRUE(linewatch::arrivalsDone(system, &planned, &arrived))
        << "by " << linewatch::clockText(system->clock) << " " << arrived << " of " << planned
        << " planned arrivals were in the depot";
    for (const auto& entry : system->timetables)
        EXPECT_EQ(entry.second->currentIndex, entry.second->entries.size())
            << entry.second->code.c_str() << " ran all its runs";
    EXPECT_TRUE(watch->faults.empty()) << faults();
}

// The user's duty, driven by the automatic driver without a run of its
// own, ends when unit 105 stands in Westgate on its third run: the user goes
// to the driving cab, takes it back (A) and switches it off (Shift+E). The
// timetable's automatic driver takes the unit on at 08:18, and at the end of
// the service it goes into the depot with the others.
TEST_F(PlayerBesideAi, AfterTheDutyTheUnitIsTakenOnAndIntoTheDepot) {
    TrainCab* driving = dutyDoneAndCabTakenBack();
    ASSERT_NE(driving, nullptr);
    pressShifted(cabkeys::SwitchOn);
    EXPECT_FALSE(driving->isSwitchedOn());

    runUntil(8 * 3600 + 25 * 60);
    EXPECT_GT(system->timetables.at(String("T105"))->currentIndex, 2u) << "the automatic driver took 105 on";
    size_t planned = 0, arrived = 0;
    while (system->clock < 12 * 3600 && !linewatch::arrivalsDone(system, &planned, &arrived)) step();
    EXPECT_TRUE(linewatch::arrivalsDone(system, &planned, &arrived))
        << "by " << linewatch::clockText(system->clock) << " " << arrived << " of " << planned
        << " planned arrivals were in the depot";
    EXPECT_TRUE(watch->faults.empty()) << faults();
}

// The moment the user hands unit 105 to the automatic driver.
struct HandOver {
    enum Where {
        OffThenOn,    // A with the cab still off (refused, and the status line says why), later E and A
        FromTheDepot, // E and A on Y1
        OnTheLine,    // driven out by the keys, stopped between Westgate and Market, A
        AtWestgate,   // driven out of the depot by the keys, stopped in WG1, A
        AfterTheDuty, // the duty driven by the automatic driver, taken back in Westgate (A), then A again
    } where;
    uint32_t at;  // clock of the hand-over from the depot; 0 none
    const char* name;
};

void PrintTo(const HandOver& h, std::ostream* out) { *out << h.name; }

class HandOverAtAnyTime : public PlayerBesideAi, public ::testing::WithParamInterface<HandOver> {};

TEST_P(HandOverAtAnyTime, TheServiceEndsWithEveryUnitInTheDepot) {
    const HandOver& h = GetParam();
    switch (h.where) {
    case HandOver::OffThenOn:
        runUntil(7 * 3600 + 59 * 60 + 5);
        press(cabkeys::Ai);
        EXPECT_FALSE(cab->driver.isActive()) << "the automatic driver takes only a switched-on cab";
        EXPECT_NE(std::string(cab->getStatusText().c_str()).find("switch the cab on"), std::string::npos)
            << cab->getStatusText().c_str();
        [[fallthrough]];
    case HandOver::FromTheDepot:
        runUntil(h.at);
        press(cabkeys::SwitchOn);
        press(cabkeys::Ai);
        EXPECT_EQ(std::string(cab->getStatusText().c_str()).find("Controls off"), std::string::npos);
        break;
    case HandOver::OnTheLine: {
        const char* const line[] = {"A1", "A2"};
        driveOutAndStopIn(line, 2);
        if (HasFatalFailure()) return;
        press(cabkeys::Ai);
        break;
    }
    case HandOver::AtWestgate: {
        const char* const platform[] = {"WG1"};
        driveOutAndStopIn(platform, 1);
        if (HasFatalFailure()) return;
        press(cabkeys::Ai);
        break;
    }
    case HandOver::AfterTheDuty: {
        TrainCab* driving = dutyDoneAndCabTakenBack();
        ASSERT_NE(driving, nullptr);
        runUntil(system->clock + 5);
        press(cabkeys::Ai);
        EXPECT_TRUE(driving->driver.isActive()) << "and hands it over again";
        break;
    }
    }
    EXPECT_NE(drivingCabOfTheUnit(), nullptr) << "the automatic driver has the unit";
    std::printf("%s: handed over at %s\n", h.name, linewatch::clockText(system->clock).c_str());
    runToTheEnd();
}

// From the depot after the unit's first run is over: E and A at 08:09:30
// (after an A refused at 07:59 with the cab off) and at 08:10; 105 takes up
// its timetable at the next run it can make from Westgate, and the line
// keeps running behind it. Then the late ones:
// - 10:00: 105 runs its last runs without an order of its own and changes
//   ends in WG1 at the end; the depot's order at its other cab takes it in
//   and WG1 is free again;
// - 10:20: 105 runs; 104, waiting behind it, can make no run any more and
//   stays in the depot rather than standing in WG1;
// - 10:45: 105 itself can make no run any more: its departure is cancelled,
//   and the others go while they can and come home.
INSTANTIATE_TEST_SUITE_P(
    Rows, HandOverAtAnyTime,
    ::testing::Values(HandOver{HandOver::OffThenOn, 8 * 3600 + 9 * 60 + 30, "AOffAt0759ThenEAndAAt080930"},
                      HandOver{HandOver::FromTheDepot, 8 * 3600 + 10 * 60 + 30, "FromTheDepotAt081030"},
                      HandOver{HandOver::FromTheDepot, 8 * 3600 + 5 * 60, "FromTheDepotAt0805"},
                      HandOver{HandOver::FromTheDepot, 8 * 3600 + 10 * 60, "FromTheDepotAt0810"},
                      HandOver{HandOver::FromTheDepot, 8 * 3600 + 20 * 60, "FromTheDepotAt0820"},
                      HandOver{HandOver::FromTheDepot, 10 * 3600, "FromTheDepotAt1000"},
                      HandOver{HandOver::FromTheDepot, 10 * 3600 + 20 * 60, "FromTheDepotAt1020"},
                      HandOver{HandOver::FromTheDepot, 10 * 3600 + 45 * 60, "FromTheDepotAt1045"},
                      HandOver{HandOver::OnTheLine, 0, "OnTheLineBetweenStations"},
                      HandOver{HandOver::AtWestgate, 0, "AtWestgateAfterTheFirstLeg"},
                      HandOver{HandOver::AfterTheDuty, 0, "AfterTheWholeDuty"}),
    [](const ::testing::TestParamInfo<HandOver>& info) { return std::string(info.param.name); });

// "AI mode": the camera in unit 105's own cab, which the automatic drivers
// use like any other. E and A there while the unit runs from its other cab:
// the cab stays off (a second cab on would hold the brakes and the whole line
// would stand behind it) and the status line says why. E and A while the
// unit stands at Eastgate between runs: the cab's driver starts, and the
// order for the next run, at the other cab, takes the unit on.
class UserInAiMode : public PlayerBesideAi {
protected:
    uint8_t aiMode() const override { return 1; }
};

TEST_F(UserInAiMode, EAndAInTheUnitsCabLeaveTheServiceRunning) {
    auto runningFromTheOtherCab = [&] {
        const TrainCab* driving = drivingCabOfTheUnit();
        return driving && driving != cab && cab->vehicle->speed != 0.0f;
    };
    while (system->clock < 8 * 3600 + 40 * 60 && !runningFromTheOtherCab()) step();
    ASSERT_TRUE(runningFromTheOtherCab()) << "105 running from its other cab by 08:40";
    for (uint16_t key : {cabkeys::SwitchOn, cabkeys::Ai}) {
        press(key);
        EXPECT_FALSE(cab->isSwitchedOn());
        EXPECT_FALSE(cab->driver.isActive());
        EXPECT_EQ(std::string(cab->getStatusText().c_str()),
                  "Controls off: the automatic driver drives this train from the cab at the other end (car 2)");
    }

    auto standsAtEastgate = [&] {
        return (unitIn("EG1") || unitIn("EG2")) && cab->vehicle->speed == 0.0f && !drivingCabOfTheUnit();
    };
    while (system->clock < 9 * 3600 && !standsAtEastgate()) step();
    ASSERT_TRUE(standsAtEastgate()) << "105 between runs at Eastgate by 09:00";
    press(cabkeys::SwitchOn);
    press(cabkeys::Ai);
    ASSERT_TRUE(cab->driver.isActive()) << "E, then A with no other cab on";
    const uint32_t at = system->clock;
    while (system->clock < at + 15 * 60 && !runningFromTheOtherCab()) step();
    EXPECT_TRUE(runningFromTheOtherCab()) << "the next run taken from the other cab by "
                                          << linewatch::clockText(system->clock);
    EXPECT_FALSE(cab->isSwitchedOn()) << "the cab handed over";
    runToTheEnd();
}

}  // namespace
