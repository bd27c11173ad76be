#pragma once
// One thing a moving position passed: a track object or a vehicle part.
#include <cstdint>

#include "scene/ObjectHandle.h"

struct TrackEvent {
    Scene::ObjectHandle trackObject;  // the track object passed, else empty
    Scene::ObjectHandle vehiclePart;  // the wheelset or coupler passed, else empty
    int8_t facing = 1;     // effective direction relative to the motion
    int8_t direction = 1;  // position direction relative to the motion
    float distance = 0.0f; // metres back from the end of the move

    bool operator<(const TrackEvent& other) const { return distance < other.distance; }
};
