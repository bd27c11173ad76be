/*
 * Keeps a station's platforms by name, creating each on first request and deleting them with the
 * station.
 */
#include "traffic/Station.h"
#include "traffic/Control.h"
#include "traffic/Platform.h"

namespace TrafficControl {

Station::Station(Control* control_, const String& name_) : control(control_), name(name_) {}

Station::~Station() {
    for (auto& entry : platforms) delete entry.second;
}

Platform* Station::platform(const String& platformName, Block* block) {
    // The reference is to the map slot itself, so assigning p below stores the new platform.
    Platform*& p = platforms[platformName];
    if (!p) {
        p = new Platform(control, this, platformName);
        control->platforms[platformName] = p;
    }
    p->addBlock(block);
    return p;
}

} // namespace TrafficControl
