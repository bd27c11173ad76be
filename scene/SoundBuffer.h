#pragma once
// One decoded sound file held by OpenAL.
#include <cstdint>

namespace Sound {

struct SoundBuffer {
    uint32_t name = 0; // OpenAL buffer name; 0 when the file could not be decoded
};

} // namespace Sound
