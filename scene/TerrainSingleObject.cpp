/*
 * Places one mesh in the world and keeps it drawn, animated and saved. Both constructors clear the
 * fields, set up the animation for the mesh the base already holds, fill in the placement, then
 * build the world matrix and start the sounds. Drawing, picking and segment tests work through
 * that matrix, so a change to position, angles or scale reaches them only after buildWorldMatrix
 * runs again. The stream constructor and save must keep the same field order.
 */
#include "scene/TerrainSingleObject.h"
#include <algorithm>
#include "foundation/FileKey.h"
#include "foundation/Stream.h"
#include "render/Mesh.h"
#include "render/RenderEngine.h"
#include "scene/AnimationError.h"
#include "scene/AnimationPlayer.h"
#include "scene/Sound3D.h"
#include "scene/TerrainObjectType.h"
#include "scene/World.h"

namespace Scene {

TerrainSingleObject::TerrainSingleObject(uint32_t id, World* world, TerrainTile* tile, Render::Mesh* mesh,
                                         const Vector3D* position_, const Vector3D* angles_,
                                         const Vector3D* scale_)
    : TerrainObject(id, world, tile, mesh) {
    zeroFields();
    setUpAnimation();
    if (position_) position = *position_;
    if (angles_) angles = *angles_;
    if (scale_) scale = *scale_;
    drawPosition = position;
    buildWorldMatrix();
    startSounds();
}

TerrainSingleObject::TerrainSingleObject(Stream& stream, uint32_t version, World* world, TerrainTile* tile)
    : TerrainObject(stream, version, world, tile) {
    zeroFields();
    setUpAnimation();
    auto readVector = [&stream](Vector3D* v) {
        v->x = stream.readValue<float>();
        v->y = stream.readValue<float>();
        v->z = stream.readValue<float>();
    };
    readVector(&position);
    readVector(&angles);
    readVector(&scale);
    // The draw position comes from the record and may differ from position, which the other
    // constructor copies.
    readVector(&drawPosition);
    reserved = stream.readValue<uint32_t>();
    // From version 2 the record ends in eight bytes that are read and dropped; save writes them as
    // two 32-bit zeros.
    if (version >= 2) stream.readValue<uint64_t>();
    buildWorldMatrix();
    startSounds();
}

void TerrainSingleObject::zeroFields() {
    position = angles = scale = drawPosition = Vector3D();
    reserved = 0;
    std::fill(&worldMatrix.m[0][0], &worldMatrix.m[0][0] + 16, 0.0f);
}

void TerrainSingleObject::setUpAnimation() {
    // setMesh comes here again after construction, so the player of the former mesh has to go
    // first.
    delete animationPlayer;
    animationPlayer = nullptr;
    if (!mesh) return;
    if (mesh->animationKey != 0) {
        try {
            animationPlayer = AnimationPlayer::create(mesh->animationKey, 0);
        } catch (const AnimationError&) {
            // With no player, render falls back to drawing the mesh with worldMatrix alone.
            animationPlayer = nullptr;
            return;
        }
        if (animationPlayer) meshState.drawMode = MeshState::DrawPalette;
        if (world) world->addToUpdateList(this);
        return;
    }
    if (world && (!meshState.parts.empty() || hasVariable(String("#frametime")))) world->addToUpdateList(this);
}

void TerrainSingleObject::buildWorldMatrix() {
    // Points are row vectors multiplied from the left, so scale acts first and translation last;
    // in another order the offset itself would be turned or scaled.
    worldMatrix = Matrix4x4::scaling(scale) * Matrix4x4::rotation(angles) * Matrix4x4::translation(position);
}

void TerrainSingleObject::startSounds() {
    for (SoundEntry& entry : sounds) {
        if (!entry.sound) continue;
        entry.sound->range = entry.definition->range;
        entry.sound->position = position;
        if (entry.definition->mode == MeshSound::LoopFromBuild) entry.sound->play(true);
    }
}

void TerrainSingleObject::update(float dt) {
    // The base goes first so that a linked junction's position is taken over before the player
    // advances.
    TerrainObject::update(dt);
    if (animationPlayer) animationPlayer->update(dt);
}

void TerrainSingleObject::render() {
    // meshState lasts from frame to frame, so the flag must also be cleared once the object is no
    // longer selected.
    if (selected)
        meshState.flags |= MeshState::FlagUnbatched;
    else
        meshState.flags &= ~(uint32_t)MeshState::FlagUnbatched;
    if (!mesh) return;
    if (dummy && !(world && world->showDummies)) return;
    if (animationPlayer) {
        animationPlayer->computePose(worldMatrix);
        size_t count = animationPlayer->nodeMatrices.size();
        // The count is passed as one byte: 256 would become 0 and 300 would become 44, so matrices
        // past 255 are left out.
        if (count > 255) count = 255;
        float* matrices = count ? &animationPlayer->nodeMatrices[0].m[0][0] : nullptr;
        mesh->queueDraw(meshState, 0, drawPosition, (uint8_t)count, matrices, false, this);
        return;
    }
    mesh->queueDraw(meshState, 0, drawPosition, 1, &worldMatrix.m[0][0], false, this);
}

void TerrainSingleObject::save(Stream& stream) {
    stream.writeValue<uint8_t>(TerrainSingleObjectType);
    TerrainObject::save(stream);
    for (const Vector3D* v : {&position, &angles, &scale, &drawPosition}) {
        stream.writeValue<float>(v->x);
        stream.writeValue<float>(v->y);
        stream.writeValue<float>(v->z);
    }
    stream.writeValue<uint32_t>(reserved);
    stream.writeValue<uint32_t>(0);
    stream.writeValue<uint32_t>(0);
}

bool TerrainSingleObject::pickPoint(Vector3D* hit) {
    Render::RenderEngine* engine = world ? world->engine : nullptr;
    if (!mesh || !engine) return false;
    Vector3D origin, direction;
    engine->pickRay(*engine->getMousePosition(), worldMatrix, &origin, &direction);
    // The mesh takes the ray as two points, both in its own space because the ray was made through
    // worldMatrix; the hit is turned back into world space below.
    Vector3D second = origin + direction;
    const float ray[6] = {origin.x, origin.y, origin.z, second.x, second.y, second.z};
    Vector3D local;
    if (!mesh->intersectRay(ray, &local)) return false;
    if (hit) *hit = local * worldMatrix;
    return true;
}

VariableValue TerrainSingleObject::getSystemVariable(const String& name) {
    static const uint32_t stateId = hashName(String("@stateid"));
    if (animationPlayer && hashName(name) == stateId)
        return VariableValue((uint32_t)animationPlayer->currentState());
    return TerrainObject::getSystemVariable(name);
}

bool TerrainSingleObject::intersectSegment(const Vector3D* from, const Vector3D* to, Vector3D* hit) {
    if (!mesh || !from || !to) return false;
    Vector3D c = mesh->centre * worldMatrix;
    float length = (*to - *from).length();
    // Cheap reject before the triangles are tried: with a segment of length 10 and a radius of 3,
    // a mesh centre 14 from the segment's start ends the test here.
    if ((c - *from).length() > length + mesh->radius) return false;
    Vector3D point;
    if (!mesh->intersectSegment(meshState, 0, *from, *to, worldMatrix, &point)) return false;
    if ((point - *from).length() > length) return false;
    if (hit) *hit = point;
    return true;
}

void TerrainSingleObject::setMesh(Render::Mesh* mesh_) {
    // The base must store the new mesh first, since setUpAnimation reads the animation key from
    // it.
    TerrainObject::setMesh(mesh_);
    if (mesh)
        setUpAnimation();
    else {
        delete animationPlayer;
        animationPlayer = nullptr;
    }
}

} // namespace Scene
