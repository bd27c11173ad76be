/*
 * Turns an image file held in memory into levels ready for use as a texture. loadTextureImage runs
 * the steps in order: decodeImage picks a decoder from the leading bytes, decompress unpacks DXT
 * levels where that is needed, applyColourKey clears the keyed pixels and completeMipChain adds
 * the smaller levels. The steps after decoding change the same Image in place. Its format says how
 * the bytes of every level are to be read, so format and level data have to change together.
 */
#include "platform/image/Image.h"

#include "platform/image/DDSImage.h"
#include "platform/image/ImageLimits.h"
#include "platform/image/JpegImage.h"
#include "platform/image/PngImage.h"
#include "platform/image/PnmImage.h"
#include "platform/image/StbImage.h"

#include <algorithm>

namespace Platform {

size_t levelByteSize(PixelFormat format, uint32_t width, uint32_t height) {
    // Sides round up to whole 4x4 blocks: a 5x3 DXT1 level takes 2 * 1 blocks of 8 bytes, 16 in
    // all.
    size_t blocks = size_t((width + 3) / 4) * ((height + 3) / 4);
    switch (format) {
    case PixelFormat::DXT1: return blocks * 8;
    case PixelFormat::DXT3:
    case PixelFormat::DXT5: return blocks * 16;
    default: return size_t(width) * height * 4;
    }
}

unsigned fullMipCount(uint32_t width, uint32_t height) {
    unsigned count = 1;
    // Each side halves, rounding down, and waits at 1 for the other: 5x2, 2x1, 1x1 gives 3.
    while (width > 1 || height > 1) {
        width = width > 1 ? width / 2 : 1;
        height = height > 1 ? height / 2 : 1;
        ++count;
    }
    return count;
}

bool decodeImage(const uint8_t* data, size_t size, Image& out) {
    out.levels.clear();
    if (!data || size == 0) return false;
    bool ok;
    // The stb decoder has to come last, because TGA has no signature at its start to test for.
    if (isDDS(data, size)) ok = decodeDDS(data, size, out);
    else if (isPNG(data, size)) ok = decodePNG(data, size, out);
    else if (isJPEG(data, size)) ok = decodeJPEG(data, size, out);
    else if (isPNM(data, size)) ok = decodePNM(data, size, out);
    else ok = decodeWithStb(data, size, out);
    // A picture without pixels is no picture.
    if (ok && !hasPixels(out)) ok = false;
    if (!ok) out.levels.clear();
    return ok;
}

bool hasPixels(const Image& image) {
    if (image.empty()) return false;
    // The sizes must match exactly, since halve later indexes the data by width and height alone.
    for (const ImageLevel& level : image.levels)
        if (!imageSizeAllowed(level.width, level.height) ||
            level.data.size() != levelByteSize(image.format, level.width, level.height))
            return false;
    return true;
}

void decompress(Image& image) {
    if (!image.compressed()) return;
    for (ImageLevel& level : image.levels)
        level.data = decompressDXT(image.format, level.data.data(), level.width, level.height);
    // Set last: each decompressDXT call above still needs the block format.
    image.format = PixelFormat::RGBA8;
}

static void keyToRGBA(uint32_t key, uint8_t rgba[4]) {
    // The key 0xFF0080C0 becomes the bytes 00, 80, C0, FF, in the order the pixels are stored.
    rgba[0] = uint8_t(key >> 16);
    rgba[1] = uint8_t(key >> 8);
    rgba[2] = uint8_t(key);
    rgba[3] = uint8_t(key >> 24);
}

static bool matches(const uint8_t* p, const uint8_t* k) { return p[0] == k[0] && p[1] == k[1] && p[2] == k[2] && p[3] == k[3]; }

bool applyColourKey(Image& image, uint32_t key) {
    // DXT bytes are block codes rather than pixels, so comparing them with a key would mean
    // nothing.
    if (image.compressed()) return false;
    uint8_t k[4];
    keyToRGBA(key, k);
    bool changed = false;
    for (ImageLevel& level : image.levels) {
        for (size_t i = 0; i + 3 < level.data.size(); i += 4) {
            uint8_t* p = &level.data[i];
            // Alpha takes part in the match: the key 0xFF000000 leaves a black pixel with alpha
            // 254 alone.
            if (matches(p, k)) {
                p[0] = p[1] = p[2] = p[3] = 0;
                changed = true;
            }
        }
    }
    return changed;
}

bool containsColour(const Image& image, uint32_t key) {
    uint8_t k[4];
    keyToRGBA(key, k);
    for (const ImageLevel& level : image.levels) {
        std::vector<uint8_t> decoded;
        // Points at the level itself or at the unpacked copy, which lives for one turn of the
        // loop; the image stays as it is.
        const std::vector<uint8_t>* pixels = &level.data;
        if (image.compressed()) {
            decoded = decompressDXT(image.format, level.data.data(), level.width, level.height);
            pixels = &decoded;
        }
        for (size_t i = 0; i + 3 < pixels->size(); i += 4)
            if (matches(&(*pixels)[i], k)) return true;
    }
    return false;
}

// Each target pixel averages the 2x2 source pixels above it (clamped at odd edges).
static ImageLevel halve(const ImageLevel& src) {
    ImageLevel dst;
    dst.width = src.width > 1 ? src.width / 2 : 1;
    dst.height = src.height > 1 ? src.height / 2 : 1;
    dst.data.resize(size_t(dst.width) * dst.height * 4);
    for (uint32_t y = 0; y < dst.height; ++y) {
        // The clamp acts only on a side of 1, whose single row then counts twice. An odd side
        // above 1 loses its last row or column: 3 columns give one pixel made from columns 0 and
        // 1.
        uint32_t y0 = std::min(2 * y, src.height - 1), y1 = std::min(2 * y + 1, src.height - 1);
        for (uint32_t x = 0; x < dst.width; ++x) {
            uint32_t x0 = std::min(2 * x, src.width - 1), x1 = std::min(2 * x + 1, src.width - 1);
            const uint8_t* a = &src.data[(size_t(y0) * src.width + x0) * 4];
            const uint8_t* b = &src.data[(size_t(y0) * src.width + x1) * 4];
            const uint8_t* c = &src.data[(size_t(y1) * src.width + x0) * 4];
            const uint8_t* d = &src.data[(size_t(y1) * src.width + x1) * 4];
            uint8_t* o = &dst.data[(size_t(y) * dst.width + x) * 4];
            // Adding 2 rounds to nearest: 1, 1, 2, 2 sum to 6 and give 8 / 4 = 2, where plain
            // division would give 1.
            for (int i = 0; i < 4; ++i) o[i] = uint8_t((a[i] + b[i] + c[i] + d[i] + 2) / 4);
        }
    }
    return dst;
}

void completeMipChain(Image& image) {
    if (!hasPixels(image)) return;
    unsigned full = fullMipCount(image.width(), image.height());
    // A full chain returns before decompress, so DXT data survives only when its file carried
    // every level. Levels beyond the 1x1 one are cut off.
    if (image.levels.size() >= full) {
        image.levels.resize(full);
        return;
    }
    decompress(image);
    while (image.levels.size() < full) image.levels.push_back(halve(image.levels.back()));
}

bool loadTextureImage(const uint8_t* data, size_t size, bool allowCompressed, uint32_t colourKey, Image& out) {
    if (!decodeImage(data, size, out)) return false;
    // Must precede applyColourKey, which leaves DXT data untouched. Keying in turn precedes
    // completeMipChain, so that added levels average the cleared pixels and not the key colour.
    if (out.compressed() && (!allowCompressed || containsColour(out, colourKey))) decompress(out);
    applyColourKey(out, colourKey);
    completeMipChain(out);
    return true;
}

}  // namespace Platform
