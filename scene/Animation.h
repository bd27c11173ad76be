#pragma once
// One keyframe animation of a mesh tree: a position and rotation per node
// and key, the animation that follows it, and how requested states cut in.
#include <cstdint>
#include <vector>
#include "foundation/String.h"
#include "foundation/Vector3D.h"

class XMLNode;

namespace Scene {

class MeshTree;

struct AnimationKeyNode {
    Vector3D position;
    Vector3D rotation; // radians
};

struct StateChange {
    uint16_t state = 0;         // the requested state it reacts to
    uint16_t start = 0;         // window of frame positions
    uint16_t end = 0;
    uint16_t nextAnimation = 0; // where to jump
    uint16_t nextKey = 0;
};

class Animation {
public:
    // Most key entries (keys x nodes) the animations of one tree may hold
    // together (about 100 MB).
    static constexpr uint64_t kMaxKeyEntries = uint64_t(1) << 22;

    MeshTree* tree;
    uint16_t id = 0;
    String name;
    uint16_t state = 0;
    float framerate = 0.0f;  // keys per second
    float frameaccel = 0.0f; // kept, not used by the player
    uint16_t nextAnimation = 0;
    uint16_t nextKey = 0;
    uint32_t keyCount = 0;
    std::vector<AnimationKeyNode> keys; // keyCount x tree->nodeCount, key-major
    std::vector<StateChange> stateChanges;

    // Reads an "animation" element; throws AnimationError 3, 1 or 5.
    Animation(MeshTree* tree, const XMLNode* element);
    virtual ~Animation() = default;
    Animation(const Animation&) = delete;
    Animation& operator=(const Animation&) = delete;

    // Key k of node i (k < keyCount, i < the tree's node count).
    const AnimationKeyNode& key(uint32_t k, uint32_t node) const { return keys[size_t(k) * nodesPerKey + node]; }
    // keyCount - 1 in unsigned arithmetic (4294967295 without keys).
    uint32_t last() const { return keyCount - 1u; }

private:
    uint32_t nodesPerKey = 0;
};

} // namespace Scene
