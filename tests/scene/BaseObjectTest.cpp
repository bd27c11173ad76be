// Scene objects: the stored record, handles and named variables.
#include <gtest/gtest.h>
#include <string>
#include "foundation/DataStream.h"
#include "foundation/FileKey.h"
#include "scene/World.h"
#include "SceneTestObjects.h"

using Scene::ObjectHandle;

namespace {

// Little-endian byte builder for hand-made records.
struct Bytes {
    std::string data;
    Bytes& u8(uint8_t v) { data.push_back((char)v); return *this; }
    // The numbers are copied as they lie in memory, so the records are little-endian only on a
    // little-endian machine.
    Bytes& u16(uint16_t v) { return raw(&v, 2); }
    Bytes& u32(uint32_t v) { return raw(&v, 4); }
    Bytes& i32(int32_t v) { return raw(&v, 4); }
    Bytes& f32(float v) { return raw(&v, 4); }
    Bytes& text(const char* t) { data.append(t); data.push_back('\0'); return *this; }
    Bytes& raw(const void* p, size_t n) { data.append((const char*)p, n); return *this; }
    // A mesh state with no selections and the default words.
    Bytes& plainMeshState() { return u8(0).u32(0xFFFFFFFFu).u32(0).u32(0); }
};

DataStream* reader(const std::string& bytes) {
    // Callers pass temporaries such as the result of substr, which are gone before the stream is
    // read, so the bytes are copied. The caller owns the returned stream.
    uint8_t* copy = new uint8_t[bytes.size() + 1];
    std::memcpy(copy, bytes.data(), bytes.size());
    return new DataStream(copy, (int)bytes.size(), true);
}

std::string saved(Scene::BaseObject& object) {
    DataStream out(true);
    out.mode = 3; // memory streams are created readable only
    object.save(out);
    // Built with an explicit length because a record contains zero bytes, which would end a plain
    // C string early.
    return std::string((const char*)out.buffer, (size_t)out.size());
}

class BaseObjectTest : public ::testing::Test {
protected:
    // Each test gets its own world. It is a fixture member, so it is destroyed after the objects
    // that live in the test body.
    Scene::World world{nullptr, nullptr};
};

TEST_F(BaseObjectTest, RecordRoundTripsEveryTypeAndTheMeshState) {
    // Hashes must be written in ascending order for a byte-exact round trip.
    std::map<uint32_t, Bytes> values;
    // The leading byte is the type of the value: 1 signed, 2 unsigned, 3 float, 4 bool, 5
    // zero-terminated text. 4000000000 is above 2147483647, the signed limit, and therefore needs
    // type 2.
    values[hashName("count")] = Bytes().u8(1).i32(-12);
    values[hashName("code")] = Bytes().u8(2).u32(4000000000u);
    values[hashName("speed")] = Bytes().u8(3).f32(12.5f);
    values[hashName("open")] = Bytes().u8(4).u8(1);
    values[hashName("label")] = Bytes().u8(5).text("Line 3");
    Bytes record;
    record.u32(9);
    // A count, then seven bytes for each selection: its number, one byte, the variant and a 32-bit
    // value. For selection 7 these are 3, the variant 255 and 0.
    record.u8(2).u8(1).u8(0).u8(4).i32(-1).u8(7).u8(3).u8(255).i32(0); // selections 1 and 7
    record.u32(0x80FF0000u).u32(1).u32(1);
    record.u16((uint16_t)values.size());
    // std::map iterates by ascending key, which gives the hash order needed here without sorting.
    for (auto& v : values) record.u32(v.first).raw(v.second.data.data(), v.second.data.size());

    std::unique_ptr<DataStream> in(reader(record.data));
    // Made with new because it is ended by destroy() and not by leaving the scope. It has to be
    // saved and looked up before that call.
    PlainObject* object = new PlainObject(*in, 4, &world);
    EXPECT_EQ(object->id, 9u);
    EXPECT_EQ(object->meshState.selections.at(7).variant, 255);
    EXPECT_EQ(object->findVariable("label").toString(), "Line 3");
    // The record holds the hash of "count"; finding it as "COUNT" works because the hash ignores
    // case.
    EXPECT_EQ(object->findVariable("COUNT").toInt(), -12);
    EXPECT_EQ(saved(*object), record.data);
    EXPECT_TRUE(world.findObject(9).isAlive());
    object->destroy();
}

TEST_F(BaseObjectTest, SavesVariablesInHashOrderStringsZeroTerminated) {
    PlainObject object(0, &world);
    // "b" is set before "a", and the expected order is worked out from the two hashes, so neither
    // insertion order nor spelling decides it.
    object.variable("b") = VariableValue((uint32_t)7);
    object.variable("a") = VariableValue(String("xy"));
    Bytes expected;
    expected.u32(0).plainMeshState().u16(2);
    Bytes a = Bytes().u32(hashName("a")).u8(5).text("xy");
    Bytes b = Bytes().u32(hashName("b")).u8(2).u32(7);
    if (hashName("a") < hashName("b")) expected.raw(a.data.data(), a.data.size()).raw(b.data.data(), b.data.size());
    else expected.raw(b.data.data(), b.data.size()).raw(a.data.data(), a.data.size());
    EXPECT_EQ(saved(object), expected.data);
}

TEST_F(BaseObjectTest, ReadingOddTypeBytes) {
    struct Case {
        const char* what;
        Bytes variables;
        uint16_t count;
        size_t stored;
        bool flag;
    };
    // An entry of an unknown type, like one of type 0, takes just its five bytes of hash and type
    // and is not stored. In the type 9 row the next entry can only be read correctly because of
    // that. A bool is true only for the byte 1, so 2 reads as false.
    const Case cases[] = {
        // A type-0 entry takes only its hash and type byte.
        {"types 3, 0, 4", Bytes().u32(1).u8(3).f32(1.5f).u32(2).u8(0).u32(3).u8(4).u8(1), 3, 2, true},
        {"bool byte 2", Bytes().u32(3).u8(4).u8(2), 1, 1, false},
        {"unknown type 9", Bytes().u32(3).u8(9).u32(3).u8(4).u8(1), 2, 1, true},
        {"hash twice keeps the last", Bytes().u32(3).u8(4).u8(0).u32(3).u8(4).u8(1), 2, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes record;
        record.u32(0).plainMeshState().u16(c.count).raw(c.variables.data.data(), c.variables.data.size());
        std::unique_ptr<DataStream> in(reader(record.data));
        PlainObject object(*in, 4, &world);
        EXPECT_EQ(object.variables.size(), c.stored);
        EXPECT_EQ(object.findVariable(3u).toBool(), c.flag);
        EXPECT_EQ(object.findVariable(3u).type, 4);
    }
}

TEST_F(BaseObjectTest, TruncatedRecordLeavesNoObject) {
    Bytes record;
    // Even uncut, this record is too short: its second variable is an int with one of its four
    // bytes. The cuts end inside the id (2), inside the mesh state (10) and right after the type
    // byte of that int.
    record.u32(5).plainMeshState().u16(2).u32(1).u8(5).text("ok").u32(2).u8(1).u8(0);
    for (size_t cut : {size_t(2), size_t(10), record.data.size() - 1}) {
        SCOPED_TRACE(cut);
        std::unique_ptr<DataStream> in(reader(record.data.substr(0, cut)));
        EXPECT_THROW(PlainObject(*in, 4, &world), StreamError);
    }
    // Id 5 would be registered if reading succeeded, so the empty list shows that a constructor
    // that throws leaves no entry behind.
    EXPECT_TRUE(world.objects.empty());
}

TEST_F(BaseObjectTest, HandlesOutliveTheObject) {
    PlainObject* object = new PlainObject(4, &world);
    // Kept as a plain pointer to watch the count. It stays valid after destroy() only because
    // handles still hold the block.
    Scene::HandleBlock* block = object->handleBlock;
    ObjectHandle copy = world.findObject(4);
    ObjectHandle second = copy;
    EXPECT_EQ(block->count, 4); // object, world entry, two copies
    EXPECT_EQ(copy.get(), object);

    object->destroy();
    EXPECT_FALSE(copy.isAlive());
    EXPECT_EQ(copy.get(), nullptr);
    EXPECT_FALSE(world.findObject(4).isAlive());
    EXPECT_EQ(world.objects.size(), 1u); // the dead entry stays until clear
    second = ObjectHandle();
    // destroy() gave up the object's share and this assignment gave up another, so 4 - 2 = 2
    // remain: the world entry and copy. The move below passes copy's share on without changing the
    // count.
    EXPECT_EQ(block->count, 2);
    ObjectHandle moved(std::move(copy));
    EXPECT_EQ(block->count, 2);
}

TEST_F(BaseObjectTest, NamedVariables) {
    PlainObject object(0, &world);
    object.variable("Speed") = VariableValue(3.0f);
    // The same address for both spellings means one entry, and that the second lookup did not
    // insert another.
    EXPECT_EQ(&object.variable("speed"), &object.variable("SPEED"));
    EXPECT_FALSE(object.hasVariable("never"));
    EXPECT_EQ(object.findVariable("never").type, 0);
    // findVariable returned an empty value without storing it. variable() in the next line does
    // create the entry, with type 0, so it must not be used just to test whether a name exists.
    EXPECT_FALSE(object.hasVariable("never"));
    EXPECT_EQ(object.variable("never").type, 0);
    EXPECT_TRUE(object.hasVariable("never"));

    // "@" names are computed by the class, never stored.
    EXPECT_EQ(object.getSystemVariable("@answer").toInt(), 42);
    EXPECT_EQ(object.getSystemVariable("@other").type, 0);
    EXPECT_FALSE(object.hasVariable("@answer"));

    // A "#" name is kept up to date by the update; the running value is not
    // the map's (the running variables below).
    PlainObject fresh(0, &world);
    fresh.update(0.02f);
    EXPECT_EQ(fresh.findVariable("#frametime").type, 3);
    EXPECT_FLOAT_EQ(fresh.findVariable("#frametime").toFloat(), 0.02f);
    Bytes expected;
    // The count is 0 although findVariable has just returned the value: what the update sets is
    // not written.
    expected.u32(0).plainMeshState().u16(0);
    EXPECT_EQ(saved(fresh), expected.data);
}

// A variable the running world sets ("#frametime" by every update) is saved
// as the map held it, so that running alone never changes the saved map;
// what a tool or the user sets is saved.
TEST_F(BaseObjectTest, RunningVariablesAreSavedAsTheMapHeldThem) {
    const uint32_t frameTime = hashName("#frametime");
    const struct {
        const char* what;
        bool held;         // the record carries "#frametime" = 0.5
        float setBetween;  // set by a tool between the updates; 0: nothing
        bool written;
        float value;
    } rows[] = {
        {"made by the update: not written", false, 0, false, 0},
        {"read from the record: written as read", true, 0, true, 0.5f},
        {"set by a tool before the next update: written as set", true, 0.25f, true, 0.25f},
        {"set by a tool on an object without it: written as set", false, 0.25f, true, 0.25f},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        Bytes record;
        record.u32(0).plainMeshState();
        if (row.held) record.u16(1).u32(frameTime).u8(3).f32(0.5f);
        else record.u16(0);
        std::unique_ptr<DataStream> in(reader(record.data));
        PlainObject object(*in, 4, &world);
        object.update(0.023f);
        // Comes between two updates, so the second one overwrites the live value with 0.063 while
        // the saved value has to stay 0.25.
        if (row.setBetween != 0) object.variable(frameTime).setFloat(row.setBetween);
        object.update(0.063f);
        EXPECT_FLOAT_EQ(object.findVariable(frameTime).toFloat(), 0.063f) << "the update still sets it";
        Bytes expected;
        expected.u32(0).plainMeshState();
        if (row.written) expected.u16(1).u32(frameTime).u8(3).f32(row.value);
        else expected.u16(0);
        const std::string first = saved(object);
        EXPECT_EQ(first, expected.data);
        object.update(0.041f);
        // A third update with another time must leave the saved bytes unchanged, although the live
        // value moves on.
        EXPECT_EQ(saved(object), first) << "saved again after more frames";
    }
}

TEST_F(BaseObjectTest, MeshStateHelpers) {
    PlainObject object(0, &world);
    // Asking for a selection that does not exist creates it with the defaults. The result is a
    // reference into the object, so the change to variant below is seen by the next call.
    SubMeshSelection& selection = object.subMeshSelection(3);
    EXPECT_EQ(selection.variant, 255);
    EXPECT_EQ(selection.extra, 0);
    selection.variant = 1;
    EXPECT_EQ(object.subMeshSelection(3).variant, 1);
    object.setMovingPartTarget(5, 1.0f); // no such part: nothing happens
    EXPECT_TRUE(object.meshState.parts.empty());
}

TEST_F(BaseObjectTest, IdZeroIsNotRegistered) {
    PlainObject object(0, &world);
    EXPECT_TRUE(world.objects.empty());
    EXPECT_TRUE(world.updateList.empty());
    // Id 0 marks an object the world does not list, so the first id handed out is 1. This is why
    // the other tests can keep objects with id 0 on the stack.
    EXPECT_EQ(world.newObjectId(), 1u);
}

} // namespace
