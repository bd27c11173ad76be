#pragma once
// Vehicles with cabs that record every control press, car bodies for their
// scroll signs, and track objects on the test piece, for the automatic driver.
#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "TrainScene.h"
#include "scene/TerrainTile.h"
#include "track/TerrainTrackObject.h"
#include "train/TrainCab.h"
#include "train/TrainCabDef.h"
#include "train/TrainCar.h"
#include "train/TrainCarDef.h"
#include "train/TrainDoor.h"
#include "train/TrainDriver.h"
#include "train/TrainPowerDef.h"
#include "train/TrainState.h"
#include "train/TrainAtpSystemDef.h"

struct RecordingCab : TrainCab {
    std::vector<int> presses;
    RecordingCab(Scene::World* w, Train* v, TrainCar* car, const TrainCabDef* d) : TrainCab(w, v, car, d) {}
    void onControl(int index, bool pressed) override {
        if (pressed) presses.push_back(index);
        TrainCab::onControl(index, pressed);
    }
    int count(int control) const { return int(std::count(presses.begin(), presses.end(), control)); }
    bool held(int control) { return controlState(uint32_t(control)).pressed != 0; }
};

// A cab at vehicle end `end`, facing it, with a continuous combined handle.
inline TrainCabDef driverCab(int end = 1) {
    TrainCabDef d;
    d.dir = end == 1 ? 1 : -1;
    d.autoCoupler = int8_t(end);
    d.throttleCombined = true;
    d.throttleType = 0;
    d.throttleMin = -1;
    d.throttleMax = 1;
    return d;
}

// driverCab with a protection whose code never changes: 14 m/s, the signal
// ahead clear.
inline TrainCabDef protectedCab(int end = 1) {
    TrainCabDef def = driverCab(end);
    TrainAtpSystemDef system;
    system.type = TRAINATP_OTHER;
    system.codes[0].speed = 14.0f;
    def.atpSystems.push_back(system);
    def.atpDefault = 0;
    return def;
}

struct DriverScene : TrainScene {
    Scene::TerrainTile* tile;
    TrainCarDef bareCar;
    std::vector<std::unique_ptr<TrainCabDef>> cabDefs;
    std::vector<std::unique_ptr<TrainCar>> cars;
    std::vector<std::unique_ptr<RecordingCab>> cabs;  // destroyed before the vehicles
    uint32_t nextId = 1000;

    DriverScene() {
        const int16_t grid[2] = {0, 0};
        tile = world->getTile(grid);
    }
    ~DriverScene() {
        cabs.clear();
        cars.clear();
    }

    // 1 m/s^2 of traction, 1.2 m/s^2 of dynamic brake, stop marker "M".
    Train* train(float at = 100.0f) {
        auto d = vehicleDefinition();
        d->engineMaxAccel = 1.0f;
        d->dynBrakeMaxDecel = 1.2f;
        d->stopMarker = "M";
        return vehicle(define(std::move(d)), at);
    }
    // A cab with a car body of its own; the consist is rebuilt so that it lists the cab.
    RecordingCab* cab(Train* v, TrainCabDef def = driverCab()) {
        cabDefs.emplace_back(new TrainCabDef(def));
        cars.emplace_back(new TrainCar(world.get(), v, &bareCar));
        cabs.emplace_back(new RecordingCab(world.get(), v, cars.back().get(), cabDefs.back().get()));
        v->cabs.push_back(cabs.back().get());
        new Consist(world.get(), v);
        return cabs.back().get();
    }
    static void switchOn(TrainCab* c) { c->triggerControl(CONTROL_TRAIN_SWITCHON, true, true, false, 0); }

    // A track object `at` metres from the piece's start facing +t.
    Scene::TerrainTrackObject* object(float at, uint16_t kind, int direction = 1) {
        TrackPosition position = TrackPosition::fromDistance(track, at, direction);
        Vector3D zero, one(1.0f, 1.0f, 1.0f);
        auto* o = new Scene::TerrainTrackObject(nextId++, world.get(), tile, nullptr, &position, &zero, &zero, &one);
        tile->objects.push_back(o);
        track->objects.push_back(o->handle());
        o->setKind(kind);
        return o;
    }
    // A platform stop marker of type "M" for the platform `name`.
    Scene::TerrainTrackObject* platform(float at, const char* name, uint32_t action = 2, uint32_t length = 4,
                                        int direction = 1) {
        Scene::TerrainTrackObject* o = object(at, Scene::TrackObjectKinds::PlatformStop, direction);
        o->variable("platform") = VariableValue(String(name));
        o->variable("type") = VariableValue(String("M"));
        o->variable("defaultaction").setUInt(action);
        o->variable("length").setUInt(length);
        return o;
    }
    // Runs the driver for `seconds` in steps of dt.
    static void run(TrainDriver& d, float seconds, float dt = 0.1f) {
        for (float t = 0; t < seconds - 1e-4f; t += dt) d.update(dt);
    }
};

// A door that shuts as soon as it is told to (its animation done at once).
struct InstantDoor : TrainDoor {
    void close(bool flag) override {
        if (state == TRAINDOOR_UNLOCKED || state == TRAINDOOR_OPEN || state == TRAINDOOR_OPEN_FLAGGED)
            state = flag ? TRAINDOOR_LOCKED : TRAINDOOR_UNLOCKED;
    }
    void open(bool) override { state = TRAINDOOR_OPEN; }
};

// A car that runs under its own power (diesel-electric: current anywhere)
// and brakes electrically, stopping at the markers of type "M".
inline std::unique_ptr<TrainXML> serviceDefinition() {
    auto d = vehicleDefinition();
    d->stopMarker = "M";
    d->resistanceRoll = 0.005f;
    d->engineType = TRAINENGINE_ELECTRIC;
    d->enginePower = 1.0f;
    d->engineMaxAccel = 1.0f;
    d->powerSupplies.push_back(TrainPowerDef{TRAINPOWER_DIESELELECTRIC, 0, 0, 400000.0f, 0, 0});
    d->primaryBraking = TRAINBRAKING_DYNAMIC;
    d->dynBrakePower = 1e6f;
    d->dynBrakeMaxForce = 30000.0f;
    d->dynBrakeMaxDecel = 1.2f;
    return d;
}

// A 20 m car of that kind, with a cab at each end and a door on each side. The cabs keep
// the sample's door rules: open doors cut traction ("autolock"), and the
// close key shuts both sides after 1 s. Their protection never changes its
// code (14 m/s); `signal` is the signal code each switched-on cab reads ahead.
struct ServiceScene : DriverScene {
    Train* v;
    RecordingCab* front;  // at end 1, facing +t
    RecordingCab* back;   // at end 0
    InstantDoor left, right;
    int16_t signal = 2;

    explicit ServiceScene(float at = 400.0f) {
        v = vehicle(define(serviceDefinition()), at);
        front = cab(v, serviceCab(1));
        back = cab(v, serviceCab(0));
        v->leftDoors.push_back(&left);
        v->rightDoors.push_back(&right);
        updateAllConsists(0.05f);  // the supply is known after a step
    }
    static TrainCabDef serviceCab(int end) {
        TrainCabDef def = protectedCab(end);
        def.doorUnlock = def.doorOpen = 1;
        def.doorClose = 3;
        def.doorProtect = 1;
        def.doorSpeed = 0.3f;
        def.doorCloseTime = 1.0f;
        return def;
    }
    float lead() const { return v->couplers[1]->trackPosition.distance; }
    // The cab whose automatic driver runs, or null.
    RecordingCab* driving() const {
        for (RecordingCab* c : {front, back})
            if (c->isDriverActive()) return c;
        return nullptr;
    }
    // Consist steps of 0.05 s for up to `seconds`, until `done` holds; each
    // step first calls `each` when given.
    bool run(float seconds, const std::function<bool()>& done, const std::function<void()>& each = {}) {
        for (float t = 0.0f; t < seconds; t += 0.05f) {
            for (RecordingCab* c : {front, back}) c->atp.signalCodeAhead = signal;
            if (each) each();
            updateAllConsists(0.05f);
            if (done && done()) return true;
        }
        return false;
    }
};
