#pragma once
// A vehicle on the test piece with driver's cabs built from definitions
// written in code.
#include <memory>
#include <vector>

#include "TrainScene.h"
#include "train/TrainCab.h"
#include "train/TrainCabDef.h"

struct CabScene : TrainScene {
    std::vector<std::unique_ptr<TrainCabDef>> cabDefs;
    std::vector<std::unique_ptr<TrainCab>> cabs;  // destroyed before the vehicles

    ~CabScene() { cabs.clear(); }

    // A cab of `vehicle` working at end 1, facing its end 1.
    TrainCab* cab(Train* vehicle, TrainCabDef def = TrainCabDef()) {
        if (def.dir == 0) def.dir = 1;
        cabDefs.emplace_back(new TrainCabDef(def));
        cabs.emplace_back(new TrainCab(world.get(), vehicle, nullptr, cabDefs.back().get()));
        vehicle->cabs.push_back(cabs.back().get());
        return cabs.back().get();
    }

    static void press(TrainCab* c, int control) { c->triggerControl(uint16_t(control), true, true, false, 0); }
    // A programmatic press held until released.
    static void hold(TrainCab* c, int control) { c->triggerControl(uint16_t(control), true, false, true, 0); }
    static void release(TrainCab* c, int control) { c->triggerControl(uint16_t(control), false, false, false, 0); }
    static void step(TrainCab* c, float dt, int times = 1) {
        std::list<TrainCoupler*> decouple;
        for (int i = 0; i < times; ++i) c->updateControls(dt, decouple);
    }
};

// A combined notched handle: braking notches down to `min`, power up to `max`.
inline TrainCabDef notchedCombined(float min, float max, float speed) {
    TrainCabDef d;
    d.dir = 1;
    d.autoCoupler = 1;
    d.throttleCombined = true;
    d.throttleType = 1;
    d.throttleMin = min;
    d.throttleMax = max;
    d.throttleSpeed = speed;
    return d;
}
