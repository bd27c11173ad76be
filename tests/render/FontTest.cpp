// The text layer: the face behind "Arial", Windows-1252 bytes, alignment,
// line breaks and clipping to the box.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/text/Font.h"

using namespace Platform;

namespace {

// The length goes in beside the pointer, so the text is laid out as counted bytes. Quads come back
// in text order, which lets the tests below pick a glyph by its index.
std::vector<GlyphQuad> lay(const Font& font, const std::string& text, TextBox box, TextAlign align) {
    return font.layout(text.data(), text.size(), box, align);
}

// Built at the first call and kept until the process ends, so the reference stays valid across
// tests. The first test asserts that the same create call succeeds before it uses this one.
const Font& arial16() {
    static std::unique_ptr<Font> font = Font::create("Arial", 16);
    return *font;
}

}  // namespace

TEST(Font, ArialResolvesToAScalableFaceOfTheAskedLineHeight) {
    ASSERT_NE(Font::create("Arial", 16), nullptr);
    // The asked name is "Arial", but the face comes from a Liberation file.
    EXPECT_NE(arial16().file().find("Liberation"), std::string::npos) << arial16().file();
    EXPECT_EQ(arial16().lineHeight(), 16);
    EXPECT_GT(arial16().ascent(), 8);
    EXPECT_LE(arial16().ascent(), 16);

    // A line height of 0 and a missing file both give a null pointer, not an exception.
    EXPECT_EQ(Font::create("Arial", 0), nullptr);
    EXPECT_EQ(Font::createFromFile("/no/such/font.ttf", 16), nullptr);
}

TEST(Font, BytesAreWindows1252Characters) {
    // 0x80 and 0x9F lie in the range where Windows-1252 differs from Latin-1, while 0xE9 is the
    // same in both. 0x81 is unassigned and 0x0A and 0x7F are control codes, so they give 0.
    const struct {
        uint8_t byte;
        uint32_t codePoint;
    } cases[] = {{'A', 'A'}, {0x80, 0x20AC}, {0x9F, 0x0178}, {0xE9, 0xE9}, {0x81, 0}, {0x0A, 0}, {0x7F, 0}};
    for (const auto& c : cases) EXPECT_EQ(Font::codePoint(c.byte), c.codePoint) << int(c.byte);
    EXPECT_GT(arial16().advance(0x80), 0);  // the euro sign has a glyph
    EXPECT_GT(arial16().advance(0xE9), 0);
    EXPECT_EQ(arial16().advance(0x81), 0);
}

TEST(Font, AlignmentPlacesEachLineInTheBox) {
    const Font& font = arial16();
    // The corners are left, top, right and bottom, so this box is 200 wide and 100 high.
    TextBox box{100, 50, 300, 150};
    int width = font.lineWidth("Hello", 5);
    auto left = lay(font, "Hello", box, TextAlign::Left);
    auto right = lay(font, "Hello", box, TextAlign::Right);
    auto centre = lay(font, "Hello", box, TextAlign::Centre);
    ASSERT_EQ(left.size(), 5u);
    ASSERT_EQ(right.size(), 5u);
    ASSERT_EQ(centre.size(), 5u);
    // Comparing the same glyph in both layouts cancels its side bearing and leaves the shift of
    // the line: 300 - 100 - width.
    EXPECT_FLOAT_EQ(right[0].x0 - left[0].x0, float(200 - width));
    // The division is on integers, so the line starts on a whole pixel: a width of 35 gives 365 /
    // 2 = 182, a shift of 82 and not 82.5.
    EXPECT_FLOAT_EQ(centre[0].x0 - left[0].x0, float((100 + 300 - width) / 2 - 100));
    EXPECT_GE(left[0].x0, 100.0f);
    EXPECT_LE(right[4].x1, 300.0f);
    for (const GlyphQuad& q : left) {
        EXPECT_GE(q.y0, 50.0f);
        EXPECT_LE(q.y1, 50.0f + 16.0f);
    }

    // Each line is aligned on its own: the short second line starts further right.
    auto twoLines = lay(font, "Hello\nH", box, TextAlign::Right);
    // The line break makes no quad of its own, so index 5 is the H of the second line.
    ASSERT_EQ(twoLines.size(), 6u);
    auto lone = lay(font, "H", box, TextAlign::Right);
    ASSERT_EQ(lone.size(), 1u);
    EXPECT_FLOAT_EQ(twoLines[5].x0, lone[0].x0);
    EXPECT_FLOAT_EQ(twoLines[5].y0, lone[0].y0 + 16.0f);
}

TEST(Font, LineBreaksStartNewLinesAndNothingWraps) {
    const Font& font = arial16();
    // The box is far larger than the text, so clipping can't change a quad here.
    TextBox box{0, 0, 1000, 1000};
    auto one = lay(font, "H", box, TextAlign::Left);
    ASSERT_EQ(one.size(), 1u);
    // CR LF must count as one break; as two it would put the second H 32 pixels down and not 16.
    for (const char* text : {"H\nH", "H\r\nH", "H\rH"}) {
        auto two = lay(font, text, box, TextAlign::Left);
        ASSERT_EQ(two.size(), 2u) << text;
        EXPECT_FLOAT_EQ(two[1].y0, one[0].y0 + 16.0f) << text;
        EXPECT_FLOAT_EQ(two[1].x0, one[0].x0) << text;
    }
    // The empty line adds no quad but still takes its height: two breaks of 16 make 32.
    auto blankLine = lay(font, "H\n\nH", box, TextAlign::Left);
    ASSERT_EQ(blankLine.size(), 2u);
    EXPECT_FLOAT_EQ(blankLine[1].y0, one[0].y0 + 32.0f);

    // A long line stays one line.
    std::string longLine(200, 'W');
    auto quads = lay(font, longLine, TextBox{0, 0, 100, 100}, TextAlign::Left);
    for (const GlyphQuad& q : quads) EXPECT_LT(q.y1, 17.0f);
}

TEST(Font, QuadsAreClippedToTheBox) {
    const Font& font = arial16();
    // The box is 30 by 12 pixels and a line is 16 high, so both right and bottom edges cut.
    TextBox box{10, 10, 40, 22};  // narrower than the text and shorter than a line
    auto quads = lay(font, "WWWWWW\nWWW", box, TextAlign::Left);
    ASSERT_FALSE(quads.empty());
    bool cutGlyph = false;
    for (const GlyphQuad& q : quads) {
        EXPECT_GE(q.x0, 10.0f);
        EXPECT_LE(q.x1, 40.0f);
        EXPECT_GE(q.y0, 10.0f);
        EXPECT_LE(q.y1, 22.0f);
        EXPECT_LT(q.u0, q.u1);
        EXPECT_LT(q.v0, q.v1);
        if (q.y1 == 22.0f) cutGlyph = true;
    }
    EXPECT_TRUE(cutGlyph);
    // The cut glyph keeps the atlas scale: texels per pixel equal those of an uncut one.
    auto whole = lay(font, "W", TextBox{0, 0, 100, 100}, TextAlign::Left);
    float fullScale = (whole[0].v1 - whole[0].v0) / (whole[0].y1 - whole[0].y0);
    EXPECT_NEAR((quads[0].v1 - quads[0].v0) / (quads[0].y1 - quads[0].y0), fullScale, 1e-6f);

    // A box of no width, or one whose right edge lies left of its left edge, gives no quads.
    EXPECT_TRUE(lay(font, "Hello", TextBox{50, 50, 50, 80}, TextAlign::Left).empty());
    EXPECT_TRUE(lay(font, "Hello", TextBox{50, 50, 10, 80}, TextAlign::Left).empty());
}

TEST(Font, AtlasHoldsCoverageOfEveryGlyph) {
    const Font& font = arial16();
    auto quads = lay(font, "A", TextBox{0, 0, 100, 100}, TextAlign::Left);
    ASSERT_EQ(quads.size(), 1u);
    // Texture coordinates are fractions of the atlas. The 0.5 rounds to the nearest texel, because
    // the cast alone would turn 12.9999 into 12.
    uint32_t x0 = uint32_t(quads[0].u0 * font.atlasWidth() + 0.5f), x1 = uint32_t(quads[0].u1 * font.atlasWidth() + 0.5f);
    uint32_t y0 = uint32_t(quads[0].v0 * font.atlasHeight() + 0.5f), y1 = uint32_t(quads[0].v1 * font.atlasHeight() + 0.5f);
    unsigned covered = 0;
    for (uint32_t y = y0; y < y1; ++y)
        for (uint32_t x = x0; x < x1; ++x) covered += font.atlas()[size_t(y) * font.atlasWidth() + x] > 128;
    EXPECT_GT(covered, 10u);
    std::vector<uint8_t> rgba = font.atlasRGBA();
    ASSERT_EQ(rgba.size(), font.atlas().size() * 4);
    // This texel lies three in from the glyph's corner. In RGBA the colour is white and the
    // coverage goes to alpha, the fourth byte.
    size_t i = size_t(y0 + 3) * font.atlasWidth() + x0 + 3;
    EXPECT_EQ(rgba[i * 4], 255);
    EXPECT_EQ(rgba[i * 4 + 3], font.atlas()[i]);
}
