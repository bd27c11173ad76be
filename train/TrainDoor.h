#pragma once
// A passenger door of a car body: its mesh (and inside mesh) on the body,
// animated open and shut, with the locking and opening states the train line
// and the cabs work with.
#include <cstdint>
#include "scene/DynamicObject.h"

class Train;
class TrainCar;
struct TrainDoorDef;

enum TrainDoorState : uint8_t {
    TRAINDOOR_LOCKED = 0,
    TRAINDOOR_UNLOCKED = 1,
    TRAINDOOR_OPEN = 2,
    TRAINDOOR_OPEN_FLAGGED = 3,
    TRAINDOOR_CLOSING_LOCK = 4,
    TRAINDOOR_CLOSING_UNLOCK = 5
};

class TrainDoor : public Scene::DynamicObject {
public:
    const TrainDoorDef* definition = nullptr;
    TrainCar* car = nullptr;
    Render::Mesh* insideMesh = nullptr;
    uint8_t state = TRAINDOOR_LOCKED;

    // Enters itself into the vehicle's left or right door list.
    TrainDoor(Scene::World* world, Train* vehicle, TrainCar* car, const TrainDoorDef* definition);
    ~TrainDoor() override;

    virtual void unlock();
    virtual void open(bool flag);
    virtual void lock();
    virtual void close(bool flag);
    // Pose on the car body and the end of a closing movement.
    void update(float dt) override;
    void render() override;

protected:
    // A door outside any vehicle (stand-ins in tests).
    TrainDoor() : Scene::DynamicObject(0, nullptr, nullptr) {}

private:
    Train* vehicle = nullptr;
    void playSound(int16_t id);
};
