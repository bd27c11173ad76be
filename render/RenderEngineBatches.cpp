// The engine's per-frame 3D queues: the three mesh batches and the heap of
// sorted (transparent) draws.
#include <algorithm>
#include <utility>
#include <vector>

#include "foundation/Stats.h"
#include "render/MeshBatch.h"
#include "render/MeshMaterial.h"
#include "render/RenderEngine.h"

namespace Render {

void RenderEngine::createBatches() {
    for (MeshBatch*& batch : batches) batch = new MeshBatch(this);
}

void RenderEngine::destroyBatches() {
    for (MeshBatch*& batch : batches) {
        delete batch;
        batch = nullptr;
    }
}

// destroyBatches leaves null entries behind, so the check makes a flush after it do nothing.
void RenderEngine::flushBatches(int pass, int* instances, int* draws) {
    for (MeshBatch* batch : batches)
        if (batch) batch->flush(pass, instances, draws);
}

void RenderEngine::drawSorted(int, const SortedDraw*) {}

// Only pass 0 has a sorted queue, and items for other passes are dropped. The heap keeps the
// farthest item at the front, so popSorted removes that one.
void RenderEngine::pushSorted(int pass, const SortedDraw& item) {
    if (pass != 0) return;
    sortedDraws.push_back(item);
    std::push_heap(sortedDraws.begin(), sortedDraws.end(), SortedDraw::less);
}

void RenderEngine::popSorted(int pass) {
    if (pass != 0 || sortedDraws.empty()) return;
    std::pop_heap(sortedDraws.begin(), sortedDraws.end(), SortedDraw::less);
    sortedDraws.pop_back();
}

void RenderEngine::drawSortedItems(int pass) {
    if (pass != 0 || sortedDraws.empty()) return;
    // Farthest first. Ordering small keys once costs less than taking the top
    // of a heap of whole records item by item; equal distances have no order.
    std::vector<std::pair<float, uint32_t>> order;
    order.reserve(sortedDraws.size());
    for (size_t i = 0; i < sortedDraws.size(); ++i) order.emplace_back(sortedDraws[i].distance, uint32_t(i));
    std::sort(order.begin(), order.end(),
              [](const std::pair<float, uint32_t>& a, const std::pair<float, uint32_t>& b) { return a.first > b.first; });
    // Each key carries an index into sortedDraws, and drawSorted gets a pointer to the record
    // itself. The queue must not grow or shrink during this loop.
    for (const auto& item : order) drawSorted(pass, &sortedDraws[item.second]);
    // Clearing empties the queue for the next round but keeps the vector's capacity.
    sortedDraws.clear();
}

void MeshMaterial::queueSorted(RenderEngine* engine, MeshLevel* level, int pass, uint32_t flags, uint32_t colour,
                               uint8_t matrixCount, const float* matrices) {
    if (sortedRanges.empty()) return;
    SortedDraw item;
    const float* m0 = matrices;
    // Elements 12 to 14 of the first matrix are its translation. They are read whatever
    // matrixCount says, so matrices must hold at least one full matrix.
    item.distance = (engine->cameraPosition - Vector3D(m0[12], m0[13], m0[14])).length();
    item.material = this;
    item.level = level;
    item.flags = flags;
    item.colour = colour;
    // A record has room for four matrices: a count of 6 copies the first four, a count of 2 copies
    // two and zeroes the rest.
    int count = std::min<int>(matrixCount, 4);
    for (int i = 0; i < 4; ++i) {
        float* out = &item.matrices[i].m[0][0];
        if (i < count) std::copy(matrices + 16 * i, matrices + 16 * (i + 1), out);
        else std::fill(out, out + 16, 0.0f);
    }
    for (const MeshDrawRange& range : sortedRanges) {
        // The record points into sortedRanges, so this material and that vector must stay
        // unchanged until the queue is drawn or cleared.
        item.range = &range;
        engine->pushSorted(pass, item);
    }
}

} // namespace Render
