#pragma once
// The shared block behind an object's handles: it outlives the object while
// handles still refer to it and tells them whether the object is alive.
#include <cstdint>

namespace Scene {

struct HandleBlock {
    uint32_t id = 0;    // the object's id at construction
    int32_t count = 0;  // the object's own reference plus one per handle
    uint8_t alive = 1;  // 0 once the object's destructor has run
};

} // namespace Scene
