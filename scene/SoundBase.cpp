/*
 * Records what a sound should do and leaves the work to the manager. Play only sets a request that
 * the manager's update reads, while one-shots go into the manager's queue and never touch this
 * sound's own source.
 */
#include "scene/SoundBase.h"
#include "scene/Sound3D.h"
#include "scene/SoundManager.h"
#include "scene/SoundSource.h"

namespace Sound {

SoundBase::SoundBase(SoundManager* manager_, SoundBuffer* buffer_, uint32_t priority_)
    : manager(manager_), buffer(buffer_), priority(priority_) {}

SoundBase::~SoundBase() {
    if (source) {
        source->stop();
        // The source stays in the manager's list, which would otherwise follow a pointer to the
        // deleted sound.
        source->sound = nullptr;
        source = nullptr;
    }
}

void SoundBase::destroy() {
    // Has to precede the delete, or the registry would keep a dangling pointer.
    manager->unregisterSound(this);
    delete this;
}

void SoundBase::play(bool loop) { playRequest = loop ? PlayLooping : PlayOnce; }

void SoundBase::stop() {
    playRequest = Silent;
    if (source) source->stop();
}

void SoundBase::playOnce() {
    SoundRequest request;
    request.buffer = buffer;
    manager->queueRequest(request);
}

void SoundBase::playAt(const Vector3D* position_, float range_, const Vector3D* velocity,
                       float pitch_) {
    SoundRequest request;
    request.buffer = buffer;
    request.pitch = pitch_;
    request.positioned = 1;
    request.range = range_;
    if (position_) request.position = *position_;
    if (velocity) request.velocity = *velocity;
    manager->queueRequest(request);
}

// Pitch, gain and position are not copied; the clone starts with the defaults.
Sound3D* SoundBase::clone() {
    Sound3D* copy = new Sound3D(manager, buffer);
    copy->priority = priority;
    copy->range = range;
    manager->registerSound(copy);
    return copy;
}

} // namespace Sound
