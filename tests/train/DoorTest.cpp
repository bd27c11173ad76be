/*
 * Checks how a car body's doors are sorted by side, change state and follow the car. Each test
 * builds its own scene from one shared definition and reaches the doors through the vehicle's side
 * lists. Requests change a door's state at once, but a closing door needs a later update to come
 * to rest.
 */
#include <gtest/gtest.h>

#include "TrainScene.h"

namespace {

// One left door and two right ones, so that swapped sides would show in the counts.
std::unique_ptr<TrainXML> doorDefinition() {
    auto d = vehicleDefinition();
    TrainDoorDef left, right;
    left.right = 0;
    right.right = 1;
    d->cars[0].doors = {left, right, right};
    return d;
}

} // namespace

TEST(Door, CarBodyEntersDoorsBySide) {
    TrainScene s;
    Train* t = s.vehicle(s.define(doorDefinition()));
    EXPECT_EQ(t->leftDoors.size(), 1u);
    EXPECT_EQ(t->rightDoors.size(), 2u);
    EXPECT_EQ(t->cars[0]->doors.size(), 3u);
}

TEST(Door, Transitions) {
    enum Op { Unlock, Open, OpenFlag, Close, CloseFlag, Lock };
    // Some requests leave the state alone: unlocking an open door (2), closing one in state 0 or
    // already closing (5), locking any but state 1. The flag picks the result: opening gives 3
    // instead of 2, closing 4 instead of 5.
    struct Case {
        uint8_t from;
        Op op;
        uint8_t to;
    } cases[] = {
        {0, Unlock, 1}, {4, Unlock, 1}, {2, Unlock, 2},
        {0, Open, 2},   {1, Open, 2},   {2, Open, 2},   {5, OpenFlag, 3},
        {1, CloseFlag, 4}, {2, Close, 5}, {3, CloseFlag, 4}, {0, Close, 0}, {5, CloseFlag, 5},
        {1, Lock, 0},   {2, Lock, 2},   {4, Lock, 4},
    };
    for (const Case& k : cases) {
        TrainScene s;
        Train* t = s.vehicle(s.define(doorDefinition()));
        TrainDoor* door = t->leftDoors.front();
        door->state = k.from;
        switch (k.op) {
        case Unlock: door->unlock(); break;
        case Open: door->open(false); break;
        case OpenFlag: door->open(true); break;
        case Close: door->close(false); break;
        case CloseFlag: door->close(true); break;
        case Lock: door->lock(); break;
        }
        // The cast prints the state as a number; a uint8_t would come out as a character.
        EXPECT_EQ(door->state, k.to) << int(k.from) << " op " << k.op;
    }
}

TEST(Door, UnanimatedDoorFinishesClosingAtTheNextUpdate) {
    TrainScene s;
    Train* t = s.vehicle(s.define(doorDefinition()));
    TrainDoor* door = t->rightDoors.front();
    door->open(false);
    door->close(true);
    EXPECT_EQ(door->state, TRAINDOOR_CLOSING_LOCK);
    door->update(0.1f);
    EXPECT_EQ(door->state, TRAINDOOR_LOCKED);
    door->state = TRAINDOOR_CLOSING_UNLOCK;
    door->update(0.1f);
    EXPECT_EQ(door->state, TRAINDOOR_UNLOCKED);
}

TEST(Door, TakesItsPlaceOnTheCarBody) {
    auto d = doorDefinition();
    // Index 0 is the left door, the one read back below.
    d->cars[0].doors[0].position = Vector3D(1.0f, 2.0f, 3.0f);
    TrainScene s;
    Train* t = s.vehicle(s.define(std::move(d)));
    TrainCar* car = t->cars[0];
    car->position = Vector3D(10.0f, 0.0f, 20.0f);
    car->updateBody(0.0f, 0.0f);
    TrainDoor* door = t->leftDoors.front();
    // Car position plus door offset: 10 + 1 = 11 and 20 + 3 = 23.
    EXPECT_FLOAT_EQ(door->position.x, 11.0f);
    EXPECT_FLOAT_EQ(door->position.z, 23.0f);
    EXPECT_FLOAT_EQ(door->worldMatrix.m[3][1], 2.0f);
}
