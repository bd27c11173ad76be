/*
 * Owns the audio device, the decoded buffers, the registered sounds and the OpenAL sources that
 * play them. Buffers are loaded once per file key and shared by the sounds made from them. Each
 * update first frees finished sources, then gives free places to queued one-shots and after them
 * to waiting sounds by priority. Without a device, sounds and buffers can still be created, but
 * updates only empty the queue.
 */
#include "scene/SoundManager.h"
#include <AL/al.h>
#include <AL/alut.h>
#include <cstdio>
#include <vector>
#include "foundation/DataFiles.h"
#include "foundation/Stream.h"
#include "foundation/Stats.h"
#include "scene/Sound2D.h"
#include "scene/Sound3D.h"
#include "scene/SoundSource.h"

namespace Sound {

namespace {

// ALUT keeps one program-wide state; it is set up by the first manager with a
// device and shut down by the last one.
int alutUsers = 0;

const uint32_t kSourceLimit = 128;
const float kListenerGain = 0.75f;

} // namespace

SoundManager::SoundManager(uint32_t maxSources_) : maxSources(maxSources_) {
    device = alcOpenDevice("Generic Software");
    // A null name asks for the system's default device.
    if (!device) device = alcOpenDevice(nullptr);
    if (device) {
        context = alcCreateContext(device, nullptr);
        if (!context) {
            alcCloseDevice(device);
            device = nullptr;
        }
    }
    if (!device) {
        std::printf("No audio device: sound is off\n");
        std::fflush(stdout);
        listener = new Listener(false);
        // Device and context are both null from here on, which the other methods test before
        // calling OpenAL.
        return;
    }
    alcMakeContextCurrent(context);
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    alListenerf(AL_GAIN, kListenerGain);
    // ALUT must not create a context of its own, since one is already current. A second manager
    // raises the count to 2 and skips the call.
    if (alutUsers++ == 0) alutInitWithoutContext(nullptr, nullptr);
    listener = new Listener(true);
    if (maxSources > kSourceLimit) maxSources = kSourceLimit;
}

// The order matters: OpenAL refuses to delete a buffer that is still attached to a source, so
// sources go first, and the context must outlast the buffers.
SoundManager::~SoundManager() {
    for (SoundSource* source : sources) delete source;
    sources.clear();
    // A sound's destroy() would modify the registry while it is walked.
    std::set<SoundBase*> registered;
    registered.swap(sounds);
    for (SoundBase* sound : registered) delete sound;
    for (auto& entry : buffers) {
        if (device && entry.second->name) {
            ALuint name = entry.second->name;
            alDeleteBuffers(1, &name);
        }
        delete entry.second;
    }
    buffers.clear();
    if (device) {
        if (--alutUsers == 0) alutExit();
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(context);
        alcCloseDevice(device);
    }
    delete listener;
}

// Only the listener's gain changes, so sources keep running and are heard mid-sound after unmute.
void SoundManager::mute() {
    if (device) alListenerf(AL_GAIN, 0.0f);
}

void SoundManager::unmute() {
    if (device) alListenerf(AL_GAIN, kListenerGain);
}

// Takes over the stream and deletes it. The buffer is cached even when nothing could be decoded;
// its name is then 0, and the file is not read again.
SoundBuffer* SoundManager::loadBuffer(FileKey key, Stream* stream) {
    SoundBuffer* buffer = new SoundBuffer();
    int size = stream->size();
    if (device && size > 0) {
        std::vector<uint8_t> image((size_t)size);
        unsigned got = stream->read(image.data(), 1, (unsigned)size);
        if (got > 0) {
            // Only the bytes really read are decoded, which may be fewer than the stream's size.
            ALuint name = alutCreateBufferFromFileImage(image.data(), (ALsizei)got);
            buffer->name = name == AL_NONE ? 0 : name;
        }
    }
    delete stream;
    buffers[key] = buffer;
    return buffer;
}

SoundBuffer* SoundManager::getBuffer(FileKey key) {
    auto found = buffers.find(key);
    if (found != buffers.end()) return found->second;
    Stream* stream = openDataFile(key);
    // A file that does not open leaves no cache entry, so the next request tries again.
    if (!stream) return nullptr;
    return loadBuffer(key, stream);
}

SoundBuffer* SoundManager::getBuffer(const String& pack, const String& file) {
    // The names are hashed to the same kind of key, so both overloads share one cache.
    FileKey key = hashPackFile(pack, file);
    auto found = buffers.find(key);
    if (found != buffers.end()) return found->second;
    Stream* stream = openDataFile(pack, file);
    if (!stream) return nullptr;
    return loadBuffer(key, stream);
}

Sound3D* SoundManager::createSound3D(FileKey key) {
    SoundBuffer* buffer = getBuffer(key);
    if (!buffer) return nullptr;
    Sound3D* sound = new Sound3D(this, buffer);
    // Registration lets update find the sound, and makes the manager delete it at shutdown if it
    // still exists.
    registerSound(sound);
    return sound;
}

Sound3D* SoundManager::createSound3D(const String& pack, const String& file) {
    if (pack.empty() || file.empty()) return nullptr;
    SoundBuffer* buffer = getBuffer(pack, file);
    if (!buffer) return nullptr;
    Sound3D* sound = new Sound3D(this, buffer);
    registerSound(sound);
    return sound;
}

Sound2D* SoundManager::createSound2D(FileKey key) {
    SoundBuffer* buffer = getBuffer(key);
    if (!buffer) return nullptr;
    Sound2D* sound = new Sound2D(this, buffer);
    registerSound(sound);
    return sound;
}

Sound2D* SoundManager::createSound2D(const String& pack, const String& file) {
    if (pack.empty() || file.empty()) return nullptr;
    SoundBuffer* buffer = getBuffer(pack, file);
    if (!buffer) return nullptr;
    Sound2D* sound = new Sound2D(this, buffer);
    registerSound(sound);
    return sound;
}

// One place always stays free: with maxSources 32 the limit is reported at 31 sources.
bool SoundManager::sourceLimitReached() const { return sources.size() + 1 >= maxSources; }

void SoundManager::update(float dt) {
    if (!device) {
        // One-shots are dropped here, or the queue would grow without end.
        requests.clear();
        return;
    }
    statsBegin(0, 1);
    handOut(dt);
    statsEnd(0, 1);
}

// Runs in a fixed order: release, collect, one-shots, sounds. Releasing first frees places for
// this same update.
void SoundManager::handOut(float dt) {
    // Finished sources are released. A sound that was asked to play once is
    // done when its source ends; it does not start over.
    for (auto it = sources.begin(); it != sources.end();) {
        SoundSource* source = *it;
        source->apply(dt);
        if (source->isFinished()) {
            SoundBase* sound = source->sound;
            // Cleared before the waiting sounds are collected, or the finished sound would start
            // again at once. If the source had no name, the request stays and the sound can be
            // given another source.
            if (sound && source->name && sound->playRequest == SoundBase::PlayOnce)
                sound->playRequest = SoundBase::Silent;
            delete source;
            it = sources.erase(it);
        } else {
            ++it;
        }
    }

    // One list per priority, served from 0 up; values above 3 share the last list.
    std::vector<SoundBase*> waiting[4];
    for (SoundBase* sound : sounds) {
        if (sound->playRequest != SoundBase::Silent && !sound->source)
            waiting[sound->priority < 3 ? sound->priority : 3].push_back(sound);
    }

    const Vector3D& here = listener->position;
    for (const SoundRequest& request : requests) {
        // Places are used in queue order, so earlier requests win.
        if (sourceLimitReached()) break;
        // With range 50, a request 60 away is skipped and takes no place.
        if (request.positioned && (request.position - here).length() > request.range) continue;
        SoundSource* source = new SoundSource(this, nullptr, request.buffer ? request.buffer->name : 0);
        source->positioned = request.positioned;
        source->pitch = request.pitch;
        source->range = request.range;
        source->velocity = request.velocity;
        source->position = request.position;
        sources.push_back(source);
        source->setLooping(false);
        source->apply(dt);
    }
    // One-shots that found no place are lost, not carried over to the next update.
    requests.clear();

    for (auto& list : waiting) {
        for (SoundBase* sound : list) {
            // Sounds left over keep their playRequest and compete again at the next update.
            if (sourceLimitReached()) return;
            SoundSource* source = new SoundSource(this, sound, sound->buffer ? sound->buffer->name : 0);
            sources.push_back(source);
            source->setLooping(sound->playRequest == SoundBase::PlayLooping);
            source->apply(dt);
        }
    }
}

} // namespace Sound
