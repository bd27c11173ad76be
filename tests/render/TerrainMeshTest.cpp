// Terrain tile meshes: shared edges, point look-ups, the index sets of the
// three levels and their holes, ray tests, and the draw on the recording
// device and on real OpenGL.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "render/TerrainBrush.h"
#include "fixtures/GLFrame.h"
#include "fixtures/ImageWriter.h"
#include "platform/gpu/GpuSystem.h"
#include "platform/gpu/RecordingDevice.h"
#include "platform/gpu/RecordingEffect.h"
#include "platform/window/Window.h"
#include "render/DXRenderEngine.h"
#include "render/DXTerrainMesh.h"
#include "render/DXTexture.h"
#include "render/TerrainMesh.h"

using Render::TerrainMesh;
using Render::TerrainPoint;
using Render::TerrainVertex;

namespace {

// The mesh constructor reads its neighbours as four slots in the order north, east, south, west.
// Four nulls stand for a tile that has nobody to share an edge with.
TerrainMesh* const noNeighbours[4] = {nullptr, nullptr, nullptr, nullptr};

// x and z count tiles, not metres: a tile is 128 units wide, so tile (2, -3) starts at world (256,
// -384).
std::unique_ptr<TerrainMesh> meshAt(int16_t x, int16_t z, TerrainMesh* const neighbours[4] = noNeighbours) {
    const int16_t tile[2] = {x, z};
    return std::unique_ptr<TerrainMesh>(new TerrainMesh(nullptr, tile, neighbours));
}

// Vertices and indices of a mesh built on the CPU.
struct Geometry {
    std::vector<TerrainVertex> vertices;
    std::vector<uint16_t> indices;

    // The indices start as 0xFFFF, which is above the highest vertex number, 1088. An index that
    // buildGeometry leaves unwritten therefore fails the range check in the level test instead of
    // passing as vertex 0.
    Geometry(TerrainMesh& mesh, const std::vector<TerrainPoint>& cuts = {})
        : vertices(TerrainMesh::PointCount), indices(mesh.indexCount, 0xFFFF) {
        mesh.buildGeometry(cuts, vertices.data(), indices.data());
    }
    // Signed area of triangle t in x-z (negative = clockwise seen from above).
    float area(uint32_t t) const {
        // Half the cross product of the two sides leaving a. For a = (0, 0), b = (0, 4), c = (4,
        // 0) in x-z it is 0.5 * (0 * 0 - 4 * 4) = -8: half of a 4 x 4 cell, negative because north
        // then east turns clockwise.
        const float* a = vertices[indices[3 * t]].position;
        const float* b = vertices[indices[3 * t + 1]].position;
        const float* c = vertices[indices[3 * t + 2]].position;
        return 0.5f * ((b[0] - a[0]) * (c[2] - a[2]) - (b[2] - a[2]) * (c[0] - a[0]));
    }
    // A hole keeps its triangle in the index list but repeats one vertex three times, so the
    // triangle has no area and nothing is drawn for it.
    bool collapsed(uint32_t t) const {
        return indices[3 * t] == indices[3 * t + 1] && indices[3 * t] == indices[3 * t + 2];
    }
};

TEST(TerrainMeshTest, NewPointsAreFlatWhiteAndRandomlyTextured) {
    auto mesh = meshAt(2, -3);
    std::set<int> textures;
    for (const auto& p : mesh->points) {
        EXPECT_EQ(p.height, 0.0f);
        EXPECT_EQ(p.colour, 0xFFFFFFFFu);
        textures.insert(p.textureIndex);
    }
    // Over 1089 random picks both values are as good as certain to turn up, so the exact set can
    // be compared. Texture 2 is not handed out to new points, which the shared edge test relies
    // on.
    EXPECT_EQ(textures, (std::set<int>{0, 1}));
    EXPECT_EQ(mesh->pointCount, 1089u);
    EXPECT_EQ(mesh->gridSize, 33u);
    // Tile number times 128 gives the near corner: 2 * 128 = 256 and -3 * 128 = -384. Flat ground
    // leaves the box without height.
    EXPECT_EQ(mesh->bounds.min, Vector3D(256, 0, -384));
    EXPECT_EQ(mesh->bounds.max, Vector3D(384, 0, -256));
}

// A new tile takes the facing edge of each existing neighbour; the neighbour
// keeps its own.
TEST(TerrainMeshTest, SharedEdgesComeFromTheNeighbours) {
    // k runs along the shared edge. For slot 1 (east) the new mesh's points (32, k) must equal the
    // neighbour's points (0, k); for slot 0 (north) its points (k, 32) must equal the neighbour's
    // (k, 0).
    struct Case {
        int slot;       // neighbour slot of the new mesh: 0 north, 1 east, 2 south, 3 west
        int16_t dx, dz; // where the neighbour lies
        // grid point of the new mesh's edge at k, and the neighbour's point it copies
        int ni(int k) const { return slot == 1 ? 32 : slot == 3 ? 0 : k; }
        int nj(int k) const { return slot == 0 ? 32 : slot == 2 ? 0 : k; }
        int oi(int k) const { return slot == 1 ? 0 : slot == 3 ? 32 : k; }
        int oj(int k) const { return slot == 0 ? 0 : slot == 2 ? 32 : k; }
    };
    for (const Case& c : {Case{0, 0, 1}, Case{1, 1, 0}, Case{2, 0, -1}, Case{3, -1, 0}}) {
        auto old = meshAt(c.dx, c.dz);
        for (int k = 0; k <= 32; ++k) {
            auto& p = old->point(c.oi(k), c.oj(k));
            // Heights 1 to 33 differ at each k, so an edge copied backwards or shifted by one
            // point shows up. Texture 2 cannot come from the new mesh's own random choice of 0 or
            // 1.
            p.height = 1.0f + k;
            p.colour = 0xFF000000u + k;
            p.textureIndex = 2;
        }
        // point() gives direct access to the stored point, so changing a height leaves the box as
        // it was until it is recomputed here.
        old->updateBounds();
        TerrainMesh* neighbours[4] = {nullptr, nullptr, nullptr, nullptr};
        neighbours[c.slot] = old.get();
        auto fresh = meshAt(0, 0, neighbours);
        for (int k = 0; k <= 32; ++k) {
            const auto& p = fresh->point(c.ni(k), c.nj(k));
            EXPECT_EQ(p.height, 1.0f + k) << "slot " << c.slot << " k " << k;
            EXPECT_EQ(p.colour, 0xFF000000u + k);
            EXPECT_EQ(p.textureIndex, 2);
        }
        // The highest copied point is k = 32 with height 1 + 32 = 33. The constructor must
        // therefore compute the box after it has taken over the edges.
        EXPECT_EQ(fresh->bounds.max.y, 33.0f) << "bounds follow the copied heights";
        // The opposite edge is the mesh's own.
        EXPECT_EQ(fresh->point(32 - c.ni(5), 32 - c.nj(5)).height, 0.0f);
    }
}

TEST(TerrainMeshTest, LookUpsReadThePointUnderLocalCoordinates) {
    auto mesh = meshAt(0, 0);
    mesh->point(32, 32) = {7.0f, 0xFF112233u, 2};
    mesh->point(1, 2) = {3.0f, 0xFF445566u, 1};
    // The far border belongs to the tile: 128 / 4 = 32 is the last grid point, so 128 itself must
    // be accepted.
    EXPECT_EQ(mesh->heightAt(128, 128), 7.0f);
    EXPECT_EQ(mesh->colourAt(128, 128), 0xFF112233u);
    EXPECT_EQ(mesh->textureAt(128, 128), 2);
    EXPECT_EQ(mesh->heightAt(4.0f, 8.0f), 3.0f);
    // Look-ups round down to a grid point and do not blend: 7.9 / 4 = 1.975 gives i = 1 and 11.9 /
    // 4 = 2.975 gives j = 2, the same point as (4, 8).
    EXPECT_EQ(mesh->heightAt(7.9f, 11.9f), 3.0f);
    EXPECT_EQ(mesh->textureAt(5, 9), 1);
    EXPECT_EQ(mesh->colourAt(5, 9), 0xFF445566u);
    // Outside the tile nothing is read.
    for (float x : {-0.1f, 128.1f, NAN}) {
        // NaN compares false with everything, so a check that only asks whether x is below 0 or
        // above 128 would let it through to the index computation. The answers out here are plain
        // zeros, also for the colour, which is white on new ground.
        EXPECT_EQ(mesh->heightAt(x, 5), 0.0f);
        EXPECT_EQ(mesh->heightAt(5, x), 0.0f);
        EXPECT_EQ(mesh->colourAt(x, 5), 0u);
        EXPECT_EQ(mesh->textureAt(5, x), 0);
    }
}

TEST(TerrainMeshTest, LevelsCoverTheTileWithFrontFacingTriangles) {
    auto mesh = meshAt(1, -1);
    Geometry g(*mesh);
    // 9336 indices are 3112 triangles: the interiors of the three levels and the edge strips in
    // their variants share one index list.
    EXPECT_EQ(mesh->indexCount, 9336u);
    for (uint16_t index : g.indices) EXPECT_LT(index, 1089);

    // The vertex of point (i, j).
    const TerrainVertex& v = g.vertices[3 + 33 * 5];
    // Vertices lie in rows of 33 with i running fastest, so point (3, 5) is vertex 3 + 33 * 5 =
    // 168. Positions are in world space: the tile's corner (128, -128) plus 4 units for each grid
    // step.
    EXPECT_EQ(v.position[0], 128.0f + 12.0f);
    EXPECT_EQ(v.position[2], -128.0f + 20.0f);
    EXPECT_EQ(v.normal[1], 1.0f);
    EXPECT_EQ(v.tangent[2], 1.0f);
    EXPECT_EQ(v.binormal[0], 1.0f);
    EXPECT_EQ(v.colour, 0xFFFFFFFFu);
    // The first texture coordinates are the distance from the tile's corner in world units, 3 * 4
    // and 5 * 4, not a fraction of the tile.
    EXPECT_EQ(v.tex0[0], 12.0f);
    EXPECT_EQ(v.tex0[1], 20.0f);
    EXPECT_EQ(v.tex1[0], (float)mesh->point(3, 5).textureIndex);
    EXPECT_EQ(v.tex1[1], 4.0f);

    // Level 2 uses every fourth point, so it has 8 x 8 cells of two triangles, 128 in all. Its
    // interior reaches the border by itself, and its edge strips stay empty because there is no
    // coarser level to join.
    EXPECT_EQ(mesh->levels[2].interior.triangles, 128u);
    for (int e = 0; e < 4; ++e)
        for (int var = 0; var < 3; ++var) EXPECT_EQ(mesh->levels[2].edges[e][var].triangles, 0u);

    // Every level, joined by the strips of any variant, covers the tile
    // exactly once; every triangle faces up (clockwise seen from above).
    for (int k = 0; k < 2; ++k)
        for (int var = 0; var <= 2 - k; ++var) {
            // Variant var joins level k to a neighbour of level k + var. As level 2 is the
            // coarsest, level 0 has three variants and level 1 has two.
            float area = 0.0f;
            auto add = [&](const Render::TerrainIndexRange& r) {
                // A range starts at an index number but is as long as its triangle count, hence
                // the division by 3 for the start alone.
                for (uint32_t t = r.start / 3; t < r.start / 3 + r.triangles; ++t) {
                    EXPECT_LT(g.area(t), 0.0f) << "level " << k << " triangle " << t;
                    // Front-facing areas are negative, so subtracting them builds a positive sum.
                    area -= g.area(t);
                }
            };
            add(mesh->levels[k].interior);
            for (int e = 0; e < 4; ++e) add(mesh->levels[k].edges[e][var]);
            EXPECT_FLOAT_EQ(area, 128.0f * 128.0f) << "level " << k << " variant " << var;

            // The strips meet the tile's border only at points that a
            // neighbour of level k + var also has: no cracks.
            const int step = 1 << (k + var);
            // Level 0 next to level 2 gives step 1 << 2 = 4: the strip may touch the border at
            // points 0, 4, 8 up to 32 and nowhere in between.
            for (int e = 0; e < 4; ++e) {
                const auto& r = mesh->levels[k].edges[e][var];
                for (uint32_t n = r.start; n < r.start + 3 * r.triangles; ++n) {
                    // Turns the vertex number back into its grid point: 168 % 33 = 3 and 168 / 33
                    // = 5.
                    int i = g.indices[n] % 33, j = g.indices[n] / 33;
                    bool onBorder = (e == 0 && j == 32) || (e == 1 && i == 32) || (e == 2 && j == 0) ||
                                    (e == 3 && i == 0);
                    if (onBorder) {
                        // Edges 0 and 2 run along i, edges 1 and 3 along j, so the coordinate that
                        // changes along the edge is the one tested.
                        EXPECT_EQ((e % 2 == 0 ? i : j) % step, 0) << "edge " << e;
                    }
                }
            }
        }
    // Level 2 is checked apart from the others because its interior covers the tile without
    // strips.
    float coarse = 0.0f;
    for (uint32_t t = 0; t < 128; ++t) coarse -= g.area(mesh->levels[2].interior.start / 3 + t);
    EXPECT_FLOAT_EQ(coarse, 128.0f * 128.0f);
}

// A cut point removes the triangle under it at every level.
TEST(TerrainMeshTest, CutPointsCollapseTheTrianglesAroundThem) {
    auto mesh = meshAt(1, -1);
    Geometry whole(*mesh);
    // Cut points are in world coordinates. The first is (65, 66) inside the tile, off the cell
    // diagonals at each level, so it lies in exactly one triangle per level. The second is far
    // outside and must change nothing.
    Geometry cut(*mesh, {TerrainPoint{128.0f + 65.0f, -128.0f + 66.0f}, TerrainPoint{5000.0f, 5000.0f}});
    int collapsedPerLevel[3] = {0, 0, 0};
    for (int k = 0; k < 3; ++k) {
        // The interior and all twelve strips are searched, so a triangle collapsed in the wrong
        // place would be counted too. Empty ranges add nothing to the loop.
        std::vector<Render::TerrainIndexRange> ranges{mesh->levels[k].interior};
        for (int e = 0; e < 4; ++e)
            for (int var = 0; var < 3; ++var) ranges.push_back(mesh->levels[k].edges[e][var]);
        for (const auto& r : ranges)
            for (uint32_t t = r.start / 3; t < r.start / 3 + r.triangles; ++t) {
                // The uncut mesh has no collapsed triangles, so those found in the other come from
                // the cut. Both use the same ranges: a hole does not move or shorten them.
                EXPECT_FALSE(whole.collapsed(t));
                if (cut.collapsed(t)) {
                    ++collapsedPerLevel[k];
                    EXPECT_EQ(cut.indices[3 * t], whole.indices[3 * t]) << "the first index stays";
                }
            }
    }
    EXPECT_EQ(collapsedPerLevel[0], 1);
    EXPECT_EQ(collapsedPerLevel[1], 1);
    EXPECT_EQ(collapsedPerLevel[2], 1);
}

TEST(TerrainMeshTest, RayTests) {
    auto mesh = meshAt(0, 0);
    mesh->point(16, 16).height = 10.0f;
    // The box was computed while the ground was flat. Without this call it would still end at
    // height 0, below the new peak.
    mesh->updateBounds();
    Vector3D hit;

    // Straight down onto the peak and onto flat ground.
    const float down[6] = {64, 50, 64, 64, 40, 64};
    // The six numbers are two points, and the second only sets the direction. This ray runs from
    // height 50 to 40 and still hits at 10, well past its second point.
    ASSERT_TRUE(mesh->intersectSegment(down, &hit));
    EXPECT_NEAR(hit.y, 10.0f, 1e-4f);
    const float flat[6] = {10, 50, 100, 10, 49, 100};
    // The hit point is optional; a caller that only wants yes or no passes null.
    ASSERT_TRUE(mesh->intersectSegment(flat, nullptr));
    ASSERT_TRUE(mesh->intersectSegment(flat, &hit));
    EXPECT_NEAR(hit.x, 10.0f, 1e-4f);
    EXPECT_NEAR(hit.y, 0.0f, 1e-4f);

    struct Miss {
        const char* what;
        float ray[6];
    };
    // The first ray passes the box, which reaches up to 10, but at z = 100 the ground is flat
    // since the peak's slopes end at z = 60 and 68. Touching the box is thus not enough for a hit.
    // The second would meet the peak only if followed backwards.
    const Miss misses[] = {
        {"through the box above the ground", {-10, 5, 100, 200, 5, 100}},
        {"pointing away from the ground", {64, 50, 64, 64, 60, 64}},
        {"outside the tile", {200, 50, 64, 200, 40, 64}},
    };
    for (const Miss& m : misses) EXPECT_FALSE(mesh->intersectSegment(m.ray, &hit)) << m.what;

    // Along flat ground: no vertical part, so no hit.
    auto level = meshAt(0, 0);
    const float along[6] = {-10, 0, 10, 200, 0, 10};
    EXPECT_FALSE(level->intersectSegment(along, &hit));
}

// ---- the device mesh ----

struct DeviceTerrain : ::testing::Test {
    // Handed to the engine in SetUp and kept here so that the tests can read back the recorded
    // calls.
    gpu::RecordingDevice* device = nullptr;
    std::unique_ptr<Render::DXRenderEngine> engine;

    void SetUp() override {
        // The tests cast the effect and the buffers to their recording types without a check, so
        // this backend has to be chosen before the engine is made.
        gpu::selectBackend(gpu::Backend::Recording);
        device = new gpu::RecordingDevice();
        RenderSettings settings;
        engine.reset(Render::DXRenderEngine::createHeadless(&settings, device));
        // The brush flag is a global that outlives the engine. It is cleared before and after each
        // test so that a brush left on cannot change the technique in the next one.
        terrainBrushVisible = 0;
    }
    void TearDown() override {
        terrainBrushVisible = 0;
        engine.reset();
    }
    Render::DXTerrainMesh* create(int16_t x, int16_t z) {
        const int16_t tile[2] = {x, z};
        // Gives null if the engine makes another kind of mesh, which is why the tests check the
        // result first. The caller owns the mesh. Null in place of the whole neighbour array also
        // means a tile without neighbours.
        return dynamic_cast<Render::DXTerrainMesh*>(engine->createTerrainMeshFor(tile, nullptr));
    }
    gpu::RecordingEffect* effect() { return static_cast<gpu::RecordingEffect*>(engine->effect); }
};

TEST_F(DeviceTerrain, BuffersHoldTheGeometry) {
    std::unique_ptr<Render::DXTerrainMesh> mesh(create(2, 3));
    ASSERT_NE(mesh, nullptr);
    ASSERT_TRUE(mesh->prepare());
    auto* vb = static_cast<gpu::RecordingVertexBuffer*>(mesh->vertexBuffer);
    auto* ib = static_cast<gpu::RecordingIndexBuffer*>(mesh->indexBuffer);
    // 1089 vertices of 68 bytes are 74052 bytes; the 16-bit indices take two bytes each.
    ASSERT_EQ(vb->data.size(), 1089u * 68u);
    ASSERT_EQ(ib->data.size(), mesh->indexCount * 2u);
    EXPECT_EQ(vb->pool, gpu::Pool::Managed);
    EXPECT_EQ(ib->format(), gpu::Format::Index16);
    // A discarding lock gives up the old contents, which fits here only as long as each rebuild
    // writes the whole vertex buffer.
    EXPECT_EQ(vb->lastLockFlags, uint32_t(gpu::LockDiscard));

    const TerrainVertex* v = reinterpret_cast<const TerrainVertex*>(vb->data.data());
    // Vertex 1088 is the last point, (32, 32), at the far corner: 2 * 128 + 128 = 384 and 3 * 128
    // + 128 = 512.
    EXPECT_EQ(v[1088].position[0], 256.0f + 128.0f);
    EXPECT_EQ(v[1088].position[2], 384.0f + 128.0f);

    int locks = vb->locks;
    mesh->point(0, 0).height = 2.5f;
    mesh->rebuild({});
    // With the buffers in place, rebuild writes at once and with a single lock. v still points
    // into the buffer's bytes, so the new height can be read through it.
    EXPECT_EQ(vb->locks, locks + 1);
    EXPECT_EQ(v[0].position[1], 2.5f);
}

// The buffers are made when the tile is first drawn, with the points and
// cut points of then.
TEST_F(DeviceTerrain, BuffersAreMadeOnTheFirstDrawWithTheLatestPoints) {
    // Starts an empty log, so that the creation calls counted below belong to this mesh.
    device->clearCalls();
    std::unique_ptr<Render::DXTerrainMesh> mesh(create(0, 0));
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->vertexBuffer, nullptr);
    EXPECT_EQ(mesh->indexBuffer, nullptr);
    mesh->point(1, 1).height = 4.0f;
    // Without buffers there is nothing to write yet. The cut points must be kept until the first
    // draw, and no buffer may be made for them.
    mesh->rebuild({Render::TerrainPoint{65.0f, 66.0f}});
    EXPECT_EQ(device->all("createVertexBuffer").size(), 0u);

    mesh->draw();
    auto* vb = static_cast<gpu::RecordingVertexBuffer*>(mesh->vertexBuffer);
    auto* ib = static_cast<gpu::RecordingIndexBuffer*>(mesh->indexBuffer);
    ASSERT_TRUE(vb && ib);
    // Vertex 1 + 33 is point (1, 1), whose height was changed before the buffer existed.
    EXPECT_EQ(reinterpret_cast<const TerrainVertex*>(vb->data.data())[1 + 33].position[1], 4.0f);
    const uint16_t* idx = reinterpret_cast<const uint16_t*>(ib->data.data());
    int collapsed = 0;
    for (uint32_t k = 0; k + 2 < mesh->indexCount; k += 3)
        if (idx[k] == idx[k + 1] && idx[k] == idx[k + 2]) ++collapsed;
    // One cut point takes one triangle out of each of the three levels.
    EXPECT_EQ(collapsed, 3) << "the cut point given before the first draw";
    // Runs without triangles are skipped when drawing, so they must not be counted here.
    size_t runs = 0;
    for (const auto& run : mesh->groundRuns) runs += run.triangles ? 1 : 0;
    EXPECT_EQ(device->all("drawIndexedPrimitive").size(), runs) << "one draw for each run of the ground";

    const int locks = vb->locks;
    mesh->draw();
    EXPECT_EQ(vb->locks, locks) << "made once";
    EXPECT_EQ(device->all("createVertexBuffer").size(), 1u);
}

TEST_F(DeviceTerrain, DrawsTheCoarseLevelWithTheTerrainTechnique) {
    std::unique_ptr<Render::DXTerrainMesh> mesh(create(0, 0));
    ASSERT_NE(engine->effect, nullptr);
    // Texture t sets bit 1 << t. With texture 1 at every point the set is 2, the number at the end
    // of the technique's name.
    for (auto& p : mesh->points) p.textureIndex = 1;
    mesh->rebuild({});
    Render::TerrainDrawItem item;
    item.mesh = mesh.get();
    engine->queueTerrain(item);
    // The log is emptied after queueing, so it holds nothing but the calls of drawing the queue.
    device->clearCalls();
    engine->drawTerrainQueue();

    EXPECT_EQ(effect()->technique, "RenderTerrainDiffuse_g2") << "one ground texture: the variant reading only it";
    auto draws = device->all("drawIndexedPrimitive");
    ASSERT_EQ(draws.size(), 1u) << "the level-2 interior; its edge ranges are empty";
    // The recorded numbers follow the call's arguments: primitive type, two zeros, the vertex
    // count, the first index and the number of triangles.
    EXPECT_EQ(draws[0]->ints, (std::vector<int64_t>{int64_t(gpu::PrimitiveType::TriangleList), 0, 0, 1089,
                                                    mesh->levels[2].interior.start, 128}));
    EXPECT_EQ(device->last("setIndices")->object, mesh->indexBuffer);
    const gpu::RecordedCall* stream = device->last("setStreamSource");
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stream->object, mesh->vertexBuffer);
    EXPECT_EQ(stream->ints.back(), 68);
    EXPECT_EQ(device->last("setVertexDeclaration")->object, Render::DXRenderEngine::terrainDeclaration);
    // The queued item points at a mesh that dies with this test, before the engine does.
    engine->terrainQueue.clear();
}

// The editor and shadow techniques are not in the effect: the plain one
// draws instead of whatever technique was selected last. The brush values
// still travel.
// Every coarse triangle with three different ground textures at its corners.
void useAllGroundsEverywhere(TerrainMesh& mesh) {
    // One coarse step along i adds 1 to the texture and one along j adds 2. The cell at the origin
    // has 0 and 1 on its south side, 2 and 0 on its north side. Its diagonal joins the 1 and the
    // 2, so both triangles see 0, 1 and 2; with the other diagonal they would see just two
    // textures.
    for (int j = 0; j < int(TerrainMesh::GridSize); ++j)
        for (int i = 0; i < int(TerrainMesh::GridSize); ++i)
            mesh.point(i, j).textureIndex = uint8_t((i / 4 + 2 * (j / 4)) % 3);
    mesh.rebuild({});
}

// The coarse triangles are grouped by the ground textures their corners use,
// each group drawn with the variant reading only those; a corner naming no
// texture 0-2 sends its triangle to the plain technique.
TEST_F(DeviceTerrain, TrianglesAreDrawnInRunsByTheGroundTexturesTheyUse) {
    std::unique_ptr<Render::DXTerrainMesh> mesh(create(0, 0));
    // A fixed seed keeps the random ground, and so the number of filled runs, the same from run to
    // run.
    std::srand(7);
    for (auto& p : mesh->points) p.textureIndex = uint8_t(std::rand() % 3);
    // 8 is a multiple of 4, so this point is a corner of coarse triangles. At a point between them
    // the odd texture would have no effect on the runs.
    mesh->point(8, 8).textureIndex = 9;
    mesh->rebuild({});
    ASSERT_TRUE(mesh->prepare());
    const auto* ib = static_cast<gpu::RecordingIndexBuffer*>(mesh->indexBuffer);
    const uint16_t* indices = reinterpret_cast<const uint16_t*>(ib->data.data());

    // The runs must follow each other from the start of the level-2 interior without gaps, which
    // next keeps track of.
    uint32_t next = mesh->levels[2].interior.start, total = 0, nonEmpty = 0;
    // Compares triangles whatever their order in the list, but counts repeated ones and keeps the
    // order of the three corners, which decides the side they face.
    std::multiset<std::vector<uint16_t>> grouped;
    for (int set = 1; set <= 7; ++set) {
        // Set 0 cannot occur, since each triangle has corners that use something, so set s is
        // stored at s - 1.
        const Render::TerrainIndexRange& run = mesh->groundRuns[set - 1];
        EXPECT_EQ(run.start, next) << "set " << set;
        for (uint32_t t = 0; t < run.triangles; ++t) {
            const uint16_t* tri = indices + run.start + 3 * t;
            int used = 0;
            for (int c = 0; c < 3; ++c) {
                uint8_t index = mesh->points[tri[c]].textureIndex;
                // Corners with textures 0, 2 and 2 give 1 | 4 = 5. A corner with texture 9 gives 7
                // whatever the other two have.
                used |= index < 3 ? 1 << index : 7;
            }
            EXPECT_EQ(used, set) << "triangle " << t << " of set " << set;
            grouped.insert(std::vector<uint16_t>(tri, tri + 3));
        }
        next += 3 * run.triangles;
        total += run.triangles;
        nonEmpty += run.triangles ? 1 : 0;
    }
    EXPECT_EQ(total, mesh->levels[2].interior.triangles);
    EXPECT_GE(nonEmpty, 5u);
    EXPECT_GT(mesh->groundRuns[6].triangles, 0u) << "the corner naming texture 9";
    // The same triangles as in grid order, only reordered.
    auto plain = meshAt(0, 0);
    // Copies the points but not the grouping: a plain mesh lists its triangles in grid order.
    for (uint32_t k = 0; k < TerrainMesh::PointCount; ++k) plain->points[k] = mesh->points[k];
    Geometry g(*plain);
    std::multiset<std::vector<uint16_t>> original;
    for (uint32_t t = 0; t < total; ++t) {
        const uint16_t* tri = &g.indices[mesh->levels[2].interior.start + 3 * t];
        original.insert(std::vector<uint16_t>(tri, tri + 3));
    }
    EXPECT_EQ(grouped, original);

    device->clearCalls();
    mesh->draw();
    EXPECT_EQ(device->count("drawIndexedPrimitive"), nonEmpty);
    EXPECT_EQ(effect()->technique, "RenderTerrainDiffuse") << "set 7, drawn last";
}

TEST_F(DeviceTerrain, BrushAndShadowFallBackToThePlainTechnique) {
    std::unique_ptr<Render::DXTerrainMesh> mesh(create(0, 0));
    // Ground of set 7 throughout leaves a single run, so one draw call is expected below whatever
    // the brush and shadow flags are.
    useAllGroundsEverywhere(*mesh);
    struct Case {
        uint8_t brush, shadow;
    };
    for (const Case& c : {Case{1, 0}, Case{0, 1}, Case{1, 1}}) {
        terrainBrushVisible = c.brush;
        terrainBrushPosition = Vector3D(10, 2, 30);
        terrainBrushSize = 7.5f;
        engine->settings.shadow = c.shadow;
        // Selects a foreign technique first; a draw that failed to choose its own would leave
        // "Sky" in place. The values are emptied because the brush size from the first case would
        // otherwise still be there in the case without a brush.
        effect()->setTechnique("Sky");
        effect()->values.clear();
        device->clearCalls();
        mesh->draw();
        EXPECT_EQ(effect()->technique, "RenderTerrainDiffuse");
        EXPECT_EQ(device->count("drawIndexedPrimitive"), 1u);
        if (c.brush) {
            EXPECT_EQ(effect()->values["terrainEditorSize"], std::vector<float>{7.5f});
            // The size is checked before element 2, the z of the brush position, is read.
            ASSERT_GE(effect()->values["terrainEditorPosition"].size(), 3u);
            EXPECT_EQ(effect()->values["terrainEditorPosition"][2], 30.0f);
        } else {
            // count() looks without inserting, while the index operator would create the very
            // entry that must be absent.
            EXPECT_EQ(effect()->values.count("terrainEditorSize"), 0u);
        }
    }
    engine->settings.shadow = 0;
}

TEST_F(DeviceTerrain, WithoutAnEffectTheFinestLevelIsDrawn) {
    const int16_t tile[2] = {0, 0};
    Render::DXTerrainMesh mesh(nullptr, device, engine.get(), tile, noNeighbours);
    device->clearCalls();
    mesh.draw();
    auto draws = device->all("drawIndexedPrimitive");
    // The interior of level 0 and its four strips in variant 0, each with a call of its own.
    ASSERT_EQ(draws.size(), 5u);
    EXPECT_EQ(draws[0]->ints[4], mesh.levels[0].interior.start);
    // Level 0 has 32 x 32 cells. The strips take the outer ring, which leaves 30 x 30 cells of two
    // triangles.
    EXPECT_EQ(draws[0]->ints[5], 900 * 2);
    for (int e = 0; e < 4; ++e) EXPECT_EQ(draws[1 + e]->ints[5], mesh.levels[0].edges[e][0].triangles);
}

// ---- on OpenGL ----

struct TerrainGLTest : ::testing::Test {
    static constexpr int W = 160, H = 120;
    Platform::Window* window = nullptr;
    std::unique_ptr<Render::DXRenderEngine> engine;
    // Owns what solid() makes; the meshes get plain pointers, so the list must last as long as
    // they draw.
    std::vector<std::unique_ptr<Render::DXTexture>> textures;

    void SetUp() override {
        std::string error;
        engine.reset(GLFrame::headlessEngine("terrain", W, H, &window, &error));
        // Where no OpenGL engine can be made the tests are skipped, not failed. TearDown still
        // runs then and has to cope with a null engine.
        if (!engine) GTEST_SKIP() << error;
        // Ten metres above the tile's south edge, looking north.
        engine->cameraPosition = Vector3D(64, 10, 1);
        engine->pitch = engine->yaw = engine->roll = 0;
        engine->updateView();
    }
    void TearDown() override {
        // The window goes last, after the engine and the textures that were made while it was
        // open.
        engine.reset();
        textures.clear();
        delete window;
    }
    Render::Texture* solid(uint32_t argb) {
        // Goes through a real PNG file in memory, so the normal loading path is used. With one
        // colour throughout, filtering and smaller levels cannot change what a sample returns.
        std::string png = ImageWriter::png(ImageWriter::Pixels::filled(4, 4, argb));
        auto* texture = new Render::DXTexture(engine->effect, engine->device);
        texture->loadFromMemory(reinterpret_cast<const uint8_t*>(png.data()), png.size());
        textures.emplace_back(texture);
        return texture;
    }
    std::vector<uint8_t> frame(Render::TerrainMesh* mesh) {
        Render::TerrainDrawItem item;
        item.mesh = mesh;
        engine->queueTerrain(item);
        engine->renderPass(0, true);
        // Without this the next call would draw the mesh of the previous frame as well.
        engine->terrainQueue.clear();
        uint32_t w = 0, h = 0;
        std::vector<uint8_t> pixels = engine->device->readPixels(&w, &h);
        EXPECT_EQ(w, uint32_t(W));
        return pixels;
    }
};

// Drawn in runs with the variants, the ground looks as drawn in one piece with
// the plain technique.
TEST_F(TerrainGLTest, GroundDrawnInRunsMatchesThePlainTechnique) {
    ASSERT_NE(engine->effect, nullptr);
    const int16_t tile[2] = {0, 0};
    Render::DXTerrainMesh mesh(engine->effect, engine->device, engine.get(), tile, noNeighbours);
    mesh.groundTextures[0] = solid(0xFFFF0000);
    mesh.groundTextures[1] = solid(0xFF00FF00);
    mesh.groundTextures[2] = solid(0xFF0000FF);
    std::srand(11);
    for (auto& p : mesh.points) p.textureIndex = uint8_t(std::rand() % 3);
    mesh.rebuild({});
    std::vector<uint8_t> runs = frame(&mesh);

    // The same interior at once, with the plain technique.
    engine->beginScene(0, true);
    // Its picture is thrown away by the clear below. The technique must be set after this call,
    // because draw() selects its own for each run.
    mesh.draw();  // sets the stream, indices and textures
    gpu::Effect* effect = engine->effect;
    ASSERT_TRUE(effect->setTechnique("RenderTerrainDiffuse"));
    // Wipes the depth as well as the colour, so that the ground just drawn cannot hide the same
    // ground drawn again.
    engine->device->clear(gpu::ClearTarget | gpu::ClearZBuffer, 0, 1.0f, 0);
    effect->begin();
    effect->beginPass(0);
    engine->device->drawIndexedPrimitive(gpu::PrimitiveType::TriangleList, 0, 0, TerrainMesh::PointCount,
                                         mesh.levels[2].interior.start, mesh.levels[2].interior.triangles);
    effect->endPass();
    effect->end();
    // The comparison covers the whole picture, so the part without ground has to be filled too.
    engine->drawBackground(0);
    engine->endScene(0);
    uint32_t w = 0, h = 0;
    std::vector<uint8_t> whole = engine->device->readPixels(&w, &h);
    ASSERT_EQ(whole.size(), runs.size());
    int worst = 0, blended = 0;
    // The largest difference in any channel of any pixel; one step is allowed for rounding.
    for (size_t k = 0; k < whole.size(); ++k) worst = std::max(worst, std::abs(int(whole[k]) - int(runs[k])));
    // The grounds are pure red, green and blue, so a ground pixel with both red and green in it is
    // a mix. Without such pixels the comparison would say little about blending.
    for (size_t k = 0; k + 3 < runs.size(); k += 4)
        if (runs[k] > 40 && runs[k + 1] > 40) ++blended;
    EXPECT_LE(worst, 1);
    EXPECT_GT(blended, 100) << "the view shows blended ground";
}

TEST_F(TerrainGLTest, GroundShowsItsTextureAndHolesShowWhatIsBehind) {
    ASSERT_NE(engine->effect, nullptr);
    const int16_t tile[2] = {0, 0};
    Render::DXTerrainMesh mesh(engine->effect, engine->device, engine.get(), tile, noNeighbours);
    mesh.groundTextures[0] = solid(0xFFFF0000);
    mesh.groundTextures[1] = solid(0xFF00FF00);
    for (auto& p : mesh.points) p.textureIndex = 1;
    mesh.rebuild({});
    // Four bytes per pixel, rows from the top: (80, 116) begins at (116 * 160 + 80) * 4 = 74560.
    // The pointer is good only as long as the pixel vector lives.
    auto at = [](const std::vector<uint8_t>& px, int x, int y) { return &px[(size_t(y) * W + size_t(x)) * 4]; };

    std::vector<uint8_t> green = frame(&mesh);
    const uint8_t* ground = at(green, W / 2, H - 4);
    EXPECT_LT(ground[0], 30);
    EXPECT_GT(ground[1], 225) << "lit ground at full strength";
    EXPECT_LT(ground[2], 30);

    for (auto& p : mesh.points) p.textureIndex = 0;
    // Changed texture indices reach the vertices and the runs only through a rebuild.
    mesh.rebuild({});
    std::vector<uint8_t> red = frame(&mesh);
    EXPECT_GT(at(red, W / 2, H - 4)[0], 225);
    EXPECT_LT(at(red, W / 2, H - 4)[1], 30);

    // Holes in the four coarse triangles around (64, 40), where the ray of
    // the pixel half-way down the lower screen meets the ground.
    mesh.rebuild({TerrainPoint{52, 36}, TerrainPoint{60, 44}, TerrainPoint{68, 36}, TerrainPoint{76, 44}});
    // Coarse cells are 16 wide. (52, 36) and (60, 44) lie in the two halves of the cell from (48,
    // 32), (68, 36) and (76, 44) in those of the cell from (64, 32). The hole spans x 48 to 80 and
    // z 32 to 48.
    std::vector<uint8_t> holed = frame(&mesh);
    const uint8_t* through = at(holed, W / 2, H * 3 / 4);
    // Just asks that the pixel is not the red of the ground, so the test does not depend on the
    // colour of the background.
    EXPECT_FALSE(through[0] > 225 && through[1] < 30) << "red ground still drawn inside the hole";
    EXPECT_GT(at(holed, W / 2, H - 2)[0], 225) << "ground nearer the camera stays";
}

}  // namespace
