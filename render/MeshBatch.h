#pragma once
// The queued instances of one frame: instancing groups (one per level and
// flags) and the instances drawn one by one. The batch owns every instance
// queued in it until the flush draws and deletes it.
#include <vector>

namespace Render {

class MeshInstance;
class RenderEngine;

class MeshBatch {
public:
    MeshInstance* groupHead = nullptr;   // first group; heads linked by nextBatchGroup
    std::vector<MeshInstance*> singles;  // queue order
    RenderEngine* engine;

    explicit MeshBatch(RenderEngine* engine) : engine(engine) {}
    // Deletes instances still queued (a batch is normally flushed every frame).
    virtual ~MeshBatch();
    MeshBatch(const MeshBatch&) = delete;
    MeshBatch& operator=(const MeshBatch&) = delete;

    // A new group: the head when there is none, else linked in after the head.
    void addGroup(int pass, MeshInstance* head);
    void addSingle(int pass, MeshInstance* instance);
    // Draws every group through the engine's instancing, then the singles,
    // deleting them all. Adds the instances drawn in groups to instanceCount
    // and one per group to drawCount; either may be null.
    void flush(int pass, int* instanceCount, int* drawCount);
    bool empty() const { return !groupHead && singles.empty(); }
};

} // namespace Render
