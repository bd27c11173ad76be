/*
 * Counts the references to a handle block: copies add one, moves hand theirs over, and destruction
 * or reset gives it back. The count is a plain integer, so handles of one object must not be
 * copied or dropped on several threads at once.
 */
#include "scene/ObjectHandle.h"

namespace Scene {

void ObjectHandle::release(HandleBlock* block) {
    if (block && --block->count == 0) delete block;
}

ObjectHandle::ObjectHandle(BaseObject* object_, HandleBlock* block_) : object(object_), block(block_) {
    if (block) ++block->count;
}

ObjectHandle::ObjectHandle(const ObjectHandle& other) : object(other.object), block(other.block) {
    if (block) ++block->count;
}

ObjectHandle::ObjectHandle(ObjectHandle&& other) noexcept : object(other.object), block(other.block) {
    other.object = nullptr;
    other.block = nullptr;
}

ObjectHandle& ObjectHandle::operator=(const ObjectHandle& other) {
    // Counting up first protects self-assignment: a sole handle goes 1, 2, 1 instead of reaching 0
    // and freeing its block.
    if (other.block) ++other.block->count;
    release(block);
    object = other.object;
    block = other.block;
    return *this;
}

ObjectHandle& ObjectHandle::operator=(ObjectHandle&& other) noexcept {
    // Without this test a self-move would release the reference and leave the handle empty.
    if (this != &other) {
        release(block);
        object = other.object;
        block = other.block;
        other.object = nullptr;
        other.block = nullptr;
    }
    return *this;
}

ObjectHandle::~ObjectHandle() { release(block); }

void ObjectHandle::reset() {
    release(block);
    object = nullptr;
    block = nullptr;
}

} // namespace Scene
