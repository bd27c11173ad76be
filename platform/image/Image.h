#pragma once
// Decoded texture images: the pixel data of every level of one 2D image,
// either as 8-bit RGBA (bytes R, G, B, A per pixel) or as DXT blocks.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace Platform {

enum class PixelFormat { RGBA8, DXT1, DXT3, DXT5 };

struct ImageLevel {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> data;
};

struct Image {
    PixelFormat format = PixelFormat::RGBA8;
    std::vector<ImageLevel> levels;  // levels[0] is the full-size image

    bool empty() const { return levels.empty(); }
    uint32_t width() const { return levels.empty() ? 0 : levels[0].width; }
    uint32_t height() const { return levels.empty() ? 0 : levels[0].height; }
    bool compressed() const { return format != PixelFormat::RGBA8; }
};

// Bytes of one level of the given format and size (DXT: whole 4x4 blocks).
size_t levelByteSize(PixelFormat format, uint32_t width, uint32_t height);

// Number of levels of a full chain down to 1x1.
unsigned fullMipCount(uint32_t width, uint32_t height);

// Decodes an image file held in memory: DDS (DXT1, DXT3, DXT5 and uncompressed
// layouts, with the mip levels it carries), PNG (libpng), JPEG (libjpeg-turbo),
// binary PNM (our own), BMP and TGA (stb_image). Returns false for anything unreadable,
// truncated, corrupt, oversized or without pixels; out is then empty.
bool decodeImage(const uint8_t* data, size_t size, Image& out);

// True when the image has a level and every level holds all of its pixels.
bool hasPixels(const Image& image);

// Decompresses one DXT level into RGBA8.
std::vector<uint8_t> decompressDXT(PixelFormat format, const uint8_t* blocks, uint32_t width, uint32_t height);

// Turns every level of a compressed image into RGBA8.
void decompress(Image& image);

// Makes every opaque pixel whose colour is key (0xAARRGGBB) transparent black.
// Returns true when a pixel was changed. RGBA8 images only.
bool applyColourKey(Image& image, uint32_t key);

// True when a decoded pixel of the image equals key (any format).
bool containsColour(const Image& image, uint32_t key);

// Adds box-filtered levels until the chain reaches 1x1. Compressed images
// whose chain is short are decompressed first.
void completeMipChain(Image& image);

// Everything a texture load does to a file: decode, colour key, full mip
// chain. A compressed image stays compressed only when allowCompressed is set
// and no pixel matches the key.
bool loadTextureImage(const uint8_t* data, size_t size, bool allowCompressed, uint32_t colourKey, Image& out);

}  // namespace Platform
