#pragma once
// A counted reference to a scene object. It never owns the object; it reports
// whether the object is still alive. The last reference frees the block.
#include "scene/HandleBlock.h"

namespace Scene {

class BaseObject;

class ObjectHandle {
public:
    BaseObject* object = nullptr; // valid only while the block is alive
    HandleBlock* block = nullptr; // null for an empty handle

    ObjectHandle() = default;
    ObjectHandle(BaseObject* object, HandleBlock* block);
    ObjectHandle(const ObjectHandle& other);
    ObjectHandle(ObjectHandle&& other) noexcept;
    ObjectHandle& operator=(const ObjectHandle& other);
    ObjectHandle& operator=(ObjectHandle&& other) noexcept;
    ~ObjectHandle();

    bool isAlive() const { return block && block->alive; }
    // The object while it is alive, else null.
    BaseObject* get() const { return isAlive() ? object : nullptr; }
    BaseObject* operator->() const { return object; }
    void reset();

    // Drops one reference to a block; frees it with the last one.
    static void release(HandleBlock* block);

    // Orders handles by the address of their object.
    struct ByAddress {
        bool operator()(const ObjectHandle& a, const ObjectHandle& b) const { return a.object < b.object; }
    };
};

} // namespace Scene
