// The line watch at the depot's way out, "Morning Service" in player mode:
// unit 105 routed out of Y1 by the command field (`Y1 WG1 RWI`) and handed
// to the automatic driver (E, F, A). The route's last signal, YAE, stands
// at the end of the ladder, at a joint the automatic driver does not stop
// at; the watch sees it like any other signal.
#include <gtest/gtest.h>

#include <string>

#include "MorningService.h"
#include "traffic/Block.h"

namespace {

using morning::PlayerBesideAi;

class DepotWayOut : public PlayerBesideAi {
protected:
    // `Y1 WG1 RWI` just before the depot's own departures, then E, F and A.
    void routedOutAndHandedOver() {
        runUntil(7 * 3600 + 59 * 60 + 50);
        command("Y1 WG1 RWI");
        ASSERT_EQ(system->setRoutes.size(), 1u);
        press(cabkeys::SwitchOn);
        press(cabkeys::Forward);
        press(cabkeys::Ai);
        ASSERT_TRUE(cab->driver.isActive());
    }
    // The signal ahead of the unit's driving end and how far its joint is.
    const TrafficControl::Signal* ahead(float* metres) const {
        TrainCab* driving = drivingCabOfTheUnit();
        const TrainCoupler* front = driving ? driving->directionCoupler() : nullptr;
        if (!front) return nullptr;
        return linewatch::signalAhead(front->trackPosition, front->end() == 1 ? 1 : -1, metres);
    }
    std::string aspect(const char* signal) const {
        const TrafficControl::Signal* s = system->findSignal(signal);
        return s && s->currentState ? s->currentState->name.c_str() : "none";
    }
};

// A route into an occupied WG1 (it runs the route's way): the route's first
// signal, Y1E, shows Caution, for the ladder beyond it is free; its last,
// YAE, stays at Stop. The unit runs into the ladder and waits there short
// of YAE, holding the ladder, and goes on once WG1 is free.
TEST_F(DepotWayOut, IntoAnOccupiedWestgateTheUnitWaitsInTheLadderAtItsLastSignal) {
    TrafficControl::Block* wg1 = system->findBlock("WG1");
    const TrafficControl::Block* ladder = system->findBlock("YA");
    routedOutAndHandedOver();
    wg1->forceOccupied();
    runUntil(system->clock + 3);
    EXPECT_EQ(aspect("Y1E"), "Caution");
    EXPECT_EQ(aspect("YAE"), "Stop");

    const uint32_t freed = 8 * 3600 + 14 * 60;
    float nearest = 1e9f;
    while (system->clock < freed) {
        wg1->forceOccupied();
        step();
        float metres = 0.0f;
        if (ahead(&metres) == system->findSignal("YAE")) nearest = std::min(nearest, metres);
    }
    EXPECT_LT(nearest, 40.0f) << "ran up to YAE";
    EXPECT_GT(ladder->axleCount, 0u) << "waits in the ladder";
    EXPECT_EQ(aspect("YAE"), "Stop");
    EXPECT_TRUE(watch->faults.empty()) << faults();

    wg1->axleCount = 0;
    float metres = 0.0f;
    while (system->clock < freed + 120 && ahead(&metres) == system->findSignal("YAE")) step();
    EXPECT_NE(ahead(&metres), system->findSignal("YAE")) << "on into WG1 once it is free; " << lineState();
    EXPECT_TRUE(watch->faults.empty()) << faults();
}

// The route cancelled (`Y1 WG1 RWO`) as the unit runs up to YAE, too near
// to stop: YAE goes to Stop in front of it and the unit passes it at Stop,
// which the watch reports; also when traffic control had let the driver
// pass a signal to join a train, for no train stands beyond YAE (the watch
// excepts only the signal before the train to be joined).
TEST_F(DepotWayOut, PassingYaeAtStopIsReportedUnlessATrainToJoinIsBeyond) {
    struct Case {
        const char* name;
        bool joining;
    };
    for (const Case& c : {Case{"passed at Stop", false}, Case{"allowed to join, nothing beyond", true}}) {
        SCOPED_TRACE(c.name);
        if (c.joining) {
            TearDown();
            SetUp();
        }
        routedOutAndHandedOver();
        const TrafficControl::Signal* yae = system->findSignal("YAE");
        float metres = 1e9f;
        while (system->clock < 8 * 3600 + 5 * 60 && !(ahead(&metres) == yae && metres < 15.0f)) step();
        ASSERT_LT(metres, 15.0f) << "came up to YAE; " << lineState();
        ASSERT_GT(std::fabs(cab->vehicle->speed), 5.0f) << "too fast to stop short of it";
        ASSERT_FALSE(linewatch::atDanger(yae));
        if (c.joining) drivingCabOfTheUnit()->driver.permission = 1;
        command("Y1 WG1 RWO");
        const uint32_t cancelled = system->clock;
        while (system->clock < cancelled + 10 && ahead(&metres) == yae) step();
        ASSERT_NE(ahead(&metres), yae) << "passed YAE; " << lineState();
        runUntil(system->clock + 5);
        bool reported = false;
        for (const std::string& f : watch->faults)
            reported = reported || f.find("signal YAE passed at danger") != std::string::npos;
        EXPECT_TRUE(reported) << faults();
    }
}

}  // namespace
