// The sky dome: its geometry, and how the engine draws it first in a cleared pass.
#include "Scene3DHelpers.h"

#include <cmath>
#include <set>

#include "render/Sky.h"

using namespace scene3d;

namespace {

TEST(SkyGeometry, DomeRunsFromThePoleBelowToTheZenith) {
    // Five floats per vertex: position, then two texture coordinates. Vertex 0 is the pole and
    // ring r starts at 1 + 16 * r.
    std::vector<float> v(Render::Sky::VertexCount * 5);
    Render::Sky::buildVertices(v.data());
    auto vertex = [&](int i) { return Vector3D(v[5 * i], v[5 * i + 1], v[5 * i + 2]); };
    EXPECT_EQ(vertex(0), Vector3D(0, -1, 0));
    for (int j = 0; j < 16; ++j) {
        // Ring 0 at -30 degrees, ring 4 on the horizon, ring 16 collapsed to the zenith.
        EXPECT_NEAR(vertex(1 + j).y, -0.5f, 1e-6f);
        // Four rings climb 30 degrees, so each step is 7.5 degrees and ring 16 reaches 90.
        EXPECT_NEAR(vertex(1 + 16 * 4 + j).y, 0.0f, 1e-6f);
        Vector3D top = vertex(1 + 16 * 16 + j);
        EXPECT_NEAR(top.x, 0.0f, 1e-6f);
        EXPECT_NEAR(top.y, 1.0f, 1e-6f);
        EXPECT_NEAR(top.z, 0.0f, 1e-6f);
        EXPECT_FLOAT_EQ(v[5 * (1 + 16 * 3 + j) + 3], float(j) / 16);
        EXPECT_FLOAT_EQ(v[5 * (1 + 16 * 3 + j) + 4], 3.0f / 16);
    }
    // Sixteen columns are 22.5 degrees apart, so column 4 is at 90.
    EXPECT_NEAR(vertex(1 + 16 * 4 + 4).x, 1.0f, 1e-6f);  // azimuth 90 degrees on the horizon
}

TEST(SkyGeometry, TrianglesCoverEveryBandAndTheCap) {
    std::vector<uint16_t> index(Render::Sky::IndexCount);
    Render::Sky::buildIndices(index.data());
    std::set<uint16_t> used(index.begin(), index.end());
    // As many distinct indices as vertices, with the largest being the last vertex, means that
    // each vertex is used and none is out of range.
    EXPECT_EQ(used.size(), size_t(Render::Sky::VertexCount));
    EXPECT_EQ(*used.rbegin(), Render::Sky::VertexCount - 1);
    // First band, first and wrapping quads; the cap's last triangle.
    const uint16_t first[6] = {1, 17, 18, 1, 18, 2};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(index[size_t(i)], first[i]);
    // Column 15 starts at index 90, and its right-hand neighbours go back to column 0: vertices 17
    // and 1.
    const uint16_t wrap[6] = {16, 32, 17, 16, 17, 1};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(index[size_t(15 * 6 + i)], wrap[i]);
    // The cap joins ring 0 to the pole, vertex 0, and also wraps from 16 to 1.
    const uint16_t cap[3] = {16, 1, 0};
    for (int i = 0; i < 3; ++i) EXPECT_EQ(index[size_t(Render::Sky::IndexCount - 3 + i)], cap[i]);
}

struct SkyTest : RecordingScene {};

TEST_F(SkyTest, ClearedPassDrawsTheSkyBehindEverythingWithoutDepthWrites) {
    engine->renderPass(0, true);
    // The search for the sky starts where depth writes go off. If that never happens, zOff is the
    // call count, find returns the same, and the ASSERT below stops the test.
    size_t zOff = 0;
    for (; zOff < device->calls.size(); ++zOff) {
        const RecordedCall& c = device->calls[zOff];
        if (!std::strcmp(c.name, "setRenderState") && c.ints[0] == int64_t(gpu::RenderState::ZWriteEnable) && c.ints[1] == 0)
            break;
    }
    size_t technique = find("effect.setTechnique", zOff);
    size_t draw = find("drawIndexedPrimitive", zOff);
    ASSERT_LT(draw, device->calls.size());
    EXPECT_EQ(device->calls[technique].text, "Sky");
    EXPECT_LT(technique, draw);
    const RecordedCall& d = device->calls[draw];
    // 273 vertices are the pole plus 17 rings of 16; 528 triangles are 16 bands of 32 plus 16 for
    // the cap.
    EXPECT_EQ(d.ints, (std::vector<int64_t>{int64_t(gpu::PrimitiveType::TriangleList), 0, 0, 273, 0, 528}));
    // The stride is five 4-byte floats.
    EXPECT_EQ(device->calls[find("setStreamSource", zOff)].ints[2], 20);
    // The first state change after the draw must turn depth writes back on for what follows.
    size_t zOn = find("setRenderState", draw);
    EXPECT_EQ(device->calls[zOn].ints, (std::vector<int64_t>{int64_t(gpu::RenderState::ZWriteEnable), 1}));

    device->clearCalls();
    engine->renderPass(0, false);  // an uncleared pass draws no sky
    EXPECT_EQ(device->count("drawIndexedPrimitive"), 0u);
}

TEST_F(SkyTest, WithoutAnEffectNothingIsDrawn) {
    Render::Sky sky(nullptr, device);
    // Drops anything recorded during construction, so that only draw is judged.
    device->clearCalls();
    sky.draw();
    EXPECT_TRUE(device->calls.empty());
}

} // namespace
