#include "render/MeshInstance.h"

#include <memory>
#include <new>
#include <vector>

namespace Render {

MeshInstance::~MeshInstance() {
    if (ownsMatrices) delete[] matrices;
}

#if defined(__SANITIZE_ADDRESS__)
// The address sanitizer sees every instance freed.
void* MeshInstance::operator new(size_t size) { return ::operator new(size); }
void MeshInstance::operator delete(void* memory, size_t) { ::operator delete(memory); }
#else
namespace {

// Instances of a frame are taken one after the other from chunks of memory
// (so a frame's flush walks them in order) and the chunks are reused from
// the start once every instance has been deleted, as the flush at the end of
// each frame does.
struct Arena {
    static constexpr size_t ChunkBytes = 256 * 1024;
    std::vector<std::unique_ptr<char[]>> chunks;
    size_t chunk = 0, used = 0, live = 0;

    void* take(size_t size) {
        size = (size + 15) & ~size_t(15);
        if (live == 0) chunk = used = 0;
        if (chunks.empty() || used + size > ChunkBytes) {
            if (!chunks.empty()) ++chunk;
            used = 0;
            if (chunk == chunks.size()) chunks.emplace_back(new char[ChunkBytes]);
        }
        void* out = chunks[chunk].get() + used;
        used += size;
        ++live;
        return out;
    }
};

// Never destroyed: instances may still be deleted while the program ends.
Arena& arena() {
    static Arena* a = new Arena;
    return *a;
}

} // namespace

void* MeshInstance::operator new(size_t size) {
    if (size > 1024) return ::operator new(size);
    return arena().take(size);
}

void MeshInstance::operator delete(void* memory, size_t size) {
    if (!memory) return;
    if (size > 1024) {
        ::operator delete(memory);
        return;
    }
    --arena().live;
}
#endif

} // namespace Render
