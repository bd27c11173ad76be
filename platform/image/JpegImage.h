#pragma once
// JPEG decoding through libjpeg-turbo.
#include "platform/image/Image.h"

namespace Platform {

bool isJPEG(const uint8_t* data, size_t size);
// Refuses a picture outside the size bounds before decoding it, and a file
// on which the library reports an error or a warning (damaged or truncated
// data that it would otherwise fill in).
bool decodeJPEG(const uint8_t* data, size_t size, Image& out);

}  // namespace Platform
