// Sound manager on OpenAL Soft's null device: source hand-out, distance
// handling, gains and the release of finished sources.
#include <gtest/gtest.h>
#include <AL/al.h>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>
#include "fixtures/TempDir.h"
#include "fixtures/WavWriter.h"
#include "scene/Sound2D.h"
#include "scene/Sound3D.h"
#include "scene/SoundManager.h"
#include "scene/SoundSource.h"

using namespace Sound;

namespace {

// Runs the sound manager through real OpenAL calls and checks both its own lists and what OpenAL
// reports back. A test opens a manager, creates sounds and asks them to play; that only records a
// request, and the next update hands out sources, passes on the settings and releases what has
// finished. Hence the pattern of changing a sound, calling update and only then looking at its
// source. The last test runs outside the fixture because it needs an OpenAL without a device.
class SoundTest : public ::testing::Test {
protected:
    TempDir dir;
    std::unique_ptr<SoundManager> manager;

    void SetUp() override {
        // OpenAL Soft reads this variable when it initialises, so it has to be set before a test
        // opens its manager. The 1 replaces a value already in the environment.
        setenv("ALSOFT_DRIVERS", "null", 1);
        dir.writeFile("Data/Test/Sounds/long.wav", WavWriter::tone(5.0f));
        dir.writeFile("Data/Test/Sounds/short.wav", WavWriter::tone(0.02f));
        dir.writeFile("Data/Test/Sounds/broken.wav", "RIFF....not a sound");
    }

    SoundManager& open(uint32_t maxSources = 64) {
        manager.reset(new SoundManager(maxSources));
        EXPECT_TRUE(manager->hasDevice());
        return *manager;
    }

    // The sound has no source yet when this returns, so callers can still set range, gain or pitch
    // before the update that binds it.
    Sound3D* looping(const Vector3D& at = Vector3D()) {
        Sound3D* sound = manager->createSound3D("Test", "Sounds/long.wav");
        sound->position = at;
        sound->play(true);
        return sound;
    }

    float sourceFloat(const SoundBase* sound, ALenum what) {
        // The -1 stays if OpenAL rejects the query and then fails the comparison. The sound must
        // be bound, as its source is dereferenced.
        float value = -1.0f;
        alGetSourcef(sound->source->name, what, &value);
        return value;
    }

    // Waits until OpenAL reports the bound source stopped.
    bool waitStopped(uint32_t name) {
        for (int i = 0; i < 200; ++i) {
            ALint state = 0;
            alGetSourcei(name, AL_SOURCE_STATE, &state);
            if (state == AL_STOPPED) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
};

TEST_F(SoundTest, SourceLimitIsCutAndOneSourceIsKeptFree) {
    EXPECT_EQ(open(200).maxSources, 128u);

    // One source fewer than the limit is handed out, so a limit of 1 leaves none: neither the loop
    // nor the one-shot gets to play.
    open(1);
    looping();
    manager->createSound3D("Test", "Sounds/short.wav")->playOnce();
    manager->update(0.02f);
    EXPECT_TRUE(manager->sources.empty());

    open(64);
    std::vector<Sound3D*> sounds;
    // 64 - 1 = 63 sources for 70 loops leave seven sounds waiting with their request still set.
    for (int i = 0; i < 70; ++i) sounds.push_back(looping());
    manager->update(0.02f);
    EXPECT_EQ(manager->sources.size(), 63u);

    // A one-shot queued while every source is taken is lost.
    sounds[0]->playOnce();
    Sound3D* waiting = nullptr;
    for (Sound3D* s : sounds)
        if (!s->source) waiting = s;
    ASSERT_NE(waiting, nullptr);
    manager->update(0.02f);
    EXPECT_TRUE(manager->requests.empty());
    EXPECT_EQ(manager->sources.size(), 63u);

    // Stopping one frees its source for a waiting sound in the next update.
    Sound3D* bound = nullptr;
    for (Sound3D* s : sounds)
        if (s->source) bound = s;
    bound->stop();
    // The stopped sound loses its request along with its source, so it doesn't compete again; one
    // of the seven waiting loops takes its place and the count is back at 63.
    manager->update(0.02f);
    EXPECT_EQ(bound->source, nullptr);
    EXPECT_EQ(manager->sources.size(), 63u);
}

TEST_F(SoundTest, SourcesGoToOneShotsFirstThenByPriority) {
    open(4); // three sources at most
    Sound2D* flat = manager->createSound2D("Test", "Sounds/long.wav");
    Sound3D* normal = manager->createSound3D("Test", "Sounds/long.wav");
    Sound3D* urgent = manager->createSound3D("Test", "Sounds/long.wav");
    urgent->priority = 0;
    EXPECT_EQ(flat->priority, 2u);
    EXPECT_EQ(normal->priority, 1u);
    // The least urgent sound asks first, so the result can't come from the order of the calls.
    // Lower numbers go first: with the one-shot there are four claims for three sources, and flat
    // at priority 2 is left over.
    for (SoundBase* s : {(SoundBase*)flat, (SoundBase*)normal, (SoundBase*)urgent}) s->play(true);
    normal->playOnce();
    manager->update(0.02f);

    ASSERT_EQ(manager->sources.size(), 3u);
    // A one-shot's source is not tied to the sound that queued it, which is why normal can hold a
    // source of its own as well.
    EXPECT_EQ(manager->sources.front()->sound, nullptr); // the one-shot
    EXPECT_NE(urgent->source, nullptr);
    EXPECT_NE(normal->source, nullptr);
    EXPECT_EQ(flat->source, nullptr);

    // A bound source is never taken away for a more urgent sound.
    Sound3D* later = normal->clone();
    EXPECT_EQ(later->priority, 1u);
    later->priority = 0;
    later->play(true);
    // All three sources are still busy with the five-second tone, so priority 0 doesn't help: it
    // matters only when a source is free.
    manager->update(0.02f);
    EXPECT_EQ(later->source, nullptr);
}

TEST_F(SoundTest, PositionedOneShotBeyondItsRangeIsDropped) {
    open();
    Sound3D* sound = manager->createSound3D("Test", "Sounds/long.wav");
    manager->getListener()->set(Vector3D(0, 0, 0), Vector3D(0, 0, 1), Vector3D(0, 1, 0), Vector3D());
    const Vector3D atRange(30, 0, 40);   // 50 m away
    // sqrt(30 * 30 + 40.1 * 40.1) is about 50.08 m, just past the range, while exactly 50 m still
    // counts as inside.
    const Vector3D beyond(30, 0, 40.1f);
    sound->playAt(&atRange, 50.0f, nullptr, 1.0f);
    sound->playAt(&beyond, 50.0f, nullptr, 1.0f);
    manager->update(0.02f);
    ASSERT_EQ(manager->sources.size(), 1u);
    EXPECT_EQ(manager->sources.front()->position, atRange);
    EXPECT_TRUE(manager->requests.empty());
}

TEST_F(SoundTest, DistanceFadeAndStopDistance) {
    open();
    struct Case {
        float pitch, distance;
        float maxDistance, gain; // gain < 0: stopped for distance
    };
    // range 100, gain 0.8: M = 100 * (0.7 * pitch + 0.3), cut-off R = 1.5 M.
    const Case cases[] = {
        {1.0f, 50.0f, 100.0f, 0.8f},
        {1.0f, 104.0f, 100.0f, 0.8f},
        {1.0f, 127.5f, 100.0f, 0.4f},
        {1.0f, 150.0f, 100.0f, -1.0f},
        {2.0f, 170.0f, 170.0f, 0.8f},
    };
    manager->getListener()->set(Vector3D(), Vector3D(0, 0, 1), Vector3D(0, 1, 0), Vector3D());
    // At pitch 1, M is 100 and R is 150. 104 m still has the full 0.8; 127.5 m lies midway between
    // 105 and 150 and gets half of it, which fits a linear fade over that stretch; 150 m itself is
    // already cut off. At pitch 2, M is 100 * 1.7 = 170 and R is 255, so 170 m is heard in full.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        Sound3D* sound = looping(Vector3D(c.distance, 0, 0));
        sound->range = 100.0f;
        sound->gain = 0.8f;
        sound->pitch = c.pitch;
        manager->update(0.02f);
        ASSERT_NE(sound->source, nullptr);
        EXPECT_FLOAT_EQ(sourceFloat(sound, AL_MAX_DISTANCE), c.maxDistance);
        EXPECT_FLOAT_EQ(sourceFloat(sound, AL_REFERENCE_DISTANCE), 10.0f);
        EXPECT_FLOAT_EQ(sourceFloat(sound, AL_ROLLOFF_FACTOR), 1.5f);
        if (c.gain >= 0.0f) {
            EXPECT_NEAR(sourceFloat(sound, AL_GAIN), c.gain, 1e-5f);
            EXPECT_EQ(sound->source->playing, 1);
        } else {
            // Out of hearing: silent but still bound.
            EXPECT_EQ(sound->source->playing, 0);
            EXPECT_EQ(sound->source->shouldPlay, 1);
        }
        sound->destroy();
        manager->update(0.02f);
    }

    // Coming back inside starts a looping sound again.
    Sound3D* sound = looping(Vector3D(500, 0, 0));
    sound->range = 100.0f;
    manager->update(0.02f);
    EXPECT_EQ(sound->source->playing, 0);
    sound->position = Vector3D(20, 0, 0);
    manager->update(0.02f);
    EXPECT_EQ(sound->source->playing, 1);
}

TEST_F(SoundTest, WithoutRangeNoDistanceSettingsOrGain) {
    open();
    // No range is set, so 5000 m doesn't stop the sound, its gain of 0.3 isn't passed on, and gain
    // and roll-off show OpenAL's default of 1.
    Sound3D* sound = looping(Vector3D(5000, 0, 0));
    sound->gain = 0.3f;
    manager->update(0.02f);
    ASSERT_NE(sound->source, nullptr);
    EXPECT_FLOAT_EQ(sourceFloat(sound, AL_GAIN), 1.0f);
    EXPECT_FLOAT_EQ(sourceFloat(sound, AL_ROLLOFF_FACTOR), 1.0f);
    EXPECT_EQ(sound->source->playing, 1);
}

TEST_F(SoundTest, MuteAndUnmuteSetTheListenerGain) {
    open();
    float gain = -1.0f;
    // OpenAL's own default is 1, so 0.75 is a level the manager has set; unmute must return to it
    // and not to 1.
    alGetListenerf(AL_GAIN, &gain);
    EXPECT_FLOAT_EQ(gain, 0.75f);
    manager->mute();
    alGetListenerf(AL_GAIN, &gain);
    EXPECT_FLOAT_EQ(gain, 0.0f);
    manager->unmute();
    alGetListenerf(AL_GAIN, &gain);
    EXPECT_FLOAT_EQ(gain, 0.75f);
}

TEST_F(SoundTest, ListenerAndSourcesGetZNegated) {
    open();
    manager->getListener()->set(Vector3D(1, 2, 3), Vector3D(0, 0, 1), Vector3D(0, 1, 0), Vector3D(4, 5, 6));
    float v[6];
    alGetListener3f(AL_POSITION, &v[0], &v[1], &v[2]);
    EXPECT_EQ(Vector3D(v[0], v[1], v[2]), Vector3D(1, 2, -3));
    // Position and orientation are mirrored, but the velocity arrives with the sign of its z
    // unchanged.
    alGetListener3f(AL_VELOCITY, &v[0], &v[1], &v[2]);
    EXPECT_EQ(Vector3D(v[0], v[1], v[2]), Vector3D(4, 5, 6));
    alGetListenerfv(AL_ORIENTATION, v);
    EXPECT_FLOAT_EQ(v[2], -1.0f);
    EXPECT_FLOAT_EQ(v[4], 1.0f);

    Sound2D* flat = manager->createSound2D("Test", "Sounds/long.wav");
    flat->play(true);
    manager->update(0.02f);
    // update places a 2D sound at the listener. The sound keeps the unmirrored position; z is
    // negated only on the way to OpenAL.
    EXPECT_EQ(flat->position, Vector3D(1, 2, 3));
    alGetSource3f(flat->source->name, AL_POSITION, &v[0], &v[1], &v[2]);
    EXPECT_EQ(Vector3D(v[0], v[1], v[2]), Vector3D(1, 2, -3));
}

TEST_F(SoundTest, FinishedSourcesAreReleasedAndPlayOnceDoesNotRepeat) {
    open();
    Sound3D* sound = manager->createSound3D("Test", "Sounds/short.wav");
    sound->play(false);
    sound->playOnce();
    manager->update(0.02f);
    ASSERT_EQ(manager->sources.size(), 2u);
    for (SoundSource* source : manager->sources) ASSERT_TRUE(waitStopped(source->name));

    manager->update(0.02f);
    EXPECT_TRUE(manager->sources.empty());
    EXPECT_EQ(sound->source, nullptr);
    // A finished play(false) clears its request; otherwise the next update would start the sound
    // again.
    EXPECT_EQ(sound->playRequest, SoundBase::Silent);
    manager->update(0.02f);
    EXPECT_TRUE(manager->sources.empty());

    // A looping sound keeps its request and plays on.
    sound->play(true);
    manager->update(0.02f);
    ASSERT_NE(sound->source, nullptr);
    // 60 ms is three times the length of the tone, so a sound that didn't loop would have finished
    // by the next update.
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    manager->update(0.02f);
    EXPECT_NE(sound->source, nullptr);

    // Destroying a bound sound releases its source at the next update.
    sound->destroy();
    manager->update(0.02f);
    EXPECT_TRUE(manager->sources.empty());
    EXPECT_TRUE(manager->sounds.empty());
}

TEST_F(SoundTest, RequestsAndBuffers) {
    open();
    Sound3D* a = manager->createSound3D("Test", "Sounds/long.wav");
    Sound3D* b = manager->createSound3D("Test", "Sounds/long.wav");
    ASSERT_NE(a, nullptr);
    EXPECT_NE(a, b);
    EXPECT_EQ(a->buffer, b->buffer);
    EXPECT_NE(a->buffer->name, 0u);
    EXPECT_EQ(manager->buffers.size(), 1u);

    // stop without a source only clears the request; play twice is play once.
    a->play(true);
    a->stop();
    EXPECT_EQ(a->playRequest, SoundBase::Silent);
    b->play(true);
    b->play(true);
    manager->update(0.02f);
    EXPECT_EQ(manager->sources.size(), 1u);

    EXPECT_EQ(manager->createSound3D("Test", "Sounds/missing.wav"), nullptr);
    EXPECT_EQ(manager->createSound2D("", "Sounds/long.wav"), nullptr);
    EXPECT_EQ(manager->createSound3D("Test", ""), nullptr);
    EXPECT_EQ(manager->buffers.size(), 1u);

    // An undecodable file gives a silent sound.
    Sound3D* broken = manager->createSound3D("Test", "Sounds/broken.wav");
    ASSERT_NE(broken, nullptr);
    // Unlike a missing file, this one yields a sound, whose buffer has the name 0, OpenAL's name
    // for no buffer.
    EXPECT_EQ(broken->buffer->name, 0u);
    broken->play(false);
    manager->update(0.02f);
    manager->update(0.02f);
}

// The threadsafe style starts the test program afresh for the child, so no OpenAL state of earlier
// tests reaches it, and the changed variable ends with the child.
TEST(SoundWithoutDevice, RunsSilentWithOneLine) {
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    // A death test matches stderr only, so the child captures stdout over the manager's whole
    // life, destructor included, and passes it on in brackets. The pattern thus demands exactly
    // one line.
    EXPECT_EXIT(
        {
            // A driver list with no usable backend leaves OpenAL without a device.
            setenv("ALSOFT_DRIVERS", "no-such-driver", 1);
            TempDir dir;
            dir.writeFile("Data/Test/a.wav", WavWriter::tone(0.1f));
            ::testing::internal::CaptureStdout();
            bool ok;
            {
                SoundManager manager(64);
                Sound3D* sound = manager.createSound3D("Test", "a.wav");
                ok = !manager.hasDevice() && sound != nullptr;
                if (sound) {
                    sound->play(true);
                    sound->playOnce();
                }
                manager.mute();
                manager.getListener()->set(Vector3D(1, 0, 0), Vector3D(0, 0, 1), Vector3D(0, 1, 0), Vector3D());
                manager.update(0.02f);
                ok = ok && manager.sources.empty() && manager.requests.empty();
            }
            std::string out = ::testing::internal::GetCapturedStdout();
            std::fprintf(stderr, "%s[%s]", ok ? "silent" : "failed", out.c_str());
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "silent\\[No audio device: sound is off\n\\]");
}

} // namespace
