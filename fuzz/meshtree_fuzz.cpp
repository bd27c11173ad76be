// Mesh trees with their animations and states, read as the tree cache does,
// then played.
#include <memory>

#include "foundation/DataFiles.h"
#include "foundation/Matrix4x4.h"
#include "foundation/XMLNode.h"
#include "fuzz/FuzzSupport.h"
#include "scene/AnimationError.h"
#include "scene/AnimationPlayer.h"
#include "scene/MeshTree.h"

// Parses the input as XML, builds a mesh tree from it and plays that tree through one player;
// input that fails to parse ends the run early.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::putDataFile("MeshTrees/fuzz.xml", data, size);
    std::unique_ptr<FileStream> stream(openDataFile(fuzz::kPack, "MeshTrees/fuzz.xml"));
    if (!stream) return 0;
    try {
        std::unique_ptr<XMLNode> document;
        try {
            document.reset(XMLNode::fromStream(*stream, false, 0, ""));
        } catch (const XMLError&) {
            return 0;
        }
        Scene::MeshTree tree;
        tree.read(*document);
        // The player is given the tree's address, so the tree is declared first and destroyed
        // last.
        Scene::AnimationPlayer player(&tree, 0);
        // States 0 to 3 are requested whatever the tree defines, 0.3 apart, 1.2 in all.
        for (uint16_t state = 0; state < 4; ++state) {
            player.requestedState = state;
            player.update(0.3f);
            player.computePose(Matrix4x4::identity());
        }
    } catch (const Scene::AnimationError&) {
    }
    return 0;
}
