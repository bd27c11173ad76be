#pragma once
// One queued draw: a level of a mesh with its matrices, colour and flags,
// linked into the instancing groups of its level and batch.
#include <cstddef>
#include <cstdint>

namespace Scene { class BaseObject; }

namespace Render {

class MeshBatch;
class MeshLevel;

class MeshInstance {
public:
    // Instance flags: exactly one matrix bit, then the variants requested.
    enum : uint32_t {
        OneMatrix = 0x1,
        TwoMatrices = 0x2,
        FourMatrices = 0x4,
        MatrixBits = 0x7,
        NormalMapped = 0x10,
        Shadowed = 0x20,
        Selected = 0x100,  // drawn singly and as wireframe
    };

    MeshInstance* nextInGroup = nullptr;     // next member of the same group
    MeshInstance* nextLevelGroup = nullptr;  // next group head of the same level
    MeshInstance* nextBatchGroup = nullptr;  // next group head of the batch
    MeshLevel* level;
    MeshBatch* batch;
    uint32_t flags;
    uint32_t colour;                         // 0xAARRGGBB ("objColor")
    float* matrices;                         // 1, 2 or 4 matrices of 16 floats
    bool ownsMatrices;                       // allocated with new float[]
    Scene::BaseObject* object;

    // The count itself is not kept: the flags carry it.
    MeshInstance(MeshBatch* batch, MeshLevel* level, uint32_t flags, uint32_t colour, uint8_t matrixCount,
                 float* matrices, bool ownsMatrices, Scene::BaseObject* object)
        : level(level), batch(batch), flags(flags), colour(colour), matrices(matrices),
          ownsMatrices(ownsMatrices), object(object) {}
    virtual ~MeshInstance();
    MeshInstance(const MeshInstance&) = delete;
    MeshInstance& operator=(const MeshInstance&) = delete;

    // Instances come and go by the thousand every frame: they are taken from
    // memory of the main thread that is reused once all have been deleted.
    static void* operator new(size_t size);
    static void operator delete(void* memory, size_t size);

    const float* matrix(int i) const { return matrices + 16 * i; }
    // 4, 2 or 1 by the matrix bits of flags.
    static int matrixCountOf(uint32_t flags) { return (flags & FourMatrices) ? 4 : (flags & TwoMatrices) ? 2 : 1; }
};

} // namespace Render
