// Equipment switched off in the consist list: what each switch takes away
// from the vehicle and what it leaves.
#include <gtest/gtest.h>

#include "TrainScene.h"
#include "train/TrainDoor.h"
#include "train/TrainLine.h"

namespace {

// An electric vehicle fed through its pantograph, moving with power and
// every brake applied, so that each force of the step is non-zero.
struct DisabledEquipment : ::testing::Test {
    TrainScene s;
    FakePantograph pantograph;
    Train* t = nullptr;

    void SetUp() override {
        auto d = vehicleDefinition();
        d->engineType = TRAINENGINE_ELECTRIC;
        d->enginePower = 1.0f;
        d->powerSupplies.push_back(TrainPowerDef{TRAINPOWER_ELECTRIC, 0, 0, 100000.0f, 0xFF, 0});
        d->airBrakeForce = 5000.0f;
        d->trackBrakeForce = 3000.0f;
        d->dynBrakePower = 100000.0f;
        d->dynBrakeMaxForce = 8000.0f;
        t = s.vehicle(s.define(std::move(d)));
        pantograph.contact = true;
        t->pantographs = {&pantograph};
    }
    // Members are destroyed in reverse order, so the pantograph goes before the scene that holds
    // the vehicle; without this the vehicle's list would point to a destroyed object.
    void TearDown() override { t->pantographs.clear(); }

    // Sets speed and levels afresh on each call, so between two steps only disabledEquipment
    // differs and the forces can be compared.
    void step() {
        t->speed = 10.0f;
        t->direction = 1;
        t->powerLevel = 1.0f;
        t->airBrakeLevel = t->dynamicBrakeLevel = t->trackBrakeLevel = 1.0f;
        t->computeForces(0.1f);
    }
};

} // namespace

TEST_F(DisabledEquipment, EachSwitchTakesAwayItsOwnForces) {
    // Losing the supply also costs the traction, while cutting traction alone leaves the supply
    // there. The brake switch takes the air and track brakes but not the dynamic brake, and the
    // door switch changes no force.
    const struct {
        const char* name;
        uint8_t off;
        bool supply, traction, air, track, dynamic;
    } cases[] = {
        {"nothing off", 0, true, true, true, true, true},
        {"pantograph", Train::PantographOff, false, false, true, true, true},
        {"power", Train::PowerOff, false, false, true, true, true},
        {"traction", Train::TractionOff, true, false, true, true, true},
        {"brakes", Train::BrakesOff, true, true, false, false, true},
        {"doors", Train::DoorsOff, true, true, true, true, true},
    };
    step();
    // The track brake has no force of its own to read: it adds its 3000 to the resistance. This
    // first step runs with nothing switched off, so taking 3000 off gives the resistance each case
    // is measured against.
    const float resistanceWithoutTrackBrake = t->resistanceForce - 3000.0f;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        t->disabledEquipment = c.off;
        step();
        EXPECT_EQ(t->supplyAvailable != 0, c.supply);
        EXPECT_EQ(t->tractionForce > 0.0f, c.traction);
        EXPECT_EQ(t->airBrakeForce > 0.0f, c.air);
        // The margin of 1 absorbs rounding: with the track brake the resistance lies about 3000
        // above the base, without it about 0.
        EXPECT_EQ(t->resistanceForce > resistanceWithoutTrackBrake + 1.0f, c.track);
        EXPECT_EQ(t->dynamicBrakeForce > 0.0f, c.dynamic);
    }
}

TEST_F(DisabledEquipment, PantographsOffAreLoweredAndNotRaised) {
    std::list<TrainCoupler*> requests;
    t->disabledEquipment = Train::PantographOff;
    t->sendTrainLine(TRAINLINE_PANTOGRAPHS_RAISE, nullptr, nullptr);
    EXPECT_EQ(pantograph.raised, 0);
    // One raised before the switch goes down at the next step.
    pantograph.TrainPantograph::raised = 1;
    t->updateControls(0.1f, requests);
    EXPECT_EQ(pantograph.lowered, 1);
    t->disabledEquipment = 0;
    t->sendTrainLine(TRAINLINE_PANTOGRAPHS_RAISE, nullptr, nullptr);
    // A total of 1 shows that the raise sent while switched off was dropped, not kept for later.
    EXPECT_EQ(pantograph.raised, 1);
}

TEST_F(DisabledEquipment, DoorsOffStayShutAlongTheTrainLine) {
    Train* b = s.vehicle(s.define(vehicleDefinition()), 130.0f);
    t->coupleTo(1, b, 0, true);
    FakeDoor ta, tb, ba, bb;
    t->leftDoors = {&ta};
    t->rightDoors = {&tb};
    b->leftDoors = {&ba};
    b->rightDoors = {&bb};
    t->disabledEquipment = Train::DoorsOff;
    for (int signal : {TRAINLINE_UNLOCK_LEFT, TRAINLINE_OPEN_LEFT, TRAINLINE_UNLOCK_RIGHT, TRAINLINE_OPEN_RIGHT})
        t->sendTrainLine(signal, nullptr, nullptr);
    // Asks for the doors directly as well, since the switch must hold on this path and not just
    // for train line signals.
    t->setDoors(254, true, true);
    EXPECT_EQ(ta.opened + ta.unlocked + tb.opened + tb.unlocked, 0);
    EXPECT_EQ(ba.opened, 1) << "the signal still reaches the next vehicle";
    EXPECT_EQ(bb.unlocked, 1);
    // The switch is still set here: it blocks unlocking and opening, but must not keep a door from
    // being shut.
    t->sendTrainLine(TRAINLINE_CLOSE_DOORS, nullptr, nullptr);
    EXPECT_EQ(ta.closed, 1) << "closing still works";
    // The fake doors are locals and end with this test body, before the fixture's vehicles, so
    // both vehicles must let go of them first.
    for (Train* v : {t, b}) {
        v->leftDoors.clear();
        v->rightDoors.clear();
    }
}
