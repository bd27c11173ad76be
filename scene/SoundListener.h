#pragma once
// The listener of the sound manager: where the scene is heard from.
#include "foundation/Vector3D.h"

namespace Sound {

class Listener {
public:
    Vector3D position; // last position set, in world coordinates

    explicit Listener(bool active) : active(active) {}

    // Passes position and forward vector to OpenAL with z negated; up and
    // velocity go unchanged. Remembers the position.
    void set(const Vector3D& position, const Vector3D& forward, const Vector3D& up,
             const Vector3D& velocity);

private:
    bool active; // false without an audio device: only the position is kept
};

} // namespace Sound
