#pragma once
// Shared pieces of the 3D drawing tests: an engine on the recording device,
// meshes loaded from writer descriptions, textures without files, and a
// plain scene object with variables.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "fixtures/MeshWriter.h"
#include "foundation/DataStream.h"
#include "foundation/Matrix4x4.h"
#include "platform/gpu/RecordingDevice.h"
#include "platform/gpu/RecordingEffect.h"
#include "render/DXMeshMaterial.h"
#include "render/DXRenderEngine.h"
#include "render/DXTexture.h"
#include "render/Mesh.h"
#include "render/MeshLevel.h"
#include "scene/BaseObject.h"

namespace scene3d {

using gpu::RecordedCall;

class TestObject : public Scene::BaseObject {
public:
    TestObject() : Scene::BaseObject(0, nullptr) {}
    void destroy() override {}
    VariableValue getSystemVariable(const String& name) override {
        if (name == "@speed") return VariableValue(12.5f);
        return Scene::BaseObject::getSystemVariable(name);
    }
};

// A level of one quad (4 vertices of the size, two triangles) with one
// material drawing it as one triangle-list range.
inline MeshWriter::Level quadLevel(uint32_t vertexSize = 64) {
    MeshWriter::Level level;
    level.vertexSize = vertexSize;
    level.vertexData = MeshWriter::makeVertices(4, vertexSize);
    level.indexSize = 2;
    level.indexData = MeshWriter::makeIndices16({0, 1, 2, 0, 2, 3});
    level.maxDistance = 1000.0f;
    MeshWriter::Material m;
    m.name = "quad";
    m.ranges.push_back({1, 4, 0, 2, 0});
    level.materials.push_back(m);
    return level;
}

inline MeshWriter::Body quadBody(uint32_t vertexSize = 64) {
    MeshWriter::Body body;
    body.radius = 2.0f;
    body.levels.push_back(quadLevel(vertexSize));
    return body;
}

inline Matrix4x4 at(float x, float y, float z) { return Matrix4x4::translation(x, y, z); }

// Matrices as the queue calls take them, allocated with new float[].
inline float* newMatrices(std::initializer_list<Matrix4x4> list) {
    float* out = new float[16 * list.size()];
    size_t i = 0;
    for (const Matrix4x4& m : list) std::memcpy(out + 16 * i++, m.m, 64);
    return out;
}

struct RecordingScene : ::testing::Test {
    RenderSettings settings;
    gpu::RecordingDevice* device = new gpu::RecordingDevice(800, 600);
    std::unique_ptr<Render::DXRenderEngine> engine;
    std::vector<std::unique_ptr<Render::Mesh>> meshes;
    std::vector<std::unique_ptr<Render::Texture>> textures;

    void SetUp() override {
        settings.fullscreen = 0;
        settings.width = 800;
        settings.height = 600;
        engine.reset(Render::DXRenderEngine::createHeadless(&settings, device));
        engine->cameraPosition = Vector3D(0, 0, 0);
        engine->view = Matrix4x4::identity();
        device->clearCalls();
    }
    void TearDown() override {
        meshes.clear();
        textures.clear();
        engine.reset();
    }

    // A DXMesh loaded from the description; every material gets a texture
    // object (without a file) unless noTexture.
    Render::Mesh* load(const MeshWriter::Body& body, bool noTexture = false) {
        MeshWriter::Bytes bytes = MeshWriter::write(body, 2);
        uint8_t* copy = new uint8_t[bytes.size()];
        std::memcpy(copy, bytes.data(), bytes.size());
        DataStream stream(copy, int(bytes.size()), true);
        Render::Mesh* mesh = engine->createMesh();
        EXPECT_EQ(mesh->load(engine.get(), &stream, 0x1234), 0);
        meshes.emplace_back(mesh);
        if (!noTexture)
            for (Render::MeshLevel* level : mesh->levels)
                for (Render::MeshMaterial* material : level->materials) material->colourTexture = texture();
        device->clearCalls();
        return mesh;
    }
    Render::Texture* texture() {
        textures.emplace_back(engine->createTexture());
        return textures.back().get();
    }
    Render::DXMeshMaterial* material(Render::Mesh* mesh, size_t level = 0, size_t index = 0) {
        return static_cast<Render::DXMeshMaterial*>(mesh->levels[level]->materials[index]);
    }
    gpu::RecordingEffect* effect() const { return static_cast<gpu::RecordingEffect*>(engine->effect); }

    // The calls of a name in order.
    std::vector<const RecordedCall*> calls(const char* name) const { return device->all(name); }
    // Index of the first call of name at or after from (calls.size() when none).
    size_t find(const char* name, size_t from = 0) const {
        for (size_t i = from; i < device->calls.size(); ++i)
            if (std::strcmp(device->calls[i].name, name) == 0) return i;
        return device->calls.size();
    }
};

} // namespace scene3d
