#include <gtest/gtest.h>

#include "DriverScene.h"
#include "track/TrackObjectKind.h"
#include "traffic/AiService.h"
#include "train/Consist.h"
#include "train/TrainCoupler.h"
#include "train/TrainStateDecouple.h"
#include "train/TrainStateDrive.h"
#include "train/TrainStateStop.h"

namespace Kinds = Scene::TrackObjectKinds;
using TrafficControl::AiService;

namespace {

TrainCabDef notchedCab() {
    TrainCabDef d = driverCab();
    d.throttleType = 1;
    d.throttleMin = -4;
    d.throttleMax = 4;
    return d;
}

}  // namespace

// Notch accelerations: -1.2 -0.9 -0.6 -0.3 | 0 | 0.25 0.5 0.75 1.0
TEST(TrainDriver, NotchedDemandPicksTheNearestNotch) {
    struct Case {
        float demand;
        bool standing;
        int notch;
    } cases[] = {
        {0.9f, false, 4},   {0.8f, false, 3},  {0.3f, false, 1},  {2.0f, false, 4},   {-5.0f, false, -4},
        {-0.5f, false, -2}, {-0.1f, false, -1}, {0.0f, false, 0}, {0.0f, true, -1},
    };
    DriverScene s;
    Train* v = s.train();
    RecordingCab* cab = s.cab(v, notchedCab());
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.demand << (c.standing ? " standing" : " moving"));
        v->speed = c.standing ? 0.0f : 5.0f;
        cab->driver.lastDemand = -10.0f;
        cab->powerNotch = 99;
        cab->driver.setDemand(c.demand);
        EXPECT_EQ(cab->powerNotch, c.notch);
    }
}

TEST(TrainDriver, NotchChangesWaitUnlessTheDemandJumps) {
    DriverScene s;
    Train* v = s.train();
    v->speed = 5.0f;
    TrainDriver& d = s.cab(v, notchedCab())->driver;
    TrainCab* cab = d.cab;
    d.setDemand(0.5f);
    EXPECT_EQ(cab->powerNotch, 2);
    d.update(0.25f);
    d.update(0.25f);
    d.setDemand(0.7f);  // 0.2 more within 0.5 s
    EXPECT_EQ(cab->powerNotch, 2);
    d.update(0.6f);  // more than 1 s since the change
    d.setDemand(0.7f);
    EXPECT_EQ(cab->powerNotch, 3);
    d.setDemand(0.2f);  // a jump of 0.5 applies at once
    EXPECT_EQ(cab->powerNotch, 1);
}

TEST(TrainDriver, ContinuousDemand) {
    struct Case {
        bool combined;
        float demand, grade, position;
    } cases[] = {
        {true, 0.5f, 0.0f, 0.5f},   {true, 3.0f, 0.0f, 1.0f},    {true, -5.0f, 0.0f, -1.0f},
        {true, -0.6f, 0.3f, -0.75f}, {true, -0.6f, -0.3f, -0.5f}, {false, 0.5f, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.demand << " grade " << c.grade);
        DriverScene s;
        Train* v = s.train();
        TrainCabDef def = driverCab();
        def.throttleCombined = c.combined;
        RecordingCab* cab = s.cab(v, def);
        v->gradeAcceleration = c.grade;
        cab->driver.setDemand(c.demand);
        EXPECT_FLOAT_EQ(cab->powerPosition, c.position);
    }
}

TEST(TrainDriver, SignMoveHoldsTheControlUntilTheTarget) {
    DriverScene s;
    Train* v = s.train();
    TrainCabDef def = driverCab();
    def.scrollSigns[1].function = TRAINSIGN_DESTINATION;
    RecordingCab* cab = s.cab(v, def);
    cab->car->scrollSigns[1] = 3.0f;
    cab->driver.moveSign(1, 5.0f);
    int steps = 0;
    std::list<TrainCoupler*> decouple;
    while (cab->held(CONTROL_TRAIN_SCROLLSIGN2UP) && steps < 100) {
        EXPECT_LT(cab->car->scrollSigns[1], 5.0f);
        cab->updateControls(0.1f, decouple);
        ++steps;
    }
    EXPECT_GE(cab->car->scrollSigns[1], 5.0f);
    EXPECT_LT(cab->car->scrollSigns[1], 5.3f);
    EXPECT_FALSE(cab->driver.signMoves[1].pending);
    EXPECT_FALSE(cab->held(CONTROL_TRAIN_SCROLLSIGN2UP));

    cab->driver.moveSign(1, 1.0f);  // downwards, then set at once: the held control goes too
    EXPECT_TRUE(cab->held(CONTROL_TRAIN_SCROLLSIGN2DOWN));
    cab->driver.setSign(1, 2.0f);
    EXPECT_FALSE(cab->held(CONTROL_TRAIN_SCROLLSIGN2DOWN));
    EXPECT_EQ(cab->car->scrollSigns[1], 2.0f);
}

TEST(TrainDriver, LeverOptionsByDirectionAndType) {
    DriverScene s;
    Train* v = s.train();
    TrainCabDef def = driverCab();
    auto option = [](int8_t dir, uint8_t aitype) {
        TrainLeverOptionDef o;
        o.dir = dir;
        o.aitype = aitype;
        return o;
    };
    def.levers[0].options = {option(1, 0), option(-1, 1), option(1, 1), option(1, 0), option(-1, 0)};
    def.levers[1].options = {option(1, 0), option(1, 2)};
    RecordingCab* cab = s.cab(v, def);
    struct Case {
        int8_t dir;
        uint8_t aitype;
        uint8_t lever0, lever1;
    } cases[] = {{1, 1, 2, 1}, {-1, 1, 1, 1}, {-1, 2, 4, 1}, {1, 2, 3, 1}, {1, 0, 3, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.dir) << "/" << int(c.aitype));
        cab->driver.selectLeverOptions(c.dir, c.aitype);
        EXPECT_EQ(cab->leverPositions[0], c.lever0);
        EXPECT_EQ(cab->leverPositions[1], c.lever1);
    }
}

TEST(TrainDriver, StartNeedsASwitchedOnCabWithACoupler) {
    struct Case {
        int8_t autoCoupler;
        bool on;
        bool active;
    } cases[] = {{-1, true, false}, {1, false, false}, {1, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.autoCoupler) << (c.on ? " on" : " off"));
        DriverScene s;
        Train* v = s.train();
        TrainCabDef def = driverCab();
        def.autoCoupler = c.autoCoupler;
        RecordingCab* cab = s.cab(v, def);
        if (c.on) DriverScene::switchOn(cab);
        cab->triggerControl(CONTROL_TRAIN_AICONTROL, true, true, false, 0);
        EXPECT_EQ(cab->isDriverActive(), c.active);
    }
}

TEST(TrainDriver, AiControlTogglesAndTheOrderOutlivesTheState) {
    DriverScene s;
    Train* v = s.train();
    RecordingCab* cab = s.cab(v);
    EXPECT_EQ(v->couplers[1]->driver, &cab->driver);
    AiService order(AiService::timetableRun, String("T1"), String("T1"), nullptr);
    ASSERT_TRUE(cab->driver.takeOrder(&order));
    EXPECT_TRUE(cab->isSwitchedOn());
    EXPECT_NE(dynamic_cast<TrainStateStop*>(cab->driver.state), nullptr);
    cab->triggerControl(CONTROL_TRAIN_AICONTROL, true, true, false, 0);
    EXPECT_FALSE(cab->isDriverActive());
    EXPECT_EQ(cab->driver.order, &order);
    v->speed = 3.0f;
    cab->triggerControl(CONTROL_TRAIN_AICONTROL, true, true, false, 0);
    EXPECT_TRUE(cab->isDriverActive());
    EXPECT_EQ(cab->driver.order, &order);
}

TEST(TrainDriver, OrdersRefused) {
    DriverScene s;
    Train* v = s.train();
    RecordingCab* front = s.cab(v, driverCab(1));
    RecordingCab* back = s.cab(v, driverCab(0));
    AiService order(AiService::timetableRun, String("T1"), String("T1"), nullptr);

    v->speed = 0.5f;  // moving
    EXPECT_FALSE(front->driver.takeOrder(&order));
    EXPECT_EQ(front->driver.order, nullptr);
    EXPECT_FALSE(front->isDriverActive());
    EXPECT_TRUE(front->presses.empty());

    v->speed = 0.0f;  // switched off while the other cab is on
    DriverScene::switchOn(back);
    EXPECT_FALSE(front->driver.takeOrder(&order));
    EXPECT_FALSE(front->isSwitchedOn());
    EXPECT_EQ(front->driver.order, nullptr);
}

// An order at a switched-off cab while another cab of the train is on: a
// cab driven by hand, or whose automatic driver is on its way, keeps the
// train; an automatic driver standing at the other cab (one handed the cab by
// the A key, with no order or the order of a run that is over) hands over.
TEST(TrainDriver, OrderAtTheOtherCabOfATrainItsAutomaticDriverHolds) {
    enum Other { ByHand, StandingWithoutOrder, StandingWithAnOldOrder, Driving };
    struct Case {
        Other other;
        bool taken;
    } cases[] = {{ByHand, false}, {StandingWithoutOrder, true}, {StandingWithAnOldOrder, true}, {Driving, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.other));
        DriverScene s;
        Train* v = s.train();
        RecordingCab* front = s.cab(v, driverCab(1));
        RecordingCab* back = s.cab(v, driverCab(0));
        AiService old(AiService::timetableRun, String("1052AE"), String("T105/2"), nullptr);
        AiService order(AiService::yardArrival, String("A5"), String("A5/D"), nullptr);
        DriverScene::switchOn(back);
        if (c.other == StandingWithAnOldOrder) {
            ASSERT_TRUE(back->driver.takeOrder(&old));
        }
        if (c.other != ByHand && c.other != StandingWithAnOldOrder)
            back->triggerControl(CONTROL_TRAIN_AICONTROL, true, true, false, 0);
        if (c.other == Driving) {
            delete back->driver.state;
            back->driver.state = new TrainStateDrive(back, &back->driver, v->couplers[0]->trackPosition);
        }
        ASSERT_EQ(back->isDriverActive(), c.other != ByHand);

        EXPECT_EQ(front->driver.takeOrder(&order), c.taken);
        EXPECT_EQ(front->isSwitchedOn(), c.taken);
        EXPECT_EQ(front->driver.order, c.taken ? &order : nullptr);
        EXPECT_EQ(back->isSwitchedOn(), !c.taken) << "the cab that held the train";
        EXPECT_EQ(back->isDriverActive(), c.other != ByHand && !c.taken);
    }
}

// A train still on its run, held at a stand short of its stop, keeps its
// order: a depot's order taken there would end the run at the platform.
TEST(TrainDriver, RunningTrainAtAStandKeepsItsOrder) {
    DriverScene s;
    Train* v = s.train();
    RecordingCab* cab = s.cab(v);
    AiService run(AiService::timetableRun, String("1052AD"), String("1052AD"), nullptr);
    AiService depot(AiService::yardArrival, String("A105"), String("A105/D"), nullptr);
    ASSERT_TRUE(cab->driver.takeOrder(&run));
    const TrackPosition lead = v->couplers[1]->trackPosition;
    delete cab->driver.state;
    cab->driver.state = new TrainStateDrive(cab, &cab->driver, lead);
    ASSERT_EQ(v->speed, 0.0f);
    EXPECT_FALSE(cab->driver.takeOrder(&depot));
    EXPECT_EQ(cab->driver.order, &run);
    EXPECT_NE(dynamic_cast<TrainStateDrive*>(cab->driver.state), nullptr);

    delete cab->driver.state;
    cab->driver.state = new TrainStateStop(cab, &cab->driver, lead);  // arrived
    EXPECT_TRUE(cab->driver.takeOrder(&depot));
    EXPECT_EQ(cab->driver.order, &depot);
}

TEST(TrainDriver, AcceptedOrderShowsItsDestination) {
    DriverScene s;
    Train* v = s.train();
    TrainCabDef def = driverCab();
    def.scrollSigns[0].function = TRAINSIGN_LINE;
    def.scrollSigns[0].indices[String("Harbour")] = 9.0f;
    def.scrollSigns[2].function = TRAINSIGN_DESTINATION;
    def.scrollSigns[2].indices[String("Harbour")] = 4.0f;
    RecordingCab* cab = s.cab(v, def);
    AiService order(AiService::timetableRun, String("T1"), String("T1"), nullptr);
    order.scrollSign = "Harbour";
    cab->driver.remainingUnits = 3;
    cab->driver.approach = cab->driver.permission = cab->driver.signMarker = 1;
    ASSERT_TRUE(cab->driver.takeOrder(&order));
    EXPECT_EQ(cab->count(CONTROL_TRAIN_SWITCHON), 1);
    EXPECT_TRUE(cab->held(CONTROL_TRAIN_SCROLLSIGN3UP));
    EXPECT_EQ(cab->driver.signMoves[2].target, 4.0f);
    EXPECT_FALSE(cab->driver.signMoves[0].pending);
    EXPECT_EQ(cab->driver.remainingUnits, 0);
    EXPECT_EQ(cab->driver.approach + cab->driver.permission + cab->driver.signMarker, 0);
}

TEST(TrainDriver, MarkersPassedByTheLeadCoupler) {
    struct Case {
        uint16_t kind;
        int8_t facing;
        bool running;
        uint8_t stopRule;
        int up, down;
        uint8_t signMarker, approach;
    } cases[] = {
        {Kinds::PantographUpMarker, 1, true, 0, 1, 0, 0, 0},
        {Kinds::PantographUpMarker, -1, true, 0, 0, 0, 0, 0},
        {Kinds::PantographUpMarker, 1, false, 0, 0, 0, 0, 0},
        {Kinds::PantographDownMarker, 1, true, 0, 0, 1, 0, 0},
        {Kinds::SignMarker, 1, true, 0, 0, 0, 1, 0},
        {Kinds::SignMarker, 1, true, 255, 0, 0, 1, 1},
        {Kinds::SignMarker, -1, true, 255, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " facing " << int(c.facing));
        DriverScene s;
        Train* v = s.train();
        RecordingCab* cab = s.cab(v);
        AiService order(AiService::yardArrival, String("Y"), String("Y"), nullptr);
        order.stopRule = c.stopRule;
        if (c.running) { ASSERT_TRUE(cab->driver.takeOrder(&order)); }
        cab->driver.signMarker = c.facing == 1 ? 0 : 1;
        Scene::TerrainTrackObject* marker = s.object(300.0f, c.kind);
        cab->driver.onTrackObject(marker->handle(), c.facing, 0.0f);
        EXPECT_EQ(cab->count(CONTROL_TRAIN_PANTO1UP), c.up);
        EXPECT_EQ(cab->count(CONTROL_TRAIN_PANTO1DOWN), c.down);
        if (c.running && c.kind == Kinds::SignMarker) {
            EXPECT_EQ(cab->driver.signMarker, c.signMarker);
            EXPECT_EQ(cab->driver.approach, c.approach);
        }
    }
}

// Two vehicles coupled end 1 to end 0, each with a cab at both ends.
struct TwoCars : DriverScene {
    Train* a = train(100.0f);
    Train* b = train(120.0f);
    RecordingCab* cabs[4];
    TwoCars() {
        cabs[0] = cab(a, driverCab(0));
        cabs[1] = cab(a, driverCab(1));
        cabs[2] = cab(b, driverCab(0));
        cabs[3] = cab(b, driverCab(1));
        a->coupleTo(1, b, 0, true);
    }
    Consist* consist() { return a->getConsist(); }
};

TEST(TrainDriver, YardDepartureForFewerUnitsSplitsTheConsist) {
    TwoCars s;
    const std::vector<TrainCab*>& list = s.consist()->cabs;
    ASSERT_EQ(list.size(), 4u);
    TrainCab* first = list.front();
    // One unit from the first cab: the last cab of the first vehicle splits it off.
    AiService order(AiService::yardDeparture, String("Y"), String("Y"), nullptr);
    order.units = 1;
    ASSERT_TRUE(first->driver.takeOrder(&order));
    TrainCab* receiving = list[1];
    auto* decouple = dynamic_cast<TrainStateDecouple*>(receiving->driver.state);
    ASSERT_NE(decouple, nullptr);
    EXPECT_EQ(receiving->driver.order, &order);
    EXPECT_EQ(receiving->driver.countdown, 15.0f);
    EXPECT_EQ(decouple->partner, list[2]);
    EXPECT_FALSE(first->isSwitchedOn());

    // From the last cab, counted from the back: the first cab of the second vehicle.
    TwoCars t;
    const std::vector<TrainCab*>& back = t.consist()->cabs;
    AiService other(AiService::yardDeparture, String("Y"), String("Y"), nullptr);
    other.units = 1;
    ASSERT_TRUE(back.back()->driver.takeOrder(&other));
    EXPECT_NE(dynamic_cast<TrainStateDecouple*>(back[2]->driver.state), nullptr);
    EXPECT_EQ(back[2]->driver.order, &other);

    // As many units as vehicles: an ordinary start.
    TwoCars u;
    AiService whole(AiService::yardDeparture, String("Y"), String("Y"), nullptr);
    whole.units = 2;
    TrainCab* lead = u.consist()->cabs.front();
    ASSERT_TRUE(lead->driver.takeOrder(&whole));
    EXPECT_TRUE(lead->isSwitchedOn());
    EXPECT_NE(dynamic_cast<TrainStateStop*>(lead->driver.state), nullptr);
}

TEST(TrainDriver, HandOverStartsTheSplitOfTheOtherConsist) {
    TwoCars s;
    const std::vector<TrainCab*>& list = s.consist()->cabs;
    TrainCab* lead = list.front();
    AiService order(AiService::timetableRun, String("T"), String("T"), nullptr);
    order.splitFlag = 1;
    order.splitCab = 1;
    ASSERT_TRUE(lead->driver.takeOrder(&order));
    lead->driver.handOver(lead);
    EXPECT_FALSE(lead->isSwitchedOn());
    EXPECT_FALSE(lead->isDriverActive());
    auto* decouple = dynamic_cast<TrainStateDecouple*>(list[1]->driver.state);
    ASSERT_NE(decouple, nullptr);
    EXPECT_EQ(decouple->partner, list[2]);
    EXPECT_EQ(order.splitFlag, 0);

    // A split index beyond the consist does nothing more.
    TwoCars t;
    TrainCab* other = t.consist()->cabs.front();
    AiService far(AiService::timetableRun, String("T"), String("T"), nullptr);
    far.splitFlag = 1;
    far.splitCab = 3;
    ASSERT_TRUE(other->driver.takeOrder(&far));
    other->driver.handOver(other);
    for (TrainCab* c : t.consist()->cabs) EXPECT_FALSE(c->isDriverActive());
    EXPECT_EQ(far.splitFlag, 1);
}

// After a coupling, a joined train with two cabs on in one electric group
// (which hold its brakes for good) keeps one: a cab driven by hand keeps it
// and the struck train's running driver hands over, whichever of its ends
// was struck, its order going to the keeping cab's driver, so that A there
// runs the struck unit's run, also when it holds a run of its own (taken
// back from the automatic driver), which gives way: nothing is left stored
// in a switched-off cab, where nothing would resume it.
// Across a coupling without the train line no cabs hold each other and
// nothing is handed over. A planned join, one automatic train running onto
// another, keeps the standing train's driver, as does a train driven by
// hand run into by an automatic one.
TEST(TrainDriver, ACouplingLeavesOneCabOnInItsGroup) {
    enum Driver { ByHand, Automatic };
    enum Keeps { Moving, Struck, Both };
    const struct Case {
        const char* name;
        Driver moving, struck;
        bool farEnd;    // the struck train is driven from the cab away from the coupling
        bool electric;  // the coupling carries the train line
        Keeps keeps;
        bool orderMoves;
        bool movingHolds = false;  // the moving cab holds a run of its own
    } cases[] = {
        {"by hand into an automatic train, struck at its driving end", ByHand, Automatic, false, true, Moving, true},
        {"by hand into an automatic train, struck at its far end", ByHand, Automatic, true, true, Moving, true},
        {"by hand with a run of its own into an automatic train", ByHand, Automatic, false, true, Moving, true, true},
        {"by hand into an automatic train across a non-electric coupling", ByHand, Automatic, false, false, Both,
         false},
        {"a planned join, automatic onto an automatic train", Automatic, Automatic, false, true, Struck, false},
        {"a planned join onto a train driven from its far end", Automatic, Automatic, true, true, Struck, false},
        {"automatic into a train driven by hand", Automatic, ByHand, true, true, Struck, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        DriverScene s;
        auto car = [&](float at) {
            auto d = vehicleDefinition();
            d->engineMaxAccel = 1.0f;
            d->dynBrakeMaxDecel = 1.2f;
            for (TrainCouplerDef& c : d->cars[0].couplers) {
                c.electricType = 1;
                if (k.electric) c.compatible = {1};
            }
            return s.vehicle(s.define(std::move(d)), at);
        };
        Train* a = car(100.0f);
        Train* b = car(121.0f);
        RecordingCab* moving = s.cab(a, driverCab(1));
        RecordingCab* near = s.cab(b, driverCab(0));
        RecordingCab* far = s.cab(b, driverCab(1));
        RecordingCab* struck = k.farEnd ? far : near;
        AiService run(AiService::timetableRun, String("1012AE"), String("T101/1"), nullptr);
        AiService own(AiService::timetableRun, String("1052AE"), String("T105/2"), nullptr);
        DriverScene::switchOn(moving);
        DriverScene::switchOn(struck);
        if (k.moving == Automatic) moving->driver.start();
        if (k.movingHolds) moving->driver.setOrder(&own);
        if (k.struck == Automatic) {
            ASSERT_TRUE(struck->driver.takeOrder(&run));
        }
        a->speed = 0.5f;
        if (k.moving == Automatic) moving->driver.update(0.02f);
        TrainCoupler::couple(a->couplers[1], b->couplers[0], 0.0f);
        ASSERT_EQ(a->getConsist(), b->getConsist()) << "coupled";
        EXPECT_EQ(moving->isSwitchedOn(), k.keeps != Struck);
        EXPECT_EQ(struck->isSwitchedOn(), k.keeps != Moving);
        EXPECT_EQ(struck->isDriverActive(), k.struck == Automatic && k.keeps != Moving);
        EXPECT_EQ(moving->isDriverActive(), false) << "a driver moving onto another train stops";
        EXPECT_EQ(a->getConsist()->countActiveCabs(), k.keeps == Both ? 2 : 1);
        if (k.struck == Automatic) {
            EXPECT_EQ(moving->driver.order, k.orderMoves ? &run : nullptr);
            EXPECT_EQ(struck->driver.order, k.orderMoves ? nullptr : &run);
        }
        EXPECT_EQ(own.holders, 0) << "the moving cab's own run gives way";
        if (k.orderMoves) {
            moving->triggerControl(CONTROL_TRAIN_AICONTROL, true, true, false, 0);
            EXPECT_TRUE(moving->isDriverActive()) << "A runs the struck unit's run with the joined train";
        }
        moving->driver.setOrder(nullptr);
        struck->driver.setOrder(nullptr);
    }
}

// A train held at a buffer stop (run into it by hand) is let go of it when
// the automatic driver starts in the cab at its other end, which leaves the
// other way; the cab facing the buffer stop keeps the hold.
TEST(TrainDriver, AStartAwayFromABufferStopLetsGoOfIt) {
    for (bool facingIt : {false, true}) {
        SCOPED_TRACE(facingIt ? "the cab facing the buffer stop" : "the cab at the other end");
        DriverScene s;
        Train* v = s.train(100.0f);
        RecordingCab* c = s.cab(v, driverCab(facingIt ? 1 : 0));
        Scene::TerrainTrackObject* stop = s.object(v->couplers[1]->trackPosition.distance, Kinds::BufferStop);
        v->attachBuffer(1, stop->handle(), 1);
        ASSERT_NE(v->getConsist()->heldAtBuffer, 0);
        DriverScene::switchOn(c);
        c->driver.start();
        EXPECT_EQ(v->getConsist()->heldAtBuffer != 0, facingIt);
        EXPECT_EQ(v->couplers[1]->attachedObject.isAlive(), facingIt);
    }
}

// A unit the A key let go of its buffer stop before its yard departure's
// order came takes the order without a split, which would have set the
// departure's train number: the order sets it as it shows the destination.
TEST(TrainDriver, AYardDepartureTakenWithoutASplitShowsItsTrainNumber) {
    DriverScene s;
    Train* v = s.train(100.0f);
    TrainCabDef def = driverCab(0);
    def.scrollSigns[0].function = TRAINSIGN_TRAINNUMBER;
    def.scrollSigns[0].integer = 1;
    def.scrollSigns[1].function = TRAINSIGN_DESTINATION;
    def.scrollSigns[1].indices[String("Eastgate")] = 2.0f;
    RecordingCab* c = s.cab(v, def);
    Scene::TerrainTrackObject* stop = s.object(v->couplers[1]->trackPosition.distance, Kinds::BufferStop);
    v->attachBuffer(1, stop->handle(), 1);
    DriverScene::switchOn(c);
    c->triggerControl(CONTROL_TRAIN_AICONTROL, true, true, false, 0);
    ASSERT_EQ(v->getConsist()->heldAtBuffer, 0) << "let go of the buffer stop";
    c->triggerControl(CONTROL_TRAIN_AICONTROL, true, true, false, 0);  // taken back until the order comes
    AiService departure(AiService::yardDeparture, String("D1"), String("D1/Y"), nullptr);
    departure.units = 1;
    departure.signNumbers[0] = 1052;
    departure.signDestinations[0] = "Eastgate";
    ASSERT_TRUE(c->driver.takeOrder(&departure));
    EXPECT_EQ(dynamic_cast<TrainStateDecouple*>(c->driver.state), nullptr) << "no split";
    EXPECT_EQ(c->car->scrollSigns[0], 1052.0f);
    EXPECT_TRUE(c->held(CONTROL_TRAIN_SCROLLSIGN2UP)) << "the destination";
}
