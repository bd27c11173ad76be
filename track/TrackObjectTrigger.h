#pragma once
// One trigger of a track object: what it activates or releases when a
// train's wheels pass the object.
#include <cstdint>
#include <set>

#include "foundation/String.h"
#include "scene/ObjectHandle.h"

struct TrackObjectTrigger {
    uint8_t isAnti = 0;    // 1: releases its objects when passed against the object
    float timeout = 0.0f;  // time handed to the objects' activate
    float time = 0.0f;     // with delay: seconds after the passage before firing
    float delay = 0.0f;
    String target;         // block that must lie ahead; empty for any
    std::set<Scene::ObjectHandle, Scene::ObjectHandle::ByAddress> objects;
    std::set<uint32_t> objectIds;  // read from the map, resolved into objects

    bool isDelayed() const { return !isAnti && (time != 0.0f || delay != 0.0f); }
};
