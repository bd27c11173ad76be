// Spline objects: drawing with per-copy seeds, picking, segment tests, cant,
// the map record, the tile factories and destruction through either base.
#include "TerrainFixtures.h"

#include <cmath>

#include "fixtures/MouseRay.h"
#include "render/MeshInstance.h"
#include "render/SubMesh.h"
#include "scene/TerrainSplineObject.h"
#include "track/TrackFrame.h"
#include "track/TrackJoint.h"

using namespace terrainfix;
using Scene::SplineInstance;
using Scene::TerrainSplineObject;
using Scene::Track;

namespace {

TrackFrame frame(Vector3D position, Vector3D angles = {}) {
    TrackFrame f;
    f.position = position;
    f.angles = angles;
    return f;
}

// Two triangles spanning x, y in [-1, 1] at local z.
std::vector<MeshTriangle> wall(float z) {
    MeshTriangle a, b;
    a.vertices[0] = {-1, -1, z}, a.vertices[1] = {-1, 1, z}, a.vertices[2] = {1, 1, z};
    b.vertices[0] = {-1, -1, z}, b.vertices[1] = {1, 1, z}, b.vertices[2] = {1, -1, z};
    return {a, b};
}

class SplineObjectTest : public TerrainScene {
protected:
    const FileKey meshKey = hashPackFile("Test", "/Meshes/fence.msh");

    Render::Mesh* piece(float length = 10) {
        Render::Mesh* m = mesh(meshKey);
        m->length = length;
        m->centre = Vector3D(0, 0, length / 2);
        m->radius = length / 2 + 1;
        return m;
    }
    // A sub-mesh of one variant with `count` parts; the part a draw takes is
    // the seed modulo the count.
    std::vector<Render::Mesh*> addParts(Render::Mesh* m, int count) {
        auto* sub = new Render::SubMesh;
        sub->setKey(1);
        sub->setDefaultVariant(0);
        Render::SubMeshVariant variant;
        std::vector<Render::Mesh*> parts;
        for (int i = 0; i < count; ++i) {
            Render::SubMeshPart part;
            part.mesh = mesh(hashPackFile("Test", ("/Meshes/part" + std::to_string(i) + ".msh").c_str()));
            parts.push_back(part.mesh);
            variant.parts.push_back(part);
        }
        sub->variants.push_back(variant);
        m->subMeshes.push_back(sub);
        return parts;
    }
    std::unique_ptr<TerrainSplineObject> spline(Render::Mesh* m, const TrackFrame& a, const TrackFrame& b,
                                                uint8_t type = Track::Blend, uint32_t id = 0) {
        return std::unique_ptr<TerrainSplineObject>(new TerrainSplineObject(id, world.get(), tile(), m, type, &a, &b));
    }
    std::vector<Render::MeshInstance*> queued() const {
        std::vector<Render::MeshInstance*> out;
        Render::MeshBatch* batch = engine->getBatch(0);
        for (Render::MeshInstance* head = batch->groupHead; head; head = head->nextBatchGroup)
            for (Render::MeshInstance* i = head; i; i = i->nextInGroup) out.push_back(i);
        out.insert(out.end(), batch->singles.begin(), batch->singles.end());
        return out;
    }
};

// Hand-made curve record of a straight 20 m blend along +z; the vertical
// curve radius only from version 3.
std::string curveRecord(uint32_t version, uint32_t trackId) {
    Bytes b;
    b.u32(trackId).u8(Track::Blend);
    b.u8(0);                       // start frame: all defaults
    b.u8(1).vec(0, 0, 20);         // end frame: position only
    b.f32(20).u8(0).u8(0);         // length, third rail, bed
    if (version >= 3) b.f32(0);    // vertical curve radius
    b.u32(0).u32(0);               // joints
    return b.data;
}

// The draw mode word is 2, as the rebuild of a level curve sets it.
std::string splineRecord(uint32_t version, uint32_t id, FileKey key, uint32_t trackId) {
    Bytes b;
    b.u32(id).u8(0).u32(0xFFFFFFFFu).u32(2).u32(0).u16(0);  // scene-object record
    b.u64(key).u8(0).u8(0).u8(255).u16(0).u16(0);
    if (version >= 2) b.u32(0).u64(0);  // linked id, reserved
    b.add(curveRecord(version, trackId));
    if (version >= 2) b.u64(0);         // reserved
    return b.data;
}

TEST_F(SplineObjectTest, DrawsEveryCopyWithItsIndexAsSeed) {
    Render::Mesh* m = piece();
    std::vector<Render::Mesh*> parts = addParts(m, 3);
    auto object = spline(m, frame({0, 0, 0}), frame({0, 0, 40}));
    ASSERT_EQ(object->instances.size(), 4u);
    object->selected = 1;
    object->render();

    int own = 0, fromParts = 0;
    for (Render::MeshInstance* queuedInstance : queued()) {
        int index = -1;
        for (size_t k = 0; k < object->instances.size(); ++k)
            if (queuedInstance->matrices == object->instances[k].matrixData()) index = (int)k;
        ASSERT_GE(index, 0) << "the stored matrices are handed over, not copies";
        EXPECT_FALSE(queuedInstance->ownsMatrices);
        EXPECT_TRUE(queuedInstance->flags & Render::MeshInstance::Selected);
        if (queuedInstance->level == m->levels[0]) {
            ++own;
        } else {
            ++fromParts;
            EXPECT_EQ(queuedInstance->level, parts[index % 3]->levels[0]) << "copy " << index;
        }
    }
    EXPECT_EQ(own, 4);
    EXPECT_EQ(fromParts, 4);
    EXPECT_EQ(object->meshState.flags & MeshState::FlagUnbatched, 1u);
    engine->getBatch(0)->flush(0, nullptr, nullptr);  // the draws point into the object
}

TEST_F(SplineObjectTest, SegmentTests) {
    // Copies at z 0, 10, 20 along +z; `walls` puts a wall at local z = 5 in
    // the mesh itself, `partWall` only in part 1 of a three-part sub-mesh.
    struct Case {
        const char* name;
        bool walls, partWall;
        float radius;
        Vector3D from, to;
        bool hit;
        float hitZ;
    };
    const Case cases[] = {
        {"the first copy in list order decides", true, false, 6, {0, 0, 40}, {0, 0, 0}, true, 5},
        {"ends short of every wall", true, false, 6, {0, 0, 6}, {0, 0, 14}, false, 0},
        // The segment is near copy 1 only: copy 0 is skipped by its sphere,
        // yet copy 1 keeps seed 1 and so takes part 1.
        {"seed follows the copy after a skip", false, true, 6, {0, 0, 14}, {0, 0, 16}, true, 15},
        // Triangles sticking out of a too small sphere are never tested.
        {"outside every sphere", true, false, 0, {0.9f, 0, 4.9f}, {0.9f, 0, 5.1f}, false, 0},
        {"inside the sphere", true, false, 1, {0.9f, 0, 4.9f}, {0.9f, 0, 5.1f}, true, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Render::Mesh* m = piece();
        m->radius = c.radius;
        if (c.walls) m->collisionTriangles = wall(5);
        if (c.partWall) addParts(m, 3)[1]->collisionTriangles = wall(5);
        auto object = spline(m, frame({0, 0, 0}), frame({0, 0, 30}));
        Vector3D hit(-1, -1, -1);
        EXPECT_EQ(object->intersectSegment(&c.from, &c.to, &hit), c.hit);
        if (c.hit) {
            EXPECT_NEAR(hit.z, c.hitZ, 1e-4f);
        } else {
            EXPECT_EQ(hit, Vector3D(-1, -1, -1));
        }
        for (auto& entry : engine->meshCache) delete entry.second;  // the piece and its parts
        engine->meshCache.clear();
    }
    auto bare = spline(nullptr, frame({0, 0, 0}), frame({0, 0, 30}));
    const Vector3D from(0, 0, 40), to(0, 0, 0);
    EXPECT_FALSE(bare->intersectSegment(&from, &to, nullptr));
    EXPECT_FALSE(bare->pickPoint(nullptr));
}

TEST_F(SplineObjectTest, PickPointTakesTheFirstCopyInListOrder) {
    // The camera at the origin looks along +z; the mouse in the middle.
    fixtures::mouseAhead(*engine);
    Render::Mesh* m = piece();
    m->pickTriangles = wall(0);
    // Heading back towards the camera: copy 0 stands at z 30, copy 1 at 20.
    const float back = 3.1415927f;
    auto object = spline(m, frame({0, 0, 30}, {0, back, 0}), frame({0, 0, 10}, {0, back, 0}));
    ASSERT_EQ(object->instances.size(), 2u);
    Vector3D hit;
    ASSERT_TRUE(object->pickPoint(&hit));
    EXPECT_NEAR(hit.x, 0.0f, 1e-3f);
    EXPECT_NEAR(hit.y, 0.0f, 1e-3f);
    EXPECT_NEAR(hit.z, 30.0f, 1e-3f);

    engine->mousePosition = ScreenPoint{0, 0};  // far off to the side
    EXPECT_FALSE(object->pickPoint(&hit));
}

// A chord of 50 m is one copy of a 10 m mesh stretched by the blend weights:
// it is picked where it is drawn, 40 m from its start too. A mesh without
// weights is drawn, and picked, unstretched at the start.
TEST_F(SplineObjectTest, PickPointMeetsAStretchedChordWhereItIsDrawn) {
    // From 10 m up at 45 degrees down: the ray meets the ground at z 10.
    fixtures::mouseDownAlongZ(*engine, Vector3D(0, 10, 0));
    for (bool weighted : {true, false}) {
        SCOPED_TRACE(weighted ? "weighted" : "unweighted");
        Render::Mesh* m = piece();
        MeshTriangle a, b;  // a floor 2 m wide along the mesh
        a.vertices[0] = {-1, 0, 0}, a.vertices[1] = {-1, 0, 10}, a.vertices[2] = {1, 0, 10};
        b.vertices[0] = {-1, 0, 0}, b.vertices[1] = {1, 0, 10}, b.vertices[2] = {1, 0, 0};
        for (MeshTriangle* t : {&a, &b})
            for (int i = 0; i < 3; ++i) t->weights[i] = weighted ? t->vertices[i].z / 10 : 0.0f;
        m->pickTriangles = {a, b};
        auto object = spline(m, frame({0, 0, -30}), frame({0, 0, 20}), Track::StraightChord);
        ASSERT_EQ(object->instances.size(), 1u);
        Vector3D hit(-1, -1, -1);
        EXPECT_EQ(object->pickPoint(&hit), weighted);
        if (weighted) {
            EXPECT_NEAR(hit.y, 0.0f, 1e-3f);
            EXPECT_NEAR(hit.z, 10.0f, 1e-3f);
        }
        object.reset();
        for (auto& entry : engine->meshCache) delete entry.second;
        engine->meshCache.clear();
    }
}

TEST_F(SplineObjectTest, CantRebuildsTheCurveAndIsPassedToOwnTracks) {
    auto object = spline(piece(), frame({0, 0, 0}), frame({0, 0, 30}));
    const TrackFrame a = frame({0, 0, 0}), b = frame({0, 0, 5});
    Track* own = new Track(nullptr, Track::Blend, &a, &b, 0);
    object->addTrack(own);
    EXPECT_EQ(object->meshState.drawMode, (uint32_t)MeshState::DrawTwoMatrices);

    object->setCant(0.1f, -0.1f);
    float s = 0, e = 0;
    object->getCant(&s, &e);
    EXPECT_FLOAT_EQ(s, 0.1f);
    EXPECT_FLOAT_EQ(e, -0.1f);
    EXPECT_EQ(object->meshState.drawMode, (uint32_t)MeshState::DrawFourMatrices);
    EXPECT_NEAR(object->instances[0].start().m[0][1], std::sin(0.1f), 1e-6f);
    EXPECT_FLOAT_EQ(own->start.angles.z, 0.1f);
    EXPECT_FLOAT_EQ(own->end.angles.z, -0.1f);
    EXPECT_FLOAT_EQ(own->segments[0].end.angles.z, 0.0f) << "own tracks are not rebuilt";
}

TEST_F(SplineObjectTest, NewFramesThroughTheTrackKeepTheCopiesOnTheCurve) {
    auto object = spline(piece(), frame({0, 0, 0}), frame({0, 0, 30}));
    Track* curve = object.get();
    curve->setFrames(Track::Blend, frame({0, 0, 0}), frame({0, 0, 50}));
    EXPECT_FLOAT_EQ(object->length, 50.0f);
    EXPECT_EQ(object->instances.size(), 5u);
}

TEST_F(SplineObjectTest, RecordsOfEveryVersionReadAndSaveInTheCurrentLayout) {
    piece();
    const std::string current = std::string(1, '\2') + splineRecord(3, 7, meshKey, 4);
    for (uint32_t version : {0u, 1u, 2u, 3u}) {
        SCOPED_TRACE(version);
        const std::string record = splineRecord(version, 7, meshKey, 4);
        auto in = reader(record + "next");
        TerrainSplineObject object(*in, version, world.get(), tile());
        EXPECT_EQ(in->tell(), (int)record.size()) << "the next object's type byte follows directly";
        EXPECT_EQ(object.TerrainObject::id, 7u);
        EXPECT_EQ(object.Track::id, 4u);
        EXPECT_EQ(object.instances.size(), 2u);
        EXPECT_EQ(saved(object), current);
    }
}

TEST_F(SplineObjectTest, SavedObjectReadsBackWithTheSameCopies) {
    const float quarter = 1.5707964f;
    auto object = spline(piece(7), frame({3, 1, 2}), frame({53, 1, 52}, {0, quarter, 0.05f}), Track::Curve, 12);
    object->setCant(0.02f, 0.05f);
    const std::string bytes = saved(*object);
    ASSERT_EQ(bytes[0], '\2');
    auto in = reader(bytes.substr(1));
    TerrainSplineObject copy(*in, 3, world.get(), tile());
    EXPECT_EQ(in->tell(), (int)bytes.size() - 1);
    EXPECT_EQ(saved(copy), bytes);
    ASSERT_EQ(copy.instances.size(), object->instances.size());
    for (size_t i = 0; i < copy.instances.size(); ++i)
        EXPECT_EQ(std::memcmp(copy.instances[i].matrices, object->instances[i].matrices,
                              sizeof(copy.instances[i].matrices)),
                  0)
            << i;
    EXPECT_EQ(copy.meshState.drawMode, object->meshState.drawMode);
}

TEST_F(SplineObjectTest, BadRecords) {
    piece();
    const std::string record = splineRecord(3, 7, meshKey, 4);
    const size_t objectsBefore = tile()->objects.size();
    for (size_t n = 0; n < record.size(); ++n) {
        auto cut = reader(record.substr(0, n));
        EXPECT_THROW(TerrainSplineObject(*cut, 3, world.get(), tile()), StreamError) << n;
    }
    EXPECT_EQ(tile()->objects.size(), objectsBefore);
    EXPECT_TRUE(world->tracks.empty());

    // An unknown curve type with an absurd length draws a bounded number of copies.
    Bytes odd;
    odd.baseRecord(8).u64(meshKey).u8(0).u8(0).u8(255).u16(0).u16(0).u32(0).u64(0);
    odd.u32(0).u8(99).u8(0).u8(1).vec(0, 0, 20).f32(1e30f).u8(0).u8(0).f32(0).u32(0).u32(0).u64(0);
    auto in = reader(odd.data);
    TerrainSplineObject object(*in, 3, world.get(), tile());
    EXPECT_EQ(object.instances.size(), (size_t)TerrainSplineObject::kMaxInstances);

    // No mesh for the key: no copies, and the record still reads to its end.
    const std::string missing = splineRecord(3, 9, hashPackFile("Test", "/Meshes/none.msh"), 0);
    auto noMesh = reader(missing);
    TerrainSplineObject bare(*noMesh, 3, world.get(), tile());
    EXPECT_EQ(noMesh->tell(), (int)missing.size());
    EXPECT_TRUE(bare.instances.empty());
    EXPECT_EQ(saved(bare), std::string(1, '\2') + splineRecord(3, 9, 0, 0));
}

// A joint of the network deleted later must not be reached through a curve
// that named it: the curve keeps no joints and writes ids 0.
TEST_F(SplineObjectTest, CurveIgnoresJointIdsOfItsRecord) {
    piece();
    Scene::TrackJoint* joint = new Scene::TrackJoint(3, 0);
    world->addJoint(joint);
    std::string record = splineRecord(3, 7, meshKey, 4);
    const size_t joints = record.size() - 8 - 8;  // start and end joint ids, then reserved
    std::memcpy(&record[joints], "\3\0\0\0\3\0\0\0", 8);
    auto in = reader(record);
    TerrainSplineObject object(*in, 3, world.get(), tile());
    EXPECT_EQ(object.startJoint, nullptr);
    EXPECT_EQ(object.endJoint, nullptr);
    world->removeJoint(joint);
    delete joint;
    EXPECT_EQ(saved(object), std::string(1, '\2') + splineRecord(3, 7, meshKey, 4));
}

TEST_F(SplineObjectTest, TileFactories) {
    Scene::TerrainTile* t = tile();
    const TrackFrame a = frame({0, 0, 0}), b = frame({0, 0, 30});
    EXPECT_FALSE(t->createSplineObject(1, (Render::Mesh*)nullptr, Track::Blend, &a, &b).isAlive());
    EXPECT_FALSE(t->createSplineObject(2, hashPackFile("Test", "/Meshes/none.msh"), Track::Blend, &a, &b).isAlive());
    EXPECT_TRUE(t->objects.empty());

    piece();
    Scene::ObjectHandle h = t->createSplineObject(3, meshKey, Track::Blend, &a, &b);
    ASSERT_TRUE(h.isAlive());
    ASSERT_EQ(t->objects.size(), 1u);
    auto* object = dynamic_cast<TerrainSplineObject*>(t->objects.front());
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->Track::id, 0u);
    EXPECT_EQ(object->instances.size(), 3u);
    EXPECT_EQ(world->findObject(3).get(), object);
    EXPECT_TRUE(world->tracks.empty()) << "the curve is not part of the network";

    object->destroy();
    EXPECT_TRUE(t->objects.empty());
    EXPECT_FALSE(h.isAlive());
}

TEST_F(SplineObjectTest, DeletingTheCurveDeletesTheWholeObject) {
    auto* object = new TerrainSplineObject(0, world.get(), tile(), piece(), Track::Blend, nullptr, nullptr);
    Scene::ObjectHandle h = object->handle();
    Track* curve = object;
    delete curve;
    EXPECT_FALSE(h.isAlive());
}

} // namespace
