// The departure holds of platform WG1 in "Morning Service".
// - The signalman's: `WG1 VVI` typed into the command field at 08:20, in
//   player mode with unit 105 handed to the automatic driver in the depot,
//   and in AI mode. For ten minutes no train leaves WG1, its exit signal
//   shows stop and the unit in it stands with its route out set; `WG1 VVO`
//   lets it go within a minute, and the service still ends with every unit
//   in the depot.
// - The timetable's: unit 105 comes out of the depot into WG1 about a minute
//   before its first run, and the depot numbers it there. Whoever drives it
//   (the automatic driver of AI mode; in player mode the user's cab handed
//   over on Y1, or while running out through the ladder), it stands at
//   "Departure held" with its route out set until its run's time, and
//   leaves then.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <ostream>
#include <string>

#include "MorningService.h"
#include "traffic/Platform.h"

namespace {

using morning::PlayerBesideAi;
using morning::Step;

class HoldWestgate1 : public PlayerBesideAi, public ::testing::WithParamInterface<uint8_t> {
protected:
    uint8_t aiMode() const override { return GetParam(); }

    void SetUp() override {
        PlayerBesideAi::SetUp();
        if (HasFatalFailure()) return;
        platform = system->findPlatform(String("WG1"));
        exit = system->findSignal(String("WG1E"));
        ASSERT_NE(platform, nullptr);
        ASSERT_NE(exit, nullptr);
    }

    // One substep; true when a train left WG1 towards the line in it.
    bool stepAndSeeADeparture() {
        step();
        bool departed = false;
        std::map<const TrafficControl::TrainRecord*, std::string> now;
        for (const TrafficControl::TrainRecord* r : system->trainRecords) {
            now[r] = r->block ? r->block->name.c_str() : "";
            auto was = blockOf.find(r);
            if (was != blockOf.end() && was->second == "WG1" && now[r] == "WGA") departed = true;
        }
        blockOf.swap(now);
        return departed;
    }
    // Whether a route out of WG1 to the line is set and not yet entered.
    bool routeOutSet() const {
        for (const TrafficControl::PathReservation* r : system->setRoutes)
            if (r->from == "WG1" && r->to == "A1" && !r->entered) return true;
        return false;
    }

    TrafficControl::Platform* platform = nullptr;
    TrafficControl::Signal* exit = nullptr;
    std::map<const TrafficControl::TrainRecord*, std::string> blockOf;
};

TEST_P(HoldWestgate1, VviHoldsEveryDepartureForTenMinutesAndVvoLetsTheNextGo) {
    if (aiMode() == 0) {
        // The user's unit goes out with the others: E and A on Y1.
        runUntil(8 * 3600 + 90);
        press(cabkeys::SwitchOn);
        press(cabkeys::Ai);
        ASSERT_TRUE(cab->driver.isActive());
    }
    runUntil(8 * 3600 + 20 * 60);
    command("WG1 VVI");
    EXPECT_EQ(platform->departureAllowed, 0);

    // Held: nothing leaves WG1, its exit signal stays at stop, and a unit
    // stands in it with its route out set that it would otherwise take.
    float heldFor = 0.0f;
    size_t departures = 0, notAtStop = 0;
    while (system->clock < 8 * 3600 + 30 * 60) {
        if (stepAndSeeADeparture()) {
            ++departures;
            ADD_FAILURE() << "a train left WG1 at " << linewatch::clockText(system->clock) << "\n" << lineState();
        }
        if (exit->signalCode() > 0 && notAtStop++ == 0)
            ADD_FAILURE() << "WG1E shows " << exit->signalCode() << " at " << linewatch::clockText(system->clock);
        const bool held = exit->currentState && exit->currentState->name == "Departure held";
        if (held && routeOutSet() && system->findBlock(String("WG1"))->firstTrain()) heldFor += Step;
    }
    EXPECT_EQ(departures, 0u);
    EXPECT_EQ(notAtStop, 0u);
    EXPECT_GE(heldFor, 60.0f) << "a unit stood in WG1 with its route out set, WG1E showing \"Departure held\"\n"
                              << lineState();
    ASSERT_TRUE(routeOutSet()) << "a unit waits in WG1 at the end of the hold\n" << lineState();

    // Released: the unit goes within a minute.
    command("WG1 VVO");
    EXPECT_EQ(platform->departureAllowed, 1);
    const uint32_t released = system->clock;
    bool departed = false;
    while (!departed && system->clock < released + 60) departed = stepAndSeeADeparture();
    EXPECT_TRUE(departed) << "a train left WG1 within a minute of VVO\n" << lineState();

    // The trains held came late, made it up at the termini and left out no
    // run; every unit comes home.
    runToTheEnd();
}

INSTANTIATE_TEST_SUITE_P(Modes, HoldWestgate1, ::testing::Values(uint8_t(0), uint8_t(1)),
                         [](const ::testing::TestParamInfo<uint8_t>& info) {
                             return std::string(info.param ? "AiMode" : "PlayerMode");
                         });

// How unit 105 comes out of the depot into WG1.
struct EarlyArrival {
    enum How {
        AiMode,         // the automatic driver of AI mode
        HandedOverOnY1, // player mode: E and A on Y1 once its signal has cleared
        HandedOverRunning, // player mode: E, F, the handle to 4, and 12 s later, in the ladder, E and A
    } how;
    const char* name;
};

void PrintTo(const EarlyArrival& e, std::ostream* out) { *out << e.name; }

class EarlyInWestgate1 : public PlayerBesideAi, public ::testing::WithParamInterface<EarlyArrival> {
protected:
    uint8_t aiMode() const override { return GetParam().how == EarlyArrival::AiMode ? 1 : 0; }
};

TEST_P(EarlyInWestgate1, TheUnitNumberedThereWaitsForItsRunsTime) {
    const uint32_t handOver = 8 * 3600 + 80;
    switch (GetParam().how) {
    case EarlyArrival::AiMode:
        break;
    case EarlyArrival::HandedOverOnY1:
        runUntil(handOver);
        press(cabkeys::SwitchOn);
        press(cabkeys::Ai);
        ASSERT_TRUE(cab->driver.isActive());
        break;
    case EarlyArrival::HandedOverRunning:
        runUntil(handOver);
        press(cabkeys::SwitchOn);
        press(cabkeys::Forward);
        moveHandleTo(4);
        runUntil(system->clock + 12);
        ASSERT_NE(cab->vehicle->speed, 0.0f) << "105 runs out of the depot";
        press(cabkeys::SwitchOn);
        press(cabkeys::Ai);
        ASSERT_NE(drivingCabOfTheUnit(), nullptr);
        break;
    }
    const TrafficControl::TimetableEntry* first = system->timetables.at(String("T105"))->entries.front();
    const uint32_t runTime = first->time;
    const TrafficControl::Signal* exit = system->findSignal(String("WG1E"));
    ASSERT_NE(exit, nullptr);

    // Until it leaves WG1: when it came to a stand there, and whether the
    // exit signal showed anything but "Departure held" before the run's time.
    uint32_t stood = 0, left = 0;
    std::string shown;
    while (!left && system->clock < runTime + 60) {
        step();
        const TrafficControl::TrainRecord* unit = unitRecord();
        const bool inWestgate = unit && unit->block && unit->block->name == "WG1";
        if (inWestgate && !stood && cab->vehicle->speed == 0.0f) stood = system->clock;
        if (stood && !inWestgate) left = system->clock;
        if (stood && !left && system->clock < runTime && shown.empty() &&
            !(exit->currentState && exit->currentState->name == "Departure held"))
            shown = std::string(exit->currentState ? exit->currentState->name.c_str() : "nothing") + " at " +
                    linewatch::clockText(system->clock);
    }
    std::printf("%s: stood in WG1 at %s, left at %s\n", GetParam().name, linewatch::clockText(stood).c_str(),
                linewatch::clockText(left).c_str());
    ASSERT_NE(stood, 0u) << "105 stood in WG1\n" << lineState();
    EXPECT_LT(stood + 30, runTime) << "105 came into WG1 more than 30 s before its run";
    EXPECT_EQ(first->trainCode, unitRecord()->code) << "the depot numbered it for its first run";
    EXPECT_EQ(shown, "") << "WG1E showed only \"Departure held\" while 105 waited";
    ASSERT_NE(left, 0u) << "105 left WG1 within a minute of its run's time\n" << lineState();
    EXPECT_GE(left, runTime) << "105 left WG1 at " << linewatch::clockText(left) << ", its run "
                             << first->trainCode.c_str() << " at " << linewatch::clockText(runTime);
    EXPECT_TRUE(watch->faults.empty()) << faults();
}

INSTANTIATE_TEST_SUITE_P(Rows, EarlyInWestgate1,
                         ::testing::Values(EarlyArrival{EarlyArrival::AiMode, "AiMode"},
                                           EarlyArrival{EarlyArrival::HandedOverOnY1, "HandedOverOnY1At080120"},
                                           EarlyArrival{EarlyArrival::HandedOverRunning,
                                                        "HandedOverRunningInTheLadder"}),
                         [](const ::testing::TestParamInfo<EarlyArrival>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
