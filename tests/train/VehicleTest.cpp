/*
 * Checks a vehicle's state from construction to destruction: its brake levels, its entry in the
 * world, its own consist, and the couplers, sounds and cabs it holds. TrainScene builds and keeps
 * the vehicles, and deleting one has to undo its links to the consist and to its partner.
 */
#include <gtest/gtest.h>

#include "TrainScene.h"
#include "fixtures/TempDir.h"

TEST(Vehicle, NewVehicleIsFullyBrakedAloneAndRegistered) {
    TrainScene s;
    Train* t = s.vehicle();
    EXPECT_EQ(t->speed, 0.0f);
    for (float v : {t->primaryBrakeDemand, t->secondaryBrakeDemand, t->pipeBrakeDemand, t->airBrakeLevel,
                    t->dynamicBrakeLevel, t->trackBrakeLevel, t->airReleaseTimer})
        EXPECT_EQ(v, 1.0f);
    ASSERT_NE(t->getConsist(), nullptr);
    EXPECT_EQ(t->getConsist()->members.size(), 1u);
    EXPECT_EQ(s.world->findObject(t->id).get(), t);
    EXPECT_EQ(Consist::all().count(t->getConsist()), 1u);
}

TEST(Vehicle, SoundsKeepTheirRecordIndexEvenWhenNotLoaded) {
    TempDir dir;
    TrainScene s;
    auto d = vehicleDefinition();
    for (int i = 0; i < 4; ++i) {
        TrainSoundDef sound;
        sound.pack = "Nowhere";
        sound.file = "missing.wav";
        sound.id = int16_t(i);
        d->sounds.push_back(sound);
    }
    Train* t = s.vehicle(s.define(std::move(d)));
    ASSERT_EQ(t->sounds.size(), 4u);
    // Unloaded sounds leave a null entry, so later sounds keep their index and users of the list
    // must expect null.
    for (auto* sound : t->sounds) EXPECT_EQ(sound, nullptr);
    EXPECT_TRUE(s.vehicle()->sounds.empty());
}

TEST(Vehicle, CouplersSitAtTheirEndsAndMissingOnesStayNull) {
    TrainScene s;
    // The value 3 asks for both couplers and 2 for the rear one alone. The ends lie at 100 m and
    // 120 m.
    Train* both = s.vehicle(10000.0f, 3);
    ASSERT_NE(both->couplers[0], nullptr);
    ASSERT_NE(both->couplers[1], nullptr);
    EXPECT_FLOAT_EQ(both->couplers[0]->trackPosition.distance, 100.0f);
    EXPECT_FLOAT_EQ(both->couplers[1]->trackPosition.distance, 120.0f);
    Train* rearOnly = s.vehicle(10000.0f, 2);
    EXPECT_EQ(rearOnly->couplers[0], nullptr);
    EXPECT_NE(rearOnly->couplers[1], nullptr);
}

TEST(Vehicle, CabControlOutOfRangeIsNull) {
    TrainScene s;
    Train* t = s.vehicle();
    FakeCab cab(t, false, 0);
    t->cabs.push_back(&cab);
    EXPECT_EQ(t->getCabControl(1), nullptr);
    EXPECT_EQ(t->getCabControl(-1), nullptr);
    t->cabs.clear();
}

TEST(Vehicle, DestroyingAVehicleDestroysItsConsistAndUnlinksThePartner) {
    TrainScene s;
    Train* a = s.vehicle();
    Train* b = s.vehicle(s.define(vehicleDefinition()), 120.0f);
    a->coupleTo(1, b, 0, true);
    Consist* shared = a->getConsist();
    ASSERT_EQ(shared, b->getConsist());
    s.vehicles.erase(s.vehicles.begin());  // deletes a
    EXPECT_EQ(b->member, nullptr);
    // The consist is gone by now, so its pointer serves only as a lookup key and must not be
    // followed.
    EXPECT_EQ(Consist::all().count(shared), 0u);
    EXPECT_EQ(b->couplers[0]->coupledVehicle, nullptr);
}
