#pragma once
// Plays the animations of a shared mesh tree on one object: which animation
// runs, where in it, how fast, and which state the owner asks for; computes
// one world matrix per mesh node.
#include <cstdint>
#include <vector>
#include "foundation/FileKey.h"
#include "foundation/Matrix4x4.h"

namespace Scene {

class MeshTree;

class AnimationPlayer {
public:
    enum : uint16_t { NoAnimation = 0xFFFF };

    uint16_t requestedState = 0; // written by the owner
    MeshTree* tree = nullptr;    // shared, not owned
    uint32_t nodeCount = 0;
    std::vector<Matrix4x4> nodeMatrices; // pose of the last computePose
    uint16_t currentAnimation = NoAnimation;
    float frame = 0.0f; // position in keys
    float rate = 0.0f;  // keys per second

    // A player on the tree of the key (loaded on first use). Null when the
    // file cannot be opened; AnimationError passes to the caller.
    static AnimationPlayer* create(FileKey key, uint16_t initialState);
    // A player on a tree already at hand.
    AnimationPlayer(MeshTree* tree, uint16_t initialState);

    void update(float dt);
    void computePose(const Matrix4x4& world);
    // The state of the current animation, 0 when the tree lacks it.
    uint16_t currentState() const;
    void setAnimation(uint16_t id, float frame);

private:
    // Makes id current at frame, taking its rate and clamping to its last key.
    void enter(uint16_t id, float frame);

    struct StackEntry {
        Matrix4x4 matrix;
        uint64_t copies;
    };
    std::vector<StackEntry> stack; // scratch of computePose
};

} // namespace Scene
