#include "platform/image/StbImage.h"

#include <array>
#include <cstring>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_STDIO
#define STBI_NO_FAILURE_STRINGS
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_ONLY_BMP
#define STBI_ONLY_TGA
#define STBI_ONLY_PNM
#define STBI_MAX_DIMENSIONS 16384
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
uint32_t be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]); }

uint32_t crc32(const uint8_t* data, size_t size) {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) c = table[(c ^ data[i]) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

const uint8_t PNG_SIGNATURE[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

// Every chunk must lie inside the file with a matching CRC, up to IEND.
bool pngIsWhole(const uint8_t* data, size_t size) {
    size_t pos = 8;
    while (size - pos >= 12) {
        uint32_t length = be32(data + pos);
        if (length > size - pos - 12) return false;
        const uint8_t* type = data + pos + 4;
        if (crc32(type, length + 4) != be32(type + 4 + length)) return false;
        pos += 12 + length;
        if (std::memcmp(type, "IEND", 4) == 0) return true;
    }
    return false;
}

// A complete JPEG has its end-of-image marker after the first scan.
bool jpegIsWhole(const uint8_t* data, size_t size) {
    size_t i = 2;
    while (i + 1 < size && !(data[i] == 0xFF && data[i + 1] == 0xDA)) ++i;
    for (i += 2; i + 1 < size; ++i)
        if (data[i] == 0xFF && data[i + 1] == 0xD9) return true;
    return false;
}

bool bmpIsWhole(const uint8_t* data, size_t size) {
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
    if (width <= 0 || height == 0 || height == INT32_MIN) return false;
    if (height < 0) height = -height;
    if (offBits < 14 + headerSize || offBits > size) return false;
    if (compression != 0 && compression != 3 && compression != 6) return false;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return false;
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
    if (mapType > 1 || width == 0 || height == 0) return false;
    if (type != 1 && type != 2 && type != 3 && type != 9 && type != 10 && type != 11) return false;
    if ((type == 1 || type == 9) && mapType != 1) return false;
    if (bpp != 8 && bpp != 15 && bpp != 16 && bpp != 24 && bpp != 32) return false;
    size_t pos = 18 + size_t(idLength);
    if (mapType == 1) pos += size_t(mapLength) * ((mapEntryBits + 7) / 8);
    if (pos > size) return false;
    size_t pixelBytes = (bpp + 7) / 8;
    uint64_t pixels = uint64_t(width) * height;
    if (type < 9) return pixels * pixelBytes <= size - pos;
    uint64_t done = 0;
    while (done < pixels) {
        if (pos >= size) return false;
        uint8_t header = data[pos++];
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
    if (!data || size < 4 || size > 0x7FFFFFFF) return false;
    bool ok;
    if (size >= 8 && std::memcmp(data, PNG_SIGNATURE, 8) == 0) ok = pngIsWhole(data, size);
    else if (data[0] == 0xFF && data[1] == 0xD8) ok = jpegIsWhole(data, size);
    else if (data[0] == 'B' && data[1] == 'M') ok = bmpIsWhole(data, size);
    else if (data[0] == 'P' && (data[1] == '5' || data[1] == '6')) ok = true;  // stb checks the pixel count itself
    else ok = tgaIsWhole(data, size);
    if (!ok) return false;

    int width = 0, height = 0, channels = 0;
    stbi_uc* pixels = stbi_load_from_memory(data, int(size), &width, &height, &channels, 4);
    if (!pixels) return false;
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
