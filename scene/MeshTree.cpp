/*
 * Loads mesh trees from XML and shares them through a process-wide cache. A request enters an
 * empty tree in the cache first and then has it filled from the parsed document. If the content is
 * rejected, the error code stays with the entry and answers later requests; any other failure
 * removes the entry again. Players get plain pointers, so the cache remains the owner.
 */
#include "scene/MeshTree.h"

#include <cstdio>
#include <cstdlib>
#include "foundation/DataFiles.h"
#include "foundation/XMLError.h"
#include "foundation/XMLNode.h"
#include "scene/Animation.h"
#include "scene/AnimationError.h"

namespace Scene {

namespace {
const String kAny("*");
}

MeshTree::~MeshTree() {
    for (auto& entry : animations) delete entry.second;
}

// Text that does not begin with a number gives 0; callers narrow the result to the width of their
// field.
uint32_t MeshTree::parseUInt(const String& text) { return (uint32_t)std::strtoul(text.c_str(), nullptr, 10); }

float MeshTree::parseFloat(const String& text) { return (float)std::strtod(text.c_str(), nullptr); }

// 90 degrees become 0.5 * 3.1415927, about 1.5708 radians.
float MeshTree::parseDegrees(const String& text) { return parseFloat(text) / 180.0f * 3.1415927f; }

const Animation* MeshTree::findAnimation(uint16_t id) const {
    auto it = animations.find(id);
    return it == animations.end() ? nullptr : it->second;
}

const AnimationState* MeshTree::findState(uint16_t id) const {
    auto it = states.find(id);
    return it == states.end() ? nullptr : &it->second;
}

void MeshTree::read(const XMLNode& document) {
    const XMLNode* root = nullptr;
    // Only direct children of the document count as root, and the first match is taken.
    for (const XMLNode* child : document.children)
        if (child->type == XMLNODE_ELEMENT && child->matches("animating", kAny)) {
            root = child;
            break;
        }
    if (!root) throw AnimationError{AnimationError::BadDocument};
    name = root->getChildText("name", kAny, false);
    description = root->getChildText("description", kAny, false);

    const XMLNode* meshtree = root->findDescendant("meshtree", kAny);
    if (!meshtree) throw AnimationError{AnimationError::BadTree};
    std::vector<XMLNode*> meshes = meshtree->getChildren("mesh", kAny, true);
    nodeCount = (uint32_t)meshes.size();
    nodes.assign(nodeCount, MeshTreeNode());
    // Matrices pushed above the object's own, which no node may pop.
    uint64_t depth = 0;
    for (uint32_t i = 0; i < nodeCount; ++i) {
        const XMLNode* mesh = meshes[i];
        MeshTreeNode& node = nodes[i];
        node.pop = (uint8_t)parseUInt(mesh->getAttribute("pop"));
        node.push = (uint8_t)parseUInt(mesh->getAttribute("push"));
        node.position = Vector3D(parseFloat(mesh->getAttribute("px")), parseFloat(mesh->getAttribute("py")),
                                 parseFloat(mesh->getAttribute("pz")));
        node.rotation = Vector3D(parseDegrees(mesh->getAttribute("rx")), parseDegrees(mesh->getAttribute("ry")),
                                 parseDegrees(mesh->getAttribute("rz")));
        // Tested before the subtraction, since the unsigned depth would wrap below zero. With push
        // 1 on the first node the depth is 1; a second node with pop 1 and push 2 leaves 2; a
        // third with pop 3 rejects the file.
        if (node.pop > depth) throw AnimationError{AnimationError::BadTree};
        depth = depth - node.pop + node.push;
    }

    for (const XMLNode* element : root->getChildren("state", kAny, true)) {
        AnimationState state;
        state.id = (uint16_t)parseUInt(element->getAttribute("id"));
        state.name = element->getAttribute("name");
        state.animation = (uint16_t)parseUInt(element->getAttribute("animation"));
        states.emplace(state.id, state); // the first declaration of an id wins
    }

    for (const XMLNode* element : root->getChildren("animation", kAny, true)) {
        Animation* animation = new Animation(this, element);
        // A new id gets a null slot, on which the delete does nothing. The animation is built
        // before the slot is made, so a throwing constructor leaves no entry behind.
        Animation*& slot = animations[animation->id];
        delete slot; // a later animation of the same id replaces the earlier
        slot = animation;
    }
}

// The map is created on first use, and its trees are deleted with it at program exit.
std::map<FileKey, std::unique_ptr<MeshTree>>& MeshTree::cache() {
    static std::map<FileKey, std::unique_ptr<MeshTree>> trees;
    return trees;
}

bool MeshTree::isCached(FileKey key) { return cache().count(key) != 0; }

MeshTree* MeshTree::find(FileKey key) {
    auto& trees = cache();
    auto it = trees.find(key);
    if (it != trees.end()) {
        // A tree that failed is only partly filled, so it must not be handed out.
        if (it->second->rejected) throw AnimationError{it->second->rejected};
        return it->second.get();
    }

    std::unique_ptr<Stream> stream(openDataFile(key));
    if (!stream) return nullptr;
    MeshTree* tree = new MeshTree;
    // Entered before reading, so that a rejection has a place to be remembered. From here the map
    // owns the tree.
    trees[key].reset(tree);

    try {
        std::unique_ptr<XMLNode> document;
        try {
            document.reset(XMLNode::fromStream(*stream, false, 0, ""));
        } catch (const XMLError&) {
            // Malformed XML is turned into an AnimationError so that the outer handler records it
            // like any other bad content.
            throw AnimationError{AnimationError::BadDocument};
        }
        stream.reset();
        tree->read(*document);
    } catch (const AnimationError& error) {
        tree->rejected = error.code;
        std::printf("Animation file %.8x %.8x rejected (error %d: %s)\n", packHashOf(key), fileHashOf(key),
                    error.code, AnimationError::describe(error.code));
        throw;
    } catch (...) {
        // This deletes the tree as well, so the local pointer must not be used after it.
        trees.erase(key); // nothing refers to it yet; the next request tries again
        throw;
    }
    return tree;
}

// Emptying the animation map after the deletes keeps the tree's destructor from deleting them a
// second time. A later find for a loaded key returns the emptied tree and does not read the file
// again.
void MeshTree::freeCache() {
    for (auto& entry : cache()) {
        MeshTree* tree = entry.second.get();
        tree->nodes.clear();
        tree->nodes.shrink_to_fit();
        tree->nodeCount = 0;
        for (auto& animation : tree->animations) delete animation.second;
        tree->animations.clear();
    }
}

} // namespace Scene
