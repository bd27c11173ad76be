#pragma once
// A bogie: wheelsets on the track and the pose taken from its first and last
// wheel. Owned and moved by its vehicle; not registered with the world.
#include <cstdint>
#include <vector>
#include "scene/DynamicObject.h"
#include "track/TrackPosition.h"

class Train;
class TrainShoe;
class TrainWheel;
struct TrainBogieDef;

class TrainBogie : public Scene::DynamicObject {
public:
    const TrainBogieDef* definition;
    uint8_t shoesRaised = 1;
    Train* owner;
    uint8_t thirdRailContact = 1;
    float bounceAmplitude = 0.0f, bouncePhase = 0.0f;
    float wheelFlat = 0.0f;
    float curveNoise = 0.0f, curveNoiseLevel = 0.0f;
    std::vector<TrainWheel*> wheels;  // owned
    std::vector<TrainShoe*> shoes;    // owned; those whose mesh was found

    // Wheels stand at the vehicle position moved by the bogie's z, then by
    // the wheel's z. A wheel whose mesh cannot be had is left out.
    TrainBogie(Scene::World* world, Render::Mesh* mesh, Train* owner, TrackPosition vehiclePosition,
               const TrainBogieDef* definition);
    ~TrainBogie() override;

    void render() override;
    // Moves the wheels by dt x speed and takes the new pose.
    void place(float dt, float speed);
    // Moves the wheels without passing anything or taking a pose.
    void moveWheels(float distance);
    // Mean pitch of the wheels; 0 without wheels.
    float averagePitch() const;
    // The last wheel for end 1, else the first; null without wheels.
    TrainWheel* endWheel(int8_t end) const;
    // Share of the lateral acceleration the cant does not balance, 0..1;
    // 0 on straight track (radius 0).
    static float curveNoiseFor(float speed, float radius, float roll);
    // Raised and broken flags for every shoe of the bogie.
    void setShoeFlags(uint8_t index, uint8_t raised, uint8_t broken);
};
