/*
 * Checks how a bogie derives its pose, noise, wear and forces from wheels placed on track. Most
 * cases build a rig, then call place with a time step and a speed, whose product is the distance
 * travelled, or moveWheels with a bare distance. Results are read back from the bogie, its wheels
 * and the part lists of the track pieces. The last test lays its own sloping piece and follows the
 * pitch through to the owner's grade force and speed.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "TrainScene.h"
#include "train/TrainBogie.h"
#include "train/TrainWheel.h"

namespace {

// A bogie of a vehicle standing at 100 m whose wheels (no meshes in the
// test world) are put on the track by hand at the given distances.
struct BogieRig {
    // Declaration order counts: the track and the vehicle below are initialised from this scene,
    // and the bogie, declared last, is destroyed first, while the definitions and the vehicle it
    // points to still exist.
    TrainScene s;
    Scene::Track* second = s.net.straight(100.0f, 0.0f, 2000.0f);
    Train* owner = s.vehicle();
    TrainBogieDef definition;
    std::vector<TrainWheelDef> wheelDefs;
    std::unique_ptr<TrainBogie> bogie;

    BogieRig(std::vector<float> at, bool reversed = false, float radius = 0.43f) {
        s.net.connect(s.track, 1, second, 0);
        definition.reversed = reversed;
        // Sized once up front, since a wheel is handed the address of its element; growing the
        // vector later could move the elements and leave those pointers dangling.
        wheelDefs.resize(at.size());
        bogie.reset(new TrainBogie(s.world.get(), nullptr, owner, TrackPosition::fromDistance(s.track, 0, 1), &definition));
        for (size_t i = 0; i < at.size(); ++i) {
            wheelDefs[i].position = Vector3D(0.0f, radius, 0.0f);
            bogie->wheels.push_back(new TrainWheel(s.world.get(), nullptr, bogie.get(),
                                                   TrackPosition::fromDistance(s.track, at[i], 1), &wheelDefs[i]));
        }
    }
};

bool listed(Scene::Track* track, TrainWheel* w) {
    for (auto& h : track->vehicleParts)
        if (h.get() == w) return true;
    return false;
}

} // namespace

TEST(Bogie, PoseFromFirstAndLastWheel) {
    for (bool reversed : {false, true}) {
        BogieRig r({100.0f, 102.5f}, reversed);
        r.bogie->place(0.0f, 0.0f);
        EXPECT_NEAR(r.bogie->position.z, 101.25f, 1e-4f);
        EXPECT_NEAR(r.bogie->angles.y, reversed ? 3.14159265f : 0.0f, 1e-5f);
        EXPECT_NEAR(r.bogie->angles.x, 0.0f, 1e-6f);
        EXPECT_NEAR(r.bogie->angles.z, 0.0f, 1e-6f);
    }
}

TEST(Bogie, OneWheelKeepsTheZeroPoseAndEndWheelIsThatWheel) {
    BogieRig r({100.0f});
    r.bogie->place(0.1f, 5.0f);
    EXPECT_EQ(r.bogie->position.z, 0.0f);
    // A finished transform has 1 in this corner, so 0 shows that the matrix was not built: one
    // wheel gives no second point to take a direction from.
    EXPECT_EQ(r.bogie->worldMatrix.m[3][3], 0.0f);
    EXPECT_EQ(r.bogie->endWheel(1), r.bogie->wheels[0]);
    EXPECT_EQ(r.bogie->endWheel(0), r.bogie->wheels[0]);
}

TEST(Bogie, WithoutWheelsNothingBreaks) {
    BogieRig r({});
    r.bogie->place(0.1f, 5.0f);
    EXPECT_EQ(r.bogie->averagePitch(), 0.0f);
    EXPECT_EQ(r.bogie->endWheel(0), nullptr);
    EXPECT_EQ(r.bogie->curveNoise, 0.0f);
}

TEST(Bogie, CurveNoise) {
    // Sideways acceleration is speed squared over radius: 100 / 300 = 0.33 on level track is
    // audible, while a roll of 0.02 offsets about 0.02 * 9.81 = 0.2 of it and silences the curve.
    // Radius 0 has to give 0 instead of a division by zero.
    struct Case {
        float speed, radius, roll, expected;
    } cases[] = {{10, 300, 0, 0.346f}, {10, 300, 0.02f, 0}, {20, 300, 0.05f, 1}, {10, 0, 0, 0}};
    for (const Case& k : cases)
        EXPECT_NEAR(TrainBogie::curveNoiseFor(k.speed, k.radius, k.roll), k.expected, 1e-3f) << k.speed << " " << k.roll;
}

TEST(Bogie, SpinStaysInOneTurn) {
    for (bool reversed : {false, true}) {
        BogieRig r({100.0f, 102.5f}, reversed);
        TrainWheel* w = r.bogie->wheels[0];
        EXPECT_NEAR(w->circumference, 2.7018f, 1e-3f);
        w->updatePose(0.25f, w->circumference);
        EXPECT_NEAR(w->spin, reversed ? 3 * 3.14159265f / 2 : 3.14159265f / 2, 1e-5f);
        for (int i = 0; i < 7; ++i) {
            // 3.33 m is about 1.23 turns, so added to the spin already held it can pass two full
            // turns; taking off a single turn would not bring it back into range.
            w->updatePose(0.37f, 9.0f);
            EXPECT_GE(w->spin, 0.0f);
            EXPECT_LT(w->spin, 2 * 3.14159265f);
        }
    }
}

TEST(Bogie, WheelFlatAndBounceDecay) {
    BogieRig r({100.0f, 102.5f});
    r.owner->emergency = 1;
    r.bogie->place(5.0f, 15.0f);  // 75 m
    EXPECT_NEAR(r.bogie->wheelFlat, 1.0f, 1e-5f);
    r.owner->emergency = 0;
    r.bogie->place(5.0f, -15.0f);
    EXPECT_NEAR(r.bogie->wheelFlat, 1.0f, 1e-5f);
    r.bogie->bounceAmplitude = 0.03f;
    // 6.1 s at a standstill. The exact comparison below asks for a decay that ends at 0, not one
    // that merely comes close.
    for (int i = 0; i < 61; ++i) r.bogie->place(0.1f, 0.0f);
    EXPECT_EQ(r.bogie->bounceAmplitude, 0.0f);
    EXPECT_EQ(r.bogie->bouncePhase, 0.0f);
}

TEST(Bogie, WheelsChangePieceListsAsTheyMove) {
    BogieRig r({1995.0f, 1997.5f});
    TrainWheel* w = r.bogie->wheels[1];
    ASSERT_TRUE(listed(r.s.track, w));
    // The wheels go from 1995 and 1997.5 to 1999 and 2001.5, so the joint now lies between them
    // and the bogie stands on both pieces.
    r.bogie->place(1.0f, 4.0f);
    EXPECT_EQ(w->trackPosition.track, r.second);
    EXPECT_FALSE(listed(r.s.track, w));
    EXPECT_TRUE(listed(r.second, w));
    EXPECT_TRUE(listed(r.s.track, r.bogie->wheels[0]));
    // A shift (a push clear after a decoupling) lists a wheel on the piece
    // it comes onto, and no longer on the one it left: there it would hide
    // what lies ahead of a search from that piece.
    r.bogie->moveWheels(10.0f);
    EXPECT_EQ(r.bogie->wheels[0]->trackPosition.track, r.second);
    EXPECT_FALSE(listed(r.s.track, r.bogie->wheels[0]));
    EXPECT_TRUE(listed(r.second, r.bogie->wheels[0]));
    r.bogie->moveWheels(-20.0f);
    EXPECT_TRUE(listed(r.s.track, r.bogie->wheels[0]));
    EXPECT_FALSE(listed(r.second, r.bogie->wheels[0]));
    EXPECT_FALSE(listed(r.second, w));
}

TEST(Bogie, ClimbGivesNegativePitchAndGradeForce) {
    TrainScene s;
    TrackFrame start, end;
    end.position = Vector3D(0.0f, 1.0f, 20.0f);  // 0.05 up per metre
    s.net.tracks.emplace_back(new Scene::Track(nullptr, Scene::Track::StraightChord, &start, &end, 99));
    Scene::Track* climb = s.net.tracks.back().get();
    TrainBogieDef definition;
    TrainWheelDef wheelDef;
    wheelDef.position = Vector3D(0.0f, 0.43f, 0.0f);
    Train* owner = s.vehicle();
    TrainBogie bogie(s.world.get(), nullptr, owner, TrackPosition::fromDistance(climb, 0, 1), &definition);
    const float along = std::sqrt(4.0f + 0.01f);  // 2 m horizontally, 0.1 m up
    for (float at : {5.0f, 5.0f + along})
        bogie.wheels.push_back(new TrainWheel(s.world.get(), nullptr, &bogie, TrackPosition::fromDistance(climb, at, 1),
                                              &wheelDef));
    bogie.place(0.0f, 0.0f);
    EXPECT_NEAR(bogie.angles.x, -std::atan(0.05f), 1e-4f);
    EXPECT_NEAR(bogie.averagePitch(), -std::atan(0.05f), 1e-4f);
    // a vehicle standing on that bogie feels the grade pulling it back down
    owner->bogies.push_back(&bogie);
    owner->computeForces(0.0f);
    EXPECT_NEAR(owner->gradeForce, 9.81f * 10000.0f * std::sin(-std::atan(0.05f)), 1.0f);
    // and, brakes off and no acceleration level, coasts down towards its end 0
    owner->airBrakeLevel = owner->dynamicBrakeLevel = owner->trackBrakeLevel = 0.0f;
    std::list<TrainCoupler*> requests;
    owner->getConsist()->integrate(1.0f, requests);
    EXPECT_NEAR(owner->speed, -9.81f * std::sin(std::atan(0.05f)), 1e-3f);
    // The list holds the address of a local bogie that dies before the scene and its vehicle, so
    // the vehicle must not keep it.
    owner->bogies.clear();
}
