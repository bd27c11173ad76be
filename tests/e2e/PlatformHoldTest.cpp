// "Morning Service" with the signalman holding the departures of platform
// WG1 (`WG1 VVI` typed into the command field at 08:20, in player mode with
// unit 105 handed to the automatic driver in the depot, and in AI mode):
// for ten minutes no train leaves WG1, its exit signal shows stop and the
// unit in it stands with its route out set; `WG1 VVO` lets it go within a
// minute, and the service still ends with every unit in the depot.
#include <gtest/gtest.h>

#include <map>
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

}  // namespace
