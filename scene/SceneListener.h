#pragma once
#include <cstdint>

// Handed to the world by its creator and kept; the world never calls it.

namespace Scene {

class SceneListener {
public:
    virtual ~SceneListener() {}
    virtual void onSceneEvent(uint32_t a, uint32_t b) {}
};

} // namespace Scene
