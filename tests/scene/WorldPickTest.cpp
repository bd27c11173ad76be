// Picking in the world: objects under the mouse against the terrain, any
// registered object, segment tests, tiles, the editor's placing pick and the
// wire-height and third-rail markers.
#include "TerrainFixtures.h"

#include <cmath>

#include "fixtures/MouseRay.h"
#include "scene/DynamicObject.h"
#include "track/Track.h"
#include "track/TrackPosition.h"

using namespace terrainfix;

namespace {

// A terrain object that answers picks and segment tests with fixed points.
class ScriptedObject : public Scene::TerrainObject {
public:
    // The two flags work apart, so an object can answer picks and still be missed by segments.
    // With its flag off, a method leaves the hit point unwritten, which lets the tests check that
    // the world leaves the caller's point alone too.
    bool picked = false, crossed = false;
    Vector3D pickAt, crossAt;
    ScriptedObject(uint32_t id, Scene::World* world, Scene::TerrainTile* tile) : TerrainObject(id, world, tile) {}
    void render() override {}
    bool pickPoint(Vector3D* hit) override {
        if (picked) *hit = pickAt;
        return picked;
    }
    bool intersectSegment(const Vector3D*, const Vector3D*, Vector3D* hit) override {
        if (crossed) *hit = crossAt;
        return crossed;
    }
};

// Passing an id other than 0 is enough for pickAnyObject to find a mover: the tests construct it
// on the stack or heap and add it to no list themselves. It starts out picked, unlike
// ScriptedObject.
class ScriptedMover : public Scene::DynamicObject {
public:
    bool picked = true;
    Vector3D pickAt;
    ScriptedMover(uint32_t id, Scene::World* world, Vector3D at) : DynamicObject(id, world, nullptr), pickAt(at) {}
    bool pickPoint(Vector3D* hit) override {
        if (picked) *hit = pickAt;
        return picked;
    }
};

// The camera at (64, 10, 0) looks down at 45 degrees along +z with the
// mouse in the middle: the ray runs through (64, 10 - s, s) and meets flat
// ground of tile (0, 0) at (64, 0, 10).
class WorldPickTest : public TerrainScene {
protected:
    std::vector<std::unique_ptr<Scene::Track>> pieces;

    void SetUp() override {
        TerrainScene::SetUp();
        fixtures::mouseDownAlongZ(*engine, Vector3D(64, 10, 0));
    }

    // The parameter is the z travelled, not the length of the ray, which is s times the square
    // root of 2. Sorting by s still sorts by distance. Flat ground lies at s = 10, so onRay(20) is
    // (64, -10, 20), behind it.
    static Vector3D onRay(float s) { return Vector3D(64, 10 - s, s); }

    // The object goes on the tile's list by hand, which is how picks that walk the tiles reach it.
    // The default id 0 keeps it out of the world's id map, so a test of pickAnyObject has to pass
    // another id.
    ScriptedObject* scripted(Scene::TerrainTile* in, bool picked, Vector3D at = {}, uint32_t id = 0) {
        auto* object = new ScriptedObject(id, world.get(), in);
        object->picked = picked;
        object->pickAt = at;
        in->objects.push_back(object);
        return object;
    }
    // Sets every height of a tile's ground.
    static void ground(Scene::TerrainTile* t, float height) {
        for (Render::TerrainGridPoint& p : t->mesh()->points) p.height = height;
        // The bounds derive from the point heights, so they must be rebuilt after the heights
        // change or they would still describe the old ground.
        t->mesh()->updateBounds();
    }
    // A mesh whose pick triangles form a 2 m square in its local x-y plane.
    Render::Mesh* pickable(FileKey key) {
        Render::Mesh* m = mesh(key);
        // The triangles share the diagonal from (-1, -1) to (1, 1) and have the same winding. The
        // square reaches 1 m from the origin, which decides how far off the ray a marker may stand
        // and still be hit.
        MeshTriangle a, b;
        a.vertices[0] = {-1, -1, 0}, a.vertices[1] = {-1, 1, 0}, a.vertices[2] = {1, 1, 0};
        b.vertices[0] = {-1, -1, 0}, b.vertices[1] = {1, 1, 0}, b.vertices[2] = {1, -1, 0};
        m->pickTriangles = {a, b};
        return m;
    }
    Render::Mesh* marker(const char* name) { return pickable(hashPackFile("Global", name)); }
    // The fixture owns the piece and the world receives a plain pointer, so a piece must outlive
    // its entry in the world. Taking a piece out of the world's list does not free it.
    Scene::Track* piece(uint32_t id, Vector3D from, Vector3D to, const Scene::ObjectHandle* owner = nullptr) {
        TrackFrame start, end;
        start.position = from;
        end.position = to;
        pieces.emplace_back(new Scene::Track(owner, Scene::Track::StraightChord, &start, &end, id));
        world->addTrack(pieces.back().get());
        return pieces.back().get();
    }
    void TearDown() override {
        // The world lets go of its pointers before the pieces they point to are freed.
        world->clear();
        pieces.clear();
        TerrainScene::TearDown();
    }
};

TEST_F(WorldPickTest, PickObjectTakesTheNearestUnlessTerrainIsNearer) {
    Scene::TerrainTile* near = tile(0, 0);
    Scene::TerrainTile* beside = tile(1, 0);
    struct Case {
        const char* name;
        // A negative distance still yields a point from onRay, but the object is made with picked
        // false and does not report it.
        std::vector<std::pair<int, float>> objects;  // tile (0 or 1), distance along the ray; negative: no hit
        bool result;
        int expected;  // index of the object named, -1 none
    };
    const Case cases[] = {
        {"nearest across tiles", {{1, 12}, {0, 6}, {0, 9}}, true, 1},
        {"a tie keeps the first met", {{0, 6}, {1, 6}}, true, 0},
        {"a tie in one tile keeps list order", {{1, 5}, {1, 5}}, true, 0},
        {"nothing hit", {{0, -1}}, false, -1},
        {"behind the ground: named but false", {{0, 20}, {1, -1}}, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<ScriptedObject*> made;
        for (const auto& o : c.objects)
            made.push_back(scripted(o.first ? beside : near, o.second >= 0, onRay(o.second)));
        Vector3D hit(-1, -1, -1);
        // The handle starts out filled, so an empty one after a miss proves that pickObject
        // cleared it. The hit point behaves differently and keeps its old value on a miss.
        Scene::ObjectHandle picked = made[0]->handle();
        EXPECT_EQ(world->pickObject(&hit, &picked), c.result);
        if (c.expected < 0) {
            EXPECT_FALSE(picked.isAlive()) << "emptied first";
            EXPECT_EQ(hit, Vector3D(-1, -1, -1));
        } else {
            // This branch also covers the object at s = 20, behind the ground at s = 10: the call
            // returns false, yet handle and point still name the object. A caller therefore has to
            // test the result, not the handle.
            EXPECT_EQ(picked.get(), made[c.expected]);
            EXPECT_EQ(hit, onRay(c.objects[c.expected].second));
        }
        // Objects left on the tiles would be picked again in the next case.
        for (ScriptedObject* o : made) o->destroy();
    }
}

TEST_F(WorldPickTest, PickAnyObjectSeesRegisteredObjectsAndIgnoresTerrain) {
    Scene::TerrainTile* t = tile();
    // Both live candidates, at s = 30 and s = 25, lie beyond the ground at s = 10, so any terrain
    // check would reject them. The dead entry at s = 1 and the unregistered object at s = 2 would
    // win if they were counted.
    ScriptedObject* behindGround = scripted(t, true, onRay(30), 4);
    ScriptedMover mover(9, world.get(), onRay(25));
    auto* destroyed = new ScriptedMover(2, world.get(), onRay(1));
    delete destroyed;  // a dead entry nearer than everything
    ScriptedObject* unregistered = scripted(t, true, onRay(2));  // id 0: not in the map
    (void)unregistered;

    Vector3D hit;
    Scene::ObjectHandle picked;
    ASSERT_TRUE(world->pickAnyObject(&hit, &picked));
    EXPECT_EQ(picked.get(), &mover);
    EXPECT_EQ(hit, onRay(25));

    mover.pickAt = onRay(40);
    ASSERT_TRUE(world->pickAnyObject(&hit, &picked));
    EXPECT_EQ(picked.get(), behindGround) << "the ground in front does not count";

    behindGround->picked = false;
    mover.picked = false;
    // Here a miss must leave the handle as it was, the reverse of pickObject, so it is filled with
    // a live object beforehand.
    Scene::ObjectHandle kept = mover.handle();
    Vector3D untouched(7, 7, 7);
    EXPECT_FALSE(world->pickAnyObject(&untouched, &kept));
    EXPECT_EQ(kept.get(), &mover) << "not emptied without a hit";
    EXPECT_EQ(untouched, Vector3D(7, 7, 7));
}

TEST_F(WorldPickTest, IntersectSegmentReportsTheHitNearestToItsStart) {
    const Vector3D from(64, 5, 64), to(64, -5, 64);
    struct Hit {
        bool crossed;
        Vector3D at;
    };
    // From the start at y = 5 the distances are 7, none, 4, 2 and 2, so the best hit is replaced
    // twice before the tie. The last point lies above the start, outside the segment: the world
    // ranks the reported points by distance without checking that they are on it.
    const Hit hits[] = {{true, {64, -2, 64}}, {false, {}}, {true, {64, 1, 64}}, {true, {64, 3, 64}}, {true, {64, 7, 64}}};
    std::vector<ScriptedObject*> made;
    for (const Hit& h : hits) {
        ScriptedObject* o = scripted(tile(), false);
        o->crossed = h.crossed;
        o->crossAt = h.at;
        made.push_back(o);
    }
    Vector3D hit;
    Scene::ObjectHandle object;
    ASSERT_TRUE(world->intersectSegment(from, to, &hit, &object));
    // (64, 3) and (64, 7) are both 2 m from the start: the first met wins.
    EXPECT_EQ(object.get(), made[3]);
    EXPECT_EQ(hit, Vector3D(64, 3, 64));
    // The segment still passes through the flat ground at y = 0, yet the result is false, since
    // this test looks at objects and not at terrain.
    for (ScriptedObject* o : made) o->crossed = false;
    EXPECT_FALSE(world->intersectSegment(from, to, &hit, &object));
}

TEST_F(WorldPickTest, PickTileTakesTheFirstTileHitNotTheNearest) {
    // The order of these two calls matters: the far tile has to be made first to come first in the
    // search. Its ground at -200 is met where 10 - s = -200, so s = 210, while the nearer tile
    // would be hit at z = 10.
    Scene::TerrainTile* far = tile(0, 1);
    Scene::TerrainTile* nearer = tile(0, 0);
    ground(far, -200.0f);  // the ray meets it at z = 210 once it is past tile (0, 0)
    Vector3D hit;
    Scene::TerrainTile* found = nullptr;
    ASSERT_TRUE(world->pickTile(&hit, &found));
    EXPECT_EQ(found, far);
    EXPECT_NEAR(hit.z, 210.0f, 1e-2f);
    // Removing a tile does not free it, so the test deletes it below once the world no longer
    // refers to it.
    world->removeTile(far);
    ASSERT_TRUE(world->pickTile(&hit, &found));
    EXPECT_EQ(found, nearer);
    EXPECT_NEAR(hit.z, 10.0f, 1e-3f);
    delete far;
    engine->yaw = 3.1415927f;  // looking away from every tile
    // The new yaw takes effect on picking once the view is rebuilt.
    engine->updateView();
    EXPECT_FALSE(world->pickTile(&hit, &found));
}

TEST_F(WorldPickTest, PlacingPickTriesBoxesThenPiecesThenTerrain) {
    Scene::TerrainTile* home = tile(0, 0);
    Scene::TerrainTile* other = tile(1, 0);
    ScriptedObject* carrier = scripted(other, false);
    const Scene::ObjectHandle owner = carrier->handle();
    // A piece across the ray at (64, 5, 5), carried by an object of the
    // other tile; a pick box behind it at (64, 3, 7).
    piece(4, {54, 5, 5}, {74, 5, 5}, &owner);
    ScriptedObject* boxed = scripted(home, false);
    boxed->pickBoxes.push_back(PickBox{Vector3D(64, 3, 7), Vector3D(0, 0.4f, 0)});

    // The values of -1 show which outputs each stage writes. A box fills position, angles and
    // tile; a piece fills the tile and the track position; terrain fills position and tile but
    // leaves the angles.
    Vector3D position(-1, -1, -1), angles(-1, -1, -1);
    Scene::TerrainTile* found = nullptr;
    TrackPosition onTrack;
    ASSERT_TRUE(world->pick(&position, &angles, &found, &onTrack));
    EXPECT_EQ(found, home) << "the box wins although the piece is nearer";
    EXPECT_EQ(position, Vector3D(64, 3, 7));
    EXPECT_EQ(angles, Vector3D(0, 0.4f, 0));
    EXPECT_EQ(onTrack.track, nullptr);

    boxed->pickBoxes.clear();
    position = angles = Vector3D(-1, -1, -1);
    ASSERT_TRUE(world->pick(&position, &angles, &found, &onTrack));
    EXPECT_EQ(found, other) << "the tile of the carrying object";
    EXPECT_EQ(onTrack.track, pieces[0].get());
    // The ray crosses at x = 64 on a piece from x = 54 to 74, so t is 10 / 20.
    EXPECT_NEAR(onTrack.t, 0.5f, 0.05f);
    EXPECT_EQ(position, Vector3D(-1, -1, -1));
    EXPECT_EQ(angles, Vector3D(-1, -1, -1));

    // A piece whose carrier is gone belongs to the tile under it.
    carrier->destroy();
    onTrack = TrackPosition();
    ASSERT_TRUE(world->pick(&position, &angles, &found, &onTrack));
    EXPECT_EQ(found, home);
    EXPECT_EQ(onTrack.track, pieces[0].get());

    world->tracks.clear();
    ASSERT_TRUE(world->pick(&position, &angles, &found, &onTrack));
    EXPECT_EQ(found, home);
    EXPECT_NEAR(position.z, 10.0f, 1e-3f);
    EXPECT_EQ(angles, Vector3D(-1, -1, -1));
}

TEST_F(WorldPickTest, WireMarkerPickFollowsIdOrderAndTheDrawnPlaces) {
    struct Piece {
        uint32_t id;
        Vector3D from, to;
        float startWire, endWire;
    };
    struct Case {
        const char* name;
        std::vector<Piece> pieces;
        bool result;
        uint32_t id;
        uint8_t end;
    };
    // Raised by 2, the first marker stands at (64, 3, 7), on the ray. Unraised it is centred at y
    // = 1 while the ray passes at y = 3, beyond its 1 m reach. In the third case id 5 is hit at s
    // = 6 and id 2 at s = 12, below ground, and id 2 still wins.
    const Case cases[] = {
        {"start marker raised by the wire height", {{1, {64, 1, 7}, {64, 1, 27}, 2, 0}}, true, 1, 0},
        {"end marker", {{1, {64, 3, -13}, {64, 3, 7}, 0, 0}}, true, 1, 1},
        {"the smaller id wins over a nearer marker", {{5, {64, 4, -14}, {64, 4, 6}, 0, 0}, {2, {64, -2, 12}, {64, -2, 32}, 0, 0}},
         true, 2, 0},
        {"not raised: missed", {{1, {64, 1, 7}, {64, 1, 27}, 0, 0}}, false, 0, 0},
    };
    marker("/Meshes/System/DummyWire.msh");
    world->showWireHeights = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Pieces of earlier cases stay alive in the fixture and reuse the same ids, so the world's
        // list is emptied before new ones are added.
        world->tracks.clear();
        for (const Piece& p : c.pieces) {
            Scene::Track* t = piece(p.id, p.from, p.to);
            t->setStartWireHeight(p.startWire);
            t->setEndWireHeight(p.endWire);
        }
        Scene::Track* found = nullptr;
        // The value 9 is neither end, so a call that reports a hit without writing the end is
        // noticed.
        uint8_t end = 9;
        EXPECT_EQ(world->pickWireMarker(&found, &end), c.result);
        if (c.result) {
            ASSERT_NE(found, nullptr);
            EXPECT_EQ(found->id, c.id);
            EXPECT_EQ(end, c.end);
        }
    }
    world->showWireHeights = 0;
    Scene::Track* found = nullptr;
    uint8_t end = 0;
    world->tracks.clear();
    // This is the piece of the end marker case, which is hit while the flag is on, and the mesh is
    // still there. The flag alone makes the difference.
    piece(1, {64, 3, -13}, {64, 3, 7});
    EXPECT_FALSE(world->pickWireMarker(&found, &end)) << "flag off";
}

TEST_F(WorldPickTest, WireMarkerPickWithoutItsMesh) {
    world->showWireHeights = 1;
    piece(1, {64, 3, -13}, {64, 3, 7});
    Scene::Track* found = nullptr;
    uint8_t end = 0;
    // The missing mesh is reported on standard output; the text is captured and dropped to keep it
    // out of the test log.
    testing::internal::CaptureStdout();
    EXPECT_FALSE(world->pickWireMarker(&found, &end));
    testing::internal::GetCapturedStdout();
}

TEST_F(WorldPickTest, ThirdRailMarkerPickUsesTheMeshOfTheSide) {
    struct Case {
        const char* name;
        uint8_t side;
        const char* meshName;  // the only marker mesh available
        bool result;
    };
    // One marker mesh exists per case, so a hit proves which mesh was asked for. Side 5 falls back
    // to the mesh for no rail, but side 2 without its own mesh does not borrow that one and the
    // pick fails.
    const Case cases[] = {
        {"left", 1, "/Meshes/System/DummyTRL.msh", true},
        {"side 5 shows none", 5, "/Meshes/System/DummyTR0.msh", true},
        {"right without its mesh", 2, "/Meshes/System/DummyTR0.msh", false},
    };
    world->showThirdRail = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Render::Mesh* m = marker(c.meshName);
        world->tracks.clear();
        // Middle at (64, 3, 7), on the ray.
        piece(3, {64, 3, -3}, {64, 3, 17})->thirdRailSide = c.side;
        Scene::Track* found = nullptr;
        testing::internal::CaptureStdout();
        EXPECT_EQ(world->pickThirdRailMarker(&found), c.result);
        testing::internal::GetCapturedStdout();
        if (c.result) {
            EXPECT_EQ(found, pieces.back().get());
        }
        // The cache entry goes before the mesh is freed, so that no stale pointer stays behind and
        // the next case does not find this mesh.
        engine->meshCache.erase(m->key);
        delete m;
    }
    world->showThirdRail = 0;
    Scene::Track* found = nullptr;
    EXPECT_FALSE(world->pickThirdRailMarker(&found));
}

} // namespace
