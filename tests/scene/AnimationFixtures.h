#pragma once
// Mesh-tree documents for the animation and dynamic-object tests: trees read
// from text, and files in a loose pack of a temporary working folder.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "fixtures/FilesDatWriter.h"
#include "fixtures/PackageWriter.h"
#include "fixtures/TempDir.h"
#include "foundation/FileKey.h"
#include "foundation/PackIndex.h"
#include "foundation/XMLNode.h"
#include "scene/AnimationError.h"
#include "scene/MeshTree.h"

namespace animfix {

// Tests write attributes in single quotes for readability; the documents
// use double quotes, the only ones the XML reader accepts.
inline std::string quoted(std::string xml) {
    for (char& c : xml)
        if (c == '\'') c = '"';
    return xml;
}

// A tree read from document text; AnimationError passes to the caller.
inline std::unique_ptr<Scene::MeshTree> treeFromXml(const std::string& xml) {
    std::unique_ptr<XMLNode> document(XMLNode::fromText(quoted(xml).c_str(), false, 0));
    std::unique_ptr<Scene::MeshTree> tree(new Scene::MeshTree);
    tree->read(*document);
    return tree;
}

// The code a document is rejected with, 0 when it reads. The tree read so
// far is left in *partial when given.
inline int readError(const std::string& xml, std::unique_ptr<Scene::MeshTree>* partial = nullptr) {
    std::unique_ptr<XMLNode> document(XMLNode::fromText(quoted(xml).c_str(), false, 0));
    std::unique_ptr<Scene::MeshTree> tree(new Scene::MeshTree);
    int code = 0;
    try {
        tree->read(*document);
    } catch (const Scene::AnimationError& error) {
        code = error.code;
    }
    if (partial) *partial = std::move(tree);
    return code;
}

// "<animating>" with a mesh tree of the given nodes and further content.
inline std::string document(const std::string& nodes, const std::string& rest) {
    return "<animating><name>Test</name><meshtree>" + nodes + "</meshtree>" + rest + "</animating>";
}

// Files of the loose pack "Anim" in a temporary working folder. Trees are
// cached for the whole test program, so every file gets a name of its own.
class AnimationPack {
public:
    TempDir dir;
    FilesDatWriter list;

    AnimationPack() { resetPackIndex(); }
    ~AnimationPack() { resetPackIndex(); }

    // Writes the text under a fresh name and returns its key.
    FileKey add(const std::string& text) {
        static int serial = 0;
        std::string name = "Trees/tree" + std::to_string(++serial) + ".xml";
        saveFixtureFile(dir.path() + "/work/Data/Anim/" + name, quoted(text));
        list.add(("/" + name).c_str(), "Anim/" + name);
        list.save(dir.path() + "/work/Data/Anim/files.dat");
        resetPackIndex();
        return hashPackFile("Anim", ("/" + name).c_str());
    }
    void overwrite(FileKey key, const std::string& text) {
        for (const auto& record : list.records)
            if (record.first == fileHashOf(key)) saveFixtureFile(dir.path() + "/work/Data/" + record.second, quoted(text));
    }
    // A key whose file does not exist.
    static FileKey missing() { return hashPackFile("Anim", "/Trees/none.xml"); }
};

} // namespace animfix
