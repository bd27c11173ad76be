#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

#include "foundation/DataStream.h"
#include "track/Track.h"
#include "track/TrackJoint.h"

using Scene::Track;
using Scene::TrackJoint;

namespace {

const float kPi = 3.1415927f;

using Bytes = std::vector<uint8_t>;

Bytes written(TrackJoint& j) {
    DataStream out(true);
    j.write(out);
    return Bytes(out.buffer, out.buffer + out.size());
}

std::unique_ptr<Track> blend(Vector3D from, Vector3D to, Vector3D startAngles, Vector3D endAngles,
                             uint32_t id = 1) {
    TrackFrame s, e;
    s.position = from;
    s.angles = startAngles;
    e.position = to;
    e.angles = endAngles;
    return std::unique_ptr<Track>(new Track(nullptr, Track::Blend, &s, &e, id));
}

}  // namespace

TEST(TrackJointTest, RecordLayoutAndRoundTrip) {
    auto a = blend({0, 0, 0}, {0, 0, 10}, {}, {}, 31);
    auto b = blend({0, 0, 10}, {0, 0, 20}, {}, {}, 32);
    TrackJoint partner(8, 0);
    TrackJoint j(7, 0);
    j.addBranch(a.get(), 1);
    j.addBranch(b.get(), 0);
    j.selected = 1;
    j.partner = &partner;
    EXPECT_EQ(j.branches[0].trackId, 0u);  // editor branch: id taken when written

    Bytes bytes = written(j);
    const Bytes expected = {1, 8, 0, 0, 0, 7, 0, 0, 0, 2, 31, 0, 0, 0, 1, 32, 0, 0, 0, 0};
    EXPECT_EQ(bytes, expected);
    EXPECT_EQ(j.partnerId, 8u);

    DataStream in(bytes.data(), int(bytes.size()), false);
    std::unique_ptr<TrackJoint> copy(TrackJoint::read(in, 4));
    EXPECT_EQ(copy->id, 7u);
    EXPECT_EQ(copy->partnerId, 8u);
    EXPECT_EQ(copy->partner, nullptr);
    EXPECT_EQ(copy->selected, 1);
    ASSERT_EQ(copy->branches.size(), 2u);
    EXPECT_EQ(copy->branches[0].trackId, 31u);
    EXPECT_EQ(copy->branches[0].track, nullptr);
    EXPECT_EQ(copy->branches[1].end, 0);
    // No partner pointer: the refreshed partner id is 0.
    Bytes again = written(*copy);
    EXPECT_EQ(again.size(), 20u);
    EXPECT_EQ(again[1], 0);

    TrackJoint empty(3, 0);
    EXPECT_EQ(written(empty).size(), 10u);

    for (size_t cut : {size_t(0), size_t(9), size_t(12), bytes.size() - 1}) {
        DataStream truncated(bytes.data(), int(cut), false);
        EXPECT_THROW(TrackJoint::read(truncated, 4), StreamError) << cut;
    }
}

TEST(TrackJointTest, AddBranchSetsThePieceJoint) {
    auto t = blend({0, 0, 0}, {0, 0, 10}, {}, {});
    TrackJoint j(1, 0);
    j.addBranch(nullptr, 0);
    EXPECT_TRUE(j.branches.empty());
    j.addBranch(t.get(), 0);
    EXPECT_EQ(t->startJoint, &j);
    EXPECT_EQ(t->endJoint, nullptr);
    j.addBranch(t.get(), 1);
    EXPECT_EQ(t->endJoint, &j);
    TrackJoint k(2, 0);
    k.addBranch(t.get(), 5);
    EXPECT_EQ(k.branches.size(), 1u);
    EXPECT_EQ(t->startJoint, &j);
    EXPECT_EQ(t->endJoint, &j);
}

TEST(TrackJointTest, ResolveBindsIdsAndNamesWhatIsMissing) {
    auto known = blend({0, 0, 0}, {0, 0, 10}, {}, {}, 4);
    TrackJoint other(2, 1);
    std::map<uint32_t, TrackJoint*> joints{{2, &other}};
    std::map<uint32_t, Track*> tracks{{4, known.get()}};
    auto findJoint = [&](uint32_t id) -> TrackJoint* { return joints.count(id) ? joints[id] : nullptr; };
    auto findTrack = [&](uint32_t id) -> Track* { return tracks.count(id) ? tracks[id] : nullptr; };

    TrackJoint j(1, 2);
    j.branches = {TrackBranch{nullptr, 4, 0}, TrackBranch{nullptr, 99, 1}};
    testing::internal::CaptureStdout();
    j.resolve(findJoint, findTrack);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Cannot find track 99\n");
    EXPECT_EQ(j.partner, &other);
    EXPECT_EQ(other.partner, &j);  // a link is always two-way
    EXPECT_EQ(j.branches[0].track, known.get());
    EXPECT_EQ(known->startJoint, &j) << "a piece read before its joint is bound to it";
    EXPECT_EQ(j.branches[1].track, nullptr);

    TrackJoint lost(3, 55);
    lost.partner = &other;
    testing::internal::CaptureStdout();
    lost.resolve(findJoint, findTrack);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Cannot find joint 55\n");
    EXPECT_EQ(lost.partner, nullptr);

    TrackJoint none(5, 0);
    none.partner = &other;  // partner id 0 keeps the pointer
    none.resolve(findJoint, findTrack);
    EXPECT_EQ(none.partner, &other);
    none.partner = nullptr;
}

// A partner that names another joint (or none) is not bound: the link would
// be one way, and the joint would keep pointing at its partner after the
// partner is deleted.
TEST(TrackJointTest, ResolveBindsOnlyPartnersThatNameEachOther) {
    auto findTrack = [](uint32_t) -> Track* { return nullptr; };
    std::unique_ptr<TrackJoint> j0(new TrackJoint(1, 2)), j1(new TrackJoint(2, 99));
    std::map<uint32_t, TrackJoint*> joints{{1, j0.get()}, {2, j1.get()}};
    auto findJoint = [&](uint32_t id) -> TrackJoint* { return joints.count(id) ? joints[id] : nullptr; };
    testing::internal::CaptureStdout();
    for (auto& entry : joints) entry.second->resolve(findJoint, findTrack);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Joint 1 names joint 2, which does not name it back\nCannot find joint 99\n");
    EXPECT_EQ(j0->partner, nullptr);
    EXPECT_EQ(j1->partner, nullptr);
    j1.reset();
    j0.reset();  // no pointer to the deleted joint is left to read

    TrackJoint self(7, 7);
    joints = {{7, &self}};
    testing::internal::CaptureStdout();
    self.resolve(findJoint, findTrack);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(self.partner, nullptr);
}

TEST(TrackJointTest, PosePointsOutOfTheFirstPiece) {
    auto t = blend({0, 0, 0}, {0, 0, 10}, {0, 0.2f, 0}, {0, 0.3f, 0});
    TrackJoint atStart(1, 0), atEnd(2, 0), bare(3, 0);
    atStart.addBranch(t.get(), 0);
    atEnd.addBranch(t.get(), 1);
    Vector3D p, a;
    ASSERT_TRUE(atStart.pose(&p, &a));
    EXPECT_NEAR(a.y, 0.2f + kPi, 1e-6f);
    ASSERT_TRUE(atEnd.pose(&p, &a));
    EXPECT_NEAR(a.y, 0.3f, 1e-6f);
    EXPECT_FALSE(bare.pose(&p, &a));
    EXPECT_FALSE(bare.matches(p, a, true));
}

TEST(TrackJointTest, MatchesWithinTenCentimetresAndFifteenMilliradians) {
    // Joint at the end of a piece: (0, 0, 10), pitch 0.01, heading 0.
    auto t = blend({0, 0, 0}, {0, 0, 10}, {}, {0.01f, 0, 0});
    TrackJoint j(1, 0);
    j.addBranch(t.get(), 1);
    const Vector3D P(0, 0, 10);
    struct Case {
        Vector3D q, angles;
        bool outward, expected;
        const char* what;
    } cases[] = {
        {P, {0.01f, 0, 0}, true, true, "same pose"},
        {P, {-0.01f, 0, 0}, true, true, "pitch of opposite sign"},
        {P, {0.01f, 0, 2.5f}, true, true, "roll ignored"},
        {P + Vector3D(0.1f, 0, 0), {0.01f, 0, 0}, true, true, "0.1 m away"},
        {P + Vector3D(0.1001f, 0, 0), {0.01f, 0, 0}, true, false, "0.1001 m away"},
        {P, {0.01f, 6.2831855f - 0.01f, 0}, true, true, "heading wraps"},
        {P, {0.01f, 0.02f, 0}, true, false, "heading off"},
        {P, {0.02f, 0.01f, 0}, true, true, "combined 0.0141"},
        {P, {0.0215f, 0.01f, 0}, true, false, "combined 0.0153"},
        {P, {0.01f, kPi, 0}, false, true, "inward"},
        {P, {0.01f, 0, 0}, false, false, "outward pose against inward"},
    };
    for (const auto& c : cases) EXPECT_EQ(j.matches(c.q, c.angles, c.outward), c.expected) << c.what;
}

TEST(TrackJointTest, AutoConnectTakesTheFirstFacingJointByIdBothWays) {
    // Piece a ends at z = 10; pieces b and c both start there.
    auto a = blend({0, 0, 0}, {0, 0, 10}, {}, {}, 1);
    auto b = blend({0, 0, 10}, {0, 0, 20}, {}, {}, 2);
    auto c = blend({0, 0, 10}, {0, 0, 30}, {}, {}, 3);
    auto away = blend({0, 0, 10}, {0, 0, 0}, {0, kPi, 0}, {0, kPi, 0}, 4);
    TrackJoint ja(1, 0), jAway(2, 0), jc(3, 0), jb(4, 0);
    ja.addBranch(a.get(), 1);
    jAway.addBranch(away.get(), 0);  // at the same point, facing the same way as ja
    jc.addBranch(c.get(), 0);
    jb.addBranch(b.get(), 0);
    std::map<uint32_t, TrackJoint*> world{{1, &ja}, {2, &jAway}, {3, &jc}, {4, &jb}};
    ja.autoConnect(world);
    EXPECT_EQ(ja.partner, &jc);
    EXPECT_EQ(ja.partnerId, 3u);
    EXPECT_EQ(jc.partner, &ja);
    EXPECT_EQ(jc.partnerId, 1u);

    // A joint that has a partner is not taken from it: jb faces ja first
    // and jAway next; it takes the free one, and ja keeps jc.
    jb.autoConnect(world);
    EXPECT_EQ(jb.partner, &jAway);
    EXPECT_EQ(jAway.partner, &jb);
    EXPECT_EQ(ja.partner, &jc);
    EXPECT_EQ(jc.partner, &ja);

    // With every facing joint taken, nothing changes.
    TrackJoint late(6, 0);
    late.addBranch(b.get(), 0);
    world[6] = &late;
    late.autoConnect(world);
    EXPECT_EQ(late.partner, nullptr);
    EXPECT_EQ(late.partnerId, 0u);
    b->startJoint = &jb;

    auto lonely = blend({50, 0, 0}, {50, 0, 10}, {}, {}, 5);
    TrackJoint jl(5, 0);
    jl.addBranch(lonely.get(), 1);
    jl.autoConnect(world);
    EXPECT_EQ(jl.partner, nullptr);
    EXPECT_EQ(jl.partnerId, 0u);
}

TEST(TrackJointTest, DeletingAJointUnlinksItsPartner) {
    TrackJoint keep(1, 0);
    {
        TrackJoint gone(2, 0);
        keep.partner = &gone;
        keep.partnerId = 2;
        gone.partner = &keep;
        gone.partnerId = 1;
    }
    EXPECT_EQ(keep.partner, nullptr);
    EXPECT_EQ(keep.partnerId, 2u);
    EXPECT_EQ(written(keep)[1], 0);

    // A joint whose partner has moved on leaves the newer link alone.
    TrackJoint newer(3, 0);
    keep.partner = &newer;
    newer.partner = &keep;
    {
        TrackJoint stale(4, 0);
        stale.partner = &keep;
    }
    EXPECT_EQ(keep.partner, &newer);
}

// A deleted piece leaves a vacant place in a joint that keeps other
// branches: the others keep their places and the selection its branch, the
// pose comes from the first piece left, the record writes track id 0 and
// reads back vacant without a word, and a piece laid there takes the place.
TEST(TrackJointTest, AVacantPlaceKeepsTheOrderOfTheBranches) {
    auto straight = blend({0, 0, 10}, {0, 0, 20}, {}, {}, 31);
    auto diverging = blend({0, 0, 10}, {3, 0, 20}, {0, 0.3f, 0}, {0, 0.3f, 0}, 32);
    TrackJoint j(7, 0);
    j.addBranch(straight.get(), 0);
    j.addBranch(diverging.get(), 0);
    j.selected = 1;
    EXPECT_TRUE(j.vacateBranches([&](const TrackBranch& b) { return b.track == straight.get(); }));
    ASSERT_EQ(j.branches.size(), 2u);
    EXPECT_TRUE(j.branches[0].vacant());
    EXPECT_EQ(j.branches[1].track, diverging.get());
    EXPECT_EQ(j.selected, 1);
    EXPECT_TRUE(j.hasVacancy());
    Vector3D p, a;
    ASSERT_TRUE(j.pose(&p, &a));
    EXPECT_NEAR(a.y, 0.3f + kPi, 1e-6f) << "out of the first piece left";
    EXPECT_FALSE(j.vacateBranches([](const TrackBranch&) { return false; }));

    Bytes bytes = written(j);
    EXPECT_EQ(bytes, (Bytes{1, 0, 0, 0, 0, 7, 0, 0, 0, 2, 0, 0, 0, 0, 0, 32, 0, 0, 0, 0}));
    DataStream in(bytes.data(), int(bytes.size()), false);
    std::unique_ptr<TrackJoint> copy(TrackJoint::read(in, 4));
    testing::internal::CaptureStdout();
    copy->resolve([](uint32_t) -> TrackJoint* { return nullptr; },
                  [&](uint32_t id) -> Track* { return id == 32 ? diverging.get() : nullptr; });
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    ASSERT_EQ(copy->branches.size(), 2u);
    EXPECT_TRUE(copy->branches[0].vacant());
    copy.reset();

    ASSERT_TRUE(j.branches[0].was) << "the deleted piece's course is kept";
    EXPECT_EQ(j.branches[0].was->end.position, straight->end.position);
    auto relaid = blend({0, 0, 10}, {0, 0, 20}, {}, {}, 33);
    j.takeBranch(relaid.get(), 0, 0);
    EXPECT_EQ(j.branches[0].track, relaid.get());
    EXPECT_EQ(relaid->startJoint, &j);
    EXPECT_EQ(j.selected, 1);
    EXPECT_FALSE(j.hasVacancy());

    // Without a vacant place: in front (the selection moves with its
    // branch) or appended.
    auto third = blend({0, 0, 10}, {-3, 0, 20}, {}, {}, 34);
    j.takeBranch(third.get(), 0, 0);
    ASSERT_EQ(j.branches.size(), 3u);
    EXPECT_EQ(j.branches[0].track, third.get());
    EXPECT_EQ(j.selected, 2);
    EXPECT_EQ(j.branches[j.selected].track, diverging.get());

    // Every piece gone: only places are left, and no pose.
    EXPECT_TRUE(j.vacateBranches([](const TrackBranch&) { return true; }));
    EXPECT_EQ(j.branches.size(), 3u);
    EXPECT_FALSE(j.hasPiece());
    EXPECT_FALSE(j.pose(&p, &a));
}

// A joint that no state selects by place loses a deleted piece's branch:
// the selection stays with its branch, or goes to the first when its own
// went.
TEST(TrackJointTest, RemovedBranchesTakeTheSelectionAlong) {
    auto a = blend({0, 0, 10}, {0, 0, 20}, {}, {}, 41);
    auto b = blend({0, 0, 10}, {3, 0, 20}, {0, 0.3f, 0}, {0, 0.3f, 0}, 42);
    auto c = blend({0, 0, 10}, {-3, 0, 20}, {0, -0.3f, 0}, {0, -0.3f, 0}, 43);
    const struct {
        const char* name;
        const Track* gone;
        uint8_t selectedBefore;
        const Track* selectedAfter;
    } rows[] = {
        {"before the selection", a.get(), 2, c.get()},
        {"the selected one", b.get(), 1, a.get()},
        {"after the selection", c.get(), 1, b.get()},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TrackJoint j(7, 0);
        for (Track* t : {a.get(), b.get(), c.get()}) j.addBranch(t, 0);
        j.selected = row.selectedBefore;
        EXPECT_TRUE(j.removeBranches([&](const TrackBranch& branch) { return branch.track == row.gone; }));
        ASSERT_EQ(j.branches.size(), 2u);
        EXPECT_FALSE(j.hasVacancy());
        EXPECT_EQ(j.branches[j.selected].track, row.selectedAfter);
    }
}
