#include "platform/image/PngImage.h"

#include <png.h>
#include <zlib.h>

#include <cstring>

#include "platform/image/ImageLimits.h"

namespace Platform {
namespace {

uint32_t be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]); }

// Every chunk lies inside the file with a matching checksum, up to IEND;
// libpng itself stops after the pixel data and would take a file cut short
// after it.
bool pngIsWhole(const uint8_t* data, size_t size) {
    size_t pos = 8;
    while (size - pos >= 12) {
        uint32_t length = be32(data + pos);
        if (length > size - pos - 12) return false;
        const uint8_t* type = data + pos + 4;
        if (uint32_t(crc32(0, type, uInt(length + 4))) != be32(type + 4 + length)) return false;
        pos += 12 + length;
        if (std::memcmp(type, "IEND", 4) == 0) return true;
    }
    return false;
}

}  // namespace

bool isPNG(const uint8_t* data, size_t size) { return size >= 8 && png_sig_cmp(data, 0, 8) == 0; }

bool decodePNG(const uint8_t* data, size_t size, Image& out) {
    out.levels.clear();
    if (!isPNG(data, size) || !pngIsWhole(data, size)) return false;
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, data, size)) return false;
    if (!imageSizeAllowed(png.width, png.height)) {
        png_image_free(&png);
        return false;
    }
    png.format = PNG_FORMAT_RGBA;
    ImageLevel level;
    level.width = png.width;
    level.height = png.height;
    level.data.resize(size_t(png.width) * png.height * 4);
    // Truncated data and bad checksums of the pixel chunks are errors.
    if (!png_image_finish_read(&png, nullptr, level.data.data(), 0, nullptr)) {
        png_image_free(&png);
        return false;
    }
    out.format = PixelFormat::RGBA8;
    out.levels.push_back(std::move(level));
    return true;
}

}  // namespace Platform
