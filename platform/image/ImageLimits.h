#pragma once
// Bounds every decoder checks against the size a picture claims before any
// pixel is decoded.
#include <cstddef>
#include <cstdint>

namespace Platform {

const uint32_t kMaxImageSide = 16384;
const size_t kMaxImageBytes = size_t(256) << 20;  // decoded RGBA8 bytes

// True for a picture of at least one pixel that fits the bounds as RGBA8.
inline bool imageSizeAllowed(uint64_t width, uint64_t height) {
    return width > 0 && height > 0 && width <= kMaxImageSide && height <= kMaxImageSide &&
           width * height * 4 <= kMaxImageBytes;
}

}  // namespace Platform
