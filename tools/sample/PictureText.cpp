/*
 * Lays the text out through the font, then blends each glyph into the picture by its coverage in
 * the font's atlas, one atlas texel per picture pixel.
 */
#include "tools/sample/PictureText.h"

#include <vector>

#include "platform/text/Font.h"

namespace sample {

void writeText(ImageWriter::Pixels& p, const Platform::Font* font, const std::string& text, int left, int top,
               uint32_t ink) {
    if (!font) return;
    const Platform::TextBox box{left, top, int(p.width) - 1, int(p.height) - 1};
    const std::vector<uint8_t>& atlas = font->atlas();
    for (const Platform::GlyphQuad& q : font->layout(text.data(), text.size(), box, Platform::TextAlign::Left))
        for (int y = int(q.y0); y < int(q.y1); ++y)
            for (int x = int(q.x0); x < int(q.x1); ++x) {
                // The cast truncates, so the added half rounds to the nearest texel: 63.9998 gives
                // 64, not 63.
                const uint32_t u = uint32_t(q.u0 * float(font->atlasWidth()) + float(x) - q.x0 + 0.5f);
                const uint32_t v = uint32_t(q.v0 * float(font->atlasHeight()) + float(y) - q.y0 + 0.5f);
                if (u >= font->atlasWidth() || v >= font->atlasHeight()) continue;
                const uint32_t a = atlas[size_t(v) * font->atlasWidth() + u];
                const uint32_t back = p.get(uint32_t(x), uint32_t(y));
                // Opaque from the start, so even a pixel with zero coverage loses its former
                // alpha.
                uint32_t out = 0xFF000000;
                for (int shift : {0, 8, 16}) {
                    const uint32_t c = (back >> shift) & 0xFF, i = (ink >> shift) & 0xFF;
                    // The weights sum to 255, so no channel spills into the next: coverage 128 of
                    // ink 0 over 255 gives 127.
                    out |= ((c * (255 - a) + i * a) / 255) << shift;
                }
                p.set(uint32_t(x), uint32_t(y), out);
            }
}

}  // namespace sample
