// World rendering: tiles and live dynamic objects, and the editor's
// wire-height and third-rail markers at the ends and middles of the pieces.
#include "TerrainFixtures.h"

#include <cmath>
#include <set>

#include "fixtures/GLFrame.h"
#include "fixtures/ImageWriter.h"
#include "fixtures/MeshWriter.h"
#include "platform/window/Window.h"
#include "render/DXTexture.h"
#include "render/MeshInstance.h"
#include "render/MeshMaterial.h"
#include "scene/DynamicObject.h"
#include "track/Track.h"

using namespace terrainfix;

namespace {

class CountingMover : public Scene::DynamicObject {
public:
    int renders = 0;
    CountingMover(uint32_t id, Scene::World* world) : Scene::DynamicObject(id, world, nullptr) {}
    void render() override { ++renders; }
};

class WorldRenderTest : public TerrainScene {
protected:
    std::vector<std::unique_ptr<Scene::Track>> pieces;

    Render::Mesh* marker(const char* name) { return mesh(hashPackFile("Global", name)); }
    void allMarkers() {
        wire = marker("/Meshes/System/DummyWire.msh");
        none = marker("/Meshes/System/DummyTR0.msh");
        left = marker("/Meshes/System/DummyTRL.msh");
        right = marker("/Meshes/System/DummyTRR.msh");
    }
    // These stay null until a test creates the meshes. A test may create just some of them to see
    // how the world copes with the rest missing.
    Render::Mesh *wire = nullptr, *none = nullptr, *left = nullptr, *right = nullptr;

    // A straight piece along +z registered with the world.
    Scene::Track* piece(uint32_t id, Vector3D from, Vector3D to, float roll = 0.0f) {
        TrackFrame start, end;
        start.position = from;
        end.position = to;
        start.angles.z = end.angles.z = roll;
        // A blend keeps the frames' angles (the roll); a chord takes its own.
        const uint8_t type = roll != 0.0f ? Scene::Track::Blend : Scene::Track::StraightChord;
        pieces.emplace_back(new Scene::Track(nullptr, type, &start, &end, id));
        world->addTrack(pieces.back().get());
        return pieces.back().get();
    }

    // Instances sit in two places: chains of groups, linked by nextBatchGroup with their members
    // linked by nextInGroup, and a plain list of singles. Groups are listed first, so the result
    // need not follow the order in which the world queued them.
    std::vector<Render::MeshInstance*> queued() const {
        std::vector<Render::MeshInstance*> out;
        Render::MeshBatch* batch = engine->getBatch(0);
        for (Render::MeshInstance* head = batch->groupHead; head; head = head->nextBatchGroup)
            for (Render::MeshInstance* i = head; i; i = i->nextInGroup) out.push_back(i);
        out.insert(out.end(), batch->singles.begin(), batch->singles.end());
        return out;
    }
    // The queued instances of one mesh, in queue order.
    std::vector<Render::MeshInstance*> queuedOf(Render::Mesh* m) const {
        std::vector<Render::MeshInstance*> out;
        for (Render::MeshInstance* i : queued())
            if (i->level == m->levels[0]) out.push_back(i);
        return out;
    }
    static Matrix4x4 matrixOf(const Render::MeshInstance* instance) {
        Matrix4x4 m;
        // The 64 bytes are the 16 floats of one matrix. Its last row holds the position, which the
        // tests read as m[3][0] to m[3][2].
        std::memcpy(m.m, instance->matrix(0), 64);
        return m;
    }
};

// The tolerance is needed because a turn by pi in floats leaves tiny sines where the expected rows
// have 0.
bool near(const Matrix4x4& actual, const float (&rows)[4][4]) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (std::fabs(actual.m[r][c] - rows[r][c]) > 1e-5f) return false;
    return true;
}

// Instancing groups do not keep queue order: each expected matrix must be
// queued exactly once.
template <size_t N>
void expectMatrices(const std::vector<Matrix4x4>& queued, const float (*const (&expected)[N])[4][4]) {
    // With equal counts and expected matrices that all differ, finding each one once leaves no
    // room for extra or doubled markers. The assertion returns from this helper alone; the calling
    // test runs on.
    ASSERT_EQ(queued.size(), N);
    for (size_t e = 0; e < N; ++e) {
        int found = 0;
        for (const Matrix4x4& m : queued) found += near(m, *expected[e]);
        EXPECT_EQ(found, 1) << "expected matrix " << e;
    }
}

TEST_F(WorldRenderTest, TilesAndLiveDynamicObjectsWithoutMarkers) {
    allMarkers();
    piece(1, {0, 0, 10}, {0, 0, 30});
    auto* placed = new CountingObject(0, world.get(), tile());
    tile()->objects.push_back(placed);
    auto* far = new CountingObject(0, world.get(), tile(20, 0));  // beyond 1000 m
    tile(20, 0)->objects.push_back(far);
    CountingMover moving(0, world.get());
    world->addObject(&moving);
    // The mover is deleted while the world still lists it. Rendering has to notice the dead entry
    // and pass over it instead of calling into freed memory.
    auto* gone = new CountingMover(5, world.get());
    world->addObject(gone);
    delete gone;  // its entries stay on the lists, dead

    world->render();
    EXPECT_EQ(placed->renders, 1);
    EXPECT_EQ(far->renders, 0);
    EXPECT_EQ(moving.renders, 1);
    EXPECT_TRUE(queued().empty()) << "no markers with both editor flags off";
}

TEST_F(WorldRenderTest, WireMarkersStandOnBothEndsRaisedUprightAndTheEndOneTurned) {
    allMarkers();
    // Each piece should give two markers, four in all. Both groups of rows follow from the pieces:
    // the first piece lies at y = 2 with wires at 5 and 6, so its markers stand at y = 7 and y =
    // 8.
    world->showWireHeights = 1;
    // Registered in reverse: markers follow ascending ids.
    Scene::Track* second = piece(7, {0, 0, 40}, {0, 0, 60});
    Scene::Track* first = piece(3, {1, 2, 10}, {1, 2, 30}, 0.3f);
    first->setStartWireHeight(5.0f);
    first->setEndWireHeight(6.0f);
    (void)second;  // no wire: markers at track level
    Vector3D p, a;
    // Without this check the upright rows below would prove little, as a piece that had lost its
    // roll would give them too.
    first->getPose(0.0f, &p, &a);
    ASSERT_NEAR(a.z, 0.3f, 1e-6f) << "the piece itself is rolled";

    world->render();
    std::vector<Render::MeshInstance*> markers = queuedOf(wire);
    EXPECT_TRUE(queuedOf(none).empty());
    // Along +z the start marker is upright despite the roll; the end marker
    // faces back (heading + pi).
    const float startRows[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {1, 7, 10, 1}};
    const float endRows[4][4] = {{-1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, -1, 0}, {1, 8, 30, 1}};
    const float secondStart[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 40, 1}};
    const float secondEnd[4][4] = {{-1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, -1, 0}, {0, 0, 60, 1}};
    std::vector<Matrix4x4> matrices;
    for (Render::MeshInstance* m : markers) matrices.push_back(matrixOf(m));
    const float(*const expected[])[4][4] = {&startRows, &endRows, &secondStart, &secondEnd};
    expectMatrices(matrices, expected);
    for (Render::MeshInstance* m : markers) {
        // The markers belong to no scene object, so each instance has to carry its own matrix.
        EXPECT_TRUE(m->ownsMatrices);
        EXPECT_EQ(m->object, nullptr);
    }
}

TEST_F(WorldRenderTest, PitchedPieceGivesPitchedMarkers) {
    allMarkers();
    world->showWireHeights = 1;
    // The piece climbs 10 m over 10 m forward, a slope of 45 degrees.
    Scene::Track* slope = piece(1, {0, 0, 10}, {0, 10, 20});
    Vector3D p, a;
    slope->getPose(0.0f, &p, &a);
    ASSERT_NE(a.x, 0.0f);
    world->render();
    // Both markers are pitched, but the end one faces back. The check below takes the first queued
    // instance as the start marker, whose forward axis has a positive z.
    std::vector<Render::MeshInstance*> markers = queuedOf(wire);
    ASSERT_EQ(markers.size(), 2u);
    // The local forward axis follows the piece up the slope.
    Vector3D forward = Vector3D(0, 0, 1) * matrixOf(markers[0]) - Vector3D(0, 0, 0) * matrixOf(markers[0]);
    // The direction (0, 10, 10) divided by its length gives 0.7071 for y and z. Subtracting the
    // transformed origin has removed the marker's position.
    EXPECT_NEAR(forward.y, std::sqrt(0.5f), 1e-4f);
    EXPECT_NEAR(forward.z, std::sqrt(0.5f), 1e-4f);
}

TEST_F(WorldRenderTest, ThirdRailMarkerBySide) {
    allMarkers();
    world->showThirdRail = 1;
    struct Case {
        uint8_t side;
        Render::Mesh** shown;
    };
    // Sides 1 and 2 have meshes of their own; 0 and the unknown value 5 share the one for no rail.
    // That mesh is therefore expected twice, at the middles of the first and last pieces.
    const Case cases[] = {{0, &none}, {1, &left}, {2, &right}, {5, &none}};
    for (uint32_t i = 0; i < 4; ++i) {
        // The pieces are 8 m long, so a middle lies at z + 4: 10 + 30 * 2 + 4 = 74 for the
        // right-hand one.
        const float z = 10.0f + 30.0f * i;  // middles at 14, 44, 74, 104
        piece(i + 1, {0, 0, z}, {0, 0, z + 8})->thirdRailSide = cases[i].side;
    }

    world->render();
    EXPECT_TRUE(queuedOf(wire).empty());
    std::vector<Render::MeshInstance*> all = queued();
    ASSERT_EQ(all.size(), 4u);
    std::map<Render::Mesh*, int> seen;
    for (const Case& c : cases) ++seen[*c.shown];
    for (Render::Mesh* m : {none, left, right}) EXPECT_EQ((int)queuedOf(m).size(), seen[m]);
    // Each marker at the middle of its piece.
    std::multiset<float> middles;
    for (Render::MeshInstance* m : queuedOf(none)) middles.insert(matrixOf(m).m[3][2]);
    EXPECT_EQ(middles, (std::multiset<float>{14.0f, 104.0f}));
    ASSERT_EQ(queuedOf(right).size(), 1u);
    EXPECT_EQ(matrixOf(queuedOf(right)[0]).m[3][2], 74.0f);
}

TEST_F(WorldRenderTest, MissingMarkerMeshSkipsItsMarkersAndIsAskedForEachFrame) {
    // The wire and left-hand meshes are left out on purpose. The four wire markers and the marker
    // of the second piece are skipped, which leaves one instance from the first piece.
    right = marker("/Meshes/System/DummyTRR.msh");
    world->showWireHeights = 1;
    world->showThirdRail = 1;
    piece(1, {0, 0, 10}, {0, 0, 20})->thirdRailSide = 2;
    piece(2, {0, 0, 30}, {0, 0, 40})->thirdRailSide = 1;
    // The second frame shows that a failed lookup is not remembered: the message has to appear
    // again.
    for (int frame = 0; frame < 2; ++frame) {
        testing::internal::CaptureStdout();
        world->render();
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_NE(out.find("Mesh not found"), std::string::npos) << frame << out;
        EXPECT_EQ(engine->meshCache.count(hashPackFile("Global", "/Meshes/System/DummyTRL.msh")), 0u)
            << "not cached: asked for again at each frame";
        ASSERT_EQ(queued().size(), 1u) << "only the right-hand marker has a mesh";
        EXPECT_EQ(queued()[0]->level, right->levels[0]);
        // Nothing else empties the queue between frames here. Without the flush the second frame
        // would find two instances.
        engine->getBatch(0)->flush(0, nullptr, nullptr);
    }
}

// The markers on OpenGL (headless, SDL's offscreen driver), read back.
class WorldMarkersGLTest : public ::testing::Test {
protected:
    static constexpr int W = 320, H = 240;
    TempDir dir;
    Platform::Window* window = nullptr;
    std::unique_ptr<Render::DXRenderEngine> engine;
    std::unique_ptr<Scene::World> world;
    std::vector<std::unique_ptr<Render::DXTexture>> textures;
    std::vector<std::unique_ptr<Scene::Track>> pieces;

    void SetUp() override {
        // OpenAL Soft reads this variable to choose its output, and the null driver needs no sound
        // device. It has to be set before the engine is created.
        setenv("ALSOFT_DRIVERS", "null", 1);
        std::string error;
        engine.reset(GLFrame::headlessEngine("markers", W, H, &window, &error));
        // Without a usable OpenGL the engine is null and the test is skipped, not failed. TearDown
        // still runs then, and copes because resetting empty pointers and deleting a null window
        // do nothing.
        if (!engine) GTEST_SKIP() << error;
        world.reset(new Scene::World(engine.get(), nullptr));
    }
    void TearDown() override {
        // The order follows the pointers. The world goes before the pieces and the engine it
        // refers to, the engine with its cached meshes before the textures their materials point
        // to, and the window last.
        world.reset();
        pieces.clear();
        engine.reset();
        textures.clear();
        delete window;
    }

    // A 2 x 2 m quad facing the camera, in one colour, cached under the
    // marker's key.
    void marker(const char* name, uint32_t argb) {
        // The fields add up to the 64 bytes given as the vertex size: 12 floats, the colour, 2
        // floats and the weight make 48 + 4 + 8 + 4. The bytes are copied as they are, so changing
        // a field means changing that size as well.
        struct Vertex {
            float position[3], normal[3], tangent[3], binormal[3];
            uint32_t colour;
            float uv[2];
            float weight;
        };
        const float corners[4][2] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
        MeshWriter::Level level;
        level.vertexSize = 64;
        for (const auto& c : corners) {
            // The normal points along -z, towards a camera that looks along +z. The texture's v
            // runs downwards: corner (-1, 1) gets (0, 0) and corner (1, -1) gets (1, 1).
            Vertex v = {{c[0], c[1], 0}, {0, 0, -1}, {1, 0, 0}, {0, 1, 0}, 0xFFFFFFFF, {(c[0] + 1) / 2, (1 - c[1]) / 2}, 0};
            const uint8_t* p = reinterpret_cast<const uint8_t*>(&v);
            level.vertexData.insert(level.vertexData.end(), p, p + 64);
        }
        level.indexSize = 2;
        level.indexData = MeshWriter::makeIndices16({0, 1, 2, 0, 2, 3});
        level.maxDistance = 1000;
        MeshWriter::Material m;
        m.emissive = 0xFFFFFFFF;
        m.ranges.push_back({1, 4, 0, 2, 0});
        level.materials.push_back(m);
        MeshWriter::Body body;
        // The radius must enclose the corners, which lie 1.414 m from the centre.
        body.radius = 1.5f;
        body.levels.push_back(level);
        MeshWriter::Bytes bytes = MeshWriter::write(body, 2);
        uint8_t* copy = new uint8_t[bytes.size()];
        std::memcpy(copy, bytes.data(), bytes.size());
        DataStream stream(copy, int(bytes.size()), true);
        const FileKey key = hashPackFile("Global", name);
        Render::Mesh* mesh = engine->createMesh();
        ASSERT_EQ(mesh->load(engine.get(), &stream, key), 0);
        // The world looks its marker meshes up by this key, so an entry in the cache stands in for
        // a file in the pack.
        engine->meshCache[key] = mesh;
        std::string png = ImageWriter::png(ImageWriter::Pixels::filled(4, 4, argb));
        auto* texture = new Render::DXTexture(engine->effect, engine->device);
        texture->loadFromMemory(reinterpret_cast<const uint8_t*>(png.data()), png.size());
        textures.emplace_back(texture);
        // The material borrows the texture; the fixture's list owns it and keeps it alive until
        // the engine is gone.
        mesh->levels[0]->materials[0]->colourTexture = texture;
    }
    // This holds for a camera at the origin looking along +z, since no view matrix is applied, and
    // for points with z above 0. The y axis is flipped because rows count from the top. A point
    // straight ahead such as (0, 0, 20) lands on pixel (160, 120).
    void project(const Vector3D& p, int* x, int* y) const {
        const Matrix4x4& P = engine->projection;
        *x = int((p.x * P.m[0][0] / p.z + 1) / 2 * W);
        *y = int((1 - p.y * P.m[1][1] / p.z) / 2 * H);
    }
};

TEST_F(WorldMarkersGLTest, WireAndThirdRailMarkersAreDrawn) {
    ASSERT_NE(engine->effect, nullptr);
    marker("/Meshes/System/DummyWire.msh", 0xFFFF0000);
    marker("/Meshes/System/DummyTRR.msh", 0xFF00FF00);
    // A piece across the view at z = 20 whose frames face along +z: the
    // start marker stands at (-4, 2.5, 20), the right-hand marker at (0, 0, 20).
    TrackFrame start, end;
    start.position = Vector3D(-4, 0, 20);
    end.position = Vector3D(4, 0, 20);
    // The blend keeps the frames' zero angles although the piece runs along x, so the quads face
    // the camera. A chord would take its heading from the piece and show them edge-on.
    pieces.emplace_back(new Scene::Track(nullptr, Scene::Track::Blend, &start, &end, 1));
    pieces.back()->setStartWireHeight(2.5f);
    pieces.back()->thirdRailSide = 2;
    world->addTrack(pieces.back().get());
    world->showWireHeights = 1;
    world->showThirdRail = 1;

    world->render();
    // Rendering the world just queues the markers; this pass draws them, so the pixels can be read
    // after it.
    engine->renderPass(0, true);
    uint32_t w = 0, h = 0;
    std::vector<uint8_t> pixels = engine->device->readPixels(&w, &h);
    ASSERT_EQ(w, uint32_t(W));
    auto rgb = [&](const Vector3D& p) {
        int x, y;
        project(p, &x, &y);
        // Pixels are stored row by row with 4 bytes each, of which the alpha is ignored.
        const uint8_t* px = &pixels[(size_t(y) * w + size_t(x)) * 4];
        return std::vector<int>{px[0], px[1], px[2]};
    };
    EXPECT_EQ(rgb({-4, 2.5f, 20}), (std::vector<int>{255, 0, 0})) << "raised wire marker";
    // The raised quad spans y = 1.5 to 3.5. A marker wrongly left at track level would span -1 to
    // 1 and cover this point.
    EXPECT_NE(rgb({-4, -0.5f, 20}), (std::vector<int>{255, 0, 0})) << "nothing at track level";
    EXPECT_EQ(rgb({0, 0, 20}), (std::vector<int>{0, 255, 0})) << "third-rail marker";
}

} // namespace
