// The explore mode on "Sample Line" as a new user works it: consists placed
// with the add-vehicle frame, routes set in the signalman's command field or
// on the panel, the consist list and its menus by the mouse, the cabs by
// their keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "ControlFileAgain.h"
#include "ExploreSession.h"
#include "FrontToSignal.h"
#include "LineWatch.h"
#include "RelaidLegs.h"
#include "fixtures/RandomSwitches.h"
#include "fixtures/SeedRange.h"
#include "fixtures/StandsOnTrack.h"
#include "foundation/Clock.h"
#include "hud/HUDFrame.h"
#include "render/Mesh.h"
#include "track/TerrainTrackObject.h"
#include "track/TrackJoint.h"
#include "track/TrackObjectKind.h"
#include "track/TrackSearch.h"
#include "traffic/Block.h"
#include "traffic/BlockElement.h"
#include "traffic/Control.h"
#include "traffic/Signal.h"
#include "traffic/SignalState.h"
#include "train/Consist.h"
#include "train/TrainCabDef.h"
#include "train/TrainCoupler.h"
#include "train/TrainDoor.h"
#include "train/TrainPantograph.h"
#include "train/TrainXML.h"

namespace {

using namespace explore;

using fixtures::standsOnTrack;

class ExploreUser : public Session {
protected:
    // Takes the cab at `end` of the car and makes it ready as a user does:
    // E, P, F, then three seconds for the current.
    TrainCab* readyCab(Train* car, int end) {
        TrainCab* cab = takeCab(car, end);
        key(SwitchOn);
        key(Pantograph);
        key(Forward);
        run(3);
        return cab;
    }
    // Drives on at the notch, bringing the handle back to 0 and up again
    // whenever the protection has tripped and braked the unit, until `done`
    // or the game seconds run out; false when they ran out.
    template <class Done>
    bool driveUntil(TrainCab* cab, int32_t notch, float seconds, Done done) {
        handleTo(cab, notch);
        for (float t = 0; t < seconds; t += 0.1f) {
            if (done()) return true;
            step(0.1f);
            if (cab->atp.autobrakeLatched && std::fabs(cab->vehicle->speed) < 3.0f) {
                handleTo(cab, 0);
                handleTo(cab, notch);
            }
        }
        return done();
    }
    // Two cars placed at WG2 and sent to A1 with `WG2 A1 RWI` in the command
    // field: they reach A1 over X1B's crossover, leave the interlocking, and
    // put no more axles on track B.
    void crossOverToA1() {
        Control* system = mode->panel->control;
        TrafficControl::Block* a1 = system->findBlock("A1");
        TrafficControl::Block* b1 = system->findBlock("B1");
        TrafficControl::Block* wga = system->findBlock("WGA");
        ASSERT_TRUE(a1 && b1 && wga);
        const uint32_t onB = b1->axleCount;
        std::vector<Train*> unit = place("WG2", 2);
        ASSERT_EQ(unit.size(), 2u);
        command("WG2 A1 RWI");
        ASSERT_EQ(system->setRoutes.size(), 1u);
        TrainCab* cab = readyCab(unit[0], 0);
        EXPECT_TRUE(driveUntil(cab, 2, 300, [&] { return a1->axleCount != 0 && wga->axleCount == 0; }))
            << "A1 reached over the crossover, the interlocking left";
        EXPECT_EQ(b1->axleCount, onB) << "nothing more on track B";
        stopUnit(cab);
        for (const Train* car : unit) EXPECT_TRUE(standsOnTrack(car)) << car->number;
    }
    // Brakes the unit to a stand.
    void stopUnit(TrainCab* cab) {
        handleTo(cab, -4);
        for (int i = 0; i < 600 && cab->vehicle->speed != 0.0f; ++i) step(0.1f);
    }
    // Metres along the track the coupler has moved from `from` (positive in
    // the position's direction), within `reach`; a large number when apart.
    static float along(const TrackPosition& from, const TrainCoupler* coupler, float reach = 200.0f) {
        const TrackPosition& at = coupler->trackPosition;
        if (at.track == from.track) return (at.distance - from.distance) * float(from.direction);
        for (int8_t side : {int8_t(1), int8_t(-1)}) {
            TrackSearchFilter filter;
            filter.insert(TrackSearchQuery::vehicleEnds(reach, 1));
            std::vector<TrackSearchResult> hits;
            from.search(side, filter, hits);
            for (const TrackSearchResult& hit : hits)
                if (hit.vehiclePart.get() == coupler) return float(side) * hit.distance;
        }
        return 1e9f;
    }

    // The consist list: the strip slid out, a press on the middle of the
    // first icon with the right button opens the car menu, a left press on
    // a row applies it (rows from 0 at the bottom: doors, power, pantograph,
    // traction, brakes), a press elsewhere closes it.
    void openCarMenu() {
        mouseMove(300, Height - 2);
        run(0.5f);
        frame();
        click(47, Height - 20, 4);
    }
    void carMenuRow(int row) { click(60, Height - 20 - 16 - 8 - 16 * row); }
    void closeMenus() { click(640, 400); }
    void toggle(int row) {
        openCarMenu();
        carMenuRow(row);
        closeMenus();
    }
};

// Pieces of the Westgate crossover's switch X1B deleted and laid again in the
// editor before the map is explored: its leg straight on (S); the piece on
// its single side (S); both legs, the straight one deleted first and the
// diagonal laid first (G, then S).
class ExploreOverARelaidLeg : public ExploreUser {
protected:
    void editSample() override { ASSERT_EQ(relaid::relayLegs({"X1B"}), ""); }
    void runBothWaysOfX1B();
};
class ExploreOverARelaidSingleSide : public ExploreOverARelaidLeg {
protected:
    void editSample() override {
        ASSERT_EQ(relaid::relay({{"X1B", {fixtures::SingleSide}, {fixtures::SingleSide}}}), "");
    }
};
class ExploreOverBothLegsRelaid : public ExploreOverARelaidLeg {
protected:
    void editSample() override {
        ASSERT_EQ(relaid::relay({{"X1B",
                                  {fixtures::StraightLeg, fixtures::DivergingLeg},
                                  {fixtures::DivergingLeg, fixtures::StraightLeg}}}),
                  "");
    }
};

// The depot ladder's diverging legs of YW2 and YW3, which meet the next
// depot track 12.7 degrees off line, deleted and laid again in join mode (G)
// from the end of that track to the switch, the axle counters that stood on
// them put back by the README's steps.
class ExploreOverRelaidLadderLegs : public ExploreUser {
protected:
    void editSample() override {
        ASSERT_EQ(relaid::relay({{"YW2", {fixtures::DivergingLeg}, {fixtures::DivergingLeg}, true},
                                 {"YW3", {fixtures::DivergingLeg}, {fixtures::DivergingLeg}, true}}),
                  "");
    }
};
// A siding laid in curve mode (C) from the far end of the short piece on the
// single side of X1A, which carries the switch's joint and also the joint at
// its far end.
class ExploreBesideASidingAtX1A : public ExploreUser {
protected:
    void editSample() override { ASSERT_EQ(relaid::sidingBeyondTheSingleSide("X1A"), ""); }
};

// On track A a piece laid in join mode from the ground to the start of a
// plain piece, which was then deleted and laid again.
class ExploreBesideAStrayPiece : public ExploreUser {
protected:
    void editSample() override { ASSERT_EQ(relaid::strayBesideARelaidPiece(), ""); }
};
// A siding laid at the far end of X1B's single side, the piece before it
// deleted and laid again.
class ExploreBesideASidingAtX1B : public ExploreUser {
protected:
    void editSample() override { ASSERT_EQ(relaid::sidingBesideARelaidPiece(), ""); }
};

// A start marker of the sample, the red signal in front of a unit placed
// there and the route that clears it (none for the stop board in front of
// a buffer stop).
struct StartMarker {
    const char* marker;
    const char* signal;
    const char* route;
};

void PrintTo(const StartMarker& m, std::ostream* out) { *out << m.marker; }

class StartedAtAMarker : public ExploreUser, public ::testing::WithParamInterface<StartMarker> {
protected:
    // A key as a quick hand presses it: held 0.15 s, the next 0.15 s later.
    void quickKey(uint16_t k) {
        game.onKeyDown(k, false, false);
        run(0.15f);
        game.onKeyUp(k);
        run(0.15f);
    }
};

// The map's control file removed in the editor, the map saved, opened and
// saved again without it, the file added back and the map saved, before the
// map is explored.
class ExploreAfterControlFileAgain : public ExploreUser {
protected:
    void editSample() override { ASSERT_EQ(controlagain::removeAndAddBack(), ""); }
};

const int Doors = 0, Power = 1, Pantographs = 2, Traction = 3;

bool anyDoorOpen(const Train* car) {
    for (const auto* doors : {&car->leftDoors, &car->rightDoors})
        for (const TrainDoor* d : *doors)
            if (d->state != TRAINDOOR_LOCKED && d->state != TRAINDOOR_UNLOCKED) return true;
    return false;
}

}  // namespace

// One car placed at EG2, its route set, E, P, F in the cab towards the line:
// each of the car menu's switches, ticked with the mouse, acts on the car,
// and unticked gives the equipment back. With a second car placed and
// followed, the list still shows the first car's consist (until its square
// button shows the followed one), and a switch ticked there acts on the car
// shown.
TEST_F(ExploreUser, CarMenuSwitchesActOnThePlacedCar) {
    Train* car = place("EG2", 1).at(0);
    command("EG2 B6 RWI");
    TrainCab* cab = readyCab(car, 1);
    ASSERT_NE(cab, nullptr);
    ASSERT_TRUE(car->pantographs.at(0)->raised);

    toggle(Traction);
    ASSERT_EQ(car->disabledEquipment, Train::TractionOff) << "the row of the icon's car is ticked";
    handleTo(cab, 4);
    run(3);
    EXPECT_EQ(car->tractionForce, 0.0f);
    EXPECT_EQ(car->speed, 0.0f) << "no traction at full power";
    toggle(Traction);
    run(2);
    EXPECT_GT(std::fabs(car->speed), 0.5f) << "traction back";
    stopUnit(cab);
    handleTo(cab, 0);

    toggle(Pantographs);
    run(6);
    EXPECT_FALSE(car->pantographs[0]->raised);
    key(Pantograph);
    run(3);
    EXPECT_FALSE(car->pantographs[0]->raised) << "P does not raise a pantograph switched off";
    toggle(Pantographs);
    key(Pantograph);
    EXPECT_TRUE(car->pantographs[0]->raised);

    toggle(Doors);
    key(DoorsLeft);
    key(DoorsRight);
    run(1);
    EXPECT_FALSE(anyDoorOpen(car)) << "K and L open no door switched off";
    toggle(Doors);
    key(DoorsRight);
    run(1);
    EXPECT_TRUE(anyDoorOpen(car));
    key(DoorsClose);
    run(5);

    toggle(Power);
    EXPECT_EQ(car->disabledEquipment, Train::PowerOff);
    handleTo(cab, 4);
    run(3);
    EXPECT_EQ(car->speed, 0.0f) << "no power, no traction";
    handleTo(cab, 0);
    toggle(Power);
    EXPECT_EQ(car->disabledEquipment, 0);

    // A second car, followed: the list keeps the consist it showed.
    Train* other = place("WG2", 1).at(0);
    takeCab(other, 0);
    toggle(Traction);
    EXPECT_EQ(car->disabledEquipment, Train::TractionOff) << "the car the list shows";
    EXPECT_EQ(other->disabledEquipment, 0);
    toggle(Traction);
    // The square button shows the followed car's consist.
    mouseMove(300, Height - 2);
    run(0.5f);
    click(11, Height - 48 + 28);
    toggle(Traction);
    EXPECT_EQ(other->disabledEquipment, Train::TractionOff);
    EXPECT_EQ(car->disabledEquipment, 0);
}

// The panel's route tools (Traffic control > Set route, Cancel route): a
// click on a block and one on another set the route, a click with the
// cancel tool on a section of the interlocking it holds releases it. A
// right-button drag scrolls the panel along the line, from Westgate to
// Eastgate, and past its ends.
TEST_F(ExploreUser, PanelRouteToolsAndScrollingAlongTheLine) {
    TrafficControl::Display* panel = mode->panel;
    Control* system = panel->control;
    auto middleOf = [&](const char* name) {
        TrafficControl::Block* b = system->findBlock(name);
        EXPECT_NE(b, nullptr) << name;
        const TrafficControl::BlockElement* e = b->elements.front();
        const Vector2D s = panel->toScreen(e->startPoint), t = panel->toScreen(e->endPoint);
        return ScreenPoint(int16_t((s.x + t.x) / 2), int16_t((s.y + t.y) / 2));
    };
    mode->onCommand(604);
    frame();
    auto drag = [&](int dx) {
        game.onMouseMove(ScreenPoint(640, int16_t(Height - 150)), ScreenPoint(int16_t(dx), 0), 4, false, false, 0);
    };
    drag(-400);  // A1 comes into view
    const ScreenPoint from = middleOf("WG2"), to = middleOf("A1");
    ASSERT_GT(from.x, 0);
    ASSERT_LT(to.x, Width);
    click(from.x, from.y);
    click(to.x, to.y);
    run(2);
    ASSERT_EQ(system->setRoutes.size(), 1u) << "WG2 to A1 set by two clicks";
    EXPECT_NE(system->findBlock("WGA")->setRoute, nullptr) << "through the interlocking";
    mode->onCommand(605);
    // The route holds the interlocking's sections only: a click on its start
    // or end block releases nothing.
    click(from.x, from.y);
    click(to.x, to.y);
    run(2);
    ASSERT_EQ(system->setRoutes.size(), 1u) << "not released from its start or end block";
    const ScreenPoint held = middleOf("WGA");
    click(held.x, held.y);
    run(2);
    EXPECT_TRUE(system->setRoutes.empty()) << "released by the cancel tool";

    // Along the line to Eastgate, on past its end until the drag stops with
    // the line's last 100 pixels in view, and back the same way to the depot
    // at Westgate and past it.
    auto lineEnds = [&](float& west, float& east) {
        bool any = false;
        for (const auto& entry : system->blocks)
            for (const TrafficControl::BlockElement* e : entry.second->elements)
                for (int32_t point : {e->startPoint, e->endPoint}) {
                    const float x = panel->toScreen(point).x;
                    west = any ? std::min(west, x) : x;
                    east = any ? std::max(east, x) : x;
                    any = true;
                }
    };
    const float start = panel->pan.x;
    for (int i = 0; i < 40 && middleOf("EG1").x > Width; ++i) drag(-1000);
    const ScreenPoint eastgate = middleOf("EG1");
    EXPECT_GE(eastgate.x, 0);
    EXPECT_LE(eastgate.x, Width) << "the eastern end is in view";
    for (int i = 0; i < 3; ++i) drag(-1000);
    float west = 0, east = 0;
    lineEnds(west, east);
    EXPECT_FLOAT_EQ(east, TrafficControl::Display::LineInView) << "past the end of the line the drag stops";
    drag(1000);
    for (int i = 0; i < 40 && middleOf("Y1").x < 0; ++i) drag(1000);
    const ScreenPoint depot = middleOf("Y1");
    EXPECT_GE(depot.x, 0) << "back at the western end";
    EXPECT_LE(depot.x, Width);
    for (int i = 0; i < 3; ++i) drag(1000);
    lineEnds(west, east);
    EXPECT_FLOAT_EQ(west, Width - TrafficControl::Display::LineInView) << "past the western end the drag stops";

    // The command field opened (F9, or Traffic control > Commands) and
    // closed again ends the route tool: two clicks set nothing until Set
    // route is chosen again.
    drag(int(start - panel->pan.x));  // as at first: WG2 and A1 in view
    mode->onCommand(603);
    mode->onCommand(603);
    const ScreenPoint a = middleOf("WG2"), b = middleOf("A1");
    click(a.x, a.y);
    click(b.x, b.y);
    run(2);
    EXPECT_TRUE(system->setRoutes.empty()) << "no tool after the command field";
    mode->onCommand(604);
    click(a.x, a.y);
    click(b.x, b.y);
    run(2);
    EXPECT_EQ(system->setRoutes.size(), 1u) << "Set route again";
}

// A route may end in an occupied block only where that block already runs
// the route's way: the depot's tracks run east, so `WG1 Y3 RWI` with cars
// standing on Y3 is refused, while an empty Y4 is turned west and taken;
// EG1 runs east, so `A6 EG1 RWI` brings a unit up behind the car there.
TEST_F(ExploreUser, RouteIntoAnOccupiedBlockNeedsItToRunTheRoutesWay) {
    Control* system = mode->panel->control;
    TrafficControl::Block* y3 = system->findBlock("Y3");
    TrafficControl::Block* y4 = system->findBlock("Y4");
    TrafficControl::Block* eg1 = system->findBlock("EG1");
    ASSERT_TRUE(y3 && y4 && eg1);
    ASSERT_EQ(place("Y3", 2).size(), 2u);
    ASSERT_EQ(place("EG1", 1).size(), 1u);
    ASSERT_NE(y3->axleCount, 0u);
    ASSERT_EQ(y3->direction, 1);
    ASSERT_EQ(y4->direction, 1);
    ASSERT_EQ(eg1->direction, 1);

    command("WG1 Y3 RWI");
    EXPECT_TRUE(system->setRoutes.empty()) << "Y3 occupied and running east";
    EXPECT_EQ(y3->direction, 1);
    EXPECT_EQ(system->setRoute("WG1", "Y3"), 2) << "the line beyond cannot be turned";

    command("WG1 Y4 RWI");
    ASSERT_EQ(system->setRoutes.size(), 1u) << "an empty Y4 is turned";
    EXPECT_EQ(y4->direction, -1);
    command("WG1 Y4 RWO");
    EXPECT_TRUE(system->setRoutes.empty());

    command("A6 EG1 RWI");
    EXPECT_EQ(system->setRoutes.size(), 1u) << "EG1 occupied but running the route's way";
}

// The line watch lets a driver that traffic control allowed to pass a signal
// at Stop to join a train pass only the signal before that train: a unit
// routed out of Y1 (`Y1 WG1 RWI`) and driven by hand through the ladder up
// to YAE has a train to join beyond YAE while a unit stands in WG1, and
// none while the other unit stands in WG2.
TEST_F(ExploreUser, ATrainToJoinStandsBeyondTheSignalOnlyInTheBlockItGuards) {
    const struct {
        const char* other;
        bool beyond;
    } rows[] = {{"WG1", true}, {"WG2", false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string("the other unit in ") + row.other);
        TearDown();
        SetUp();
        const TrafficControl::Signal* yae = mode->panel->control->findSignal("YAE");
        ASSERT_EQ(place(row.other, 2).size(), 2u);
        std::vector<Train*> unit = place("Y1", 2);
        ASSERT_EQ(unit.size(), 2u);
        command("Y1 WG1 RWI");
        ASSERT_EQ(mode->panel->control->setRoutes.size(), 1u);
        TrainCab* cab = readyCab(unit[0], 0);
        const TrainCoupler* front = nullptr;
        float metres = 0.0f;
        auto readsYae = [&] {
            front = cab->directionCoupler();
            return front && linewatch::signalAhead(front->trackPosition, front->end() == 1 ? 1 : -1, &metres) == yae;
        };
        ASSERT_TRUE(driveUntil(cab, 1, 300, readsYae)) << "up to YAE";
        EXPECT_EQ(linewatch::trainToJoinBeyond(front->owner, front, front->end() == 1 ? 1 : -1, metres), row.beyond);
        stopUnit(cab);
    }
}

// A unit standing on the climb to Riverside with its lever forward rolls
// back when its handle is at power with the doors open (the doors hold the
// traction) or at 0; the protection brakes it to a stand within a few
// metres and holds it until the handle has been at 0 and at power again.
// Reversing down the climb, it is held near 15 km/h.
TEST_F(ExploreUser, UnitRollingBackAgainstItsLeverIsStopped) {
    std::vector<Train*> unit = place("WG2", 2);
    ASSERT_EQ(unit.size(), 2u);
    command("WG2 A1 RWI");
    // East from Westgate at 30 km/h at most, braked on the climb to Riverside.
    TrainCab* cab = readyCab(unit[0], 0);
    auto grade = [&] { return unit[0]->gradeForce / (9.81f * unit[0]->definition->weight); };
    ASSERT_TRUE(driveUntil(cab, 2, 400, [&] {
        if (std::fabs(unit[0]->speed) > 8.0f && cab->powerNotch > 0) handleTo(cab, 0);
        if (std::fabs(unit[0]->speed) < 6.0f && cab->powerNotch == 0) handleTo(cab, 2);
        return std::fabs(grade()) > 0.01f && unit[0]->gradeForce * unit[0]->speed < 0;
    })) << "the climb reached";
    stopUnit(cab);
    ASSERT_GT(std::fabs(grade()), 0.01f) << "standing on the climb";
    ASSERT_GE(cab->atp.currentCode, 2) << "the signal ahead clear";

    // Doors open, handle at power.
    TrainCab* east = cab;
    key(DoorsRight);
    handleTo(east, 4);
    const TrackPosition start = unit[1]->couplers[1]->trackPosition;
    ASSERT_TRUE(anyDoorOpen(unit[0]));
    float fastest = 0, furthest = 0;
    for (float t = 0; t < 60; t += 0.1f) {
        step(0.1f);
        fastest = std::max(fastest, std::fabs(unit[0]->speed));
        furthest = std::max(furthest, std::fabs(along(start, unit[1]->couplers[1])));
    }
    EXPECT_LT(fastest, 1.5f) << "doors open, handle at power: braked while rolling back";
    EXPECT_LT(furthest, 4.0f);
    EXPECT_EQ(unit[0]->speed, 0.0f) << "held at a stand";

    // Doors shut, handle at 0: held still; at power it drives off up the climb.
    key(DoorsClose);
    run(5, 0.1f);
    handleTo(east, 0);
    run(20, 0.1f);
    EXPECT_EQ(unit[0]->speed, 0.0f) << "the handle at 0 does not let it roll away";
    handleTo(east, 4);
    run(15, 0.1f);
    EXPECT_GT(unit[0]->speed * float(east->definition->dir), 2.0f) << "up the climb";
    stopUnit(east);

    // Coasting (handle 0) it rolls back and is stopped again.
    handleTo(east, 0);
    fastest = 0;
    for (float t = 0; t < 40; t += 0.1f) {
        step(0.1f);
        fastest = std::max(fastest, std::fabs(unit[0]->speed));
    }
    EXPECT_LT(fastest, 1.5f);
    EXPECT_EQ(unit[0]->speed, 0.0f);

    // In reverse down the climb, at full power.
    key(Reverse);
    key(Reverse);
    ASSERT_EQ(east->leverDirection(), -1);
    handleTo(east, 4);
    const TrackPosition from = unit[1]->couplers[1]->trackPosition;
    fastest = 0;
    for (float t = 0; t < 60; t += 0.1f) {
        step(0.1f);
        fastest = std::max(fastest, std::fabs(unit[0]->speed));
    }
    EXPECT_LT(fastest * 3.6f, 21.6f) << "the traction off at 15 km/h, braked at 4 km/h over it";
    EXPECT_LT(std::fabs(unit[0]->speed) * 3.6f, 15.5f) << "held under 15 km/h";
    EXPECT_GT(std::fabs(along(from, unit[1]->couplers[1], 1000.0f)), 50.0f) << "it runs";
}

// A car run west into the depot's buffer stop on Y3 stops with its end at
// the face of the buffer stop, not inside it.
TEST_F(ExploreUser, CarStopsAtTheBufferStopsFace) {
    Train* car = place("Y3", 1).at(0);
    TrainCab* cab = readyCab(car, 1);
    TrainCoupler* front = car->couplers[1];
    ASSERT_TRUE(driveUntil(cab, 4, 120, [&] { return front->attachedObject.isAlive() && car->speed == 0.0f; }))
        << "run up against the buffer stop";
    run(3);
    auto* stop = dynamic_cast<Scene::TerrainTrackObject*>(front->attachedObject.get());
    ASSERT_NE(stop, nullptr);
    ASSERT_EQ(stop->kind, Scene::TrackObjectKinds::BufferStop);
    ASSERT_NE(stop->mesh, nullptr);
    // The car's end, and the face of the buffer stop: the nearest point of
    // its mesh on lines towards it along the track, in the stop's own space.
    Matrix4x4 toStop;
    ASSERT_TRUE(stop->worldMatrix.inverse(&toStop));
    Vector3D end, angles;
    front->trackPosition.getPose(&end, &angles, false);
    const float carEnd = (end * toStop).z;
    float face = 1e9f;
    for (float x : {-0.75f, 0.0f, 0.75f})
        for (float y : {0.3f, 0.7f}) {
            const float ray[6] = {x, y, -20.0f, x, y, 20.0f};
            Vector3D hit;
            if (stop->mesh->intersectRay(ray, &hit)) face = std::min(face, hit.z);
        }
    ASSERT_LT(face, 1e8f);
    EXPECT_LE(carEnd, face + 0.05f) << "the car's end does not go into the buffer stop";
    EXPECT_GE(carEnd, face - 0.35f) << "it stands at the face";
}

// A cab taken back from the automatic driver (A again) is the user's as
// the driver left it, the handle too: at power the unit drives on. The
// handle keys do nothing while the driver drives; Z held as A is pressed
// brings the handle down from the moment the cab is the user's.
TEST_F(ExploreUser, CabTakenBackFromTheAutomaticDriverKeepsItsHandle) {
    std::vector<Train*> unit = place("WG2", 2);
    command("WG2 A1 RWI");
    TrainCab* cab = readyCab(unit[0], 0);
    handleTo(cab, 4);
    key(Ai);
    ASSERT_TRUE(cab->isDriverActive());
    auto drivesAtPower = [&] {
        for (int i = 0; i < 600 && !(cab->powerNotch > 0 && unit[0]->speed != 0.0f); ++i) step(0.1f);
        return cab->powerNotch > 0;
    };
    ASSERT_TRUE(drivesAtPower()) << "the driver drives at power";
    const int32_t left = cab->powerNotch;
    key(Ai);
    EXPECT_FALSE(cab->isDriverActive());
    EXPECT_EQ(cab->powerNotch, left) << "the handle stays where the driver left it";
    run(2, 0.1f);
    EXPECT_GT(unit[0]->acceleration, 0.0f) << "powering on";

    // Handed over again, Z held, A: the handle comes down to 0 within a
    // second of the take-back.
    key(Ai);
    ASSERT_TRUE(cab->isDriverActive());
    ASSERT_TRUE(drivesAtPower());
    game.onKeyDown(PowerDown, false, false);
    run(1, 0.05f);
    key(Ai);
    ASSERT_FALSE(cab->isDriverActive());
    for (int i = 0; i < 40 && cab->powerNotch > 0; ++i) step(0.05f);
    game.onKeyUp(PowerDown);
    step();
    EXPECT_LE(cab->powerNotch, 0);
    EXPECT_NE(std::string(cab->getStatusText().c_str()).find("Throttle: 0.00"), std::string::npos)
        << cab->getStatusText().c_str();
}

// A consist placed at a start marker where another vehicle stands is not
// placed: a line on the screen says why, the frame stays open with the
// consist built, and another marker takes it.
TEST_F(ExploreUser, PlacingAtAnOccupiedMarkerSaysWhyAndKeepsTheConsist) {
    ASSERT_EQ(place("Y4", 2).size(), 2u);
    for (int i = 0; i < 20; ++i) frame();
    testing::internal::CaptureStdout();
    const std::vector<Train*> again = place("Y4", 1);  // shorter than the unit there
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(again.empty());
    EXPECT_EQ(mode->mapFile->trains.size(), 2u);
    EXPECT_TRUE(mode->addVehicleFrame->visible) << "the frame stays open";
    EXPECT_EQ(mode->pendingConsist.size(), 1u);
    EXPECT_EQ(mode->consistLines->size(), 1u);
    const std::string shown = mode->message.c_str();
    EXPECT_NE(shown.find("Y4"), std::string::npos) << shown;
    EXPECT_NE(shown.find("another vehicle"), std::string::npos) << shown;
    EXPECT_NE(printed.find(shown), std::string::npos) << printed;
    EXPECT_GT(mode->messageUntil, getTime()) << "on the screen";

    for (uint32_t i = 0; i < mode->spawnList->size(); ++i)
        if (mode->spawnList->item(i).text == "Y5") mode->spawnList->selected = int32_t(i);
    press("addveh_ok");
    EXPECT_EQ(mode->mapFile->trains.size(), 3u) << "the consist built goes to a free marker";
    EXPECT_FALSE(mode->addVehicleFrame->visible);
    for (int i = 0; i < 20; ++i) frame();
    EXPECT_TRUE(place("Y5", 2).empty()) << "longer than the car there";
    EXPECT_EQ(mode->mapFile->trains.size(), 3u);
}

// The room a refusal counts is what the cars already standing behind the
// marker leave: 3 cars at WG2 leave none there; 2 cars at Y1 leave room for
// k cars on the track from WG1 into the depot (shorter than the track up to
// Y1's buffer stop), and k cars from WG1 are placed where k + 1 are not.
TEST_F(ExploreUser, RefusalCountsTheRoomLeftByStandingCars) {
    auto roomIn = [](const std::string& shown) {
        const size_t at = shown.find("room for ");
        return at == std::string::npos ? -1 : std::atoi(shown.c_str() + at + 9);
    };
    ASSERT_EQ(place("WG2", 3).size(), 3u);
    for (int cars : {4, 6}) {
        SCOPED_TRACE(cars);
        testing::internal::CaptureStdout();
        EXPECT_TRUE(place("WG2", cars).empty());
        testing::internal::GetCapturedStdout();
        const std::string shown = mode->message.c_str();
        EXPECT_NE(shown.find("Cannot place the consist at WG2: another vehicle stands on the track behind the marker "
                             "(room for 0 of its " +
                             std::to_string(cars) + " vehicles before it)"),
                  std::string::npos)
            << shown;
        EXPECT_EQ(shown.find("shorter"), std::string::npos) << shown;
    }

    ASSERT_EQ(place("Y1", 2).size(), 2u);
    testing::internal::CaptureStdout();
    EXPECT_TRUE(place("WG1", 30).empty());
    testing::internal::GetCapturedStdout();
    const std::string shown = mode->message.c_str();
    EXPECT_NE(shown.find("another vehicle stands on the track behind the marker"), std::string::npos) << shown;
    const int room = roomIn(shown);
    ASSERT_GT(room, 0) << shown;
    testing::internal::CaptureStdout();
    EXPECT_TRUE(place("WG1", room + 1).empty()) << "one more than the count";
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(roomIn(mode->message.c_str()), room) << mode->message.c_str();
    const std::vector<Train*> cars = place("WG1", room);
    ASSERT_EQ(cars.size(), size_t(room)) << "as many as the count";
    run(1);
    for (const Train* car : cars) EXPECT_TRUE(standsOnTrack(car));
}

// A consist longer than the track behind its marker is not placed: no car
// beyond the buffer stop, none dropped; a line on the screen says why and the
// frame stays open with the consist built. One that fits stands with every
// wheel and coupler on the track.
TEST_F(ExploreUser, ConsistLongerThanItsTrackIsNotPlaced) {
    const struct {
        const char* marker;
        int cars;
        bool fits;
    } rows[] = {{"Y1", 12, false}, {"Y1", 10, false}, {"Y3", 10, false}, {"WG2", 12, false},
                {"WG2", 6, false},  // would end 2 m past the buffer stop, 1 m from the track's end
                {"Y2", 9, true},   {"WG2", 5, true}};
    size_t standing = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.marker) + " " + std::to_string(row.cars));
        testing::internal::CaptureStdout();
        const std::vector<Train*> cars = place(row.marker, row.cars);
        const std::string printed = testing::internal::GetCapturedStdout();
        if (!row.fits) {
            EXPECT_TRUE(cars.empty());
            EXPECT_EQ(mode->mapFile->trains.size(), standing);
            EXPECT_TRUE(mode->addVehicleFrame->visible) << "the frame stays open";
            EXPECT_EQ(mode->pendingConsist.size(), size_t(row.cars)) << "with the consist built";
            EXPECT_EQ(mode->consistLines->size(), size_t(row.cars));
            const std::string shown = mode->message.c_str();
            EXPECT_NE(shown.find(std::string("at ") + row.marker + ":"), std::string::npos) << shown;
            EXPECT_NE(shown.find("longer than the track behind the marker"), std::string::npos) << shown;
            EXPECT_NE(printed.find(shown), std::string::npos) << printed;
            EXPECT_GT(mode->messageUntil, getTime()) << "on the screen";
            continue;
        }
        ASSERT_EQ(cars.size(), size_t(row.cars));
        standing += cars.size();
        EXPECT_FALSE(mode->addVehicleFrame->visible);
        run(1);
        for (const Train* car : cars) EXPECT_TRUE(standsOnTrack(car));
        EXPECT_EQ(cars.front()->getConsist()->members.size(), size_t(row.cars)) << "coupled";
    }
}

// Consists of 1 to 14 cars, each forward or reversed, placed at markers
// drawn from a seed, with the switches thrown at random between: each is
// placed whole, every wheel and coupler on the track, or not at all with the
// reason on the screen. Seeds from ORVANE_PLACE_SEEDS ("1-200"), else 1-2.
TEST_F(ExploreUser, PlacingFromSeedsPutsWholeConsistsOnTheTrackOrNone) {
    const fixtures::SeedRange seeds = fixtures::seedRange("ORVANE_PLACE_SEEDS", 1, 2);
    for (uint32_t seed = seeds.first; seed <= seeds.last; ++seed) {
        if (seed != seeds.first) {
            TearDown();
            SetUp();
        }
        const std::vector<Scene::TrackJoint*> switches = fixtures::switchesOf(*game.world);
        ASSERT_FALSE(switches.empty());
        std::mt19937 random(seed);
        auto below = [&](size_t n) { return size_t(random() % n); };
        for (int round = 0; round < 20; ++round) {
            SCOPED_TRACE("seed " + std::to_string(seed) + " round " + std::to_string(round));
            fixtures::throwSomeSwitches(switches, random);
            const size_t before = mode->mapFile->trains.size();
            const int cars = int(1 + below(14));
            mode->onCommand(501);
            mode->vehicleList->selectCallback(0, 0);
            for (int i = 0; i < cars; ++i) press(below(2) ? "addveh_addconrev" : "addveh_addcon");
            mode->spawnList->selected = int32_t(below(mode->spawnList->size()));
            const std::string code = mode->spawnList->item(uint32_t(mode->spawnList->selected)).text.c_str();
            mode->message = "";
            testing::internal::CaptureStdout();
            press("addveh_ok");
            testing::internal::GetCapturedStdout();
            const size_t added = mode->mapFile->trains.size() - before;
            if (added == 0) {
                const std::string shown = mode->message.c_str();
                EXPECT_NE(shown.find("Cannot place the consist at " + code + ":"), std::string::npos) << shown;
                EXPECT_TRUE(mode->addVehicleFrame->visible);
                EXPECT_EQ(mode->pendingConsist.size(), size_t(cars));
            } else {
                EXPECT_EQ(added, size_t(cars)) << code << ": the whole consist or none";
                EXPECT_FALSE(mode->addVehicleFrame->visible);
            }
            // Standing on the track as placed, and a moment later.
            for (int look = 0; look < 2; ++look) {
                if (look == 1) run(0.5f);
                for (const auto& entry : mode->mapFile->trains) EXPECT_TRUE(standsOnTrack(entry.second)) << code;
            }
        }
        std::printf("SEED %u placed %zu cars\n", seed, mode->mapFile->trains.size());
    }
}

// EG1 and EG2 held by placed cars; a unit driven from Westgate with its
// route set into EG1 runs into the approach and is held before the
// entry signal, the route's last, which stays at Stop while its first shows
// Caution. Reversed, it backs away; forward again, it is held at once (the
// lever does not start the stop code's window anew).
TEST_F(ExploreUser, UnitHeldBeforeTheOccupiedPlatformBacksAwayInReverse) {
    place("EG1", 1);
    place("EG2", 1);
    std::vector<Train*> unit = place("WG2", 2);
    command("WG2 A1 RWI");
    command("A6 EG1 RWI");
    TrainCab* cab = readyCab(unit[0], 0);
    const Control* system = mode->panel->control;
    for (const auto& expected : {std::make_pair("A6E", "Caution"), std::make_pair("EGAE", "Stop")}) {
        const TrafficControl::Signal* s = system->findSignal(expected.first);
        ASSERT_TRUE(s && s->currentState) << expected.first;
        EXPECT_STREQ(s->currentState->name.c_str(), expected.second) << expected.first;
    }
    float standing = 0;
    ASSERT_TRUE(driveUntil(cab, 4, 600, [&] {
        standing = unit[0]->speed == 0.0f ? standing + 0.1f : 0.0f;
        return standing > 20.0f && cab->atp.currentCode == 1;
    })) << "held at the stop code";
    handleTo(cab, 0);
    run(3, 0.1f);
    EXPECT_LT(unit[0]->acceleration, -1.0f) << "the brakes held";

    // A few metres back, still before the same signal.
    const TrackPosition held = unit[0]->couplers[0]->trackPosition;
    key(Reverse);
    key(Reverse);
    ASSERT_EQ(cab->leverDirection(), -1);
    handleTo(cab, 1);
    for (int i = 0; i < 300 && std::fabs(along(held, unit[0]->couplers[0])) < 5.0f; ++i) step(0.1f);
    EXPECT_GE(std::fabs(along(held, unit[0]->couplers[0])), 5.0f) << "backed away";
    stopUnit(cab);

    const TrackPosition backed = unit[0]->couplers[0]->trackPosition;
    key(Forward);
    key(Forward);
    handleTo(cab, 1);
    run(15, 0.1f);
    EXPECT_LT(std::fabs(along(backed, unit[0]->couplers[0])), 1.0f) << "held again at once";
    EXPECT_EQ(cab->atp.currentCode, 1);
}


// Over the relaid pieces of X1B both ways of the switch, from WG2: a unit
// backed out east with the switch straight on (in reverse the protection
// reads no signal) runs over the relaid leg onto track B, and a unit sent to
// A1 with `WG2 A1 RWI` crosses over to track A.
TEST_F(ExploreOverARelaidLeg, UnitsRunBothWaysOfTheSwitch) { runBothWaysOfX1B(); }
TEST_F(ExploreOverARelaidSingleSide, UnitsRunBothWaysOfTheSwitch) { runBothWaysOfX1B(); }
TEST_F(ExploreOverBothLegsRelaid, UnitsRunBothWaysOfTheSwitch) { runBothWaysOfX1B(); }

// A unit of two cars at WG1, driven from its western cab into Y4 (`WG1 Y4
// RWI`, over the diverging legs of YW1, YW2 and YW3) and into Y3 (over YW2's
// and past YW3's): it gets wholly into the depot track, on the track.
TEST_F(ExploreOverRelaidLadderLegs, UnitsBackIntoTheDepotTracksOverThem) {
    for (const char* track : {"Y4", "Y3"}) {
        SCOPED_TRACE(track);
        if (track[1] == '3') {
            TearDown();
            SetUp();
        }
        Control* system = mode->panel->control;
        TrafficControl::Block* into = system->findBlock(track);
        std::vector<TrafficControl::Block*> ladder;
        for (const char* name : {"YA", "Y2F", "Y3F", "Y4F", "Y5F", "WG1"}) ladder.push_back(system->findBlock(name));
        ASSERT_TRUE(into);
        std::vector<Train*> unit = place("WG1", 2);
        ASSERT_EQ(unit.size(), 2u);
        command(std::string("WG1 ") + track + " RWI");
        ASSERT_EQ(system->setRoutes.size(), 1u);
        // The cab at the unit's western end, forward.
        TrainCab* cab = readyCab(unit[1], 1);
        ASSERT_EQ(cab->leverDirection(), 1);
        EXPECT_TRUE(driveUntil(cab, 2, 400, [&] {
            if (into->axleCount == 0) return false;
            for (const TrafficControl::Block* b : ladder)
                if (b && b->axleCount != 0) return false;
            return true;
        })) << "wholly in " << track << [&] {
            std::string counts;
            for (const TrafficControl::Block* b : ladder)
                if (b) counts += std::string(" ") + b->name.c_str() + " " + std::to_string(b->axleCount);
            const TrainCoupler* c = unit[0]->couplers[0];
            Vector3D at;
            if (c->trackPosition.track) c->trackPosition.getPose(&at, nullptr, false);
            return counts + " " + track + " " + std::to_string(into->axleCount) + " speed " +
                   std::to_string(cab->vehicle->speed) + " at " + std::to_string(at.x) + " " + std::to_string(at.z) +
                   " track " + std::to_string(c->trackPosition.track ? c->trackPosition.track->id : 0);
        }();
        stopUnit(cab);
        for (const Train* car : unit) EXPECT_TRUE(standsOnTrack(car)) << car->number;
    }
}

// X1A thrown by `WG2 A1 RWI`: a unit from WG2 runs over the crossover onto
// the short piece and on into A1, not into the siding.
TEST_F(ExploreBesideASidingAtX1A, TheCrossoverLeadsOnIntoA1) { crossOverToA1(); }

// `WG1 A1 RWI`: a unit from WG1 runs along track A into A1 and on over the
// piece laid again, past the stray piece beside it, on the line.
TEST_F(ExploreBesideAStrayPiece, TheLineLeadsOnOverThePieceLaidAgain) {
    Control* system = mode->panel->control;
    ASSERT_TRUE(system->findBlock("A1"));
    std::vector<Train*> unit = place("WG1", 2);
    ASSERT_EQ(unit.size(), 2u);
    command("WG1 A1 RWI");
    ASSERT_EQ(system->setRoutes.size(), 1u);
    TrainCab* cab = readyCab(unit[0], 0);
    // Both cars past the end of the piece laid again, at (402, 750).
    auto past = [&] {
        for (const Train* car : unit)
            for (const TrainCoupler* c : car->couplers) {
                Vector3D at;
                if (!c->trackPosition.track) return false;
                c->trackPosition.getPose(&at, nullptr, false);
                if (at.z < 755.0f || std::fabs(at.x - 402.0f) > 0.5f) return false;
            }
        return true;
    };
    EXPECT_TRUE(driveUntil(cab, 2, 300, past)) << "on along track A past (402, 750)";
    stopUnit(cab);
    for (const Train* car : unit) EXPECT_TRUE(standsOnTrack(car)) << car->number;
}

// `WG2 A1 RWI`: a unit from WG2 crosses over into A1, past the siding at the
// far end of X1B's single side.
TEST_F(ExploreBesideASidingAtX1B, TheCrossoverLeadsOnIntoA1) { crossOverToA1(); }

void ExploreOverARelaidLeg::runBothWaysOfX1B() {
    Control* system = mode->panel->control;
    TrafficControl::Block* a1 = system->findBlock("A1");
    TrafficControl::Block* b1 = system->findBlock("B1");
    TrafficControl::Block* wga = system->findBlock("WGA");
    TrafficControl::Block* wgb = system->findBlock("WGB");
    ASSERT_TRUE(a1 && b1 && wga && wgb);

    std::vector<Train*> first = place("WG2", 2);
    ASSERT_EQ(first.size(), 2u);
    TrainCab* cab = readyCab(first[1], 1);
    key(Reverse);
    key(Reverse);
    ASSERT_EQ(cab->leverDirection(), -1);
    EXPECT_TRUE(driveUntil(cab, 2, 300, [&] { return b1->axleCount != 0 && wgb->axleCount == 0; }))
        << "straight on over the relaid leg onto track B";
    EXPECT_EQ(a1->axleCount + wga->axleCount, 0u) << "nothing on track A";
    stopUnit(cab);
    for (const Train* car : first) EXPECT_TRUE(standsOnTrack(car)) << car->number;

    crossOverToA1();
}

// A unit of two cars placed at each start marker in turn, with no route set,
// and started as a quick hand does: E, P, F and Q four times within about
// two seconds. The protection reads the stop code of the red signal ahead
// from the start: the unit creeps, is stopped at once, and stands with the
// brakes held, its front short of the signal, whatever the handle asks. A
// route set clears the signal: the handle brought to 0 and to power again
// takes the unit past it. (At WG2 the platform runs west while no route is
// set from it: its exit signal WG2E had no aspect then, the protection read
// no code and let the unit run on sight onto the crossover.) At Eastgate the
// red signal ahead is the stop board before the buffer stop, which gives the
// protection no code, as no block lies beyond it: the unit runs on sight and
// stands at the buffer stop, its front at most 0.6 m past the board.
TEST_P(StartedAtAMarker, QuickStartIsHeldBeforeTheRedSignalUntilARouteClearsIt) {
    const StartMarker& m = GetParam();
    // The user opens the frame and places some seconds in: the signals have
    // had their aspects since the system's first tick.
    run(3);
    std::vector<Train*> unit = place(m.marker, 2);
    ASSERT_EQ(unit.size(), 2u);
    TrainCab* cab = takeCab(unit[0], 0);
    ASSERT_NE(cab, nullptr);
    const TrafficControl::Signal* signal = mode->panel->control->findSignal(m.signal);
    ASSERT_NE(signal, nullptr);
    EXPECT_TRUE(signal->currentState && signal->currentState->colour == 2) << m.signal << " shows red";
    const float start = frontToSignal(cab, m.signal);
    ASSERT_GT(start, 0.0f) << "placed before " << m.signal;

    for (uint16_t k : {SwitchOn, Pantograph, Forward, PowerUp, PowerUp, PowerUp, PowerUp}) quickKey(k);
    ASSERT_EQ(cab->powerNotch, 4);
    float fastest = 0, nearest = start, standing = 0;
    for (int i = 0; i < 600 && standing < 15.0f; ++i) {
        step(0.1f);
        fastest = std::fmax(fastest, std::fabs(unit[0]->speed));
        nearest = std::fmin(nearest, frontToSignal(cab, m.signal));
        standing = unit[0]->speed == 0.0f ? standing + 0.1f : 0.0f;
    }
    std::printf("%s: front %.2f m before %s, then %.2f m; %.2f m/s at most\n", m.marker, double(start), m.signal,
                double(nearest), double(fastest));
    EXPECT_GE(standing, 15.0f) << "stands";
    EXPECT_EQ(cab->powerNotch, 4);
    if (!m.route) {
        EXPECT_GT(nearest, -0.6f) << "past the stop board";
        EXPECT_LT(fastest, 6.0f) << "on sight";
        return;
    }
    EXPECT_GT(nearest, 0.0f) << "front past " << m.signal << " at " << fastest << " m/s at most";
    EXPECT_LT(fastest, 1.5f) << "stopped at once";
    EXPECT_LT(unit[0]->acceleration, -1.0f) << "the brakes held";

    command(std::string(m.route));
    ASSERT_EQ(mode->panel->control->setRoutes.size(), 1u) << m.route;
    handleTo(cab, 0);
    handleTo(cab, 4);
    bool passed = false;
    for (int i = 0; i < 600 && !passed; ++i) {
        step(0.1f);
        passed = frontToSignal(cab, m.signal) < 0.0f;
    }
    EXPECT_TRUE(passed) << "past " << m.signal << " once " << m.route << " cleared it";
}

INSTANTIATE_TEST_SUITE_P(EveryStartMarker, StartedAtAMarker,
                         ::testing::Values(StartMarker{"WG1", "WG1E", "WG1 A1 RWI"},
                                           StartMarker{"WG2", "WG2E", "WG2 A1 RWI"},
                                           StartMarker{"EG1", "EG1E", nullptr}, StartMarker{"EG2", "EG2E", nullptr},
                                           StartMarker{"Y1", "Y1E", "Y1 WG1 RWI"}, StartMarker{"Y2", "Y2E", "Y2 WG1 RWI"},
                                           StartMarker{"Y3", "Y3E", "Y3 WG1 RWI"}, StartMarker{"Y4", "Y4E", "Y4 WG1 RWI"},
                                           StartMarker{"Y5", "Y5E", "Y5 WG1 RWI"}),
                         [](const ::testing::TestParamInfo<StartMarker>& info) {
                             return std::string(info.param.marker);
                         });

// After the control file went and came back in the editor, X1B still follows
// its junction: `WG2 A1 RWI` takes a unit from WG2 over the crossover to A1,
// as the panel shows.
TEST_F(ExploreAfterControlFileAgain, TheRouteOverTheCrossoverTakesTheUnitThere) { crossOverToA1(); }
