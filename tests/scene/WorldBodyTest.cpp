// The world body of map files: layout, round trips of every object type,
// old versions, repeated tiles, links across tiles, and bodies that are cut
// short or damaged.
#include "TerrainFixtures.h"

#include <cstdio>
#include <fstream>

#include "foundation/FileStream.h"
#include "scene/ControlFile.h"
#include "scene/TerrainSingleObject.h"
#include "scene/TerrainSpecialCrossing.h"
#include "scene/TerrainSpecialJunction.h"
#include "scene/TerrainSplineObject.h"
#include "track/TerrainTrackObject.h"
#include "track/Track.h"
#include "track/TrackPosition.h"

using namespace terrainfix;

namespace {

// Takes the first `room` bytes, then nothing (a full disk).
class ShortStream : public Stream {
public:
    size_t room;
    std::string taken;
    explicit ShortStream(size_t room) : room(room) { mode = 3; }
    unsigned read(void*, unsigned, unsigned) override { return 0; }
    // Takes a write whole or not at all. With 2 bytes of room left a 4-byte item is refused and 0
    // returned, while a later 2-byte item would still be taken, so the writer has to remember the
    // failure.
    unsigned write(const void* source, unsigned itemSize, unsigned itemCount) override {
        // Widened before multiplying, so that a large product does not wrap where size_t is wider
        // than unsigned.
        const size_t n = (size_t)itemSize * itemCount;
        if (taken.size() + n > room) return 0;
        taken.append((const char*)source, n);
        return itemCount;
    }
    void seek(int, int) override {}
    int tell() override { return (int)taken.size(); }
    int size() override { return (int)taken.size(); }
    bool eof() override { return true; }
};

// Writes worlds to strings and reads them back. The post mesh is registered under its key before
// each test, so that records naming the key find it in every world that uses the same engine.
class WorldBodyTest : public TerrainScene {
protected:
    const FileKey meshKey = hashPackFile("Test", "/Meshes/post.msh");
    Render::Mesh* postMesh = nullptr;

    void SetUp() override {
        TerrainScene::SetUp();
        postMesh = mesh(meshKey);
    }

    std::string body(Scene::World& w) {
        return written([&](Stream& s) { EXPECT_TRUE(w.write(s)); });
    }
    // Reads into the cleared world; the output printed on the way is returned in *out.
    bool load(Scene::World& w, const std::string& bytes, uint32_t version = 4, std::string* out = nullptr) {
        // Reading adds to what the world holds, so it is emptied first and a world can be loaded
        // again and again.
        w.clear();
        auto in = reader(bytes);
        // Googletest allows one capture of stdout at a time. It is closed again before this
        // returns, and callers must not have one open.
        testing::internal::CaptureStdout();
        bool ok = w.read(*in, version);
        std::string printed = testing::internal::GetCapturedStdout();
        if (out) *out = printed;
        return ok;
    }
    Scene::TerrainSingleObject* single(Scene::TerrainTile* t, uint32_t id, Vector3D at) {
        const Vector3D angles(0, 0.5f, 0), scale(1, 2, 1);
        // The cast holds because this factory makes objects of just this type. The uneven scale
        // and the heading give the record values that would show if they were lost.
        return static_cast<Scene::TerrainSingleObject*>(t->createSingleObject(id, postMesh, &at, &angles, &scale).get());
    }
    // One of every kind of object, in two tiles, with control files whose
    // names hold spaces and dots, and terrain points.
    void furnish(Scene::World& w) {
        w.addControlFile("My Pack", "lines v1.2.ctl");
        w.addControlFile("Other", "a.ctl");
        // The second tile has a negative index, so the sign of the 16-bit fields is tested as
        // well.
        const int16_t first[2] = {0, 0}, second[2] = {-1, 2};
        Scene::TerrainTile* a = w.getTile(first);
        Scene::TerrainTile* b = w.getTile(second);
        a->addTerrainPoint({3.5f, 4.25f});
        a->addTerrainPoint({100, 1});

        Scene::TerrainSingleObject* carrier = single(a, w.newObjectId(), {10, 0, 10});
        TrackFrame start, end;
        start.position = Vector3D(10, 0, 10);
        end.position = Vector3D(10, 0, 40);
        const Scene::ObjectHandle owner = carrier->handle();
        auto* piece = new Scene::Track(&owner, Scene::Track::StraightChord, &start, &end, w.newTrackId());
        // A piece has to be entered twice: with its carrier, which owns it and writes it, and with
        // the world, which finds it by id.
        carrier->addTrack(piece);
        w.addTrack(piece);
        TrackPosition at = TrackPosition::fromParameter(piece, 0.25f, 1);
        const Vector3D offset(2, 0, 0), turn(0, 0, 0), scale(1, 1, 1);
        auto* signal = new Scene::TerrainTrackObject(w.newObjectId(), &w, a, postMesh, &at, &offset, &turn, &scale);
        // Built directly instead of by a factory, so it has to be put into the tile's list by hand
        // to be written and deleted with the tile.
        a->objects.push_back(signal);
        const Vector3D p1(1, 2, 3), p2(4, 5, 6);
        a->createJunction(w.newObjectId(), &p1, &p2, 1.5f, 2.5f, 3.5f);
        a->createCrossing(w.newObjectId(), &p1, &p2, 7.5f, 8.5f, 1);
        TrackFrame s0, s1;
        s0.position = Vector3D(-120, 0, 260);
        s1.position = Vector3D(-100, 0, 280);
        b->createSplineObject(w.newObjectId(), postMesh, Scene::Track::StraightChord, &s0, &s1);
        // Linked to an object of a later tile.
        Scene::TerrainSingleObject* linked = single(b, w.newObjectId(), {-60, 0, 300});
        carrier->linkedObject = linked->handle();
    }
};

TEST_F(WorldBodyTest, EmptyWorldIsEighteenBytes) {
    // Three different values, so that counters written or read in the wrong order show up.
    world->lastObjectId = 7;
    world->lastTrackId = 9;
    world->lastJointId = 3;
    // Three counters of 4 bytes, a 2-byte count of control files and a 4-byte count of tiles: 12 +
    // 2 + 4 = 18.
    const std::string expected = Bytes().u32(7).u32(9).u32(3).u16(0).u32(0).data;
    EXPECT_EQ(body(*world), expected);

    Scene::World other(engine.get(), nullptr);
    EXPECT_TRUE(load(other, expected));
    EXPECT_EQ(other.lastObjectId, 7u);
    EXPECT_EQ(other.lastTrackId, 9u);
    EXPECT_EQ(other.lastJointId, 3u);
    EXPECT_TRUE(other.tiles.empty());
}

TEST_F(WorldBodyTest, EveryObjectTypeRoundTrips) {
    testing::internal::CaptureStdout();
    furnish(*world);
    testing::internal::GetCapturedStdout();
    const std::string bytes = body(*world);

    Scene::World copy(engine.get(), nullptr);
    ASSERT_TRUE(load(copy, bytes));
    // Equal bytes do not prove that the types and links in memory are right, so the copy itself is
    // looked into below.
    EXPECT_EQ(body(copy), bytes) << "written back byte for byte";
    EXPECT_EQ(copy.lastObjectId, world->lastObjectId);
    EXPECT_EQ(copy.lastTrackId, world->lastTrackId);

    std::vector<std::pair<String, String>> files;
    for (const auto& entry : copy.controlFiles) files.emplace_back(entry.second->package, entry.second->fileName);
    ASSERT_EQ(files.size(), 2u);
    // The files are matched by package, so the order in which the world keeps them does not
    // matter.
    for (const auto& f : files) EXPECT_TRUE(f.first == "My Pack" ? f.second == "lines v1.2.ctl" : f.second == "a.ctl");

    ASSERT_EQ(copy.tiles.size(), 2u);
    // Tiles come back in the order they were written, and so do the objects in each tile.
    Scene::TerrainTile* a = copy.tiles.front();
    Scene::TerrainTile* b = copy.tiles.back();
    EXPECT_EQ(a->x, 0);
    EXPECT_EQ(b->x, -1);
    EXPECT_EQ(b->z, 2);
    ASSERT_EQ(a->terrainPoints.size(), 2u);
    EXPECT_EQ(a->terrainPoints[0].x, 3.5f);
    EXPECT_EQ(a->terrainPoints[1].z, 1.0f);
    std::vector<Scene::TerrainObject*> inA(a->objects.begin(), a->objects.end());
    std::vector<Scene::TerrainObject*> inB(b->objects.begin(), b->objects.end());
    ASSERT_EQ(inA.size(), 4u);
    ASSERT_EQ(inB.size(), 2u);
    EXPECT_NE(dynamic_cast<Scene::TerrainSingleObject*>(inA[0]), nullptr);
    auto* signal = dynamic_cast<Scene::TerrainTrackObject*>(inA[1]);
    ASSERT_NE(signal, nullptr);
    EXPECT_NE(dynamic_cast<Scene::TerrainSpecialJunction*>(inA[2]), nullptr);
    EXPECT_NE(dynamic_cast<Scene::TerrainSpecialCrossing*>(inA[3]), nullptr);
    EXPECT_NE(dynamic_cast<Scene::TerrainSplineObject*>(inB[0]), nullptr);
    // Being in the tile's list is not enough: each object must also be found by its id in the
    // copy.
    for (Scene::TerrainObject* o : inA) EXPECT_EQ(copy.findObject(o->id).get(), o);
    EXPECT_EQ(inA[0]->tile, a);
    EXPECT_EQ(inB[1]->tile, b);

    // Links by id reach objects read later, and the track object its piece.
    EXPECT_EQ(inA[0]->linkedObject.get(), inB[1]);
    ASSERT_EQ(inA[0]->ownTracks.size(), 1u);
    // The pointer must lead to the copy's own piece; the id is all that the record can carry.
    EXPECT_EQ(signal->trackPosition.track, inA[0]->ownTracks.front());
    EXPECT_EQ(copy.findTrack(inA[0]->ownTracks.front()->id), inA[0]->ownTracks.front());
}

TEST_F(WorldBodyTest, OldVersionsIgnoreAWordInsteadOfTerrainPoints) {
    const Vector3D at(5, 0, 5), none(0, 0, 0), one(1, 1, 1);
    // Made only to get its record and never put into a tile's list, so clearing the world does not
    // delete it.
    Scene::TerrainSingleObject sample(12, world.get(), tile(), postMesh, &at, &none, &one);
    const std::string record = saved(sample);  // type byte 1 and the record
    world->clear();

    // Version 3: x 2, z -1, ignored word 5, then a one-byte entry of type 0
    // and a single object whose id lies above the counters.
    const std::string v3 = Bytes().u32(1).u32(0).u32(0).u16(0).u32(1).u16(2).u16(0xFFFF).u32(5).u32(2).u8(0).add(record).data;
    std::string printed;
    ASSERT_TRUE(load(*world, v3, 3, &printed));
    EXPECT_EQ(printed, "Map body: 1 object entries of unknown type skipped\n");
    ASSERT_EQ(world->tiles.size(), 1u);
    Scene::TerrainTile* t = world->tiles.front();
    EXPECT_EQ(t->x, 2);
    EXPECT_EQ(t->z, -1);
    EXPECT_TRUE(t->terrainPoints.empty());
    ASSERT_EQ(t->objects.size(), 1u);
    EXPECT_EQ(t->objects.front()->id, 12u);
    // The file's counter says 1, but the record's id is 12. The counter has to rise to 12, or a
    // new object could be given an id already in use.
    EXPECT_EQ(world->lastObjectId, 12u) << "raised by the record";

    // Writing uses the new layout whatever version was read: the ignored word 5 becomes a point
    // count of 0, the skipped entry is gone and the object count drops from 2 to 1.
    const std::string v4 = Bytes().u32(12).u32(0).u32(0).u16(0).u32(1).u16(2).u16(0xFFFF).u32(0).u32(1).add(record).data;
    EXPECT_EQ(body(*world), v4);
}

TEST_F(WorldBodyTest, RepeatedTileRecordsShareOneTile) {
    const Vector3D at(5, 0, 5), none(0, 0, 0), one(1, 1, 1);
    Scene::TerrainSingleObject first(1, world.get(), tile(), postMesh, &at, &none, &one);
    Scene::TerrainSingleObject second(2, world.get(), tile(), postMesh, &at, &none, &one);
    const std::string r1 = saved(first), r2 = saved(second);
    world->clear();

    Bytes bytes;
    bytes.u32(0).u32(0).u32(0).u16(0).u32(2);
    // Both records name tile (0, 0). This one has one point and one object, the next two points
    // and one object.
    bytes.u16(0).u16(0).u32(1).f32(1).f32(2).u32(1).add(r1);
    bytes.u16(0).u16(0).u32(2).f32(3).f32(4).f32(5).f32(6).u32(1).add(r2);
    ASSERT_TRUE(load(*world, bytes.data));
    ASSERT_EQ(world->tiles.size(), 1u);
    Scene::TerrainTile* t = world->tiles.front();
    ASSERT_EQ(t->terrainPoints.size(), 2u) << "the second record's points replace the first's";
    EXPECT_EQ(t->terrainPoints[0].x, 3.0f);
    EXPECT_EQ(t->terrainPoints[1].z, 6.0f);
    // Objects add up across the records, unlike the points.
    ASSERT_EQ(t->objects.size(), 2u);
    EXPECT_EQ(t->objects.back()->id, 2u);
}

TEST_F(WorldBodyTest, BodyCutShortKeepsWhatWasReadAndStaysConsistent) {
    testing::internal::CaptureStdout();
    furnish(*world);
    testing::internal::GetCapturedStdout();
    const std::string bytes = body(*world);

    Scene::World partial(engine.get(), nullptr), again(engine.get(), nullptr);
    size_t lastObjects = 0;
    // Tries every length from nothing to one byte short of the whole body, so each load has to
    // fail, wherever the cut falls.
    for (size_t n = 0; n < bytes.size(); ++n) {
        SCOPED_TRACE(n);
        std::string printed;
        ASSERT_FALSE(load(partial, bytes.substr(0, n), 4, &printed));
        EXPECT_NE(printed.find("Map body damaged or cut short"), std::string::npos);
        size_t objects = 0;
        for (Scene::TerrainTile* t : partial.tiles) objects += t->objects.size();
        // An object counts only once its record is complete, so the number can stay or grow with
        // each byte, never fall.
        EXPECT_GE(objects, lastObjects) << "a longer body keeps at least as much";
        lastObjects = objects;
        // What was kept is whole: written and read again without a fault.
        const std::string kept = body(partial);
        EXPECT_TRUE(load(again, kept));
        EXPECT_EQ(body(again), kept);
    }
    // The furnished world has 4 + 2 = 6 objects. The longest cut lacks one byte of the last
    // record, and that object is dropped whole.
    EXPECT_EQ(lastObjects, 5u) << "all but the last object";
}

TEST_F(WorldBodyTest, TruncatedFileStopsAtItsEnd) {
    testing::internal::CaptureStdout();
    furnish(*world);
    testing::internal::GetCapturedStdout();
    const std::string bytes = body(*world);
    const std::string path = dir.path() + "/cut.map";
    {
        std::ofstream out(path, std::ios::binary);
        // The four bytes in front stand for a file header, so the body starts at offset 4. The
        // inner block closes the file, and so flushes it, before it is opened for reading. The 9
        // missing bytes fall in the last object's record.
        out << "HEAD" << bytes.substr(0, bytes.size() - 9);
    }
    FileStream file(path.c_str(), 1);
    // The body is read from the stream's current position, not from the start of the file.
    file.seek(4, 0);
    Scene::World partial(engine.get(), nullptr);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(partial.read(file, 4));
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Map body damaged or cut short"), std::string::npos);
    EXPECT_EQ(file.tell(), file.size()) << "the stream is left where reading stopped";
    // Both tiles stay, since the cut comes only after the second one was begun.
    EXPECT_EQ(partial.tiles.size(), 2u);

    // The whole body read from a file ends at the body's last byte.
    {
        std::ofstream out(path, std::ios::binary);
        out << bytes << "TAIL";
    }
    FileStream whole(path.c_str(), 1);
    Scene::World full(engine.get(), nullptr);
    EXPECT_TRUE(full.read(whole, 4));
    // The counts in the body decide where reading ends, so the four bytes behind it are left for
    // the next reader.
    EXPECT_EQ(whole.tell(), (int)bytes.size());
    EXPECT_EQ(body(full), bytes);
}

TEST_F(WorldBodyTest, DamagedCountsEndAtTheStreamsEnd) {
    struct Case {
        const char* name;
        std::string bytes;
        // Tiles left in the world after the failed load. A tile is made once its indices are read,
        // so it stays even if its points or objects break off.
        size_t tiles;
    };
    // The point count 0x20000000 times 8 bytes a point is 2 to the power of 32, which is 0 in 32
    // bits; a size check done in 32 bits would let it through. In the objects row the three type
    // bytes 0, 0 and 99 make no object, and the stream ends after them.
    const Case cases[] = {
        {"control files beyond the end", Bytes().u32(0).u32(0).u32(0).u16(0xFFFF).text("P").data, 0},
        {"tiles beyond the end", Bytes().u32(0).u32(0).u32(0).u16(0).u32(0xFFFFFFFFu).u16(0).u16(0).u32(0).u32(0).data, 1},
        {"objects beyond the end",
         Bytes().u32(0).u32(0).u32(0).u16(0).u32(1).u16(0).u16(0).u32(0).u32(0xFFFFFFFFu).u8(0).u8(0).u8(99).data, 1},
        {"terrain points beyond the end", Bytes().u32(0).u32(0).u32(0).u16(0).u32(1).u16(0).u16(0).u32(0x20000000u).data, 1},
        {"a record that breaks off", Bytes().u32(0).u32(0).u32(0).u16(0).u32(1).u16(4).u16(4).u32(0).u32(1).u8(1).baseRecord(3).data, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string printed;
        EXPECT_FALSE(load(*world, c.bytes, 4, &printed));
        EXPECT_NE(printed.find("Map body damaged or cut short"), std::string::npos);
        EXPECT_EQ(world->tiles.size(), c.tiles);
        // This holds for the last row too: its record starts as a single object but breaks off,
        // and no half-read object may stay in the list.
        for (Scene::TerrainTile* t : world->tiles) EXPECT_TRUE(t->objects.empty());
    }
}

TEST_F(WorldBodyTest, WriteReportsAStreamThatTakesTooLittle) {
    testing::internal::CaptureStdout();
    furnish(*world);
    testing::internal::GetCapturedStdout();
    const std::string bytes = body(*world);
    // Room for exactly the body: the writer may not need a byte more.
    ShortStream enough(bytes.size());
    EXPECT_TRUE(world->write(enough));
    EXPECT_EQ(enough.taken, bytes);
    // The cut is placed at the start, early on, in the middle and at the last byte. With one byte
    // missing only the final write fails, so a failure has to be noticed right up to the end, and
    // an earlier one must not be covered by later writes that fit.
    for (size_t room : {size_t(0), size_t(17), bytes.size() / 2, bytes.size() - 1}) {
        ShortStream full(room);
        EXPECT_FALSE(world->write(full)) << room;
    }
}

} // namespace
