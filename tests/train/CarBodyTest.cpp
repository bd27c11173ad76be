/*
 * Checks a car body: how it follows the bogies it rests on, how its vibration dies down, which
 * variables it answers and when its brake light is asked for. Tests place bogies or set fields on
 * the vehicle and the body, then call updateBody with a time step and a speed and read the result.
 * A step of zero is used where only the position or the light's target matters.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "TrainScene.h"
#include "train/TrainBogie.h"
#include "train/TrainBogieDef.h"

namespace {

// A vehicle whose single car body rests on bogies 0 and 1.
std::unique_ptr<TrainXML> bogieDefinition(uint32_t joint1Type = TRAINJOINT_BOGIE) {
    auto d = vehicleDefinition();
    d->bogies.resize(2);
    d->bogies[1].position = Vector3D(0.0f, 0.0f, 15.0f);
    TrainCarDef& car = d->cars[0];
    car.joint1Type = joint1Type;
    car.joint1Id = 0;
    car.joint2Type = TRAINJOINT_BOGIE;
    car.joint2Id = 1;
    TrainLightDef light;
    light.id = 7;
    light.braking = 1;
    car.lights.push_back(light);
    return d;
}

} // namespace

TEST(CarBody, MakesTheCouplersOfItsRecord) {
    TrainScene s;
    Train* t = s.vehicle();
    ASSERT_EQ(t->cars.size(), 1u);
    EXPECT_EQ(t->cars[0]->couplers.size(), 2u);
    EXPECT_EQ(t->couplers[0]->carBody, t->cars[0]);
    EXPECT_EQ(t->couplers[1]->definition->id, 1u);
}

// The heading follows the horizontal part of the line between the bogies and the pitch its slope,
// with a climb counted as negative: up 1 over 10 gives -atan(0.1). When the second bogie is
// straight above the first there is no horizontal part, and both angles come out as a quarter
// turn.
TEST(CarBody, LiesOnTheLineBetweenItsBogies) {
    struct Case {
        Vector3D second;
        float pitch, heading;
    } cases[] = {
        {{0.0f, 0.0f, 10.0f}, 0.0f, 0.0f},
        {{0.0f, 1.0f, 10.0f}, -std::atan(0.1f), 0.0f},
        {{0.0f, 0.0f, -10.0f}, 0.0f, 3.1415927f},
        {{-5.0f, 0.0f, 0.0f}, 0.0f, -3.1415927f / 2.0f},
        {{0.0f, 2.0f, 0.0f}, 3.1415927f / 2.0f, 3.1415927f / 2.0f},
    };
    for (const Case& k : cases) {
        TrainScene s;
        Train* t = s.vehicle(s.define(bogieDefinition()));
        t->bogies[0]->position = Vector3D(1.0f, 2.0f, 3.0f);
        // Level bogies leave the line between them as the only source of the body's angles.
        t->bogies[0]->angles = Vector3D();
        t->bogies[1]->position = t->bogies[0]->position + k.second;
        t->bogies[1]->angles = Vector3D();
        t->cars[0]->updateBody(0.0f, 0.0f);
        EXPECT_NEAR(t->cars[0]->angles.x, k.pitch, 1e-5f);
        EXPECT_NEAR(t->cars[0]->angles.y, k.heading, 1e-5f);
        EXPECT_NEAR(t->cars[0]->position.z, 3.0f, 1e-5f);
    }
}

// The first joint is what ties the body to its bogies. With none, moving a bogie leaves the body
// at the origin, even when time and speed are given.
TEST(CarBody, WithoutAFirstJointItNeverMoves) {
    TrainScene s;
    Train* t = s.vehicle(s.define(bogieDefinition(TRAINJOINT_NONE)));
    t->bogies[0]->position = Vector3D(5.0f, 5.0f, 5.0f);
    t->cars[0]->updateBody(0.1f, 10.0f);
    EXPECT_FLOAT_EQ(t->cars[0]->position.x, 0.0f);
    EXPECT_FLOAT_EQ(t->cars[0]->position.z, 0.0f);
}

TEST(CarBody, VibrationDecaysWhileStanding) {
    TrainScene s;
    Train* t = s.vehicle();
    TrainCar* car = t->cars[0];
    car->vibrationAmplitude = 0.02f;
    car->updateBody(1.0f, 0.0f);
    EXPECT_NEAR(car->vibrationAmplitude, 0.01f, 1e-6f);
    // The amplitude falls by 0.01 per second, so two more seconds would take the remaining 0.01 to
    // -0.01; it has to stop at zero.
    car->updateBody(2.0f, 0.0f);
    EXPECT_FLOAT_EQ(car->vibrationAmplitude, 0.0f);
    EXPECT_FLOAT_EQ(TrainCar::vibrationTarget(0.0f, 0.5f), 0.0f);
    EXPECT_NEAR(TrainCar::vibrationTarget(4.0f, 1.0f), 8e-5f, 1e-9f);
}

TEST(CarBody, SystemVariables) {
    TrainScene s;
    TrackPosition p = TrackPosition::fromDistance(s.track, 100.0f, 1);
    // Constructed directly in order to pass the train number, 1234, as the last argument.
    s.vehicles.emplace_back(new Train(s.world->newObjectId(), s.world.get(), nullptr,
                                      s.define(vehicleDefinition()), p, 1234));
    TrainCar* car = s.vehicles.back()->cars[0];
    car->scrollSigns[1] = 2.5f;
    EXPECT_EQ(car->getSystemVariable("@trainnumber").toUInt(), 1234u);
    // The names count signs from 1 and the array from 0, so index 1 is "@scrollsign2". Names are
    // also case-sensitive, and an unknown one gives a value of type VARIABLE_NONE.
    EXPECT_FLOAT_EQ(car->getSystemVariable("@scrollsign2").toFloat(), 2.5f);
    EXPECT_EQ(car->getSystemVariable("@TrainNumber").type, VARIABLE_NONE);
}

// Each row after the first breaks one condition. Slowing at 0.05 is too gentle to count as braking
// while 0.5 is enough, and a standing vehicle shows no brake light even with a negative
// acceleration.
TEST(CarBody, BrakeLightNeedsEnableTailLightsAndBraking) {
    struct Case {
        uint8_t enable, tail;
        float acceleration, speed;
        float target;
    } cases[] = {
        {1, 1, -0.5f, 3.0f, 1.0f},
        {0, 1, -0.5f, 3.0f, 0.0f},
        {1, 0, -0.5f, 3.0f, 0.0f},
        {1, 1, -0.05f, 3.0f, 0.0f},
        {1, 1, -0.5f, 0.0f, 0.0f},
    };
    for (const Case& k : cases) {
        TrainScene s;
        Train* t = s.vehicle(s.define(bogieDefinition()));
        TrainCar* car = t->cars[0];
        // The part with the light's id has to be in the mesh state, as its target is where the
        // result is read. The target is what the light moves towards, so it can be checked without
        // letting time pass.
        car->meshState.parts[7] = MovingPartState();
        t->brakeLightEnable = k.enable;
        car->tailLights = k.tail;
        t->acceleration = k.acceleration;
        t->speed = k.speed;
        car->updateBody(0.0f, k.speed);
        EXPECT_FLOAT_EQ(car->meshState.parts[7].target, k.target);
    }
}
