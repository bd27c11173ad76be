#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "DriverScene.h"
#include "track/Track.h"
#include "track/TrackObjectKind.h"
#include "traffic/AiService.h"
#include "traffic/Block.h"
#include "traffic/BlockElement.h"
#include "traffic/Control.h"
#include "traffic/Platform.h"
#include "traffic/Signal.h"
#include "traffic/SignalState.h"
#include "traffic/ServiceOrder.h"
#include "train/TrainCoupler.h"
#include "train/TrainStateDecouple.h"
#include "train/TrainStateDown.h"
#include "train/TrainStateDrive.h"
#include "train/TrainStateStop.h"

namespace Kinds = Scene::TrackObjectKinds;
using TrafficControl::AiService;
using TrafficControl::ServiceOrder;

namespace {

// A cab at end 1 of a vehicle whose lead coupler stands at 120 m, with one
// protection system whose code 5 allows 20 m/s.
struct DriveScene : DriverScene {
    Train* v = train(100.0f);
    RecordingCab* c;
    DriveScene() {
        TrainCabDef def = driverCab();
        TrainAtpSystemDef system;
        system.name = "S";
        TrainAtpCodeDef code;
        code.code = 5;
        code.speed = 20.0f;
        system.codes[5] = code;
        def.atpSystems.push_back(system);
        def.atpDefault = 0;
        c = cab(v, def);
        switchOn(c);
        c->atp.system = 0xFFFF;  // no code until a test sets one
    }
    float lead() const { return v->couplers[1]->trackPosition.distance; }
    Scene::TerrainTrackObject* ahead(float d, uint16_t kind, int direction = 1) {
        return object(lead() + d, kind, direction);
    }
    void expectStops(int16_t signalAhead = 0) {
        c->atp.system = 0;
        c->atp.currentCode = 5;
        c->atp.signalCodeAhead = signalAhead;
    }
    // Drives at `speed` and returns the handle position after one update.
    float drive(float speed) {
        v->speed = speed;
        c->driver.start();
        c->driver.update(0.02f);
        return c->powerPosition;
    }
};

ServiceOrder* entry(const char* platform, uint16_t action, int8_t count, const char* sign = "") {
    auto* o = new ServiceOrder;
    o->name = platform;
    o->keys.push_back(String(platform));
    o->actionFlags = action;
    o->count = count;
    o->signText = sign;
    return o;
}

}  // namespace

TEST(DriverState, StoppingPointsOnlyWhileStopsAreExpected) {
    struct Case {
        const char* name;
        uint16_t kind;
        int direction;
        bool expect;
        int16_t signalAhead;
        uint32_t nostop;
        bool permission;
        bool braked;
    } cases[] = {
        {"halt marker, no code", Kinds::HaltMarker, 1, false, 0, 0, false, false},
        {"signal, no code", Kinds::Signal, 1, false, 0, 0, false, false},
        {"block joint, no code", Kinds::BlockJoint, 1, false, 0, 0, false, false},
        {"halt marker", Kinds::HaltMarker, 1, true, 0, 0, false, true},
        {"signal", Kinds::Signal, 1, true, 0, 0, false, true},
        {"block joint", Kinds::BlockJoint, 1, true, 0, 0, false, true},
        {"block joint, clear ahead", Kinds::BlockJoint, 1, true, 2, 0, false, false},
        {"halt marker, nostop", Kinds::HaltMarker, 1, true, 0, 1, false, false},
        {"halt marker, permission", Kinds::HaltMarker, 1, true, 0, 0, true, false},
        {"signal facing back", Kinds::Signal, -1, true, 0, 0, false, false},
        {"closed gate, no code", Kinds::Gate, 1, false, 0, 0, false, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        DriveScene s;
        Scene::TerrainTrackObject* o = s.ahead(30.0f, k.kind, k.direction);
        o->variable("nostop").setUInt(k.nostop);
        if (k.expect) s.expectStops(k.signalAhead);
        s.c->driver.permission = k.permission ? 1 : 0;
        // 10 m/s, 30 m ahead: curve speed 6.98 m/s, demand -2.14 m/s^2 (handle -1).
        EXPECT_FLOAT_EQ(s.drive(10.0f), k.braked ? -1.0f : 1.0f);
    }
}

TEST(DriverState, VehiclesAhead) {
    struct Case {
        bool approach;
        float speed, gap, position;
    } cases[] = {
        {false, 10.0f, 30.0f, -1.0f},
        {true, 10.0f, 30.0f, -1.0f},
        {false, 0.5f, 3.0f, 0.0f},  // stops short of it
        {true, 0.5f, 3.0f, 1.0f},   // runs on to couple at up to 0.9 m/s
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.speed << (k.approach ? " approaching" : ""));
        DriveScene s;
        s.train(s.lead() + k.gap);
        s.c->driver.approach = k.approach ? 1 : 0;
        EXPECT_FLOAT_EQ(s.drive(k.speed), k.position);
    }
}

TEST(DriverState, SpeedLimitFromProtection) {
    struct Case {
        bool code;
        float atpSpeed, speed, position;
    } cases[] = {
        {false, 0.0f, 13.0f, 1.0f},  {false, 0.0f, 13.5f, 1.0f}, {false, 0.0f, 13.8f, 0.0f},
        {false, 0.0f, 16.0f, 0.0f},  {true, 0.0f, 18.0f, 1.0f},  {true, 0.0f, 19.8f, 0.0f},
        {true, 2.0f, 21.0f, 1.0f},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.speed << (k.code ? " with code" : ""));
        DriveScene s;
        if (k.code) s.expectStops(3);
        s.c->atp.speed = k.atpSpeed;
        EXPECT_FLOAT_EQ(s.drive(k.speed), k.position);
    }
}

TEST(DriverState, StandingWithoutDemandStops) {
    DriveScene s;
    s.expectStops();
    s.ahead(1.5f, Kinds::HaltMarker);  // curve speed 0.55 m/s: within 0.75 of standing
    s.drive(0.5f);
    ASSERT_NE(dynamic_cast<TrainStateDrive*>(s.c->driver.state), nullptr);
    s.v->speed = 0.0f;
    s.c->driver.update(0.02f);
    EXPECT_LE(s.c->powerPosition, 0.0f);
    EXPECT_NE(dynamic_cast<TrainStateStop*>(s.c->driver.state), nullptr);
}

// A drive state standing with power demanded while nothing pulls (no
// current: the pantograph down under the wire, say) falls back to the stop
// state after a few seconds, which raises the pantograph; before, it stood
// with power demanded for good. One whose traction pulls stays.
TEST(DriverState, StandingWithPowerDemandedAndNoTractionFallsBackToTheStop) {
    for (bool pulls : {false, true}) {
        SCOPED_TRACE(pulls ? "traction" : "no current");
        DriveScene s;
        s.track->setStartWireHeight(5.0f);
        s.track->setEndWireHeight(5.0f);
        s.v->supplyAvailable = pulls ? 1 : 0;
        s.v->tractionForce = pulls ? 1000.0f : 0.0f;
        s.drive(0.5f);
        s.v->speed = 0.0f;  // coasted to a stand
        DriverScene::run(s.c->driver, 2.5f);
        ASSERT_NE(dynamic_cast<TrainStateDrive*>(s.c->driver.state), nullptr);
        EXPECT_GT(s.c->powerPosition, 0.0f);
        DriverScene::run(s.c->driver, 1.0f);
        if (pulls) {
            EXPECT_NE(dynamic_cast<TrainStateDrive*>(s.c->driver.state), nullptr);
            continue;
        }
        EXPECT_NE(dynamic_cast<TrainStateStop*>(s.c->driver.state), nullptr);
        EXPECT_LE(s.c->powerPosition, 0.0f);
        DriverScene::run(s.c->driver, 1.5f);
        EXPECT_EQ(s.c->count(CONTROL_TRAIN_PANTO1UP), 1) << "under the wire";
    }
}

// The braking curves look only ahead: a train under the automatic driver
// that rolls back against its cab's direction (lost current on a climb)
// brakes at once, in the drive and in the stop state, whichever end its cab
// is at; rolling forward it drives on.
TEST(DriverState, RollingBackItBrakesAtOnce) {
    for (int end : {1, 0})
        for (bool stopState : {false, true})
            for (bool back : {true, false}) {
                SCOPED_TRACE(testing::Message() << "cab at end " << end << (stopState ? ", stop state" : ", driving")
                                                << (back ? ", rolling back" : ", forward"));
                DriverScene s;
                Train* v = s.train();
                RecordingCab* c = s.cab(v, driverCab(end));
                DriverScene::switchOn(c);
                v->supplyAvailable = 1;
                const float way = end == 1 ? 1.0f : -1.0f;  // the sign of the speed running the cab's way
                v->speed = way * 2.0f;
                c->driver.start();
                if (stopState) {
                    delete c->driver.state;
                    c->driver.state = new TrainStateStop(c, &c->driver, v->couplers[end]->trackPosition);
                }
                c->driver.update(0.02f);
                v->speed = way * (back ? -0.3f : 2.0f);
                c->driver.update(0.02f);
                if (back) {
                    EXPECT_FLOAT_EQ(c->powerPosition, -1.0f) << "the strongest service brake";
                } else if (!stopState) {
                    EXPECT_GT(c->powerPosition, 0.0f);
                }
            }
}

TEST(DriverState, PlatformStops) {
    struct Case {
        const char* name;
        float at;
        const char* type;
        uint32_t length, action;
        const char* served;
        bool arrives;
    } cases[] = {
        {"2 m short", 2.0f, "M", 4, 2, "", true},
        {"3 m short", 3.0f, "M", 4, 2, "", false},
        {"other type", 2.0f, "X", 4, 2, "", false},
        {"too short", 2.0f, "M", 0, 2, "", false},
        {"no stop bit", 2.0f, "M", 4, 1, "", false},
        {"served", 2.0f, "M", 4, 2, "P1", false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        DriveScene s;
        Scene::TerrainTrackObject* p = s.platform(s.lead() + k.at, "P1", k.action, k.length);
        p->variable("type") = VariableValue(String(k.type));
        p->variable("doors").setUInt(1);
        s.c->driver.stopName = k.served;
        s.drive(0.5f);
        s.v->speed = 0.0f;
        s.c->driver.update(0.02f);
        if (k.arrives) {
            EXPECT_NE(dynamic_cast<TrainStateStop*>(s.c->driver.state), nullptr);
            EXPECT_EQ(s.c->driver.stopName, String("P1"));
            EXPECT_TRUE(s.c->held(CONTROL_TRAIN_DOORSLEFT));
            EXPECT_FALSE(s.c->held(CONTROL_TRAIN_DOORSRIGHT));
        } else {
            EXPECT_NE(dynamic_cast<TrainStateDrive*>(s.c->driver.state), nullptr);
            EXPECT_GT(s.c->powerPosition, 0.0f);
        }
    }
}

// The platform a train stopped at last is passed by only until it stops
// anywhere else: standing with no stop marker within reach (at a signal, or
// past a station's marker where a user left it) forgets it, so that the
// train stops there when it comes again. Before, a unit taken back running
// into Riverside, braked past its marker and handed over again ran through
// Market without stopping on its next run east (seed 814 of the hands
// generator, while Market's exit signal held early trains: it passed it at
// danger).
TEST(DriverState, AStopAwayFromAnyMarkerForgetsThePlatformServedLast) {
    DriveScene s;
    Scene::TerrainTrackObject* p = s.platform(s.lead() + 40.0f, "P1", 2, 4);
    p->variable("type") = VariableValue(String("M"));
    s.c->driver.stopName = "P1";  // served on an earlier run
    s.drive(0.5f);
    delete s.c->driver.state;
    s.c->driver.state = new TrainStateStop(s.c, &s.c->driver, s.v->couplers[1]->trackPosition);
    EXPECT_TRUE(s.c->driver.stopName.empty());

    // On again, 2 m short of the marker: it arrives there.
    s.v->move(38.0f);
    s.drive(0.5f);
    s.v->speed = 0.0f;
    s.c->driver.update(0.02f);
    EXPECT_NE(dynamic_cast<TrainStateStop*>(s.c->driver.state), nullptr);
    EXPECT_EQ(s.c->driver.stopName, String("P1"));
}

// A train that runs past the platform stop it was braking for (late
// braking after a change of protection code) brakes at once and arrives at
// that platform when it stands; a marker lost from view farther ahead is not
// taken for one run past, nor is one still ahead that stops counting (the
// approach flag set by a permission answer of 1 or by a sign marker with
// arrival byte 255): the train drives on.
TEST(DriverState, APlatformStopRunPastIsArrivedAtOnceStanding) {
    enum Outcome { Arrives, Lost, DrivesOn };
    struct Case {
        const char* name;
        float at, jump;
        bool approach;  // the approach flag turns on before the next update
        Outcome outcome;
    } cases[] = {
        {"run past", 0.4f, 1.0f, false, Arrives},
        {"lost from view far ahead", 10.0f, 40.0f, false, Lost},
        {"approach flag within reach", 0.4f, 0.1f, true, DrivesOn},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        DriveScene s;
        Scene::TerrainTrackObject* p = s.platform(s.lead() + k.at, "P1", 2, 4);
        p->variable("type") = VariableValue(String("M"));
        p->variable("doors").setUInt(1);
        s.drive(2.0f);
        ASSERT_NE(dynamic_cast<TrainStateDrive*>(s.c->driver.state), nullptr);
        s.v->move(k.jump);  // past the marker within one update, far beyond it, or short of it
        if (k.approach) s.c->driver.approach = 1;
        s.c->driver.update(0.02f);
        if (k.outcome == Arrives) {
            EXPECT_LT(s.c->powerPosition, 0.0f) << "brakes after running past";
        } else if (k.outcome == DrivesOn) {
            EXPECT_GT(s.c->powerPosition, 0.0f) << "drives on";
        }
        s.v->speed = 0.0f;
        s.c->driver.update(0.02f);
        switch (k.outcome) {
        case Arrives:
            EXPECT_NE(dynamic_cast<TrainStateStop*>(s.c->driver.state), nullptr);
            EXPECT_EQ(s.c->driver.stopName, String("P1"));
            EXPECT_TRUE(s.c->held(CONTROL_TRAIN_DOORSLEFT));
            break;
        case Lost:
            EXPECT_NE(s.c->driver.stopName, String("P1"));
            EXPECT_FALSE(s.c->held(CONTROL_TRAIN_DOORSLEFT));
            break;
        case DrivesOn:
            EXPECT_NE(dynamic_cast<TrainStateDrive*>(s.c->driver.state), nullptr);
            EXPECT_GT(s.c->powerPosition, 0.0f);
            EXPECT_FALSE(s.c->held(CONTROL_TRAIN_DOORSLEFT));
            break;
        }
    }
}

TEST(DriverState, ArrivalFollowsTheOrderEntry) {
    struct Case {
        const char* name;
        uint16_t action;
        int8_t count;
        bool running;        // the own driver still has a state
        int32_t remaining;   // units left afterwards
    } cases[] = {
        {"stop", 0x102, 0, true, 0},
        {"split stop with units left", 0x206, -2, true, 2},
        {"split stop without units", 0x006, 0, false, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        DriveScene s;
        TrainCabDef def = driverCab();
        def.scrollSigns[0].function = TRAINSIGN_DESTINATION;
        def.scrollSigns[0].indices[String("Depot")] = 3.0f;
        s.cabDefs.front()->scrollSigns[0] = def.scrollSigns[0];
        s.platform(s.lead() + 2.0f, "P1", 0);
        AiService order(AiService::timetableRun, String("T1"), String("T1"), nullptr);
        order.scrollSign = "Depot";
        order.addOrder(entry("P1", k.action, k.count, "#"));
        ASSERT_TRUE(s.c->driver.takeOrder(&order));
        s.c->driver.stopName = String();  // started standing at the platform: served already
        s.c->driver.setSign(0, 0.0f);
        s.drive(0.5f);
        s.v->speed = 0.0f;
        s.c->driver.update(0.02f);
        EXPECT_EQ(s.c->isDriverActive(), k.running);
        EXPECT_EQ(s.c->driver.remainingUnits, k.remaining);
        EXPECT_EQ(s.c->count(CONTROL_TRAIN_PANTO1UP), (k.action & 0x100) ? 1 : 0);
        EXPECT_EQ(s.c->count(CONTROL_TRAIN_PANTO1DOWN), (k.action & 0x200) ? 1 : 0);
        if (k.running) {
            EXPECT_EQ(order.findOrder(String("P1")), nullptr);
            EXPECT_TRUE(s.c->held(CONTROL_TRAIN_SCROLLSIGN1UP));  // "#": the order's own destination
        } else {
            EXPECT_FALSE(s.c->isSwitchedOn());
        }
    }
}

TEST(DriverState, ReverseAtAPlatformHandsTheOrderToTheOtherEnd) {
    DriveScene s;
    RecordingCab* back = s.cab(s.v, driverCab(0));
    s.platform(s.lead() + 2.0f, "P1", 0x0A);
    AiService order(AiService::timetableRun, String("T1"), String("T1"), nullptr);
    ASSERT_TRUE(s.c->driver.takeOrder(&order));
    // Standing at a platform where it changes ends, it arrives there at once.
    EXPECT_NE(dynamic_cast<TrainStateDrive*>(s.c->driver.state), nullptr);
    s.c->driver.update(0.02f);
    EXPECT_FALSE(s.c->isSwitchedOn());
    EXPECT_FALSE(s.c->isDriverActive());
    EXPECT_TRUE(back->isSwitchedOn());
    EXPECT_EQ(back->driver.order, &order);
    EXPECT_NE(dynamic_cast<TrainStateStop*>(back->driver.state), nullptr);
    EXPECT_TRUE(back->driver.stopName.empty());
}

// A driver started with its train standing at a terminus platform, where a
// driver by hand may leave it (the front short of the stop marker, at it,
// or past it up to the buffer stop), arrives there as it would have under
// the automatic driver and changes ends; a plain stop would wait facing the
// buffer stop for a signal that never clears. So does a train whose order
// hands it over at that platform (the run ends there; the next run's order
// comes at the other end), also when the hand-over came during that run.
// Anywhere else it starts in the plain stop, as before.
TEST(DriverState, StartedStandingAtATerminusPlatformArrivesThere) {
    enum Start { Reverses, DrawsUpAndReverses, DrawsUpAndHandsOver, PlainStop };
    const struct Case {
        const char* name;
        float marker;      // metres from the front; negative behind it
        uint32_t action;   // the marker's default action
        bool jointBefore;  // a block joint between the front and the marker
        uint8_t arrival;   // a yard arrival's stop rule (its order), 0 none
        uint16_t entry;    // the action of a timetable run's entry for the platform, 0 none
        Start start;
    } cases[] = {
        {"at the marker", 1.0f, 0x0A, false, 0, 0, Reverses},
        {"short of it", 30.0f, 0x0A, false, 0, 0, DrawsUpAndReverses},
        {"past it", -12.0f, 0x0A, false, 0, 0, Reverses},
        {"past it beyond the train", -25.0f, 0x0A, false, 0, 0, PlainStop},
        {"short of it in the next block", 30.0f, 0x0A, true, 0, 0, PlainStop},
        {"at a marker without a reverse", 1.0f, 0x02, false, 0, 0, PlainStop},
        {"a yard arrival's own stop", 1.0f, 0x0A, false, 2, 0, PlainStop},
        {"short of it, the run's entry hands over", 56.0f, 0x02, false, 0, 0x06, DrawsUpAndHandsOver},
        {"short of it, the run's entry only stops", 56.0f, 0x02, false, 0, 0x02, PlainStop},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ServiceScene s;
        s.signal = 0;  // facing the buffer stop: no signal ever clears
        DriverScene::switchOn(s.front);
        const float marker = s.lead() + k.marker;
        s.platform(marker, "P1", k.action);
        if (k.jointBefore) s.object(s.lead() + 10.0f, Kinds::BlockJoint);
        AiService order(k.arrival ? AiService::yardArrival : AiService::timetableRun, String("A1"), String("A1/D"),
                        nullptr);
        order.stopRule = k.arrival;
        if (k.entry) order.addOrder(entry("P1", k.entry, 0));
        if (k.arrival || k.entry) {
            ASSERT_TRUE(s.front->driver.takeOrder(&order));
        } else {
            s.front->triggerControl(CONTROL_TRAIN_AICONTROL, true, true, false, 0);
        }
        const float from = s.lead();
        s.run(120.0f, [&] { return s.back->isDriverActive() || !s.front->isSwitchedOn(); });
        switch (k.start) {
        case Reverses:
        case DrawsUpAndReverses:
            EXPECT_FALSE(s.front->isSwitchedOn());
            EXPECT_TRUE(s.back->isSwitchedOn()) << "the other end takes the unit on";
            EXPECT_TRUE(s.back->isDriverActive());
            break;
        case DrawsUpAndHandsOver:
            EXPECT_FALSE(s.front->isSwitchedOn()) << "handed over at the platform";
            EXPECT_EQ(s.driving(), nullptr);
            break;
        case PlainStop:
            EXPECT_NE(dynamic_cast<TrainStateStop*>(s.front->driver.state), nullptr);
            EXPECT_FALSE(s.back->isSwitchedOn());
            break;
        }
        if (k.start == DrawsUpAndReverses || k.start == DrawsUpAndHandsOver) {
            EXPECT_GT(marker - s.lead(), 0.0f) << "drawn up to the marker";
            EXPECT_LT(marker - s.lead(), 2.5f);
        } else {
            EXPECT_NEAR(s.lead(), from, 0.05f) << "stands";
        }
    }
}

// Taken on standing with doors open (left, right or both; a user's keys),
// wherever it stands: short of a terminus marker, where it draws up; at
// one, where the other end takes over; at a mid-line platform; or from the
// other cab after the user changed ends. The driver closes the doors before
// it moves, and never demands power while a door is open: open doors cut
// the traction, and a driver demanding power behind them stood for good.
TEST(DriverState, TakenOnWithTheDoorsOpenItClosesThemBeforeItMoves) {
    enum Where { ShortOfATerminus, AtATerminus, AtAMidLinePlatform };
    const char* const whereNames[] = {"short of a terminus marker", "at a terminus marker", "at a mid-line platform"};
    const char* const doorNames[] = {"", "left", "right", "both"};
    for (int doors : {1, 2, 3})
        for (Where where : {ShortOfATerminus, AtATerminus, AtAMidLinePlatform})
            for (bool changedEnds : {false, true}) {
                SCOPED_TRACE(testing::Message() << doorNames[doors] << " open, " << whereNames[where]
                                                << (changedEnds ? ", A after changing ends" : ", A"));
                ServiceScene s;
                const float marker = s.lead() + (where == ShortOfATerminus ? 30.0f : 1.0f);
                s.platform(marker, "P1", where == AtAMidLinePlatform ? 0x02 : 0x0A);
                if (doors & 1) s.left.state = TRAINDOOR_OPEN;
                if (doors & 2) s.right.state = TRAINDOOR_OPEN;
                RecordingCab* a = changedEnds ? s.back : s.front;
                DriverScene::switchOn(a);
                s.run(0.1f, nullptr);  // the door summaries
                a->triggerControl(CONTROL_TRAIN_AICONTROL, true, true, false, 0);
                ASSERT_TRUE(a->isDriverActive());
                const float from = s.lead();
                std::string fault;
                auto open = [&] { return s.left.state != TRAINDOOR_LOCKED || s.right.state != TRAINDOOR_LOCKED; };
                // At a terminus (not after changing ends) it arrives and the
                // other end takes the train out; done once that cab has taken
                // it 10 m.
                RecordingCab* leaves = where != AtAMidLinePlatform && !changedEnds ? s.back : a;
                float tookAt = from;
                s.run(120.0f, [&] { return s.driving() == leaves && std::fabs(s.lead() - tookAt) > 10.0f; }, [&] {
                    RecordingCab* d = s.driving();
                    if (d != leaves) tookAt = s.lead();
                    if (!open() || !fault.empty()) return;
                    if (d && d->powerPosition > 0.0f) fault = "power demanded behind open doors";
                    if (s.v->speed != 0.0f) fault = "moves with open doors";
                });
                EXPECT_EQ(fault, "");
                EXPECT_FALSE(open()) << "the doors closed";
                RecordingCab* d = s.driving();
                ASSERT_NE(d, nullptr);
                EXPECT_GT(s.front->count(CONTROL_TRAIN_DOORSCLOSE) + s.back->count(CONTROL_TRAIN_DOORSCLOSE), 0)
                    << "by the close key";
                EXPECT_EQ(d, leaves);
                EXPECT_GT(std::fabs(s.lead() - tookAt), 10.0f) << "and leaves";
                if (where == ShortOfATerminus && !changedEnds) {
                    EXPECT_LT(marker - tookAt, 2.5f) << "after drawing up to the marker";
                }
            }
}

// Platform P1's block "P" between block joints at `from` and `to` (metres
// along the piece), with "L" before it and "X" beyond. The exit signal at
// `to` shows the platform's departure hold, a plain stop (for a train
// ahead) or proceed.
struct PlatformBlocks {
    Control control;
    TrafficControl::Block before{&control, "L"}, inPlatform{&control, "P"}, beyond{&control, "X"};
    TrafficControl::Platform platform{&control, nullptr, String("P1")};
    TrafficControl::Signal* exit = nullptr;
    TrafficControl::SignalState *held = nullptr, *stop = nullptr, *proceed = nullptr;

    PlatformBlocks(DriverScene& s, float from, float to) {
        for (TrafficControl::Block* b : {&before, &inPlatform, &beyond}) {
            b->mode = 13;
            b->elements.push_back(new TrafficControl::BlockElement(b));
        }
        inPlatform.platform = &platform;
        platform.addBlock(&inPlatform);
        TrafficControl::BlockElement* element = inPlatform.elements.front();
        exit = element->forwardSignal = new TrafficControl::Signal(element, "P1E", 1);
        held = exit->addState("Departure held", 0, 1, 2, 0, 0);
        held->platform = &platform;
        stop = exit->addState("Stop", 0, 1, 2, 0, 0);
        proceed = exit->addState("Proceed", 2, 3, 6, 0, 0);
        // The entry joint looks into P from its start, the exit joint onto
        // P's signal at its end.
        TrafficControl::TrackCursor& entry = s.object(from, Kinds::BlockJoint)->controlCursor;
        entry.place(element, 0);
        entry.block = &inPlatform;
        entry.nextBlock = &before;
        TrafficControl::TrackCursor& out = s.object(to, Kinds::BlockJoint)->controlCursor;
        out.place(element, 1);
        out.orientation = 0;
        out.block = &inPlatform;
        out.nextBlock = &beyond;
    }
};

// A unit taking an order (or handed over) while it stands in a platform
// short of its stop marker, the signal ahead at stop. Only where the whole
// unit stands within the platform (between its markers, or within the cars
// its only marker admits) and the signal shows the platform's departure
// hold does it
// arrive where it stands: the doors are released, the run's entry goes and the next
// destination is set, and it leaves as the signal clears. Anywhere else in
// the platform's block, and at a signal held for a train ahead, it waits,
// then draws up to the marker and arrives there.
TEST(DriverState, TakenOnHeldInAPlatformItArrivesThereOnlyWithinThePlatform) {
    const struct Case {
        const char* name;
        float marker;  // metres ahead of the front
        float farEnd;  // metres behind the front of the platform's marker at its other end; < 0 none
        bool held;     // the signal shows the platform's departure hold, else a plain stop
        bool arrivesWhereItStands;
    } cases[] = {
        {"within the platform, held for its run's time", 30.0f, 25.0f, true, true},
        {"its rear beyond the platform's other end, in its block", 30.0f, 15.0f, true, false},
        {"within the platform at a signal held for a train ahead", 30.0f, 25.0f, false, false},
        {"one marker only, within the cars it admits", 30.0f, -1.0f, true, true},
        {"one marker only, beyond the cars it admits", 70.0f, -1.0f, true, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ServiceScene s;
        TrainCabDef& def = *s.cabDefs.front();
        def.scrollSigns[0].function = TRAINSIGN_DESTINATION;
        def.scrollSigns[0].indices[String("Market")] = 3.0f;
        const float marker = s.lead() + k.marker;
        s.platform(marker, "P1", 0x02, 4)->variable("doors").setUInt(2);  // 4 cars of 20 m
        if (k.farEnd >= 0.0f) s.platform(s.lead() - k.farEnd, "P1", 0x02, 4, -1);
        PlatformBlocks blocks(s, s.lead() - 80.0f, marker + 10.0f);
        blocks.exit->currentState = k.held ? blocks.held : blocks.stop;
        s.signal = 0;
        DriverScene::switchOn(s.front);
        s.run(0.1f, nullptr);
        AiService order(AiService::timetableRun, String("T1"), String("T1"), nullptr);
        order.addOrder(entry("P1", 0x02, 0, "Market"));
        ASSERT_TRUE(s.front->driver.takeOrder(&order));

        // Held for 20 s.
        const float from = s.lead();
        s.run(20.0f, nullptr);
        EXPECT_NEAR(s.lead(), from, 0.05f) << "stands while held";
        EXPECT_EQ(s.right.state != TRAINDOOR_LOCKED, k.arrivesWhereItStands) << "the doors released where it stands";
        EXPECT_EQ(order.findOrder(String("P1")) == nullptr, k.arrivesWhereItStands) << "the run's entry done";
        EXPECT_EQ(std::fabs(s.cars.front()->scrollSigns[0] - 3.0f) < 0.25f, k.arrivesWhereItStands)
            << "the next destination shown";
        EXPECT_EQ(s.left.state, TRAINDOOR_LOCKED) << "the platform lies on the right";

        // The signal clears: it goes, and stands again only at the marker.
        blocks.exit->currentState = blocks.proceed;
        s.signal = 2;
        float t = 0.0f, movedAt = -1.0f, stoodAt = -1.0f;
        bool releasedAtTheStand = false;
        s.run(120.0f, [&] { return s.lead() > marker + 5.0f; }, [&] {
            t += 0.05f;
            if (s.v->speed != 0.0f) {
                if (movedAt < 0.0f) movedAt = t;
            } else if (movedAt >= 0.0f) {
                if (stoodAt < 0.0f) stoodAt = s.lead();
                if (s.right.state != TRAINDOOR_LOCKED) releasedAtTheStand = true;
            }
        });
        EXPECT_GT(s.lead(), marker + 5.0f) << "left the platform";
        if (k.arrivesWhereItStands) {
            EXPECT_GE(movedAt, 0.0f);
            EXPECT_LT(movedAt, 5.0f) << "moved off soon after the signal cleared, with no dwell";
            EXPECT_LT(stoodAt, 0.0f) << "ran past the marker without a stand, at " << stoodAt - marker;
        } else {
            EXPECT_GT(stoodAt - marker, -2.5f) << "drew up to the marker";
            EXPECT_LT(stoodAt - marker, 0.0f);
            EXPECT_TRUE(releasedAtTheStand) << "and released its doors there";
            EXPECT_EQ(order.findOrder(String("P1")), nullptr) << "the run's entry done there";
            EXPECT_NEAR(s.cars.front()->scrollSigns[0], 3.0f, 0.25f);
        }
    }
}

// The same when the hand-over came while the unit ran on past the marker:
// it brakes at once (nothing else ahead would stop it short of the buffer
// stop) and arrives there once it stands.
TEST(DriverState, HandedOverRunningPastATerminusMarkerItNeverSawItStopsAndArrivesThere) {
    DriveScene s;
    RecordingCab* back = s.cab(s.v, driverCab(0));
    s.platform(s.lead() - 5.0f, "P1", 0x0A);
    s.expectStops(5);
    EXPECT_LT(s.drive(0.5f), 0.0f) << "brakes at once";
    ASSERT_NE(dynamic_cast<TrainStateDrive*>(s.c->driver.state), nullptr);
    s.v->speed = 0.0f;
    s.c->driver.update(0.02f);
    s.c->driver.update(0.02f);
    EXPECT_FALSE(s.c->isSwitchedOn());
    EXPECT_TRUE(back->isDriverActive());
}

// A standing train in the stop state with everything in order except what a test breaks.
struct StopScene : DriveScene {
    StopScene() {
        v->supplyAvailable = 1;
        v->tractionForce = 1.0f;  // it would pull once the drive state asks
        c->driver.remainingUnits = 1;  // the signal counts as clear
    }
    void begin() {
        v->speed = 0.0f;
        c->driver.start();
    }
    bool down() const { return dynamic_cast<TrainStateDown*>(c->driver.state) != nullptr; }
};

TEST(DriverState, StopLeavesOnceEverythingIsInOrder) {
    StopScene s;
    s.platform(s.lead() + 5.0f, "P1");
    s.begin();
    EXPECT_EQ(s.c->driver.stopName, String("P1"));
    DriverScene::run(s.c->driver, 14.0f);
    EXPECT_NE(dynamic_cast<TrainStateStop*>(s.c->driver.state), nullptr);  // still dwelling
    DriverScene::run(s.c->driver, 2.0f);
    EXPECT_NE(dynamic_cast<TrainStateDrive*>(s.c->driver.state), nullptr);
}

TEST(DriverState, ClosedGateNearbyHoldsTheDepartureForTheCrossingSeconds) {
    struct Case {
        float gate;
        bool heldAt16;  // still standing 16.5 s after the stop
    } cases[] = {{40.0f, true}, {100.0f, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.gate);
        StopScene s;
        s.platform(s.lead() + 5.0f, "P1")->variable("crossingtimer").setUInt(5);
        s.ahead(k.gate, Kinds::Gate);  // no animation: not open
        s.begin();
        DriverScene::run(s.c->driver, 14.5f);  // dwelling 15 s
        EXPECT_NE(dynamic_cast<TrainStateStop*>(s.c->driver.state), nullptr);
        DriverScene::run(s.c->driver, 2.0f);
        EXPECT_EQ(dynamic_cast<TrainStateStop*>(s.c->driver.state) != nullptr, k.heldAt16);
        DriverScene::run(s.c->driver, 4.5f);  // five crossing seconds more
        EXPECT_NE(dynamic_cast<TrainStateDrive*>(s.c->driver.state), nullptr);
    }
}

TEST(DriverState, DoorsThatWillNotCloseEndInDoorsBroken) {
    StopScene s;
    s.c->doorSummaryLeft = 3;
    s.begin();
    testing::internal::CaptureStdout();
    DriverScene::run(s.c->driver, 32.0f);
    EXPECT_EQ(s.c->count(CONTROL_TRAIN_DOORSCLOSE), 3);
    EXPECT_FALSE(s.down());
    DriverScene::run(s.c->driver, 2.0f);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(s.down());
    EXPECT_EQ(out, "Doors broken\n");
    EXPECT_EQ(s.c->count(CONTROL_TRAIN_DOORSCLOSE), 3);
}

TEST(DriverState, PantographsThatStayDownEndInPantographBroken) {
    StopScene s;
    s.cabDefs.front()->pantographProtection = 1;  // "unlocked": summary 1 is a fault
    s.c->pantographSummary = 1;
    s.begin();
    testing::internal::CaptureStdout();
    DriverScene::run(s.c->driver, 9.9f);  // not yet more than 10 fault seconds
    EXPECT_EQ(s.c->count(CONTROL_TRAIN_PANTO1DOWN), 0);
    DriverScene::run(s.c->driver, 70.0f);  // a lowering and a raising about every 12 s
    EXPECT_FALSE(s.down());
    DriverScene::run(s.c->driver, 2.0f);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Pantograph broken\n");
    EXPECT_TRUE(s.down());
    EXPECT_EQ(s.c->count(CONTROL_TRAIN_PANTO1DOWN), 6);
    EXPECT_EQ(s.c->count(CONTROL_TRAIN_PANTO1UP), 6);
}

TEST(DriverState, PowerLossAtAStop) {
    struct Case {
        const char* name;
        bool wire, thirdRail;
        float failsAfter;  // seconds; 0: at once
        int raises;
    } cases[] = {
        {"no supply at all", false, false, 0.0f, 0},
        {"third rail", false, true, 15.0f, 0},
        {"overhead wire", true, false, 16.0f, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        StopScene s;
        s.v->supplyAvailable = 0;
        if (k.wire) {
            s.track->setStartWireHeight(5.0f);
            s.track->setEndWireHeight(5.0f);
        }
        s.track->thirdRailSide = k.thirdRail ? 1 : 0;
        s.begin();
        testing::internal::CaptureStdout();
        if (k.failsAfter > 0.0f) {
            DriverScene::run(s.c->driver, k.failsAfter - 0.5f);
            EXPECT_FALSE(s.down());
            DriverScene::run(s.c->driver, 1.0f);
        } else {
            s.c->driver.update(0.1f);
        }
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "Power failure\n");
        EXPECT_TRUE(s.down());
        EXPECT_EQ(s.c->count(CONTROL_TRAIN_PANTO1UP), k.raises);
    }
}

TEST(DriverState, DecoupleSwitchesOnAndDecouplesThenChecksPower) {
    DriveScene s;
    TrainCoupler* coupler = s.v->couplers[1];
    s.c->triggerControl(CONTROL_TRAIN_SWITCHOFF, true, true, false, 0);
    auto* state = new TrainStateDecouple(s.c, &s.c->driver, coupler->trackPosition, nullptr);
    s.c->driver.state = state;
    EXPECT_EQ(s.c->driver.countdown, 15.0f);
    DriverScene::run(s.c->driver, 14.9f);
    EXPECT_FALSE(s.c->isSwitchedOn());
    DriverScene::run(s.c->driver, 0.2f);
    EXPECT_TRUE(s.c->isSwitchedOn());
    EXPECT_FALSE(s.c->held(CONTROL_TRAIN_DECOUPLE));
    DriverScene::run(s.c->driver, 2.1f);
    EXPECT_TRUE(s.c->held(CONTROL_TRAIN_DECOUPLE));
    testing::internal::CaptureStdout();
    DriverScene::run(s.c->driver, 2.5f);  // no supply, no wire, no third rail
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_NE(dynamic_cast<TrainStateDown*>(s.c->driver.state), nullptr);
}

TEST(DriverState, DecoupleEndsByTheOrder) {
    struct Case {
        const char* name;
        bool order;
        uint16_t kind;
        int16_t move;
        int16_t code;
        bool stops;
        int32_t remaining;
        bool keepsOrder;
    } cases[] = {
        {"no order", false, AiService::timetableRun, 0, 4, false, 0, false},
        {"yard departure", true, AiService::yardDeparture, 3, 8, false, 0, true},
        {"move forward", true, AiService::timetableRun, 2, 8, false, 2, false},
        {"move back", true, AiService::timetableRun, -2, 0, true, 2, false},
        {"no move", true, AiService::timetableRun, 0, 4, false, 0, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        DriveScene s;
        AiService order(k.kind, String("T1"), String("T1"), nullptr);
        order.splitMove = k.move;
        s.c->driver.order = k.order ? &order : nullptr;
        TrainStateDecouple state(s.c, &s.c->driver, s.v->couplers[1]->trackPosition, nullptr);
        state.step = 9;
        s.c->driver.countdown = 0.0f;
        int16_t code = 0;
        TrainState* next = state.update(0.1f, code);
        EXPECT_EQ(code, k.code);
        EXPECT_EQ(dynamic_cast<TrainStateStop*>(next) != nullptr, k.stops);
        delete next;
        EXPECT_EQ(s.c->driver.remainingUnits, k.remaining);
        EXPECT_EQ(s.c->driver.order != nullptr, k.keepsOrder);
    }
}

TEST(DriverState, DrivesToThePlatformAndStopsThere) {
    for (int end : {1, 0}) {
        SCOPED_TRACE(testing::Message() << "cab at end " << end);
        const int way = end == 1 ? 1 : -1;  // along the piece
        DriverScene s;
        Train* v = s.vehicle(s.define(serviceDefinition()), 400.0f);
        RecordingCab* c = s.cab(v, protectedCab(end));
        const TrackPosition& lead = v->couplers[end]->trackPosition;
        const float start = lead.distance, stop = start + way * 200.0f;
        s.platform(stop, "P1", 2, 4, way);
        s.object(start + way * 50.0f, Kinds::PantographUpMarker, way);
        s.object(start + way * 60.0f, Kinds::PantographDownMarker, -way);  // facing back: nothing
        updateAllConsists(0.05f);  // the supply is known after a step
        ASSERT_TRUE(c->driver.takeOrder(nullptr));
        c->atp.signalCodeAhead = 2;
        float top = 0.0f;
        for (int i = 0; i < 4000 && !(v->speed == 0.0f && c->driver.stopName == "P1"); ++i) {
            updateAllConsists(0.05f);
            top = std::max(top, std::fabs(v->speed));
        }
        EXPECT_GT(top, 10.0f);
        EXPECT_LE(top, 14.5f);
        EXPECT_EQ(v->speed, 0.0f);
        EXPECT_EQ(c->driver.stopName, String("P1"));
        EXPECT_NE(dynamic_cast<TrainStateStop*>(c->driver.state), nullptr);
        const float left = way * (stop - lead.distance);
        EXPECT_GT(left, 0.0f);
        EXPECT_LT(left, 2.5f);
        EXPECT_EQ(c->count(CONTROL_TRAIN_PANTO1UP), 1);
        EXPECT_EQ(c->count(CONTROL_TRAIN_PANTO1DOWN), 0);
    }
}

// Meeting a buffer stop ends a run as a coupling does: the driver hands
// over. A driver the A key started without an order keeps the unit (handed
// over rolling, it may strike the buffer stop before it can stand) and,
// once the unit stands, goes on as after A at a stand: at a terminus it
// changes ends. Before, such a unit stood there with no driver for good.
TEST(DriverState, MeetingABufferStop) {
    for (const bool withOrder : {true, false}) {
        SCOPED_TRACE(withOrder ? "with an order" : "started by A");
        DriveScene s;
        RecordingCab* back = s.cab(s.v, driverCab(0));
        s.platform(s.lead() - 5.0f, "P1", 0x0A);
        AiService order(AiService::timetableRun, String("A1"), String("A1/D"), nullptr);
        ASSERT_TRUE(s.c->driver.takeOrder(withOrder ? &order : nullptr));
        Scene::TerrainTrackObject* buffer = s.ahead(0.5f, Kinds::BufferStop);
        s.v->speed = 1.0f;
        TrainCoupler::hitObject(s.v->couplers[1], buffer->handle(), 0.1f);
        if (withOrder) {
            EXPECT_FALSE(s.c->isDriverActive());
            EXPECT_FALSE(s.c->isSwitchedOn());
            EXPECT_FALSE(back->isSwitchedOn());
            continue;
        }
        EXPECT_TRUE(s.c->isDriverActive()) << "keeps the unit";
        // Still in the impact: it waits.
        s.v->speed = 0.0f;
        s.c->driver.update(0.02f);
        EXPECT_FALSE(back->isSwitchedOn());
        s.v->getConsist()->impactState = 0;
        s.c->driver.update(0.02f);
        s.c->driver.update(0.02f);
        EXPECT_FALSE(s.c->isSwitchedOn());
        EXPECT_TRUE(back->isDriverActive()) << "the other end takes the unit on";
    }
    // Away from any terminus marker (a depot track) it was driving with
    // power on; held at the buffer stop it ends in the stop state.
    DriveScene s;
    s.v->tractionForce = 1.0f;  // it pulls, but the buffer stop holds it
    s.drive(1.0f);
    ASSERT_GT(s.c->powerPosition, 0.0f);
    Scene::TerrainTrackObject* buffer = s.ahead(0.5f, Kinds::BufferStop);
    TrainCoupler::hitObject(s.v->couplers[1], buffer->handle(), 0.1f);
    s.v->speed = 0.0f;
    s.v->getConsist()->impactState = 0;
    for (int i = 0; i < 250 && !dynamic_cast<TrainStateStop*>(s.c->driver.state); ++i) s.c->driver.update(0.02f);
    EXPECT_NE(dynamic_cast<TrainStateStop*>(s.c->driver.state), nullptr) << "stands instead of pushing";
}
