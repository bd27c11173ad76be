// One frame of 2D drawing on the OpenGL backend (headless window), read back
// and checked at sample pixels.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "fixtures/GLFrame.h"
#include "fixtures/ImageWriter.h"
#include "platform/gpu/GpuSystem.h"
#include "render/DXRenderEngine.h"
#include "render/DXTexture.h"
#include "render/RenderWindowChild.h"

namespace {

// Draws one real frame of 2D shapes, a texture and text, and compares the pixels read back with
// expected colours. The drawing happens in a paint callback that engine->frame() runs, and the
// pixels are copied out at the end of that callback. Frame then keeps them as rows of four-byte
// RGBA; at() packs a pixel as 0xRRGGBB without alpha and bright() picks out text. Neither checks
// its bounds, so the test asserts the frame size before sampling.
struct Frame {
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> rgba;

    uint32_t at(int x, int y) const {
        const uint8_t* p = &rgba[(size_t(y) * width + size_t(x)) * 4];
        return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    }
    bool bright(int x, int y) const {
        const uint8_t* p = &rgba[(size_t(y) * width + size_t(x)) * 4];
        return p[0] > 100 && p[1] > 100 && p[2] > 100;
    }
};

// Compares channel by channel, so the tolerance holds for red, green and blue separately: against
// 0xFF0000 a red of 243 passes at 12 and 242 does not.
bool near(uint32_t rgb, uint32_t expected, int tolerance = 12) {
    for (int shift : {16, 8, 0}) {
        int a = int((rgb >> shift) & 0xFF), b = int((expected >> shift) & 0xFF);
        if (std::abs(a - b) > tolerance) return false;
    }
    return true;
}

}  // namespace

TEST(Draw2DFrame, ShapesTextureAndTextLandOnTheirPixels) {
    GLFrame::Painter painter;
    std::string error;
    std::unique_ptr<Render::DXRenderEngine> engine(GLFrame::overlayEngine(&painter, &error));
    ASSERT_NE(engine, nullptr) << error;
    ASSERT_NE(engine->device, nullptr);

    // A 2 x 2 texture: red, green / blue, white.
    ImageWriter::Pixels checker = ImageWriter::Pixels::filled(2, 2, 0xFFFFFFFF);
    checker.set(0, 0, 0xFFFF0000);
    checker.set(1, 0, 0xFF00FF00);
    checker.set(0, 1, 0xFF0000FF);
    std::string png = ImageWriter::png(checker);
    Render::Texture* texture = engine->createTexture();
    static_cast<Render::DXTexture*>(texture)->loadFromMemory(reinterpret_cast<const uint8_t*>(png.data()), png.size());
    ASSERT_NE(static_cast<Render::DXTexture*>(texture)->image, nullptr);

    Frame frame;
    painter.paint = [&] {
        Render::DXRenderEngine& e = *engine;
        // Black goes down first over the whole sampled area; the samples that expect 0x000000
        // depend on it.
        e.drawRect({0, 0}, {800, 400}, Color32(0xFF000000), Color32(0), nullptr, {0, 0}, {1, 1});
        e.drawRect({10, 10}, {60, 60}, Color32(0xFFFF0000), Color32(0), nullptr, {0, 0}, {1, 1});
        e.drawRect({100, 10}, {150, 60}, Color32(0), Color32(0xFF00FF00), nullptr, {0, 0}, {1, 1});
        e.drawLine({10, 100}, {200, 100}, Color32(0xFF0000FF), 6.0f);
        e.drawTriangle({300, 10}, {400, 10}, {300, 110}, Color32(0xFFFFFF00), Color32(0));
        e.drawRect({450, 10}, {550, 110}, Color32(0xFFFFFFFF), Color32(0), texture, {0, 0}, {1, 1});
        e.setClipRect(ScreenPoint(600, 10), ScreenPoint(650, 60));
        e.drawRect({580, 0}, {700, 100}, Color32(0xFFFF00FF), Color32(0), nullptr, {0, 0}, {1, 1});
        e.clearClipRect();
        e.drawText({10, 200}, {300, 240}, "Orvane 123", 24, Color32(0xFFFFFFFF), -1);
        frame.rgba = e.device->readPixels(&frame.width, &frame.height);
    };
    // paint must be set by now, since this call is what runs it and fills frame.
    engine->frame(0.02f);
    ASSERT_GE(frame.width, 800u);
    ASSERT_GE(frame.height, 400u);

    // The samples stay clear of edges. The texture covers 100 pixels with two texels, so 475 and
    // 525 hit texel centres. The triangle's slope lies on x + y = 410: (320, 30) gives 350,
    // inside, and (390, 100) gives 490, outside.
    const struct {
        int x, y;
        uint32_t rgb;
        const char* what;
    } samples[] = {
        {35, 35, 0xFF0000, "filled rectangle"},
        {125, 35, 0x000000, "inside the border"},
        {100, 100, 0x0000FF, "line"},
        {100, 110, 0x000000, "beside the line"},
        {320, 30, 0xFFFF00, "triangle"},
        {390, 100, 0x000000, "outside the triangle's slope"},
        {475, 35, 0xFF0000, "texel 0,0"},
        {525, 35, 0x00FF00, "texel 1,0"},
        {475, 85, 0x0000FF, "texel 0,1"},
        {525, 85, 0xFFFFFF, "texel 1,1"},
        {625, 35, 0xFF00FF, "inside the clip rectangle"},
        {590, 35, 0x000000, "left of the clip rectangle"},
        {660, 35, 0x000000, "right of the clip rectangle"},
    };
    for (const auto& s : samples)
        EXPECT_TRUE(near(frame.at(s.x, s.y), s.rgb)) << s.what << ": " << std::hex << frame.at(s.x, s.y);

    bool borderSeen = false;
    // A thin line may land on a neighbouring row or be blended, so five rows are searched with a
    // wider tolerance.
    for (int y = 8; y <= 12; ++y) borderSeen |= near(frame.at(125, y), 0x00FF00, 40);
    EXPECT_TRUE(borderSeen) << "top edge of the border";

    // Text: bright pixels inside its box and none around it.
    int inside = 0, outside = 0;
    // The scanned area starts at y 150, below the white texel and the other shapes, so a bright
    // pixel in it belongs to the text.
    for (int y = 150; y < 300; ++y)
        for (int x = 0; x < 400; ++x) {
            if (!frame.bright(x, y)) continue;
            (x >= 10 && x < 300 && y >= 200 && y < 240) ? ++inside : ++outside;
        }
    EXPECT_GT(inside, 50);
    EXPECT_EQ(outside, 0);

    engine->textureCache[1] = texture;  // released with the engine
}
