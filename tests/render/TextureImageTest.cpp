// Decoding of texture files into pixel levels: formats, DXT blocks, the
// colour key, mip chains and refusal of truncated or corrupt files.
#include <gtest/gtest.h>

#include "fixtures/ImageWriter.h"
#include "platform/image/Image.h"

#include <zlib.h>

using namespace Platform;
namespace IW = ImageWriter;

namespace {

// Packs the bytes R, G, B, A into 0xAARRGGBB, the form the test pictures use: FF 00 80 FF becomes
// 0xFFFF0080. It works on RGBA8 levels only, since compressed data has no four bytes per pixel.
uint32_t pixelAt(const ImageLevel& level, uint32_t x, uint32_t y) {
    const uint8_t* d = &level.data[(size_t(y) * level.width + x) * 4];
    return uint32_t(d[3]) << 24 | uint32_t(d[0]) << 16 | uint32_t(d[1]) << 8 | d[2];
}

bool decode(const std::string& bytes, Image& out) {
    return decodeImage(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), out);
}

// 5 x 3 with a different opaque colour in each pixel.
IW::Pixels sample() {
    IW::Pixels p = IW::Pixels::filled(5, 3, 0xFF000000);
    // No channel overflows into the next: the last pixel (4, 2) has 200, 200 and 120, that is
    // 0xFFC8C878. Five pixels of three bytes make 15, so BMP rows need padding to 16, which a
    // square picture of 4 x 4 would not show.
    for (uint32_t y = 0; y < 3; ++y)
        for (uint32_t x = 0; x < 5; ++x) p.set(x, y, 0xFF000000 | (x * 50) << 16 | (y * 100) << 8 | (x + y) * 20);
    return p;
}

struct Format {
    const char* name;
    std::string bytes;
};

std::vector<Format> sampleFiles() {
    // These formats keep each pixel exactly, so the results can be compared for equality. JPEG
    // does not and is added just where the pixels do not matter.
    IW::Pixels p = sample();
    return {{"bmp", IW::bmp24(p)},
            {"tga", IW::tga32(p, false)},
            {"tga-rle", IW::tga32(p, true)},
            {"png", IW::png(p)},
            {"ppm", IW::ppm(p)},
            {"dds-argb", IW::ddsARGB(p)}};
}

}  // namespace

TEST(TextureImage, EveryFormatDecodesSizeAndPixels) {
    IW::Pixels p = sample();
    for (const Format& f : sampleFiles()) {
        SCOPED_TRACE(f.name);
        Image image;
        // Stops here on failure, because the lines below read the first level.
        ASSERT_TRUE(decode(f.bytes, image));
        EXPECT_EQ(image.format, PixelFormat::RGBA8);
        ASSERT_EQ(image.width(), 5u);
        ASSERT_EQ(image.height(), 3u);
        for (uint32_t y = 0; y < 3; ++y)
            for (uint32_t x = 0; x < 5; ++x) EXPECT_EQ(pixelAt(image.levels[0], x, y), p.get(x, y)) << x << "," << y;
    }
}

TEST(TextureImage, EveryTruncationAndCorruptionIsRefused) {
    std::vector<Format> files = sampleFiles();
    files.push_back({"jpeg", IW::jpeg(sample(), 90)});
    files.push_back({"dxt1", IW::dds(IW::DXT::DXT1, 8, 4, {IW::dxt1Solid(0xF800) + IW::dxt1Solid(0x07E0)})});
    for (const Format& f : files) {
        // Tries each shorter length from 0 up to one byte less than the whole file. Even the loss
        // of the last byte must be refused, and a refused file must leave no half-filled image
        // behind.
        for (size_t n = 0; n < f.bytes.size(); ++n) {
            Image image;
            EXPECT_FALSE(decode(f.bytes.substr(0, n), image)) << f.name << " cut to " << n;
            EXPECT_TRUE(image.empty());
        }
    }

    std::string png = IW::png(sample());
    std::string flippedPixel = png;
    // A PNG ends with the 12 bytes of IEND, and before them the 4-byte checksum of IDAT, so 30
    // bytes from the end is still pixel data.
    flippedPixel[png.size() - 30] ^= 0x40;  // inside IDAT: checksum no longer matches
    std::string ddsWrongHeader = IW::ddsARGB(sample());
    // Byte 4 starts the header size, which is 124 in a DDS file.
    ddsWrongHeader[4] = 100;
    std::string ddsUnknownCode = IW::dds(IW::DXT::DXT1, 4, 4, {IW::dxt1Solid(0)});
    // Byte 84 is the first letter of the format code, so "DXT1" becomes "QXT1".
    ddsUnknownCode[84] = 'Q';
    std::string bmpBadDepth = IW::bmp24(sample());
    // Bytes 28 and 29 hold the bits per pixel, and BMP knows no depth of 7.
    bmpBadDepth[28] = 7;
    std::string bmpHugeSize = IW::bmp24(sample());
    bmpHugeSize[22] = char(0x7F);  // height of millions of rows in a tiny file
    // The short PNM promises 2 x 2 x 3 = 12 bytes and brings nine. The huge one brings all its
    // 16385 bytes, so nothing but its width can be the reason to refuse it. Strings with zero
    // bytes inside are given their length, as they would otherwise end at the first zero.
    const std::pair<const char*, std::string> corrupt[] = {
        {"png checksum", flippedPixel},
        {"dds header size", ddsWrongHeader},
        {"dds four-cc", ddsUnknownCode},
        {"bmp depth", bmpBadDepth},
        {"bmp height", bmpHugeSize},
        {"text", "This is not an image at all, just some words."},
        {"zeros", std::string(64, '\0')},
        {"pnm without rows", "P555"},  // once decoded as 55 x 0
        {"pnm zero height", "P6 4 0 255\n"},
        {"pnm short", "P6 2 2 255\nabcdefghi"},
        {"pnm huge", "P5 16385 1 255\n" + std::string(16385, 'x')},
        // Huffman tables whose counts sum past 256 (once written past the table).
        {"jpeg huffman counts", std::string("\xFF\xD8\xFF\xC4\xFF\xFF\x00\xFF\xFF", 9)},
        {"jpeg huffman counts whole",
         std::string("\xFF\xD8\xFF\xC4\x00\x13\x00", 7) + std::string(16, '\xFF') + "\xFF\xDA\xFF\xD9"},
    };
    for (const auto& c : corrupt) {
        Image image;
        EXPECT_FALSE(decode(c.second, image)) << c.first;
    }
}

TEST(TextureImage, JpegDecodesCloseToItsPixels) {
    // JPEG loses detail, but a single flat colour survives with a small error, hence the tolerance
    // of 3. The format has no alpha, so the decoder must supply 255.
    IW::Pixels p = IW::Pixels::filled(16, 8, 0xFF3080C0);
    Image image;
    ASSERT_TRUE(decode(IW::jpeg(p, 95), image));
    ASSERT_EQ(image.width(), 16u);
    ASSERT_EQ(image.height(), 8u);
    const uint8_t* d = image.levels[0].data.data();
    EXPECT_NEAR(d[0], 0x30, 3);
    EXPECT_NEAR(d[1], 0x80, 3);
    EXPECT_NEAR(d[2], 0xC0, 3);
    EXPECT_EQ(d[3], 255);
}

TEST(TextureImage, PnmGreyAndSixteenBitSamples) {
    Image image;
    ASSERT_TRUE(decode(std::string("P5 2 1 255\n\x10\xF0", 13), image));
    // A grey sample is copied to red, green and blue, and the pixel is opaque.
    EXPECT_EQ(pixelAt(image.levels[0], 0, 0), 0xFF101010u);
    EXPECT_EQ(pixelAt(image.levels[0], 1, 0), 0xFFF0F0F0u);
    // 16-bit samples (once converted past the end of stb_image's buffer),
    // with a comment in the header; samples above the maximum are clamped.
    ASSERT_TRUE(decode(std::string("P6 # two\n2 1 510\n\x01\xFE\x00\x00\x00\xFF\xFF\xFF\x00\x00\x00\x00", 30),
                       image));
    // A maximum above 255 means two bytes per sample, high byte first. 0x01FE is 510, the maximum,
    // and gives 255; 0x00FF is 255, half of it, and gives 127.5, rounded to 0x80. In the second
    // pixel 0xFFFF is above 510 and is clamped to 255.
    EXPECT_EQ(pixelAt(image.levels[0], 0, 0), 0xFFFF0080u);
    EXPECT_EQ(pixelAt(image.levels[0], 1, 0), 0xFFFF0000u);
}

// Sizes are refused from the header, before anything is decoded.
TEST(TextureImage, PicturesBeyondTheSizeBoundsAreRefused) {
    std::string png = IW::png(IW::Pixels::filled(2, 2, 0xFF000000));
    std::string wide = png;
    wide[16] = 0x00, wide[17] = 0x00, wide[18] = 0x50, wide[19] = 0x00;  // 20480 wide
    // The checksum covers the chunk name and its 13 data bytes, 17 from offset 12, and is stored
    // after them at 29, high byte first. It is made to match the new width, so that a wrong
    // checksum cannot be what refuses the file.
    const uint32_t crc = uint32_t(crc32(0, reinterpret_cast<const Bytef*>(wide.data() + 12), 17));
    for (int i = 0; i < 4; ++i) wide[29 + i] = char(crc >> (24 - 8 * i));
    std::string jpg = IW::jpeg(IW::Pixels::filled(8, 8, 0xFF000000), 90);
    size_t sof = jpg.find("\xFF\xC0");
    // Without the frame header the writes below would land at a meaningless place.
    ASSERT_NE(sof, std::string::npos);
    std::string tall = jpg;
    // After the marker come two bytes of length and one of precision, then the height with its
    // high byte first.
    tall[sof + 5] = char(0x7F), tall[sof + 6] = char(0xFF);  // height 32767
    std::string tga = IW::tga32(IW::Pixels::filled(2, 2, 0xFF000000), false);
    tga[12] = char(0xFF), tga[13] = char(0xFF);  // 65535 wide
    for (const auto& c : {std::make_pair("png", wide), std::make_pair("jpeg", tall), std::make_pair("tga", tga)}) {
        Image image;
        EXPECT_FALSE(decode(c.second, image)) << c.first;
        EXPECT_TRUE(image.empty());
    }
}

TEST(TextureImage, DXTBlocksDecodeToTheirPalettes) {
    // Four-colour DXT1 (c0 > c1): red, blue and the thirds between them.
    std::string four = IW::dxt1Block(0xF800, 0x001F, 0xE4);  // pixels 0..3 take indices 0, 1, 2, 3
    auto rgba = decompressDXT(PixelFormat::DXT1, reinterpret_cast<const uint8_t*>(four.data()), 4, 4);
    // 0xF800 is pure red and 0x001F pure blue in 5-6-5 bits. Index 2 is two thirds red and one
    // third blue, 170 and 85 or 0xAA and 0x55; index 3 is the other way round.
    const uint32_t fourColours[] = {0xFFFF0000, 0xFF0000FF, 0xFFAA0055, 0xFF5500AA};
    for (int i = 0; i < 4; ++i) {
        const uint8_t* d = &rgba[i * 4];
        EXPECT_EQ(uint32_t(d[3]) << 24 | uint32_t(d[0]) << 16 | uint32_t(d[1]) << 8 | d[2], fourColours[i]) << i;
    }
    // Three-colour DXT1 (c0 <= c1): index 2 is the midpoint, index 3 transparent black.
    std::string three = IW::dxt1Block(0x001F, 0xF800, 0xE4);
    rgba = decompressDXT(PixelFormat::DXT1, reinterpret_cast<const uint8_t*>(three.data()), 4, 4);
    // (255 + 0) / 2 is 127.5, and the midpoint is rounded down.
    EXPECT_EQ(rgba[2 * 4 + 0], 127);
    EXPECT_EQ(rgba[2 * 4 + 2], 127);
    EXPECT_EQ(rgba[2 * 4 + 3], 255);
    EXPECT_EQ(rgba[3 * 4 + 3], 0);
    EXPECT_EQ(rgba[3 * 4 + 0], 0);

    // DXT3: explicit 4-bit alpha; DXT5: alpha interpolated between 255 and 0.
    std::string dxt3 = std::string("\x0F\xF0", 2) + std::string(6, '\0') + IW::dxt1Solid(0xFFFF);
    // Each byte holds two pixels, the low half first: 0x0F gives 15 and 0, 0xF0 gives 0 and 15.
    // Four bits widen to eight by 15 * 17 = 255.
    rgba = decompressDXT(PixelFormat::DXT3, reinterpret_cast<const uint8_t*>(dxt3.data()), 4, 4);
    EXPECT_EQ(rgba[0 * 4 + 3], 255);
    EXPECT_EQ(rgba[1 * 4 + 3], 0);
    EXPECT_EQ(rgba[2 * 4 + 3], 0);
    EXPECT_EQ(rgba[3 * 4 + 3], 255);
    EXPECT_EQ(rgba[0], 255);
    // Alpha indices 0, 2 and 7 for the first three pixels.
    std::string dxt5 = std::string("\xFF\x00", 2) + std::string("\xD0\x01\x00\x00\x00\x00", 6) + IW::dxt1Solid(0);
    // Indices take three bits each from the lowest up, so 0xD0 0x01 reads as 0, 2 and 7, the last
    // one crossing into the second byte. With 255 above 0 there are six steps between: index 2 is
    // 6 * 255 / 7 = 218.6, so 219, and index 7 is 255 / 7 = 36.4, so 36.
    rgba = decompressDXT(PixelFormat::DXT5, reinterpret_cast<const uint8_t*>(dxt5.data()), 4, 4);
    EXPECT_EQ(rgba[0 * 4 + 3], 255);
    EXPECT_EQ(rgba[1 * 4 + 3], 219);
    EXPECT_EQ(rgba[2 * 4 + 3], 36);
}

TEST(TextureImage, ColourKeyMakesOnlyOpaqueMagentaTransparent) {
    IW::Pixels p = IW::Pixels::filled(4, 4, 0xFF00FF00);
    p.set(1, 1, 0xFFFF00FF);
    // Has the key's colour but half its alpha. The comparison includes alpha, so this pixel must
    // come through unchanged.
    p.set(2, 2, 0x80FF00FF);
    for (const Format& f : {Format{"png", IW::png(p)}, Format{"tga", IW::tga32(p, false)}}) {
        SCOPED_TRACE(f.name);
        Image image;
        ASSERT_TRUE(loadTextureImage(reinterpret_cast<const uint8_t*>(f.bytes.data()), f.bytes.size(), true,
                                     0xFFFF00FF, image));
        // A keyed pixel loses its colour as well as its alpha, so no magenta is left to bleed into
        // its neighbours when the texture is filtered.
        EXPECT_EQ(pixelAt(image.levels[0], 1, 1), 0u);
        EXPECT_EQ(pixelAt(image.levels[0], 2, 2), 0x80FF00FFu);
        EXPECT_EQ(pixelAt(image.levels[0], 0, 0), 0xFF00FF00u);
    }
}

TEST(TextureImage, CompressedImagesStayCompressedUnlessKeyedOrUnsupported) {
    // The key is opaque magenta in each case; allowCompressed says whether DXT data may be passed
    // on as it is.
    auto load = [](const std::string& bytes, bool allowCompressed, Image& out) {
        return loadTextureImage(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), allowCompressed,
                                0xFFFF00FF, out);
    };
    // 8 x 8 with its whole chain (8, 4, 2, 1): one block per level from 4 x 4 down.
    std::string block = IW::dxt1Solid(0xF800);
    std::string red = IW::dds(IW::DXT::DXT1, 8, 8, {block + block + block + block, block, block, block});
    Image image;
    ASSERT_TRUE(load(red, true, image));
    EXPECT_EQ(image.format, PixelFormat::DXT1);
    EXPECT_EQ(image.levels.size(), 4u);

    ASSERT_TRUE(load(red, false, image));
    EXPECT_EQ(image.format, PixelFormat::RGBA8);
    // The whole chain is decoded, down to the 1 x 1 level, not just the first picture.
    EXPECT_EQ(pixelAt(image.levels[3], 0, 0), 0xFFFF0000u);

    // 0xF81F is magenta. The lowest two index bits are 0 and the other pairs are 1, so the first
    // pixel is magenta and the rest are black. A keyed pixel needs its alpha changed, so the image
    // must come back as RGBA8 although compressed data was allowed.
    std::string magenta = IW::dds(IW::DXT::DXT1, 4, 4, {IW::dxt1Block(0xF81F, 0x0000, 0x55555554)});
    ASSERT_TRUE(load(magenta, true, image));
    EXPECT_EQ(image.format, PixelFormat::RGBA8);
    EXPECT_EQ(pixelAt(image.levels[0], 0, 0), 0u);
    EXPECT_EQ(pixelAt(image.levels[0], 3, 0), 0xFF000000u);

    // A single level is completed to the full chain.
    std::string single = IW::dds(IW::DXT::DXT1, 8, 4, {IW::dxt1Solid(0x07E0) + IW::dxt1Solid(0x07E0)});
    ASSERT_TRUE(load(single, true, image));
    // 8 x 4 halves to 4 x 2, 2 x 1 and 1 x 1; a side that has reached 1 stays there. The last
    // level is read as plain pixels below, so completing the chain means decoding.
    ASSERT_EQ(image.levels.size(), 4u);
    EXPECT_EQ(image.levels[3].width, 1u);
    EXPECT_EQ(image.levels[3].height, 1u);
    EXPECT_EQ(pixelAt(image.levels[3], 0, 0), 0xFF00FF00u);
}

TEST(TextureImage, MipChainAveragesDownToOnePixel) {
    IW::Pixels p = IW::Pixels::filled(5, 3, 0xFF000000);
    p.set(0, 0, 0xFFFFFFFF);
    p.set(1, 0, 0xFFFFFFFF);
    std::string bytes = IW::png(p);
    Image image;
    ASSERT_TRUE(loadTextureImage(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), true, 0xFFFF00FF, image));
    // Odd sides are halved and rounded down: 5 x 3, 2 x 1, 1 x 1. The first pixel of the second
    // level averages two white and two black ones, 510 / 4 = 127.5, rounded to 0x80.
    ASSERT_EQ(image.levels.size(), 3u);
    EXPECT_EQ(image.levels[1].width, 2u);
    EXPECT_EQ(image.levels[1].height, 1u);
    EXPECT_EQ(pixelAt(image.levels[1], 0, 0), 0xFF808080u);  // two white of four
    EXPECT_EQ(pixelAt(image.levels[1], 1, 0), 0xFF000000u);
    EXPECT_EQ(image.levels[2].width, 1u);
}
