#pragma once
// PNG, JPEG, BMP, TGA and PPM/PGM decoding through stb_image, with structural
// checks first so truncated or corrupt files are refused instead of being
// decoded with zero-filled pixels.
#include "platform/image/Image.h"

namespace Platform {

bool decodeWithStb(const uint8_t* data, size_t size, Image& out);

}  // namespace Platform
