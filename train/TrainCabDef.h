#pragma once
// A driver's cab of a vehicle definition: facing, levers, throttle, door and
// pantograph interlocks, train protection, cab sounds and scroll signs.
#include <cstdint>
#include <map>
#include <vector>

#include "foundation/FileKey.h"
#include "foundation/String.h"
#include "train/TrainAtpSystemDef.h"

struct TrainLeverOptionDef {
    String name;
    uint8_t aitype = 0;
    int8_t dir = 1;
    float power = 1.0f;
    float maxaccel = 1.0f;
    float maxspeed = 0.0f;  // m/s, 0: no limit
};

struct TrainLeverDef {
    String name;
    std::vector<TrainLeverOptionDef> options;  // position 0 first
    uint32_t defaultPosition = 0;
};

enum TrainScrollSignFunction : uint8_t {
    TRAINSIGN_NONE = 0,
    TRAINSIGN_DESTINATION = 1,
    TRAINSIGN_LINE = 2,
    TRAINSIGN_TRAINNUMBER = 3
};

struct TrainScrollSignDef {
    uint8_t function = TRAINSIGN_NONE;
    FileKey texture = 0;
    int16_t gridX = 0, gridY = 0;
    uint8_t order = 1;  // 0 when laid out along x
    bool integer = false;
    float sizeX = 0.0f, sizeY = 0.0f;
    bool coupler = false;
    std::map<String, float> indices;
};

enum TrainCabSound {
    TRAINSOUND_CAB_LEVER1 = 0,
    TRAINSOUND_CAB_LEVER2,
    TRAINSOUND_CAB_LEVER3,
    TRAINSOUND_CAB_THROTTLE1,
    TRAINSOUND_CAB_THROTTLE2,
    TRAINSOUND_CAB_BUTTONDOORS,
    TRAINSOUND_CAB_ATPBUZZER,
    TRAINSOUND_CAB_DOORCLOSE,
    TRAINSOUND_CAB_EMERGENCY,
    TRAINSOUND_CAB_STATIONARY,
    TRAINSOUND_CAB_COUNT
};

// The id text of a cab sound slot; "" outside the table.
const char* trainCabSoundName(int slot);
// The slot of an id text (exact), or -1.
int trainCabSoundSlot(const String& name);

// Levers, scroll signs: ids below these exist in a cab.
const unsigned trainCabLeverCount = 3;
const unsigned trainCabScrollSignCount = 3;

struct TrainCabDef {
    std::map<uint8_t, TrainLeverDef> levers;
    int8_t dir = 0;
    int8_t autoCoupler = -1;
    FileKey mesh = 0;
    FileKey cabViewMesh = 0;
    std::vector<TrainAtpSystemDef> atpSystems;
    uint16_t atpDefault = 0xFFFF;
    TrainScrollSignDef scrollSigns[trainCabScrollSignCount];
    uint8_t headLight = 0;
    uint8_t tailLight = 0;
    bool throttleCombined = false;
    uint8_t throttleType = 0;  // 0 continuous, 1 notched, 2 notched with a value table
    std::map<int32_t, float> throttleValues;
    uint8_t throttleEmergency = 0;  // 2 "overhead", 1 "true"
    uint8_t emergencyButton = 0;    // 1 "enable", 2 "true"
    float throttleMax = 0.0f;
    float throttleMin = 0.0f;
    float throttleSpeed = 0.0f;
    float throttleDelay = 0.0f;
    float throttleEmergencyDelay = 0.0f;
    uint8_t doorUnlock = 0;  // 1 "side", 2 "combined"
    uint8_t doorOpen = 0;    // 1 "side", 2 "combined"
    uint8_t doorClose = 0;   // 1 "side", 2 "combined", 3 "both"
    uint8_t doorProtect = 0; // 1 "autolock", 2 "notraction", 3 "brake"
    float doorSpeed = 0.0f;
    float doorCloseTime = 0.0f;
    uint8_t pantographProtection = 0;  // 1 "unlocked", 2 "anyraised"
    String soundFiles[TRAINSOUND_CAB_COUNT];
};
