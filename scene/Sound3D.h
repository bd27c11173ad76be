#pragma once
// A sound at its own place in the world.
#include "scene/SoundBase.h"

namespace Sound {

class Sound3D : public SoundBase {
public:
    Sound3D(SoundManager* manager, SoundBuffer* buffer) : SoundBase(manager, buffer, 1) {}
};

} // namespace Sound
