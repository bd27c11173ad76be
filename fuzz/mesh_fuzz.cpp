// Mesh files as the mesh cache loads them.
#include <memory>

#include "foundation/DataFiles.h"
#include "foundation/FileKey.h"
#include "fuzz/FuzzSupport.h"
#include "render/DXRenderEngine.h"
#include "render/Mesh.h"

// Stores the input as a pack file, reopens it by its hashed key and has a new mesh load from that
// stream under the same key.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Render::DXRenderEngine* engine = fuzz::engine();
    fuzz::putDataFile("Meshes/fuzz.msh", data, size);
    // The hashed path starts with a slash; the stored name does not.
    const FileKey key = hashPackFile(fuzz::kPack, "/Meshes/fuzz.msh");
    std::unique_ptr<FileStream> stream(openDataFile(key));
    if (!stream) return 0;
    std::unique_ptr<Render::Mesh> mesh(new Render::Mesh);
    mesh->load(engine, stream.get(), key);
    return 0;
}
