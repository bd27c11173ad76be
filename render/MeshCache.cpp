#include <algorithm>
#include <cstdio>

#include "foundation/DataFiles.h"
#include "foundation/FileKeyName.h"
#include "foundation/ReportOnce.h"
#include "render/Mesh.h"
#include "render/RenderEngine.h"
#include "render/Texture.h"

namespace Render {

Mesh* RenderEngine::createMesh() { return new Mesh; }

void RenderEngine::clearCaches() {
    // Meshes first: their materials point at cached textures.
    for (auto& entry : meshCache) delete entry.second;
    meshCache.clear();
    for (auto& entry : textureCache) delete entry.second;
    textureCache.clear();
}

Mesh* RenderEngine::getMesh(FileKey key) {
    if (key == 0) return nullptr;
    auto cached = meshCache.find(key);
    if (cached != meshCache.end()) return cached->second;

    // A part or lamp mesh that leads back to a mesh still being read (or a
    // chain of part files deeper than any model needs) gives no mesh.
    if (std::find(meshesLoading.begin(), meshesLoading.end(), key) != meshesLoading.end()) {
        reportOnce("Mesh refers back to itself %s", fileKeyName(key).c_str());
        return nullptr;
    }
    if (meshesLoading.size() >= Mesh::MaxNesting) {
        reportOnce("Mesh parts nested too deeply %s", fileKeyName(key).c_str());
        return nullptr;
    }

    // A key that failed is not remembered: asked for again, it is read and
    // reported again.
    Mesh* mesh = createMesh();
    Stream* stream = openDataFile(key);
    if (!stream) {
        const String name = rememberedFileName(key);
        std::printf("Mesh not found %.8x %.8x%s\n", packHashOf(key), fileHashOf(key),
                    name.empty() ? "" : (" (" + name + ")").c_str());
        std::fflush(stdout);
        delete mesh;
        return nullptr;
    }
    meshesLoading.push_back(key);
    int status = mesh->load(this, stream, key);
    meshesLoading.pop_back();
    delete stream;
    if (status != Mesh::Loaded) {
        std::printf("Mesh load error %s: %s\n", fileKeyName(key).c_str(),
                    mesh->failure ? mesh->failure : "cannot be read");
        std::fflush(stdout);
        delete mesh;
        return nullptr;
    }
    meshCache[key] = mesh;
    return mesh;
}

} // namespace Render
