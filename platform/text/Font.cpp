/*
 * Builds a bitmap font for the 256 byte values of Windows-1252 and turns text into textured quads.
 * create asks fontconfig for a file and passes it to createFromFile, which renders the glyphs with
 * FreeType, assigns each a place in the atlas and then copies the pixels there. FreeType is
 * released before that function returns; from then on layout and lineWidth work only from the
 * stored glyph metrics and atlas size.
 */
#include "platform/text/Font.h"

#include <algorithm>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

namespace Platform {
namespace {

constexpr unsigned MAX_HEIGHT = 512;

// Code points of the bytes 0x80..0x9F; 0 where Windows-1252 has no character.
const uint16_t CP1252_HIGH[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178,
};

// Fontconfig substitutes a close match for a family that is not installed, so the file can belong
// to another family. The path string is owned by the match pattern and has to be copied before
// that pattern is destroyed.
std::string matchFontFile(const char* family) {
    if (!FcInit()) return {};
    std::string file;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(family));
    if (!pattern) return {};
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    if (match) {
        FcChar8* path = nullptr;
        if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path) file = reinterpret_cast<char*>(path);
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return file;
}

// Releases FreeType on every early return of createFromFile. The face goes first, because
// FT_Done_FreeType also destroys the faces that belong to the library.
struct FreeTypeFace {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    ~FreeTypeFace() {
        if (face) FT_Done_Face(face);
        if (library) FT_Done_FreeType(library);
    }
};

}  // namespace

// Outside 0x80..0x9F the byte equals its Unicode code point, so 0xE9 gives U+00E9, while 0x80
// reads table entry 0 and gives U+20AC.
uint32_t Font::codePoint(uint8_t byte) {
    if (byte < 0x20 || byte == 0x7F) return 0;
    if (byte >= 0x80 && byte < 0xA0) return CP1252_HIGH[byte - 0x80];
    return byte;
}

std::unique_ptr<Font> Font::create(const char* family, unsigned height) {
    if (height == 0 || height > MAX_HEIGHT) return nullptr;
    std::string file = matchFontFile(family ? family : "");
    if (file.empty()) return nullptr;
    return createFromFile(file, height);
}

std::unique_ptr<Font> Font::createFromFile(const std::string& path, unsigned height) {
    if (height == 0 || height > MAX_HEIGHT) return nullptr;
    FreeTypeFace ft;
    if (FT_Init_FreeType(&ft.library) != 0) return nullptr;
    if (FT_New_Face(ft.library, path.c_str(), 0, &ft.face) != 0) return nullptr;
    if (!FT_IS_SCALABLE(ft.face)) return nullptr;
    FT_Size_RequestRec request{};
    request.type = FT_SIZE_REQUEST_TYPE_CELL;
    // FreeType sizes are in 1/64 pixel: a height of 15 is requested as 960. The cell request
    // applies it to ascender plus descender, not to the em square.
    request.height = FT_Long(height) << 6;
    if (FT_Request_Size(ft.face, &request) != 0) return nullptr;

    std::unique_ptr<Font> font(new Font());
    font->pixelHeight = height;
    font->fontFile = path;
    font->lineAdvance = int(height);
    // Adding 32 before the shift rounds 1/64 pixels to the nearest pixel: 870 (about 13.6) becomes
    // 14. The limit keeps the baseline within the line height.
    font->ascender = std::min(int((ft.face->size->metrics.ascender + 32) >> 6), int(height));

    // Render every character, then pack the bitmaps into rows of the atlas.
    struct Bitmap {
        uint32_t width = 0, height = 0;
        std::vector<uint8_t> pixels;
    };
    std::vector<Bitmap> bitmaps(256);
    for (unsigned byte = 0; byte < 256; ++byte) {
        uint32_t cp = codePoint(uint8_t(byte));
        if (!cp) continue;
        // A character that fails to load keeps its zeroed Glyph: it draws nothing and does not
        // move the pen.
        if (FT_Load_Char(ft.face, cp, FT_LOAD_RENDER) != 0) continue;
        FT_GlyphSlot slot = ft.face->glyph;
        Glyph& g = font->glyphs[byte];
        // Set before the bitmap is checked, so a space, which has no pixels, still advances the
        // pen.
        g.advance = int((slot->advance.x + 32) >> 6);
        g.left = slot->bitmap_left;
        g.top = slot->bitmap_top;
        const FT_Bitmap& bm = slot->bitmap;
        if (bm.pixel_mode != FT_PIXEL_MODE_GRAY || bm.width == 0 || bm.rows == 0) continue;
        Bitmap& out = bitmaps[byte];
        out.width = bm.width;
        out.height = bm.rows;
        out.pixels.resize(size_t(bm.width) * bm.rows);
        for (unsigned row = 0; row < bm.rows; ++row) {
            // Source rows are pitch bytes apart, which can differ from the width; the copy is
            // packed tightly. It is needed because the next FT_Load_Char reuses the slot.
            const uint8_t* src = bm.buffer + int64_t(row) * bm.pitch;
            std::copy(src, src + bm.width, out.pixels.begin() + size_t(row) * bm.width);
        }
        g.width = bm.width;
        g.height = bm.rows;
    }

    uint32_t atlasWidth = height <= 32 ? 512 : height <= 96 ? 1024 : 2048;
    // Glyphs fill rows from left to right with an empty pixel around each, so filtering does not
    // pick up a neighbour. A 10-pixel glyph at x = 1 puts the next one at x = 12.
    uint32_t x = 1, y = 1, rowHeight = 0;
    for (unsigned byte = 0; byte < 256; ++byte) {
        Glyph& g = font->glyphs[byte];
        if (!g.width) continue;
        if (g.width + 2 > atlasWidth) {  // cannot happen for sane fonts; drop the bitmap
            g.width = g.height = 0;
            continue;
        }
        if (x + g.width + 1 > atlasWidth) {
            x = 1;
            y += rowHeight + 1;
            rowHeight = 0;
        }
        g.atlasX = x;
        g.atlasY = y;
        x += g.width + 1;
        rowHeight = std::max(rowHeight, g.height);
    }
    font->atlasW = atlasWidth;
    font->atlasH = y + rowHeight + 1;
    // The height is known only after all glyphs are placed, so the pixels are copied in a second
    // pass.
    font->coverage.assign(size_t(font->atlasW) * font->atlasH, 0);
    for (unsigned byte = 0; byte < 256; ++byte) {
        const Glyph& g = font->glyphs[byte];
        if (!g.width) continue;
        const Bitmap& bm = bitmaps[byte];
        for (uint32_t row = 0; row < g.height; ++row)
            std::copy(bm.pixels.begin() + size_t(row) * g.width, bm.pixels.begin() + size_t(row + 1) * g.width,
                      font->coverage.begin() + size_t(g.atlasY + row) * font->atlasW + g.atlasX);
    }
    return font;
}

std::vector<uint8_t> Font::atlasRGBA() const {
    std::vector<uint8_t> rgba(coverage.size() * 4, 255);
    for (size_t i = 0; i < coverage.size(); ++i) rgba[i * 4 + 3] = coverage[i];
    return rgba;
}

int Font::lineWidth(const char* text, size_t length) const {
    int width = 0;
    // Without the cast a signed char of 0x80 or above would index before the array.
    for (size_t i = 0; i < length; ++i) width += glyphs[uint8_t(text[i])].advance;
    return width;
}

std::vector<GlyphQuad> Font::layout(const char* text, size_t length, const TextBox& box, TextAlign align) const {
    std::vector<GlyphQuad> quads;
    if (box.right <= box.left || box.bottom <= box.top) return quads;
    const float clipL = float(box.left), clipT = float(box.top), clipR = float(box.right), clipB = float(box.bottom);
    const float invW = 1.0f / float(atlasW), invH = 1.0f / float(atlasH);
    int64_t lineTop = box.top;
    size_t start = 0;
    // start may equal length: empty text, or text ending in a line break, still passes through
    // once more as an empty line.
    while (start <= length && lineTop < box.bottom) {
        size_t end = start;
        while (end < length && text[end] != '\n' && text[end] != '\r') ++end;
        int width = lineWidth(text + start, end - start);
        // In a box from 0 to 100 a 30-pixel line starts at 0, 70 or 35 for left, right and centre.
        // A line wider than the box and centred starts left of it and is clipped on both sides.
        int64_t pen = align == TextAlign::Left    ? box.left
                      : align == TextAlign::Right ? int64_t(box.right) - width
                                                  : (int64_t(box.left) + box.right - width) / 2;
        int64_t baseline = lineTop + ascender;
        for (size_t i = start; i < end; ++i) {
            const Glyph& g = glyphs[uint8_t(text[i])];
            if (g.width) {
                GlyphQuad q;
                q.x0 = float(pen + g.left);
                q.y0 = float(baseline - g.top);
                q.x1 = q.x0 + float(g.width);
                q.y1 = q.y0 + float(g.height);
                q.u0 = float(g.atlasX) * invW;
                q.v0 = float(g.atlasY) * invH;
                q.u1 = float(g.atlasX + g.width) * invW;
                q.v1 = float(g.atlasY + g.height) * invH;
                // Clip to the box, moving the atlas coordinates with the edges.
                float du = (q.u1 - q.u0) / (q.x1 - q.x0), dv = (q.v1 - q.v0) / (q.y1 - q.y0);
                // du and dv are atlas units per screen pixel. A glyph starting 3 pixels left of
                // the box has x0 moved by 3 and u0 by 3 * du, so the visible part is cut, not
                // squeezed.
                if (q.x0 < clipL) { q.u0 += (clipL - q.x0) * du; q.x0 = clipL; }
                if (q.x1 > clipR) { q.u1 -= (q.x1 - clipR) * du; q.x1 = clipR; }
                if (q.y0 < clipT) { q.v0 += (clipT - q.y0) * dv; q.y0 = clipT; }
                if (q.y1 > clipB) { q.v1 -= (q.y1 - clipB) * dv; q.y1 = clipB; }
                // A glyph wholly outside the box has its edges crossed by the clipping and is
                // dropped here.
                if (q.x0 < q.x1 && q.y0 < q.y1) quads.push_back(q);
            }
            pen += g.advance;
        }
        if (end >= length) break;
        start = end + ((text[end] == '\r' && end + 1 < length && text[end + 1] == '\n') ? 2 : 1);
        lineTop += lineAdvance;
    }
    return quads;
}

}  // namespace Platform
