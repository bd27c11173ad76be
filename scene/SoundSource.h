#pragma once
// One OpenAL source, bound to a registered sound or playing a one-shot.
#include <cstdint>
#include "foundation/Vector3D.h"

namespace Sound {

class SoundManager;
class SoundBase;

class SoundSource {
public:
    SoundManager* manager;
    SoundBase* sound;        // null for a one-shot
    uint32_t name = 0;       // OpenAL source name
    uint8_t shouldPlay = 0;  // meant to play
    uint8_t playing = 0;     // alSourcePlay issued and not stopped since
    uint8_t positioned = 0;  // one-shots: fixed place, else follows the listener
    float range = 0.0f;      // one-shots
    Vector3D position;       // one-shots
    Vector3D velocity;       // one-shots: kept, not sent
    float pitch = 1.0f;      // one-shots
    float gain = 1.0f;       // one-shots

    // Generates the OpenAL source on the buffer and binds the sound, if any.
    SoundSource(SoundManager* manager, SoundBase* sound, uint32_t bufferName);
    SoundSource(const SoundSource&) = delete;
    SoundSource& operator=(const SoundSource&) = delete;
    // Deletes the OpenAL source and unbinds the sound.
    ~SoundSource();

    void setLooping(bool loop);
    void stop();
    // True when the source will not play again: stopped on request, no
    // source, or OpenAL reports it stopped. A bound sound silenced for
    // distance keeps its source.
    bool isFinished() const;
    // Passes pitch, position and distance settings to OpenAL, stops the
    // source beyond its cut-off radius and starts it inside.
    void apply(float dt);
};

} // namespace Sound
