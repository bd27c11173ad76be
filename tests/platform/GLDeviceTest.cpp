// The OpenGL backend on a real context (Mesa, SDL offscreen driver): what is
// drawn is read back and checked at sample points.
#include <gtest/gtest.h>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>
#include "platform/gpu/Effect.h"
#include "platform/gpu/GpuSystem.h"
#include "platform/gpu/Sprite.h"
#include "platform/window/Window.h"
#include "render/DXRenderEngine.h"

using namespace gpu;

namespace {

// Small scenes are drawn through the OpenGL device, and single pixels are compared with the
// expected colour. The GLDevice fixture creates one window, system and device for its whole suite;
// SetUp() then resets the shared render states and clears the back buffer, so a test may leave
// states changed. A test draws with rect(), a sprite or an effect, reads a pixel with at() and
// passes it to expectColour(). Pixel coordinates start at the top left throughout. The
// multisampling test stands outside the fixture because it needs a device with other parameters.
struct Pixel {
    int r, g, b, a;
};

// The fields must keep the order and size that FvfXYZRHW | FvfDiffuse describes, as
// sizeof(ScreenVertex), 20 bytes, is passed as the stride. The colour is written as 0xAARRGGBB.
struct ScreenVertex {  // XYZRHW | DIFFUSE
    float x, y, z, rhw;
    uint32_t colour;
};

// The window, system and device are static and live from the first test of the suite to the last.
// If their creation stops half-way, the later pointers stay null and the check in SetUp() ends
// each test before it uses them.
struct GLDevice : ::testing::Test {
    static Platform::Window* window;
    static System* system;
    static Device* device;
    static void SetUpTestSuite() {
        // Must come before the window is created, because SDL reads the variable when it starts
        // its video part.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        // createSystem() takes no argument, so the backend has to be chosen before it is called.
        selectBackend(Backend::OpenGL);
        std::string error;
        window = Platform::Window::create("GL test", 0, 0, 320, 240, false, true, nullptr, &error);
        ASSERT_NE(window, nullptr) << error;
        system = createSystem();
        ASSERT_NE(system, nullptr);
        PresentParameters p;
        device = system->createDevice(0, window, p);
        ASSERT_NE(device, nullptr);
    }
    static void TearDownTestSuite() {
        // Released in the reverse order of creation, since the device was made from the system and
        // the window. The null checks cover a setup that stopped early.
        if (device) device->release();
        if (system) system->release();
        delete window;
        device = nullptr;
        system = nullptr;
        window = nullptr;
    }
    void SetUp() override {
        ASSERT_NE(device, nullptr);
        device->setRenderState(RenderState::CullMode, CullCCW);
        device->setRenderState(RenderState::AlphaTestEnable, 0);
        device->setRenderState(RenderState::AlphaBlendEnable, 0);
        // AlphaTestBlendingAndScissor leaves the scissor on, and OpenGL limits a clear to an
        // enabled scissor rectangle. It therefore goes off before the clear below.
        device->setRenderState(RenderState::ScissorTestEnable, 0);
        // The rectangles all lie at depth 0.5; without the depth test a later one simply covers an
        // earlier one.
        device->setRenderState(RenderState::ZEnable, 0);
        device->setTexture(0, nullptr);
        // The clear works on the bound target, so the back buffer has to be bound first.
        device->setRenderTarget(0, device->getBackBuffer());
        device->clear(ClearTarget | ClearZBuffer, 0xFF000000u, 1.0f, 0);
    }
    // Reads the whole bound target on every call and picks one pixel. Rows run from the top, with
    // four bytes R, G, B, A per pixel: in a target 320 wide, (10, 200) starts at byte (200 * 320 +
    // 10) * 4 = 256040. The point must lie within the target that is bound at the time, which may
    // be a texture.
    Pixel at(int x, int y) {
        uint32_t w = 0, h = 0;
        pixels = device->readPixels(&w, &h);
        size_t i = (size_t(y) * w + size_t(x)) * 4;
        return {pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]};
    }
    // A screen-space rectangle as two triangles, clockwise on screen.
    void rect(float x0, float y0, float x1, float y1, uint32_t colour) {
        ScreenVertex v[6] = {{x0, y0, 0.5f, 1, colour}, {x1, y0, 0.5f, 1, colour}, {x1, y1, 0.5f, 1, colour},
                             {x0, y0, 0.5f, 1, colour}, {x1, y1, 0.5f, 1, colour}, {x0, y1, 0.5f, 1, colour}};
        // These positions are already in pixels, so no matrix has to be set before drawing.
        device->setFVF(FvfXYZRHW | FvfDiffuse);
        device->drawPrimitiveUP(PrimitiveType::TriangleList, 2, v, sizeof(ScreenVertex));
    }
    std::vector<uint8_t> pixels;
};

Platform::Window* GLDevice::window = nullptr;
System* GLDevice::system = nullptr;
Device* GLDevice::device = nullptr;

// Allows a difference of 3 per channel for rounding. Alpha is not compared, and the text names the
// sample point in a failure.
void expectColour(Pixel p, int r, int g, int b, const char* where) {
    EXPECT_NEAR(p.r, r, 3) << where;
    EXPECT_NEAR(p.g, g, 3) << where;
    EXPECT_NEAR(p.b, b, 3) << where;
}

}  // namespace

TEST_F(GLDevice, ClearsToTheGivenColour) {
    // 0x44 is 68 and 0x88 is 136.
    device->clear(ClearTarget, 0x00448888u, 1.0f, 0);
    expectColour(at(10, 10), 68, 136, 136, "corner");
    expectColour(at(160, 120), 68, 136, 136, "centre");
    EXPECT_EQ(device->targetWidth(), 320u);
    EXPECT_EQ(device->targetHeight(), 240u);
}

TEST_F(GLDevice, ScreenCoordinatesStartTopLeftAndCountercClockwiseIsCulled) {
    rect(0, 0, 100, 50, 0xFFFF0000u);
    expectColour(at(10, 10), 255, 0, 0, "inside, near the top");
    // With y counted from the bottom, the rectangle would cover rows 190 to 239 and this point
    // would be red.
    expectColour(at(10, 200), 0, 0, 0, "below");
    // The same rectangle wound the other way is culled by default.
    ScreenVertex ccw[3] = {{200, 10, 0.5f, 1, 0xFF00FF00u}, {200, 100, 0.5f, 1, 0xFF00FF00u}, {300, 10, 0.5f, 1, 0xFF00FF00u}};
    // No format is set here: the draw relies on the one that rect() left on the device.
    device->drawPrimitiveUP(PrimitiveType::TriangleList, 1, ccw, sizeof(ScreenVertex));
    expectColour(at(210, 20), 0, 0, 0, "culled");
    device->setRenderState(RenderState::CullMode, CullNone);
    // The same vertices again, so the black pixel above can only have come from culling and not
    // from a misplaced triangle.
    device->drawPrimitiveUP(PrimitiveType::TriangleList, 1, ccw, sizeof(ScreenVertex));
    expectColour(at(210, 20), 0, 255, 0, "not culled");
}

TEST_F(GLDevice, AlphaTestBlendingAndScissor) {
    device->setRenderState(RenderState::AlphaTestEnable, 1);
    device->setRenderState(RenderState::AlphaRef, 176);
    device->setRenderState(RenderState::AlphaFunc, CmpGreaterEqual);
    rect(0, 0, 50, 50, 0x80FF0000u);  // alpha 128 < 176: dropped
    // 0xB0 is exactly the reference of 176, which separates "greater or equal" from "greater".
    rect(60, 0, 110, 50, 0xB0FF0000u);  // alpha 176: kept
    expectColour(at(20, 20), 0, 0, 0, "below the reference");
    expectColour(at(80, 20), 255, 0, 0, "at the reference");
    // The test must be off before blending is tried, or the half-transparent rectangle with alpha
    // 128 would be dropped.
    device->setRenderState(RenderState::AlphaTestEnable, 0);
    device->setRenderState(RenderState::AlphaBlendEnable, 1);
    device->setRenderState(RenderState::SrcBlend, BlendSrcAlpha);
    device->setRenderState(RenderState::DestBlend, BlendInvSrcAlpha);
    rect(0, 100, 50, 150, 0x800000FFu);
    Pixel half = at(20, 120);
    // Blue 255 weighted by 128/255 over black gives 128.
    EXPECT_NEAR(half.b, 128, 3);
    device->setRenderState(RenderState::AlphaBlendEnable, 0);
    device->setRenderState(RenderState::ScissorTestEnable, 1);
    // The rectangle is given as left, top, right, bottom.
    device->setScissorRect(Rect{200, 100, 250, 150});
    rect(150, 50, 300, 200, 0xFFFFFFFFu);
    expectColour(at(220, 120), 255, 255, 255, "inside the scissor");
    expectColour(at(180, 120), 0, 0, 0, "left of the scissor");
    // OpenGL counts scissor rows from the bottom. If the device passed the top edge on
    // unconverted, the area would cover rows 90 to 139 and this pixel would be white.
    expectColour(at(220, 90), 0, 0, 0, "above the scissor");
}

TEST_F(GLDevice, SpriteDrawsTexturesInPixels) {
    Texture* t = device->createTexture(2, 2, 1, 0, Format::A8R8G8B8, Pool::Managed);
    ASSERT_NE(t, nullptr);
    const uint32_t texels[4] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu};  // top: red green, bottom: blue white
    ASSERT_TRUE(t->upload(0, texels, sizeof(texels)));
    Sprite* sprite = device->createSprite();
    sprite->begin(Sprite::AlphaBlend);
    // The transform applies to the position as well: (1, 1) becomes pixel (20, 20), and the 2x2
    // texture covers 20 to 60 in both directions. Each texel fills 20 pixels, so the samples at 25
    // and 55 stay clear of the middle, where filtering could mix neighbours.
    float scale[16] = {20, 0, 0, 0, 0, 20, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    sprite->setTransform(scale);
    float position[3] = {1, 1, 0};
    sprite->draw(t, nullptr, nullptr, position, 0xFFFFFFFFu);
    sprite->end();
    expectColour(at(25, 25), 255, 0, 0, "top left texel");
    expectColour(at(55, 25), 0, 255, 0, "top right texel");
    expectColour(at(25, 55), 0, 0, 255, "bottom left texel");
    expectColour(at(55, 55), 255, 255, 255, "bottom right texel");
    sprite->release();
    t->release();
}

TEST_F(GLDevice, RenderTargetTexturesKeepTheTopRowFirst) {
    Texture* target = device->createTexture(64, 64, 1, UsageRenderTarget, Format::A8R8G8B8, Pool::Default);
    ASSERT_NE(target, nullptr);
    ASSERT_EQ(device->setRenderTarget(0, target->surface(0)), Ok);
    device->clear(ClearTarget, 0xFF0000FFu, 1.0f, 0);
    // SetUp() left CullCCW on, so the band also shows that winding keeps its meaning when drawing
    // into a texture.
    rect(0, 0, 64, 16, 0xFFFF0000u);  // a red band at the top
    // The texture is still the bound target, so at() reads its 64x64 pixels and not the window's.
    expectColour(at(32, 4), 255, 0, 0, "target top");
    expectColour(at(32, 60), 0, 0, 255, "target bottom");
    // The texture must stop being the target before it is sampled; OpenGL leaves reading from the
    // current target undefined.
    device->setRenderTarget(0, device->getBackBuffer());
    Sprite* sprite = device->createSprite();
    sprite->begin(0);
    float position[3] = {0, 0, 0};
    sprite->draw(target, nullptr, nullptr, position, 0xFFFFFFFFu);
    sprite->end();
    // SetUp() cleared the back buffer to black, so the red and blue here must come from the
    // texture. A flip in either drawing or sampling would swap the two.
    expectColour(at(32, 4), 255, 0, 0, "drawn top");
    expectColour(at(32, 60), 0, 0, 255, "drawn bottom");
    sprite->release();
    target->release();
}

TEST_F(GLDevice, EffectParametersInstancingAndTechniques) {
    // The shader multiplies a row vector from the left, so matrices are passed with the
    // translation in their last row. The corner (-1, 1) of the second instance becomes (0, 1) by
    // its offset and (0, 0.5) by matWorld[1].
    const char* source = R"(
@int answer 42
@common
uniform mat4 matViewProj;
uniform vec4 tint;
uniform mat4 matWorld[2];
@vertex Moved
in vec3 inPosition;
in vec4 inTexCoord4;
void main() { gl_Position = vec4(inPosition + inTexCoord4.xyz, 1.0) * matWorld[1] * matViewProj; }
@fragment Tinted
void main() { FragColor = tint; }
@technique Tint Moved Tinted
@technique Second Moved Tinted
)";
    std::vector<char> errors;
    Effect* effect = device->createEffect(source, &errors);
    ASSERT_NE(effect, nullptr) << errors.data();
    int32_t answer = 0;
    // The value comes from the @int line of the source and is not a shader uniform.
    EXPECT_TRUE(effect->getInt("answer", &answer));
    EXPECT_EQ(answer, 42);
    EXPECT_TRUE(effect->setTechnique("Second"));
    EXPECT_FALSE(effect->setTechnique("Missing"));
    EXPECT_STREQ(effect->currentTechnique(), "Second");

    // A unit quad in clip space at the top left, drawn twice by instancing:
    // the second instance moved right by its per-instance offset.
    const float quad[4][3] = {{-1, 1, 0.5f}, {-0.5f, 1, 0.5f}, {-0.5f, 0.5f, 0.5f}, {-1, 0.5f, 0.5f}};
    const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    const float offsets[2][4] = {{0, 0, 0, 0}, {1.0f, 0, 0, 0}};
    VertexBuffer* vb = device->createVertexBuffer(sizeof(quad), 0, 0, Pool::Managed);
    IndexBuffer* ib = device->createIndexBuffer(sizeof(indices), 0, Format::Index16, Pool::Managed);
    VertexBuffer* instances = device->createVertexBuffer(sizeof(offsets), UsageDynamic | UsageWriteOnly, 0, Pool::Default);
    // The copy writes all 48 bytes, so it relies on a size of 0 locking the whole buffer.
    std::memcpy(vb->lock(0, 0, 0), quad, sizeof(quad));
    vb->unlock();
    std::memcpy(ib->lock(0, 0, 0), indices, sizeof(indices));
    ib->unlock();
    std::memcpy(instances->lock(0, 0, LockDiscard), offsets, sizeof(offsets));
    instances->unlock();
    // Each element gives stream, offset, type, usage and usage index. TexCoord with index 4 is
    // what feeds inTexCoord4.
    const VertexElement elements[] = {{0, 0, DeclType::Float3, DeclUsage::Position, 0},
                                      {1, 0, DeclType::Float4, DeclUsage::TexCoord, 4}};
    VertexDeclaration* declaration = device->createVertexDeclaration(elements, 2);

    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const float down[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, -0.5f, 0, 1};  // row-vector translation
    const float green[4] = {0, 1, 0, 1};
    effect->setTechnique("Tint");
    effect->setMatrix("matViewProj", identity);
    // Sets one element of the array by name; the shader does not read matWorld[0].
    effect->setMatrix("matWorld[1]", down);
    effect->setVector("tint", green);
    device->setVertexDeclaration(declaration);
    device->setStreamSource(0, vb, 0, 12);
    device->setStreamSource(1, instances, 0, 16);
    // Stream 0 carries the number of instances, 2, and stream 1 moves on by one entry per
    // instance. Both are needed for the single draw call below to produce two quads.
    device->setStreamSourceFreq(0, IndexedData | 2);
    device->setStreamSourceFreq(1, InstanceData | 1);
    device->setIndices(ib);
    device->setRenderState(RenderState::CullMode, CullNone);
    // begin() returns the number of passes, and drawing has to happen between beginPass() and
    // endPass().
    ASSERT_EQ(effect->begin(), 1u);
    effect->beginPass(0);
    // The vertex and triangle counts, 4 and 2, are those of one quad; the instance count comes
    // from the stream frequency.
    EXPECT_EQ(device->drawIndexedPrimitive(PrimitiveType::TriangleList, 0, 0, 4, 0, 2), Ok);
    effect->endPass();
    effect->end();
    // SetUp() does not reset the frequencies, so they are put back here for the tests that follow.
    device->setStreamSourceFreq(0, 1);
    device->setStreamSourceFreq(1, 1);
    // The quad spans x 0..80, y 60..120 in pixels after the move down by a quarter of the screen.
    expectColour(at(20, 75), 0, 255, 0, "first instance");
    // An offset of 1.0 in clip space is half of the 320 pixels, so this quad spans x 160 to 240.
    expectColour(at(180, 75), 0, 255, 0, "second instance");
    // Without the world matrix the quad would cover rows 0 to 60 and this point.
    expectColour(at(20, 20), 0, 0, 0, "where the quad was before the world matrix");
    declaration->release();
    instances->release();
    ib->release();
    vb->release();
    effect->release();
}

// Stages whose alpha comes from their textures leave the alpha test out while
// the bound textures cannot fail it; the picture is the same either way.
TEST_F(GLDevice, AlphaTestFollowsTheBoundTexturesAlpha) {
    // The vertex stage maps clip positions from -1..1 to texture coordinates 0..1, so the quad
    // stretches the four texels over the width, 80 pixels each. Pixels 40 and 280 lie at the
    // centres of the first and last texel, where filtering mixes in no neighbour.
    const char* source = R"(
@alpha Sampled tex0
@common
uniform sampler2D tex0;
@vertex Plain
in vec3 inPosition;
out vec2 vTex;
void main() { gl_Position = vec4(inPosition, 1.0); vTex = inPosition.xy * 0.5 + 0.5; }
@fragment Sampled
in vec2 vTex;
void main() { FragColor = texture(tex0, vTex); }
@technique T Plain Sampled
)";
    std::vector<char> errors;
    Effect* effect = device->createEffect(source, &errors);
    ASSERT_NE(effect, nullptr) << errors.data();
    // 4 x 1 textures (bytes R G B A): opaque red; left half alpha 0, right half alpha 200, green.
    auto texture = [](Device* d, std::vector<uint8_t> pixels) {
        Texture* t = d->createTexture(4, 1, 1, 0, Format::A8B8G8R8, Pool::Managed);
        t->upload(0, pixels.data(), pixels.size());
        return t;
    };
    Texture* opaque = texture(device, {255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255});
    Texture* holed = texture(device, {0, 255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 200, 0, 255, 0, 200});
    const float quad[6][3] = {{-1, -1, 0.5f}, {-1, 1, 0.5f}, {1, 1, 0.5f}, {-1, -1, 0.5f}, {1, 1, 0.5f}, {1, -1, 0.5f}};
    const VertexElement elements[] = {{0, 0, DeclType::Float3, DeclUsage::Position, 0}};
    VertexDeclaration* declaration = device->createVertexDeclaration(elements, 1);
    device->setVertexDeclaration(declaration);
    device->setRenderState(RenderState::CullMode, CullNone);
    device->setRenderState(RenderState::AlphaTestEnable, 1);
    device->setRenderState(RenderState::AlphaRef, 176);
    device->setRenderState(RenderState::AlphaFunc, CmpGreaterEqual);
    // Binds the texture before the pass begins, then draws the full-screen quad; the stride of 12
    // is three floats.
    auto draw = [&](Texture* t) {
        effect->setTexture("tex0", t);
        effect->begin();
        effect->beginPass(0);
        device->drawPrimitiveUP(PrimitiveType::TriangleList, 2, quad, 12);
        effect->endPass();
        effect->end();
    };
    draw(opaque);
    expectColour(at(40, 120), 255, 0, 0, "opaque texture, left");
    expectColour(at(280, 120), 255, 0, 0, "opaque texture, right");
    // Drawn without a clear in between, so the red on the left is what the opaque draw left
    // behind. It survives only if the alpha test is active again after the change of texture.
    draw(holed);
    expectColour(at(40, 120), 255, 0, 0, "alpha 0 fails the test");
    expectColour(at(280, 120), 0, 255, 0, "alpha 200 passes");
    // The reference above every alpha: even the opaque texture is tested.
    device->setRenderState(RenderState::AlphaFunc, CmpGreater);
    // Alpha 255 is not greater than 255, so an opaque texture alone is no reason to leave the test
    // out: the function and the reference count too.
    device->setRenderState(RenderState::AlphaRef, 255);
    // Removes the red of the earlier draws, which would otherwise look like a pixel that passed.
    device->clear(ClearTarget, 0xFF000000u, 1.0f, 0);
    draw(opaque);
    expectColour(at(40, 120), 0, 0, 0, "nothing passes alpha > 255");
    device->setRenderState(RenderState::AlphaTestEnable, 0);
    declaration->release();
    opaque->release();
    holed->release();
    effect->release();
}

TEST_F(GLDevice, BrokenEffectReportsTheCompilerMessage) {
    std::vector<char> errors;
    // The stage names an undeclared identifier, so the text splits into sections correctly and
    // fails only when the shader is compiled.
    Effect* effect = device->createEffect("@vertex V\nvoid main() { nonsense; }\n@fragment F\nvoid main() {}\n@technique T V F\n", &errors);
    EXPECT_EQ(effect, nullptr);
    // Stops the test here, because the next line reads the buffer as a zero-terminated string.
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(std::string(errors.data()).find("T"), std::string::npos);
}

TEST_F(GLDevice, TheProgramsEffectCompiles) {
    std::vector<char> errors;
    Effect* effect = device->createEffect(Render::DXRenderEngine::effectSource(), &errors);
    // The buffer may be empty, and data() of an empty vector need not point at a string, hence the
    // check before printing.
    ASSERT_NE(effect, nullptr) << (errors.empty() ? "" : errors.data());
    int32_t hw = 0, constant = 0;
    EXPECT_TRUE(effect->getInt("maxHWInstances", &hw));
    EXPECT_TRUE(effect->getInt("maxConstantInstances", &constant));
    // Pins the instance limits written in the effect source; changing them there means changing
    // them here.
    EXPECT_EQ(hw, 150);
    EXPECT_EQ(constant, 10);
    effect->release();
}

// With multisampling the back buffer is drawn multisampled and resolved for
// presenting and for reading back.
TEST(GLMultisample, DrawsAndReadsBackThroughTheResolvedBuffer) {
    // Nothing from the fixture applies here, so the driver and the backend are chosen again.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    selectBackend(Backend::OpenGL);
    std::string error;
    std::unique_ptr<Platform::Window> window(Platform::Window::create("MSAA test", 0, 0, 160, 120, false, true, nullptr, &error));
    ASSERT_NE(window, nullptr) << error;
    std::unique_ptr<System> system(createSystem());
    ASSERT_NE(system, nullptr);
    // Support depends on the OpenGL driver, so its absence skips the test and does not fail it.
    if (!system->checkMultiSample(0, 4, nullptr)) GTEST_SKIP() << "no 4x multisampling";
    PresentParameters p;
    p.multiSampleType = 4;
    Device* device = system->createDevice(0, window.get(), p);
    ASSERT_NE(device, nullptr);
    // Confirms that the device really uses four samples; a fallback to none would draw the same
    // picture and go unnoticed.
    EXPECT_EQ(device->presentParameters().multiSampleType, 4u);
    for (int frame = 0; frame < 2; frame++) {  // before and after a present
        device->clear(ClearTarget | ClearZBuffer, 0xFFFF0000u, 1.0f, 0);
        // Without the fixture's SetUp() the states that matter have to be set by hand.
        device->setRenderState(RenderState::ZEnable, 0);
        device->setRenderState(RenderState::CullMode, CullNone);
        ScreenVertex v[6] = {{40, 30, 0.5f, 1, 0xFF00FF00u}, {120, 30, 0.5f, 1, 0xFF00FF00u}, {120, 90, 0.5f, 1, 0xFF00FF00u},
                             {40, 30, 0.5f, 1, 0xFF00FF00u}, {120, 90, 0.5f, 1, 0xFF00FF00u}, {40, 90, 0.5f, 1, 0xFF00FF00u}};
        device->setFVF(FvfXYZRHW | FvfDiffuse);
        device->drawPrimitiveUP(PrimitiveType::TriangleList, 2, v, sizeof(ScreenVertex));
        uint32_t w = 0, h = 0;
        std::vector<uint8_t> pixels = device->readPixels(&w, &h);
        // The pixels come back at window size, one value per pixel and not one per sample.
        ASSERT_EQ(w, 160u);
        auto at = [&](int x, int y) {
            size_t i = (size_t(y) * w + size_t(x)) * 4;
            return Pixel{pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]};
        };
        // Both points lie well away from the rectangle's edges, where resolving the samples would
        // blend green with red.
        expectColour(at(80, 60), 0, 255, 0, "inside the rectangle");
        expectColour(at(10, 10), 255, 0, 0, "the cleared corner");
        // The second round then checks that clearing, drawing and reading back still work once a
        // frame has been presented.
        device->present();
    }
    device->release();
}
