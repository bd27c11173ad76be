/*
 * Builds one animation from its XML element: first the header and state changes, then a table with
 * one entry per key and node. The tree must already hold its states and its node count, because
 * the state is looked up there and the count fixes the width of each key. Key entries are also
 * charged to a total kept on the tree, so its animations share one limit. Any failed check leaves
 * by throwing AnimationError.
 */
#include "scene/Animation.h"

#include <cstdlib>
#include "foundation/XMLNode.h"
#include "scene/AnimationError.h"
#include "scene/MeshTree.h"

namespace Scene {

namespace {
const String kAny("*");

// Keeps the low 16 bits, so a parsed 65537 becomes 1.
uint16_t attr16(const XMLNode* element, const char* name) {
    return (uint16_t)MeshTree::parseUInt(element->getAttribute(name));
}
float attrFloat(const XMLNode* element, const char* name) {
    return MeshTree::parseFloat(element->getAttribute(name));
}
float attrDegrees(const XMLNode* element, const char* name) {
    return MeshTree::parseDegrees(element->getAttribute(name));
}
} // namespace

Animation::Animation(MeshTree* tree_, const XMLNode* element) : tree(tree_) {
    id = attr16(element, "id");
    name = element->getAttribute("name");
    state = attr16(element, "state");
    framerate = attrFloat(element, "framerate");
    frameaccel = attrFloat(element, "frameaccel");
    nextAnimation = attr16(element, "nextanimation");
    nextKey = attr16(element, "nextkey");
    if (!tree->findState(state)) throw AnimationError{AnimationError::BadState};

    for (const XMLNode* change : element->getChildren("statechange", kAny, true)) {
        StateChange c;
        c.state = attr16(change, "state");
        c.start = attr16(change, "start");
        c.end = attr16(change, "end");
        c.nextAnimation = attr16(change, "nextanimation");
        c.nextKey = attr16(change, "nextkey");
        stateChanges.push_back(c);
    }

    std::vector<XMLNode*> keyElements = element->getChildren("key", kAny, true);
    nodesPerKey = tree->nodeCount;
    uint64_t entries = uint64_t(keyElements.size()) * nodesPerKey;
    // Checked before anything is allocated. Subtracting from the limit, rather than adding to the
    // total, keeps the comparison from overflowing; 1000 keys of 100 nodes use 100000 of the
    // 4194304 entries.
    if (entries > kMaxKeyEntries - tree->keyEntries) throw AnimationError{AnimationError::TooLarge};
    tree->keyEntries += entries;
    keyCount = (uint32_t)keyElements.size();
    // Nodes that a key does not mention keep this default entry.
    keys.assign(size_t(keyCount) * nodesPerKey, AnimationKeyNode());
    for (uint32_t k = 0; k < keyCount; ++k) {
        for (const XMLNode* mesh : keyElements[k]->getChildren("mesh", kAny, true)) {
            unsigned long node = std::strtoul(mesh->getAttribute("id").c_str(), nullptr, 10);
            const XMLNode* position = mesh->findDescendant("position", kAny);
            const XMLNode* rotation = mesh->findDescendant("rotation", kAny);
            // Without this check a node number past the end would write into the next key's
            // entries, or beyond the table.
            if (node >= nodesPerKey) throw AnimationError{AnimationError::BadMeshId};
            AnimationKeyNode& entry = keys[size_t(k) * nodesPerKey + node];
            if (position)
                entry.position = Vector3D(attrFloat(position, "x"), attrFloat(position, "y"), attrFloat(position, "z"));
            if (rotation)
                entry.rotation =
                    Vector3D(attrDegrees(rotation, "x"), attrDegrees(rotation, "y"), attrDegrees(rotation, "z"));
        }
    }
}

} // namespace Scene
