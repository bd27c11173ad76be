/*
 * Sends the listener to OpenAL, whose z axis points the other way: position (1, 2, 3) goes out as
 * (1, 2, -3), while the copy kept for distance tests stays (1, 2, 3).
 */
#include "scene/SoundListener.h"
#include <AL/al.h>

namespace Sound {

void Listener::set(const Vector3D& position_, const Vector3D& forward, const Vector3D& up,
                   const Vector3D& velocity) {
    if (active) {
        const ALfloat orientation[6] = {forward.x, forward.y, -forward.z, up.x, up.y, up.z};
        alListenerfv(AL_ORIENTATION, orientation);
        alListener3f(AL_POSITION, position_.x, position_.y, -position_.z);
        alListener3f(AL_VELOCITY, velocity.x, velocity.y, velocity.z);
    }
    position = position_;
}

} // namespace Sound
