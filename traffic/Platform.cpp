#include "traffic/Platform.h"
#include <algorithm>
#include <cstdlib>
#include "traffic/Control.h"
#include "traffic/TrainRecord.h"

namespace TrafficControl {

Platform::Platform(Control* control_, Station* station_, const String& name_)
    : control(control_), station(station_), name(name_) {
    if (name.empty()) number = 0;
    else number = (uint32_t)std::strtoul(name.length == 1 ? name.c_str() : name.c_str() + name.length - 1, nullptr, 10);
}

Platform::~Platform() {
    auto found = control->platforms.find(name);
    if (found != control->platforms.end() && found->second == this) control->platforms.erase(found);
}

void Platform::update(float dt) {
    if (released == 0) {
        countdown -= dt;
        if (countdown <= 0.0f) released = 1;
    }
}

void Platform::trainArrived(TrainRecord* record, bool) { unmatchedTrains.push_back(record); }

void Platform::trainLeft(TrainRecord* record, bool) {
    auto found = std::find(unmatchedTrains.begin(), unmatchedTrains.end(), record);
    if (found != unmatchedTrains.end()) unmatchedTrains.erase(found);
}

} // namespace TrafficControl
