// Terrain tiles: centres, culling of terrain and objects, neighbour links
// and matching ground, terrain points in map files, and the object factory.
#include "TerrainFixtures.h"

#include "platform/gpu/RecordingDevice.h"
#include "render/DXTerrainMesh.h"
#include "scene/TerrainSingleObject.h"

using namespace terrainfix;

namespace {

// Terrain tiles are taken from a fixture world, then rendered, hit with rays, linked to neighbours
// and given terrain points and objects. A tile's ground mesh is made on first need, and render()
// hands it to the engine's terrainQueue, which the tests read back and empty themselves. The GPU
// buffers record what is done to them, so a rebuild shows as a lock on the vertex buffer and a cut
// in the ground as changed index data. A buffer can be looked at only after prepare() or
// drawTerrainQueue() has run.
class TerrainTileTest : public TerrainScene {
protected:
    // Gives null when the tile has no mesh, the mesh is of another kind or prepare() fails, so
    // callers assert on the result before they read counts from it.
    gpu::RecordingVertexBuffer* vertices(Scene::TerrainTile* t) {
        auto* mesh = dynamic_cast<Render::DXTerrainMesh*>(t->mesh());
        return mesh && mesh->prepare() ? static_cast<gpu::RecordingVertexBuffer*>(mesh->vertexBuffer) : nullptr;
    }
};

// The centre is (index + 0.5) * 128 on each axis, so index -1 gives -64 and index 2 gives 320.
// Negative indices must not be rounded towards zero.
TEST(TerrainTileCentre, IsTheMiddleOfTheSquare) {
    Scene::World world(nullptr, nullptr);
    const struct {
        int16_t x, z;
        Vector3D centre;
    } cases[] = {{0, 0, {64, 0, 64}}, {-1, 2, {-64, 0, 320}}, {3, -4, {448, 0, -448}}};
    for (const auto& c : cases) {
        const int16_t grid[2] = {c.x, c.z};
        Scene::TerrainTile* t = world.getTile(grid);
        EXPECT_EQ(t->centre, c.centre);
        EXPECT_EQ(t->mesh(), nullptr) << "no engine, no ground";
        // Two points, x y z each: from 10 m above the centre straight down to the ground. The ray
        // misses only because the tile has no mesh.
        const float ray[6] = {c.centre.x, 10, c.centre.z, c.centre.x, 0, c.centre.z};
        EXPECT_FALSE(t->intersectRay(ray, nullptr));
    }
    EXPECT_EQ(Scene::TerrainTile::size(), 128.0f);
}

TEST_F(TerrainTileTest, RenderCullsByDistanceAndDepth) {
    Scene::TerrainTile* t = tile(0, 0);  // centre (64, 0, 64)
    // The tile's list takes the object over; it is deleted with the tile, so the test must not
    // delete it.
    auto* object = new CountingObject(0, world.get(), t);
    t->objects.push_back(object);
    const struct {
        const char* name;
        Vector3D camera;
        float depthOffset;  // view-space depth of the centre = 64 + offset
        bool terrain, objects;
    } cases[] = {
        {"1000.5 m away", {64, 0, -936.5f}, 0, false, false},
        {"exactly 1000 m away", {64, 0, -936}, 0, true, true},
        {"200 m behind the camera", {64, 0, 0}, -264, false, true},
        {"192 m behind the camera", {64, 0, 0}, -256, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one tile and one object, so what the case before left behind has to go
        // first.
        engine->terrainQueue.clear();
        object->renders = 0;
        // Distance is measured from cameraPosition and depth through the view matrix. Setting them
        // apart tests each limit alone: the first two rows keep a depth of 64, the last two a
        // distance of 64 m. Distance drops ground and objects, depth only the ground.
        engine->cameraPosition = c.camera;
        engine->view = Matrix4x4::translation(0, 0, c.depthOffset);
        t->render();
        EXPECT_EQ(engine->terrainQueue.size(), c.terrain ? 1u : 0u);
        if (c.terrain) {
            EXPECT_EQ(engine->terrainQueue.front().mesh, t->mesh());
        }
        EXPECT_EQ(object->renders, c.objects ? 1 : 0);
    }
    // The last case leaves an entry that points at this tile's mesh, and it must not outlast the
    // mesh.
    engine->terrainQueue.clear();
}

TEST_F(TerrainTileTest, NeighboursLinkBothWaysAndShareTheirEdges) {
    Scene::TerrainTile* centre = tile(0, 0);
    ASSERT_NE(centre->mesh(), nullptr);
    // A tile has 33 points a side, 0 to 32, and its last row is the neighbour's row 0. The corner
    // (32, 32) is on both edges and ends up at 3, so the checks below use point 7.
    for (int k = 0; k <= 32; ++k) {
        centre->mesh()->point(k, 32).height = 2.0f;  // north edge
        centre->mesh()->point(32, k).height = 3.0f;  // east edge
    }
    Scene::TerrainTile* north = tile(0, 1);
    Scene::TerrainTile* east = tile(1, 0);
    EXPECT_EQ(north->mesh()->point(7, 0).height, 2.0f);
    EXPECT_EQ(east->mesh()->point(0, 7).height, 3.0f);
    EXPECT_EQ(centre->north, north);
    EXPECT_EQ(north->south, centre);
    EXPECT_EQ(east->west, centre);

    // The world lets go of the tile first, then the test deletes it. Afterwards no neighbour may
    // still point to it.
    world->removeTile(centre);
    delete centre;
    // Side 2 is the south side and side 3 the west side, where the deleted tile lay.
    EXPECT_FALSE(north->hasNeighbour(2));
    EXPECT_FALSE(east->hasNeighbour(3));
    EXPECT_EQ(world->tiles.size(), 2u);

    // The place is free again: a new tile there links to the same neighbours.
    Scene::TerrainTile* again = tile(0, 0);
    EXPECT_EQ(world->tiles.size(), 3u);
    EXPECT_EQ(again->north, north);
    EXPECT_EQ(north->south, again);
    EXPECT_EQ(east->west, again);
    // Asking for a place that is taken gives the tile already there.
    EXPECT_EQ(tile(0, 0), again);
}

TEST_F(TerrainTileTest, TerrainPointsRoundTripAndRebuildOnlyWhenPresent) {
    Scene::TerrainTile* t = tile(1, 1);
    auto* vb = vertices(t);
    ASSERT_NE(vb, nullptr);
    // The buffer is filled before counting starts, so later locks can come only from reading
    // points.
    int locks = vb->locks;

    auto empty = reader(Bytes().u32(0).data);
    t->readPoints(*empty);
    EXPECT_EQ(vb->locks, locks) << "no points, no rebuild";

    std::string two = Bytes().u32(2).f32(130.5f).f32(140.0f).f32(200.0f).f32(250.25f).data;
    auto in = reader(two);
    t->readPoints(*in);
    // One rebuild serves both points, not one for each.
    EXPECT_EQ(vb->locks, locks + 1);
    ASSERT_EQ(t->terrainPoints.size(), 2u);
    EXPECT_EQ(t->terrainPoints[1].z, 250.25f);
    EXPECT_EQ(written([&](Stream& s) { t->writePoints(s); }), two);

    // A count beyond the rest of the record.
    for (const std::string& bad : {Bytes().u32(0xFFFFFFFFu).data, Bytes().u32(2).f32(1).f32(2).f32(3).data}) {
        // The second record announces two points, 16 bytes, but holds only 12.
        auto cut = reader(bad);
        EXPECT_THROW(t->readPoints(*cut), StreamError);
    }
}

// The ground of a tile is made when it is first drawn or hit, with the
// terrain points read before; far tiles and rays passing beside a tile
// make nothing.
TEST_F(TerrainTileTest, GroundIsMadeOnFirstNeedWithThePointsReadBefore) {
    Scene::TerrainTile* t = tile(0, 0);
    Scene::TerrainTile* far = tile(20, 0);  // centre 2624 m away
    // The field is read directly, since mesh() would make the ground and spoil the check.
    EXPECT_EQ(t->terrainMesh, nullptr);
    auto in = reader(Bytes().u32(1).f32(65.0f).f32(66.0f).data);
    t->readPoints(*in);
    EXPECT_EQ(t->terrainMesh, nullptr);

    const float beside[6] = {200, 20, 10, 200, -20, 10};  // over tile (1, 0)
    EXPECT_FALSE(t->intersectRay(beside, nullptr));
    EXPECT_EQ(t->terrainMesh, nullptr);

    engine->cameraPosition = Vector3D(64, 0, 0);
    engine->view = Matrix4x4::translation(0, 0, 0);
    engine->terrainQueue.clear();
    t->render();
    far->render();
    EXPECT_EQ(far->terrainMesh, nullptr);
    ASSERT_EQ(engine->terrainQueue.size(), 1u);
    auto* mesh = dynamic_cast<Render::DXTerrainMesh*>(engine->terrainQueue.front().mesh);
    ASSERT_TRUE(mesh && mesh == t->terrainMesh);
    // Drawing is what fills the mesh's buffers, so the index buffer is fetched only after this.
    engine->drawTerrainQueue();
    engine->terrainQueue.clear();
    auto* ib = static_cast<gpu::RecordingIndexBuffer*>(mesh->indexBuffer);
    ASSERT_NE(ib, nullptr);
    const uint16_t* idx = reinterpret_cast<const uint16_t*>(ib->data.data());
    int collapsed = 0;
    // A cut triangle stays in the list with its three indices equal, so cuts are found by counting
    // such triples.
    for (uint32_t k = 0; k + 2 < mesh->indexCount; k += 3)
        if (idx[k] == idx[k + 1] && idx[k] == idx[k + 2]) ++collapsed;
    EXPECT_EQ(collapsed, 3) << "the point read before the mesh cuts it";

    // Tile 20 starts at x = 20 * 128 = 2560, so 2570 lies 10 m inside it. A hit makes the ground
    // even where the camera is too far away to draw it.
    const float down[6] = {2570, 20, 10, 2570, -20, 10};
    Vector3D hit;
    ASSERT_TRUE(far->intersectRay(down, &hit));
    EXPECT_NE(far->terrainMesh, nullptr);
    EXPECT_NEAR(hit.x, 2570.0f, 1e-3f);
    EXPECT_NEAR(hit.y, 0.0f, 1e-5f);
}

TEST_F(TerrainTileTest, AddedPointCutsTheGroundAndRayTestsUseTheMesh) {
    Scene::TerrainTile* t = tile(0, 0);
    // The second point gives only the direction: it lies at y 19, yet the hit is found at y 0.
    const float down[6] = {10, 20, 10, 10, 19, 10};
    Vector3D hit;
    ASSERT_TRUE(t->intersectRay(down, &hit));
    EXPECT_NEAR(hit.y, 0.0f, 1e-5f);

    auto* mesh = dynamic_cast<Render::DXTerrainMesh*>(t->mesh());
    ASSERT_TRUE(mesh && mesh->prepare());
    auto* ib = static_cast<gpu::RecordingIndexBuffer*>(mesh->indexBuffer);
    // Reads the buffer afresh on each call, so the same count serves before and after the point is
    // added.
    auto collapsed = [&] {
        const uint16_t* idx = reinterpret_cast<const uint16_t*>(ib->data.data());
        int n = 0;
        for (uint32_t k = 0; k + 2 < mesh->indexCount; k += 3)
            if (idx[k] == idx[k + 1] && idx[k] == idx[k + 2]) ++n;
        return n;
    };
    EXPECT_EQ(collapsed(), 0);
    t->addTerrainPoint(Render::TerrainPoint{65.0f, 66.0f});
    EXPECT_EQ(collapsed(), 3) << "one triangle at each level";
}

TEST_F(TerrainTileTest, SingleObjectFactory) {
    Scene::TerrainTile* t = tile(0, 0);
    const Vector3D position(5, 0, 6), angles(0, 1, 0), scale(1, 1, 1);
    FileKey key = hashPackFile("Test", "/Meshes/bench.msh");

    testing::internal::CaptureStdout();
    Scene::ObjectHandle none = t->createSingleObject(world->newObjectId(), hashPackFile("Test", "/Meshes/none.msh"),
                                                      &position, &angles, &scale);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(none.block, nullptr);
    // The cast picks the overload that takes a mesh instead of a file key.
    EXPECT_EQ(t->createSingleObject(world->newObjectId(), (Render::Mesh*)nullptr, &position, &angles, &scale).block,
              nullptr);
    EXPECT_TRUE(t->objects.empty());

    Render::Mesh* m = mesh(key);
    uint32_t id = world->newObjectId();
    Scene::ObjectHandle made = t->createSingleObject(id, key, &position, &angles, &scale);
    ASSERT_TRUE(made.isAlive());
    auto* object = dynamic_cast<Scene::TerrainSingleObject*>(made.get());
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->mesh, m);
    EXPECT_EQ(object->tile, t);
    EXPECT_EQ(object->position, position);
    EXPECT_EQ(t->objects, std::list<Scene::TerrainObject*>{object});
    EXPECT_EQ(world->findObject(id).get(), object);
    // The handle returned by findObject() above is gone by the end of its statement and does not
    // count here.
    EXPECT_EQ(made.block->count, 3) << "the object's, the world's and this handle's references";

    // The handle keeps its block after the object is deleted, which is why it can still be asked.
    world->clear();
    EXPECT_FALSE(made.isAlive()) << "deleting the tile deletes its objects";
}

} // namespace
