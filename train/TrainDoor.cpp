/*
 * Runs a door as a small state machine whose slow steps are finished by the frame update. Requests
 * to unlock, open, close or lock change the state at once and, for opening and closing, ask the
 * animation player for state 2 or 1. The update then poses the door on its car body and turns a
 * closing state into locked or unlocked once the player reports state 1. Drawing uses the matrix
 * left by that update, so the update has to come first.
 */
#include "train/TrainDoor.h"

#include <cstdio>

#include "render/Mesh.h"
#include "render/RenderEngine.h"
#include "scene/AnimationError.h"
#include "scene/AnimationPlayer.h"
#include "scene/Sound3D.h"
#include "scene/World.h"
#include "train/Train.h"
#include "train/TrainCar.h"
#include "train/TrainCarDef.h"
#include "train/TrainSoundDef.h"
#include "train/TrainXML.h"

TrainDoor::TrainDoor(Scene::World* world, Train* vehicle_, TrainCar* car_, const TrainDoorDef* definition_)
    : Scene::DynamicObject(0, world, nullptr), definition(definition_), car(car_), vehicle(vehicle_) {
    if (vehicle) (definition->right ? vehicle->rightDoors : vehicle->leftDoors).push_back(this);
    Render::RenderEngine* engine = world ? world->engine : nullptr;
    Render::Mesh* outside = engine && definition->mesh ? engine->getMesh(definition->mesh) : nullptr;
    if (engine && definition->meshIn) insideMesh = engine->getMesh(definition->meshIn);
    // Without the outer mesh the door stays in the vehicle's list and its states still work, but
    // it gets no animation.
    if (!outside) {
        std::printf("Error[TrainDoor]: cannot load mesh\n");
        return;
    }
    mesh = outside;
    if (outside->animationKey) {
        try {
            animationPlayer = Scene::AnimationPlayer::create(outside->animationKey, 1);
        } catch (const Scene::AnimationError&) {
            animationPlayer = nullptr;
        }
        if (animationPlayer) meshState.drawMode = 1;
    }
}

TrainDoor::~TrainDoor() {
    // The vehicle's lists must not keep a deleted door.
    if (vehicle) {
        vehicle->leftDoors.remove(this);
        vehicle->rightDoors.remove(this);
    }
}

void TrainDoor::playSound(int16_t id) {
    if (!vehicle || !vehicle->definition) return;
    const auto& defs = vehicle->definition->sounds;
    // The vehicle's sounds share their index with the definition's list; only the first entry with
    // this id counts.
    for (size_t i = 0; i < defs.size(); ++i) {
        if (defs[i].id != id) continue;
        if (i < vehicle->sounds.size() && vehicle->sounds[i]) {
            Vector3D at = position, still;
            vehicle->sounds[i]->playAt(&at, defs[i].range, &still, 1.0f);
        }
        return;
    }
}

void TrainDoor::unlock() {
    // A door closing to lock becomes unlocked while its animation runs on to shut.
    if (state == TRAINDOOR_LOCKED || state == TRAINDOOR_CLOSING_LOCK) state = TRAINDOOR_UNLOCKED;
}

void TrainDoor::open(bool flag) {
    // Reopening a door that is still closing makes no sound.
    if (state == TRAINDOOR_LOCKED || state == TRAINDOOR_UNLOCKED) playSound(TRAINSOUND_DOOROPEN);
    state = flag ? TRAINDOOR_OPEN_FLAGGED : TRAINDOOR_OPEN;
    if (animationPlayer) animationPlayer->requestedState = 2;
}

void TrainDoor::close(bool flag) {
    if (state == TRAINDOOR_OPEN || state == TRAINDOOR_OPEN_FLAGGED) playSound(TRAINSOUND_DOORCLOSE);
    // A locked door stays locked, and one already closing keeps its first flag. A shut, unlocked
    // door closed with the flag set is locked by the next update that finds it shut.
    if (state == TRAINDOOR_UNLOCKED || state == TRAINDOOR_OPEN || state == TRAINDOOR_OPEN_FLAGGED)
        state = flag ? TRAINDOOR_CLOSING_LOCK : TRAINDOOR_CLOSING_UNLOCK;
    if (animationPlayer) animationPlayer->requestedState = 1;
}

void TrainDoor::lock() {
    if (state == TRAINDOOR_UNLOCKED) state = TRAINDOOR_LOCKED;
}

void TrainDoor::update(float dt) {
    if (car) {
        position = car->position + definition->position;
        const Vector3D& r = definition->rotation;
        // The door's own rotation comes first, then its offset on the body, then the body's pose.
        worldMatrix = Matrix4x4::rotationZ(r.z) * Matrix4x4::rotationX(r.x) * Matrix4x4::rotationY(r.y) *
                      Matrix4x4::translation(definition->position) * car->worldMatrix;
    }
    // Without an animation the closing movement ends at once.
    bool closed = true;
    if (animationPlayer) {
        animationPlayer->update(dt);
        closed = animationPlayer->currentState() == 1;
    }
    if (!closed) return;
    if (state == TRAINDOOR_CLOSING_LOCK) state = TRAINDOOR_LOCKED;
    else if (state == TRAINDOOR_CLOSING_UNLOCK) state = TRAINDOOR_UNLOCKED;
}

void TrainDoor::render() {
    if (animationPlayer) {
        animationPlayer->computePose(worldMatrix);
        // The count is passed in one byte: uncapped, 300 nodes would wrap to 44.
        uint8_t count = uint8_t(animationPlayer->nodeCount > 255 ? 255 : animationPlayer->nodeCount);
        float* matrices = count ? &animationPlayer->nodeMatrices[0].m[0][0] : nullptr;
        if (mesh) mesh->queueDraw(meshState, 0, position, count, matrices, false, this);
        if (insideMesh) insideMesh->queueDraw(meshState, 0, position, count, matrices, false, this);
        return;
    }
    if (mesh) mesh->queueDraw(meshState, 0, position, 1, &worldMatrix.m[0][0], false, this);
    if (insideMesh) insideMesh->queueDraw(meshState, 0, position, 1, &worldMatrix.m[0][0], false, this);
}
