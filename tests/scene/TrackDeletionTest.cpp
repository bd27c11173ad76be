// Deleting a track-carrying object as the route editor deletes it: the network
// that stays holds no pointer to what went, saves, loads without a message
// and comes back the same. Joints are laid out as the sample line lays them
// (a piece's carrier owns the joints on both sides of its end) and as the
// track tool lays them (each carrier owns the joints at its own ends).
#include "TerrainFixtures.h"

#include <map>
#include <set>
#include <sstream>

#include "scene/TerrainSingleObject.h"
#include "track/TerrainTrackObject.h"
#include "track/Track.h"
#include "track/TrackDelete.h"
#include "track/TrackJoint.h"
#include "track/TrackPosition.h"

using namespace terrainfix;

namespace {

class TrackDeletionTest : public TerrainScene {
protected:
    Render::Mesh* bed = nullptr;
    // Names in the network's text: pieces a, b, c... and joints 1, 2, 3...
    // in the order they were made; ids are the world's.
    std::map<uint32_t, std::string> trackNames, jointNames;

    void SetUp() override {
        TerrainScene::SetUp();
        bed = mesh(hashPackFile("Test", "/Meshes/bed.msh"));
    }

    // A piece from a to b carried by a bed of its own.
    Scene::Track* piece(Vector3D a, Vector3D b) {
        const Vector3D angles(0, 0, 0), scale(1, 1, 1);
        auto* carrier = static_cast<Scene::TerrainSingleObject*>(
            tile()->createSingleObject(world->newObjectId(), bed, &a, &angles, &scale).get());
        TrackFrame start, end;
        start.position = a;
        end.position = b;
        start.angles.y = end.angles.y = std::atan2(b.x - a.x, b.z - a.z);
        const Scene::ObjectHandle owner = carrier->handle();
        auto* track = new Scene::Track(&owner, Scene::Track::StraightChord, &start, &end, world->newTrackId());
        carrier->addTrack(track);
        world->addTrack(track);
        trackNames[track->id] = std::string(1, char('a' + trackNames.size()));
        return track;
    }
    static Scene::TerrainObject* carrier(Scene::Track* t) {
        return dynamic_cast<Scene::TerrainObject*>(t->owner.get());
    }
    // Two partnered joints, both owned by `owner`.
    void pair(Scene::TerrainObject* owner, std::vector<std::pair<Scene::Track*, uint8_t>> sideA,
              std::vector<std::pair<Scene::Track*, uint8_t>> sideB) {
        auto* a = new Scene::TrackJoint(world->newJointId(), 0);
        auto* b = new Scene::TrackJoint(world->newJointId(), 0);
        for (const auto& e : sideA) a->addBranch(e.first, e.second);
        for (const auto& e : sideB) b->addBranch(e.first, e.second);
        a->link(b);
        for (Scene::TrackJoint* j : {a, b}) {
            owner->addJoint(j);
            world->addJoint(j);
            jointNames[j->id] = std::to_string(jointNames.size() + 1);
        }
    }
    // One joint at the end of each piece, each owned by its piece's carrier.
    void join(Scene::Track* a, uint8_t endA, Scene::Track* b, uint8_t endB) {
        auto* ja = new Scene::TrackJoint(world->newJointId(), 0);
        auto* jb = new Scene::TrackJoint(world->newJointId(), 0);
        ja->addBranch(a, endA);
        jb->addBranch(b, endB);
        ja->link(jb);
        carrier(a)->addJoint(ja);
        carrier(b)->addJoint(jb);
        for (Scene::TrackJoint* j : {ja, jb}) {
            world->addJoint(j);
            jointNames[j->id] = std::to_string(jointNames.size() + 1);
        }
    }

    // The network as text, one line per piece and per joint, by id. Every
    // pointer is followed, so a freed one shows under the sanitizers.
    std::string network(Scene::World& w) {
        auto track = [&](const Scene::Track* t) { return t ? trackNames[t->id] : std::string("-"); };
        auto joint = [&](const Scene::TrackJoint* j) { return j ? jointNames[j->id] : std::string("-"); };
        std::ostringstream out;
        for (const auto& entry : w.tracks) {
            const Scene::Track* t = entry.second;
            out << "track " << track(t) << " joints " << joint(t->startJoint) << " " << joint(t->endJoint) << "\n";
        }
        for (const auto& entry : w.joints) {
            const Scene::TrackJoint* j = entry.second;
            out << "joint " << joint(j) << " partner " << joint(j->partner) << " selected " << int(j->selected)
                << " branches";
            for (const TrackBranch& b : j->branches) out << " " << track(b.track) << "/" << int(b.end);
            out << "\n";
        }
        return out.str();
    }
    // What must hold for the network that stays: every pointer names a
    // registered piece or joint, partners name each other, a piece's joint
    // has a branch on that end of the piece, every joint has a branch (a
    // vacant place or one on a piece) and one carrier.
    void expectSound(Scene::World& w) {
        std::map<Scene::TrackJoint*, int> carried;
        for (Scene::TerrainTile* t : w.tiles)
            for (Scene::TerrainObject* object : t->objects)
                for (Scene::TrackJoint* j : object->ownJoints) carried[j]++;
        std::set<Scene::TrackJoint*> joints;
        std::set<Scene::Track*> tracks;
        for (const auto& entry : w.joints) joints.insert(entry.second);
        for (const auto& entry : w.tracks) tracks.insert(entry.second);
        for (Scene::Track* t : tracks)
            for (uint8_t end = 0; end < 2; ++end) {
                Scene::TrackJoint* j = end ? t->endJoint : t->startJoint;
                if (!j) continue;
                ASSERT_TRUE(joints.count(j)) << "track " << t->id << " end " << int(end);
                bool named = false;
                for (const TrackBranch& b : j->branches) named |= b.track == t && b.end == end;
                EXPECT_TRUE(named) << "track " << t->id << " end " << int(end) << " joint " << j->id;
            }
        for (Scene::TrackJoint* j : joints) {
            EXPECT_EQ(carried[j], 1) << "joint " << j->id;
            EXPECT_FALSE(j->branches.empty()) << "joint " << j->id;
            for (const TrackBranch& b : j->branches)
                EXPECT_TRUE(b.vacant() || tracks.count(b.track)) << "joint " << j->id;
            if (j->partner) {
                ASSERT_TRUE(joints.count(j->partner)) << "joint " << j->id;
                EXPECT_EQ(j->partner->partner, j) << "joint " << j->id;
            }
        }
    }
    // Saved, loaded into a fresh world: nothing printed, the same network.
    void expectRoundTrip() {
        const std::string before = network(*world);
        const std::string body = written([&](Stream& s) { EXPECT_TRUE(world->write(s)); });
        Scene::World fresh(engine.get(), nullptr);
        auto in = reader(body);
        testing::internal::CaptureStdout();
        EXPECT_TRUE(fresh.read(*in, 4));
        fresh.resolveJoints();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_EQ(network(fresh), before);
        expectSound(fresh);
        fresh.clear();
    }
};

// a - b - c in a row, joined as the sample line joins them, with a turnout
// at the end of c owned by c's carrier, whose state selects its branch: d
// goes straight on, e branches off and is selected. Each row deletes
// carriers. Pieces 1 to 5 are a to e; joints 1 and 2 sit between a and b
// (owned by a's carrier), 3 and 4 between b and c, 5 and 6 at the turnout.
// Without states (a joint no state selects by place) the turnout's joint
// loses the branches that go instead of keeping their places, but for the
// place it leads into while another piece stays.
TEST_F(TrackDeletionTest, DeletingACarrierLeavesASoundNetworkThatRoundTrips) {
    const std::string a = "track a joints - 1\n", b = "track b joints 2 3\n", c = "track c joints 4 5\n",
                      d = "track d joints 6 -\n", e = "track e joints 6 -\n";
    const std::string j1 = "joint 1 partner 2 selected 0 branches a/1\n",
                      j2 = "joint 2 partner 1 selected 0 branches b/0\n",
                      j3 = "joint 3 partner 4 selected 0 branches b/1\n",
                      j4 = "joint 4 partner 3 selected 0 branches c/0\n",
                      j5 = "joint 5 partner 6 selected 0 branches c/1\n",
                      j6 = "joint 6 partner 5 selected 1 branches d/0 e/0\n";
    const struct {
        const char* name;
        const char* deleted;
        std::string left;  // the network after the deletion
        bool states = true;
    } rows[] = {
        // b's joints on both sides go, except c's start, which c's carrier
        // takes; a and c end there.
        {"middle piece", "b",
         a + c + d + e + "joint 1 partner - selected 0 branches a/1\n" + "joint 4 partner - selected 0 branches c/0\n" +
             j5 + j6},
        // b's start joint stays with b's carrier.
        {"first piece", "a", b + c + d + e + "joint 2 partner - selected 0 branches b/0\n" + j3 + j4 + j5 + j6},
        // d's carrier takes the turnout with both branches and its selection.
        {"piece carrying the turnout", "c",
         a + b + d + e + j1 + j2 + "joint 3 partner - selected 0 branches b/1\n" +
             "joint 6 partner - selected 1 branches d/0 e/0\n"},
        // The turnout keeps e in its place, and its selection; d's place
        // stays, for a piece laid there again.
        {"straight on beyond the turnout", "d",
         a + b + c + e + j1 + j2 + j3 + j4 + j5 + "joint 6 partner 5 selected 1 branches -/0 e/0\n"},
        // Selected, e's place leads nowhere now.
        {"branch off the turnout", "e",
         a + b + c + d + j1 + j2 + j3 + j4 + j5 + "joint 6 partner 5 selected 1 branches d/0 -/0\n"},
        // Both legs gone: the places stay while the partner joins c.
        {"both legs", "de", a + b + "track c joints 4 5\n" + j1 + j2 + j3 + j4 + j5 + "joint 6 partner 5 selected 1 branches -/0 -/0\n"},
        // Without states no junction throws the turnout, which leads where
        // it led, onto e: d goes, e is its only branch.
        {"straight on, no states", "d",
         a + b + c + e + j1 + j2 + j3 + j4 + j5 + "joint 6 partner 5 selected 0 branches e/0\n", false},
        // e goes: its place stays, selected, so that a train stops there
        // rather than turn onto d, until a piece is laid again where e lay.
        {"branch off, no states", "e",
         a + b + c + d + j1 + j2 + j3 + j4 + j5 + "joint 6 partner 5 selected 1 branches d/0 -/0\n", false},
        // Both legs gone: the joint goes, c ends there.
        {"both legs, no states", "de",
         a + b + "track c joints 4 5\n" + j1 + j2 + j3 + j4 + "joint 5 partner - selected 0 branches c/1\n", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        world->clear();
        trackNames.clear();
        jointNames.clear();
        Scene::Track* pieces[] = {piece({0, 0, 0}, {0, 0, 20}), piece({0, 0, 20}, {0, 0, 40}),
                                  piece({0, 0, 40}, {0, 0, 60}), piece({0, 0, 60}, {0, 0, 80}),
                                  piece({0, 0, 60}, {3, 0, 80})};
        pair(carrier(pieces[0]), {{pieces[0], 1}}, {{pieces[1], 0}});
        pair(carrier(pieces[1]), {{pieces[1], 1}}, {{pieces[2], 0}});
        pair(carrier(pieces[2]), {{pieces[2], 1}}, {{pieces[3], 0}, {pieces[4], 0}});
        carrier(pieces[2])->hasStateSubMesh = row.states;
        carrier(pieces[2])->setState(1);
        ASSERT_EQ(network(*world), a + b + c + d + e + j1 + j2 + j3 + j4 + j5 + j6);
        for (const char* name = row.deleted; *name; ++name)
            Scene::deleteWithTrack(*world, {carrier(pieces[*name - 'a'])->handle()});
        EXPECT_EQ(network(*world), row.left);
        expectSound(*world);
        expectRoundTrip();
    }
    world->clear();
}

// The track tool's layout: each carrier owns the joints at its own ends,
// partnered across. A track object stands on the middle piece and goes
// with it; the pieces beside it end there.
TEST_F(TrackDeletionTest, TrackLaidByTheToolAndWhatStandsOnIt) {
    Scene::Track* a = piece({0, 0, 0}, {0, 0, 20});
    Scene::Track* b = piece({0, 0, 20}, {0, 0, 40});
    Scene::Track* c = piece({0, 0, 40}, {0, 0, 60});
    join(a, 1, b, 0);
    join(b, 1, c, 0);
    TrackPosition at = TrackPosition::fromParameter(b, 0.5f, 1);
    const Vector3D offset(2, 0, 0), turn(0, 0, 0), scale(1, 1, 1);
    const Scene::ObjectHandle onB = tile()->createTrackObject(world->newObjectId(), bed, &at, &offset, &turn, &scale);
    ASSERT_EQ(b->objects.size(), 1u);

    carrier(b)->destroy();
    EXPECT_FALSE(onB.isAlive());
    EXPECT_EQ(network(*world),
              "track a joints - 1\ntrack c joints 4 -\n"
              "joint 1 partner - selected 0 branches a/1\njoint 4 partner - selected 0 branches c/0\n");
    expectSound(*world);
    expectRoundTrip();
}

} // namespace
