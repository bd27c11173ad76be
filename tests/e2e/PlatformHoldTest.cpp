// The departure holds of platform WG1 in "Morning Service".
// - The signalman's: `WG1 VVI` typed into the command field at 08:20, in
//   player mode with unit 105 handed to the automatic driver in the depot,
//   and in AI mode. For ten minutes no train leaves WG1, its exit signal
//   shows stop and the unit in it stands with its route out set; `WG1 VVO`
//   lets it go within a minute, and the service still ends with every unit
//   in the depot.
// - The timetable's: unit 105 comes out of the depot into WG1 about a minute
//   before its first run, and the depot numbers it there. Under the
//   automatic driver (of AI mode; in player mode the user's cab handed over
//   on Y1, or while running out through the ladder) it runs in up to the
//   stop marker; standing there, it is held at "Departure held" until its
//   run's time and leaves within 15 s of it. Driven by hand, to the marker
//   or on to Market without a stop, it finds WG1E falling to "Departure
//   held" as it comes in, stands short of it and leaves when it clears at
//   its run's time; handed to the automatic driver while it stands held
//   there, it stops where it stands (the doors are released on the
//   platform's side) and leaves within 15 s of that time, without drawing
//   up to the marker and dwelling there first.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <list>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "HandsFixture.h"
#include "track/TerrainTrackObject.h"
#include "track/TrackObjectKind.h"
#include "track/TrackSearch.h"
#include "traffic/Platform.h"
#include "train/TrainDoor.h"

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

// AI mode: as 105 moves off from WG1 on its first run the user takes its cab
// (A), brings it to 15 km/h by hand and hands it back (A): the automatic
// driver carries on out of Westgate without a stand (it braked to a stand
// and dwelt there again when it had drawn up after the hold).
class HandedBackLeaving : public hands::HandsFixture {
protected:
    uint8_t aiMode() const override { return 1; }
};

TEST_F(HandedBackLeaving, TheDriverCarriesOnTheRunOut) {
    TrainCab* driving = nullptr;
    while (system->clock < 8 * 3600 + 10 * 60) {
        step();
        driving = drivingCabOfTheUnit();
        if (system->clock >= 8 * 3600 + 3 * 60 && driving && unitIn("WG1") && driving->vehicle->speed != 0.0f) break;
    }
    ASSERT_TRUE(driving && unitIn("WG1") && driving->vehicle->speed != 0.0f) << "105 moves off\n" << lineState();
    ASSERT_TRUE(user->takeCab(driving));
    user->takeBack();
    ASSERT_FALSE(driving->isDriverActive());
    user->handleTo(4);
    while (std::fabs(driving->vehicle->speed) * 3.6f < 15.0f && system->clock < 8 * 3600 + 10 * 60) step();
    user->ai();
    ASSERT_TRUE(driving->isDriverActive());
    std::string stood;
    while (stood.empty() && (unitIn("WG1") || unitIn("WGA"))) {
        step();
        if (driving->vehicle->speed == 0.0f) stood = linewatch::clockText(system->clock);
    }
    EXPECT_EQ(stood, "") << "a stand before 105 left Westgate\n" << lineState();
}

// How unit 105 comes out of the depot into WG1.
struct EarlyArrival {
    enum How {
        AiMode,         // the automatic driver of AI mode
        HandedOverOnY1, // player mode: E and A on Y1 once its signal has cleared
        HandedOverRunning, // player mode: E, F, the handle to 4, and 12 s later, in the ladder, E and A
        ByHand,         // player mode: driven by hand to the marker from 08:01:30, then on to Market at once
        ThroughByHand,  // player mode: driven by hand from 08:01:30 to Market, with no stop of its own in WG1
        HeldThenHandedOver, // player mode: driven by hand from 08:01:30, held in WG1, and E and A there
    } how;
    const char* name;

    // Comes into WG1 under the automatic driver.
    bool automatic() const { return how != ByHand && how != ThroughByHand && how != HeldThenHandedOver; }
    // Leaves WG1 under the automatic driver.
    bool leavesAutomatically() const { return how != ByHand && how != ThroughByHand; }
};

void PrintTo(const EarlyArrival& e, std::ostream* out) { *out << e.name; }

class EarlyInWestgate1 : public hands::HandsFixture, public ::testing::WithParamInterface<EarlyArrival> {
protected:
    uint8_t aiMode() const override { return GetParam().how == EarlyArrival::AiMode ? 1 : 0; }

    void SetUp() override {
        hands::HandsFixture::SetUp();
        if (HasFatalFailure()) return;
        exit = system->findSignal(String("WG1E"));
        ASSERT_NE(exit, nullptr);
        runTime = system->timetables.at(String("T105"))->entries.front()->time;
    }
    // Every substep until 105 has left WG1: when it first stood there, how
    // far short of WG1E and what WG1E showed then, when it left, and what
    // WG1E showed other than "Departure held" from 2 s after the stand (the
    // signal's next tick) to the run's time.
    void afterStep() override {
        hands::HandsFixture::afterStep();
        if (left || !exit) return;
        const TrafficControl::TrainRecord* unit = unitRecord();
        const bool inWestgate = unit && unit->block && unit->block->name == "WG1";
        if (inWestgate && !stood && cab->vehicle->speed == 0.0f) {
            stood = system->clock;
            short_ = toExit();
            shownAtStand = exit->currentState ? exit->currentState->name.c_str() : "nothing";
            withinAtStand = withinThePlatform();
        }
        if (stood && !inWestgate) left = system->clock;
        if (handedOver && !left && !released) released = doorsReleased();
        if (stood && !left && system->clock >= stood + 2 && system->clock < runTime && shown.empty() &&
            !(exit->currentState && exit->currentState->name == "Departure held"))
            shown = std::string(exit->currentState ? exit->currentState->name.c_str() : "nothing") + " at " +
                    linewatch::clockText(system->clock);
        // Standing at the marker while held, the automatic driver's cab
        // shows no power on its status line (it crept up with the handle
        // at 4 when it stood short).
        TrainCab* driving = drivingCabOfTheUnit();
        if (stood && !left && system->clock < runTime && driving && driving->powerNotch > 0 && powered.empty())
            powered = std::string(driving->getStatusText().c_str()) + " at " + linewatch::clockText(system->clock);
    }
    // Metres from the unit's end nearer WG1E to the joint it is read at.
    float toExit() const {
        float nearest = hands::Inf;
        for (const ConsistMember* m : cab->vehicle->getConsist()->members)
            for (const TrainCoupler* c : m->vehicle->couplers)
                for (int8_t side : {int8_t(1), int8_t(-1)}) {
                    float at = 0.0f;
                    if (c && linewatch::signalAhead(c->trackPosition, side, &at) == exit) nearest = std::min(nearest, at);
                }
        return nearest;
    }

    // Whether a door of the unit is released or open.
    bool doorsReleased() const {
        for (const ConsistMember* m : cab->vehicle->getConsist()->members)
            for (const std::list<TrainDoor*>* side : {&m->vehicle->leftDoors, &m->vehicle->rightDoors})
                for (const TrainDoor* d : *side)
                    if (d->state != TRAINDOOR_LOCKED) return true;
        return false;
    }

    // Whether the whole unit stands between WG1's two stop markers (the
    // sample sets each 1 m inside its end of the platform): each end of it
    // has one on either side.
    bool withinThePlatform() const {
        for (const ConsistMember* m : cab->vehicle->getConsist()->members)
            for (const TrainCoupler* c : m->vehicle->couplers) {
                if (!c || c->coupledVehicle) continue;
                for (int8_t side : {int8_t(1), int8_t(-1)}) {
                    TrackSearchFilter filter;
                    filter.insert(TrackSearchQuery::objects(Scene::TrackObjectKinds::PlatformStop, 150.0f, 0, 1));
                    std::vector<TrackSearchResult> results;
                    c->trackPosition.search(side, filter, results);
                    const bool seen = std::any_of(results.begin(), results.end(), [](const TrackSearchResult& r) {
                        auto* marker = dynamic_cast<Scene::TerrainTrackObject*>(r.trackObject.get());
                        return marker && marker->findVariable("platform").toString() == "WG1";
                    });
                    if (!seen) return false;
                }
            }
        return true;
    }

    const TrafficControl::Signal* exit = nullptr;
    uint32_t runTime = 0;
    uint32_t stood = 0, left = 0, handedOver = 0;
    bool withinAtStand = false, released = false;
    float short_ = 0.0f;
    std::string shown, shownAtStand, powered;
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
    case EarlyArrival::ByHand:
        // The user means to stop at the marker and go on at once: the exit
        // signal and the protection keep the unit short of it until it
        // clears.
        user->standUntil(8 * 3600 + 90);
        user->switchOn();
        ASSERT_TRUE(user->driveTo(hands::Goal{hands::Goal::Marker, "WG1", 0.0f}, 8 * 3600 + 10 * 60)) << lineState();
        user->ready();
        user->driveTo(hands::Goal{hands::Goal::Marker, "MK1", 0.0f}, runTime + 60);
        break;
    case EarlyArrival::ThroughByHand:
        // Only the exit signal stops the unit in WG1.
        user->standUntil(8 * 3600 + 90);
        user->driveTo(hands::Goal{hands::Goal::Marker, "MK1", 0.0f}, runTime + 60);
        break;
    case EarlyArrival::HeldThenHandedOver:
        // The user means to stop at the marker; held short of it, they
        // hand the unit over there ten seconds before its run.
        user->standUntil(8 * 3600 + 90);
        user->switchOn();
        user->driveTo(hands::Goal{hands::Goal::Marker, "WG1", 0.0f}, runTime - 10);
        ASSERT_NE(stood, 0u) << "105 stood in WG1 before it was handed over\n" << lineState();
        user->ai();
        ASSERT_TRUE(cab->driver.isActive());
        handedOver = system->clock;
        break;
    }
    while (!left && system->clock < runTime + 60) step();
    std::printf("%s: stood in WG1 at %s, %.0f m short of WG1E, left at %s\n", GetParam().name,
                linewatch::clockText(stood).c_str(), double(short_), linewatch::clockText(left).c_str());
    ASSERT_NE(stood, 0u) << "105 stood in WG1\n" << lineState();
    EXPECT_LT(stood + 30, runTime) << "105 came into WG1 more than 30 s before its run";
    if (GetParam().automatic())
        EXPECT_LT(short_, 15.0f) << "105 first stood at the marker, not short of it";
    else {
        EXPECT_EQ(shownAtStand, "Departure held") << "WG1E fell while 105 came in, " << short_ << " m short of it";
        EXPECT_TRUE(withinAtStand) << "105 stood with the whole unit within WG1, " << short_ << " m short of WG1E";
    }
    const TrafficControl::TimetableEntry* first = system->timetables.at(String("T105"))->entries.front();
    EXPECT_EQ(first->trainCode, unitRecord()->code) << "the depot numbered it for its first run";
    EXPECT_EQ(shown, "") << "WG1E showed only \"Departure held\" while 105 waited";
    EXPECT_EQ(powered, "") << "the driving cab's status line while 105 waited";
    ASSERT_NE(left, 0u) << "105 left WG1 within a minute of its run's time\n" << lineState();
    EXPECT_GE(left, runTime) << "105 left WG1 at " << linewatch::clockText(left) << ", its run "
                             << first->trainCode.c_str() << " at " << linewatch::clockText(runTime);
    EXPECT_LE(left, runTime + (GetParam().leavesAutomatically() ? 15 : 30))
        << "105 left WG1 at " << linewatch::clockText(left);
    if (handedOver) {
        EXPECT_TRUE(released) << "handed over held in WG1, 105 stopped there: its doors were released";
    }
    EXPECT_TRUE(watch->faults.empty()) << faults();
}

INSTANTIATE_TEST_SUITE_P(Rows, EarlyInWestgate1,
                         ::testing::Values(EarlyArrival{EarlyArrival::AiMode, "AiMode"},
                                           EarlyArrival{EarlyArrival::HandedOverOnY1, "HandedOverOnY1At080120"},
                                           EarlyArrival{EarlyArrival::HandedOverRunning,
                                                        "HandedOverRunningInTheLadder"},
                                           EarlyArrival{EarlyArrival::ByHand, "ByHandToTheMarker"},
                                           EarlyArrival{EarlyArrival::ThroughByHand, "ByHandThroughToMarket"},
                                           EarlyArrival{EarlyArrival::HeldThenHandedOver,
                                                        "HeldByHandThenHandedOver"}),
                         [](const ::testing::TestParamInfo<EarlyArrival>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
