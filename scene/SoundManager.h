#pragma once
// Positional sound through OpenAL: owns the device and context, the listener,
// one buffer per sound file, every sound made through it, the queue of
// one-shots and the sources that play. Sources are handed out once per
// update, one-shots first, then waiting sounds by priority.
#include <cstdint>
#include <list>
#include <map>
#include <set>
#include <vector>
#include <AL/alc.h>
#include "foundation/FileKey.h"
#include "foundation/String.h"
#include "scene/SoundBuffer.h"
#include "scene/SoundListener.h"
#include "scene/SoundRequest.h"

class Stream;


namespace Sound {

class SoundBase;
class SoundSource;
class Sound2D;
class Sound3D;

class SoundManager {
public:
    ALCcontext* context = nullptr;
    ALCdevice* device = nullptr; // null: no audio device, the manager stays silent
    Listener* listener = nullptr;
    uint32_t maxSources;
    std::vector<SoundRequest> requests;
    std::list<SoundSource*> sources;
    std::map<FileKey, SoundBuffer*> buffers;
    std::set<SoundBase*> sounds;

    // Opens the device (the named software device first, then the default
    // one) and its context. Without a device one line is printed and every
    // later call works but plays nothing.
    explicit SoundManager(uint32_t maxSources);
    SoundManager(const SoundManager&) = delete;
    SoundManager& operator=(const SoundManager&) = delete;
    ~SoundManager();

    bool hasDevice() const { return device != nullptr; }

    // Once per frame, after the listener was set.
    void update(float dt);
    void mute();
    void unmute();

    SoundBuffer* getBuffer(FileKey key);
    SoundBuffer* getBuffer(const String& pack, const String& file);
    Sound3D* createSound3D(FileKey key);
    Sound3D* createSound3D(const String& pack, const String& file);
    Sound2D* createSound2D(FileKey key);
    Sound2D* createSound2D(const String& pack, const String& file);
    Listener* getListener() { return listener; }

    // Used by the sounds themselves.
    void queueRequest(const SoundRequest& request) { requests.push_back(request); }
    void registerSound(SoundBase* sound) { sounds.insert(sound); }
    void unregisterSound(SoundBase* sound) { sounds.erase(sound); }

private:
    SoundBuffer* loadBuffer(FileKey key, ::Stream* stream);
    bool sourceLimitReached() const;
    void handOut(float dt);
};

} // namespace Sound
