#pragma once
// A font of one pixel height: the glyphs of every Windows-1252 character
// rendered once into an 8-bit coverage atlas, and the layout of text boxes
// (alignment, line breaks, clipping to the box) as quads into that atlas.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Platform {

enum class TextAlign { Left, Centre, Right };

struct TextBox {
    int32_t left, top, right, bottom;
};

// One glyph on screen: pixel corners and atlas coordinates (0..1).
struct GlyphQuad {
    float x0, y0, x1, y1;
    float u0, v0, u1, v1;
};

class Font {
public:
    // The face that fontconfig picks for family ("Arial" resolves to Liberation
    // Sans), scaled so a line (ascent + descent) is height pixels. Null when no
    // font file can be found or opened, or height is 0.
    static std::unique_ptr<Font> create(const char* family, unsigned height);
    // The same from a font file.
    static std::unique_ptr<Font> createFromFile(const std::string& path, unsigned height);

    unsigned height() const { return pixelHeight; }
    int lineHeight() const { return lineAdvance; }
    int ascent() const { return ascender; }
    const std::string& file() const { return fontFile; }

    uint32_t atlasWidth() const { return atlasW; }
    uint32_t atlasHeight() const { return atlasH; }
    const std::vector<uint8_t>& atlas() const { return coverage; }
    // The atlas as R, G, B, A bytes: white with the coverage as alpha.
    std::vector<uint8_t> atlasRGBA() const;

    // Advance in pixels of one byte; 0 for control bytes and bytes without a character.
    int advance(uint8_t byte) const { return glyphs[byte].advance; }
    // Width in pixels of a run of bytes (one line, no breaks).
    int lineWidth(const char* text, size_t length) const;

    // Lays out the bytes in the box: lines break at CR LF, LF or CR; each line
    // is aligned on its own; the first line's top is the box's top; nothing is
    // wrapped; every quad is clipped to the box and empty quads are dropped.
    std::vector<GlyphQuad> layout(const char* text, size_t length, const TextBox& box, TextAlign align) const;

    // Unicode code point of a Windows-1252 byte; 0 for bytes without a character.
    static uint32_t codePoint(uint8_t byte);

private:
    struct Glyph {
        int advance = 0;
        int left = 0, top = 0;          // bitmap offset from the pen position on the baseline
        uint32_t width = 0, height = 0;  // bitmap size
        uint32_t atlasX = 0, atlasY = 0;
    };

    Font() = default;

    unsigned pixelHeight = 0;
    int lineAdvance = 0;
    int ascender = 0;
    std::string fontFile;
    Glyph glyphs[256];
    uint32_t atlasW = 0, atlasH = 0;
    std::vector<uint8_t> coverage;
};

}  // namespace Platform
