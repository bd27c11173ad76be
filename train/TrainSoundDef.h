#pragma once
// The sounds of a vehicle definition and their ids.
#include <cstdint>

#include "foundation/String.h"

enum TrainSound : int16_t {
    TRAINSOUND_ENGINE1A = 0,
    TRAINSOUND_ENGINE1B,
    TRAINSOUND_ENGINE1C,
    TRAINSOUND_ENGINE2A,
    TRAINSOUND_ENGINE2B,
    TRAINSOUND_ENGINE2C,
    TRAINSOUND_EMGBRAKE,
    TRAINSOUND_WHEELFLAT,
    TRAINSOUND_WHEELCURVE,
    TRAINSOUND_STATIONARY,
    TRAINSOUND_HORN1,
    TRAINSOUND_HORN2,
    TRAINSOUND_COUPLE,
    TRAINSOUND_DECOUPLE,
    TRAINSOUND_JOINT,
    TRAINSOUND_JUNCTIONPOINT,
    TRAINSOUND_JUNCTIONFROG,
    TRAINSOUND_DOORALERT,
    TRAINSOUND_DOOROPEN,
    TRAINSOUND_DOORCLOSE,
    TRAINSOUND_COMPRESSORSTART,
    TRAINSOUND_COMPRESSOR,
    TRAINSOUND_COMPRESSOREND,
    TRAINSOUND_AIRBRAKERELEASE,
    TRAINSOUND_PANTORAISE,
    TRAINSOUND_PANTOLOWERFULL,
    TRAINSOUND_PANTOLOWERPART,
    TRAINSOUND_PANTOMOVE,
    TRAINSOUND_PANTOLOCK,
    TRAINSOUND_COUNT
};

// The id text of a sound code ("TRAINSOUND_ENGINE1A" ...); "" outside the table.
const char* trainSoundName(int code);
// The code of an id text (exact, case-sensitive), or -1.
int trainSoundCode(const String& name);

struct TrainSoundDef {
    String pack;
    String file;  // path in the pack without a leading "/"
    int16_t id = 0;
    float speed = 0.0f;
    float min = 0.0f;
    float max = 0.0f;
    float range = 0.0f;
};
