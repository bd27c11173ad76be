// Textures on the device: plain images, the two-image container, mip chains,
// compressed uploads and the load messages.
#include <gtest/gtest.h>

#include "fixtures/ImageWriter.h"
#include "fixtures/TempDir.h"
#include "platform/gpu/RecordingDevice.h"
#include "foundation/FileKey.h"
#include "render/DXTexture.h"

namespace IW = ImageWriter;

namespace {

// gtest builds a new fixture for each test, so the device and the calls it has recorded are not
// shared between tests. The count of four uploads below depends on that.
struct TextureTest : ::testing::Test {
    gpu::RecordingDevice device{64, 64};

    // Loads the bytes into a new texture; returns what was printed.
    std::string load(Render::DXTexture& texture, const std::string& bytes) {
        // Only one stdout capture can be active at a time, so this helper must not be called
        // between another CaptureStdout and its GetCapturedStdout.
        testing::internal::CaptureStdout();
        texture.loadFromMemory(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        return testing::internal::GetCapturedStdout();
    }
};

const std::string colourImage = IW::png(IW::Pixels::filled(8, 4, 0xFF336699));
// The 2x2 size differs from the 8x4 colour image, so a test can tell which of the two a texture
// took its size from.
const std::string normalImage = IW::tga32(IW::Pixels::filled(2, 2, 0xFF8080FF), false);

}  // namespace

TEST_F(TextureTest, PlainImageGetsItsSizeAndAFullMipChain) {
    Render::DXTexture texture(nullptr, &device);
    EXPECT_EQ(load(texture, colourImage), "");
    ASSERT_NE(texture.image, nullptr);
    EXPECT_EQ(texture.secondImage, nullptr);
    EXPECT_FALSE(texture.hasSecondImage);
    EXPECT_EQ(texture.width, 8);
    EXPECT_EQ(texture.height, 4);
    EXPECT_EQ(texture.key, 0u);

    const gpu::RecordedCall* created = device.last("createTexture");
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->ints[2], 4);  // 8x4, 4x2, 2x1, 1x1
    EXPECT_EQ(gpu::Format(created->ints[4]), gpu::Format::A8B8G8R8);
    EXPECT_EQ(device.count("uploadTexture"), 4u);
    auto* uploaded = static_cast<gpu::RecordingTexture*>(texture.image);
    ASSERT_EQ(uploaded->levelData.size(), 4u);
    // The last level is one pixel, and averaging a uniform image leaves its colour as it was. The
    // bytes therefore show the channel order: 0xFF336699 arrives as 33, 66, 99 and then the alpha
    // FF.
    EXPECT_EQ(uploaded->levelData[3], (std::vector<uint8_t>{0x33, 0x66, 0x99, 0xFF}));
}

TEST_F(TextureTest, ContainerCarriesTwoImages) {
    Render::DXTexture texture(nullptr, &device);
    EXPECT_EQ(load(texture, IW::container(colourImage, normalImage)), "");
    ASSERT_NE(texture.image, nullptr);
    ASSERT_NE(texture.secondImage, nullptr);
    EXPECT_TRUE(texture.hasSecondImage);
    // The texture's own size is that of the first image, 8x4, and not the 2x2 of the second.
    EXPECT_EQ(texture.width, 8);
    EXPECT_EQ(texture.height, 4);
    EXPECT_EQ(texture.secondImage->width(), 2u);
}

TEST_F(TextureTest, BrokenFilesEndInTheLoadErrorWithNothingLoaded) {
    std::string whole = IW::container(colourImage, normalImage);
    // The oversized values wrap in 32 bits: 0xFFFFFFFF + 1 is 0, so a bounds check on a 32-bit sum
    // of the two sizes would accept them.
    std::vector<std::pair<std::string, std::string>> cases = {
        {"sizes past the end", IW::container(colourImage, normalImage, uint32_t(colourImage.size()), 0xFFFFFFF0u)},
        {"first size past the end", IW::container(colourImage, normalImage, 0xFFFFFFFFu, 1)},
        {"magic alone", whole.substr(0, 4)},
        {"half a header", whole.substr(0, 9)},
        {"empty", ""},
        {"not an image", "definitely not an image"},
        {"picture without pixels", "P555"},
    };
    // Tries the lengths 12, 19, 26 and so on. The uncut container is left out because it loads
    // without an error.
    for (size_t n = 12; n < whole.size(); n += 7) cases.push_back({"container cut to " + std::to_string(n), whole.substr(0, n)});
    for (const auto& c : cases) {
        Render::DXTexture texture(nullptr, &device);
        EXPECT_EQ(load(texture, c.second), "Texture load error\n") << c.first;
        EXPECT_EQ(texture.image, nullptr) << c.first;
        EXPECT_EQ(texture.width, 0) << c.first;
        EXPECT_EQ(texture.height, 0) << c.first;
    }
}

TEST_F(TextureTest, ContainerWithABrokenFirstImageKeepsTheSecond) {
    Render::DXTexture texture(nullptr, &device);
    // The error message does not mean that nothing was loaded: the second image is kept even
    // though the first one failed.
    EXPECT_EQ(load(texture, IW::container("garbage!", normalImage)), "Texture load error\n");
    EXPECT_EQ(texture.image, nullptr);
    EXPECT_NE(texture.secondImage, nullptr);
}

TEST_F(TextureTest, ImageStartingWithTheMagicIsTakenForAContainer) {
    // A TGA whose first four bytes happen to read 43 71 E8 07.
    std::string tga = normalImage;
    // The magic is decisive even for data that was a readable picture before these four bytes were
    // replaced.
    tga[0] = 0x43;
    tga[1] = 0x71;
    tga[2] = char(0xE8);
    tga[3] = 0x07;
    Render::DXTexture texture(nullptr, &device);
    EXPECT_EQ(load(texture, tga), "Texture load error\n");
    EXPECT_EQ(texture.image, nullptr);
}

TEST_F(TextureTest, DXTUploadsCompressedOnlyWhereTheDeviceTakesIt) {
    std::string block = IW::dxt1Solid(0x07E0);
    // The levels are 4x4, 2x2 and 1x1. DXT1 stores whole 4x4 blocks, so even the smaller levels
    // take one full block each.
    std::string dds = IW::dds(IW::DXT::DXT1, 4, 4, {block, block, block});
    for (bool compressed : {true, false}) {
        // Has to be set before the load, which picks the format from it. Without support the
        // blocks are expanded to A8B8G8R8, still with three levels.
        device.deviceCaps.compressedTextures = compressed;
        Render::DXTexture texture(nullptr, &device);
        EXPECT_EQ(load(texture, dds), "");
        ASSERT_NE(texture.image, nullptr);
        EXPECT_EQ(texture.image->format(), compressed ? gpu::Format::DXT1 : gpu::Format::A8B8G8R8);
        EXPECT_EQ(texture.image->levelCount(), 3u);
    }
}

TEST_F(TextureTest, MissingFileIsReported) {
    TempDir dir;
    Render::DXTexture texture(nullptr, &device);
    testing::internal::CaptureStdout();
    texture.load(0x1234567887654321ull);
    // The 64-bit key is printed as two halves of eight hex digits, the high half first.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Texture not found 12345678 87654321\n");
    EXPECT_EQ(texture.image, nullptr);
    EXPECT_EQ(texture.key, 0u);
}

TEST_F(TextureTest, MissingFileOfAKnownNameIsNamedOnce) {
    TempDir dir;
    Render::DXTexture first(nullptr, &device), second(nullptr, &device);
    // The spelling of the name is part of the hash, so changing a letter here gives another key
    // and another message.
    const FileKey key = hashPackFile("Global", "/Textures/Shedule.png");
    testing::internal::CaptureStdout();
    first.load(key);
    // A different texture object asks for the same key and prints nothing, so what was already
    // reported is remembered outside the texture.
    second.load(key);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Texture not found 1dff06ae f0a56666 (Global::Textures/Shedule.png)\n");
}
