/*
 * Builds consists out of vehicles coupled by hand and checks what the walk along the couplers
 * produces: member order, directions, electric groups and the list of cabs. coupleTo() replaces
 * the consists of both sides with one built from the vehicle it is called on, so the calling
 * vehicle decides which end is the front. The results are then read back through the vehicles'
 * member entries and through Consist::all(), the shared set of consists.
 */
#include <gtest/gtest.h>

#include "TrainScene.h"

namespace {

int8_t dirOf(Train* t) { return t->member->direction; }

} // namespace

TEST(Consist, LoneVehicleFacesItsEnd0Forward) {
    TrainScene s;
    Train* t = s.vehicle();
    Consist* c = t->getConsist();
    EXPECT_EQ(dirOf(t), -1);
    EXPECT_EQ(c->groups.size(), 1u);
    EXPECT_EQ(t->member->group, 0);
}

TEST(Consist, DirectionsFollowTheCoupledEnds) {
    struct Case {
        uint8_t endA, endB;
        bool sameDirection;
    } cases[] = {{1, 0, true}, {0, 1, true}, {1, 1, false}, {0, 0, false}};
    for (const Case& k : cases) {
        TrainScene s;
        Train* a = s.vehicle();
        Train* b = s.vehicle(s.define(vehicleDefinition()), 130.0f);
        a->coupleTo(k.endA, b, k.endB, true);
        ASSERT_EQ(a->getConsist(), b->getConsist());
        // Unlike ends meeting give equal directions, like ends opposite ones. Only the equality is
        // tested, since the signs depend on the building vehicle.
        EXPECT_EQ(dirOf(a) == dirOf(b), k.sameDirection) << int(k.endA) << "-" << int(k.endB);
        EXPECT_EQ(a->getConsist()->members.size(), 2u);
        EXPECT_EQ(Consist::all().size(), 1u);
    }
}

TEST(Consist, FrontIsReachedThroughEnd0OfTheBuildingVehicle) {
    TrainScene s;
    Train* a = s.vehicle();
    Train* b = s.vehicle(s.define(vehicleDefinition()), 130.0f);
    a->coupleTo(1, b, 1, true);  // back to back
    EXPECT_EQ(a->getConsist()->members.front()->vehicle, a);
    int8_t before = dirOf(a);
    b->coupleTo(1, a, 1, true);  // rebuilt from b
    EXPECT_EQ(b->getConsist()->members.front()->vehicle, b);
    EXPECT_EQ(dirOf(a), -before);
}

TEST(Consist, GroupsSplitAfterNonElectricCouplings) {
    TrainScene s;
    Train* a = s.vehicle();
    Train* b = s.vehicle(s.define(vehicleDefinition()), 130.0f);
    Train* c = s.vehicle(s.define(vehicleDefinition()), 160.0f);
    // Joined first, so that the later coupling has to carry this non-electric link over into the
    // new consist's groups.
    b->coupleTo(1, c, 0, false);
    a->coupleTo(1, b, 0, true);
    Consist* k = a->getConsist();
    ASSERT_EQ(k->members.size(), 3u);
    ASSERT_EQ(k->groups.size(), 2u);
    EXPECT_EQ(a->member->group, 0);
    EXPECT_EQ(b->member->group, 0);
    EXPECT_EQ(c->member->group, 1);
    EXPECT_EQ(k->groups[1].members.size(), 1u);
    // No vehicle refers to an old consist; only the new one is in the set.
    EXPECT_EQ(Consist::all().size(), 1u);
    for (Train* t : {a, b, c}) EXPECT_EQ(t->getConsist(), k);
}

TEST(Consist, OneCouplerVehicleEndsTheWalk) {
    TrainScene s;
    Train* a = s.vehicle();
    Train* tail = s.vehicle(10000.0f, 1);  // coupler at end 0 only
    a->coupleTo(1, tail, 0, true);
    EXPECT_EQ(a->getConsist()->members.size(), 2u);
}

TEST(Consist, ActiveCabsAreCollectedAndAnnounced) {
    TrainScene s;
    Train* a = s.vehicle();
    Train* b = s.vehicle(s.define(vehicleDefinition()), 130.0f);
    FakeCab front(a, true, 1), rear(a, false, 0), other(b, false, 1), unlisted(b, false, -1);
    a->cabs = {&rear, &front};
    b->cabs = {&other, &unlisted};
    a->coupleTo(0, b, 1, true);  // b is ahead of a
    Consist* c = a->getConsist();
    EXPECT_EQ(c->countActiveCabs(), 1);
    EXPECT_EQ(front.activeSent, 1);
    EXPECT_EQ(b->cabActive, 1);  // signal 4 reached the newly joined vehicle
    // b's cabs come first, as b is ahead, and the cab made with -1 is left out: 3 of 4 are
    // collected.
    EXPECT_EQ(c->cabs.size(), 3u);
    EXPECT_EQ(c->cabs.front(), &other);
    // Removing the last active cab of a group records it.
    EXPECT_EQ(a->member->removeActiveCab(&front), 0);
    EXPECT_EQ(c->lastSwitchedOffCab, &front);
    // Added twice on purpose: the second call must not count the cab again.
    a->member->addActiveCab(&front);
    a->member->addActiveCab(&front);
    EXPECT_EQ(a->member->countActiveCabs(), 1);
    a->cabs.clear();
    b->cabs.clear();
}

TEST(Consist, RingOfCouplingsIsWalkedOnce) {
    TrainScene s;
    Train* a = s.vehicle();
    Train* b = s.vehicle(s.define(vehicleDefinition()), 130.0f);
    // Links set directly on the couplers, because coupleTo() below makes only one of the two
    // joints. A walk that did not notice a vehicle it had visited would go round forever.
    b->couplers[1]->coupledVehicle = a;  // closes the ring when a couples to b
    b->couplers[1]->coupledEnd = 0;
    a->couplers[0]->coupledVehicle = b;
    a->couplers[0]->coupledEnd = 1;
    a->coupleTo(1, b, 0, true);
    EXPECT_EQ(a->getConsist()->members.size(), 2u);
    a->couplers[0]->coupledVehicle = nullptr;
    b->couplers[1]->coupledVehicle = nullptr;
}
