#pragma once
// A texture file of a pack, named by its key and loaded through the engine's
// texture cache. This base loads nothing; DXTexture reads the file.
#include <cstdint>
#include "foundation/FileKey.h"

namespace Render {

class Texture {
public:
    FileKey key = 0;             // set by the base load
    bool hasSecondImage = false; // the file was a two-image container
    uint16_t width = 0;          // top level of the (first) image; 0 when nothing loaded
    uint16_t height = 0;

    Texture();
    virtual ~Texture();
    virtual void load(FileKey key);
};

}  // namespace Render
