#pragma once
// What the vehicle asks of a door: the commands of the train line.
class TrainDoor {
public:
    virtual ~TrainDoor() = default;
    virtual void unlock() = 0;
    virtual void open(bool flag) = 0;
    virtual void lock() = 0;
    virtual void close(bool flag) = 0;
};
