// Texture files as the engine loads them: the two-image container, DDS,
// PNG, JPEG, BMP, TGA and PNM, colour key and mip chain.
#include <memory>

#include "foundation/FileKey.h"
#include "fuzz/FuzzSupport.h"
#include "render/DXRenderEngine.h"
#include "render/Texture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Render::DXRenderEngine* engine = fuzz::engine();
    fuzz::putDataFile("Textures/fuzz.tex", data, size);
    std::unique_ptr<Render::Texture> texture(engine->createTexture());
    texture->load(hashPackFile(fuzz::kPack, "/Textures/fuzz.tex"));
    return 0;
}
