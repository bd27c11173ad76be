#pragma once
// Reader of DirectDraw Surface files: DXT1, DXT3, DXT5 and uncompressed
// mask-described layouts; the first (or only) 2D surface with its mip levels.
#include "platform/image/Image.h"

namespace Platform {

bool isDDS(const uint8_t* data, size_t size);
bool decodeDDS(const uint8_t* data, size_t size, Image& out);

}  // namespace Platform
