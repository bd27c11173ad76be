#pragma once
// A sound made by the sound manager. Its owner sets pitch, gain, range and
// position and asks it to play or stop; the manager binds an OpenAL source to
// it while it plays.
#include <cstdint>
#include "foundation/Vector3D.h"

namespace Sound {

class SoundManager;
class SoundSource;
class Sound3D;
struct SoundBuffer;

class SoundBase {
public:
    enum PlayRequest : int32_t { Silent = 0, PlayOnce = 1, PlayLooping = 2 };

    float pitch = 1.0f;  // also widens the audible distance
    float gain = 1.0f;   // used only when range is not 0
    float range = 0.0f;  // 0: no distance handling
    SoundManager* manager;
    SoundBuffer* buffer;
    uint32_t priority;   // 0..3, lower values get sources first
    Vector3D position;
    int32_t playRequest = Silent;
    SoundSource* source = nullptr;

    SoundBase(SoundManager* manager, SoundBuffer* buffer, uint32_t priority);
    SoundBase(const SoundBase&) = delete;
    SoundBase& operator=(const SoundBase&) = delete;

    // Takes the sound out of the manager's registry, stops its source and
    // deletes it.
    virtual void destroy();
    virtual void update(float dt) {}
    // Stops and detaches the bound source.
    virtual ~SoundBase();

    // Takes effect at the next update of the manager.
    void play(bool loop);
    // Clears the request; a bound source is stopped and released at the next update.
    void stop();
    // Queues a one-shot of this sound's buffer at the listener.
    void playOnce();
    // Queues a one-shot at a fixed place; dropped when farther than range from the listener.
    void playAt(const Vector3D* position, float range, const Vector3D* velocity, float pitch);
    // A new silent registered 3D sound on the same buffer with this sound's
    // priority and range.
    Sound3D* clone();
};

} // namespace Sound
