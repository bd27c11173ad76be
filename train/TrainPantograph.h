#pragma once
// A current collector on the roof of a car body: rises to the overhead wire,
// follows its height, sinks back and latches when lowered, and breaks under a
// section whose height limit lies below the head.
#include <cstdint>
#include "scene/DynamicObject.h"

class TrainBogie;
class TrainCar;
class TrainWheel;
struct TrainPantographDef;

class TrainPantograph : public Scene::DynamicObject {
public:
    const TrainPantographDef* definition = nullptr;
    Render::Mesh* lowerArmMesh = nullptr;
    Render::Mesh* upperArmMesh = nullptr;
    Render::Mesh* headMesh = nullptr;
    Render::Mesh* brokenHeadMesh = nullptr;
    float partMatrices[3][16] = {};
    TrainCar* car = nullptr;
    TrainBogie* bogie = nullptr;
    uint8_t raised = 0;
    uint8_t locked = 1;
    uint8_t broken = 0;
    uint8_t damaged = 0;
    uint8_t contact = 0;
    float height = 0.0f;
    float velocity = 0.0f;
    float bounceAmplitude = 0.0f;
    float bouncePhase = 0.0f;
    float displayHeight = 0.0f;

    TrainPantograph(Scene::World* world, TrainCar* car, const TrainPantographDef* definition);

    virtual void raise();
    virtual void lower();
    // Not while broken, nor while the followed wheel is in a section without contact.
    virtual bool inContact() const;
    // Raised, it would reach the overhead wire here and take current: not
    // broken, a wire within its reach over its bogie, and its followed wheel
    // in no section that blocks contact.
    bool wireInReach() const;
    // World position, where its sounds play.
    virtual Vector3D worldPosition() const { return position; }
    void updateHeight(float dt, float speed);
    void render() override;

    float restHeight() const;
    // The wheel whose section decides the height limit and contact block; null when none.
    TrainWheel* followedWheel() const;
    // Lower-arm angle for the drawn height (flat below the head's size).
    float armAngle() const;

protected:
    // A pantograph outside any vehicle (stand-ins in tests).
    TrainPantograph() : Scene::DynamicObject(0, nullptr, nullptr) {}
};
