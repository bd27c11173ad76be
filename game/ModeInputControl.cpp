/*
 * Turns presses of controls into camera axes, a camera mode, a followed vehicle and a game speed.
 * cameraControl stores only the direction of a held input; update moves the axes by the elapsed
 * time once the bindings are evaluated. Cycling walks the map's trains with the iterator kept in
 * the owner. The commands reach the mode through owner and change nothing when there is none.
 */
#include "game/ModeInputControl.h"
#include <cstdio>
#include <cstring>
#include "game/GameType.h"
#include "game/MapFile.h"
#include "train/VehicleViews.h"
#include "scene/World.h"

namespace {

// One axis: rises at rise per second towards +-top while its input is held,
// falls back to 0 at fall per second without input.
void smooth(float& axis, int16_t input, float top, float rise, float fall, float dt) {
    if (input > 0) {
        if (axis < top) axis += rise * dt;
    } else if (input < 0) {
        if (axis > -top) axis -= rise * dt;
    }
    // A step can overshoot, so the limit is applied after it: the lateral axis at 0.95 with dt 0.1
    // reaches 1.15 and is cut to 1.
    if (axis > top) axis = top;
    if (axis < -top) axis = -top;
    if (input == 0) {
        if (axis > 0) {
            axis -= fall * dt;
            // Without this stop a long frame would carry the axis past 0, and it would swing from
            // side to side instead of resting.
            if (axis < 0) axis = 0;
        } else if (axis < 0) {
            axis += fall * dt;
            if (axis > 0) axis = 0;
        }
    }
}

}  // namespace

void ModeInputControl::update(float dt) {
    InputControl::update(dt);
    smooth(lateralAxis, lateralInput, 1.0f, 2.0f, 10.0f, dt);
    smooth(verticalAxis, verticalInput, 0.2f, 5.0f, 5.0f, dt);
    smooth(longitudinalAxis, longitudinalInput, 5.0f, 2.0f, 10.0f, dt);
}

bool ModeInputControl::cameraControl(int id, bool pressed) {
    switch (id) {
    case 0: lateralInput = pressed ? -1 : 0; return true;
    case 1: longitudinalInput = pressed ? 1 : 0; return true;
    case 2: lateralInput = pressed ? 1 : 0; return true;
    case 3: longitudinalInput = pressed ? -1 : 0; return true;
    case 4: verticalInput = pressed ? 1 : 0; return true;
    case 5: verticalInput = pressed ? -1 : 0; return true;
    default: break;
    }
    if (id >= 6 && id <= 14) {
        if (pressed && owner) {
            // Ids 6 to 14 become camera modes 1 to 9. Only modes up to 7 are checked against the
            // followed vehicle, and a skipped one still counts as handled.
            const CameraMode camera = CameraMode(id - 5);
            // A camera number the followed vehicle does not define is skipped.
            GameType* mode = owner->ownerMode();
            Train* followed = mode ? mode->followedTrain : nullptr;
            if (camera <= 7 && followed && VehicleViews::cameraPose &&
                !VehicleViews::cameraPose(followed, camera, nullptr, nullptr, nullptr))
                return true;
            owner->cameraMode = camera;
            owner->applyCameraView();
        }
        return true;
    }
    if (id == 15 || id == 16) {
        if (pressed) cycleVehicles(id == 15);
        return true;
    }
    return false;
}

void ModeInputControl::cycleVehicles(bool up) {
    GameType* mode = owner ? owner->ownerMode() : nullptr;
    if (!mode || !mode->mapFile) return;
    std::map<uint32_t, Train*>& trains = mode->mapFile->trains;
    if (trains.empty()) return;
    auto& place = owner->trainPlace;
    if (up) {
        // The end test comes first because an iterator at the end must not be advanced.
        if (place == trains.end() || ++place == trains.end()) place = trains.begin();
    } else {
        // The map is not empty here, so stepping back from the end gives the last vehicle; from
        // the first vehicle this wraps round.
        if (place == trains.begin() || place == trains.end()) place = trains.end();
        --place;
    }
    mode->followedTrain = place->second;
    owner->applyCameraView();
}

void ModeInputControl::speedUp() {
    GameType* mode = owner ? owner->ownerMode() : nullptr;
    Scene::World* world = mode ? mode->getWorld() : nullptr;
    // Doubling from 1 stops at 256: 128 still passes the test, 256 does not.
    if (world && world->timeMultiplier <= 255) world->timeMultiplier *= 2;
}

void ModeInputControl::speedDown() {
    GameType* mode = owner ? owner->ownerMode() : nullptr;
    Scene::World* world = mode ? mode->getWorld() : nullptr;
    if (world && world->timeMultiplier > 1) world->timeMultiplier /= 2;
}

void ModeInputControl::stepDebugLevel() {
    GameType* mode = owner ? owner->ownerMode() : nullptr;
    // The level runs 0, 1, 2 and back to 0.
    if (mode) mode->debugLevel = uint8_t((mode->debugLevel + 1) % 3);
}

int ModeInputControl::lookUp(const char* const* table, int count, const String& name) {
    // The index found serves as the control's id, so a table must keep the order of its ids. Case
    // counts in the comparison.
    for (int i = 0; i < count; i++)
        if (std::strcmp(table[i], name.c_str()) == 0) return i;
    std::printf("Unknown control - %s\n", name.c_str());
    return -1;
}
