/*
 * Decodes BMP and TGA files into one RGBA8 level. decodeWithStb hands data starting with BM to
 * bmpIsWhole and all other data to tgaIsWhole, which compare the pixel data promised by the header
 * with the bytes present. Only data that passes reaches stb_image, and the size the library
 * reports is checked both before and after the load. The implementation of the library is compiled
 * here too, cut down to these two formats.
 */
#include "platform/image/StbImage.h"

#include <cstring>

#include "platform/image/ImageLimits.h"

#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_STDIO
#define STBI_NO_FAILURE_STRINGS
#define STBI_ONLY_BMP
#define STBI_ONLY_TGA
// Has to change together with kMaxImageSide, or the library and imageSizeAllowed would refuse
// different sizes.
#define STBI_MAX_DIMENSIONS 16384  // kMaxImageSide
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#endif
#include <stb/stb_image.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace Platform {
namespace {

uint16_t le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t le32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

bool bmpIsWhole(const uint8_t* data, size_t size) {
    // Covers the 14-byte file header and the shortest info header of 12 bytes, so the reads below
    // stay inside the data.
    if (size < 26) return false;
    uint32_t offBits = le32(data + 10);
    uint32_t headerSize = le32(data + 14);
    int64_t width, height;
    unsigned bpp;
    uint32_t compression = 0;
    if (headerSize == 12) {
        width = int16_t(le16(data + 18));
        height = int16_t(le16(data + 20));
        bpp = le16(data + 24);
    } else {
        if (headerSize < 40 || size < 14 + size_t(headerSize)) return false;
        width = int32_t(le32(data + 18));
        height = int32_t(le32(data + 22));
        bpp = le16(data + 28);
        compression = le32(data + 30);
    }
    // A negative height marks rows stored from the top down, so only its magnitude counts.
    // INT32_MIN has no positive counterpart as a 32-bit int.
    if (width <= 0 || height == 0 || height == INT32_MIN) return false;
    if (height < 0) height = -height;
    if (!imageSizeAllowed(uint64_t(width), uint64_t(height))) return false;
    // Pixels may not start inside the headers, and the upper bound keeps size - offBits below from
    // wrapping.
    if (offBits < 14 + headerSize || offBits > size) return false;
    // The stride arithmetic below holds only for plain rows of fixed length, so run-length coded
    // files are refused.
    if (compression != 0 && compression != 3 && compression != 6) return false;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return false;
    // Rows are padded to 4 bytes: 3 pixels of 24 bits are 72 bits, rounded up to 96, so 12 bytes.
    uint64_t stride = (uint64_t(width) * bpp + 31) / 32 * 4;
    return stride * uint64_t(height) <= size - offBits;
}

bool tgaIsWhole(const uint8_t* data, size_t size) {
    if (size < 18) return false;
    uint8_t idLength = data[0], mapType = data[1], type = data[2];
    uint16_t mapLength = le16(data + 5);
    uint8_t mapEntryBits = data[7];
    uint16_t width = le16(data + 12), height = le16(data + 14);
    uint8_t bpp = data[16];
    if (mapType > 1 || !imageSizeAllowed(width, height)) return false;
    if (type != 1 && type != 2 && type != 3 && type != 9 && type != 10 && type != 11) return false;
    // Pixels of these types are indices into the colour map and mean nothing without one.
    if ((type == 1 || type == 9) && mapType != 1) return false;
    if (bpp != 8 && bpp != 15 && bpp != 16 && bpp != 24 && bpp != 32) return false;
    size_t pos = 18 + size_t(idLength);
    // Map entries take whole bytes: 256 entries of 15 bits occupy 512 bytes.
    if (mapType == 1) pos += size_t(mapLength) * ((mapEntryBits + 7) / 8);
    if (pos > size) return false;
    size_t pixelBytes = (bpp + 7) / 8;
    uint64_t pixels = uint64_t(width) * height;
    // Types below 9 store raw pixels, so one product settles it. The others are run-length coded
    // and have to be walked packet by packet.
    if (type < 9) return pixels * pixelBytes <= size - pos;
    uint64_t done = 0;
    while (done < pixels) {
        if (pos >= size) return false;
        uint8_t header = data[pos++];
        // The low seven bits hold the count less one, the high bit marks a run that stores its
        // pixel once. With 3-byte pixels, 0x83 means 4 pixels in 3 bytes and 0x03 means 4 pixels
        // in 12.
        unsigned count = (header & 0x7F) + 1;
        size_t bytes = (header & 0x80) ? pixelBytes : count * pixelBytes;
        if (bytes > size - pos) return false;
        pos += bytes;
        done += count;
    }
    return true;
}

}  // namespace

bool decodeWithStb(const uint8_t* data, size_t size, Image& out) {
    out.levels.clear();
    // The library takes the length as an int, so larger data could not be passed on.
    if (!data || size < 4 || size > 0x7FFFFFFF) return false;
    bool ok;
    if (data[0] == 'B' && data[1] == 'M') ok = bmpIsWhole(data, size);
    else ok = tgaIsWhole(data, size);
    if (!ok) return false;

    // The size stb will decode must be the one checked above.
    int width = 0, height = 0, channels = 0;
    if (!stbi_info_from_memory(data, int(size), &width, &height, &channels) || !imageSizeAllowed(width, height))
        return false;
    // The 4 asks for RGBA whatever the file holds. channels still receives the file's own count,
    // so the copy below must not use it.
    stbi_uc* pixels = stbi_load_from_memory(data, int(size), &width, &height, &channels, 4);
    if (!pixels) return false;
    if (!imageSizeAllowed(width, height)) {
        stbi_image_free(pixels);
        return false;
    }
    ImageLevel level;
    level.width = uint32_t(width);
    level.height = uint32_t(height);
    level.data.assign(pixels, pixels + size_t(width) * height * 4);
    stbi_image_free(pixels);
    out.format = PixelFormat::RGBA8;
    out.levels.push_back(std::move(level));
    return true;
}

}  // namespace Platform
