#pragma once
// Shared by the terrain tile, terrain object and single object tests: a
// byte builder for hand-made records, an engine on the recording device with
// a world, meshes made in code, and a loose pack with a sound file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "fixtures/FilesDatWriter.h"
#include "fixtures/TempDir.h"
#include "fixtures/WavWriter.h"
#include "foundation/DataStream.h"
#include "foundation/FileKey.h"
#include "foundation/PackIndex.h"
#include "platform/gpu/GpuSystem.h"
#include "platform/gpu/RecordingDevice.h"
#include "render/DXRenderEngine.h"
#include "render/Mesh.h"
#include "render/MeshBatch.h"
#include "render/MeshLevel.h"
#include "render/RenderSettings.h"
#include "scene/TerrainObject.h"
#include "scene/TerrainTile.h"
#include "scene/World.h"

namespace terrainfix {

// Little-endian byte builder.
struct Bytes {
    std::string data;
    Bytes& u8(uint8_t v) { data.push_back((char)v); return *this; }
    Bytes& u16(uint16_t v) { return raw(&v, 2); }
    Bytes& u32(uint32_t v) { return raw(&v, 4); }
    Bytes& u64(uint64_t v) { return raw(&v, 8); }
    Bytes& f32(float v) { return raw(&v, 4); }
    Bytes& vec(float x, float y, float z) { return f32(x).f32(y).f32(z); }
    Bytes& text(const char* t) { data.append(t); data.push_back('\0'); return *this; }
    Bytes& raw(const void* p, size_t n) { data.append((const char*)p, n); return *this; }
    Bytes& add(const std::string& bytes) { data += bytes; return *this; }
    // A scene-object record with no selections, default words and no variables.
    Bytes& baseRecord(uint32_t id) { return u32(id).u8(0).u32(0xFFFFFFFFu).u32(0).u32(0).u16(0); }
};

inline std::unique_ptr<DataStream> reader(const std::string& bytes) {
    uint8_t* copy = new uint8_t[bytes.size() + 1];
    std::memcpy(copy, bytes.data(), bytes.size());
    return std::unique_ptr<DataStream>(new DataStream(copy, (int)bytes.size(), true));
}

// What a writer produces, as bytes.
template <typename Write>
std::string written(Write write) {
    DataStream out(true);
    out.mode = 3;  // memory streams are created readable only
    write(out);
    return std::string((const char*)out.buffer, (size_t)out.size());
}

inline std::string saved(Scene::BaseObject& object) {
    return written([&](Stream& s) { object.save(s); });
}

// A terrain object that counts its draws.
class CountingObject : public Scene::TerrainObject {
public:
    int renders = 0;
    using Scene::TerrainObject::TerrainObject;
    void render() override { ++renders; }
};

// An engine on the recording device, a world on it, and the pack "Test"
// with the sound "/Sounds/loop.wav" in a temporary working folder.
class TerrainScene : public ::testing::Test {
protected:
    TempDir dir;
    RenderSettings settings;
    std::unique_ptr<Render::DXRenderEngine> engine;
    std::unique_ptr<Scene::World> world;
    gpu::RecordingDevice* device = nullptr;
    const FileKey soundKey = hashPackFile("Test", "/Sounds/loop.wav");
    std::vector<std::unique_ptr<Render::Mesh>> replaced;  // meshes a later mesh() took the key of

    void SetUp() override {
        setenv("ALSOFT_DRIVERS", "null", 1);
        gpu::selectBackend(gpu::Backend::Recording);
        dir.writeFile("Data/Test/Sounds/loop.wav", WavWriter::tone(2.0f));
        FilesDatWriter list;
        list.add("/Sounds/loop.wav", "Test/Sounds/loop.wav");
        list.save(dir.path() + "/work/Data/Test/files.dat");
        resetPackIndex();
        settings.fullscreen = 0;
        settings.width = 800;
        settings.height = 600;
        device = new gpu::RecordingDevice(800, 600);
        engine.reset(Render::DXRenderEngine::createHeadless(&settings, device));
        engine->cameraPosition = Vector3D(0, 0, 0);
        engine->view = Matrix4x4::identity();
        world.reset(new Scene::World(engine.get(), nullptr));
    }
    void TearDown() override {
        if (engine && engine->getBatch(0)) engine->getBatch(0)->flush(0, nullptr, nullptr);
        world.reset();
        replaced.clear();
        engine.reset();
        resetPackIndex();
    }

    Scene::TerrainTile* tile(int16_t x = 0, int16_t z = 0) {
        const int16_t grid[2] = {x, z};
        return world->getTile(grid);
    }
    // A mesh owned by the engine's cache under the key, drawing one level.
    Render::Mesh* mesh(FileKey key) {
        Render::Mesh* m = new Render::Mesh;
        m->engine = engine.get();
        m->key = key;
        m->radius = 1.0f;
        auto* level = new Render::MeshLevel;
        level->maxDistance = 500.0f;
        level->vertexSize = 72;
        m->levels.push_back(level);
        Render::Mesh*& cached = engine->meshCache[key];
        if (cached) replaced.emplace_back(cached);  // objects may still use it
        cached = m;
        return m;
    }
    static MeshSound soundRecord(uint8_t mode, FileKey key, float range) {
        MeshSound s;
        s.mode = mode;
        s.sound = key;
        s.range = range;
        return s;
    }
};

} // namespace terrainfix
