/*
 * Checks the packed byte colour and the float colour, and the conversions between them. Packed
 * values hold alpha in the top byte, then red, green and blue. The last test sends bytes through
 * float and back, which must lose nothing.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "foundation/Color.h"
#include "foundation/Color32.h"

TEST(ColorTest, Color32UnpacksAndPacksArgb) {
    Color32 c(0x80FF0000u);
    EXPECT_EQ(c.a, 128);
    EXPECT_EQ(c.r, 255);
    EXPECT_EQ(c.g, 0);
    EXPECT_EQ(c.b, 0);
    EXPECT_EQ(c.toARGB(), 0x80FF0000u);
    EXPECT_EQ(Color32(0x12345678u).toARGB(), 0x12345678u);
    Color32 d(0x01020304u);
    EXPECT_EQ(d.r, 2);
    EXPECT_EQ(d.g, 3);
    EXPECT_EQ(d.b, 4);
    EXPECT_EQ(d.a, 1);
}

TEST(ColorTest, AlphaScaleAppliesOnlyInsideUnitRange) {
    struct Case {
        float scale;
        // A scale from 0 to 1 multiplies alpha and truncates: 0.5 * 255 = 127.5 becomes 127.
        // Outside that range, or for NaN, alpha stays as it was.
        int alpha;
    } cases[] = {{0.5f, 127}, {1.5f, 255}, {-0.5f, 255}, {0.0f, 0}, {1.0f, 255}, {NAN, 255}};
    for (const auto& c : cases) {
        Color32 col(0xFF102030u, c.scale);
        EXPECT_EQ(col.a, c.alpha) << c.scale;
        EXPECT_EQ(col.toARGB() & 0xFFFFFFu, 0x102030u);
    }
}

TEST(ColorTest, FloatColourClampsAndRoundsWhenPacked) {
    EXPECT_EQ(Color(0xFF000000u).toARGB(), 0xFF000000u);
    // Packing rounds where the alpha scale truncates: 127.5 becomes 128, or 0x80. 1.2 clamps to
    // 0xFF and -0.1 to 0.
    EXPECT_EQ(Color(0.5f, 1.2f, -0.1f, 1.0f).toARGB(), 0xFF80FF00u);
    Color unpacked(0x80FF4000u);
    EXPECT_FLOAT_EQ(unpacked.a, 128.0f / 255.0f);
    EXPECT_FLOAT_EQ(unpacked.g, 64.0f / 255.0f);
    Color32 fromFloat(Color(0.5f, 1.2f, -0.1f, 1.0f));
    EXPECT_EQ(fromFloat.toARGB(), 0xFF80FF00u);
}

TEST(ColorTest, BytesSurviveRoundTripThroughFloat) {
    for (int v = 0; v < 256; ++v) {
        Color32 c(uint32_t(v) << 24 | uint32_t(255 - v) << 16 | uint32_t(v ^ 0x5A) << 8 | uint32_t(v / 2));
        Color32 back{Color(c)};
        EXPECT_EQ(back.toARGB(), c.toARGB()) << v;
        EXPECT_EQ(Color(c).toARGB(), c.toARGB()) << v;
    }
}
