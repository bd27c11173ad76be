/*
 * Renders the tiles, then the listed objects, and last queues the wire and third-rail markers that
 * are switched on. The functions giving marker meshes and matrices also serve the marker picking,
 * so a change to them moves both the drawn marker and its clickable place.
 */
#include <cstring>
#include "foundation/FileKey.h"
#include "foundation/Matrix4x4.h"
#include "render/Mesh.h"
#include "render/MeshState.h"
#include "render/RenderEngine.h"
#include "scene/BaseObject.h"
#include "scene/TerrainTile.h"
#include "scene/World.h"
#include "track/Track.h"

namespace Scene {

namespace {

constexpr float Pi = 3.1415927f;

// Yields null without an engine, so callers have to check the mesh before using it.
Render::Mesh* globalMesh(Render::RenderEngine* engine, const char* name) {
    return engine ? engine->getMesh(hashPackFile("Global", name)) : nullptr;
}

// Rotates first and translates second, so the marker turns about its own origin and not about the
// world's. The lift is added to the height after the pose is read, and the turn is added to the
// heading.
Matrix4x4 markerMatrix(const Track& track, float t, float lift, float turn) {
    Vector3D position, angles;
    track.getPose(t, &position, &angles);
    position.y += lift;
    return Matrix4x4::rotation(angles.x, angles.y + turn, 0.0f) * Matrix4x4::translation(position);
}

// Queues one marker with a copy of its matrix owned by the queue.
void queueMarker(Render::Mesh* mesh, const MeshState& state, const Matrix4x4& matrix) {
    float* copy = new float[16];
    std::memcpy(copy, &matrix.m[0][0], sizeof(float) * 16);
    // The translation sits in row 3 of the matrix, so this is the marker's place in the world.
    const Vector3D position(matrix.m[3][0], matrix.m[3][1], matrix.m[3][2]);
    mesh->queueDraw(state, 0, position, 1, copy, true, nullptr);
}

} // namespace

Render::Mesh* World::wireMarkerMesh() const { return globalMesh(engine, "/Meshes/System/DummyWire.msh"); }

Render::Mesh* World::thirdRailMarkerMesh(uint8_t side) const {
    switch (side) {
    case 1: return globalMesh(engine, "/Meshes/System/DummyTRL.msh");
    case 2: return globalMesh(engine, "/Meshes/System/DummyTRR.msh");
    default: return globalMesh(engine, "/Meshes/System/DummyTR0.msh");
    }
}

// The marker at end 1 is turned by half a circle against the track's heading, and each is lifted
// by the wire height at its own end.
Matrix4x4 World::wireMarkerMatrix(const Track& track, uint8_t end) {
    const float t = end ? 1.0f : 0.0f;
    return markerMatrix(track, t, track.wireHeight(t, false), end ? Pi : 0.0f);
}

Matrix4x4 World::thirdRailMarkerMatrix(const Track& track) { return markerMatrix(track, 0.5f, 0.0f, 0.0f); }

void World::render() {
    for (TerrainTile* tile : tiles) tile->render();
    for (const ObjectHandle& entry : renderList) {
        // A handle can outlive its object; such entries are skipped.
        if (BaseObject* object = entry.get()) object->render();
    }
    if (!engine || (!showWireHeights && !showThirdRail)) return;

    const MeshState state;  // shared by every marker of this frame
    if (showWireHeights) {
        if (Render::Mesh* mesh = wireMarkerMesh()) {
            for (const auto& entry : tracks) {
                queueMarker(mesh, state, wireMarkerMatrix(*entry.second, 0));
                queueMarker(mesh, state, wireMarkerMatrix(*entry.second, 1));
            }
        }
    }
    if (showThirdRail) {
        // The meshes are fetched once before the loop. A missing one only leaves out the tracks
        // that use it.
        Render::Mesh* meshes[3] = {thirdRailMarkerMesh(0), thirdRailMarkerMesh(1), thirdRailMarkerMesh(2)};
        for (const auto& entry : tracks) {
            const uint8_t side = entry.second->thirdRailSide;
            Render::Mesh* mesh = meshes[side == 1 || side == 2 ? side : 0];
            if (mesh) queueMarker(mesh, state, thirdRailMarkerMatrix(*entry.second));
        }
    }
}

} // namespace Scene
