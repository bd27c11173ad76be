#pragma once
// One level of detail of a mesh: visibility limits, vertex and index data
// and the materials that draw its ranges.
#include <cstdint>
#include <vector>

class Stream;
struct MeshDrawRange;
namespace Scene { class BaseObject; }

namespace Render {

class MeshBatch;
class MeshInstance;
class MeshMaterial;
class RenderEngine;

class MeshLevel {
public:
    MeshInstance* groupChain = nullptr; // this frame's instancing groups, null between frames
    uint8_t detail0 = 0, detail1 = 0, minDetail = 0;
    float distance0 = 0.0f, distance1 = 0.0f, maxDistance = 0.0f;
    uint32_t reserved = 0;
    uint32_t vertexCount = 0, vertexSize = 0, vertexOffset = 0;
    Stream* vertexStream = nullptr;     // only while the mesh is being read
    uint32_t indexCount = 0, indexSize = 0, indexOffset = 0;
    Stream* indexStream = nullptr;      // only while the mesh is being read
    uint8_t unbatched = 0;
    std::vector<MeshMaterial*> materials; // owned

    MeshLevel() = default;
    virtual ~MeshLevel();
    MeshLevel(const MeshLevel&) = delete;
    MeshLevel& operator=(const MeshLevel&) = delete;

    // Reads the level record with its materials and checks that its vertex,
    // index and draw ranges lie within the stream and within each other
    // (raising StreamError otherwise).
    virtual void load(RenderEngine* engine, Stream& stream, uint32_t version);
    virtual void drawSingle(int pass, uint32_t flags, Scene::BaseObject* object) {}
    virtual void drawInstanced(int pass, uint32_t flags) {}
    virtual void drawSorted(int pass, uint32_t flags, MeshMaterial* material, const MeshDrawRange* range) {}
    virtual MeshMaterial* createMaterial(RenderEngine* engine, Stream& stream, uint32_t version);

    // detail >= minDetail and not distance > maxDistance (a NaN passes).
    bool isVisibleAt(uint8_t detail, float distance) const;
    bool isVisibleAt0(uint8_t detail, float distance) const;
    bool isVisibleAt1(uint8_t detail, float distance) const;
    // 1 for 64-byte vertices, 2 for 72-byte vertices, 0 otherwise.
    int vertexFormat() const;
    // 3 for 72-byte vertices, otherwise 1.
    int blendWeightCount() const;
    // Vertex stride of the drawing: 72 for 72-byte vertices, otherwise 64.
    uint32_t drawStride() const { return vertexSize == 72 ? 72 : 64; }
    bool hasIndexData() const { return indexSize == 2 || indexSize == 4; }
    uint64_t vertexBytes() const { return (uint64_t)vertexCount * vertexSize; }
    uint64_t indexBytes() const { return hasIndexData() ? (uint64_t)indexCount * indexSize : 0; }
    void forgetGroups() { groupChain = nullptr; }

    // ===== Draw queueing (render/MeshQueue.cpp) =====
    // Queues the sorted ranges of every material, then one instance in the
    // batch: singly (unbatched level, flag 0x100) or in this level's group of
    // the same flags and batch.
    void addInstance(RenderEngine* engine, MeshBatch* batch, int pass, uint32_t flags, uint32_t colour,
                     uint8_t matrixCount, float* matrices, bool ownsMatrices, Scene::BaseObject* object);
    // ===== end draw queueing =====

protected:
    // Vertex and index data within the stream, draw ranges within the index count.
    void checkRanges(Stream& stream) const;
    // Whether every index of the level's index data names a drawable vertex.
    bool indicesInside(const uint8_t* indexData) const;
};

} // namespace Render
