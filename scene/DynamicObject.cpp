/*
 * Moves and draws a mesh. Each update steps the position by the velocity and builds the world
 * matrix; render then queues that matrix, or the node matrices the animation player computes from
 * it. An update therefore has to come before the first render, which would otherwise draw with
 * zeros.
 */
#include "scene/DynamicObject.h"

#include <algorithm>
#include <cstring>
#include "foundation/FileKey.h"
#include "render/Mesh.h"
#include "scene/AnimationError.h"
#include "scene/AnimationPlayer.h"

namespace Scene {

static_assert(sizeof(Matrix4x4) == 16 * sizeof(float), "matrices are queued as arrays of 16 floats");

DynamicObject::DynamicObject(uint32_t id, World* world, Render::Mesh* mesh_) : BaseObject(id, world), mesh(mesh_) {
    std::memset(worldMatrix.m, 0, sizeof worldMatrix.m);
    if (mesh) {
        mesh->initPartStates(meshState.parts);
        if (mesh->animationKey != 0) {
            // Only AnimationError is absorbed here; any other exception ends the construction and
            // reaches the creator.
            try {
                animationPlayer = AnimationPlayer::create(mesh->animationKey, 0);
            } catch (const AnimationError&) {
                animationPlayer = nullptr; // drawn without animation; the tree's loader printed why
            }
            if (animationPlayer && animationPlayer->nodeCount == 0) {
                // A tree without nodes has no matrix to draw with.
                delete animationPlayer;
                animationPlayer = nullptr;
            }
            if (animationPlayer) meshState.drawMode = MeshState::DrawPalette;
        }
    }
}

DynamicObject::~DynamicObject() { delete animationPlayer; }

void DynamicObject::update(float dt) {
    BaseObject::update(dt);
    position += velocity * dt;
    // Built after the position step, so the matrix already holds this update's movement: 10 m/s
    // along x with dt 0.5 puts it 5 m further.
    worldMatrix = Matrix4x4::scaling(scale) * Matrix4x4::rotation(angles) * Matrix4x4::translation(position);
    if (animationPlayer) animationPlayer->update(dt);
}

void DynamicObject::render() {
    if (!mesh) return;
    if (animationPlayer) {
        animationPlayer->computePose(worldMatrix);
        // The draw takes at most 255 matrices.
        uint8_t count = uint8_t(std::min<uint32_t>(animationPlayer->nodeCount, 255));
        // The clamp came before the narrowing to 8 bits: 300 nodes give 255, where a bare cast
        // would give 44.
        float* matrices = count ? &animationPlayer->nodeMatrices[0].m[0][0] : nullptr;
        mesh->queueDraw(meshState, 0, position, count, matrices, false, this);
    } else {
        mesh->queueDraw(meshState, 0, position, 1, &worldMatrix.m[0][0], false, this);
    }
}

void DynamicObject::setMesh(Render::Mesh* mesh_) {
    mesh = mesh_;
    if (!mesh) return;
    // Drops the old mesh's part states, so none of them survives the switch.
    meshState.parts.clear();
    mesh->initSubMeshSelection(meshState);
    mesh->initPartStates(meshState.parts);
}

} // namespace Scene
