// A whole 3D pass on OpenGL (headless, SDL's offscreen driver): the sky
// behind a field of instanced quads and one quad drawn singly, read back.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "fixtures/GLFrame.h"
#include "fixtures/ImageWriter.h"
#include "fixtures/MeshWriter.h"
#include "foundation/DataStream.h"
#include "platform/gpu/GpuSystem.h"
#include "platform/window/Window.h"
#include "render/DXRenderEngine.h"
#include "render/DXTexture.h"
#include "render/Mesh.h"
#include "render/MeshLevel.h"
#include "render/MeshMaterial.h"

namespace {

// The window size also serves project() and skyColour(), which turn scene positions into pixels
// and back, so these must agree with the picture read back.
const int W = 320, H = 240;

// A quad of 2 x 2 m facing -z (towards a camera looking along +z), with
// 64-byte or 72-byte vertices whose blend weights are all 0.
MeshWriter::Body quad(uint8_t unbatched, uint32_t vertexSize = 64) {
    // The fields fill 72 bytes without padding: 48 for the four vectors, 4 for the colour, 8 for
    // uv and 12 for the weights. A 64-byte vertex is the same data cut after the first weight, so
    // the order of the fields matters.
    struct Vertex {
        float position[3], normal[3], tangent[3], binormal[3];
        uint32_t colour;
        float uv[2];
        float weights[3];
    };
    // Seen by the camera the corners run clockwise: bottom left, top left, top right, bottom
    // right. The two index triangles keep that direction, so reordering either one changes which
    // way the quad faces.
    const float corners[4][2] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
    MeshWriter::Level level;
    level.vertexSize = vertexSize;
    for (const auto& c : corners) {
        // The v coordinate runs against y: the top edge at y = 1 gets v = 0 and the bottom edge
        // gets v = 1.
        Vertex v = {{c[0], c[1], 0}, {0, 0, -1}, {1, 0, 0}, {0, 1, 0}, 0xFFFFFFFF, {(c[0] + 1) / 2, (1 - c[1]) / 2}, {0, 0, 0}};
        const uint8_t* p = reinterpret_cast<const uint8_t*>(&v);
        level.vertexData.insert(level.vertexData.end(), p, p + vertexSize);
    }
    level.indexSize = 2;
    level.indexData = MeshWriter::makeIndices16({0, 1, 2, 0, 2, 3});
    level.maxDistance = 1000;
    level.unbatched = unbatched;
    MeshWriter::Material m;
    m.emissive = 0xFFFFFFFF;  // fully lit whatever the light
    m.ranges.push_back({1, 4, 0, 2, 0});
    level.materials.push_back(m);
    MeshWriter::Body body;
    body.radius = 1.5f;
    body.levels.push_back(level);
    return body;
}

struct Frame3DGLTest : ::testing::Test {
    Platform::Window* window = nullptr;
    std::unique_ptr<Render::DXRenderEngine> engine;
    std::vector<std::unique_ptr<Render::Mesh>> meshes;
    std::vector<std::unique_ptr<Render::DXTexture>> textures;

    // Without an engine the test is skipped with the reason. TearDown still runs then, and copes
    // with the pointers that were left null.
    void SetUp() override {
        std::string error;
        engine.reset(GLFrame::headlessEngine("frame", W, H, &window, &error));
        if (!engine) GTEST_SKIP() << error;
    }
    // The order matters: materials hold plain pointers to the textures, so the meshes go first,
    // and the window outlives the engine that was made with it.
    void TearDown() override {
        meshes.clear();
        engine.reset();
        textures.clear();
        delete window;
    }

    // Takes a mesh through its file format: the body is written to bytes, read back by the
    // engine's loader, and given a texture of a single colour. The fixture keeps both objects, so
    // the returned pointer is valid until TearDown.
    Render::Mesh* load(const MeshWriter::Body& body, uint32_t argb) {
        MeshWriter::Bytes bytes = MeshWriter::write(body, 2);
        uint8_t* copy = new uint8_t[bytes.size()];
        std::memcpy(copy, bytes.data(), bytes.size());
        DataStream stream(copy, int(bytes.size()), true);
        Render::Mesh* mesh = engine->createMesh();
        EXPECT_EQ(mesh->load(engine.get(), &stream, 1), 0);
        meshes.emplace_back(mesh);
        // With every texel alike, the sampled colour doesn't depend on uv or filtering.
        std::string png = ImageWriter::png(ImageWriter::Pixels::filled(4, 4, argb));
        auto* texture = new Render::DXTexture(engine->effect, engine->device);
        texture->loadFromMemory(reinterpret_cast<const uint8_t*>(png.data()), png.size());
        textures.emplace_back(texture);
        mesh->levels[0]->materials[0]->colourTexture = texture;
        return mesh;
    }

    // Screen pixel of a point in front of the camera (view = identity).
    void project(const Vector3D& p, int* x, int* y) const {
        // Divides by depth, then maps -1..1 to pixels, with y flipped because rows count
        // downwards. With the m[1][1] of 1.92 that the frame loop tests expect at this 4:3 shape,
        // y = 9 at z = 40 gives (1 - 0.432) / 2 * 240, row 68.
        const Matrix4x4& P = engine->projection;
        *x = int((p.x * P.m[0][0] / p.z + 1) / 2 * W);
        *y = int((1 - p.y * P.m[1][1] / p.z) / 2 * H);
    }
};

// The sky's colour in the direction of a pixel, as the effect computes it
// on the unit sphere.
void skyColour(const Render::DXRenderEngine& engine, int px, int py, float out[3]) {
    // Undoes the projection for the centre of the pixel, hence the 0.5, to get the view direction
    // at depth 1.
    float x = (2.0f * (float(px) + 0.5f) / W - 1.0f) / engine.projection.m[0][0];
    float y = (1.0f - 2.0f * (float(py) + 0.5f) / H) / engine.projection.m[1][1];
    Vector3D p = Vector3D(x, y, 1.0f).normalized();
    // Height above the horizon becomes a 0..1 gradient: the horizon gives 4 / 16 = 0.25, the
    // zenith 16 / 16 = 1, and 30 degrees below the horizon gives 0.
    float v = (std::asin(p.y) / (3.14159265f / 2.0f) * 12.0f + 4.0f) / 16.0f;
    Vector3D sun = Vector3D(-1.0f, 1.5f, 1.0f).normalized();
    const float sky[3] = {0.40f, 0.60f, 0.90f}, ground[3] = {0.0f, 0.20f, 0.50f}, sunColour[3] = {0.95f, 0.95f, 1.0f};
    float d = (p - sun).length();
    // Distances are chords of the unit sphere. The spot fades out at 0.125 from the sun, the wide
    // glow only at 2, the opposite point.
    float spot = std::fmax(0.0f, 1.0f - 8.0f * d), full = std::fmax(0.0f, 1.0f - 0.5f * d);
    for (int i = 0; i < 3; ++i) {
        float base = ground[i] * std::fmax(0.0f, 1.0f - v) + sky[i] * v;
        out[i] = (1.0f - full - spot) * base + (full + spot) * sunColour[i];
    }
}

TEST_F(Frame3DGLTest, SkyAndInstancedFieldShowTheirColours) {
    ASSERT_NE(engine->effect, nullptr) << "the effect did not compile";
    Render::Mesh* red = load(quad(0), 0xFFFF0000);
    Render::Mesh* green = load(quad(0), 0xFF00FF00);
    Render::Mesh* single = load(quad(1), 0xFFFFFFFF);

    // 200 red and 200 green quads at z = 40 (two pieces of instancing each).
    MeshState state;
    // Five rows from y = -4 to 4, in 40 layers 0.01 m apart, so the sampled places are covered by
    // many instances of one colour.
    for (int i = 0; i < 200; ++i) {
        float y = float(i % 5) * 2.0f - 4.0f, z = 40.0f + float(i / 5) * 0.01f;
        Vector3D leftAt(-10.0f, y, z), rightAt(10.0f, y, z);
        // Each draw gets an array of its own; the test neither frees it nor touches it again after
        // queueing.
        float* m = new float[16];
        std::memcpy(m, Matrix4x4::translation(leftAt).m, 64);
        red->queueDrawOwned(state, 0, leftAt, 1, m, nullptr);
        m = new float[16];
        std::memcpy(m, Matrix4x4::translation(rightAt).m, 64);
        green->queueDrawOwned(state, 0, rightAt, 1, m, nullptr);
    }
    // Rows of quads instanced with two matrices (cyan) and four (yellow): the
    // weights are 0, so the first matrix places them.
    Render::Mesh* cyan = load(quad(0), 0xFF00FFFF);
    Render::Mesh* yellow = load(quad(0, 72), 0xFFFFFF00);
    for (int i = 0; i < 12; ++i) {
        float x = float(i) - 6.0f;
        MeshState two, four;
        // Draw mode 2 goes with two matrices per instance and mode 3 with four, matching the
        // counts passed when queueing.
        two.drawMode = 2;
        four.drawMode = 3;
        Matrix4x4 up = Matrix4x4::translation(x, 9, 40), down = Matrix4x4::translation(x, -9, 40);
        float* m2 = new float[32];
        std::memcpy(m2, up.m, 64);
        // The spare matrices lift a quad to y = 100. If any weight reached them, the row would
        // move away from the pixels sampled below.
        std::memcpy(m2 + 16, Matrix4x4::translation(0, 100, 0).m, 64);
        cyan->queueDrawOwned(two, 0, Vector3D(x, 9, 40), 2, m2, nullptr);
        float* m4 = new float[64];
        std::memcpy(m4, down.m, 64);
        for (int k = 1; k < 4; ++k) std::memcpy(m4 + 16 * k, Matrix4x4::translation(0, 100, 0).m, 64);
        yellow->queueDrawOwned(four, 0, Vector3D(x, -9, 40), 4, m4, nullptr);
    }
    // One quad drawn singly, tinted blue by the object colour.
    MeshState blue;
    // The texture is white, so the blue can only come from the object colour.
    blue.colour = 0xFF0000FF;
    Vector3D middle(0, 0, 40);
    float* m = new float[16];
    std::memcpy(m, Matrix4x4::translation(middle).m, 64);
    single->queueDrawOwned(blue, 0, middle, 1, m, nullptr);

    // Everything has to be queued before this call, which draws it; the pixels are read
    // afterwards.
    engine->renderPass(0, true);
    uint32_t w = 0, h = 0;
    std::vector<uint8_t> pixels = engine->device->readPixels(&w, &h);
    ASSERT_EQ(w, uint32_t(W));
    ASSERT_EQ(h, uint32_t(H));
    auto pixel = [&](int x, int y) { return &pixels[(size_t(y) * w + size_t(x)) * 4]; };
    // Channels are compared on a 0..1 scale, so a tolerance of 0.02 is about 5 steps of 255 and
    // 0.06 about 15.
    auto expectColour = [&](int x, int y, const float rgb[3], float tolerance) {
        const uint8_t* p = pixel(x, y);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(p[i] / 255.0f, rgb[i], tolerance) << "pixel " << x << "," << y << " channel " << i;
    };

    // Sky colour near the top, ground colour near the bottom.
    float top[3], bottom[3];
    skyColour(*engine, W / 2, 2, top);
    skyColour(*engine, W / 2, H - 3, bottom);
    expectColour(W / 2, 2, top, 0.06f);
    expectColour(W / 2, H - 3, bottom, 0.06f);
    EXPECT_GT(pixel(W / 2, 2)[0], pixel(W / 2, H - 3)[0] + 40);  // the ground side is darker

    const float redRgb[3] = {1, 0, 0}, greenRgb[3] = {0, 1, 0}, blueRgb[3] = {0, 0, 1};
    // Samples the centres of the lowest, middle and highest rows of both fields.
    for (float y : {-4.0f, 0.0f, 4.0f}) {
        int x, py;
        project(Vector3D(-10, y, 40), &x, &py);
        expectColour(x, py, redRgb, 0.02f);
        project(Vector3D(10, y, 40), &x, &py);
        expectColour(x, py, greenRgb, 0.02f);
    }
    int x, y;
    project(middle, &x, &y);
    expectColour(x, y, blueRgb, 0.02f);
    const float cyanRgb[3] = {0, 1, 1}, yellowRgb[3] = {1, 1, 0};
    // These are the first, seventh and last quads of each row of twelve.
    for (float qx : {-6.0f, 0.0f, 5.0f}) {
        project(Vector3D(qx, 9, 40), &x, &y);
        expectColour(x, y, cyanRgb, 0.02f);
        project(Vector3D(qx, -9, 40), &x, &y);
        expectColour(x, y, yellowRgb, 0.02f);
    }
}

} // namespace
