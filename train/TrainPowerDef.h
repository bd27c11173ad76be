#pragma once
// One power supply of a vehicle definition (a `power` element).
#include <cstdint>

enum TrainPowerType : uint32_t {
    TRAINPOWER_ELECTRIC = 0,
    TRAINPOWER_DIESELELECTRIC = 1,
    TRAINPOWER_DIESEL = 2
};

struct TrainPowerDef {
    uint32_t type = TRAINPOWER_ELECTRIC;
    float voltageMin = 0.0f;
    float voltageMax = 0.0f;
    float power = 0.0f;
    uint8_t pantographs = 0;  // mask; "all" is 0xFF
    uint8_t shoes = 0;        // fed through third-rail shoes
};
