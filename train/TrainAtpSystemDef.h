#pragma once
// Train protection of a cab: systems, each a table of numbered codes.
#include <cstdint>
#include <map>

#include "foundation/String.h"

enum TrainAtpCodeFlags : uint16_t {
    TRAINATP_AUTOBRAKE = 0x01,
    TRAINATP_AUTOSTOP = 0x02,
    TRAINATP_TRACTIONBLOCK = 0x04,
    TRAINATP_BUZZER = 0x10,
    TRAINATP_ONNULL = 0x20
};

enum TrainAtpSystemType : int32_t {
    TRAINATP_OTHER = -1,  // neither of the two known types: the code never changes
    TRAINATP_TRACKSIGNAL = 0,
    TRAINATP_POINTSIGNAL = 1
};

// How far ahead a track-signal system looks for the block joint through
// which it reads the next signal (metres); with none within it the cab reads
// no signal ahead.
constexpr float TrainAtpSignalReach = 500.0f;

struct TrainAtpCodeDef {
    int16_t code = 0;
    String name;
    uint16_t flags = 0;
    int16_t onnull = 0;  // valid with TRAINATP_ONNULL
    float speed = 0.0f;
    float defaultspeed = 0.0f;  // m/s
    uint8_t stop = 0;
    uint8_t usepointdata = 0;
    float brakingCurveDelay = 0.0f;
    float brakingCurveRate = 0.0f;
    struct {
        float limit = 0.0f, target = 0.0f, throttle = 0.0f, braking = 0.0f, delay = 0.0f;
    } autobrake;
    struct {
        float limit = 0.0f, throttle = 0.0f, braking = 0.0f, delay = 0.0f;
    } autostop;
    struct {
        float limit = 0.0f, delay = 0.0f;
    } tractionblock;
    struct {
        float delay = 0.0f, time = 0.0f, braking = 0.0f, repeat = 0.0f;
        uint8_t cancel = 0;
    } buzzer;
};

struct TrainAtpSystemDef {
    String name;
    int32_t type = TRAINATP_TRACKSIGNAL;
    int16_t defaultnull = 0, defaultstop = 0, defaulterror = 0, defaultpass = 0, defaultreverse = 0;
    uint8_t hasDefaultpass = 0, hasDefaultreverse = 0;
    std::map<int16_t, TrainAtpCodeDef> codes;
};
