#pragma once
// A mesh level with its vertices and indices in device buffers.
#include "platform/gpu/Device.h"
#include "platform/gpu/Effect.h"
#include "render/MeshLevel.h"

namespace Render {

class DXMeshLevel : public MeshLevel {
public:
    gpu::Device* device = nullptr;
    gpu::Effect* effect = nullptr;
    gpu::IndexBuffer* indexBuffer = nullptr;   // null when the level has none
    gpu::VertexBuffer* vertexBuffer = nullptr;

    DXMeshLevel(gpu::Effect* effect, gpu::Device* device) : device(device), effect(effect) {}
    ~DXMeshLevel() override;

    // Reads the record, then copies the vertex and index data into buffers.
    void load(RenderEngine* engine, Stream& stream, uint32_t version) override;
    // Nothing is drawn unless both buffers exist.
    void drawSingle(int pass, uint32_t flags, Scene::BaseObject* object) override;
    void drawInstanced(int pass, uint32_t flags) override;
    void drawSorted(int pass, uint32_t flags, MeshMaterial* material, const MeshDrawRange* range) override;
    // A DXMeshMaterial bound to this level's effect and device.
    MeshMaterial* createMaterial(RenderEngine* engine, Stream& stream, uint32_t version) override;

    // Fetches the data at the stored offsets of the stream the level was read
    // from and returns to the stream's position.
    void loadLevelData();

private:
    bool bindBuffers();
};

} // namespace Render
