#pragma once
// Binary PNM pictures: P5 (grey) and P6 (colour), 8 or 16 bits per sample.
#include "platform/image/Image.h"

namespace Platform {

bool isPNM(const uint8_t* data, size_t size);
// Refuses a header outside the size bounds and a file without all of its
// samples.
bool decodePNM(const uint8_t* data, size_t size, Image& out);

}  // namespace Platform
