/*
 * Drives one OpenAL source for either a bound sound or a one-shot. setLooping arms the source
 * without starting it; apply then sends the current values and issues the play call while the
 * source is in range. shouldPlay holds the wish and playing what was last asked of OpenAL, and
 * isFinished weighs both against the state OpenAL reports. A source that could not be generated
 * has name 0, which makes stop and apply do nothing and isFinished return true.
 */
#include "scene/SoundSource.h"
#include <AL/al.h>
#include "scene/SoundBase.h"
#include "scene/SoundManager.h"

namespace Sound {

SoundSource::SoundSource(SoundManager* manager_, SoundBase* sound_, uint32_t bufferName)
    : manager(manager_), sound(sound_) {
    ALuint generated = 0;
    alGetError(); // clear an error left by an earlier call
    alGenSources(1, &generated);
    if (alGetError() != AL_NO_ERROR) generated = 0;
    name = generated;
    if (name) alSourcei(name, AL_BUFFER, (ALint)bufferName);
    if (sound) sound->source = this;
}

SoundSource::~SoundSource() {
    if (name) {
        ALuint n = name;
        alDeleteSources(1, &n);
    }
    if (sound) {
        sound->source = nullptr;
        sound = nullptr;
    }
}

void SoundSource::setLooping(bool loop) {
    if (!name) return;
    alSourcei(name, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    // Clearing playing makes the next apply call alSourcePlay, which restarts an already playing
    // source from its beginning.
    playing = 0;
    shouldPlay = 1;
}

void SoundSource::stop() {
    if (!name) return;
    alSourceStop(name);
    playing = 0;
    shouldPlay = 0;
}

bool SoundSource::isFinished() const {
    if (!shouldPlay || !name) return true;
    // A bound sound not yet started, or stopped for distance, must not count as finished because
    // OpenAL reports a stopped source. One-shots skip this test, so one cut off by distance is
    // finished.
    if (!playing && sound) return false;
    ALint state = AL_INITIAL;
    alGetSourcei(name, AL_SOURCE_STATE, &state);
    return state == AL_STOPPED;
}

void SoundSource::apply(float dt) {
    if (!shouldPlay || !name) return;
    const Vector3D& listenerPosition = manager->getListener()->position;
    float activeRange, activePitch, activeGain;
    Vector3D place;
    if (sound) {
        sound->update(dt);
        alSourcef(name, AL_PITCH, sound->pitch);
        alSource3f(name, AL_POSITION, sound->position.x, sound->position.y, -sound->position.z);
        activeRange = sound->range;
        activePitch = sound->pitch;
        activeGain = sound->gain;
        place = sound->position;
    } else {
        // Moving the one-shot onto the listener makes the distance below 0, so it plays at full
        // gain.
        if (!positioned) position = listenerPosition;
        alSourcef(name, AL_PITCH, pitch);
        alSource3f(name, AL_POSITION, position.x, position.y, -position.z);
        activeRange = range;
        activePitch = pitch;
        activeGain = gain;
        place = position;
    }
    if (activeRange != 0.0f) {
        // With range 100 and pitch 1, maxDistance is 100 and cutoff 150: full gain below 105, half
        // at 127.5, stopped from 150 on. Pitch 0.5 shrinks maxDistance to 65.
        const float maxDistance = activeRange * (0.7f * activePitch + 0.3f);
        alSourcef(name, AL_ROLLOFF_FACTOR, 1.5f);
        alSourcef(name, AL_REFERENCE_DISTANCE, 10.0f);
        alSourcef(name, AL_MAX_DISTANCE, maxDistance);
        const float cutoff = 1.5f * maxDistance;
        const float d = (place - listenerPosition).length();
        if (d < 0.7f * cutoff) {
            alSourcef(name, AL_GAIN, activeGain);
        } else if (d < cutoff) {
            alSourcef(name, AL_GAIN, (1.0f - (d - 0.7f * cutoff) / (0.3f * cutoff)) * activeGain);
        } else {
            if (playing) {
                alSourceStop(name);
                playing = 0;
            }
            return;
        }
    }
    if (!playing) {
        alSourcePlay(name);
        playing = 1;
    }
}

} // namespace Sound
