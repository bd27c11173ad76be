/*
 * Checks how an object on a track is placed, edited, saved, triggered and tied to traffic control,
 * without a render engine. Tests build a TrackObjectScene, set kind, variables or triggers, then
 * drive the object by hand through update, onPassed or activate and read back its counters and
 * variables. Records go out through bytesOf and come in through load or reader, so single bytes
 * can be compared or damaged. A track link is restored in two steps, the constructor and then
 * resolveLinks, while control links depend on the system attached to the world. An object must
 * leave the tile's list before a test deletes it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <stdexcept>
#include <string>

#include "TrackObjectScene.h"
#include "foundation/DataStream.h"
#include "foundation/XMLNode.h"
#include "scene/AnimationPlayer.h"
#include "scene/MeshTree.h"
#include "traffic/Block.h"
#include "traffic/BlockElement.h"
#include "traffic/Control.h"
#include "traffic/Crossing.h"
#include "traffic/Platform.h"
#include "traffic/TrainRecord.h"
#include "traffic/Signal.h"
#include "traffic/SignalState.h"

using Scene::TerrainTrackObject;
using Scene::Track;
namespace Kinds = Scene::TrackObjectKinds;

namespace {

// Runs a writer on a fresh stream and returns its output. The string is built with an explicit
// length, so zero bytes inside a record survive and two records can be compared with ==.
std::string bytesOf(const std::function<void(Stream&)>& write) {
    DataStream out(true);
    out.mode = 3;
    write(out);
    return std::string((const char*)out.buffer, (size_t)out.size());
}

std::unique_ptr<DataStream> reader(const std::string& bytes) {
    // The bytes go into a heap buffer of their own because callers pass temporaries, such as a
    // substr, that are gone before the stream is read. The extra byte keeps the allocation
    // non-empty for an empty string.
    uint8_t* copy = new uint8_t[bytes.size() + 1];
    std::memcpy(copy, bytes.data(), bytes.size());
    return std::unique_ptr<DataStream>(new DataStream(copy, (int)bytes.size(), true));
}

// Reads back what save wrote, as the world body reader does.
TerrainTrackObject* load(TrackObjectScene& s, const std::string& bytes, uint32_t version = 2) {
    auto in = reader(bytes);
    // save puts a leading byte 3 in front that the constructor does not read, so it is taken off
    // here. The eof check below then proves that the constructor consumes exactly what save wrote.
    EXPECT_EQ(in->readValue<uint8_t>(), 3);
    auto* o = new TerrainTrackObject(*in, version, s.world.get(), s.tile);
    s.tile->objects.push_back(o);
    EXPECT_TRUE(in->eof());
    return o;
}

void expectMatrixNear(const Matrix4x4& a, const Matrix4x4& b) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(a.m[r][c], b.m[r][c], 1e-4f) << r << "," << c;
}

bool onUpdateList(TrackObjectScene& s, Scene::BaseObject* o) {
    // The update list holds handles, so the object is found by comparing the address behind each
    // of them.
    for (const auto& h : s.world->updateList)
        if (h.get() == o) return true;
    return false;
}

// A straight piece with a constant roll.
Track* cantedPiece(TrackObjectScene& s, float roll) {
    // Both end frames get the same roll, so the cant is the same at any parameter; the piece runs
    // 50 along z. The network keeps it for the length of the test.
    TrackFrame a, b;
    b.position = Vector3D(0, 0, 50);
    a.angles.z = b.angles.z = roll;
    auto* t = new Track(nullptr, Track::Curve, &a, &b, 7);
    s.net.tracks.emplace_back(t);
    return t;
}

}  // namespace

TEST(TrackObjectTest, PlacementMatrix) {
    Vector3D point(1, 2, 3), angles(0.1f, 0.7f, 0.05f), offset(0.5f, 0.25f, -2), rotation(0.2f, 0.3f, 0.4f),
        scale(1.5f, 2, 0.5f);
    Matrix4x4 cant = TerrainTrackObject::placement(point, angles, offset, rotation, scale, true);
    // Row 3 is the offset turned by the track's angles, roll first, then pitch, then heading, plus
    // the track point. Here (0.5, 0.25, -2) turns into about (-0.8919, 0.4730, -1.8147), and
    // adding (1, 2, 3) gives the expected values.
    EXPECT_NEAR(cant.m[3][0], 0.1081f, 1e-4f);
    EXPECT_NEAR(cant.m[3][1], 2.4730f, 1e-4f);
    EXPECT_NEAR(cant.m[3][2], 1.1853f, 1e-4f);
    // Row 0 has length 1.5, the x scale: scaling comes before the rotations, so it stretches the
    // mesh along its own axes.
    EXPECT_NEAR(cant.m[0][0], 0.8630f, 1e-4f);
    EXPECT_NEAR(cant.m[0][1], 0.6659f, 1e-4f);
    EXPECT_NEAR(cant.m[0][2], -1.0304f, 1e-4f);
    // Upright drops just the track's roll of 0.05; pitch and heading still act. The height becomes
    // 2 + 0.25 cos 0.1 + 2 sin 0.1 = 2.4484 instead of 2.4730.
    Matrix4x4 upright = TerrainTrackObject::placement(point, angles, offset, rotation, scale, false);
    EXPECT_NEAR(upright.m[3][0], 0.1165f, 1e-4f);
    EXPECT_NEAR(upright.m[3][1], 2.4484f, 1e-4f);
    EXPECT_NEAR(upright.m[3][2], 1.1749f, 1e-4f);
    // No offsets: the track's own pose.
    expectMatrixNear(TerrainTrackObject::placement(point, angles, Vector3D(), Vector3D(), Vector3D(1, 1, 1), true),
                     Matrix4x4::rotation(angles) * Matrix4x4::translation(point));
}

TEST(TrackObjectTest, PlacementOnTheTrackAndEditing) {
    TrackObjectScene s;
    Track* t = cantedPiece(s, 0.05f);
    Vector3D point, angles;
    t->getPose(0.5f, &point, &angles);
    ASSERT_NEAR(angles.z, 0.05f, 1e-6f);
    TerrainTrackObject* o = s.object(t, 0.5f, 1, Kinds::Signal);
    Vector3D offset(0.5f, 0.25f, -2), rotation(0.0f, 0.3f, 0.1f);
    o->setOffset(&offset, &rotation);
    // While the object follows the cant, the rolls add up: 0.05 from the track and 0.1 of its own.
    EXPECT_NEAR(o->getWorldRotation().z, 0.15f, 1e-6f);
    Matrix4x4 before = o->worldMatrix;
    Vector3D position = o->getWorldPosition();
    // getWorldPosition must agree with the position stored when the matrix was last built; the
    // same is checked again after the cant is switched off.
    EXPECT_NEAR((position - o->worldPosition).length(), 0.0f, 1e-5f);

    o->setOffset(&offset, &rotation);  // same values: same matrix
    EXPECT_TRUE(o->worldMatrix == before);
    // Reversing changes the direction on the track but must not move the object, so the matrix is
    // compared exactly and not within a tolerance.
    o->reverseDirection();
    EXPECT_EQ(o->trackPosition.direction, -1);
    EXPECT_TRUE(o->worldMatrix == before);
    o->reverseDirection();
    EXPECT_EQ(o->trackPosition.direction, 1);

    o->toggleFollowCant();
    EXPECT_EQ(o->followCant, 0);
    EXPECT_NEAR(o->getWorldRotation().z, 0.1f, 1e-6f);
    EXPECT_NEAR(o->getWorldRotation().y, 0.3f, 1e-6f);
    // With the cant the sideways offset is 0.5 cos 0.05 - 0.25 sin 0.05, about 0.487; upright it
    // is the full 0.5.
    EXPECT_NE(o->worldPosition.x, position.x);  // upright: the offset no longer leans
    EXPECT_NEAR((o->getWorldPosition() - o->worldPosition).length(), 0.0f, 1e-5f);
    o->toggleFollowCant();
    expectMatrixNear(o->worldMatrix, before);
}

TEST(TrackObjectTest, KindRegistration) {
    TrackObjectScene s;
    Track* t = s.net.straight(20);
    TerrainTrackObject* o = s.object(t, 0.5f, 1, 0);
    EXPECT_EQ(s.world->kindSet.size(), 0u);
    EXPECT_FALSE(onUpdateList(s, o));
    // Setting the same kind twice must leave a single entry in the world's set.
    o->setKind(Kinds::SwitchIndicator);
    o->setKind(Kinds::SwitchIndicator);
    EXPECT_EQ(s.world->kindSet.size(), 1u);
    EXPECT_TRUE(onUpdateList(s, o));
    // Changing back to kind 0 leaves the entry in place; it is the destructor that takes it out.
    o->setKind(0);
    EXPECT_EQ(s.world->kindSet.size(), 1u);
    // Gone with its object even after kind 0.
    s.tile->objects.remove(o);
    delete o;
    EXPECT_EQ(s.world->kindSet.size(), 0u);
    o = s.object(t, 0.5f, 1, Kinds::SwitchIndicator);
    // A kind outside the table is kept and saved, and changes nothing else.
    TerrainTrackObject* odd = s.object(t, 0.5f, 1, 200);
    EXPECT_FALSE(onUpdateList(s, odd));
    std::string record = bytesOf([&](Stream& out) { odd->writeRecord(out); });
    uint16_t kind;
    // The kind is the first two bytes of the record. They are copied out with memcpy because the
    // string's data need not be aligned for a uint16_t.
    std::memcpy(&kind, record.data(), 2);
    EXPECT_EQ(kind, 200);
    // The destructor leaves the set.
    s.tile->objects.remove(odd);
    delete odd;
    // The entry that remains belongs to the second switch indicator, which is still on the tile.
    EXPECT_EQ(s.world->kindSet.size(), 1u);
}

TEST(TrackObjectTest, RecordRoundTrip) {
    TrackObjectScene s;
    Track* t = s.net.straight(40);
    // The record names the piece by id alone, so the world must know the piece for resolveLinks to
    // find it again.
    s.world->addTrack(t);
    TerrainTrackObject* o = s.object(t, 0.25f, -1, Kinds::PointMarker);
    Vector3D offset(1, 2, 3), rotation(0.1f, 3.0f, 0.2f);
    o->setOffset(&offset, &rotation);
    o->scale = Vector3D(2, 3, 4);
    o->toggleFollowCant();
    o->reserved = 7.5f;
    TerrainTrackObject* kept = s.target();
    TerrainTrackObject* gone = s.target();
    o->addTrigger(false);
    // The reference is taken after the last addTrigger of this object, since adding a trigger may
    // move the ones already there.
    TrackObjectTrigger& anti = o->getTrigger(o->addTrigger(true));
    anti.timeout = 1.5f;
    anti.time = 2.5f;
    anti.delay = 3.5f;
    anti.target = "Block 12";
    anti.objects.insert(kept->handle());
    anti.objects.insert(gone->handle());
    // Deleted while the trigger still holds its handle: save has to notice the dead handle and
    // leave its id out.
    s.tile->objects.remove(gone);
    delete gone;

    std::string bytes = bytesOf([&](Stream& out) { o->save(out); });
    TerrainTrackObject* r = load(s, bytes);
    EXPECT_EQ(r->kind, Kinds::PointMarker);
    EXPECT_EQ(r->offsetPosition, offset);
    EXPECT_EQ(r->offsetRotation, rotation);
    EXPECT_EQ(r->scale, Vector3D(2, 3, 4));
    EXPECT_EQ(r->followCant, 0);
    EXPECT_EQ(r->reserved, 7.5f);
    // The constructor stores the link as id, parameter and direction. Until resolveLinks runs,
    // trackPosition has no piece, and the triggers have ids but no objects.
    EXPECT_EQ(r->pendingTrackId, t->id);
    EXPECT_EQ(r->pendingT, 0.25f);
    EXPECT_EQ(r->pendingDirection, -1);
    EXPECT_EQ(r->trackPosition.track, nullptr);  // until the links are resolved
    ASSERT_EQ(r->getTriggerCount(), 2u);
    EXPECT_EQ(r->getTrigger(0).isAnti, 0);
    const TrackObjectTrigger& back = r->getTrigger(1);
    EXPECT_EQ(back.isAnti, 1);
    EXPECT_EQ(back.timeout, 1.5f);
    EXPECT_EQ(back.time, 2.5f);
    EXPECT_EQ(back.delay, 3.5f);
    EXPECT_EQ(back.target, "Block 12");
    EXPECT_EQ(back.objectIds, std::set<uint32_t>{kept->id});  // the deleted object is left out
    EXPECT_TRUE(back.objects.empty());
    EXPECT_TRUE(onUpdateList(s, r));  // it has triggers

    // Resolving works both ways: the object gets its piece, and the piece's list gains exactly one
    // entry for the object.
    size_t onPiece = t->objects.size();
    r->resolveLinks();
    EXPECT_EQ(r->trackPosition.track, t);
    EXPECT_EQ(r->trackPosition.direction, -1);
    EXPECT_EQ(t->objects.size(), onPiece + 1);
    EXPECT_EQ(r->getTrigger(1).objects.size(), 1u);
    expectMatrixNear(r->worldMatrix, o->worldMatrix);
    // Written again, the record is the same.
    EXPECT_EQ(bytesOf([&](Stream& out) { r->writeRecord(out); }), bytesOf([&](Stream& out) { o->writeRecord(out); }));
}

TEST(TrackObjectTest, RecordLayout) {
    TrackObjectScene s;
    TerrainTrackObject* o = s.object(nullptr, 0.0f, 1, 0);
    std::string record = bytesOf([&](Stream& out) { o->writeRecord(out); });
    // The smallest record, without link and triggers: 63 bytes up to the follow-cant byte at 63,
    // the link tag at 64 (255 for none), a two-byte trigger count at 65 and eight zero bytes of
    // trailer from 67, which makes 75.
    ASSERT_EQ(record.size(), 75u);
    EXPECT_EQ((uint8_t)record[64], 255);
    EXPECT_EQ(record.substr(67), std::string(8, '\0'));

    // Version 1 has no trailer; odd anti and follow-cant bytes, repeated ids.
    std::string v1 = record.substr(0, 63);
    v1 += '\x02';                       // follow cant
    v1 += '\xFF';                       // no link
    v1 += std::string("\x01\x00", 2);   // one trigger
    v1 += '\x02';                       // anti flag 2: a trigger
    v1 += std::string(12, '\0');
    v1 += std::string("\0", 1);         // empty target
    // A two-byte count of 2, then id 9 twice in four bytes each. The set of ids folds the repeat
    // into one.
    v1 += std::string("\x02\x00\x09\x00\x00\x00\x09\x00\x00\x00", 10);
    v1 += "rest";
    auto in = reader(v1);
    o->readRecord(*in, 1);
    // Reading has to stop right before "rest". Looking for a trailer in version 1 would consume
    // those four bytes as well.
    EXPECT_EQ(in->tell(), (int)v1.size() - 4);
    EXPECT_EQ(o->followCant, 1);
    ASSERT_EQ(o->getTriggerCount(), 1u);
    EXPECT_EQ(o->getTrigger(0).isAnti, 0);
    EXPECT_EQ(o->getTrigger(0).objectIds.size(), 1u);
    std::string again = bytesOf([&](Stream& out) { o->writeRecord(out); });
    // The follow-cant byte was read as 2 and is normalised to 1 in memory, so that is what goes
    // back out.
    EXPECT_EQ((uint8_t)again[63], 1);
}

// A trigger's objects are held by address; the record lists them by id, so a
// map saved, loaded and saved again is the same byte for byte.
TEST(TrackObjectTest, TriggerObjectsAreWrittenInIdOrder) {
    TrackObjectScene s;
    TerrainTrackObject* o = s.object(nullptr, 0.0f, 1, 0);
    TerrainTrackObject* first = s.target();
    TerrainTrackObject* second = s.target();
    // The object at the higher address gets the lower id.
    if (first > second) std::swap(first, second);
    // target() hands out rising ids, but the two addresses may come in either order. After both
    // swaps the address order and the id order are opposite, so a writer that followed the
    // addresses would fail below.
    if (first->id < second->id) std::swap(first->id, second->id);
    TrackObjectTrigger& trigger = o->getTrigger(o->addTrigger(false));
    trigger.objects.insert(first->handle());
    trigger.objects.insert(second->handle());

    const std::string record = bytesOf([&](Stream& out) { o->writeRecord(out); });
    // The ids are the last field of the single trigger, so they start 16 bytes before the end: 8
    // for the two ids and 8 for the trailer.
    const size_t ids = record.size() - 8 - 8;  // two ids, then the trailer
    uint32_t written[2];
    std::memcpy(written, record.data() + ids, sizeof written);
    EXPECT_EQ(written[0], second->id);
    EXPECT_EQ(written[1], first->id);
    EXPECT_LT(written[0], written[1]);
}

// Every cut of a record raises StreamError and leaves nothing behind.
TEST(TrackObjectTest, TruncatedRecords) {
    TrackObjectScene s;
    Track* t = s.net.straight(40);
    TerrainTrackObject* o = s.object(t, 0.5f, 1, Kinds::Trigger);
    o->addTrigger(false);
    o->getTrigger(0).target = "B";
    o->getTrigger(0).objects.insert(s.target()->handle());
    std::string bytes = bytesOf([&](Stream& out) { o->save(out); });
    // Baseline for the failing constructors below. The same count afterwards shows that a
    // half-read object left no entry in the world's set.
    size_t kinds = s.world->kindSet.size();
    // Starts at 1 because the leading byte is read here, outside the constructor; from there on
    // each shorter prefix of the record is tried.
    for (size_t cut = 1; cut < bytes.size(); ++cut) {
        auto in = reader(bytes.substr(0, cut));
        in->readValue<uint8_t>();
        EXPECT_THROW(TerrainTrackObject(*in, 2, s.world.get(), s.tile), StreamError) << cut;
    }
    EXPECT_EQ(s.world->kindSet.size(), kinds);
}

TEST(TrackObjectTest, TriggerEditing) {
    TrackObjectScene s;
    TerrainTrackObject* o = s.object(nullptr, 0.0f, 1, Kinds::Trigger);
    EXPECT_EQ(o->addTrigger(true), 0);
    EXPECT_EQ(o->getTrigger(0).isAnti, 1);
    EXPECT_EQ(o->getTrigger(0).timeout, 0.0f);
    EXPECT_TRUE(o->getTrigger(0).target.empty());
    EXPECT_EQ(o->addTrigger(false), 1);
    EXPECT_EQ(o->addTrigger(false), 2);
    o->getTrigger(1).target = "one";
    o->getTrigger(2).target = "two";
    // Asking for a trigger beyond the end throws, while removeTrigger(99) further down is ignored.
    EXPECT_THROW(o->getTrigger(3), std::out_of_range);

    // A pending trigger follows its record; removing it drops it.
    o->activeTrigger = &o->getTrigger(2);
    // Twenty more triggers make the storage grow, so a raw pointer left as it was could point at
    // the old place; activeTrigger has to be carried along.
    for (int i = 0; i < 20; ++i) o->addTrigger(false);
    EXPECT_EQ(o->activeTrigger->target, "two");
    // Removing the first trigger shifts the others down by one, so the pending one moves from
    // index 2 to index 1 and the pointer must move with it.
    o->removeTrigger(0);
    EXPECT_EQ(o->getTrigger(0).target, "one");
    EXPECT_EQ(o->getTrigger(1).target, "two");
    EXPECT_EQ(o->activeTrigger, &o->getTrigger(1));
    o->removeTrigger(1);
    EXPECT_EQ(o->activeTrigger, nullptr);
    o->removeTrigger(99);
    // 3 + 20 triggers were added and two removed; the call with index 99 took none.
    EXPECT_EQ(o->getTriggerCount(), 21u);
}

TEST(TrackObjectTest, DelayedTrigger) {
    TrackObjectScene s;
    Track* t = s.net.straight(40);
    TerrainTrackObject* o = s.object(t, 0.5f, 1, Kinds::Trigger);
    TerrainTrackObject* target = s.target();
    o->addTrigger(false);
    o->getTrigger(0).time = 2.0f;
    o->getTrigger(0).delay = 3.0f;
    o->getTrigger(0).objects.insert(target->handle());
    TrainWheel* w = s.wheel(t, 0.1f);
    // The object faces direction 1, so a pass in direction -1 starts nothing.
    o->onPassed(w->handle(), -1);
    EXPECT_EQ(o->activeTrigger, nullptr);
    o->onPassed(w->handle(), 1);
    o->onPassed(w->handle(), 1);  // further axles do not restart it
    ASSERT_EQ(o->activeTrigger, &o->getTrigger(0));
    // time 2 and delay 3 add up to 5 s. After exactly 5 s the trigger is still pending; the total
    // has to be exceeded, which the extra 0.01 s does.
    for (int i = 0; i < 5; ++i) o->update(1.0f);
    EXPECT_EQ(target->activationCount, 0);
    o->update(0.01f);
    EXPECT_EQ(target->activationCount, 1);
    EXPECT_EQ(o->activeTrigger, nullptr);
}

TEST(TrackObjectTest, GateActivation) {
    TrackObjectScene s;
    TerrainTrackObject* gate = s.object(nullptr, 0.0f, 1, Kinds::Gate);
    TerrainTrackObject* barrier = s.target();
    gate->addTrigger(false);
    gate->getTrigger(0).objects.insert(barrier->handle());

    // False engages and true releases. The first command stores the hold time and passes the
    // activation on to the objects of the gate's trigger.
    gate->activate(false, 10.0f);
    EXPECT_EQ(gate->activationCount, 1);
    EXPECT_EQ(gate->holdTime, 10.0f);
    EXPECT_EQ(barrier->activationCount, 1);
    gate->activate(false, 5.0f);  // already commanded
    EXPECT_EQ(gate->holdTime, 10.0f);
    gate->activate(false, 0.0f);  // the hold becomes unlimited
    EXPECT_EQ(gate->holdTime, 0.0f);
    EXPECT_EQ(gate->activationCount, 1);
    // Under an unlimited hold, further commands are counted, so the gate is now at 2 and takes two
    // releases. Its barrier was told once and stays at 1.
    gate->activate(false, 0.0f);
    EXPECT_EQ(gate->activationCount, 2);
    EXPECT_EQ(barrier->activationCount, 1);
    gate->activate(true, 0.0f);
    gate->activate(true, 0.0f);
    EXPECT_EQ(barrier->activationCount, 0);
    // One release more than there were commands: the count stops at 0.
    gate->activate(true, 0.0f);
    EXPECT_EQ(gate->activationCount, 0);
    EXPECT_TRUE(gate->isGateEngaged());  // its objects have no animation to wait for
    EXPECT_FALSE(barrier->isGateEngaged());

    // Without triggers a gate is a plain terrain object.
    TerrainTrackObject* bare = s.object(nullptr, 0.0f, 1, Kinds::Gate);
    // With no trigger there is nothing to hold, so the activation is counted but the 10 s are not
    // stored.
    bare->activate(false, 10.0f);
    EXPECT_EQ(bare->activationCount, 1);
    EXPECT_EQ(bare->holdTime, 0.0f);
}

TEST(TrackObjectTest, Barrier) {
    TrackObjectScene s;
    Track* t = s.net.straight(40);
    TerrainTrackObject* o = s.object(t, 0.5f, 1, Kinds::Barrier);
    o->variable("height") = VariableValue(2.0f);
    o->variable("speed") = VariableValue(4.0f);
    o->variable("active") = VariableValue(uint32_t(1));
    o->resolveLinks();
    Matrix4x4 plain = o->worldMatrix;  // curheight 0: no tilt
    // The rise per second is height / speed = 2 / 4 = 0.5, so speed is the time in seconds for the
    // full way.
    o->update(1.0f);
    EXPECT_FLOAT_EQ(o->findVariable("curheight").toFloat(), 0.5f);
    // Six seconds would give 3, so the height is capped at 2.
    for (int i = 0; i < 5; ++i) o->update(1.0f);
    EXPECT_FLOAT_EQ(o->findVariable("curheight").toFloat(), 2.0f);
    // At full height the object is tilted by a quarter turn and raised by 2. Both stand to the
    // left of the plain matrix, so they act in the object's own axes and not in the world's.
    expectMatrixNear(o->worldMatrix,
                     Matrix4x4::rotationX(3.1415927f / 2) * Matrix4x4::translation(0, 2, 0) * plain);
    o->variable("active") = VariableValue(uint32_t(0));
    // Inactive, it sinks at the same rate: 2 - 2 * 0.5 = 1.
    o->update(2.0f);
    EXPECT_FLOAT_EQ(o->findVariable("curheight").toFloat(), 1.0f);
    // No full height or no speed: no undefined angle, no endless climb.
    o->variable("height") = VariableValue(0.0f);
    o->variable("speed") = VariableValue(0.0f);
    o->update(1.0f);
    EXPECT_FLOAT_EQ(o->findVariable("curheight").toFloat(), 0.0f);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_TRUE(std::isfinite(o->worldMatrix.m[r][c]));
    // An active value of 2 is turned into 3 by the next update.
    o->variable("active") = VariableValue(uint32_t(2));
    o->update(1.0f);
    EXPECT_EQ(o->findVariable("active").toUInt(), 3u);
}

TEST(TrackObjectTest, LevelCrossingAndOccupancy) {
    TrackObjectScene s;
    Control control;
    TrafficControl::Block block(&control, "B1");
    auto* crossingRecord = new TrafficControl::Crossing(&block, "X1");
    block.crossing = crossingRecord;
    auto* element = new TrafficControl::BlockElement(&block);
    block.elements.push_back(element);

    TerrainTrackObject* o = s.object(nullptr, 0.0f, 1, Kinds::LevelCrossing);
    TerrainTrackObject* lights = s.target();
    o->addTrigger(false);
    o->getTrigger(0).objects.insert(lights->handle());
    o->crossing = crossingRecord;
    // The objects are activated once when the crossing leaves state 0, not again on the step from
    // 1 to 2, and released on the return to 0. The variable follows the crossing's state directly.
    int expected[] = {0, 1, 1, 0};
    uint8_t states[] = {0, 1, 2, 0};
    for (int i = 0; i < 4; ++i) {
        crossingRecord->state = states[i];
        o->update(0.1f);
        EXPECT_EQ(o->findVariable("state").toInt(), states[i]);
        EXPECT_EQ(lights->activationCount, expected[i]) << i;
    }

    TerrainTrackObject* indicator = s.object(nullptr, 0.0f, 1, Kinds::OccupancyIndicator);
    indicator->controlCursor.place(element, 0);
    // The indicator shows 1 when the block has axles and its direction agrees with the cursor's
    // orientation. Orientation is an unsigned byte, so 255 stands for -1: with direction -1 the
    // last row matches and the third does not.
    struct Case {
        int8_t direction;
        uint8_t orientation;
        uint16_t axles;
        int state;
    } cases[] = {{1, 1, 0, 0}, {1, 1, 3, 1}, {-1, 1, 3, 0}, {-1, 255, 3, 1}};
    for (const Case& c : cases) {
        block.direction = c.direction;
        indicator->controlCursor.orientation = c.orientation;
        block.axleCount = c.axles;
        indicator->update(0.1f);
        EXPECT_EQ(indicator->findVariable("state").toInt(), c.state);
    }
    block.axleCount = 0;
}

// Binding to the world's first traffic-control system: signals by name from
// the variable or the record, cursors from the record.
TEST(TrackObjectTest, TrafficControlLinks) {
    TrackObjectScene s;
    s.world->addControlFile("Test", "none.ctl");
    std::shared_ptr<Control> system = s.world->controls().at(0);
    // The block, its elements and the signal are put into the attached system by hand, so the test
    // knows each name and index that a record may refer to.
    auto* block = new TrafficControl::Block(system.get(), "B1");
    system->blocks["B1"] = block;
    for (int i = 0; i < 3; ++i) block->elements.push_back(new TrafficControl::BlockElement(block));
    // A record names an element by block name and index, so the indices must match the positions
    // in the list.
    for (size_t i = 0; i < block->elements.size(); ++i) block->elements[i]->index = uint32_t(i);
    auto* signal = new TrafficControl::Signal(block->elements[1], "S1", 1);
    block->elements[1]->forwardSignal = signal;

    TerrainTrackObject* o = s.object(nullptr, 0.0f, 1, Kinds::Signal);
    o->variable("signal") = VariableValue(String("S1"));
    o->connectControl();
    ASSERT_EQ(o->signal, signal);
    o->update(0.1f);
    // A bound signal without a current state reads as -1; once a state is set, its code 3 appears
    // both in the variable and in @signalcode.
    EXPECT_EQ(o->findVariable("state").toInt(), -1);
    auto* green = new TrafficControl::SignalState(signal, "green", 3, 2, 6, 1, 0);
    signal->states.push_back(green);
    signal->currentState = green;
    o->update(0.1f);
    EXPECT_EQ(o->findVariable("state").toInt(), 3);
    EXPECT_EQ(o->getSystemVariable("@signalcode").toInt(), 3);
    EXPECT_EQ(o->getSystemVariable("@stateid").type, 0);  // no animation
    EXPECT_EQ(o->getSystemVariable("@departmins").type, 0);  // no cursor

    // A signal wins over a cursor in the record.
    o->controlCursor.place(block->elements[2], 1);
    // Board variables on a block without platform.
    EXPECT_EQ(o->getSystemVariable("@departmins3").toInt(), -1);
    EXPECT_EQ(o->getSystemVariable("@departmins3").type, VARIABLE_INT);
    EXPECT_EQ(o->getSystemVariable("@departdest1").toInt(), 0);
    EXPECT_EQ(o->getSystemVariable("@departdest1").type, VARIABLE_INT);
    EXPECT_EQ(o->getSystemVariable("@departlenpos1").type, VARIABLE_NONE);
    TerrainTrackObject* r = load(s, bytesOf([&](Stream& out) { o->save(out); }));
    EXPECT_EQ(r->signal, signal);
    EXPECT_FALSE(r->controlCursor.isValid());

    // Element 2 is the last of the three in B1; index 3 lies beyond it, and B9 is a block that the
    // system does not know. The last two cannot be bound but must survive saving.
    struct Case {
        const char* block;
        uint8_t element;
        bool bound;
    } cases[] = {{"B1", 2, true}, {"B1", 3, false}, {"B9", 0, false}};
    for (const Case& c : cases) {
        TerrainTrackObject* marker = s.object(nullptr, 0.0f, 1, Kinds::BlockJoint);
        if (std::string(c.block) == "B9") {
            auto* other = new TrafficControl::Block(system.get(), "B9");
            other->elements.push_back(new TrafficControl::BlockElement(other));
            marker->controlCursor.place(other->elements[0], 0);
            marker->controlCursor.orientation = 255;
            // Saved before the block is deleted, because the record takes the block's name through
            // the cursor.
            std::string bytes = bytesOf([&](Stream& out) { marker->save(out); });
            delete other;  // never entered in the system's map
            TerrainTrackObject* back = load(s, bytes);
            EXPECT_FALSE(back->controlCursor.isValid());
            // Kept by its names and written back as it was read.
            EXPECT_EQ(back->keptLink.name, "B9");
            EXPECT_EQ(bytesOf([&](Stream& out) { back->save(out); }), bytes);
            continue;
        }
        if (c.element < block->elements.size()) {
            marker->controlCursor.place(block->elements[c.element], 1);
            marker->controlCursor.orientation = 255;
        } else {
            // An element index beyond the block, as a foreign file may hold it.
            marker->controlCursor.place(block->elements[2], 1);
        }
        std::string bytes = bytesOf([&](Stream& out) { marker->save(out); });
        // Counted from the end: 8 bytes of trailer, 2 of trigger count and 5 of link data that
        // begin with the element index. Overwriting that byte changes the saved index 2 into 3.
        if (!c.bound) bytes[bytes.size() - 8 - 2 - 3 - 2] = char(c.element);  // the element index byte
        TerrainTrackObject* back = load(s, bytes);
        EXPECT_EQ(back->controlCursor.isValid(), c.bound) << c.block << c.element;
        EXPECT_EQ(bytesOf([&](Stream& out) { back->save(out); }), bytes) << "bound or kept, the same bytes";
        if (c.bound) {
            EXPECT_EQ(back->controlCursor.element, block->elements[2]);
            EXPECT_EQ(back->controlCursor.point, 1);
            EXPECT_EQ(back->controlCursor.orientation, 255);
        }
    }

    // A cursor point other than 0, 1 or 2 is damage: the record is refused
    // instead of placing a cursor on a junction the element does not have.
    TerrainTrackObject* marker = s.object(nullptr, 0.0f, 1, Kinds::BlockJoint);
    marker->controlCursor.place(block->elements[0], 0);
    const std::string bytes = bytesOf([&](Stream& out) { marker->save(out); });
    const size_t tagAt = bytes.size() - 8 - 2 - 3 - 3;
    // The cursor was placed at point 0, so a 0 here confirms the offset, one byte before the
    // element index, before that byte is damaged.
    ASSERT_EQ(bytes[tagAt], 0);
    for (uint8_t tag : {3, 100, 253}) {
        std::string damaged = bytes;
        damaged[tagAt] = char(tag);
        auto in = reader(damaged);
        in->readValue<uint8_t>();
        // When the constructor throws, the language frees the memory of the new expression, so
        // nothing has to be deleted here.
        EXPECT_THROW(new TerrainTrackObject(*in, 2, s.world.get(), s.tile), StreamError) << int(tag);
    }
}

// The control file detached: a post's signal and a joint's cursor go back to
// their names, which the record keeps byte for byte; attached again (here a
// system without them) they stay kept; the system with them binds them again.
// A post's variable "signal" and its link are one name.
TEST(TrackObjectTest, LinksKeptByNameWhileTheSystemIsAway) {
    TrackObjectScene s;
    // Attaches the control file and fills its system by hand. It takes the first system of the
    // world, so an earlier one must be removed before it is called again.
    auto withLine = [&] {
        s.world->addControlFile("Test", "none.ctl");
        std::shared_ptr<Control> system = s.world->controls().at(0);
        auto* block = new TrafficControl::Block(system.get(), "B1");
        system->blocks["B1"] = block;
        for (uint32_t i = 0; i < 3; ++i) {
            block->elements.push_back(new TrafficControl::BlockElement(block));
            block->elements.back()->index = i;
        }
        auto* s1 = new TrafficControl::Signal(block->elements[1], "S1", 1);
        block->elements[1]->forwardSignal = s1;
        system->signals["S1"] = s1;
        return system;
    };
    std::shared_ptr<Control> system = withLine();
    TerrainTrackObject* post = s.object(nullptr, 0.0f, 1, Kinds::Signal);
    post->variable("signal") = VariableValue(String("S1"));
    post->connectControl();
    ASSERT_TRUE(post->signal);
    TerrainTrackObject* joint = s.object(nullptr, 0.0f, 1, Kinds::BlockJoint);
    TrafficControl::TrackCursor at;
    at.place(system->findBlock("B1")->elements[2], 1);
    joint->setCursor(at, system);
    TerrainTrackObject* board = s.object(nullptr, 0.0f, 1, Kinds::None);
    at.place(system->findBlock("B1")->elements[0], 0);
    board->setCursor(at, system);
    auto record = [](TerrainTrackObject* o) { return bytesOf([&](Stream& out) { o->writeRecord(out); }); };
    // Written while all three links are bound. These bytes are the reference for the later states:
    // detached, attached to a system without the names, and bound again.
    const std::string postRecord = record(post), jointRecord = record(joint), boardRecord = record(board);

    // The result counts the loosened links by kind of object: the post as a signal, the joint as a
    // block joint, and the board, which has no kind, among the others.
    const Scene::World::ControlUnbinding unbound = s.world->removeControlFile("Test", "none.ctl");
    EXPECT_EQ(unbound.signals, 1u);
    EXPECT_EQ(unbound.blockJoints, 1u);
    EXPECT_EQ(unbound.others, 1u);
    EXPECT_EQ(unbound.switches, 0u);
    EXPECT_EQ(post->signal, nullptr);
    EXPECT_FALSE(joint->controlCursor.isValid());
    EXPECT_EQ(post->controlSystem, nullptr);
    EXPECT_EQ(record(post), postRecord);
    EXPECT_EQ(record(joint), jointRecord);
    EXPECT_EQ(record(board), boardRecord);
    TerrainTrackObject* back = load(s, bytesOf([&](Stream& out) { joint->save(out); }));
    EXPECT_EQ(record(back), jointRecord) << "read without a system, written back alike";

    s.world->addControlFile("Test", "none.ctl");  // a system without them
    // Attaching a system that lacks the name must not drop it: the post stays unbound, and its
    // record still holds the old link.
    EXPECT_EQ(post->signal, nullptr);
    EXPECT_EQ(record(post), postRecord);
    EXPECT_EQ(record(joint), jointRecord);
    s.world->removeControlFile("Test", "none.ctl");
    system = withLine();
    // withLine adds the blocks after the file is attached, so binding has to be asked for once
    // more when the names exist.
    s.world->bindControls();
    ASSERT_TRUE(post->signal);
    EXPECT_EQ(post->signal->name, "S1");
    ASSERT_TRUE(joint->controlCursor.isValid());
    EXPECT_EQ(joint->controlCursor.element, system->findBlock("B1")->elements[2]);
    // This object was read while no system was attached, and it is bound from its kept names like
    // the ones that had been bound before.
    EXPECT_EQ(back->controlCursor.element, system->findBlock("B1")->elements[2]);
    EXPECT_EQ(record(joint), jointRecord);
    EXPECT_EQ(record(board), boardRecord);

    // One name: typed, the link follows (kept when the system lacks it);
    // picked, the variable follows.
    post->variable("signal") = VariableValue(String("S9"));
    post->followSignalName(String("S9"));
    // The system has no S9, so the post lets go of S1 but keeps the typed name for its record.
    EXPECT_EQ(post->signal, nullptr);
    EXPECT_NE(record(post).find("S9"), std::string::npos);
    post->followSignalName(String(""));
    EXPECT_TRUE(post->link().empty());
    // The other way round: picking a signal also writes its name into the variable, replacing S9.
    post->setSignal(system->findSignal("S1"), system);
    EXPECT_EQ(post->signal, system->findSignal("S1"));
    EXPECT_EQ(post->findVariable("signal").toString(), "S1");
}

namespace {

// A mesh tree whose animations 10, 11 and 12 stand still in states 0, 1 and 2.
std::unique_ptr<Scene::MeshTree> stillTree() {
    std::string text = "<animating><name>Gate</name><meshtree></meshtree>";
    // State s refers to animation 10 + s. Each animation has frame rate 0 and names itself as the
    // next, so a player stays in its state until playState moves it.
    for (int s = 0; s < 3; ++s) text += "<state id=\"" + std::to_string(s) + "\" animation=\"" + std::to_string(10 + s) + "\"/>";
    for (int s = 0; s < 3; ++s)
        text += "<animation id=\"" + std::to_string(10 + s) + "\" state=\"" + std::to_string(s) +
                "\" framerate=\"0\" nextanimation=\"" + std::to_string(10 + s) + "\" nextkey=\"0\"><key/></animation>";
    text += "</animating>";
    std::unique_ptr<XMLNode> document(XMLNode::fromText(text.c_str(), false, 0));
    std::unique_ptr<Scene::MeshTree> tree(new Scene::MeshTree);
    tree->read(*document);
    return tree;
}

// Puts the object straight into a state, for example state 2 through animation 12, in place of
// letting a requested movement play out.
void playState(Scene::TerrainObject* o, uint16_t state) { o->animationPlayer->setAnimation(uint16_t(10 + state), 0); }

}  // namespace

// A timed gate opens once its objects stand in state 2, closes after its
// time and releases its objects 2 s later.
TEST(TrackObjectTest, GateCycle) {
    // Declared before the scene so that it is destroyed after it: the animation players hold a
    // bare pointer to the tree.
    std::unique_ptr<Scene::MeshTree> tree = stillTree();
    TrackObjectScene s;
    TerrainTrackObject* gate = s.object(nullptr, 0.0f, 1, Kinds::Gate);
    TerrainTrackObject* arm = s.target();
    gate->animationPlayer = new Scene::AnimationPlayer(tree.get(), 0);
    arm->animationPlayer = new Scene::AnimationPlayer(tree.get(), 0);
    gate->addTrigger(false);
    gate->getTrigger(0).objects.insert(arm->handle());
    EXPECT_EQ(gate->getSystemVariable("@stateid").toUInt(), 0u);

    gate->activate(false, 10.0f);
    EXPECT_EQ(arm->animationPlayer->requestedState, 1);
    // The first second passes while the arm is still in state 0, so the gate does not ask for its
    // own opening yet.
    gate->update(1.0f);
    EXPECT_EQ(gate->animationPlayer->requestedState, 0);  // its arm is not there yet
    EXPECT_FALSE(gate->isGateEngaged());
    playState(arm, 2);
    EXPECT_TRUE(gate->isGateEngaged());
    gate->update(1.0f);
    EXPECT_EQ(gate->animationPlayer->requestedState, 1);
    // The hold time runs from the activation, waiting included: 1 + 1 + 7 = 9 s are over here and
    // the gate is still open. The next second reaches 10 and closes it.
    for (int i = 0; i < 7; ++i) gate->update(1.0f);
    EXPECT_EQ(gate->animationPlayer->requestedState, 1);
    gate->update(1.0f);  // 10 s
    EXPECT_EQ(gate->animationPlayer->requestedState, 0);
    EXPECT_EQ(gate->activationCount, 0);
    // The gate closes first and keeps its arm for a while, so the arm's count is still 1 when the
    // gate's is already 0.
    EXPECT_EQ(arm->activationCount, 1);
    gate->update(0.5f);
    EXPECT_EQ(arm->activationCount, 1);
    // The arm is let go between 0.5 and 1.1 s after the closing update. Counted with that update's
    // own second these are 1.5 and 2.1 s, on either side of the 2 s.
    gate->update(0.6f);
    EXPECT_EQ(arm->activationCount, 0);
    EXPECT_EQ(gate->holdTime, 0.0f);
}

TEST(TrackObjectTest, DelayedTriggerDroppedWhenItsObjectMoves) {
    std::unique_ptr<Scene::MeshTree> tree = stillTree();
    TrackObjectScene s;
    Track* t = s.net.straight(40);
    TerrainTrackObject* o = s.object(t, 0.5f, 1, Kinds::Trigger);
    TerrainTrackObject* door = s.target();
    door->animationPlayer = new Scene::AnimationPlayer(tree.get(), 0);
    o->addTrigger(false);
    // The door's state is looked at twice: when the wheel passes, where state 1 keeps the trigger
    // from starting, and again during the delay, where it drops a trigger already pending.
    o->getTrigger(0).delay = 1.0f;
    o->getTrigger(0).objects.insert(door->handle());
    TrainWheel* w = s.wheel(t, 0.1f);
    playState(door, 1);
    o->onPassed(w->handle(), 1);
    EXPECT_EQ(o->activeTrigger, nullptr);  // its object is busy
    playState(door, 0);
    o->onPassed(w->handle(), 1);
    ASSERT_NE(o->activeTrigger, nullptr);
    playState(door, 1);
    // 2 s is past the delay of 1 s, so the trigger would have fired here if the door had stayed in
    // state 0.
    o->update(2.0f);
    EXPECT_EQ(o->activeTrigger, nullptr);
    EXPECT_EQ(door->activationCount, 0);
}

// A trigger with a target acts only while its cursor leads to that block.
TEST(TrackObjectTest, TriggerRouteCondition) {
    TrackObjectScene s;
    Control system;
    TrafficControl::Block* blocks[3];
    const char* names[3] = {"A", "B2", "B3"};
    for (int i = 0; i < 3; ++i) {
        blocks[i] = new TrafficControl::Block(&system, names[i]);
        system.blocks[names[i]] = blocks[i];
        blocks[i]->elements.push_back(new TrafficControl::BlockElement(blocks[i]));
    }
    blocks[0]->endLink.kind = 1;
    blocks[0]->endLink.targetName = "B2";
    blocks[1]->endLink.kind = 1;
    blocks[1]->endLink.targetName = "B3";
    // Links refer to their target by name, so they are joined after all three blocks are in the
    // system's map. The result is the chain A, B2, B3.
    for (TrafficControl::Block* b : blocks) b->link(&system);

    Track* t = s.net.straight(40);
    TrainWheel* w = s.wheel(t, 0.1f);
    // From A the cursor leads to B2, so that target acts and B3, one block further on, does not.
    // Without a placed cursor the condition is not applied, and the same target B3 acts.
    struct Case {
        const char* target;
        bool placed;
        int activations;
    } cases[] = {{"B2", true, 1}, {"B3", true, 0}, {"B3", false, 1}, {"", true, 1}};
    for (const Case& c : cases) {
        TerrainTrackObject* o = s.object(t, 0.5f, 1, Kinds::Trigger);
        TerrainTrackObject* target = s.target();
        o->addTrigger(false);
        o->getTrigger(0).target = c.target;
        o->getTrigger(0).objects.insert(target->handle());
        if (c.placed) {
            o->controlCursor.place(blocks[0]->elements[0], 1);
            o->controlCursor.orientation = 0;
        }
        o->onPassed(w->handle(), 1);
        EXPECT_EQ(target->activationCount, c.activations) << c.target << c.placed;
    }
}

// Departure-board variables read the platform of the cursor's block.
TEST(TrackObjectTest, DepartureBoard) {
    TrackObjectScene s;
    Control system;
    auto* block = new TrafficControl::Block(&system, "B");
    system.blocks["B"] = block;
    block->elements.push_back(new TrafficControl::BlockElement(block));
    // Declared after the system, so it is destroyed first; the block refers to it through a bare
    // pointer.
    std::unique_ptr<TrafficControl::Platform> platform(new TrafficControl::Platform(&system, nullptr, "P1"));
    block->platform = platform.get();
    auto* train = new TrafficControl::TrainRecord(&system, block, "", 0, "");
    // The train has a destination but no time, so the board shows 42 as its destination and -1 for
    // the minutes.
    train->destinationId = 42;
    platform->unmatchedTrains.push_back(train);

    TerrainTrackObject* board = s.object(nullptr, 0.0f, 1, 0);
    board->controlCursor.place(block->elements[0], 0);
    struct Case {
        const char* name;
        int type;
        int value;
    } cases[] = {
        {"@departdest1", VARIABLE_INT, 42},
        {"@departmins1", VARIABLE_INT, -1},
        {"@departmins3", VARIABLE_INT, -1},   // beyond the last line
        {"@departminsX", VARIABLE_INT, -1},   // line 0 is never filled
        {"@departdelayed1", VARIABLE_INT, 0},
        {"@departplatform1", VARIABLE_UINT, 0},
        {"@departinstation1", VARIABLE_BOOL, 0},
        {"@departshowlength1", VARIABLE_BOOL, 1},
        {"@departlenpos1", VARIABLE_INT, -2},  // no train length
        {"@departure", VARIABLE_NONE, 0},
        {"@other", VARIABLE_NONE, 0},
    };
    for (const Case& c : cases) {
        VariableValue v = board->getSystemVariable(c.name);
        EXPECT_EQ(v.type, c.type) << c.name;
        // toInt gives 0 for a value without type, so the type is checked as well to tell an
        // unknown variable from a real 0.
        EXPECT_EQ(v.toInt(), c.value) << c.name;
    }
    // The platform goes out of scope before the system, so its list of trains and the block's
    // pointer to it are cleared while all of them still exist.
    platform->unmatchedTrains.clear();
    block->platform = nullptr;
}
