#pragma once
// Running gear of a vehicle definition: bogies, their wheelsets and the
// third-rail shoes mounted on a wheelset. Positions are metres in the
// vehicle's frame, rotations radians.
#include <cstdint>
#include <vector>

#include "foundation/FileKey.h"
#include "foundation/String.h"
#include "foundation/Vector3D.h"

enum TrainShoeType : uint8_t { TRAINSHOE_NONE = 0, TRAINSHOE_POSY = 1, TRAINSHOE_POSX = 2 };

enum TrainThirdRailShoe : uint8_t {
    TRAINTHIRDRAIL_NONE = 0,
    TRAINTHIRDRAIL_LEFT = 1,
    TRAINTHIRDRAIL_RIGHT = 2,
    TRAINTHIRDRAIL_BOTH = 3
};

struct TrainShoeDef {
    int8_t side = 0;  // -1 left, +1 right, 0 neither
    FileKey mesh = 0;
    Vector3D position;
    Vector3D rotation;
    uint8_t type = TRAINSHOE_NONE;
    float down = 0.0f;    // angle when lowered
    float upRail = 0.0f;  // angle when lifted by the rail
    float upFree = 0.0f;  // angle when raised clear
};

struct TrainWheelDef {
    String name;
    FileKey mesh = 0;
    Vector3D position;
    Vector3D rotation;
    int8_t trackMagnet = 0;
    std::vector<TrainShoeDef> shoes;
};

struct TrainBogieDef {
    String name;
    FileKey mesh = 0;
    Vector3D position;
    uint8_t reversed = 0;
    uint8_t thirdRailShoe = TRAINTHIRDRAIL_NONE;
    uint8_t powered = 0;
    std::vector<TrainWheelDef> wheels;
};
