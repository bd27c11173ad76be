#pragma once
// The material of a mesh level as read from the mesh file: textures, colours,
// blending, the index ranges it draws and the optional atlas and canvas of
// display devices. Drawing is done by DXMeshMaterial.
#include <cstdint>
#include <vector>
#include "foundation/FileKey.h"
#include "foundation/String.h"

class Stream;
class MaterialAtlas;
class MaterialCanvas;
namespace Scene { class BaseObject; }

// One indexed draw: 17 bytes in the file.
struct MeshDrawRange {
    enum : uint8_t { TriangleList = 1, TriangleStrip = 2, TriangleFan = 3 };
    uint8_t primitive = 0;       // other values are not drawn
    uint32_t vertexCount = 0;    // vertices the indexed draw spans
    uint32_t reserved = 0;
    uint32_t primitiveCount = 0;
    uint32_t startIndex = 0;

    void read(Stream& stream);
    bool drawable() const { return primitive >= TriangleList && primitive <= TriangleFan; }
    // Indices the draw consumes from startIndex (0 for ranges never drawn).
    uint64_t indicesUsed() const;
};

namespace Render {

class MeshLevel;
class RenderEngine;
class Texture;

class MeshMaterial {
public:
    // Flags byte of the record.
    enum : uint8_t { HasAtlas = 1, HasCanvas = 2 };

    Texture* colourTexture = nullptr;   // "tex0"; null for key 0
    Texture* normalTexture = nullptr;   // "tex1"; null in version 1 files and for key 0
    String name;
    uint8_t blendMode = 0;
    MaterialAtlas* atlas = nullptr;     // owned
    MaterialCanvas* canvas = nullptr;   // owned
    uint32_t diffuse = 0, ambient = 0, emissive = 0, specular = 0; // 0xAARRGGBB
    float power = 0.0f;
    std::vector<MeshDrawRange> ranges;       // opaque batches
    std::vector<MeshDrawRange> sortedRanges; // drawn back to front
    // Keys the textures were requested with.
    FileKey colourTextureKey = 0;
    FileKey normalTextureKey = 0;

    MeshMaterial() = default;
    // Reads the material record; textures come from the engine's texture
    // cache (a null engine leaves them null).
    MeshMaterial(RenderEngine* engine, Stream& stream, uint32_t version);
    virtual ~MeshMaterial();
    MeshMaterial(const MeshMaterial&) = delete;
    MeshMaterial& operator=(const MeshMaterial&) = delete;

    virtual void drawSingle(int pass, uint32_t flags, int vertexFormat, Scene::BaseObject* object) {}
    virtual void drawInstanced(int pass, uint32_t flags, int vertexFormat) {}
    virtual void drawSorted(int pass, uint32_t flags, int vertexFormat, const MeshDrawRange* range) {}

    // ===== Sorted draws (render/RenderEngineBatches.cpp) =====
    // One sorted draw per sorted range, at the distance of the camera from
    // the first matrix's translation, pushed onto the engine's heap.
    void queueSorted(RenderEngine* engine, MeshLevel* level, int pass, uint32_t flags, uint32_t colour,
                     uint8_t matrixCount, const float* matrices);
    // ===== end sorted draws =====

protected:
    void read(RenderEngine* engine, Stream& stream, uint32_t version);
};

} // namespace Render
