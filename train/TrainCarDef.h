/*
 * Holds the plain data from which TrainCar and its equipment are built. TrainCar and TrainCoupler
 * keep pointers to these records, including elements of the vectors, so a TrainCarDef must outlive
 * its cars and its vectors must not grow or shrink while cars exist.
 */
#pragma once
// A car body of a vehicle definition with the equipment mounted on it.
#include <cstdint>
#include <set>
#include <vector>

#include "foundation/FileKey.h"
#include "foundation/String.h"
#include "foundation/Vector3D.h"
#include "train/TrainCabDef.h"

// Decides what a joint id indexes: the vehicle's bogies for BOGIE, its earlier car bodies for
// CARSTART and CAREND, which also pick that car's `start` or `end` as the joint point.
enum TrainJointType : uint32_t {
    TRAINJOINT_NONE = 0,
    TRAINJOINT_BOGIE = 1,
    TRAINJOINT_CARSTART = 2,
    TRAINJOINT_CAREND = 3
};

enum TrainCouplerMode : uint32_t {
    TRAINCOUPLER_NONE = 0,
    TRAINCOUPLER_MANUAL = 1,
    TRAINCOUPLER_SEMI = 2,
    TRAINCOUPLER_AUTO = 3
};

// Bits to be combined: power and brakes together are 8 + 16 = 24. TrainCoupler::passesSignal tests
// them one by one.
enum TrainCouplerSignals : uint32_t {
    TRAINCOUPLER_SHOES = 1,
    TRAINCOUPLER_PANTOGRAPHS = 2,
    TRAINCOUPLER_DOORS = 4,
    TRAINCOUPLER_POWER = 8,
    TRAINCOUPLER_BRAKES = 16
};

struct TrainCarMeshDef {
    uint8_t inside = 0;  // interior mesh
    FileKey mesh = 0;
    // When 0, the mesh is drawn with the body's matrix and the position and rotation below are
    // ignored.
    uint8_t hasTransform = 0;
    Vector3D position;
    Vector3D rotation;  // radians
};

struct TrainCouplerDef {
    // TrainCar skips larger values and further couplers for an end already taken.
    uint32_t id = 0;  // vehicle end 0 or 1
    uint32_t mechanicType = 0;
    uint32_t mechanicMode = TRAINCOUPLER_NONE;
    uint32_t electricType = 0;
    uint8_t detectType = 0;
    std::set<uint32_t> compatible;
    uint32_t electricMode = TRAINCOUPLER_NONE;
    uint32_t signals = 0;
    uint16_t atp = 0;
    FileKey meshClosed = 0;
    FileKey meshOpen = 0;
    Vector3D position;
    Vector3D rotation;  // radians
    float minForce = 0.0f;
    float maxForce = 0.0f;
    float distance = 0.0f;
};

struct TrainPantographDef {
    uint8_t bogie = 0;
    uint8_t wheel = 0;
    Vector3D position;
    Vector3D rotation;  // radians as written
    float speed = 0.0f;
    float range[2] = {0.0f, 0.0f};
    FileKey meshBottom = 0, meshMiddle = 0, meshTop = 0, meshBroken = 0;
    float bottomSize = 0.0f, middleSize = 0.0f, topSize = 0.0f;
};

struct TrainDoorDef {
    String name;
    uint8_t right = 1;
    FileKey mesh = 0;
    FileKey meshIn = 0;
    Vector3D position;
    Vector3D rotation;  // radians
};

struct TrainLightDef {
    uint8_t id = 0;  // moving part of the car's mesh
    uint8_t tail = 0;
    uint8_t head = 0;
    // 1: lit when braking if the vehicle enables brake lights; 2: lit when braking regardless.
    uint8_t braking = 0;
    // For this and the next two fields, 1 and 2 blink in opposite phases and 0 does not blink.
    uint8_t turnLeft = 0;
    uint8_t turnRight = 0;
    uint8_t alarm = 0;
};

struct TrainCarDef {
    String name;
    std::vector<TrainCarMeshDef> meshes;
    // Position along the body's z axis where another car's joint attaches.
    float start = 0.0f;
    float end = 0.0f;
    uint8_t reversed = 0;
    uint32_t joint1Type = TRAINJOINT_NONE;
    uint16_t joint1Id = 0;
    uint32_t joint2Type = TRAINJOINT_NONE;
    uint16_t joint2Id = 0;
    std::vector<TrainCouplerDef> couplers;
    std::vector<TrainPantographDef> pantographs;
    std::vector<TrainDoorDef> doors;
    std::vector<TrainCabDef> cabs;
    std::vector<TrainLightDef> lights;
};
