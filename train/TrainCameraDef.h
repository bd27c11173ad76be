#pragma once
// One of the seven camera positions of a vehicle definition.
#include <cstdint>

#include "foundation/String.h"
#include "foundation/Vector3D.h"

enum TrainCameraType : uint32_t { TRAINCAMERA_FIXED = 0, TRAINCAMERA_ZOOM = 1 };

struct TrainCameraDef {
    String name;
    uint8_t car = 0;      // car body (document order) carrying the camera
    uint8_t bogie = 255;  // 255: none
    uint8_t cab = 255;    // 255: none
    uint8_t cabview = 0;  // shows the cab's interior view
    uint8_t defined = 0;  // named by a camera element; an empty slot is no camera
    uint32_t type = TRAINCAMERA_FIXED;
    Vector3D position;  // metres
    Vector3D rotation;  // radians
    float lookMinX = 0.0f, lookMinY = 0.0f, lookMaxX = 0.0f, lookMaxY = 0.0f;  // radians
};
