// Software decompression of DXT1, DXT3 and DXT5 blocks, for contexts without
// S3TC and for colour-key checks.
#include "platform/image/Image.h"

namespace Platform {
namespace {

uint16_t le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

void expand565(uint16_t c, uint8_t* rgb) {
    uint8_t r = (c >> 11) & 31, g = (c >> 5) & 63, b = c & 31;
    // Repeating the top bits in the low ones makes the range reach both ends: 31 becomes 248 | 7 =
    // 255, 16 becomes 128 | 4 = 132, and 0 stays 0.
    rgb[0] = uint8_t(r << 3 | r >> 2);
    rgb[1] = uint8_t(g << 2 | g >> 4);
    rgb[2] = uint8_t(b << 3 | b >> 2);
}

// Decodes the 8-byte colour part of a block into 16 RGBA pixels.
// threeColour allows DXT1's mode with a transparent fourth entry.
void decodeColourBlock(const uint8_t* block, bool threeColourAllowed, uint8_t out[16][4]) {
    uint16_t c0 = le16(block), c1 = le16(block + 2);
    uint8_t palette[4][4];
    expand565(c0, palette[0]);
    expand565(c1, palette[1]);
    palette[0][3] = palette[1][3] = 255;
    // The order of the two stored colours selects the mode. With 255 and 0 in a channel,
    // four-colour mode adds 170 and 85; the other mode adds the midpoint 127 and a transparent
    // black. The comparison uses the packed 16-bit values, not the expanded ones.
    if (c0 > c1 || !threeColourAllowed) {
        for (int i = 0; i < 3; ++i) {
            palette[2][i] = uint8_t((2 * palette[0][i] + palette[1][i] + 1) / 3);
            palette[3][i] = uint8_t((palette[0][i] + 2 * palette[1][i] + 1) / 3);
        }
        palette[2][3] = palette[3][3] = 255;
    } else {
        for (int i = 0; i < 3; ++i) {
            palette[2][i] = uint8_t((palette[0][i] + palette[1][i]) / 2);
            palette[3][i] = 0;
        }
        palette[2][3] = 255;
        palette[3][3] = 0;
    }
    uint32_t indices = uint32_t(block[4]) | uint32_t(block[5]) << 8 | uint32_t(block[6]) << 16 | uint32_t(block[7]) << 24;
    for (int p = 0; p < 16; ++p) {
        // Two bits per pixel, lowest first and row by row: pixel 5 uses bits 10 and 11.
        const uint8_t* c = palette[(indices >> (2 * p)) & 3];
        for (int i = 0; i < 4; ++i) out[p][i] = c[i];
    }
}

void decodeExplicitAlpha(const uint8_t* block, uint8_t out[16][4]) {
    for (int p = 0; p < 16; ++p) {
        // Even pixels use the low half of the byte, odd ones the high half. Multiplying by 17
        // spreads 0..15 over 0..255, so 8 gives 136.
        uint8_t nibble = (block[p / 2] >> ((p & 1) * 4)) & 15;
        out[p][3] = uint8_t(nibble * 17);
    }
}

void decodeInterpolatedAlpha(const uint8_t* block, uint8_t out[16][4]) {
    uint8_t a[8];
    a[0] = block[0];
    a[1] = block[1];
    // Endpoints 255 and 0 give six steps between them, the first (6 * 255 + 3) / 7 = 219. Equal or
    // rising endpoints give four steps plus fixed 0 and 255.
    if (a[0] > a[1]) {
        for (int i = 1; i < 7; ++i) a[i + 1] = uint8_t(((7 - i) * a[0] + i * a[1] + 3) / 7);
    } else {
        for (int i = 1; i < 5; ++i) a[i + 1] = uint8_t(((5 - i) * a[0] + i * a[1] + 2) / 5);
        a[6] = 0;
        a[7] = 255;
    }
    uint64_t bits = 0;
    // The 3-bit indices cross byte borders (pixel 2 uses bits 6 to 8), so all 48 bits are gathered
    // first.
    for (int i = 0; i < 6; ++i) bits |= uint64_t(block[2 + i]) << (8 * i);
    for (int p = 0; p < 16; ++p) out[p][3] = a[(bits >> (3 * p)) & 7];
}

}  // namespace

std::vector<uint8_t> decompressDXT(PixelFormat format, const uint8_t* blocks, uint32_t width, uint32_t height) {
    std::vector<uint8_t> rgba(size_t(width) * height * 4);
    // No input size is passed: the caller must supply 8 or 16 bytes for each 4x4 block, partial
    // edge blocks included.
    size_t blockBytes = format == PixelFormat::DXT1 ? 8 : 16;
    uint32_t bw = (width + 3) / 4, bh = (height + 3) / 4;
    uint8_t pixels[16][4];
    for (uint32_t by = 0; by < bh; ++by) {
        for (uint32_t bx = 0; bx < bw; ++bx, blocks += blockBytes) {
            switch (format) {
            case PixelFormat::DXT1: decodeColourBlock(blocks, true, pixels); break;
            // Colour comes first because it also writes alpha, which the alpha half then replaces.
            case PixelFormat::DXT3: decodeColourBlock(blocks + 8, false, pixels); decodeExplicitAlpha(blocks, pixels); break;
            case PixelFormat::DXT5: decodeColourBlock(blocks + 8, false, pixels); decodeInterpolatedAlpha(blocks, pixels); break;
            // Other formats return the zero-filled buffer without reading blocks.
            default: return rgba;
            }
            for (int p = 0; p < 16; ++p) {
                uint32_t x = bx * 4 + p % 4, y = by * 4 + p / 4;
                // A width of 5 takes two blocks across; columns 5 to 7 of the second are dropped
                // here.
                if (x >= width || y >= height) continue;
                uint8_t* d = &rgba[(size_t(y) * width + x) * 4];
                for (int i = 0; i < 4; ++i) d[i] = pixels[p][i];
            }
        }
    }
    return rgba;
}

}  // namespace Platform
