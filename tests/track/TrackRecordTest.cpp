/*
 * Checks the binary record of a Track by writing pieces into memory, comparing sizes and single
 * bytes, and reading them back through the constructor that takes a stream and a map version. That
 * constructor turns stored joint ids into pointers through a map of joints or a World. The later
 * tests cover what a piece holds on to besides its record: the owner's group id and the references
 * counted in handle blocks, which must balance once pieces and handles are gone.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "foundation/DataStream.h"
#include "scene/ObjectHandle.h"
#include "track/Track.h"
#include "track/TrackJoint.h"

using Scene::Track;
using Scene::TrackJoint;

namespace {

using Bytes = std::vector<uint8_t>;

// Runs the writer on a fresh stream and copies the bytes out before the stream goes out of scope.
template <typename Writer>
Bytes written(Writer write) {
    DataStream out(true);
    write(out);
    return Bytes(out.buffer, out.buffer + out.size());
}

// A stream over a copy of the bytes.
struct Input {
    // Must stay declared before stream: members are initialised in this order, and the stream is
    // built on the data of this copy.
    Bytes bytes;
    DataStream stream;
    explicit Input(const Bytes& b) : bytes(b), stream(bytes.data(), int(bytes.size()), false) {}
};

// Frame whose set fields are given by the flag bits.
TrackFrame frameWith(unsigned flags, float seed) {
    // Fields whose bit is clear keep their default, which the record leaves out. The seed makes
    // the start and end frames differ.
    TrackFrame f;
    if (flags & 1) f.position = Vector3D(seed, 2 * seed, 3 * seed);
    if (flags & 2) f.angles = Vector3D(0.01f * seed, 0.2f, -0.03f);
    if (flags & 4) f.extra = Vector3D(1, 0.5f, 2);
    if (flags & 8) f.wireHeight = 5.5f;
    return f;
}

size_t frameBytes(unsigned flags) {
    // One flag byte, 12 bytes for each vector and 4 for the wire height, so flags 15 give 41
    // bytes.
    return 1 + ((flags & 1) ? 12 : 0) + ((flags & 2) ? 12 : 0) + ((flags & 4) ? 12 : 0) + ((flags & 8) ? 4 : 0);
}

}  // namespace

TEST(TrackRecordTest, EveryFrameFlagCombinationRoundTrips) {
    TrackJoint a(11, 0), b(12, 0);
    std::map<uint32_t, TrackJoint*> joints{{11, &a}, {12, &b}};
    for (unsigned sf = 0; sf < 16; ++sf) {
        // The end frame gets the opposite flags, so both ends go through all 16 combinations. Each
        // record is then 4 + 1 + 42 + 18 = 65 bytes.
        unsigned ef = 15 - sf;
        Track original(nullptr, Track::Auto, nullptr, nullptr, 42);
        original.setFrames(Track::Auto, frameWith(sf, 1.0f), frameWith(ef, 7.0f));
        original.thirdRailSide = 2;
        original.bedType = 1;
        original.verticalCurveRadius = 1500.0f;
        original.startJoint = &a;
        original.endJoint = &b;
        Bytes bytes = written([&](Stream& s) { original.write(s); });
        ASSERT_EQ(bytes.size(), 4 + 1 + frameBytes(sf) + frameBytes(ef) + 4 + 1 + 1 + 4 + 8) << sf;
        // The start frame's flag byte follows the 4-byte id and the type byte.
        EXPECT_EQ(bytes[5], sf);

        Input in(bytes);
        Track copy(in.stream, 4, nullptr, joints);
        EXPECT_EQ(in.stream.tell(), int(bytes.size()));
        EXPECT_EQ(copy.id, 42u);
        EXPECT_EQ(copy.type, Track::Auto);
        EXPECT_EQ(copy.startJoint, &a);
        EXPECT_EQ(copy.endJoint, &b);
        EXPECT_EQ(copy.thirdRailSide, 2);
        EXPECT_EQ(copy.bedType, 1);
        EXPECT_EQ(copy.verticalCurveRadius, 1500.0f);
        EXPECT_EQ(copy.start.extra, original.start.extra);
        EXPECT_EQ(copy.end.wireHeight, original.end.wireHeight);
        EXPECT_EQ(copy.length, original.length);
        // Writing the copy again also catches differences in fields that are not compared one by
        // one above.
        EXPECT_EQ(written([&](Stream& s) { copy.write(s); }), bytes) << sf;
    }
}

TEST(TrackRecordTest, DefaultFramesAreSingleZeroBytes) {
    Track t(nullptr, Track::StraightChord, nullptr, nullptr, 3);
    Bytes bytes = written([&](Stream& s) { t.write(s); });
    // Id 4, type 1, two flag bytes, length 4, two single bytes, radius 4 and two joint ids of 4
    // each.
    ASSERT_EQ(bytes.size(), 25u);
    EXPECT_EQ(bytes[5], 0);
    EXPECT_EQ(bytes[6], 0);

    // A wire height alone writes flag 8 and one float.
    TrackFrame wire;
    wire.wireHeight = 4.0f;
    t.setFrames(Track::StraightChord, wire, TrackFrame());
    bytes = written([&](Stream& s) { t.write(s); });
    ASSERT_EQ(bytes.size(), 29u);
    EXPECT_EQ(bytes[5], 8);
    float h;
    // The float lies at an odd place in the byte array, so it is copied out and not read through a
    // cast pointer.
    std::memcpy(&h, &bytes[6], 4);
    EXPECT_EQ(h, 4.0f);

    // Everything set: the largest record.
    t.setFrames(Track::StraightChord, frameWith(15, 1), frameWith(15, 2));
    // 4 + 1 + 41 + 41 + 18 bytes.
    EXPECT_EQ(written([&](Stream& s) { t.write(s); }).size(), 105u);

    // A NaN component counts as different from the default.
    TrackFrame odd;
    odd.extra.y = NAN;
    t.setFrames(Track::StraightChord, odd, TrackFrame());
    EXPECT_EQ(written([&](Stream& s) { t.write(s); })[5], 4);
}

TEST(TrackRecordTest, OldMapsHaveNoVerticalCurveRadius) {
    TrackJoint a(5, 0), b(6, 0);
    std::map<uint32_t, TrackJoint*> joints{{5, &a}, {6, &b}};
    Track t(nullptr, Track::Blend, nullptr, nullptr, 9);
    t.startJoint = &a;
    t.endJoint = &b;
    Bytes v4 = written([&](Stream& s) { t.write(s); });
    Bytes v2 = v4;
    // With two one-byte frames the length takes bytes 7 to 10 and the two single bytes 11 and 12,
    // which puts the radius at 13 to 16.
    v2.erase(v2.begin() + 13, v2.begin() + 17);  // drop the radius
    for (uint32_t version : {1u, 2u}) {
        Input in(v2);
        Track copy(in.stream, version, nullptr, joints);
        EXPECT_EQ(copy.startJoint, &a);
        EXPECT_EQ(copy.endJoint, &b);
        EXPECT_EQ(copy.verticalCurveRadius, 0.0f);
        EXPECT_TRUE(in.stream.eof());
        // Writing uses the current layout whatever version was read, so the radius comes back as
        // 0.
        EXPECT_EQ(written([&](Stream& s) { copy.write(s); }), v4);
    }
}

TEST(TrackRecordTest, ReadingRecomputesLengthAndReportsTruncation) {
    TrackFrame e;
    e.position = Vector3D(0, 0, 30);
    Track t(nullptr, Track::StraightChord, nullptr, &e, 1);
    Bytes bytes = written([&](Stream& s) { t.write(s); });
    float bogus = 999.0f;
    // The start frame takes 1 byte here and the end frame 13, its flags and a position, so the
    // length begins at byte 19.
    std::memcpy(&bytes[4 + 1 + 1 + 13], &bogus, 4);  // the stored length
    {
        Input in(bytes);
        // The cast selects the constructor that takes a World instead of a map of joints.
        Track copy(in.stream, 4, nullptr, static_cast<Scene::World*>(nullptr));
        EXPECT_EQ(copy.length, 30.0f);
        EXPECT_EQ(copy.startJoint, nullptr);
    }
    // Cuts before the id, inside it, inside the end frame's position and one byte short of the
    // whole record.
    for (size_t cut : {size_t(0), size_t(3), size_t(10), bytes.size() - 1}) {
        Input in(Bytes(bytes.begin(), bytes.begin() + cut));
        EXPECT_THROW(Track(in.stream, 4, nullptr, static_cast<Scene::World*>(nullptr)), StreamError) << cut;
    }
}

TEST(TrackRecordTest, OwnerGroupNeedsLiveOwnerAndJointsWithABranch) {
    Scene::HandleBlock* block = new Scene::HandleBlock;
    block->id = 77;
    block->count = 1;  // the object's own reference
    Scene::ObjectHandle owner(nullptr, block);
    Track other(nullptr, Track::StraightChord, nullptr, nullptr, 100);

    TrackJoint withBranch(1, 0), bare(2, 0);
    withBranch.addBranch(&other, 0);
    std::map<uint32_t, TrackJoint*> joints{{1, &withBranch}, {2, &bare}};
    struct Case {
        uint32_t startId, endId;
        bool alive;
        uint32_t expected;
    } cases[] = {
        {1, 2, true, 77}, {2, 1, true, 77}, {2, 2, true, 0}, {1, 0, true, 0}, {0, 1, true, 0}, {1, 2, false, 0},
    };
    // The group is taken only if the owner is alive, both joints are found and at least one of
    // them has a branch. The rows with 77 show that either joint may supply the branch.
    for (const auto& c : cases) {
        Track t(nullptr, Track::StraightChord, nullptr, nullptr, 5);
        // count is asked first because operator[] would add a null entry for id 0 to the map that
        // the reader uses below.
        t.startJoint = joints.count(c.startId) ? joints[c.startId] : nullptr;
        t.endJoint = joints.count(c.endId) ? joints[c.endId] : nullptr;
        Bytes bytes = written([&](Stream& s) { t.write(s); });
        // Set before the piece is read, since the reader looks at the owner's state at that
        // moment.
        block->alive = c.alive ? 1 : 0;
        Input in(bytes);
        Track copy(in.stream, 4, &owner, joints);
        EXPECT_EQ(copy.ownerGroupId, c.expected) << c.startId << "," << c.endId << "," << c.alive;
        // The handle is kept even when no group was taken.
        EXPECT_EQ(copy.owner.block, block);
    }
    Track fromFrames(&owner, Track::StraightChord, nullptr, nullptr, 6);
    EXPECT_EQ(fromFrames.ownerGroupId, 0u);
    // The copies made in the loop are gone by now and have given back their references.
    EXPECT_EQ(block->count, 3);  // object, the handle here, the piece
    Scene::ObjectHandle::release(block);
}

TEST(TrackRecordTest, VehicleListRemovesEveryEntryOfAnObject) {
    Scene::HandleBlock* one = new Scene::HandleBlock;
    Scene::HandleBlock* two = new Scene::HandleBlock;
    one->count = two->count = 1;
    {
        // The inner scope ends the handles and the piece before the final counts are checked.
        Scene::ObjectHandle a(nullptr, one), b(nullptr, two);
        Track t(nullptr, Track::StraightChord, nullptr, nullptr, 1);
        t.addVehicle(a);
        t.addVehicle(b);
        t.addVehicle(a);
        // The block's own reference, the handle a and two entries in the list. Removing a drops
        // both entries at once and leaves 2.
        EXPECT_EQ(one->count, 4);
        t.removeVehicle(a);
        ASSERT_EQ(t.vehicleParts.size(), 1u);
        EXPECT_EQ(t.vehicleParts[0].block, two);
        EXPECT_EQ(one->count, 2);
        t.removeVehicle(a);
        EXPECT_EQ(t.vehicleParts.size(), 1u);
    }
    EXPECT_EQ(one->count, 1);
    EXPECT_EQ(two->count, 1);
    Scene::ObjectHandle::release(one);
    Scene::ObjectHandle::release(two);
}
