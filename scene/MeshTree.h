#pragma once
// The node hierarchy, states and keyframe animations of an animated mesh,
// read from the XML file its animation key names. One tree per file, shared
// through a process-wide cache by every player of that file.
#include <cstdint>
#include <map>
#include <memory>
#include <vector>
#include "foundation/FileKey.h"
#include "foundation/String.h"
#include "foundation/Vector3D.h"

class XMLNode;

namespace Scene {

class Animation;

struct MeshTreeNode {
    uint8_t pop = 0;   // matrices removed from the pose stack before the node
    uint8_t push = 0;  // copies of the top pushed after the pop
    Vector3D position; // offset in the parent's frame
    Vector3D rotation; // radians; kept, not used by the pose
};

struct AnimationState {
    uint16_t id = 0;
    String name;
    uint16_t animation = 0; // started when a player is created in this state
};

class MeshTree {
public:
    String name;
    String description;
    uint32_t nodeCount = 0;
    std::vector<MeshTreeNode> nodes;
    std::map<uint16_t, AnimationState> states;
    std::map<uint16_t, Animation*> animations; // owned
    uint64_t keyEntries = 0; // key entries allocated by all animations read
    int rejected = 0;        // AnimationError code that rejected the file; 0 when it loaded

    MeshTree() = default;
    ~MeshTree();
    MeshTree(const MeshTree&) = delete;
    MeshTree& operator=(const MeshTree&) = delete;

    // Fills the (empty) tree from a parsed document. Throws AnimationError;
    // what was read before the failure stays in the tree.
    void read(const XMLNode& document);

    const Animation* findAnimation(uint16_t id) const;
    const AnimationState* findState(uint16_t id) const;

    // The cached tree of the key, loading the file on first use. Null when
    // the file cannot be opened (nothing is cached then). A rejected file
    // prints one line and raises AnimationError; the tree stays cached as
    // far as it was read, and every later request raises the same error
    // without reading the file again.
    static MeshTree* find(FileKey key);
    // Frees the nodes and animations of every cached tree; the trees stay.
    // For the end of a run: no player may be used afterwards.
    static void freeCache();
    // Whether the key has a cached tree.
    static bool isCached(FileKey key);

    // Parses attribute values as the file format defines them.
    static uint32_t parseUInt(const String& text);
    static float parseFloat(const String& text);
    static float parseDegrees(const String& text);

private:
    static std::map<FileKey, std::unique_ptr<MeshTree>>& cache();
};

} // namespace Scene
