/*
 * Turns a DDS file in memory into an Image with one entry per mip level. decodeDDS checks the
 * header, then takes one of two paths: compressed blocks are copied as they are, while
 * mask-described pixels are converted to RGBA8 through Mask. Both paths walk the levels from
 * largest to smallest with a running offset. The result is built in a local image and moved to out
 * at the end, so a failed decode leaves out without levels.
 */
#include "platform/image/DDSImage.h"

#include "platform/image/ImageLimits.h"

#include <cstring>

namespace Platform {
namespace {

constexpr uint32_t DDS_MAGIC = 0x20534444;  // "DDS "
constexpr uint32_t HEADER_SIZE = 124;
constexpr uint32_t PIXELFORMAT_SIZE = 32;

constexpr uint32_t DDPF_ALPHAPIXELS = 0x1;
constexpr uint32_t DDPF_ALPHA = 0x2;
constexpr uint32_t DDPF_FOURCC = 0x4;
constexpr uint32_t DDPF_RGB = 0x40;
constexpr uint32_t DDPF_LUMINANCE = 0x20000;
constexpr uint32_t DDSCAPS2_VOLUME = 0x200000;
constexpr uint32_t DDSD_MIPMAPCOUNT = 0x20000;

constexpr uint32_t fourCC(char a, char b, char c, char d) {
    // The first character lands in the lowest byte, matching le32 on the file's bytes. The uint8_t
    // casts keep a negative char from spreading its sign into the higher bytes.
    return uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16 | uint32_t(uint8_t(d)) << 24;
}

uint32_t le32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

struct Mask {
    uint32_t mask = 0;
    unsigned shift = 0;
    unsigned bits = 0;

    explicit Mask(uint32_t m) : mask(m) {
        // Without this return a zero mask would never end the search for its lowest set bit. bits
        // stays 0, which marks the channel as absent.
        if (!m) return;
        while (!((m >> shift) & 1)) ++shift;
        while (shift + bits < 32 && ((m >> (shift + bits)) & 1)) ++bits;
    }
    // Channel value scaled to 0..255; absent channels give fallback.
    uint8_t extract(uint32_t pixel, uint8_t fallback) const {
        if (!bits) return fallback;
        uint32_t v = (pixel & mask) >> shift;
        uint32_t max = bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1;
        // Wide channels keep their top 8 bits; narrow ones are scaled with rounding. For mask
        // 0xF800, shift is 11 and bits is 5, so a value of 16 gives (16 * 255 + 15) / 31 = 132 and
        // 31 gives 255.
        if (bits >= 8) return uint8_t(v >> (bits - 8));
        return uint8_t((v * 255 + max / 2) / max);
    }
};

}  // namespace

bool isDDS(const uint8_t* data, size_t size) { return size >= 4 && le32(data) == DDS_MAGIC; }

bool decodeDDS(const uint8_t* data, size_t size, Image& out) {
    out.levels.clear();
    // Ensures 128 bytes are present, which covers all the header reads below.
    if (!isDDS(data, size) || size < 4 + HEADER_SIZE) return false;
    const uint8_t* h = data + 4;
    if (le32(h) != HEADER_SIZE) return false;
    uint32_t flags = le32(h + 4);
    uint32_t height = le32(h + 8);
    uint32_t width = le32(h + 12);
    uint32_t mipCount = (flags & DDSD_MIPMAPCOUNT) ? le32(h + 24) : 1;
    const uint8_t* pf = h + 72;
    if (le32(pf) != PIXELFORMAT_SIZE) return false;
    uint32_t pfFlags = le32(pf + 4);
    uint32_t pfFourCC = le32(pf + 8);
    uint32_t bitCount = le32(pf + 12);
    uint32_t caps2 = le32(h + 108);
    if (caps2 & DDSCAPS2_VOLUME) return false;
    // Also bounds the pixels a compressed image decompresses to.
    if (!imageSizeAllowed(width, height)) return false;
    if (mipCount == 0) mipCount = 1;
    unsigned maxLevels = fullMipCount(width, height);
    // Keeps a huge count in the file from driving the loops below.
    if (mipCount > maxLevels) mipCount = maxLevels;

    size_t offset = 4 + HEADER_SIZE;
    if (pfFlags & DDPF_FOURCC) {
        PixelFormat format;
        if (pfFourCC == fourCC('D', 'X', 'T', '1')) format = PixelFormat::DXT1;
        else if (pfFourCC == fourCC('D', 'X', 'T', '3')) format = PixelFormat::DXT3;
        else if (pfFourCC == fourCC('D', 'X', 'T', '5')) format = PixelFormat::DXT5;
        else return false;
        Image image;
        image.format = format;
        uint32_t w = width, hgt = height;
        for (uint32_t i = 0; i < mipCount; ++i) {
            size_t bytes = levelByteSize(format, w, hgt);
            // offset starts within size and grows only by amounts checked here, so the subtraction
            // cannot wrap. One truncated level fails the whole decode.
            if (bytes > size - offset) return false;
            ImageLevel level;
            level.width = w;
            level.height = hgt;
            level.data.assign(data + offset, data + offset + bytes);
            image.levels.push_back(std::move(level));
            offset += bytes;
            // Each side halves but stops at 1, so 8x2 is followed by 4x1, 2x1 and 1x1.
            w = w > 1 ? w / 2 : 1;
            hgt = hgt > 1 ? hgt / 2 : 1;
        }
        out = std::move(image);
        return true;
    }

    if (!(pfFlags & (DDPF_RGB | DDPF_LUMINANCE | DDPF_ALPHA))) return false;
    if (bitCount != 8 && bitCount != 16 && bitCount != 24 && bitCount != 32) return false;
    Mask red(le32(pf + 16)), green(le32(pf + 20)), blue(le32(pf + 24));
    // Without an alpha flag the mask is 0, so extract falls back to 255 and the pixels come out
    // opaque.
    Mask alpha((pfFlags & (DDPF_ALPHAPIXELS | DDPF_ALPHA)) ? le32(pf + 28) : 0);
    bool luminance = (pfFlags & DDPF_LUMINANCE) != 0;
    bool alphaOnly = (pfFlags & DDPF_ALPHA) && !(pfFlags & (DDPF_RGB | DDPF_LUMINANCE));
    unsigned bytesPerPixel = bitCount / 8;

    Image image;
    image.format = PixelFormat::RGBA8;
    uint32_t w = width, hgt = height;
    for (uint32_t i = 0; i < mipCount; ++i) {
        size_t bytes = size_t(w) * hgt * bytesPerPixel;
        // Rows are taken as tightly packed. Checking before the resize limits each level's
        // allocation to four times its bytes in the file, reached at 8 bits per pixel.
        if (bytes > size - offset) return false;
        ImageLevel level;
        level.width = w;
        level.height = hgt;
        level.data.resize(size_t(w) * hgt * 4);
        const uint8_t* src = data + offset;
        uint8_t* dst = level.data.data();
        for (size_t p = 0; p < size_t(w) * hgt; ++p, src += bytesPerPixel, dst += 4) {
            uint32_t pixel = 0;
            // Pixels are little-endian: the 24-bit bytes 10 20 30 (hex) become 0x302010, so a red
            // mask of 0xFF0000 picks 0x30.
            for (unsigned b = 0; b < bytesPerPixel; ++b) pixel |= uint32_t(src[b]) << (8 * b);
            if (alphaOnly) {
                dst[0] = dst[1] = dst[2] = 0;
            } else if (luminance) {
                // Luminance files describe their grey channel with the red mask.
                dst[0] = dst[1] = dst[2] = red.extract(pixel, 0);
            } else {
                dst[0] = red.extract(pixel, 0);
                dst[1] = green.extract(pixel, 0);
                dst[2] = blue.extract(pixel, 0);
            }
            dst[3] = alpha.extract(pixel, 255);
        }
        image.levels.push_back(std::move(level));
        offset += bytes;
        w = w > 1 ? w / 2 : 1;
        hgt = hgt > 1 ? hgt / 2 : 1;
    }
    out = std::move(image);
    return true;
}

}  // namespace Platform
