// Consist sounds: the compressor cycle, running sounds at the nearest bogies
// or at the focused cab, and the door-alert and air-release one-shots.
#include <gtest/gtest.h>

#include <cmath>

#include "CabFixture.h"
#include "scene/Sound3D.h"
#include "scene/SoundManager.h"
#include "train/TrainBogie.h"
#include "train/TrainBogieDef.h"
#include "train/TrainCabDef.h"
#include "train/TrainSoundDef.h"

namespace {

// The order matters: soundDefinition() adds its records in this order, and soundVehicle() uses the
// same number for the buffer and for the vehicle's sound. A slot moved or added without its record
// would pair a sound with the wrong data.
enum Slot { Run1, Run2, Stationary, Compressor, AirRelease, DoorAlert, WheelFlat, Curve, SlotCount };

// A vehicle with a powered bogie at 100 m and an unpowered one at 115 m, and
// one sound per record, each on a buffer of its own.
struct SoundScene : CabScene {
    Sound::SoundBuffer buffers[SlotCount];
    Vector3D far{0.0f, 0.0f, 5000.0f};

    std::unique_ptr<TrainXML> soundDefinition() {
        auto d = vehicleDefinition();
        d->bogies.resize(2);
        d->bogies[0].powered = 1;
        auto record = [&](int16_t id, float speed, float max, float range) {
            TrainSoundDef r;
            r.id = id;
            r.speed = speed;
            r.max = max;
            r.range = range;
            d->sounds.push_back(r);
        };
        // The speed field divides the vehicle's speed to give the pitch: at 5 m/s this record
        // sounds at 5 / 10 = 0.5 and the next one at 5 / 20 = 0.25.
        record(TRAINSOUND_ENGINE1A, 10.0f, 0.0f, 60.0f);
        record(TRAINSOUND_ENGINE2A, 20.0f, 0.0f, 60.0f);
        record(TRAINSOUND_STATIONARY, 0.0f, 0.0f, 50.0f);
        record(TRAINSOUND_COMPRESSOR, 0.0f, 0.0f, 40.0f);
        // The one record with a max: the air release is heard below 2 m/s, and at exactly 2 m/s no
        // longer.
        record(TRAINSOUND_AIRBRAKERELEASE, 0.0f, 2.0f, 30.0f);
        record(TRAINSOUND_DOORALERT, 0.0f, 0.0f, 35.0f);
        record(TRAINSOUND_WHEELFLAT, 0.0f, 0.0f, 20.0f);
        record(TRAINSOUND_WHEELCURVE, 0.0f, 0.0f, 20.0f);
        return d;
    }

    Train* soundVehicle(float at = 100.0f) {
        Train* v = vehicle(define(soundDefinition()), at);
        for (int i = 0; i < SlotCount; ++i) {
            buffers[i].name = uint32_t(i + 1);
            auto* s = new Sound::Sound3D(world->sound, &buffers[i]);
            world->sound->registerSound(s);
            v->sounds[size_t(i)] = s;
        }
        v->bogies[0]->position = Vector3D(0.0f, 0.0f, at);
        v->bogies[1]->position = Vector3D(0.0f, 0.0f, at + 15.0f);
        v->supplyAvailable = 1;
        return v;
    }
    // One-shots end up here as requests, while looping sounds show in the playRequest of their own
    // Sound3D.
    std::vector<Sound::SoundRequest>& requests() { return world->sound->requests; }
};

// A null sound counts as not looping, so a false result does not prove that a sound exists.
bool looping(const Sound::SoundBase* s) { return s && s->playRequest == Sound::SoundBase::PlayLooping; }

}  // namespace

TEST(ConsistSound, CompressorRunsTwentySecondsOnVehiclesWithSupply) {
    SoundScene s;
    Train* a = s.soundVehicle(100.0f);
    Train* b = s.soundVehicle(121.0f);
    b->supplyAvailable = 0;
    a->coupleTo(1, b, 0, true);
    Consist* c = a->getConsist();
    Sound::Sound3D* ca = a->sounds[Compressor];
    Sound::Sound3D* cb = b->sounds[Compressor];

    c->heldAtBuffer = 1;
    // The timer runs out in this step while the consist is held, so a minute is added instead of a
    // cycle starting: 0 - 0.5 + 60 = 59.5.
    c->compressorSoundTimer = 0.0f;
    c->updateSounds(0.5f, s.far);
    EXPECT_FLOAT_EQ(c->compressorSoundTimer, 59.5f);  // held: no cycle starts
    EXPECT_FALSE(looping(ca));

    c->heldAtBuffer = 0;
    c->compressorSoundTimer = 0.25f;
    c->updateSounds(0.5f, s.far);
    EXPECT_TRUE(looping(ca));
    EXPECT_FALSE(looping(cb));  // no supply
    // Moved after the start, to show that the running sound follows the car rather than keeping
    // the place where it began.
    a->cars[0]->position = Vector3D(3.0f, 4.0f, 5.0f);
    for (int i = 0; i < 39; ++i) c->updateSounds(0.5f, s.far);  // 19.5 s more of running
    EXPECT_TRUE(looping(ca));
    EXPECT_FLOAT_EQ(ca->position.z, 5.0f);
    // The 40th step after the start completes 40 x 0.5 = 20 s. Steps of 0.5 are exact in floating
    // point, so the stop falls on this very step.
    c->updateSounds(0.5f, s.far);
    EXPECT_FALSE(looping(ca));
    EXPECT_GE(c->compressorSoundTimer, 45.0f);
    EXPECT_LE(c->compressorSoundTimer, 90.0f);
}

TEST(ConsistSound, StationarySoundAtTheNearestBogiesAndSilentFarAway) {
    for (uint8_t supply : {1, 0}) {
        SoundScene s;
        Train* v = s.soundVehicle();
        Consist* c = v->getConsist();
        v->supplyAvailable = supply;
        // The camera is 5 m from the second bogie and 20 m from the first; the channels are filled
        // in order of distance.
        c->updateSounds(0.0f, Vector3D(0.0f, 0.0f, 120.0f));  // nearer to the second bogie
        ConsistSoundChannel& first = c->soundChannels[0];
        ConsistSoundChannel& second = c->soundChannels[1];
        EXPECT_EQ(first.source, v->bogies[1]);
        EXPECT_EQ(second.source, v->bogies[0]);
        for (ConsistSoundChannel* ch : {&first, &second}) {
            ASSERT_NE(ch->running, nullptr);
            EXPECT_EQ(ch->soundId, TRAINSOUND_STATIONARY);
            EXPECT_EQ(ch->running->buffer, &s.buffers[Stationary]);
            EXPECT_TRUE(looping(ch->running));
            EXPECT_FLOAT_EQ(ch->running->gain, supply ? 1.0f : 0.1f);
            EXPECT_FLOAT_EQ(ch->running->range, 50.0f);
        }
        EXPECT_FLOAT_EQ(first.running->position.z, 115.0f);

        // The second bogie is only 986 m away here, yet its channel empties too.
        c->updateSounds(0.0f, Vector3D(0.0f, 0.0f, 1101.0f));  // first bogie 1001 m away
        EXPECT_TRUE(first.empty());
        EXPECT_TRUE(second.empty());
    }
}

TEST(ConsistSound, RunningSoundByBogieWithPitchFromSpeed) {
    SoundScene s;
    Train* v = s.soundVehicle();
    Consist* c = v->getConsist();
    // Reverse running: the pitch comes from the size of the speed, so the sign must not reach it.
    v->speed = -5.0f;
    // The size of the flat becomes the gain of the companion sound; the other bogie has no flat
    // and gets no companion.
    v->bogies[1]->wheelFlat = 0.5f;
    c->updateSounds(0.0f, Vector3D(0.0f, 0.0f, 100.0f));
    ConsistSoundChannel& powered = c->soundChannels[0];
    ConsistSoundChannel& trailing = c->soundChannels[1];
    EXPECT_EQ(powered.soundId, TRAINSOUND_ENGINE1A);  // no track under a wheel: 0 powered, 3 otherwise
    EXPECT_EQ(trailing.soundId, TRAINSOUND_ENGINE2A);
    EXPECT_FLOAT_EQ(powered.running->pitch, 0.5f);
    EXPECT_FLOAT_EQ(trailing.running->pitch, 0.25f);
    EXPECT_EQ(powered.wheelFlat, nullptr);
    ASSERT_NE(trailing.wheelFlat, nullptr);
    EXPECT_EQ(trailing.wheelFlat->buffer, &s.buffers[WheelFlat]);
    EXPECT_FLOAT_EQ(trailing.wheelFlat->gain, 0.5f);
    EXPECT_TRUE(looping(trailing.wheelFlat));
    EXPECT_TRUE(trailing.playing);

    v->speed = 0.0f;  // standing: stationary sound, companions stop
    c->updateSounds(0.0f, Vector3D(0.0f, 0.0f, 100.0f));
    EXPECT_EQ(trailing.soundId, TRAINSOUND_STATIONARY);
    EXPECT_FALSE(trailing.playing);
    EXPECT_FALSE(looping(trailing.wheelFlat));  // a new channel; its companion waits for motion
}

TEST(ConsistSound, AirReleaseOnlyBelowItsMaximumSpeed) {
    struct Case {
        float speed;
        bool inside;
        size_t heard;
    } cases[] = {{1.0f, false, 1}, {3.0f, false, 0}, {1.0f, true, 1}, {2.0f, true, 0}};
    for (const Case& k : cases) {
        SoundScene s;
        Train* v = s.soundVehicle();
        Consist* c = v->getConsist();
        if (k.inside) c->focusedCab = s.cab(v);
        v->speed = k.speed;
        c->airReleaseRequest = 1;
        c->updateSounds(0.0f, Vector3D(0.0f, 0.0f, 100.0f));
        // The request is used up even when the speed keeps it silent; left set, it would sound
        // late, once the vehicle slowed down.
        EXPECT_EQ(c->airReleaseRequest, 0);
        ASSERT_EQ(s.requests().size(), k.heard) << k.speed << " " << k.inside;
        if (k.heard) {
            EXPECT_EQ(s.requests()[0].buffer, &s.buffers[AirRelease]);
            // In the focused cab the sound has no place in the world; outside it is positioned.
            EXPECT_EQ(s.requests()[0].positioned, k.inside ? 0 : 1);
        }
        c->focusedCab = nullptr;
    }
}

TEST(ConsistSound, DoorAlertAtTheNearestDoor) {
    SoundScene s;
    Train* v = s.soundVehicle();
    Consist* c = v->getConsist();
    FakeDoor left, right;
    left.position = Vector3D(-1.0f, 0.0f, 105.0f);
    right.position = Vector3D(1.0f, 0.0f, 112.0f);
    v->leftDoors.push_back(&left);
    v->rightDoors.push_back(&right);
    c->doorAlertRequest = 1;
    // Distances from the camera: sqrt(6^2 + 6^2) = 8.5 m to the left door, sqrt(4^2 + 1^2) = 4.1 m
    // to the right one, which is chosen.
    c->updateSounds(0.0f, Vector3D(5.0f, 0.0f, 111.0f));
    EXPECT_EQ(c->doorAlertRequest, 0);
    ASSERT_EQ(s.requests().size(), 1u);
    EXPECT_EQ(s.requests()[0].buffer, &s.buffers[DoorAlert]);
    EXPECT_FLOAT_EQ(s.requests()[0].position.z, 112.0f);
    EXPECT_FLOAT_EQ(s.requests()[0].range, 35.0f);
    // The doors are locals declared after the scene and so are destroyed before it; the vehicle
    // must not keep pointers to them.
    v->leftDoors.clear();
    v->rightDoors.clear();
}

TEST(ConsistSound, FocusedCabHearsItsBogieAtTheCamera) {
    SoundScene s;
    Train* v = s.soundVehicle();
    Consist* c = v->getConsist();
    TrainCab* cab = s.cab(v);  // dir 1: the last bogie
    Vector3D camera(0.0f, 2.0f, 118.0f);
    c->updateSounds(0.0f, camera);  // outside first: two channels
    ASSERT_FALSE(c->soundChannels[1].empty());

    c->focusedCab = cab;
    v->speed = 4.0f;
    c->updateSounds(0.0f, camera);
    ConsistSoundChannel& inside = c->soundChannels[0];
    EXPECT_EQ(inside.source, cab);
    // The unpowered last bogie gives this record, so the pitch below is 4 / 20 = 0.2.
    EXPECT_EQ(inside.soundId, TRAINSOUND_ENGINE2A);
    // The cab needs one channel; the second, filled from outside before, has to be given up on the
    // change.
    EXPECT_TRUE(c->soundChannels[1].empty());
    EXPECT_TRUE(looping(inside.running));
    EXPECT_FLOAT_EQ(inside.running->pitch, 0.2f);
    EXPECT_FLOAT_EQ(inside.running->position.y, 2.0f);

    v->speed = 0.0f;  // standing: the running sound stops
    c->updateSounds(0.0f, camera);
    EXPECT_FALSE(looping(inside.running));
    EXPECT_FALSE(inside.playing);
    c->focusedCab = nullptr;
}
