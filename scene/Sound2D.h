#pragma once
// A sound that is always at the listener.
#include "scene/SoundBase.h"

namespace Sound {

class Sound2D : public SoundBase {
public:
    Sound2D(SoundManager* manager, SoundBuffer* buffer) : SoundBase(manager, buffer, 2) {}
    // Takes the listener's position.
    void update(float dt) override;
};

} // namespace Sound
