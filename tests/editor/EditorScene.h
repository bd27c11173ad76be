/*
 * Builds a fresh headless engine and world for each test and tears them down in a fixed order.
 * Tests derive from the fixture, make a mesh under a key, then pass it to the helpers that place
 * an object with it. Both helpers use the tile at grid (0, 0) and add the object to that tile's
 * list, so a test can go on through the world or through the raw pointer returned.
 */
#pragma once
// A world on the recording device in a temporary working folder, with
// meshes made in code and helpers that place single and track objects.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "fixtures/TempDir.h"
#include "fixtures/TrackNetwork.h"
#include "foundation/FileKey.h"
#include "foundation/PackIndex.h"
#include "platform/gpu/GpuSystem.h"
#include "platform/gpu/RecordingDevice.h"
#include "render/DXRenderEngine.h"
#include "render/Mesh.h"
#include "render/MeshBatch.h"
#include "render/MeshLevel.h"
#include "render/RenderSettings.h"
#include "scene/TerrainSingleObject.h"
#include "scene/TerrainTile.h"
#include "scene/World.h"
#include "track/TerrainTrackObject.h"
#include "track/TrackPosition.h"

namespace editortest {

class EditorScene : public ::testing::Test {
protected:
    TempDir dir;
    RenderSettings settings;
    TrackNetwork net;  // outlives the world: track objects leave their pieces
    std::unique_ptr<Render::DXRenderEngine> engine;
    std::unique_ptr<Scene::World> world;

    void SetUp() override {
        // OpenAL Soft reads this variable and then plays to no sound device; the 1 overwrites a
        // value already set in the environment.
        setenv("ALSOFT_DRIVERS", "null", 1);
        gpu::selectBackend(gpu::Backend::Recording);
        // Reset here and again in TearDown, so that pack files indexed by one test do not carry
        // over into the next.
        resetPackIndex();
        settings.fullscreen = 0;
        settings.width = 800;
        settings.height = 600;
        engine.reset(Render::DXRenderEngine::createHeadless(&settings, new gpu::RecordingDevice(800, 600)));
        world.reset(new Scene::World(engine.get(), nullptr));
    }
    void TearDown() override {
        // The batch is flushed while the world and the meshes still exist. The order after it
        // matters too: the world goes before the replaced meshes its objects may point to, and the
        // engine, whose pointer the world was given, goes last.
        if (engine && engine->getBatch(0)) engine->getBatch(0)->flush(0, nullptr, nullptr);
        world.reset();
        replaced.clear();
        engine.reset();
        resetPackIndex();
    }
    std::vector<std::unique_ptr<Render::Mesh>> replaced;  // meshes a later mesh() took the key of

    Scene::TerrainTile* tile() {
        const int16_t grid[2] = {0, 0};
        return world->getTile(grid);
    }
    // A mesh owned by the engine's cache under the key.
    Render::Mesh* mesh(FileKey key, FileKey animation = 0) {
        auto* m = new Render::Mesh;
        m->engine = engine.get();
        m->key = key;
        m->animationKey = animation;
        m->radius = 1.0f;
        auto* level = new Render::MeshLevel;
        level->maxDistance = 500.0f;
        level->vertexSize = 72;
        m->levels.push_back(level);
        // A reference to the cache slot, so one lookup serves both the test and the overwrite.
        // With two calls for key 5, the second moves the first mesh to replaced and leaves the new
        // one in the cache.
        Render::Mesh*& cached = engine->meshCache[key];
        if (cached) replaced.emplace_back(cached);  // objects may still use it
        cached = m;
        return m;
    }
    Scene::TerrainSingleObject* single(Render::Mesh* m, Vector3D position = {}, Vector3D angles = {}) {
        Vector3D scale(1, 1, 1);
        auto* o = new Scene::TerrainSingleObject(world->newObjectId(), world.get(), tile(), m, &position, &angles,
                                                 &scale);
        tile()->objects.push_back(o);
        return o;
    }
    Scene::TerrainTrackObject* onTrack(Render::Mesh* m, Vector3D offset = {}, Vector3D rotation = {}) {
        Scene::Track* piece = net.straight(40, 3, 5);
        TrackPosition p = TrackPosition::fromParameter(piece, 0.25f, 1);
        Vector3D scale(1, 1, 1);
        auto* o = new Scene::TerrainTrackObject(world->newObjectId(), world.get(), tile(), m, &p, &offset,
                                                &rotation, &scale);
        // The object is listed in tile (0, 0) whatever the piece and the offset say about its
        // place.
        tile()->objects.push_back(o);
        return o;
    }
};

}  // namespace editortest
