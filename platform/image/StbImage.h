#pragma once
// BMP and TGA decoding through stb_image, with structural and
// size checks first so truncated, corrupt or oversized files are refused
// before stb_image sees them.
#include "platform/image/Image.h"

namespace Platform {

bool decodeWithStb(const uint8_t* data, size_t size, Image& out);

}  // namespace Platform
