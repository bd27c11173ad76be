#pragma once
// A terrain tile mesh on the device: its vertex and index buffers and the
// ground textures, drawn with the terrain technique of the effect.
#include "platform/gpu/Device.h"
#include "platform/gpu/Effect.h"
#include "render/TerrainMesh.h"

namespace Render {

class Texture;

class DXTerrainMesh : public TerrainMesh {
public:
    gpu::Device* device;
    gpu::Effect* effect;  // may be null: the finest level is drawn without it
    gpu::IndexBuffer* indexBuffer = nullptr;
    gpu::VertexBuffer* vertexBuffer = nullptr;
    Texture* groundTextures[3] = {nullptr, nullptr, nullptr};  // owned by the engine's cache

    // Takes the ground textures from the engine's cache. The buffers are
    // made and built the first time the tile is drawn (or prepared): tiles
    // far from the camera cost no device memory and no building at load.
    DXTerrainMesh(gpu::Effect* effect, gpu::Device* device, RenderEngine* engine, const int16_t tile[2],
                  TerrainMesh* const neighbours[4]);
    ~DXTerrainMesh() override;

    // Keeps the cut points and, once the buffers exist, builds them anew.
    void rebuild(const std::vector<TerrainPoint>& cutPoints) override;
    void draw() override;
    // Creates and builds the buffers with the points and cut points of now
    // unless done already; false when the device gave no buffers.
    bool prepare();

    // The technique the draw selects: the editor's while its brush is shown,
    // the shadow one with the shadow setting, else the plain one; a technique
    // the effect lacks falls back to the plain one.
    const char* techniqueName() const;

private:
    void fill();
    std::vector<TerrainPoint> cuts;  // of the last rebuild
    bool prepared = false;
};

} // namespace Render
