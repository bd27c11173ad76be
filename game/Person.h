#pragma once
// A human on foot: falls under gravity, walks with a forward and a sideways
// speed along its heading, stands on the ground plane (height 0) or on the
// objects below its feet, and sees from 1.65 m above its feet with a head
// bob. It has no mesh and draws nothing.
#include <cstdint>
#include "scene/DynamicObject.h"

class Person : public Scene::DynamicObject {
public:
    static constexpr float EyeHeight = 1.65f;
    static constexpr float Gravity = 9.8f;
    // Top forward (or backward) and sideways speeds by posture, m/s.
    static const float topForwardSpeed[3];
    static const float topSidewaysSpeed[3];

    uint8_t posture = 0;
    uint8_t airborne = 0;
    float sidewaysSpeed = 0;  // positive to the right
    float verticalSpeed = 0;  // positive up
    float forwardSpeed = 0;   // positive forward
    float walkTime = 0;       // seconds since creation

    // A scene object with that id that the world does not register.
    Person(uint32_t id, Scene::World* world);
    ~Person() override = default;

    void update(float dt) override;
    // Eye position and the person's angles.
    virtual void getEyePosition(Vector3D& position, Vector3D& eyeAngles) const;
};
