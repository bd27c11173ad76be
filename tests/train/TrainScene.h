/*
 * Builds everything a train test needs in memory, without definition files. vehicleDefinition
 * makes a definition, define hands it to the scene, and vehicle places a Train made from it on the
 * track. The fakes override the equipment's virtual methods and count calls instead of moving
 * anything. The scene owns the definitions and vehicles, and the pointers it returns are valid
 * only while it lives.
 */
#pragma once
// A world with one long straight piece, vehicle definitions built in code,
// vehicles placed on the piece, and stand-in equipment that records what the
// vehicles ask of it.
#include <memory>
#include <vector>

#include "fixtures/TrackNetwork.h"
#include "scene/World.h"
#include "train/Consist.h"
#include "train/Train.h"
#include "train/TrainCab.h"
#include "train/TrainCar.h"
#include "train/TrainCoupler.h"
#include "train/TrainDoor.h"
#include "train/TrainLine.h"
#include "train/TrainPantograph.h"
#include "train/TrainXML.h"

// A definition of a 20 m vehicle of `weight` kg with couplers at the ends
// given (bit 0: end 0, bit 1: end 1) carrying every train-line signal.
inline std::unique_ptr<TrainXML> vehicleDefinition(float weight = 10000.0f, int ends = 3,
                                                   uint32_t signals = 0x1F) {
    auto d = std::make_unique<TrainXML>();
    d->weight = weight;
    d->length = 20.0f;
    TrainCarDef car;
    for (uint32_t id = 0; id < 2; ++id) {
        // With ends = 2 only id 1 passes the test, so the car gets a single coupler at end 1. With
        // 0 it is still added, without couplers.
        if (!(ends & (1 << id))) continue;
        TrainCouplerDef c;
        c.id = id;
        c.signals = signals;
        car.couplers.push_back(c);
    }
    d->cars.push_back(car);
    return d;
}

struct FakeCab : TrainCab {
    Train* vehicle;
    bool on = false;
    int end = 0;
    int activeSent = 0;
    FakeCab(Train* v, bool on_, int end_) : vehicle(v), on(on_), end(end_) {}
    bool isSwitchedOn() const override { return on; }
    int autoCoupler() const override { return end; }
    void updateControls(float, std::list<TrainCoupler*>&) override {}
    // The brake release goes out before the cab-active signal. Both carry the address of a local,
    // which is valid only during the call.
    void sendCabActive() override {
        ++activeSent;
        bool yes = true;
        vehicle->sendTrainLine(TRAINLINE_BRAKE_RELEASE, &yes, nullptr);
        vehicle->sendTrainLine(TRAINLINE_CAB_ACTIVE, &yes, nullptr);
    }
    bool isDriverActive() const override { return false; }
    TrainInputControl* inputControl() override { return nullptr; }
};

// The fake keeps no door state: open() counts even without an earlier unlock(), so a test must
// check each counter itself.
struct FakeDoor : TrainDoor {
    int unlocked = 0, opened = 0, locked = 0, closed = 0;
    void unlock() override { ++unlocked; }
    void open(bool) override { ++opened; }
    void lock() override { ++locked; }
    void close(bool) override { ++closed; }
};

struct FakePantograph : TrainPantograph {
    // raise() leaves this alone and lower() clears it; a test sets it to true itself.
    bool contact = false;
    int raised = 0, lowered = 0;
    void raise() override { ++raised; }
    void lower() override {
        ++lowered;
        contact = false;
    }
    bool inContact() const override { return contact; }
    Vector3D worldPosition() const override { return Vector3D(); }
};

struct TrainScene {
    TrackNetwork net;
    // net must stay declared before track, because members are initialised in order and this one
    // calls into net.
    Scene::Track* track = net.straight(2000.0f);
    std::unique_ptr<Scene::World> world{new Scene::World(nullptr, nullptr)};
    std::vector<std::unique_ptr<TrainXML>> definitions;
    std::vector<std::unique_ptr<Train>> vehicles;

    // The body runs before the members are destroyed, so the vehicles go while the world and their
    // definitions still exist, and the world is cleared after them.
    ~TrainScene() {
        vehicles.clear();
        world->clear();
    }

    // The returned pointer stays good when more definitions are added: the vector may move its
    // unique_ptrs, but not the objects they own.
    const TrainXML* define(std::unique_ptr<TrainXML> d) {
        definitions.push_back(std::move(d));
        return definitions.back().get();
    }
    // A vehicle standing `at` metres from the piece's start, facing +t.
    Train* vehicle(const TrainXML* d, float at = 100.0f, int direction = 1) {
        TrackPosition p = TrackPosition::fromDistance(track, at, direction);
        vehicles.emplace_back(new Train(world->newObjectId(), world.get(), nullptr, d, p, 1));
        return vehicles.back().get();
    }
    // This overload leaves the position at 100 m, so a second vehicle needs the other one with its
    // own distance, such as 130.
    Train* vehicle(float weight = 10000.0f, int ends = 3) { return vehicle(define(vehicleDefinition(weight, ends))); }
};
