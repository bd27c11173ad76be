/*
 * Moves the sound along with the listener at every update.
 */
#include "scene/Sound2D.h"
#include "scene/SoundManager.h"

namespace Sound {

void Sound2D::update(float dt) { position = manager->getListener()->position; }

} // namespace Sound
