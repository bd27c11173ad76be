/*
 * Gathers the keys of cached meshes and textures into a set and writes one element for each to a
 * stream. exportFileList runs the steps in order: it checks the name, collects the keys, resolves
 * the path and only then opens the file, so a refused name touches nothing on disk. A missing map
 * file, world or engine is no error and gives a list without entries.
 */
#include "editor/FileListExport.h"

#include <cstdio>
#include <cstring>

#include "foundation/FileStream.h"
#include "foundation/Folders.h"
#include "foundation/PackIndex.h"
#include "game/MapFile.h"
#include "render/Mesh.h"
#include "render/RenderEngine.h"
#include "scene/World.h"

namespace {

// The path as element text: markup characters and line breaks of a path
// from a pack's file list cannot break the list's structure.
String escapeText(const String& text) {
    // Reads only the input, so an ampersand written as part of a replacement is not escaped a
    // second time.
    String out;
    for (uint32_t i = 0; i < text.length; ++i) {
        const char c = text[i];
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '\n': out += "&#10;"; break;
        case '\r': out += "&#13;"; break;
        default: out += c; break;
        }
    }
    return out;
}

bool isPlainFileName(const String& name) {
    // Only the whole names "." and ".." are refused; "a..b" passes, since without a separator it
    // cannot leave the folder.
    if (name.empty() || name == "." || name == "..") return false;
    return std::strpbrk(name.c_str(), "/\\:") == nullptr;
}

void report(const String& text) {
    std::printf("%s\n", text.c_str());
    std::fflush(stdout);
}

}  // namespace

std::set<FileKey> loadedFileKeys(const Render::RenderEngine& engine) {
    std::set<FileKey> keys;
    for (const auto& entry : engine.meshCache) {
        keys.insert(entry.first);
        // An animation key of 0 means that the mesh names no tree file. Meshes that share a tree
        // file add its key once, because the set drops duplicates.
        if (entry.second && entry.second->animationKey != 0) keys.insert(entry.second->animationKey);
    }
    for (const auto& entry : engine.textureCache) keys.insert(entry.first);
    return keys;
}

void writeFileList(Stream& out, const std::set<FileKey>& keys) {
    out.printf("<script>\n");
    for (FileKey key : keys)
        out.printf("<hash pack=\"%.8x\" file=\"%.8x\">%s</hash>\n", packHashOf(key), fileHashOf(key),
                   escapeText(dataFilePath(key)).c_str());
    out.printf("</script>\n");
}

bool exportFileList(const String& name, MapFile* mapFile) {
    if (!isPlainFileName(name)) {
        report("Refused file list name " + name);
        return false;
    }
    std::set<FileKey> keys;
    if (mapFile && mapFile->world && mapFile->world->engine) keys = loadedFileKeys(*mapFile->world->engine);
    const String path = writePath(programFolder() + name + ".xml");
    if (path.empty()) {
        report("Cannot write " + name + ".xml");
        return false;
    }
    try {
        FileStream out(path, 2);
        writeFileList(out, keys);
        out.close();
    } catch (const StreamError&) {
        report("Cannot write " + path);
        return false;
    }
    return true;
}
