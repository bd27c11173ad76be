// Terrain objects: their map record (round trips, versions, switch links,
// carried track, broken records), state, activation, bed types, object
// links and destruction by the editor.
#include "TerrainFixtures.h"

#include "scene/SoundBase.h"
#include "scene/Sound3D.h"
#include "track/Track.h"
#include "track/TrackJoint.h"
#include "traffic/Control.h"
#include "traffic/Junction.h"
#include "SceneTestObjects.h"

using namespace terrainfix;
using Scene::ObjectHandle;

namespace {

// A straight piece of the given id along +z, as its map record (the layout
// of map version 3 and later).
std::string trackRecord(uint32_t id) {
    TrackFrame a, b;
    b.position = Vector3D(0, 0, 20);
    // The piece is written without an owner. A carried piece gets its owner from the object that
    // reads it, as ReadingSetsTheFieldsAndRegistersTheCarriedTrack checks through getOwner().
    ObjectHandle noOwner;
    Scene::Track track(&noOwner, 6, &a, &b, id);
    return written([&](Stream& s) { track.write(s); });
}

// A joint record with branches onto the given track ids.
std::string jointRecord(uint32_t id, std::vector<uint32_t> trackIds) {
    // The id is followed by a one-byte branch count, so at most 255 track ids fit. Each branch
    // then takes five bytes, a u32 track id and a zero byte. jointRecord(3, {4}) is 1 + 4 + 4 + 1
    // + 5 = 15 bytes long.
    Bytes b;
    b.u8(0).u32(0).u32(id).u8((uint8_t)trackIds.size());
    for (uint32_t t : trackIds) b.u32(t).u8(0);
    return b.data;
}

// Adds record helpers to the shared scene. GoogleTest builds a new fixture for each test, so ids
// such as 4, 5 and 6 can be reused from one test to the next without meeting in the same world.
class TerrainObjectTest : public TerrainScene {
protected:
    const FileKey meshKey = hashPackFile("Test", "/Meshes/post.msh");

    // Fields 2 to 5 of a terrain-object record.
    Bytes head(uint32_t id, FileKey key, uint8_t state, uint8_t dummy) {
        // The head is 29 bytes: 19 from baseRecord, 8 for the key and one each for state and
        // dummy. The tests append the rest in file order: switch link, counted joints, counted
        // tracks, then from version 2 on a u32 linked id and a u64.
        Bytes b;
        b.baseRecord(id).u64(key).u8(state).u8(dummy);
        return b;
    }
    // Builds the object from the bytes on tile (0, 0). The caller owns the result, and the stream
    // is gone once this returns. The optional consumed receives the stream position after
    // construction, which shows whether the constructor stopped exactly at the end of its own
    // record.
    std::unique_ptr<CountingObject> read(const std::string& bytes, uint32_t version, size_t* consumed = nullptr) {
        auto in = reader(bytes);
        std::unique_ptr<CountingObject> object(new CountingObject(*in, version, world.get(), tile()));
        if (consumed) *consumed = (size_t)in->tell();
        return object;
    }
    // Takes the first system in the world, so a test should call it while no other is attached.
    // The fixture writes no lines.ctl, and the tests create the junctions they need themselves.
    std::shared_ptr<Control> attachSystem() {
        world->addControlFile("Test", "lines.ctl");
        return world->controls().at(0);
    }
    bool onUpdateList(Scene::BaseObject* object) {
        for (const ObjectHandle& h : world->updateList)
            if (h.get() == object) return true;
        return false;
    }
};

TEST_F(TerrainObjectTest, RecordsRoundTripByteForByte) {
    // The mesh has to be in the engine's cache before any record is read. The pack has no
    // /Meshes/post.msh, and an object whose mesh does not load saves key 0, which would break the
    // byte comparison.
    mesh(meshKey);
    struct Case {
        const char* name;
        std::string record;
    };
    // The 255 stands for no switch link. In the second case the joints name tracks 4 and 9 before
    // those tracks come up in the record, so the ids have to survive until the pieces are read.
    // The dummy byte stays at 0 or 1 because a larger value would not come back unchanged.
    const Case cases[] = {
        {"no link, no track", head(5, meshKey, 2, 1).u8(255).u16(0).u16(0).u32(0).u64(0).data},
        {"joints and tracks",
         head(6, meshKey, 0, 0)
             .u8(255)
             .u16(2)
             .add(jointRecord(3, {4}))
             .add(jointRecord(8, {4, 9}))
             .u16(2)
             .add(trackRecord(4))
             .add(trackRecord(9))
             .u32(0)
             .u64(0)
             .data},
        {"no mesh", head(7, 0, 1, 0).u8(255).u16(0).u16(0).u32(0).u64(0).data},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        size_t consumed = 0;
        // Version 4 is needed because trackRecord produces the layout of version 3 and later.
        auto object = read(c.record, 4, &consumed);
        EXPECT_EQ(consumed, c.record.size());
        EXPECT_EQ(saved(*object), c.record);
    }
}

TEST_F(TerrainObjectTest, ReadingSetsTheFieldsAndRegistersTheCarriedTrack) {
    Render::Mesh* m = mesh(meshKey);
    std::string record = head(6, meshKey, 3, 7)
                             .u8(255)
                             .u16(1)
                             .add(jointRecord(3, {4}))
                             .u16(1)
                             .add(trackRecord(4))
                             .u32(12)
                             .u64(0)
                             .data;
    auto object = read(record, 4);
    EXPECT_EQ(object->mesh, m);
    EXPECT_EQ(object->meshKey(), meshKey);
    EXPECT_EQ(object->state, 3);
    EXPECT_EQ(object->dummy, 1) << "any non-zero byte reads as 1";
    EXPECT_EQ(object->junction, nullptr);
    // The 255 in the record is not copied into linkMode on reading. Only a later save without a
    // link sets the field to 255, as the end of SwitchLinks shows.
    EXPECT_EQ(object->linkMode, 0);
    EXPECT_EQ(object->linkedId, 12u);
    EXPECT_EQ(object->activationCount, 0);
    ASSERT_EQ(object->ownTracks.size(), 1u);
    ASSERT_EQ(object->ownJoints.size(), 1u);
    EXPECT_EQ(world->findTrack(4), object->ownTracks.front());
    EXPECT_EQ(world->findJoint(3), object->ownJoints.front());
    EXPECT_EQ(object->ownTracks.front()->getOwner().get(), object.get());
    EXPECT_EQ(world->findObject(6).get(), object.get());
    EXPECT_FALSE(onUpdateList(object.get()));

    // The carried pieces go with their object: track 4 and joint 3 can no longer be looked up in
    // the world. Looking up id 6 still returns a handle, but a dead one.
    object.reset();
    EXPECT_EQ(world->findTrack(4), nullptr);
    EXPECT_EQ(world->findJoint(3), nullptr);
    EXPECT_FALSE(world->findObject(6).isAlive());
}

// Versions 0 and 1 end after the tracks; the writer always writes the
// layout of version 2.
TEST_F(TerrainObjectTest, OldRecordsEndAfterTheTracks) {
    std::string record = head(5, 0, 0, 0).u8(255).u16(0).u16(0).data;
    for (uint32_t version : {0u, 1u}) {
        size_t consumed = 0;
        // The trailing text plays the part of data that a derived class would read next. With
        // these versions the constructor must leave it unread, so consumed equals the length of
        // the record alone.
        auto object = read(record + "subclass", version, &consumed);
        EXPECT_EQ(consumed, record.size());
        EXPECT_EQ(object->linkedId, 0u);
        // Saving adds the fields the old layout lacks: 4 bytes of linked id and 8 bytes for the
        // u64, all zero.
        EXPECT_EQ(saved(*object), record + std::string(12, '\0'));
    }
}

TEST_F(TerrainObjectTest, SwitchLinks) {
    struct Case {
        const char* name;
        bool system;       // a traffic-control system is attached
        uint8_t mode;
        const char* junctionName;
        bool found;        // the junction is linked
        bool updated;      // the object joined the update list
        std::string savedLink;
    };
    const Case cases[] = {
        {"known switch, inverted", true, 1, "W1", true, true, Bytes().u8(1).text("W1").data},
        {"known switch, direct", true, 0, "W1", true, true, Bytes().u8(0).text("W1").data},
        // Kept by its name and written back as it was read.
        {"unknown switch", true, 1, "W9", false, true, Bytes().u8(1).text("W9").data},
        {"no system", false, 1, "W1", false, false, Bytes().u8(1).text("W1").data},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Systems attached by earlier cases have to go, or the "no system" case would find one. It
        // also keeps attachSystem's at(0) on the system of the current case.
        world->clear();
        TrafficControl::Junction* w1 = nullptr;
        std::shared_ptr<Control> system;
        if (c.system) {
            system = attachSystem();
            w1 = new TrafficControl::Junction(system.get(), "W1");
        }
        std::string before = head(5, 0, 0, 0).data, after = Bytes().u16(0).u16(0).u32(0).u64(0).data;
        auto object = read(before + Bytes().u8(c.mode).text(c.junctionName).data + after, 2);
        EXPECT_EQ(object->junction, c.found ? w1 : nullptr);
        EXPECT_EQ(object->junctionName, c.junctionName);
        EXPECT_EQ(object->linkMode, c.mode);
        // Joining the update list depends on a system being attached, not on the switch being
        // found: "W9" joins without a junction, while "W1" without a system does not.
        EXPECT_EQ(onUpdateList(object.get()), c.updated);
        EXPECT_EQ(saved(*object), before + c.savedLink + after);
    }
    // No link at all: 255, and no name.
    std::string before = head(5, 0, 0, 0).data, after = Bytes().u16(0).u16(0).u32(0).u64(0).data;
    auto unlinked = read(before + Bytes().u8(255).data + after, 2);
    EXPECT_TRUE(unlinked->junctionName.empty());
    EXPECT_EQ(saved(*unlinked), before + Bytes().u8(255).data + after);
    EXPECT_EQ(unlinked->linkMode, 255) << "saving without a link marks no link";
}

// A system detached and attached again: the switch link goes back to its
// name, which the map keeps, and binds again to the switch of that name.
TEST_F(TerrainObjectTest, SwitchLinkKeptByNameWhileItsSystemIsAway) {
    auto system = attachSystem();
    auto* w1 = new TrafficControl::Junction(system.get(), "W1");
    std::string before = head(5, 0, 0, 0).data, after = Bytes().u16(0).u16(0).u32(0).u64(0).data;
    const std::string record = before + Bytes().u8(1).text("W1").data + after;
    auto object = read(record, 2);
    ASSERT_EQ(object->junction, w1);
    EXPECT_EQ(object->unbindControl(nullptr), 0) << "bound into another system";
    // The result tells which links were released, and it is 0 when the given system holds none of
    // them. The junction and system pointers are cleared, but name and mode stay, so saving still
    // gives the same bytes.
    EXPECT_EQ(object->unbindControl(system.get()), Scene::TerrainObject::BoundSwitch);
    EXPECT_EQ(object->junction, nullptr);
    EXPECT_EQ(object->junctionSystem, nullptr);
    EXPECT_EQ(saved(*object), record) << "the same bytes as bound";
    // Only the object was unbound; the system is still attached to the world, so the lookup by
    // name finds W1 again.
    object->bindControl();
    EXPECT_EQ(object->junction, w1);
    EXPECT_EQ(object->junctionSystem, system);
    EXPECT_EQ(saved(*object), record);
    // Linking to null drops the name as well, unlike unbindControl, so there is nothing left to
    // bind again later.
    object->linkJunction(nullptr, 0);
    EXPECT_FALSE(object->hasJunctionLink());
}

TEST_F(TerrainObjectTest, LinkJunctionJoinsTheUpdateListOnce) {
    auto system = attachSystem();
    auto* junction = new TrafficControl::Junction(system.get(), "W2");
    std::unique_ptr<CountingObject> object(new CountingObject(world->newObjectId(), world.get(), tile()));
    object->linkJunction(junction, 1);
    // Repeating the same link must not add a second entry, so the list size below stays 1.
    object->linkJunction(junction, 1);
    EXPECT_EQ(object->junction, junction);
    EXPECT_EQ(object->linkMode, 1);
    EXPECT_EQ(world->updateList.size(), 1u);
    EXPECT_EQ(object->junctionSystem, system);
}

// A record cut anywhere ends in StreamError, with nothing left registered
// but the dead id entry.
TEST_F(TerrainObjectTest, TruncatedRecordsLeaveNothingBehind) {
    mesh(meshKey);
    auto system = attachSystem();
    new TrafficControl::Junction(system.get(), "W1");
    std::string record = head(6, meshKey, 0, 0)
                             .u8(0)
                             .text("W1")
                             .u16(1)
                             .add(jointRecord(3, {4}))
                             .u16(1)
                             .add(trackRecord(4))
                             .u32(0)
                             .u64(0)
                             .data;
    // Runs over every proper prefix, from the empty record to one byte short. The full length is
    // left out because that record is complete and would not throw.
    for (size_t n = 0; n < record.size(); ++n) {
        SCOPED_TRACE(n);
        auto in = reader(record.substr(0, n));
        // When a constructor throws, the destructor of that same class does not run. Pieces
        // already registered with the world therefore have to be removed on the way out, wherever
        // the cut falls. Handles may remain in the update list and the id map, but only dead ones.
        EXPECT_THROW(CountingObject(*in, 4, world.get(), tile()), StreamError);
        EXPECT_TRUE(world->tracks.empty());
        EXPECT_TRUE(world->joints.empty());
        for (const ObjectHandle& h : world->updateList) EXPECT_FALSE(h.isAlive());
        for (const auto& entry : world->objects) EXPECT_FALSE(entry.second.isAlive());
    }
    // Huge counts with nothing behind them.
    for (const std::string& bad : {head(6, 0, 0, 0).u8(255).u16(65535).data,
                                   head(6, 0, 0, 0).u8(255).u16(0).u16(65535).data}) {
        // The first record claims 65535 joints, the second no joints and 65535 tracks. Both must
        // fail as a read past the end.
        auto in = reader(bad);
        EXPECT_THROW(CountingObject(*in, 2, world.get(), tile()), StreamError);
    }
}

TEST_F(TerrainObjectTest, MeshKeyThatDoesNotLoadLeavesNoMesh) {
    FileKey missing = hashPackFile("Test", "/Meshes/none.msh");
    std::string record = head(5, missing, 0, 0).u8(255).u16(0).u16(0).u32(0).u64(0).data;
    // The message is printed while the object is being constructed, so capturing has to start
    // before the read.
    testing::internal::CaptureStdout();
    auto object = read(record, 2);
    std::string output = testing::internal::GetCapturedStdout();
    EXPECT_NE(output.find("Mesh not found"), std::string::npos);
    EXPECT_EQ(object->mesh, nullptr);
    EXPECT_TRUE(object->sounds.empty());
    // The key that failed to load is not kept: the saved head holds 0 in its place.
    EXPECT_EQ(saved(*object), head(5, 0, 0, 0).u8(255).u16(0).u16(0).u32(0).u64(0).data);
}

TEST_F(TerrainObjectTest, StateSwitchesStateSubMeshesAndJointsWithEnoughBranches) {
    CountingObject object(0, world.get(), tile());
    // Sub-mesh 1, with flags 3, follows the state. Sub-mesh 2, with flags 0, keeps its own
    // variant, and starting it at 1 makes an unwanted change to 2 visible.
    object.subMeshSelection(1).flags = 3;
    object.subMeshSelection(2).flags = 0;
    object.subMeshSelection(2).variant = 1;
    auto* twoWay = new Scene::TrackJoint(1, 0);
    twoWay->branches.resize(2);
    auto* threeWay = new Scene::TrackJoint(2, 0);
    threeWay->branches.resize(3);
    object.addJoint(twoWay);
    object.addJoint(threeWay);

    // State 2 needs a branch with index 2. The joint with two branches has only 0 and 1 and keeps
    // its selection of 0, while the joint with three switches to 2. State 1 below fits both.
    object.setState(2);
    EXPECT_EQ(object.state, 2);
    EXPECT_EQ(object.subMeshSelection(1).variant, 2);
    EXPECT_EQ(object.subMeshSelection(2).variant, 1);
    EXPECT_EQ(twoWay->selected, 0);
    EXPECT_EQ(threeWay->selected, 2);
    object.setState(1);
    EXPECT_EQ(twoWay->selected, 1);
    EXPECT_EQ(threeWay->selected, 1);
}

TEST_F(TerrainObjectTest, ActivationCountsAndDrivesTheActivationSounds) {
    Render::Mesh* m = mesh(meshKey);
    // The sounds must be set before the object exists, since its constructor builds one entry per
    // mesh sound. The entry for the file that fails to load stays with a null sound, so the
    // indexes still match and activate has to cope with it.
    m->sounds = {soundRecord(1, soundKey, 50), soundRecord(0, soundKey, 50),
                 soundRecord(1, hashPackFile("Test", "/Sounds/none.wav"), 50)};
    CountingObject object(0, world.get(), tile(), m);
    ASSERT_EQ(object.sounds.size(), 3u);
    Sound::Sound3D* activated = object.sounds[0].sound;
    Sound::Sound3D* fromBuild = object.sounds[1].sound;
    ASSERT_NE(activated, nullptr);
    ASSERT_NE(fromBuild, nullptr);
    EXPECT_EQ(object.sounds[2].sound, nullptr) << "a sound file that cannot be loaded";
    EXPECT_EQ(activated->playRequest, Sound::SoundBase::Silent) << "nothing plays at construction";

    // Passing false counts up and true counts down: 0, 1, 2, then 1. The mode 1 sound keeps
    // looping as long as the count is above zero, and the mode 0 sound is not touched.
    object.activate(false, 0);
    object.activate(false, 0);
    object.activate(true, 0);
    EXPECT_EQ(object.activationCount, 1);
    EXPECT_EQ(activated->playRequest, Sound::SoundBase::PlayLooping);
    EXPECT_EQ(fromBuild->playRequest, Sound::SoundBase::Silent);
    object.activate(true, 0);
    EXPECT_EQ(object.activationCount, 0);
    EXPECT_EQ(activated->playRequest, Sound::SoundBase::Silent);
    // One deactivation too many leaves the count at 0. If it went to -1, the next activation would
    // only bring it back to 0.
    object.activate(true, 0);
    EXPECT_EQ(object.activationCount, 0);
}

TEST_F(TerrainObjectTest, BedTypeOfTheCarriedTrack) {
    CountingObject bare(0, world.get(), tile());
    // Without a carried track the name is empty, and cycling must simply do nothing.
    EXPECT_EQ(bare.bedTypeName(), "");
    bare.cycleBedType();

    CountingObject object(0, world.get(), tile());
    TrackFrame a, b;
    b.position = Vector3D(0, 0, 10);
    ObjectHandle self = object.handle();
    object.addTrack(new Scene::Track(&self, 6, &a, &b, 1));
    object.addTrack(new Scene::Track(&self, 6, &a, &b, 2));
    const struct {
        uint8_t bed;
        const char* name;
        uint8_t next;
    } cases[] = {{0, "Ballast", 1}, {1, "Concrete", 2}, {2, "Steel", 0}, {7, "", 0}};
    for (const auto& c : cases) {
        object.ownTracks.front()->bedType = c.bed;
        // The second piece starts at a different type to show that the first one decides. With the
        // first at 2, both end at 0; cycling the second by itself would have given 2. A type
        // outside the known three, such as 7, has no name and cycles to 0.
        object.ownTracks.back()->bedType = 1;
        EXPECT_EQ(object.bedTypeName(), c.name);
        object.cycleBedType();
        EXPECT_EQ(object.ownTracks.front()->bedType, c.next);
        EXPECT_EQ(object.ownTracks.back()->bedType, c.next);
    }
}

TEST_F(TerrainObjectTest, LinkedObjectsResolveToTerrainObjectsOnly) {
    auto* target = new CountingObject(20, world.get(), tile());
    tile()->objects.push_back(target);
    // Id 21 belongs to a live object that is not a terrain object, so the lookup finds it but the
    // link must stay empty. Id 22 belongs to nothing, and 0 means no link.
    std::unique_ptr<PlainObject> plain(new PlainObject(21, world.get()));
    const struct {
        uint32_t id;
        bool linked;
    } cases[] = {{20, true}, {21, false}, {22, false}, {0, false}};
    for (const auto& c : cases) {
        CountingObject object(0, world.get(), tile());
        object.linkedId = c.id;
        object.resolveLinks();
        EXPECT_EQ(object.linkedObject.get() != nullptr, c.linked) << c.id;
    }

    // The link is written while the object lives and 0 once it is gone.
    CountingObject object(0, world.get(), tile());
    object.linkedId = 20;
    object.resolveLinks();
    auto linkedIdOf = [](const std::string& record) {
        uint32_t id;
        // The linked id is the u32 before the final u64, so it starts 12 bytes from the end of the
        // record.
        std::memcpy(&id, record.data() + record.size() - 12, 4);
        return id;
    };
    EXPECT_EQ(linkedIdOf(saved(object)), 20u);
    target->destroy();
    EXPECT_EQ(linkedIdOf(saved(object)), 0u);
    // Saving also resets the field itself once the target is gone, so the old id is not resolved
    // again later.
    EXPECT_EQ(object.linkedId, 0u);
}

TEST_F(TerrainObjectTest, DestroyTakesTheObjectsOnItsTrackAlong) {
    Scene::TerrainTile* home = tile(0, 0);
    Scene::TerrainTile* other = tile(1, 0);
    auto* carrier = new CountingObject(world->newObjectId(), world.get(), home);
    home->objects.push_back(carrier);
    TrackFrame a, b;
    b.position = Vector3D(0, 0, 10);
    ObjectHandle self = carrier->handle();
    auto* track = new Scene::Track(&self, 6, &a, &b, world->newTrackId());
    // The two calls do different jobs: the first gives the piece to its carrier, the second
    // registers it with the world so that it can be found by id.
    carrier->addTrack(track);
    world->addTrack(track);

    auto* standing = new CountingObject(world->newObjectId(), world.get(), other);
    other->objects.push_back(standing);
    auto* gone = new CountingObject(world->newObjectId(), world.get(), other);
    other->objects.push_back(gone);
    // The dead entry comes before the live one, so destruction must carry on past it to reach
    // standing.
    track->objects.push_back(gone->handle());
    gone->destroy();  // a dead entry stays in the piece's list and is skipped
    track->objects.push_back(standing->handle());
    auto* bystander = new CountingObject(world->newObjectId(), world.get(), other);
    other->objects.push_back(bystander);

    // The handles are taken first because the raw pointers must not be used after destroy().
    ObjectHandle carrierHandle = carrier->handle(), standingHandle = standing->handle();
    carrier->destroy();
    EXPECT_FALSE(carrierHandle.isAlive());
    EXPECT_FALSE(standingHandle.isAlive());
    EXPECT_TRUE(home->objects.empty());
    // Both objects stood on another tile than the carrier, so each had to be removed from its own
    // tile's list. The bystander shares that tile but is not on the track, and stays.
    EXPECT_EQ(other->objects, std::list<Scene::TerrainObject*>{bystander});
    EXPECT_TRUE(world->tracks.empty());
}

} // namespace
