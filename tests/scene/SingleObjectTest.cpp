// Single objects: the world matrix, the map record, animation set-up and the
// update list, sounds, switch mirroring, drawing, picking and segment tests.
#include "TerrainFixtures.h"

#include <cmath>

#include "AnimationFixtures.h"
#include "fixtures/MouseRay.h"
#include "render/MeshInstance.h"
#include "render/MeshMovingPart.h"
#include "scene/AnimationPlayer.h"
#include "scene/SoundBase.h"
#include "scene/Sound3D.h"
#include "scene/TerrainSingleObject.h"
#include "traffic/Control.h"
#include "traffic/Junction.h"

using namespace terrainfix;
using Scene::TerrainSingleObject;

namespace {

class SingleObjectTest : public TerrainScene {
protected:
    // Key under which the tests enter their mesh; a record that holds this key gets that mesh when
    // it is read.
    const FileKey meshKey = hashPackFile("Test", "/Meshes/lamp.msh");

    // Builds an object in the fixture's world and tile and leaves it to the caller to keep. The
    // constructor takes the vectors by address, and as parameters they live until the call is
    // over.
    std::unique_ptr<TerrainSingleObject> place(Render::Mesh* m, Vector3D position = {}, Vector3D angles = {},
                                               Vector3D scale = {1, 1, 1}, uint32_t id = 0) {
        return std::unique_ptr<TerrainSingleObject>(
            new TerrainSingleObject(id, world.get(), tile(), m, &position, &angles, &scale));
    }
    // The list holds handles, so an entry is resolved first and then compared by address.
    bool onUpdateList(Scene::BaseObject* object) {
        for (const Scene::ObjectHandle& h : world->updateList)
            if (h.get() == object) return true;
        return false;
    }
    // The batch files instances either in linked groups or in a list of singles. Both are gathered
    // here, so a test can count them wherever they were put.
    std::vector<Render::MeshInstance*> queued() const {
        std::vector<Render::MeshInstance*> out;
        Render::MeshBatch* batch = engine->getBatch(0);
        for (Render::MeshInstance* head = batch->groupHead; head; head = head->nextBatchGroup)
            for (Render::MeshInstance* i = head; i; i = i->nextInGroup) out.push_back(i);
        out.insert(out.end(), batch->singles.begin(), batch->singles.end());
        return out;
    }
    void drain() { engine->getBatch(0)->flush(0, nullptr, nullptr); }
};

// Rows as the single-object matrix is defined, for any angles.
Matrix4x4 expectedMatrix(const Vector3D& p, const Vector3D& a, const Vector3D& s) {
    // The angles are pitch (x), heading (y) and roll (z). Written out, the rows are the product of
    // roll, then pitch, then heading for row vectors, and the scale multiplies each row because it
    // is applied before the rotation. Spelling the terms out keeps the expected values independent
    // of the Matrix4x4 rotation functions.
    const float cp = std::cos(a.x), sp = std::sin(a.x), ch = std::cos(a.y), sh = std::sin(a.y);
    const float cr = std::cos(a.z), sr = std::sin(a.z);
    Matrix4x4 m;
    const float rows[4][4] = {
        {s.x * (cr * ch + sr * sp * sh), s.x * sr * cp, s.x * (sr * sp * ch - cr * sh), 0},
        {s.y * (cr * sp * sh - sr * ch), s.y * cr * cp, s.y * (sr * sh + cr * sp * ch), 0},
        {s.z * cp * sh, -s.z * sp, s.z * cp * ch, 0},
        {p.x, p.y, p.z, 1},
    };
    std::memcpy(m.m, rows, sizeof(rows));
    return m;
}

void expectNear(const Matrix4x4& actual, const Matrix4x4& expected) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(actual.m[r][c], expected.m[r][c], 1e-5f) << r << "," << c;
}

TEST_F(SingleObjectTest, WorldMatrix) {
    const float half = 1.5707964f;
    struct Case {
        Vector3D position, angles, scale;
    };
    const Case cases[] = {
        {{1, 2, 3}, {0, 0, 0}, {1, 1, 1}},
        {{0, 0, 0}, {0, half, 0}, {1, 1, 1}},
        {{0, 0, 0}, {0, 0, 0}, {2, 1, 1}},
        {{-4, 5, 60}, {0.3f, -1.2f, 0.7f}, {1.5f, 0.5f, 2}},
    };
    for (const Case& c : cases) {
        auto object = place(nullptr, c.position, c.angles, c.scale);
        expectNear(object->worldMatrix, expectedMatrix(c.position, c.angles, c.scale));
        // An object made from single values starts with its draw position equal to its position. A
        // record can hold a different one.
        EXPECT_EQ(object->drawPosition, c.position);
    }
    // Identity rotation with the translation.
    expectNear(place(nullptr, {1, 2, 3})->worldMatrix, Matrix4x4::translation(1, 2, 3));
    // Heading pi/2 turns local +z onto world +x and local +x onto world -z.
    auto turned = place(nullptr, {}, {0, half, 0});
    // The object stands at the origin, so the products show the rotation alone. For z the first
    // element of row 2 is cos(0) * sin(pi/2) = 1; for x the last element of row 0 is -sin(pi/2) =
    // -1.
    Vector3D z = Vector3D(0, 0, 1) * turned->worldMatrix, x = Vector3D(1, 0, 0) * turned->worldMatrix;
    EXPECT_NEAR(z.x, 1, 1e-6f);
    EXPECT_NEAR(z.z, 0, 1e-6f);
    EXPECT_NEAR(x.z, -1, 1e-6f);
    // Scale (2, 1, 1) doubles only the first row.
    auto wide = place(nullptr, {}, {}, {2, 1, 1});
    expectNear(wide->worldMatrix, Matrix4x4::scaling(2, 1, 1));
}

TEST_F(SingleObjectTest, RecordRoundTripsAndOldVersionsEndAfterReserved) {
    Render::Mesh* m = mesh(meshKey);
    // The terrain part ends with a u32 and a u64 that version 1 lacks, twelve bytes together.
    std::string terrainPart = Bytes().baseRecord(9).u64(meshKey).u8(0).u8(0).u8(255).u16(0).u16(0).u32(0).u64(0).data;
    std::string fields = Bytes().vec(1, 2, 3).vec(0.1f, 0.2f, 0.3f).vec(1, 1, 2).vec(1, 2.5f, 3).u32(77).data;
    // Version 2 ends with eight more bytes after the reserved value.
    std::string record = terrainPart + fields + std::string(8, '\0');

    auto in = reader(record);
    TerrainSingleObject object(*in, 2, world.get(), tile());
    EXPECT_EQ(in->tell(), (int)record.size());
    EXPECT_EQ(object.mesh, m);
    EXPECT_EQ(object.position, Vector3D(1, 2, 3));
    EXPECT_EQ(object.angles, Vector3D(0.1f, 0.2f, 0.3f));
    EXPECT_EQ(object.scale, Vector3D(1, 1, 2));
    EXPECT_EQ(object.drawPosition, Vector3D(1, 2.5f, 3));
    EXPECT_EQ(object.reserved, 77u);
    // The matrix is not part of the record. It is rebuilt from position, angles and scale after
    // reading.
    expectNear(object.worldMatrix, expectedMatrix(object.position, object.angles, object.scale));
    EXPECT_EQ(saved(object), std::string(1, '\1') + record) << "type byte 1, then the record";

    // Version 1: the terrain part and the single fields end after reserved.
    std::string old = terrainPart.substr(0, terrainPart.size() - 12) + fields;
    // The old record lacks the last twelve bytes of the terrain part as well as the eight at the
    // end. The trailing text shows that the constructor does not read on for them.
    auto oldIn = reader(old + "next");
    TerrainSingleObject oldObject(*oldIn, 1, world.get(), tile());
    EXPECT_EQ(oldIn->tell(), (int)old.size());
    // An old object is saved in the version 2 layout, with zeros for what its record did not have.
    EXPECT_EQ(saved(oldObject), std::string(1, '\1') + record);

    // Cut anywhere: StreamError.
    for (size_t n = terrainPart.size(); n < record.size(); ++n) {
        auto cut = reader(record.substr(0, n));
        EXPECT_THROW(TerrainSingleObject(*cut, 2, world.get(), tile()), StreamError) << n;
    }
}

TEST_F(SingleObjectTest, AnimationSetUpAndTheUpdateList) {
    animfix::AnimationPack pack;
    const std::string tree = animfix::document(
        "<mesh/><mesh/>", "<state id='0' animation='1'/><animation id='1' framerate='5'><key/><key/></animation>");
    struct Case {
        const char* name;
        FileKey animation;
        bool lampPart;
        bool player, updated;
    };
    // Being updated is not the same as having a player. A missing animation file gives no player
    // but leaves the object on the update list, whereas a rejected file keeps it off. A lamp part
    // alone is enough to be updated.
    const Case cases[] = {
        {"animated", pack.add(tree), false, true, true},
        {"animation file missing", animfix::AnimationPack::missing(), false, false, true},
        {"malformed animation file", pack.add("<tree><meshtree><mesh/></meshtree></tree>"), false, false, false},
        {"lamp part", 0, true, false, true},
        {"plain", 0, false, false, false},
    };
    int serial = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has a mesh key of its own, so a mesh set up by an earlier case cannot be
        // mistaken for this one.
        Render::Mesh* m = mesh(hashPackFile("Test", ("/Meshes/m" + std::to_string(++serial) + ".msh").c_str()));
        // The animation key and the parts have to be set before the object is placed, because the
        // constructor reads them.
        m->animationKey = c.animation;
        if (c.lampPart) {
            auto* part = new MeshMovingPart;
            part->key = 4;
            m->movingParts.push_back(part);
        }
        testing::internal::CaptureStdout();
        auto object = place(m);
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(object->animationPlayer != nullptr, c.player);
        EXPECT_EQ(object->meshState.drawMode, c.player ? 1u : 0u);
        EXPECT_EQ(onUpdateList(object.get()), c.updated);
        // "@stateid" only with a player.
        VariableValue stateId = object->getSystemVariable("@StateId");
        EXPECT_EQ(stateId.type, c.player ? 2 : 0);
        if (c.player) {
            EXPECT_EQ(stateId.toUInt(), 0u);
        }
        EXPECT_EQ(object->getSystemVariable("@other").type, 0);
    }

    // A read object that carries "#frametime" is updated every frame.
    Render::Mesh* plain = mesh(hashPackFile("Test", "/Meshes/plain.msh"));
    Bytes record;
    // Written by hand because this base part carries one variable: the count 1, the hash of its
    // name, a type byte of 3 and the float value.
    record.u32(0).u8(0).u32(0xFFFFFFFFu).u32(0).u32(0).u16(1).u32(hashName("#frametime")).u8(3).f32(0.02f);
    record.u64(plain->key).u8(0).u8(0).u8(255).u16(0).u16(0).u32(0).u64(0);
    record.vec(0, 0, 0).vec(0, 0, 0).vec(1, 1, 1).vec(0, 0, 0).u32(0).u64(0);
    auto in = reader(record.data);
    TerrainSingleObject timed(*in, 2, world.get(), tile());
    // The mesh has neither animation nor parts, so the variable alone puts the object on the list.
    EXPECT_TRUE(onUpdateList(&timed));
}

TEST_F(SingleObjectTest, SoundsOfModeZeroStartAtOnceWhereTheObjectStands) {
    Render::Mesh* m = mesh(meshKey);
    // The arguments are the start mode, the sound file and the range. Mode 0 plays from the start,
    // mode 1 waits.
    m->sounds = {soundRecord(0, soundKey, 40), soundRecord(1, soundKey, 25)};
    auto object = place(m, {10, 1, 20});
    ASSERT_EQ(object->sounds.size(), 2u);
    Sound::Sound3D* loop = object->sounds[0].sound;
    Sound::Sound3D* waiting = object->sounds[1].sound;
    ASSERT_NE(loop, nullptr);
    ASSERT_NE(waiting, nullptr);
    EXPECT_EQ(loop->playRequest, Sound::SoundBase::PlayLooping);
    EXPECT_EQ(loop->range, 40.0f);
    EXPECT_EQ(loop->position, Vector3D(10, 1, 20));
    // The waiting sound already exists with its range set, but is silent until the object is
    // activated.
    EXPECT_EQ(waiting->playRequest, Sound::SoundBase::Silent);
    EXPECT_EQ(waiting->range, 25.0f);
    object->activate(false, 0);
    EXPECT_EQ(waiting->playRequest, Sound::SoundBase::PlayLooping);
}

TEST_F(SingleObjectTest, MirrorsTheLinkedSwitch) {
    world->addControlFile("Test", "lines.ctl");
    // Not deleted here, as the control that it is entered in disposes of it.
    auto* junction = new TrafficControl::Junction(world->controls().at(0).get(), "W1");
    auto object = place(nullptr);
    // Asking for key 3 creates the selection; its variant is then expected to follow the object's
    // state.
    object->subMeshSelection(3).flags = 3;
    const struct {
        // Mode 1 inverts the switch: the state is 1 minus the position, so 0 gives 1 and 1 gives
        // 0. Position 2 gives -1, which wraps to 255 in a byte. Modes 0 and 7 take the position as
        // it is.
        uint8_t mode, position, state;
    } cases[] = {{1, 0, 1}, {1, 1, 0}, {1, 2, 255}, {0, 0, 0}, {0, 1, 1}, {0, 2, 2}, {7, 2, 2}};
    for (const auto& c : cases) {
        object->linkJunction(junction, c.mode);
        junction->position = c.position;
        // The switch is copied during the world's update, so a new position has no effect on the
        // object before that.
        world->update(0.02f);
        EXPECT_EQ(object->state, c.state) << int(c.mode) << " " << int(c.position);
        EXPECT_EQ(object->subMeshSelection(3).variant, c.state);
    }
}

TEST_F(SingleObjectTest, DrawsWithItsWorldMatrixAndMarksSelection) {
    Render::Mesh* m = mesh(meshKey);
    auto object = place(m, {0, 0, 10});
    object->meshState.flags = 6;
    object->selected = 1;
    object->render();
    // Drawing sets the lowest bit for a selected object and keeps the others: 6 becomes 7. The bit
    // is written at each draw, so it goes back to 6 once the object is no longer selected.
    EXPECT_EQ(object->meshState.flags, 7u);
    auto instances = queued();
    ASSERT_EQ(instances.size(), 1u);
    // The queued instance points into the object itself, so the object has to live until the batch
    // is drained.
    EXPECT_EQ(instances[0]->matrices, &object->worldMatrix.m[0][0]);
    EXPECT_FALSE(instances[0]->ownsMatrices);
    EXPECT_EQ(instances[0]->object, object.get());
    drain();
    object->selected = 0;
    object->render();
    EXPECT_EQ(object->meshState.flags, 6u);
    // The queue must be empty here, or the check that a hidden dummy draws nothing would count
    // this instance.
    drain();

    // A dummy draws only while the world shows dummies.
    object->dummy = 1;
    object->render();
    EXPECT_TRUE(queued().empty());
    world->showDummies = 1;
    object->render();
    EXPECT_EQ(queued().size(), 1u);
    drain();
}

TEST_F(SingleObjectTest, SegmentTestStopsAtTheSegmentsEnd) {
    Render::Mesh* m = mesh(meshKey);
    // A 2 x 2 m wall across local z = 0, centred on the origin.
    MeshTriangle a, b;
    // The two triangles share the diagonal from (-1, -1) to (1, 1) and together fill the square.
    a.vertices[0] = {-1, -1, 0}, a.vertices[1] = {-1, 1, 0}, a.vertices[2] = {1, 1, 0};
    b.vertices[0] = {-1, -1, 0}, b.vertices[1] = {1, 1, 0}, b.vertices[2] = {1, -1, 0};
    m->collisionTriangles = {a, b};
    // The corners lie about 1.414 from the centre, so the radius covers the whole wall and a rough
    // distance check cannot rule out a real hit.
    m->radius = 1.5f;
    auto object = place(m, {0, 0, 10});
    object->dummy = 1;  // hidden dummies are still hit
    Vector3D hit;
    // The wall stands at z = 10. The second segment points at it but ends half a metre short, so
    // testing only the direction would wrongly report a hit. The third goes straight up and
    // misses.
    const Vector3D from(0, 0, 0), through(0, 0, 20), shortOf(0, 0, 9.5f), away(0, 50, 0);
    EXPECT_TRUE(object->intersectSegment(&from, &through, &hit));
    EXPECT_NEAR(hit.z, 10.0f, 1e-4f);
    EXPECT_FALSE(object->intersectSegment(&from, &shortOf, &hit));
    EXPECT_FALSE(object->intersectSegment(&from, &away, &hit));

    // Without a mesh there are no triangles, and both tests answer false.
    auto bare = place(nullptr, {0, 0, 10});
    EXPECT_FALSE(bare->intersectSegment(&from, &through, &hit));
    EXPECT_FALSE(bare->pickPoint(&hit));
}

TEST_F(SingleObjectTest, PickPointIsInWorldSpace) {
    Render::Mesh* m = mesh(meshKey);
    MeshTriangle a, b;
    a.vertices[0] = {-1, -1, 0}, a.vertices[1] = {-1, 1, 0}, a.vertices[2] = {1, 1, 0};
    b.vertices[0] = {-1, -1, 0}, b.vertices[1] = {1, 1, 0}, b.vertices[2] = {1, -1, 0};
    // Picking uses its own triangles, separate from the collision triangles of the segment test;
    // the latter are left empty here.
    m->pickTriangles = {a, b};
    // The camera at the origin looks along +z; the mouse in the middle.
    fixtures::mouseAhead(*engine);
    // The object is turned about its own centre, which the ray passes through, so the hit stays at
    // (0, 0, 10) whatever the angle. A result left in the object's own space would be near the
    // origin instead.
    auto object = place(m, {0, 0, 10}, {0, 0.5f, 0});
    Vector3D hit;
    ASSERT_TRUE(object->pickPoint(&hit));
    EXPECT_NEAR(hit.x, 0.0f, 1e-3f);
    EXPECT_NEAR(hit.y, 0.0f, 1e-3f);
    EXPECT_NEAR(hit.z, 10.0f, 1e-3f);
}

TEST_F(SingleObjectTest, SetMeshRebuildsPartsAndAnimation) {
    animfix::AnimationPack pack;
    Render::Mesh* first = mesh(meshKey);
    // This mesh has no animation and no parts, so the object begins without a player and off the
    // update list.
    auto object = place(first);
    EXPECT_EQ(object->animationPlayer, nullptr);
    Render::Mesh* animated = mesh(hashPackFile("Test", "/Meshes/animated.msh"));
    animated->animationKey = pack.add(animfix::document("<mesh/>", "<state id='0' animation='1'/><animation id='1'/>"));
    auto* part = new MeshMovingPart;
    part->key = 2;
    animated->movingParts.push_back(part);
    // Switching does all that placing an object with this mesh would do: it makes the player and
    // the parts and enters the object in the update list.
    object->setMesh(animated);
    EXPECT_EQ(object->mesh, animated);
    EXPECT_NE(object->animationPlayer, nullptr);
    EXPECT_EQ(object->meshState.parts.count(2), 1u);
    EXPECT_TRUE(onUpdateList(object.get()));
    // Without a mesh there is nothing to animate, so the player goes.
    object->setMesh(nullptr);
    EXPECT_EQ(object->animationPlayer, nullptr);
    EXPECT_EQ(object->meshState.parts.count(2), 1u) << "kept without a new mesh";
}

} // namespace
