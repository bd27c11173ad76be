/*
 * Checks the byte layout of the saved render settings and how they are read back. fileBytes builds
 * a file image by hand, so reading is tested without relying on write, and writing is compared
 * with literal bytes. The last test joins both halves through save and load.
 */
#include <gtest/gtest.h>
#include <string>
#include "fixtures/TempDir.h"
#include "foundation/FileStream.h"
#include "render/RenderSettings.h"

namespace {

std::string fileBytes(uint32_t version) {
    std::string b;
    // Appends the low n bytes of v, lowest first: 560 is 0x230 and becomes 30 02 00 00.
    auto put = [&](uint64_t v, int n) {
        for (int i = 0; i < n; i++) b += char((v >> (8 * i)) & 0xFF);
    };
    // The field widths add up to 25: three of 4 bytes, one of 1, two of 2 and eight of 1.
    put(version, 4);
    put(2, 4);            // adapter
    put(0xFFFFFFFF, 4);   // signature -1
    put(0, 1);            // windowed
    put(1280, 2);
    put(1024, 2);
    put(8, 1);            // anisotropy
    put(4, 1);            // antialiasing
    put(1, 1);            // normal
    put(1, 1);            // shadow
    put(1, 1);            // reflection
    put(2, 1);            // objects
    put(1, 1);            // textures
    put(4, 1);            // terrain
    return b;
}

}  // namespace

TEST(RenderSettings, DefaultsWrittenAs25Bytes) {
    TempDir dir;
    RenderSettings s;
    {
        // The inner scope destroys the stream before the file is read back.
        FileStream out(String("render.cfg"), 2);
        s.write(out);
    }
    std::string bytes = dir.readFile("render.cfg");
    const unsigned char expected[25] = {0x30, 0x02, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0,
                                        255, 255, 0, 0, 0, 4, 3, 3};
    ASSERT_EQ(bytes.size(), 25u);
    EXPECT_EQ(bytes, std::string(reinterpret_cast<const char*>(expected), 25));
}

TEST(RenderSettings, ReadTakesTheFieldsAndClearsTheEffectSwitches) {
    TempDir dir;
    dir.writeFile("render.cfg", fileBytes(560));
    RenderSettings s;
    FileStream in(String("render.cfg"), 1);
    ASSERT_TRUE(s.read(in));
    EXPECT_EQ(s.adapter, 2);
    EXPECT_EQ(s.adapterSignature, -1);
    EXPECT_EQ(s.fullscreen, 0);
    EXPECT_EQ(s.width, 1280);
    EXPECT_EQ(s.height, 1024);
    EXPECT_EQ(s.anisotropy, 8);
    EXPECT_EQ(s.antialiasing, 4);
    // The file holds 1 for these three, so the zeros show that read cleared them.
    EXPECT_EQ(s.normal, 0);
    EXPECT_EQ(s.shadow, 0);
    EXPECT_EQ(s.reflection, 0);
    EXPECT_EQ(s.objects, 2);
    EXPECT_EQ(s.textures, 1);
    EXPECT_EQ(s.terrain, 4);
}

TEST(RenderSettings, OtherVersionsAndShortFilesAreRefused) {
    TempDir dir;
    struct Case {
        std::string bytes;
        // A refused version must leave the stream just past the 4 version bytes.
        int positionAfter;  // -1: not checked
    } cases[] = {
        {fileBytes(559), 4},
        {fileBytes(561), 4},
        {fileBytes(560).substr(0, 24), -1},
        {fileBytes(560).substr(0, 3), -1},
        {"", -1},
    };
    for (const Case& c : cases) {
        dir.writeFile("render.cfg", c.bytes);
        RenderSettings s;
        // Differs from the 2 stored in the file, so a partial read would show.
        s.adapter = 7;
        FileStream in(String("render.cfg"), 1);
        EXPECT_FALSE(s.read(in)) << c.bytes.size();
        if (c.positionAfter >= 0) {
            EXPECT_EQ(in.tell(), c.positionAfter);
        }
        EXPECT_EQ(s.adapter, 7);  // nothing half taken
    }
}

TEST(RenderSettings, SavedAndLoadedInTheApplicationDataFolder) {
    TempDir dir;
    RenderSettings missing;
    // Must run before save, as it expects no file yet.
    EXPECT_FALSE(missing.load());
    RenderSettings s;
    s.width = 800;
    s.height = 600;
    s.shadow = 1;
    ASSERT_TRUE(s.save());
    EXPECT_NE(std::string(RenderSettings::filePath().c_str()).find("/Orvane/render.cfg"), std::string::npos);
    RenderSettings back;
    ASSERT_TRUE(back.load());
    EXPECT_EQ(back.width, 800);
    EXPECT_EQ(back.height, 600);
    // Set to 1 before saving, but off again after loading.
    EXPECT_EQ(back.shadow, 0);
}
