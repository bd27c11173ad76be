// Crossing and junction objects: their records in every file version, the
// tile factories, and the special objects' drawing of their children.
#include "TerrainFixtures.h"

#include "scene/TerrainSpecialCrossing.h"
#include "scene/TerrainSpecialJunction.h"

using namespace terrainfix;
using Scene::TerrainSpecialCrossing;
using Scene::TerrainSpecialJunction;
using Scene::TerrainSpecialObject;

namespace {

class CrossingJunctionTest : public TerrainScene {};

// The terrain-object part of a record without mesh, link, joints or tracks.
std::string terrainPart(uint32_t version, uint32_t id) {
    Bytes b;
    b.baseRecord(id).u64(0).u8(0).u8(0).u8(255).u16(0).u16(0);
    // Versions 2 and 3 carry a further u32 and u64 here. A reader that ignored the version would
    // take the first bytes of the object's own fields for them, or the other way round.
    if (version >= 2) b.u32(0).u64(0);
    return b.data;
}

// Each field has its own value, so two fields read in the wrong order would show up. The floats
// are exact in binary, which allows the plain equality checks below.
std::string crossingFields() { return Bytes().vec(1, 2, 3).vec(-4, 5.5f, 6).f32(0.25f).f32(-7).u8(0xA5).data; }
std::string junctionFields() { return Bytes().vec(1, 2, 3).vec(-4, 5.5f, 6).f32(0.25f).f32(-7).f32(8.5f).data; }

TEST_F(CrossingJunctionTest, RecordsOfEveryVersionEndWithTheirLastField) {
    for (uint32_t version : {0u, 1u, 2u, 3u}) {
        SCOPED_TRACE(version);
        const std::string crossing = terrainPart(version, 21) + crossingFields();
        // The extra byte stands for the type byte of a following record. It has to stay unread, or
        // the reader of the tile would lose its place.
        auto in = reader(crossing + "\x11");
        TerrainSpecialCrossing c(*in, version, world.get(), tile());
        EXPECT_EQ(in->tell(), (int)crossing.size()) << "the next type byte follows the flag directly";
        EXPECT_EQ(c.firstPoint, Vector3D(1, 2, 3));
        EXPECT_EQ(c.secondPoint, Vector3D(-4, 5.5f, 6));
        EXPECT_EQ(c.firstValue, 0.25f);
        EXPECT_EQ(c.secondValue, -7.0f);
        EXPECT_EQ(c.flag, 0xA5);
        // Saving writes the version 3 layout whatever version was read, so a version 0 record
        // comes back with the added terrain fields as zeros. The leading type byte is written by
        // the save but not read by the constructor.
        EXPECT_EQ(saved(c), "\x11" + terrainPart(3, 21) + crossingFields());

        const std::string junction = terrainPart(version, 22) + junctionFields();
        auto jin = reader(junction + "\x10");
        TerrainSpecialJunction j(*jin, version, world.get(), tile());
        EXPECT_EQ(jin->tell(), (int)junction.size());
        EXPECT_EQ(j.firstValue, 0.25f);
        EXPECT_EQ(j.secondValue, -7.0f);
        EXPECT_EQ(j.thirdValue, 8.5f);
        EXPECT_EQ(saved(j), "\x10" + terrainPart(3, 22) + junctionFields());
    }
}

TEST_F(CrossingJunctionTest, RecordsCutShortRaiseStreamError) {
    const std::string crossing = terrainPart(3, 21) + crossingFields();
    const std::string junction = terrainPart(3, 22) + junctionFields();
    // Covers every length from the empty record to one byte short of complete, so a missing end
    // check on any single field is noticed.
    for (size_t n = 0; n < crossing.size(); ++n) {
        auto cut = reader(crossing.substr(0, n));
        EXPECT_THROW(TerrainSpecialCrossing(*cut, 3, world.get(), tile()), StreamError) << n;
    }
    for (size_t n = 0; n < junction.size(); ++n) {
        auto cut = reader(junction.substr(0, n));
        EXPECT_THROW(TerrainSpecialJunction(*cut, 3, world.get(), tile()), StreamError) << n;
    }
    // A constructor that throws leaves no object behind, so the tile's list must not keep a
    // pointer to it.
    EXPECT_TRUE(tile()->objects.empty());
}

TEST_F(CrossingJunctionTest, FactoriesAlwaysCreateAndTheObjectsHaveNoMesh) {
    Scene::TerrainTile* t = tile();
    const Vector3D a(1, 2, 3), b(4, 5, 6);
    Scene::ObjectHandle crossing = t->createCrossing(5, &a, &b, 0.5f, 1.5f, 1);
    Scene::ObjectHandle junction = t->createJunction(6, &a, &b, 0.5f, 1.5f, 2.5f);
    ASSERT_TRUE(crossing.isAlive());
    ASSERT_TRUE(junction.isAlive());
    ASSERT_EQ(t->objects.size(), 2u);
    // A created object can be reached in two ways, through the tile's list and through the world's
    // look-up by id.
    EXPECT_EQ(world->findObject(5).get(), crossing.get());
    EXPECT_EQ(world->findObject(6).get(), junction.get());

    // The cast relies on creation order: the crossing was made first and is at the front, the
    // junction is at the back.
    auto* c = static_cast<TerrainSpecialCrossing*>(t->objects.front());
    EXPECT_EQ(c->flag, 1);
    EXPECT_EQ(c->secondPoint, b);
    EXPECT_EQ(c->meshKey(), 0u);
    const std::string bytes = saved(*c);
    EXPECT_EQ(bytes.back(), '\1');
    // Byte 0 is the type, bytes 1 to 4 the id with its low byte first. The length is given because
    // a string built from the literal alone would end at the first zero.
    EXPECT_EQ(bytes.substr(1, 4), std::string("\5\0\0\0", 4));

    Vector3D hit;
    // The segment joins the crossing's own two points and still hits nothing, as there is no mesh
    // to test against.
    const Vector3D from(1, 2, 3), to(4, 5, 6);
    EXPECT_FALSE(c->intersectSegment(&from, &to, &hit));
    EXPECT_FALSE(c->pickPoint(&hit));

    auto* j = static_cast<TerrainSpecialJunction*>(t->objects.back());
    EXPECT_EQ(j->thirdValue, 2.5f);
    j->destroy();
    EXPECT_EQ(t->objects.size(), 1u);
    EXPECT_FALSE(junction.isAlive());
}

TEST_F(CrossingJunctionTest, RenderDrawsTheChildrenOnly) {
    TerrainSpecialJunction special(0, world.get(), tile(), nullptr, nullptr, 0, 0, 0);
    special.render();  // nothing to draw, nothing to fail
    EXPECT_TRUE(engine->getBatch(0)->empty());

    CountingObject first(0, world.get(), tile()), second(0, world.get(), tile());
    // The list is drawn entry by entry, so a child entered twice is drawn twice.
    special.children = {&first, &second, &first};
    special.render();
    EXPECT_EQ(first.renders, 2);
    EXPECT_EQ(second.renders, 1);
    // The children are destroyed before the special object, being declared after it. Emptying the
    // list keeps its destructor from meeting pointers to dead objects.
    special.children.clear();
}

} // namespace
