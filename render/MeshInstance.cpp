#include "render/MeshInstance.h"

#include <new>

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
struct FreeInstance {
    FreeInstance* next;
};
FreeInstance* freeInstances = nullptr;
} // namespace

void* MeshInstance::operator new(size_t size) {
    if (size == sizeof(MeshInstance) && freeInstances) {
        FreeInstance* slot = freeInstances;
        freeInstances = slot->next;
        return slot;
    }
    return ::operator new(size < sizeof(MeshInstance) ? sizeof(MeshInstance) : size);
}

void MeshInstance::operator delete(void* memory, size_t size) {
    if (!memory) return;
    if (size != sizeof(MeshInstance)) {
        ::operator delete(memory);
        return;
    }
    FreeInstance* slot = static_cast<FreeInstance*>(memory);
    slot->next = freeInstances;
    freeInstances = slot;
}
#endif

} // namespace Render
