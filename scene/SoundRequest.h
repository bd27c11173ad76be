#pragma once
// A one-shot sound queued for the next update of the sound manager.
#include <cstdint>
#include "foundation/Vector3D.h"

namespace Sound {

struct SoundBuffer;

struct SoundRequest {
    SoundBuffer* buffer = nullptr;
    float pitch = 1.0f;
    uint8_t positioned = 0; // 0: plays at the listener
    float range = 0.0f;
    Vector3D position;
    Vector3D velocity;
};

} // namespace Sound
