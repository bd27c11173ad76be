// 2D drawing on the recording device: what reaches the device for lines,
// rectangles, triangles, the clip rectangle and text.
#include <algorithm>
#include <gtest/gtest.h>

#include <cstring>

#include "fixtures/ImageWriter.h"
#include "platform/gpu/RecordingDevice.h"
#include "platform/text/Font.h"
#include "render/DXRenderEngine.h"
#include "render/DXTexture.h"

using gpu::RecordedCall;

namespace {

// Checks the device calls that 2D drawing produces, without any real rendering. The fixture builds
// a headless engine on a recording device and clears the setup calls; the tests then draw and read
// back primitive type, count, stride and vertices from the recorded drawPrimitiveUP calls. V
// mirrors the 24-byte vertex: three position floats, a 32-bit colour and two texture coordinates.
// Its field order and size have to match what the engine sends, because verticesOf() copies the
// raw bytes over it.
struct V {
    float x, y, z;
    uint32_t colour;
    float u, v;
};

// An empty call gives an empty vector, and memcpy avoids reading the byte buffer through a
// misaligned V pointer.
std::vector<V> verticesOf(const RecordedCall* call) {
    std::vector<V> out(call->bytes.size() / sizeof(V));
    if (!out.empty()) std::memcpy(out.data(), call->bytes.data(), out.size() * sizeof(V));
    return out;
}

struct Draw2DTest : ::testing::Test {
    RenderSettings settings;
    // Handed to createHeadless and never deleted by the fixture.
    gpu::RecordingDevice* device = new gpu::RecordingDevice(800, 600);
    std::unique_ptr<Render::DXRenderEngine> engine;

    void SetUp() override {
        settings.fullscreen = 0;
        settings.width = 800;
        settings.height = 600;
        engine.reset(Render::DXRenderEngine::createHeadless(&settings, device));
        device->clearCalls();
    }
    std::vector<const RecordedCall*> draws() const { return device->all("drawPrimitiveUP"); }
};

void expectVertex(const V& v, float x, float y, uint32_t colour) {
    EXPECT_FLOAT_EQ(v.x, x);
    EXPECT_FLOAT_EQ(v.y, y);
    EXPECT_FLOAT_EQ(v.z, 0.0f);
    EXPECT_EQ(v.colour, colour);
}

}  // namespace

TEST_F(Draw2DTest, ColourZeroMeansNotDrawnForFillsAndBorders) {
    // The whole 32-bit value decides, not alpha alone, and fill and border each cost one draw call
    // when present. Triangles follow the same table as rectangles.
    const struct {
        uint32_t fill, border;
        size_t draws;
    } cases[] = {{0, 0, 0}, {0xFF102030, 0, 1}, {0, 0xFF405060, 1}, {0xFF102030, 0xFF405060, 2},
                 {0x00FF0000, 0, 1}};  // alpha 0 but other bytes set: still drawn
    for (const auto& c : cases) {
        device->clearCalls();
        engine->drawRect({1, 2}, {3, 4}, Color32(c.fill), Color32(c.border), nullptr, {0, 0}, {1, 1});
        EXPECT_EQ(draws().size(), c.draws) << std::hex << c.fill << " " << c.border;
        device->clearCalls();
        engine->drawTriangle({1, 2}, {3, 4}, {5, 0}, Color32(c.fill), Color32(c.border));
        EXPECT_EQ(draws().size(), c.draws) << std::hex << c.fill << " " << c.border;
    }
}

TEST_F(Draw2DTest, RectangleFillIsATexturedStripAndBorderAClosedLineStrip) {
    engine->drawRect({10, 20}, {110, 70}, Color32(0xFF112233), Color32(0x80445566), nullptr, {0.25f, 0.5f}, {0.75f, 1});
    auto calls = draws();
    ASSERT_EQ(calls.size(), 2u);
    // Type, primitive count and stride: four strip vertices make two triangles.
    EXPECT_EQ(calls[0]->ints, (std::vector<int64_t>{int64_t(gpu::PrimitiveType::TriangleStrip), 2, 24}));
    std::vector<V> fill = verticesOf(calls[0]);
    ASSERT_EQ(fill.size(), 4u);
    expectVertex(fill[0], 10, 20, 0xFF112233);
    expectVertex(fill[1], 110, 20, 0xFF112233);
    expectVertex(fill[2], 10, 70, 0xFF112233);
    expectVertex(fill[3], 110, 70, 0xFF112233);
    // Texture coordinates follow the corners: vertex 1, top right, takes u from the second pair
    // and v from the first, and vertex 2, bottom left, the reverse.
    EXPECT_FLOAT_EQ(fill[1].u, 0.75f);
    EXPECT_FLOAT_EQ(fill[1].v, 0.5f);
    EXPECT_FLOAT_EQ(fill[2].u, 0.25f);
    EXPECT_FLOAT_EQ(fill[2].v, 1.0f);

    // Four segments need five vertices, the last repeating the first corner to close the outline.
    EXPECT_EQ(calls[1]->ints, (std::vector<int64_t>{int64_t(gpu::PrimitiveType::LineStrip), 4, 24}));
    std::vector<V> border = verticesOf(calls[1]);
    ASSERT_EQ(border.size(), 5u);
    const float corners[5][2] = {{10, 20}, {110, 20}, {110, 70}, {10, 70}, {10, 20}};
    for (int i = 0; i < 5; ++i) expectVertex(border[i], corners[i][0], corners[i][1], 0x80445566);

    auto fvfs = device->all("setFVF");
    ASSERT_EQ(fvfs.size(), 2u);
    EXPECT_EQ(fvfs[0]->ints[0], gpu::FvfXYZ | gpu::FvfDiffuse | gpu::FvfTex1);
    // The border's format has no texture coordinates, yet its stride stays 24, so the device steps
    // over the unused u and v.
    EXPECT_EQ(fvfs[1]->ints[0], gpu::FvfXYZ | gpu::FvfDiffuse);
}

TEST_F(Draw2DTest, TexturedRectangleBindsTheImageOnlyWhenFilled) {
    std::string png = ImageWriter::png(ImageWriter::Pixels::filled(4, 4, 0xFFFFFFFF));
    Render::DXTexture* texture = static_cast<Render::DXTexture*>(engine->createTexture());
    texture->loadFromMemory(reinterpret_cast<const uint8_t*>(png.data()), png.size());
    ASSERT_NE(texture->image, nullptr);
    // Cleared so that the setTexture found below comes from drawRect and not from loading.
    device->clearCalls();

    engine->drawRect({0, 0}, {4, 4}, Color32(0xFFFFFFFF), Color32(0), texture, {0, 0}, {1, 1});
    const RecordedCall* bind = device->last("setTexture");
    ASSERT_NE(bind, nullptr);
    EXPECT_EQ(bind->object, texture->image);

    device->clearCalls();
    engine->drawRect({0, 0}, {4, 4}, Color32(0), Color32(0), texture, {0, 0}, {1, 1});
    // A texture does not make up for a zero fill colour.
    EXPECT_TRUE(draws().empty());
    // The test owns this texture and frees it while engine and device still exist.
    delete texture;
}

TEST_F(Draw2DTest, LineIsAQuadOfItsWidthAroundTheSegment) {
    engine->drawLine({10, 20}, {30, 20}, Color32(0xFF00FF00), 4.0f);
    auto calls = draws();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0]->ints, (std::vector<int64_t>{int64_t(gpu::PrimitiveType::TriangleList), 2, 24}));
    std::vector<V> v = verticesOf(calls[0]);
    ASSERT_EQ(v.size(), 6u);
    // Width 4 puts the long edges 2 above and below y = 20, at 18 and 22. The two triangles share
    // the diagonal from (10, 22) to (30, 18).
    const float expected[6][2] = {{10, 22}, {10, 18}, {30, 18}, {10, 22}, {30, 18}, {30, 22}};
    for (int i = 0; i < 6; ++i) {
        EXPECT_NEAR(v[i].x, expected[i][0], 1e-5f) << i;
        EXPECT_NEAR(v[i].y, expected[i][1], 1e-5f) << i;
        EXPECT_EQ(v[i].colour, 0xFF00FF00u);
    }
    const RecordedCall* bind = device->last("setTexture");
    ASSERT_NE(bind, nullptr);
    // Binding null keeps a texture of an earlier draw from colouring the line.
    EXPECT_EQ(bind->object, nullptr);
}

TEST_F(Draw2DTest, TriangleFillAndOutline) {
    engine->drawTriangle({0, 0}, {10, 0}, {0, 10}, Color32(0xFF0000FF), Color32(0xFFFFFFFF));
    auto calls = draws();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0]->ints, (std::vector<int64_t>{int64_t(gpu::PrimitiveType::TriangleStrip), 1, 24}));
    EXPECT_EQ(calls[1]->ints, (std::vector<int64_t>{int64_t(gpu::PrimitiveType::LineStrip), 3, 24}));
    std::vector<V> outline = verticesOf(calls[1]);
    ASSERT_EQ(outline.size(), 4u);
    expectVertex(outline[3], 0, 0, 0xFFFFFFFF);
}

TEST_F(Draw2DTest, ClipRectangleTurnsTheScissorTestOnAndOff) {
    engine->setClipRect(ScreenPoint(5, 6), ScreenPoint(105, 206));
    const RecordedCall* rect = device->last("setScissorRect");
    ASSERT_NE(rect, nullptr);
    // The second point is the opposite corner, not a size, which would have given 100 and 200.
    EXPECT_EQ(rect->ints, (std::vector<int64_t>{5, 6, 105, 206}));
    EXPECT_EQ(device->getRenderState(gpu::RenderState::ScissorTestEnable), 1u);
    engine->clearClipRect();
    EXPECT_EQ(device->getRenderState(gpu::RenderState::ScissorTestEnable), 0u);
}

TEST_F(Draw2DTest, TextMakesOneFontPerHeightAndSkipsAlphaZero) {
    // For text, alpha alone decides: this colour is skipped, while a rectangle filled with
    // 0x00FF0000 is drawn. No font is made either.
    engine->drawText({0, 0}, {200, 50}, "Hidden", 16, Color32(0x00FFFFFF), -1);
    EXPECT_TRUE(engine->fonts.empty());
    EXPECT_TRUE(draws().empty());

    engine->drawText({0, 0}, {200, 50}, "Hello", 16, Color32(0xFFFFFF00), -1);
    engine->drawText({0, 0}, {200, 50}, "again", 16, Color32(0xFFFFFF00), -1);
    EXPECT_EQ(engine->fonts.size(), 1u);
    // One texture per font, so the second text of height 16 creates nothing new.
    EXPECT_EQ(device->count("createTexture"), 1u);
    engine->drawText({0, 0}, {200, 50}, "bigger", 20, Color32(0xFFFFFF00), -1);
    EXPECT_EQ(engine->fonts.size(), 2u);
    EXPECT_EQ(device->count("createTexture"), 2u);

    auto calls = draws();
    ASSERT_EQ(calls.size(), 3u);
    std::vector<V> glyphs = verticesOf(calls[0]);
    EXPECT_EQ(glyphs.size(), 5u * 6u);  // two triangles per glyph
    for (const V& v : glyphs) EXPECT_EQ(v.colour, 0xFFFFFF00u);
}

TEST_F(Draw2DTest, TextBoxCornersAreTruncatedTowardZero) {
    // Gives the x of the first vertex drawn, or -1000 if nothing was drawn.
    auto firstGlyphX = [&](Vector2D topLeft) {
        device->clearCalls();
        engine->drawText(topLeft, {300, 60}, "X", 16, Color32(0xFFFFFFFF), -1);
        auto calls = draws();
        return calls.empty() ? -1000.0f : verticesOf(calls[0])[0].x;
    };
    EXPECT_FLOAT_EQ(firstGlyphX({10.9f, 0}), firstGlyphX({10, 0}));
    // Truncation takes -0.5 to 0, where rounding down would give -1.
    EXPECT_FLOAT_EQ(firstGlyphX({-0.5f, 0}), firstGlyphX({0, 0}));
}

TEST_F(Draw2DTest, TextIsSkippedWhenNoFontCanBeMade) {
    engine->makeFont = [](unsigned) -> Platform::Font* { return nullptr; };
    engine->drawText({0, 0}, {200, 50}, "Hello", 16, Color32(0xFFFFFFFF), 0);
    engine->drawText({0, 0}, {200, 50}, "Hello", 16, Color32(0xFFFFFFFF), 1);
    EXPECT_EQ(engine->fonts.size(), 1u);
    // The failed font is kept as a null entry under its height, and text of that height is
    // skipped.
    EXPECT_EQ(engine->fonts[16].font, nullptr);
    EXPECT_TRUE(draws().empty());
}

TEST_F(Draw2DTest, TextWidthHoldsEveryGlyphOfTheLine) {
    // The clock of the signalman's panel at x256, drawn from x = 0 in a box
    // of the given right edge: where its ink ends.
    const String clock = "08:13:15 x256";
    const float width = engine->textWidth(clock, 16);
    // The ink ends at the largest vertex x, so glyphs that the box cuts off make the result
    // smaller.
    auto inkEnd = [&](float right) {
        device->clearCalls();
        engine->drawText({0, 0}, {right, 20}, clock, 16, Color32(0xFFFFFFFF), -1);
        float end = 0;
        for (const auto& call : draws())
            for (const V& v : verticesOf(call)) end = std::max(end, v.x);
        return end;
    };
    const float whole = inkEnd(1000);
    EXPECT_GT(whole, 0.0f);
    EXPECT_LE(whole, width) << "the measured width holds the whole line";
    // A box of exactly the measured width must cut nothing compared with the roomy 1000.
    EXPECT_EQ(inkEnd(width), whole);
    EXPECT_LT(inkEnd(85), whole) << "85 px, the box the clock had at every speed above 1, cuts it";
    EXPECT_EQ(engine->textWidth("", 16), 0.0f);
}
