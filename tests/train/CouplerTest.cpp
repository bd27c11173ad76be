/*
 * Exercises the couplers from the first contact to the release: finding what lies ahead, choosing
 * by impact energy between bouncing off, coupling and running on, and letting go of vehicles or
 * buffer stops. Some tests call a single stage directly, such as updateContacts(), couple() or
 * hitObject(); others set speeds or power and let updateAllConsists() carry the vehicles through
 * the stages. The outcome is read from the couplers' links and flags, the vehicles' speeds and the
 * impact state of their consist. Consists are rebuilt on coupling and decoupling, so getConsist()
 * has to be asked again afterwards.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "TrainScene.h"
#include "game/Game.h"
#include "scene/TerrainTile.h"
#include "track/TerrainTrackObject.h"
#include "track/TrackObjectKind.h"

namespace {

// A vehicle definition whose couplers have the given force limits.
std::unique_ptr<TrainXML> limitedDefinition(float minForce, float maxForce, float distance = 1.0f) {
    auto d = vehicleDefinition();
    for (TrainCouplerDef& c : d->cars[0].couplers) {
        c.minForce = minForce;
        c.maxForce = maxForce;
        c.distance = distance;
        c.electricType = 1;
        c.compatible = {1};
    }
    return d;
}

// A track object of `kind` standing on the scene's piece.
Scene::TerrainTrackObject* trackObject(TrainScene& s, float at, uint16_t kind) {
    const int16_t grid[2] = {0, 0};
    Scene::TerrainTile* tile = s.world->getTile(grid);
    TrackPosition position = TrackPosition::fromDistance(s.track, at, 1);
    Vector3D zero, one(1.0f, 1.0f, 1.0f);
    auto* o = new Scene::TerrainTrackObject(s.world->newObjectId(), s.world.get(), tile, nullptr, &position, &zero,
                                            &zero, &one);
    tile->objects.push_back(o);
    s.track->objects.push_back(o->handle());
    o->setKind(kind);
    return o;
}

// Sets the global mode for one scope. `saved` takes the old value before the constructor body
// overwrites it, and the destructor puts it back even when an ASSERT leaves the test early.
struct ArcadeMode {
    uint8_t saved = arcadeMode;
    explicit ArcadeMode(uint8_t value) { arcadeMode = value; }
    ~ArcadeMode() { arcadeMode = saved; }
};

// Makes a distinct address to compare with. There is no mesh behind it, so it must not be
// dereferenced, and the tag has to outlive the coupler's use of it.
Render::Mesh* fakeMesh(int& tag) { return reinterpret_cast<Render::Mesh*>(&tag); }

} // namespace

TEST(Coupler, RunningIntoAStandingVehicleCouplesThroughTheStep) {
    TrainScene s;
    const TrainXML* d = s.define(limitedDefinition(0.0f, 100000.0f));
    Train* a = s.vehicle(d, 100.0f);  // end 1 at 120 m
    Train* b = s.vehicle(d, 120.5f);  // end 0 at 120.5 m
    a->getConsist()->members.front()->vehicle->speed = 1.0f;
    updateAllConsists(1.0f);
    EXPECT_EQ(a->couplers[1]->coupledVehicle, b);
    EXPECT_EQ(b->couplers[0]->coupledVehicle, a);
    EXPECT_EQ(a->getConsist(), b->getConsist());
    EXPECT_EQ(a->couplers[1]->engaged, 1);
}

TEST(Coupler, ImpactEnergyChoosesTheKindOfContact) {
    // `kind` is the expected impact state: 0 runs on, 1 couples with a bounce, 2 bounces off
    // uncoupled. At 1 m/s the energy is 5000 J: below a least force of 6000 it bounces off, above
    // a greatest force of 1000 it runs on. With the touched vehicle at 0.3 m/s it is 5000 x 1.3^2
    // = 8450 J, above 6000.
    struct Case {
        const char* name;
        uint8_t arcade;
        float minForce, maxForce, touchedSpeed;
        int kind;
        uint8_t engaged;
    } cases[] = {
        {"gentle touch bounces off", 0, 6000.0f, 6000.0f, 0.0f, 2, 0},
        {"gentle touch in arcade mode couples with a bounce", 1, 6000.0f, 6000.0f, 0.0f, 1, 1},
        {"touch within the force limits couples with a bounce", 0, 0.0f, 6000.0f, 0.0f, 1, 1},
        {"hard hit runs on", 0, 0.0f, 1000.0f, 0.0f, 0, 1},
        {"moving touched vehicle runs on", 0, 6000.0f, 6000.0f, 0.3f, 0, 1},
    };
    for (const Case& k : cases) {
        ArcadeMode mode(k.arcade);
        TrainScene s;
        const TrainXML* d = s.define(limitedDefinition(k.minForce, k.maxForce));
        Train* a = s.vehicle(d, 100.0f);
        Train* b = s.vehicle(d, 120.0f);
        a->speed = 1.0f;  // E = 0.5 x 10000 x (1 + touched)^2
        b->speed = k.touchedSpeed;
        TrainCoupler::couple(a->couplers[1], b->couplers[0], 0.0f);
        Consist* c = a->getConsist();
        EXPECT_EQ(c->impactState, k.kind) << k.name;
        EXPECT_EQ(a->couplers[1]->engaged, k.engaged) << k.name;
        EXPECT_EQ(b->couplers[0]->engaged, k.engaged) << k.name;
        if (k.kind != 0) {
            EXPECT_EQ(b->impactHeld, 1) << k.name;
            // The braking distance is the sum of both couplers' 1 m, which is where the second 2
            // comes from; 0.25 would be too weak, so the floor of 0.5 applies.
            EXPECT_FLOAT_EQ(c->impactDeceleration, 0.5f) << k.name;  // 1 / (2 x 2) below the least
            EXPECT_EQ(a->couplers[1]->impactContact, 1) << k.name;
        } else {
            EXPECT_FLOAT_EQ(c->impactDeceleration, 0.0f) << k.name;
            EXPECT_FLOAT_EQ(a->speed, b->speed) << k.name;
        }
    }
}

TEST(Coupler, HardHitRunsOnAtTheCommonSpeed) {
    TrainScene s;
    const TrainXML* d = s.define(limitedDefinition(0.0f, 1000.0f));
    Train* a = s.vehicle(d, 100.0f);
    Train* b = s.vehicle(d, 120.0f);
    a->speed = 1.0f;
    TrainCoupler::couple(a->couplers[1], b->couplers[0], 0.0f);
    // Each coupler takes up 1000 J of the 5000 J, leaving 3000 J, or sqrt(0.6) = 0.775 m/s for one
    // vehicle. Shared between two equal masses that gives w = 0.387 m/s.
    float w = 0.5f * std::sqrt(2.0f * (5000.0f - 2000.0f) / 10000.0f);
    EXPECT_NEAR(a->speed, w, 1e-5f);
    EXPECT_NEAR(b->speed, w, 1e-5f);
}

TEST(Coupler, TouchedVehicleWithTooLittleEnergyLeftStops) {
    TrainScene s;
    // The couplers can take up 200000 J together, far more than the 5000 x 1.5^2 = 11250 J of this
    // impact. Nothing is left to run on with, so both speeds must become 0 and not the root of a
    // negative number.
    const TrainXML* d = s.define(limitedDefinition(0.0f, 100000.0f));
    Train* a = s.vehicle(d, 100.0f);
    Train* b = s.vehicle(d, 120.0f);
    a->speed = 1.0f;
    b->speed = 0.5f;
    TrainCoupler::couple(a->couplers[1], b->couplers[0], 0.0f);
    EXPECT_EQ(a->getConsist()->impactState, 0);
    EXPECT_FLOAT_EQ(a->speed, 0.0f);
    EXPECT_FLOAT_EQ(b->speed, 0.0f);
}

TEST(Coupler, OverlapPushesTheMovingConsistBack) {
    TrainScene s;
    const TrainXML* d = s.define(limitedDefinition(0.0f, 100000.0f));
    Train* a = s.vehicle(d, 100.0f);
    Train* b = s.vehicle(d, 119.8f);
    float before = a->couplers[1]->trackPosition.distance;
    a->speed = 1.0f;
    // The last argument is the overlap: a's end is at 120 m and b's at 119.8 m. The side passed
    // first, the moving one, is put back by it.
    TrainCoupler::couple(a->couplers[1], b->couplers[0], 0.2f);
    EXPECT_NEAR(a->couplers[1]->trackPosition.distance, before - 0.2f, 1e-4f);
}

TEST(Coupler, ElectricFlagAndMaskFollowCompatibility) {
    struct Case {
        uint8_t arcade;
        uint32_t otherType;
        uint32_t fault;
        uint8_t electric;
        uint32_t mask;
    } cases[] = {
        {0, 1, 0, 1, 0x1F},  // compatible heads
        {0, 2, 0, 1, 0},     // incompatible: electric but no signals
        {1, 2, 0, 0, 0},     // arcade: no electric link between incompatible heads
        {0, 1, 1, 0, 0},     // electric fault
    };
    for (const Case& k : cases) {
        ArcadeMode mode(k.arcade);
        TrainScene s;
        auto other = limitedDefinition(0.0f, 100000.0f);
        // The type changes but the list of accepted types stays {1}, so a type of 2 is refused by
        // the other head.
        for (TrainCouplerDef& c : other->cars[0].couplers) c.electricType = k.otherType;
        Train* a = s.vehicle(s.define(limitedDefinition(0.0f, 100000.0f)), 100.0f);
        Train* b = s.vehicle(s.define(std::move(other)), 120.0f);
        // The fault is on one side only, yet both masks must be empty: signals need both heads.
        a->couplers[1]->faultFlags = k.fault;
        a->speed = 1.0f;
        TrainCoupler::couple(a->couplers[1], b->couplers[0], 0.0f);
        EXPECT_EQ(a->couplers[1]->electric, k.electric);
        EXPECT_EQ(a->couplers[1]->signalMask, k.mask);
        EXPECT_EQ(b->couplers[0]->signalMask, k.mask);
    }
}

TEST(Coupler, MeshAndConnectionFollowTheLink) {
    TrainScene s;
    Train* a = s.vehicle();
    Train* b = s.vehicle(s.define(vehicleDefinition()), 130.0f);
    TrainCoupler* c = a->couplers[1];
    int closedTag = 0, openTag = 0;
    c->meshClosed = fakeMesh(closedTag);
    c->meshOpen = fakeMesh(openTag);
    c->updateMesh();
    EXPECT_EQ(c->mesh, c->meshClosed);
    // A free coupler without a fault counts as connected. It takes a coupling without its electric
    // link, or a fault, to make this false.
    EXPECT_TRUE(c->isConnected());
    a->coupleTo(1, b, 0, true);
    EXPECT_EQ(c->mesh, c->meshOpen);
    EXPECT_TRUE(c->isConnected());
    // Switching the electric link off is enough to bring back the closed mesh, so the mesh shows
    // that link and not the mechanical one.
    a->setElectricCoupling(1, false);
    EXPECT_EQ(c->mesh, c->meshClosed);
    EXPECT_FALSE(c->isConnected());
    a->setElectricCoupling(1, true);
    c->faultFlags = 1;
    EXPECT_FALSE(c->isConnected());
    // Without an open mesh a made coupling shows nothing.
    c->meshOpen = nullptr;
    c->updateMesh();
    EXPECT_EQ(c->mesh, nullptr);
}

TEST(Coupler, ChainAndConsistEndsAreTheFreeCouplers) {
    TrainScene s;
    Train* a = s.vehicle();
    Train* b = s.vehicle(s.define(vehicleDefinition()), 130.0f);
    Train* c = s.vehicle(s.define(vehicleDefinition()), 160.0f);
    // Chain by ends: a0 a1-b1 b0-c0 c1, so the free couplers are a0 and c1, and each finds the
    // other.
    a->coupleTo(1, b, 1, true);  // b turned round
    b->coupleTo(0, c, 0, true);  // c turned round too
    EXPECT_EQ(a->couplers[0]->findChainEnd(), c->couplers[1]);
    EXPECT_EQ(c->couplers[1]->findChainEnd(), a->couplers[0]);
    // The argument picks the side of the consist, not the way the coupler points: b's end 1 faces
    // a, yet true leads to c. b made the last coupling and its end 0 leads to c, so c's side is
    // the front.
    EXPECT_EQ(b->couplers[1]->findConsistEnd(true), c->couplers[1]);
    EXPECT_EQ(b->couplers[1]->findConsistEnd(false), a->couplers[0]);
    EXPECT_EQ(a->couplers[0]->findConsistEnd(false), a->couplers[0]);
    auto single = vehicleDefinition(10000.0f, 1);
    Train* lone = s.vehicle(s.define(std::move(single)), 500.0f);
    EXPECT_EQ(lone->couplers[0]->findChainEnd(), nullptr);
}

TEST(Coupler, DecouplingPushesTheDetachedSideClear) {
    // The ends and directions belong together: a vehicle with its end 0 towards a has direction 1,
    // one with its end 1 towards a has -1. The four rows are all combinations for b and c.
    struct Case {
        uint8_t aEnd, bNear, bFar, cNear;
        int bDirection, cDirection;
    } cases[] = {
        {1, 0, 1, 0, 1, 1},
        {1, 1, 0, 1, -1, -1},
        {1, 0, 1, 1, 1, -1},
        {1, 1, 0, 0, -1, 1},
    };
    for (const Case& k : cases) {
        TrainScene s;
        Train* a = s.vehicle();
        // The position given is that of end 0, so a turned vehicle starts from its far side: 150 m
        // down to 130 m covers the same track as 130 m up to 150 m.
        Train* b = s.vehicle(s.define(vehicleDefinition()), k.bDirection > 0 ? 130.0f : 150.0f, k.bDirection);
        Train* c = s.vehicle(s.define(vehicleDefinition()), k.cDirection > 0 ? 160.0f : 180.0f, k.cDirection);
        a->coupleTo(k.aEnd, b, k.bNear, true);
        b->coupleTo(k.bFar, c, k.cNear, true);
        float aBefore = a->couplers[0]->trackPosition.distance;
        float bBefore = b->couplers[0]->trackPosition.distance;
        float cBefore = c->couplers[0]->trackPosition.distance;
        a->couplers[k.aEnd]->decouple();
        EXPECT_NEAR(a->couplers[0]->trackPosition.distance, aBefore, 1e-5f);
        // Both b and c move by 2.5 mm, as they stay coupled to each other, and the distance has to
        // grow whichever way they face. a stays where it is.
        EXPECT_NEAR(b->couplers[0]->trackPosition.distance - bBefore, 0.0025f, 1e-4f);
        EXPECT_NEAR(c->couplers[0]->trackPosition.distance - cBefore, 0.0025f, 1e-4f);
        EXPECT_NE(a->getConsist(), b->getConsist());
        EXPECT_EQ(b->getConsist(), c->getConsist());
        EXPECT_EQ(b->couplers[k.bNear]->coupledVehicle, nullptr);
    }
}

TEST(Coupler, BufferStopHoldsUntilReleased) {
    TrainScene s;
    auto def = limitedDefinition(0.0f, 0.0f, 2.0f);
    Train* a = s.vehicle(s.define(std::move(def)), 100.0f);
    Scene::TerrainTrackObject* stop = trackObject(s, 120.0f, Scene::TrackObjectKinds::BufferStop);
    a->speed = 2.0f;
    // Strikes at 2 m/s with no overlap. The coupler's distance of 2 m is the whole braking way, as
    // a buffer stop adds none of its own.
    TrainCoupler::hitObject(a->couplers[1], stop->handle(), 0.0f);
    Consist* c = a->getConsist();
    EXPECT_EQ(c->impactState, 1);
    EXPECT_NE(c->heldAtBuffer, 0);
    EXPECT_FLOAT_EQ(c->impactDeceleration, 1.0f);  // 2^2 / (2 x 2)
    EXPECT_EQ(a->couplers[1]->electric, 1);
    EXPECT_EQ(stop->subMeshSelection(1).variant, 1);

    float before = a->couplers[1]->trackPosition.distance;
    a->couplers[1]->decouple();
    EXPECT_NEAR(a->couplers[1]->trackPosition.distance, before - 0.0005f, 1e-5f);
    EXPECT_EQ(a->getConsist()->heldAtBuffer, 0);
    EXPECT_FALSE(a->couplers[1]->attachedObject.isAlive());
    EXPECT_EQ(stop->subMeshSelection(1).variant, 0);
}

TEST(Coupler, OtherObjectsAreLetGoAfterTheRebound) {
    TrainScene s;
    Train* a = s.vehicle(s.define(limitedDefinition(0.0f, 0.0f, 2.0f)), 100.0f);
    Scene::TerrainTrackObject* end = trackObject(s, 120.0f, Scene::TrackObjectKinds::EndStop);
    TrainCoupler::hitObject(a->couplers[1], end->handle(), 0.0f);
    // Same contact as with a buffer stop, but state 2 and no engaged coupler: of these two kinds
    // only the buffer stop holds what hits it.
    EXPECT_EQ(a->getConsist()->impactState, 2);
    EXPECT_EQ(a->couplers[1]->engaged, 0);
    EXPECT_EQ(a->couplers[1]->electric, 0);
}

TEST(Coupler, FreeCouplerReportsWhatItRunsInto) {
    // 1.4 and 1.6 m/s lie on either side of the speed at which a barrier gives way. Breaking
    // through is recorded as active = 2, and a barrier with that value is no longer an obstacle,
    // at 1 m/s either.
    struct Case {
        const char* name;
        uint16_t kind;
        uint32_t active;
        float speed;
        bool contact;
        uint32_t activeAfter;
    } cases[] = {
        {"buffer stop", Scene::TrackObjectKinds::BufferStop, 0, 1.0f, true, 0},
        {"slow into a barrier", Scene::TrackObjectKinds::Barrier, 0, 1.4f, true, 0},
        {"fast through a barrier", Scene::TrackObjectKinds::Barrier, 0, 1.6f, false, 2},
        {"broken barrier", Scene::TrackObjectKinds::Barrier, 2, 1.0f, false, 2},
    };
    for (const Case& k : cases) {
        TrainScene s;
        Train* a = s.vehicle();
        Scene::TerrainTrackObject* o = trackObject(s, 120.5f, k.kind);
        o->variable("active").setUInt(k.active);
        o->variable("height").setFloat(1.0f);
        o->variable("curheight").setFloat(0.0f);
        std::list<CouplerContact> contacts;
        // Looks 1 m ahead, which takes in the object 0.5 m off. The call also changes the object:
        // it is what marks the barrier as broken.
        a->couplers[1]->updateContacts(1.0f, k.speed, contacts);
        EXPECT_EQ(contacts.size(), k.contact ? 1u : 0u) << k.name;
        if (k.contact) { EXPECT_EQ(contacts.front().object.get(), o) << k.name; }
        EXPECT_EQ(o->findVariable("active").toUInt(), k.activeAfter) << k.name;
    }
}

TEST(Coupler, OnlyCouplersFacingTheMoverAreContacts) {
    TrainScene s;
    Train* a = s.vehicle();                                          // end 1 at 120
    Train* facing = s.vehicle(s.define(vehicleDefinition()), 120.5f); // end 0 at 120.5
    // Overlaps a on the track, so its end 1 lies 0.8 m ahead and within reach. It points the same
    // way as the mover and must be passed over, or two contacts would be found.
    Train* away = s.vehicle(s.define(vehicleDefinition(10000.0f, 2)), 100.8f); // end 1 at 120.8, facing +t
    std::list<CouplerContact> contacts;
    a->couplers[1]->updateContacts(1.0f, 1.0f, contacts);
    ASSERT_EQ(contacts.size(), 1u);
    EXPECT_EQ(contacts.front().other, facing->couplers[0]);
    (void)away;
}

TEST(Coupler, PoseFollowsTheLineToThePartner) {
    TrainScene s;
    Train* a = s.vehicle();
    Train* b = s.vehicle(s.define(vehicleDefinition()), 130.0f);
    a->coupleTo(1, b, 0, true);
    TrainCar* carA = a->cars[0];
    TrainCar* carB = b->cars[0];
    carA->worldMatrix = Matrix4x4::identity();
    carB->worldMatrix = Matrix4x4::translation(3.0f, 0.0f, 3.0f);
    a->couplers[1]->compression = 0.1f;
    a->couplers[1]->updatePose(0.0f);
    // Heading pi/4 towards the partner; the compression moves the head back along it.
    const auto& m = a->couplers[1]->worldMatrix.m;
    EXPECT_NEAR(m[2][0], std::sin(3.1415927f / 4.0f), 1e-5f);
    EXPECT_NEAR(m[2][2], std::cos(3.1415927f / 4.0f), 1e-5f);
    EXPECT_NEAR(m[3][0], -0.1f * std::sin(3.1415927f / 4.0f), 1e-5f);
    EXPECT_NEAR(m[3][2], -0.1f * std::cos(3.1415927f / 4.0f), 1e-5f);
}

// Through the consist step: a two-vehicle consist running into a buffer stop
// is caught by it and stands at it, on the track, held until released.
TEST(Coupler, ConsistRunningIntoABufferStopStandsAtIt) {
    for (float speed : {1.0f, 4.0f, 12.0f}) {
        SCOPED_TRACE(speed);
        TrainScene s;
        const TrainXML* d = s.define(limitedDefinition(0.0f, 0.0f, 2.0f));
        Train* a = s.vehicle(d, 100.0f);
        Train* b = s.vehicle(d, 120.0f);
        a->coupleTo(1, b, 0, true);
        Scene::TerrainTrackObject* stop = trackObject(s, 170.0f, Scene::TrackObjectKinds::BufferStop);
        a->setChainSpeed(speed, nullptr);
        float furthest = 0.0f;
        // 1200 steps of 0.05 s are 60 s. The leading coupler has 30 m to go, which takes 30 s at 1
        // m/s, so even the slowest run has time to arrive and settle.
        for (int i = 0; i < 1200; i++) {
            updateAllConsists(0.05f);
            // Followed step by step, since a coupler that went through the buffer and came back
            // would look right at the end.
            furthest = std::fmax(furthest, b->couplers[1]->trackPosition.distance);
        }
        EXPECT_EQ(a->speed, 0.0f);
        EXPECT_EQ(b->speed, 0.0f);
        EXPECT_NE(b->getConsist()->heldAtBuffer, 0);
        EXPECT_TRUE(b->couplers[1]->attachedObject.isAlive());
        EXPECT_LE(furthest, 170.0f + 2.0f) << "never through the buffer beyond its travel";
        EXPECT_GE(b->couplers[1]->trackPosition.distance, 170.0f - 2.5f);
        EXPECT_EQ(stop->subMeshSelection(1).variant, 1);
    }
}

namespace {

// A powered car with the sample car's couplers: 25 t, couplers that bounce
// off below 20 kJ; full power gives 1 m/s2.
std::unique_ptr<TrainXML> drivenDefinition() {
    auto d = limitedDefinition(20000.0f, 400000.0f, 0.3f);
    d->weight = 25000.0f;
    d->engineType = TRAINENGINE_DIESEL;
    d->enginePower = 1.0f;
    d->engineTimer = 0.5f;
    d->powerSupplies.push_back(TrainPowerDef{TRAINPOWER_DIESEL, 0, 0, 100000.0f, 0, 0});
    return d;
}

// Sets the demand only; the motors' levels follow over later steps. A test that needs the force at
// once sets powerLevel and accelerationLevel itself. `direction` is the car's own: 1 drives
// towards end 1, -1 towards end 0.
void fullPower(Train* t, int8_t direction) {
    t->direction = direction;
    t->powerDemand = 1.0f;
    t->accelerationDemand = 1.0f;
}

} // namespace

TEST(Coupler, DrivenCarMeetingAFreeCarCouplesAndPushesIt) {
    struct Case {
        const char* name;
        float gap, speed;  // metres between the couplers, m/s of the driven car at the start
    } cases[] = {
        {"at a stand, just decoupled", 0.0025f, 0.0f},
        {"at walking pace", 0.01f, 1.2f},  // 18 kJ: a coasting touch at this speed bounces off
    };
    for (const Case& k : cases) {
        TrainScene s;
        const TrainXML* d = s.define(drivenDefinition());
        Train* a = s.vehicle(d, 100.0f);  // end 1 at 120 m
        Train* b = s.vehicle(d, 120.0f + k.gap);
        fullPower(a, 1);
        a->speed = k.speed;
        const float start = b->couplers[0]->trackPosition.distance;
        for (int i = 0; i < 500; ++i) updateAllConsists(0.02f);  // 10 s
        EXPECT_EQ(a->couplers[1]->coupledVehicle, b) << k.name;
        EXPECT_EQ(a->getConsist(), b->getConsist()) << k.name;
        EXPECT_GT(b->couplers[0]->trackPosition.distance - start, 5.0f) << k.name;
        EXPECT_GT(a->speed, 1.0f) << k.name;
    }
}

TEST(Coupler, TwoCarsDrivenAgainstEachOtherCoupleAndStand) {
    TrainScene s;
    const TrainXML* d = s.define(drivenDefinition());
    Train* a = s.vehicle(d, 100.0f);
    Train* b = s.vehicle(d, 120.0025f);
    fullPower(a, 1);
    // Equal cars with opposite directions: once coupled, their forces cancel, so the pair must
    // come to rest instead of bouncing again and again.
    fullPower(b, -1);
    for (int i = 0; i < 500; ++i) updateAllConsists(0.02f);
    EXPECT_EQ(a->couplers[1]->coupledVehicle, b);
    EXPECT_EQ(a->getConsist(), b->getConsist());
    EXPECT_EQ(a->getConsist()->impactState, 0);
    EXPECT_NEAR(a->speed, 0.0f, 1e-4f);
}

// The handle brought back to 0 just before a gentle touch: the motors' force
// still fades, but no power is demanded, so the car coasts and bounces off a
// standing car as the rule for a gentle touch has it; with the handle at
// power it couples.
TEST(Coupler, CarCoastingWhileItsTractionFadesBouncesOff) {
    for (bool powered : {false, true}) {
        SCOPED_TRACE(powered ? "handle at power" : "handle back at 0");
        TrainScene s;
        const TrainXML* d = s.define(drivenDefinition());
        Train* a = s.vehicle(d, 100.0f);
        Train* b = s.vehicle(d, 120.01f);
        fullPower(a, 1);
        // Both runs start with the motors at full level, so that the demand is the only difference
        // between them.
        a->powerLevel = a->accelerationLevel = 1.0f;
        if (!powered) a->powerDemand = a->accelerationDemand = 0.0f;
        a->speed = 0.83f;  // 3 km/h: 8.6 kJ, under the 20 kJ that couple
        for (int i = 0; i < 500; ++i) updateAllConsists(0.02f);  // 10 s: the touch and its rebound
        EXPECT_EQ(a->couplers[1]->coupledVehicle != nullptr, powered);
        EXPECT_EQ(a->getConsist() == b->getConsist(), powered);
    }
}

// Let go of, a buffer stop at either end of a two-car consist leaves the
// consist 0.5 mm off it whichever way its cars face (the second one turned
// round, the consist built from either car): never into the buffer stop,
// where the coupler would stand past it and the stop could not hold the
// unit again.
TEST(Coupler, ReleasedBufferStopIsBackedOffWhicheverWayTheCarsFace) {
    for (bool turned : {false, true})
        for (bool fromFirst : {true, false})
            for (bool atFirst : {true, false}) {
                SCOPED_TRACE(std::string(turned ? "b turned round" : "b facing as a") +
                             (fromFirst ? ", built from a" : ", built from b") + (atFirst ? ", held by a" : ", held by b"));
                TrainScene s;
                const TrainXML* d = s.define(limitedDefinition(0.0f, 0.0f, 2.0f));
                Train* a = s.vehicle(d, 100.0f);                          // end 0 at 100 m, end 1 at 120 m
                Train* b = s.vehicle(d, turned ? 140.0f : 120.0f, turned ? -1 : 1);  // from 120 m to 140 m
                const uint8_t bNear = turned ? 1 : 0;
                // With b turned round, building from b makes b the front, which flips the members'
                // directions; the way off the stop must not depend on that.
                if (fromFirst) a->coupleTo(1, b, bNear, true);
                else b->coupleTo(bNear, a, 1, true);
                Train* held = atFirst ? a : b;
                const int end = atFirst ? 0 : 1 - bNear;
                TrainCoupler* c = held->couplers[end];
                Scene::TerrainTrackObject* stop =
                    trackObject(s, c->trackPosition.distance, Scene::TrackObjectKinds::BufferStop);
                held->attachBuffer(uint8_t(end), stop->handle(), 1);
                ASSERT_NE(held->getConsist()->heldAtBuffer, 0);
                const float before = c->trackPosition.distance;
                c->decouple();
                EXPECT_NEAR(c->trackPosition.distance - before, atFirst ? 0.0005f : -0.0005f, 1e-5f) << "off the stop";
                EXPECT_EQ(held->getConsist()->heldAtBuffer, 0);
            }
}

// C asks a buffer stop to let go of a unit held at it: the consist step lets
// go once the bounce of the strike is over and no motor drives the unit
// against it (else it would run into it and be held again at once).
TEST(Coupler, AskedBufferStopLetsGoOnceNothingDrivesTheUnitAgainstIt) {
    struct Case {
        const char* name;
        int8_t direction;           // of the held car's motors: +1 towards its end at the buffer stop
        float demand, level;        // power demanded, and the motors' level
        int8_t impact;              // the consist's impact state
        bool atOnce, within2s;      // let go in the first step, within 2 s
    } cases[] = {
        {"standing without power", 1, 0.0f, 0.0f, 0, true, true},
        {"driven away from it", -1, 1.0f, 1.0f, 0, true, true},
        {"the handle back at 0, the motors' force fading", 1, 0.0f, 1.0f, 0, false, true},
        {"driven against it", 1, 1.0f, 1.0f, 0, false, false},
        {"in the bounce of the strike", 1, 0.0f, 0.0f, -1, false, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        TrainScene s;
        const TrainXML* d = s.define(drivenDefinition());
        Train* a = s.vehicle(d, 100.0f);
        Train* b = s.vehicle(d, 120.0f);
        a->coupleTo(1, b, 0, true);
        TrainCoupler* c = b->couplers[1];
        Scene::TerrainTrackObject* stop = trackObject(s, c->trackPosition.distance, Scene::TrackObjectKinds::BufferStop);
        b->attachBuffer(1, stop->handle(), 1);
        Consist* consist = b->getConsist();
        consist->impactState = k.impact;
        if (k.impact) {  // running back off the buffer stop at 0.2 m/s, 1 cm to go
            // 1 cm at 0.2 m/s takes 0.05 s, longer than the first step of 0.02 s, so the release
            // has to wait but comes well within 2 s.
            consist->impactDistance = 0.01f;
            // Turns one movement away from the buffer stop into each vehicle's own sign:
            // towards(c) gives the sense of the consist in which c lies, and m->direction that of
            // the vehicle in it.
            for (ConsistMember* m : consist->members) m->vehicle->speed = -0.2f * consist->towards(c) * m->direction;
        }
        fullPower(b, k.direction);
        b->powerDemand = b->accelerationDemand = k.demand;
        b->powerLevel = b->accelerationLevel = k.level;
        // Asked once. The request has to stay pending while the motors fade or the bounce runs, as
        // the later steps are not told again.
        consist->bufferRelease = c;
        updateAllConsists(0.02f);
        EXPECT_EQ(!c->attachedObject.isAlive(), k.atOnce);
        for (int i = 0; i < 100; ++i) updateAllConsists(0.02f);
        EXPECT_EQ(!c->attachedObject.isAlive(), k.within2s);
        EXPECT_EQ(b->getConsist()->heldAtBuffer == 0, k.within2s);
        if (k.direction == 1) {
            EXPECT_LE(c->trackPosition.distance, stop->trackPosition.distance) << "not into the buffer stop";
        }
    }
}
