// The sample car's equipment worked through the program's own loaders and
// activity mode: doors opened and closed from the cab's keys with their
// animation, sounds and interlock, and the current taken from the wire by
// the pantograph and from the third rail by the shoes.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "SampleMade.h"
#include "activity/Activity.h"
#include "fixtures/ActivitySession.h"
#include "fixtures/TempDir.h"
#include "foundation/PackIndex.h"
#include "game/Game.h"
#include "game/MapFile.h"
#include "platform/gpu/GpuSystem.h"
#include "platform/gpu/RecordingDevice.h"
#include "render/DXRenderEngine.h"
#include "render/RenderSettings.h"
#include "scene/AnimationPlayer.h"
#include "scene/Sound2D.h"
#include "scene/Sound3D.h"
#include "scene/SoundBuffer.h"
#include "scene/SoundManager.h"
#include "scene/World.h"
#include "tools/sample/SampleData.h"
#include "tools/sample/SampleVehicleMeshes.h"
#include "track/Track.h"
#include "train/Consist.h"
#include "train/Train.h"
#include "train/TrainBogie.h"
#include "train/TrainCab.h"
#include "train/TrainCar.h"
#include "train/TrainControlId.h"
#include "train/TrainDoor.h"
#include "train/TrainPantograph.h"
#include "train/TrainSoundDef.h"
#include "train/TrainWheel.h"
#include "train/TrainXML.h"

namespace {

class SampleEquipment : public ::testing::Test {
protected:
    TempDir dir;
    ActivitySession session;
    Game& game = session.game;
    std::unique_ptr<Activity>& mode = session.mode;
    std::vector<Train*> cars;
    std::set<Sound::SoundBuffer*> requested;  // buffers of the one-shots asked for so far

    void SetUp() override {
        ASSERT_TRUE(makeSample(dir.path() + "/work"));
    }
    void start(uint8_t aiMode) {
        const std::string printed = session.load("Sample", "Sample Run.act", "Sample Line.map", aiMode);
        EXPECT_EQ(printed.find("Error"), std::string::npos) << printed;
        EXPECT_EQ(printed.find("Cannot"), std::string::npos) << printed;
        for (const auto& entry : mode->mapFile->trains) cars.push_back(entry.second);
        ASSERT_EQ(cars.size(), 2u);
    }
    // The frame's steps in the game's order, noting the one-shot sounds
    // before the sound system takes them.
    void step(float dt) {
        mode->update(dt);
        updateAllConsistSounds(dt);
        for (const Sound::SoundRequest& r : game.world->sound->requests) requested.insert(r.buffer);
        game.world->update(dt);
        mode->postUpdate(dt);
    }
    void run(float seconds) {
        for (float t = 0; t < seconds; t += 0.05f) step(0.05f);
    }
    void press(uint16_t key, float seconds) {
        mode->cabInput->keyDown(key);
        run(seconds);
        mode->cabInput->keyUp(key);
        run(0.1f);
    }
    // The buffer of a car's sound of the given id.
    Sound::SoundBuffer* sound(const Train* car, int16_t id) const {
        for (size_t i = 0; i < car->definition->sounds.size(); ++i)
            if (car->definition->sounds[i].id == id && i < car->sounds.size() && car->sounds[i])
                return car->sounds[i]->buffer;
        return nullptr;
    }
    void TearDown() override {
        session.unload();
        resetPackIndex();
    }
};

// How far a door's leaves stand from their closed places: the larger of
// the two, -1 when the leaves do not slide the same distance in opposite
// directions along the door.
float leafOpening(TrainDoor* door) {
    Scene::AnimationPlayer* player = door->animationPlayer;
    if (!player || player->nodeCount != 2) return -1.0f;
    player->computePose(door->worldMatrix);
    const Matrix4x4& home = door->worldMatrix;
    Vector3D moved[2];
    for (int i = 0; i < 2; ++i) {
        const Matrix4x4& leaf = player->nodeMatrices[size_t(i)];
        moved[i] = Vector3D(leaf.m[3][0] - home.m[3][0], leaf.m[3][1] - home.m[3][1], leaf.m[3][2] - home.m[3][2]);
    }
    const Vector3D along(home.m[2][0], home.m[2][1], home.m[2][2]);
    const float a = moved[0].length(), b = moved[1].length();
    if (std::fabs(a - b) > 1e-3f || (a > 1e-3f && moved[0].dot(along) < 0.99f * a) ||
        (b > 1e-3f && moved[1].dot(along) > -0.99f * b))
        return -1.0f;
    return a;
}

// The doors of the platform side (the right of the eastbound train at
// Westgate, towards +x) and of the other side, over both cars.
struct Sides {
    std::vector<TrainDoor*> platform, other;
};
Sides doorSides(const std::vector<Train*>& cars) {
    Sides sides;
    for (Train* car : cars) {
        const float middle = car->cars[0]->worldMatrix.m[3][0];
        for (auto* list : {&car->leftDoors, &car->rightDoors})
            for (TrainDoor* d : *list) (d->worldMatrix.m[3][0] > middle ? sides.platform : sides.other).push_back(d);
    }
    return sides;
}

// The driver's right-hand door key at Westgate opens the platform side of
// both cars: the leaves slide open with their sound, and traction is held
// while they are open. J closes them after the warning; once every leaf is
// home the doors lock and the held power handle moves the train.
TEST_F(SampleEquipment, CabKeysOpenAndCloseTheDoorsWithAnimationSoundAndInterlock) {
    start(0);
    TrainCab* cab = cars[0]->cabs[0];
    ASSERT_EQ(mode->cabInput, static_cast<InputControl*>(cab));
    run(3.0f);
    Sides sides = doorSides(cars);
    ASSERT_EQ(sides.platform.size(), 4u) << "two doorways a side on each car";
    ASSERT_EQ(sides.other.size(), 4u);
    for (TrainDoor* d : sides.platform) {
        ASSERT_NE(d->animationPlayer, nullptr) << "the leaf's animation loads";
        EXPECT_EQ(d->state, TRAINDOOR_LOCKED);
        EXPECT_NEAR(leafOpening(d), 0.0f, 1e-3f);
    }
    ASSERT_TRUE(game.world->sound->hasDevice()) << "the null audio device";
    Sound::SoundBuffer* opening = sound(cars[0], TRAINSOUND_DOOROPEN);
    Sound::SoundBuffer* closing = sound(cars[0], TRAINSOUND_DOORCLOSE);
    Sound::SoundBuffer* alert = sound(cars[0], TRAINSOUND_DOORALERT);
    for (Sound::SoundBuffer* b : {opening, closing, alert}) ASSERT_NE(b, nullptr);
    // Every file of the car and of its cab loads as PCM.
    for (size_t i = 0; i < cars[0]->definition->sounds.size(); ++i) {
        const TrainSoundDef& def = cars[0]->definition->sounds[i];
        if (def.pack.empty()) continue;  // a cab's sound, read again as the car's
        ASSERT_NE(cars[0]->sounds[i], nullptr) << def.file.c_str();
        EXPECT_NE(cars[0]->sounds[i]->buffer->name, 0u) << def.file.c_str();
    }
    int cabSounds = 0;
    for (Sound::Sound2D* s : cab->cabSounds)
        if (s) {
            ++cabSounds;
            EXPECT_NE(s->buffer->name, 0u);
        }
    EXPECT_EQ(cabSounds, 4);

    press(0x4C, 0.2f);  // L without the cab switched on: nothing
    for (TrainDoor* d : sides.platform) EXPECT_EQ(d->state, TRAINDOOR_LOCKED);
    press(0x45, 0.1f);  // switch on
    press(0x48, 0.1f);  // H
    EXPECT_TRUE(requested.count(sound(cars[0], TRAINSOUND_HORN1))) << "the horn";
    requested.clear();
    press(0x4C, 0.2f);  // the driver's right: the platform
    for (TrainDoor* d : sides.platform) EXPECT_EQ(d->state, TRAINDOOR_OPEN);
    for (TrainDoor* d : sides.other) EXPECT_EQ(d->state, TRAINDOOR_LOCKED);
    EXPECT_TRUE(requested.count(opening));
    EXPECT_GT(leafOpening(sides.platform[0]), 0.001f) << "sliding";
    EXPECT_LT(leafOpening(sides.platform[0]), 0.5f) << "still sliding";
    run(3.0f);
    for (TrainDoor* d : sides.platform) EXPECT_NEAR(leafOpening(d), sample::car::DoorOpening, 1e-3f);
    for (TrainDoor* d : sides.other) EXPECT_NEAR(leafOpening(d), 0.0f, 1e-3f);

    press(0x46, 0.1f);  // reverser forward
    press(0x51, 2.0f);  // full power
    run(2.0f);
    EXPECT_EQ(cars[0]->speed, 0.0f) << "no traction with open doors";
    EXPECT_EQ(cars[0]->tractionForce, 0.0f);

    requested.clear();
    press(0x4A, 0.1f);  // J: close
    EXPECT_TRUE(requested.count(alert)) << "the door alert";
    for (TrainDoor* d : sides.platform) EXPECT_EQ(d->state, TRAINDOOR_OPEN) << "open until the warning is over";
    run(3.0f);
    EXPECT_TRUE(requested.count(closing));
    for (TrainDoor* d : sides.platform) EXPECT_EQ(d->state, TRAINDOOR_CLOSING_LOCK);
    EXPECT_EQ(cars[0]->speed, 0.0f) << "no traction while closing";
    run(3.0f);
    for (TrainDoor* d : sides.platform) {
        EXPECT_EQ(d->state, TRAINDOOR_LOCKED);
        EXPECT_NEAR(leafOpening(d), 0.0f, 1e-3f);
    }
    run(2.0f);
    EXPECT_GT(std::fabs(cars[0]->speed), 0.5f) << "the locked doors release the traction";
}

// Where a car stands: under the wire only, on the third rail only, or both.
struct Supply {
    bool wire, thirdRail;
};
Supply under(const TrainBogie* bogie) {
    const TrainWheel* wheel = bogie->wheels.front();
    const Scene::Track* piece = wheel->trackPosition.track;
    return {piece && wheel->trackPosition.wireHeight() > 0.0f, piece && piece->thirdRailSide != 0};
}

// The automatic driver runs "Sample Run" out of Westgate, over Market and
// through the third-rail section towards Riverside, releasing the doors on
// the platform side at the stations and locking them before it leaves. Under the wire the
// pantograph feeds each car, on the third rail the shoes do, and the train
// keeps running. Shoes lifted off the rail, or the pantograph lowered under
// the wire, leave the car without current.
TEST_F(SampleEquipment, AutomaticRunReleasesDoorsAndIsFedByPantographAndShoes) {
    start(1);
    TrainCab* cab = cars[0]->cabs[0];
    step(0.05f);
    const Sides westgate = doorSides(cars);
    int wireOnly = 0, railOnly = 0;
    bool shoesTried = false;
    std::set<TrainDoor*> released;
    float passed = 0;
    for (int tick = 0; tick < 6 * 60 * 4 && passed < 10.0f; ++tick) {
        run(0.25f);
        // At Westgate and Market the driver releases the platform side's
        // doors and locks them again before it moves off.
        for (Train* car : cars)
            for (auto* list : {&car->leftDoors, &car->rightDoors})
                for (TrainDoor* d : *list) {
                    if (d->state == TRAINDOOR_UNLOCKED) released.insert(d);
                    if (std::fabs(car->speed) > 0.5f) {
                        EXPECT_EQ(d->state, TRAINDOOR_LOCKED) << "locked on the way";
                    }
                }
        for (Train* car : cars) {
            const Supply front = under(car->bogies[0]), rear = under(car->bogies[1]);
            const TrainPantograph* pantograph = car->pantographs[0];
            if (front.wire && rear.wire && !front.thirdRail && !rear.thirdRail) {
                ++wireOnly;
                if (car->speed != 0.0f && pantograph->height >= pantograph->definition->position.y + 1.0f) {
                    EXPECT_TRUE(pantograph->inContact());
                    EXPECT_TRUE(car->supplyAvailable);
                }
                EXPECT_FALSE(car->bogies[0]->thirdRailContact);
            } else if (!front.wire && !rear.wire && front.thirdRail && rear.thirdRail) {
                ++railOnly;
                // Past the wire's end the head rises to its top, touching
                // nothing once there.
                if (pantograph->height >= pantograph->definition->range[1] - 1e-3f) {
                    EXPECT_FALSE(pantograph->inContact()) << "no wire to touch";
                }
                EXPECT_TRUE(car->bogies[0]->thirdRailContact && car->bogies[1]->thirdRailContact);
                EXPECT_TRUE(car->supplyAvailable) << "fed by the shoes";
                if (car->speed != 0.0f) passed += 0.25f;
            }
        }
        // Once, with the whole train on the third rail: the shoes lifted off
        // it leave both cars without current, and lowered back they feed them.
        const Supply a = under(cars[0]->bogies[0]), b = under(cars[1]->bogies[1]);
        if (!shoesTried && !a.wire && !b.wire && a.thirdRail && b.thirdRail && !cars[0]->pantographs[0]->inContact() &&
            !cars[1]->pantographs[0]->inContact()) {
            shoesTried = true;
            cab->onControl(CONTROL_TRAIN_SHOESDOWN, true);
            for (int k = 0; k < 3; ++k) step(0.05f);
            for (Train* car : cars) EXPECT_FALSE(car->supplyAvailable) << "shoes off the rail";
            cab->onControl(CONTROL_TRAIN_SHOESUP, true);
            for (int k = 0; k < 3; ++k) step(0.05f);
            for (Train* car : cars) EXPECT_TRUE(car->supplyAvailable) << "shoes back on the rail";
        }
    }
    EXPECT_EQ(released, std::set<TrainDoor*>(westgate.platform.begin(), westgate.platform.end()))
        << "the side of both cars that faces the platforms";
    EXPECT_GT(wireOnly, 100);
    EXPECT_TRUE(shoesTried);
    EXPECT_GE(passed, 10.0f) << "the train ran on the third rail";

    // On to the wire beyond the section; there the pantograph lowered leaves
    // the cars without current.
    for (int tick = 0; tick < 60 * 4; ++tick) {
        run(0.25f);
        const Supply a = under(cars[0]->bogies[0]), b = under(cars[1]->bogies[1]);
        if (a.wire && b.wire && !a.thirdRail && !b.thirdRail) break;
    }
    for (Train* car : cars) EXPECT_TRUE(car->supplyAvailable);
    cab->onControl(CONTROL_TRAIN_PANTO1DOWN, true);
    for (int k = 0; k < 3; ++k) step(0.05f);
    for (Train* car : cars) {
        EXPECT_FALSE(car->pantographs[0]->inContact());
        EXPECT_FALSE(car->supplyAvailable) << "neither collector touches";
    }
}

}  // namespace
