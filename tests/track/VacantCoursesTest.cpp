// The courses of deleted track kept after a map's body: written for every
// vacant place that knows its deleted piece and read back into the places
// of the same joints; a damaged block is named with its file and keeps what
// was read before the damage; a map without such places gets no block.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "foundation/DataStream.h"
#include "scene/World.h"
#include "track/LaidOver.h"
#include "track/LineCuts.h"
#include "track/Track.h"
#include "track/TrackJoint.h"
#include "track/VacantCourses.h"

namespace {

std::shared_ptr<const Scene::Track> course(const Vector3D& to, const Vector3D& angles = Vector3D()) {
    TrackFrame a, b;
    b.position = to;
    b.angles = angles;
    return std::make_shared<Scene::Track>(nullptr, Scene::Track::Blend, &a, &b, 0);
}

// A world of joints 1 and 2: joint 1 keeps two vacant places, joint 2 one.
struct Joints {
    Scene::World world{nullptr, nullptr};
    Joints() {
        for (uint32_t id = 1; id <= 2; ++id) {
            auto* joint = new Scene::TrackJoint(id, 0);
            joint->branches.resize(id == 1 ? 2 : 1);
            world.addJoint(joint);
        }
    }
    ~Joints() {
        for (const auto& entry : world.joints) delete entry.second;
        world.joints.clear();
    }
    TrackBranch& place(uint32_t joint, size_t k) { return world.findJoint(joint)->branches[k]; }
};

std::string bytesOf(DataStream& out) {
    return out.buffer ? std::string(reinterpret_cast<char*>(out.buffer), size_t(out.size_)) : std::string();
}

std::string written(Joints& from) {
    DataStream out(true);
    out.mode = 3;
    Scene::writeVacantCourses(out, from.world);
    return bytesOf(out);
}

// Reads `bytes` into `into`; what was printed.
std::string read(Joints& into, std::string bytes, bool* whole) {
    DataStream in(reinterpret_cast<uint8_t*>(&bytes[0]), int(bytes.size()), false);
    testing::internal::CaptureStdout();
    *whole = Scene::readVacantCourses(in, into.world, "Sample::Line.map");
    return testing::internal::GetCapturedStdout();
}

TEST(VacantCourses, EachPlaceGetsBackItsDeletedPiecesCourse) {
    Joints saved;
    saved.place(1, 1).was = course(Vector3D(0, 0, 50));
    saved.place(2, 0).was = course(Vector3D(8, 0, 40), Vector3D(0, 0.2f, 0));
    const std::string bytes = written(saved);

    Joints loaded;
    bool whole = false;
    EXPECT_EQ(read(loaded, bytes, &whole), "");
    EXPECT_TRUE(whole);
    EXPECT_FALSE(loaded.place(1, 0).was);
    ASSERT_TRUE(loaded.place(1, 1).was && loaded.place(2, 0).was);
    EXPECT_TRUE(Scene::liesWhereItLay(*loaded.place(1, 1).was, *saved.place(1, 1).was));
    EXPECT_TRUE(Scene::liesWhereItLay(*loaded.place(2, 0).was, *saved.place(2, 0).was));
}

TEST(VacantCourses, AWorldWithoutThemWritesNothing) {
    Joints none;
    EXPECT_EQ(written(none), "");
    bool whole = false;
    EXPECT_EQ(read(none, "", &whole), "");
    EXPECT_TRUE(whole);
}

TEST(VacantCourses, ADamagedBlockIsNamedAndKeepsWhatCameBefore) {
    Joints saved;
    saved.place(1, 0).was = course(Vector3D(0, 0, 50));
    saved.place(2, 0).was = course(Vector3D(0, 0, 30));
    const std::string bytes = written(saved);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    Joints odd;
    odd.place(1, 0).was = course(Vector3D(nan, 0, 50));
    // The deleted courses' block after the places', its count far beyond
    // the courses after it.
    Joints withDeleted;
    withDeleted.place(1, 0).was = course(Vector3D(0, 0, 50));
    withDeleted.place(2, 0).was = course(Vector3D(0, 0, 30));
    withDeleted.world.deletedCourses = {course(Vector3D(0, 0, 40)), course(Vector3D(5, 0, 40))};
    const std::string both = written(withDeleted);
    const size_t deleted = both.find("DELC");
    ASSERT_NE(deleted, std::string::npos);
    const std::string huge("\xf0\xff\xff\xff", 4);
    const struct {
        const char* name;
        std::string bytes;
        bool whole;
        bool first, second;  // the places that get their course
        const char* said;    // what the printed line names
    } rows[] = {
        {"cut in the second entry", bytes.substr(0, bytes.size() - 3), false, true, false, "stream error 257"},
        {"another tag", "XXXX" + bytes.substr(4), false, false, false, "stream error 258"},
        {"a course that is no number", written(odd), true, false, false, ""},
        {"the places counted beyond the stream", bytes.substr(0, 8) + huge + bytes.substr(12), false, false, false,
         "a block counts 4294967280 courses, more than the 48 bytes after its count can hold"},
        {"the deleted courses counted beyond the stream",
         both.substr(0, deleted + 8) + huge + both.substr(deleted + 12), false, true, true,
         "a block counts 4294967280 courses, more than the 38 bytes after its count can hold"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Joints loaded;
        bool whole = true;
        const std::string printed = read(loaded, row.bytes, &whole);
        EXPECT_EQ(whole, row.whole);
        if (!row.whole) {
            EXPECT_NE(printed.find(std::string("Map Sample::Line.map: the courses of deleted track kept after its "
                                               "body are damaged (") +
                                   row.said + ")"),
                      std::string::npos)
                << printed;
        }
        EXPECT_EQ(bool(loaded.place(1, 0).was), row.first);
        EXPECT_EQ(bool(loaded.place(2, 0).was), row.second);
    }
}

// Of many long courses of deleted track, those no free end lies on (here
// all but one, passing a few metres beside the ends) are not kept; the one
// that meets a free end stays, and the cut it shows is named.
TEST(VacantCourses, OnlyTheDeletedCoursesAFreeEndLiesOnAreKept) {
    Joints saved;
    for (int i = 0; i < 200; ++i) {
        const float aside = float(1 + i % 50) * (i % 2 ? 1.0f : -1.0f);
        const float z = i % 4 < 2 ? 100.0f + std::fabs(aside) : -std::fabs(aside);
        TrackFrame a, b;
        a.position = Vector3D(-4500.0f + aside, 0, z);
        a.angles = Vector3D(0, 1.5707964f, 0);
        b.position = Vector3D(4500.0f + aside, 0, z);
        b.angles = a.angles;
        saved.world.deletedCourses.push_back(std::make_shared<Scene::Track>(nullptr, Scene::Track::Blend, &a, &b, 0));
    }
    TrackFrame end, on;
    end.position = Vector3D(0, 0, 100);
    on.position = Vector3D(0, 0, 300);
    saved.world.deletedCourses.push_back(std::make_shared<Scene::Track>(nullptr, Scene::Track::Blend, &end, &on, 0));
    const std::string bytes = written(saved);

    // A piece from 0, 0 to 0, 100 whose ends are free.
    Joints loaded;
    TrackFrame start;
    Scene::Track piece(nullptr, Scene::Track::Blend, &start, &end, 1);
    loaded.world.tracks[1] = &piece;
    bool whole = false;
    EXPECT_EQ(read(loaded, bytes, &whole), "");
    EXPECT_TRUE(whole);
    ASSERT_EQ(loaded.world.deletedCourses.size(), 1u);
    EXPECT_TRUE(Scene::liesWhereItLay(*loaded.world.deletedCourses[0], *saved.world.deletedCourses.back()));
    const std::vector<Scene::LineCut> cuts = Scene::lineCuts(loaded.world);
    ASSERT_EQ(cuts.size(), 1u);
    EXPECT_EQ(cuts[0].kind, Scene::LineCut::WhereTrackLay);
    EXPECT_LT((cuts[0].at - end.position).length(), 0.01f);
    loaded.world.tracks.clear();
}

// A course for a joint the map lacks, or a place that holds a piece, is
// passed over.
TEST(VacantCourses, CoursesForPlacesTheMapLacksArePassedOver) {
    Joints saved;
    saved.place(1, 1).was = course(Vector3D(0, 0, 50));
    const std::string bytes = written(saved);
    Scene::World other(nullptr, nullptr);
    auto* joint = new Scene::TrackJoint(1, 0);
    TrackFrame a, b;
    b.position = Vector3D(0, 0, 20);
    std::unique_ptr<Scene::Track> piece(new Scene::Track(nullptr, Scene::Track::Blend, &a, &b, 7));
    joint->branches.resize(1);
    joint->branches.push_back(TrackBranch(piece.get(), 7, 0));
    other.addJoint(joint);
    std::string copy = bytes;
    DataStream in(reinterpret_cast<uint8_t*>(&copy[0]), int(copy.size()), false);
    EXPECT_TRUE(Scene::readVacantCourses(in, other, "x.map"));
    EXPECT_FALSE(joint->branches[1].was);
    delete joint;
    other.joints.clear();
}

}  // namespace
