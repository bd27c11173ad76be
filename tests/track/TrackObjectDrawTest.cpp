// Drawing of track objects through the recording device: the mesh with the
// object's world matrix, and the track marker of a selected object.
#include "../render/Scene3DHelpers.h"

#include "fixtures/TrackNetwork.h"
#include "render/MeshBatch.h"
#include "render/MeshInstance.h"
#include "render/MeshRecords.h"
#include "scene/TerrainTile.h"
#include "scene/World.h"
#include "track/TerrainTrackObject.h"

namespace {

// World, track network and stub meshes on the recording engine. The meshes belong to plain, while
// the mesh cache and the track objects hold bare pointers to them, so TearDown destroys plain
// after those users are gone.
struct TrackObjectDrawTest : scene3d::RecordingScene {
    std::vector<std::unique_ptr<Render::Mesh>> plain;
    std::unique_ptr<Scene::World> world;
    TrackNetwork net;

    void SetUp() override {
        RecordingScene::SetUp();
        world.reset(new Scene::World(engine.get(), nullptr));
    }
    void TearDown() override {
        // Queued instances point at track objects and mesh levels, so the queue is emptied before
        // either is destroyed.
        engine->getBatch(0)->flush(0, nullptr, nullptr);
        world.reset();
        engine->meshCache.clear();
        plain.clear();
        RecordingScene::TearDown();
    }
    Render::Mesh* mesh() {
        auto* m = new Render::Mesh;
        m->engine = engine.get();
        m->radius = 1.0f;
        // One level per mesh makes the address of levels[0] the mesh's identity, which queuedOf
        // relies on.
        auto* level = new Render::MeshLevel;
        level->maxDistance = 500.0f;
        level->vertexSize = 72;
        m->levels.push_back(level);
        plain.emplace_back(m);
        return m;
    }
    Scene::TerrainTrackObject* object(Render::Mesh* m, int direction) {
        const int16_t grid[2] = {0, 0};
        Scene::TerrainTile* tile = world->getTile(grid);
        Scene::Track* t = net.straight(40, 0, 5);
        // The piece starts at z = 5 and is 40 long, so parameter 0.25 lands at z = 5 + 10 = 15;
        // the offset then moves the object 1 sideways.
        TrackPosition p = TrackPosition::fromParameter(t, 0.25f, direction);
        Vector3D offset(1, 0, 0), rotation(0, 0.5f, 0), scale(1, 1, 1);
        auto* o = new Scene::TerrainTrackObject(1, world.get(), tile, m, &p, &offset, &rotation, &scale);
        tile->objects.push_back(o);
        return o;
    }
    // The queued instance of a mesh, or null.
    Render::MeshInstance* queuedOf(const Render::Mesh* m) const {
        // The batch keeps instances in two places: singles, and a chain of groups in which
        // nextBatchGroup leads from head to head and nextInGroup through one group. Both are
        // gathered, so the result does not depend on how the batch filed the instance.
        Render::MeshBatch* batch = engine->getBatch(0);
        std::vector<Render::MeshInstance*> all(batch->singles.begin(), batch->singles.end());
        for (Render::MeshInstance* head = batch->groupHead; head; head = head->nextBatchGroup)
            for (Render::MeshInstance* i = head; i; i = i->nextInGroup) all.push_back(i);
        for (Render::MeshInstance* i : all)
            if (i->level == m->levels[0]) return i;
        return nullptr;
    }
    static void expectMatrix(const float* m, const Matrix4x4& expected) {
        for (int i = 0; i < 16; ++i) EXPECT_NEAR(m[i], (&expected.m[0][0])[i], 1e-4f) << i;
    }
};

}  // namespace

TEST_F(TrackObjectDrawTest, MeshAndMarker) {
    Render::Mesh* marker = mesh();
    // The selection marker is looked up by the hash of its pack path. Entering the stub under that
    // key before render() makes the object draw a mesh that queuedOf can recognise.
    engine->meshCache[hashPackFile("Global", "/Meshes/System/DummyTC.msh")] = marker;
    Render::Mesh* body = mesh();
    // The fourth row hides the body, a dummy while dummies are off, yet the marker still shows
    // because the object is selected. The fifth turns dummies on: the body returns, and without
    // selection there is no marker.
    struct Case {
        int direction;
        uint8_t selected, dummy, showDummies;
        bool bodyDrawn, markerDrawn;
    } cases[] = {
        {1, 0, 0, 0, true, false},
        {1, 1, 0, 0, true, true},
        {-1, 1, 0, 0, true, true},
        {1, 1, 1, 0, false, true},
        {1, 0, 1, 1, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.direction << int(c.selected) << int(c.dummy) << int(c.showDummies));
        Scene::TerrainTrackObject* o = object(body, c.direction);
        o->selected = c.selected;
        o->dummy = c.dummy;
        world->showDummies = c.showDummies;
        o->render();
        EXPECT_EQ(o->meshState.flags & 1u, c.selected);
        Render::MeshInstance* drawn = queuedOf(body);
        ASSERT_EQ(drawn != nullptr, c.bodyDrawn);
        if (drawn) {
            EXPECT_EQ(drawn->object, o);
            expectMatrix(drawn->matrix(0), o->worldMatrix);
        }
        Render::MeshInstance* shown = queuedOf(marker);
        ASSERT_EQ(shown != nullptr, c.markerDrawn);
        if (shown) {
            Vector3D point, angles;
            o->trackPosition.getPose(&point, &angles, true);
            // The piece runs along +z with heading 0, so direction -1 turns the marker by half a
            // circle and makes the object's direction visible.
            EXPECT_NEAR(angles.y, c.direction == 1 ? 0.0f : 3.1415927f, 1e-6f);
            // The marker stands on the track itself: the object's offset of 1 and its own turn of
            // 0.5 do not enter this matrix, unlike the body's.
            expectMatrix(shown->matrix(0), Matrix4x4::rotation(angles) * Matrix4x4::translation(point));
            EXPECT_TRUE(shown->ownsMatrices);
            EXPECT_EQ(shown->object, nullptr);
        }
        // body and marker are reused by the next case, so an instance left in the queue would be
        // found there again, pointing at an object of the cleared world.
        engine->getBatch(0)->flush(0, nullptr, nullptr);
        world->clear();
    }
}

TEST_F(TrackObjectDrawTest, SegmentHitsStopAtTheSegmentsEnd) {
    Render::Mesh* wall = mesh();
    wall->centre = Vector3D(0, 0, 10);
    MeshTriangle tri;
    tri.vertices[0] = Vector3D(-5, -5, 10);
    tri.vertices[1] = Vector3D(5, -5, 10);
    tri.vertices[2] = Vector3D(0, 5, 10);
    wall->collisionTriangles.push_back(tri);
    const int16_t grid[2] = {0, 0};
    Scene::TerrainTile* tile = world->getTile(grid);
    TrackPosition nowhere;
    Vector3D zero, one(1, 1, 1);
    // Without a track and with zero offset, zero rotation and unit scale, mesh coordinates are
    // world coordinates, so the wall stands at z = 10.
    auto* o = new Scene::TerrainTrackObject(2, world.get(), tile, wall, &nowhere, &zero, &zero, &one);
    tile->objects.push_back(o);
    // The wall at z = 10 is reached by a segment ending at 10.1 and missed by one ending at 9.9.
    // The third row would hit only if extended beyond its end at -15; the fourth comes from
    // behind, so both faces count.
    struct Case {
        Vector3D from, to;
        bool hit;
    } cases[] = {
        {{0, 0, 0}, {0, 0, 10.1f}, true},
        {{0, 0, 0}, {0, 0, 9.9f}, false},
        {{0, 0, -20}, {0, 0, -15}, false},
        {{0, 0, 20}, {0, 0, 9.5f}, true},
    };
    for (const Case& c : cases) {
        Vector3D hit(7, 7, 7);
        EXPECT_EQ(o->intersectSegment(&c.from, &c.to, &hit), c.hit) << c.to.z;
        if (c.hit) {
            EXPECT_NEAR(hit.z, 10.0f, 1e-4f);
        }
    }
    o->mesh = nullptr;
    Vector3D from(0, 0, 0), to(0, 0, 20);
    EXPECT_FALSE(o->intersectSegment(&from, &to, nullptr));
}

TEST_F(TrackObjectDrawTest, PickPointUnderTheMouse) {
    Render::Mesh* sign = mesh();
    MeshTriangle tri;
    tri.vertices[0] = Vector3D(-1, -1, 0);
    tri.vertices[1] = Vector3D(1, -1, 0);
    tri.vertices[2] = Vector3D(0, 1, 0);
    sign->pickTriangles.push_back(tri);
    Scene::TerrainTrackObject* o = object(sign, 1);  // at (1, 0, 15) facing +z, turned by 0.5
    // The mesh origin lies inside the pick triangle, so the hit must be the object's own position,
    // taken here from the world matrix.
    Vector3D expected = Vector3D(0, 0, 0) * o->worldMatrix;
    ASSERT_NEAR(expected.z, 15.0f, 1e-4f);
    // Camera and object share x = 1 and y = 0, so the ray through the middle of the view runs
    // straight along +z to the sign. Moving the mouse to x = 10 below swings it past the triangle.
    engine->cameraPosition = Vector3D(1, 0, 0);
    engine->view = Matrix4x4::translation(-1, 0, 0);
    engine->mousePosition.x = 400;
    engine->mousePosition.y = 300;
    Vector3D hit(9, 9, 9);
    ASSERT_TRUE(o->pickPoint(&hit));
    EXPECT_NEAR((hit - expected).length(), 0.0f, 1e-3f);
    engine->mousePosition.x = 10;
    EXPECT_FALSE(o->pickPoint(&hit));
    o->mesh = nullptr;
    EXPECT_FALSE(o->pickPoint(&hit));
}
