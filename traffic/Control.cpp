#include "traffic/Control.h"
#include "traffic/Junction.h"

Control::~Control() { clear(); }

void Control::clear() {
    // Each junction takes itself out of the map.
    while (!junctions.empty()) delete junctions.begin()->second;
}

void Control::loadData(Stream* stream) {
    clear();
    // The records of the system file are read by the signalling model; the
    // minimal system keeps the model empty.
    (void)stream;
}

void Control::update(float dt) {
    double s = (double)dt + accumulator;
    if (s >= 1.0) {
        accumulator = s - 1.0;
    } else {
        accumulator = s;
        if (dt != 0.0f) return;
        accumulator -= 1.0;
    }
    tick();
}

void Control::tick() { ++clock; }

TrafficControl::Junction* Control::findJunction(const String& name) const {
    auto found = junctions.find(name);
    return found == junctions.end() ? nullptr : found->second;
}
