#pragma once
// PNG decoding through libpng.
#include "platform/image/Image.h"

namespace Platform {

bool isPNG(const uint8_t* data, size_t size);
// Refuses a picture outside the size bounds before decoding it, and any
// file libpng reports as broken (truncated, bad checksum).
bool decodePNG(const uint8_t* data, size_t size, Image& out);

}  // namespace Platform
