// The catalogue file: reading hand-made bytes, writing them back, and
// damaged files.
#include <gtest/gtest.h>

#include "CatalogBytes.h"
#include "editor/EditorCatalog.h"
#include "foundation/FileKey.h"

using editortest::Bytes;
using editortest::reader;
using editortest::written;

namespace {

// One record with every part: two names (codes 5 then 3), one segment, one
// box and variables of every type, including an unknown type 9 and a bool
// stored as 2.
Bytes fullRecord() {
    Bytes b;
    // The last argument is the raw bits of a float: 0x42480000 has exponent 132 - 127 = 5 and
    // fraction 0.5625, so 32 * 1.5625 = 50.
    b.head(0x1122334455667788ull, 0x23, 17, 0x42480000u);  // value 50.0f
    // A 16-bit count, then a 32-bit code and a text for each name. The codes are out of order on
    // purpose, so that a later write shows the sorting.
    b.u16(2).u32(5).text("five").u32(3).text("three");
    // After the count come track type 2 and attach-only 1, then start position, start angles, end
    // position and end angles.
    b.u16(1).u8(2).u8(1).vec(0, 0, 0).vec(0, 0.5f, 0).vec(0, 0, 25).vec(0, 0.5f, 0);
    b.u16(1).vec(1, 2, 3).vec(0.1f, 0.2f, 0.3f);
    // Built in a buffer of its own because the byte size of the whole block is stored ahead of the
    // entries, right after their count. Here it is 15 + 9 + 14 + 11 + 11 + 13 = 73, with a zero
    // byte ending each text.
    Bytes vars;
    vars.text("speed").u32(111).u8(3).f32(2.5f);
    vars.text("odd").u32(222).u8(9);  // no value bytes
    vars.text("flag").u32(333).u8(4).u32(2);
    vars.text("n").u32(444).u8(1).u32((uint32_t)-7);
    vars.text("u").u32(555).u8(2).u32(4000000000u);
    vars.text("code").u32(666).u8(5).text("A1");
    b.u16(6).u32((uint32_t)vars.data.size()).raw(vars.data.data(), vars.data.size());
    return b;
}

// A catalogue is a 32-bit record count followed directly by the records.
std::string fullFile() {
    Bytes f;
    f.u32(1);
    f.data += fullRecord().data;
    return f.data;
}

}  // namespace

TEST(EditorCatalog, ReadsEveryField) {
    EditorCatalog catalog;
    ASSERT_TRUE(catalog.read(*reader(fullFile())));
    ASSERT_EQ(catalog.items.size(), 1u);
    const CatalogItem& item = catalog.items[0];
    EXPECT_EQ(item.id, 0x1122334455667788ull);
    // The pack hash is the upper half of the 64-bit id.
    EXPECT_EQ(packHashOf(item.id), 0x11223344u);
    EXPECT_EQ(item.flags, 0x23u);
    EXPECT_EQ(item.kind, 17);
    EXPECT_FLOAT_EQ(item.valueAsFloat(), 50.0f);
    // Names are looked up by their code, not by their position in the file, where code 5 came
    // first.
    ASSERT_EQ(item.names.size(), 2u);
    EXPECT_STREQ(item.names.at(3).c_str(), "three");
    EXPECT_STREQ(item.names.at(5).c_str(), "five");
    ASSERT_EQ(item.segments.size(), 1u);
    EXPECT_EQ(item.segments[0].trackType, 2);
    EXPECT_EQ(item.segments[0].attachOnly, 1);
    EXPECT_FLOAT_EQ(item.segments[0].endPosition.z, 25.0f);
    EXPECT_FLOAT_EQ(item.segments[0].endAngles.y, 0.5f);
    ASSERT_EQ(item.boxes.size(), 1u);
    EXPECT_FLOAT_EQ(item.boxes[0].position.z, 3.0f);
    EXPECT_FLOAT_EQ(item.boxes[0].angles.x, 0.1f);

    ASSERT_EQ(item.variables.size(), 6u);
    const auto& v = item.variables;
    EXPECT_STREQ(v[0].name.c_str(), "speed");
    EXPECT_EQ(v[0].value.type, VARIABLE_FLOAT);
    EXPECT_FLOAT_EQ(v[0].value.toFloat(), 2.5f);
    // Unknown type: name, hash and type byte only; the next entry follows at once.
    EXPECT_STREQ(v[1].name.c_str(), "odd");
    EXPECT_EQ(v[1].hash, 222u);
    // Type 9 is not kept, so the variable becomes an empty one, but its name and hash survive.
    EXPECT_EQ(v[1].value.type, VARIABLE_NONE);
    EXPECT_STREQ(v[2].name.c_str(), "flag");
    EXPECT_EQ(v[2].value.type, VARIABLE_BOOL);
    // The stored value is 2, so a comparison with exactly 1 would fail here.
    EXPECT_TRUE(v[2].value.toBool());
    EXPECT_EQ(v[3].value.toInt(), -7);
    // Above the signed 32-bit maximum of 2147483647; taken through an int it would come out as
    // -294967296.
    EXPECT_EQ(v[4].value.toUInt(), 4000000000u);
    EXPECT_STREQ(v[5].value.toString().c_str(), "A1");
    EXPECT_EQ(v[5].hash, 666u);  // stored hash, not hashName("code")
}

TEST(EditorCatalog, WritesNamesInCodeOrderAndBoolsAsOne) {
    EditorCatalog catalog;
    ASSERT_TRUE(catalog.read(*reader(fullFile())));
    const std::string out = written([&](Stream& s) { EXPECT_TRUE(catalog.write(s)); });

    // Expected: the same file with names 3 before 5, the bool written as 1 and
    // the unknown-type variable as type 0 (it was read as empty).
    Bytes b;
    b.u32(1).head(0x1122334455667788ull, 0x23, 17, 0x42480000u);
    b.u16(2).u32(3).text("three").u32(5).text("five");
    b.u16(1).u8(2).u8(1).vec(0, 0, 0).vec(0, 0.5f, 0).vec(0, 0, 25).vec(0, 0.5f, 0);
    b.u16(1).vec(1, 2, 3).vec(0.1f, 0.2f, 0.3f);
    Bytes vars;
    vars.text("speed").u32(111).u8(3).f32(2.5f);
    vars.text("odd").u32(222).u8(0);
    vars.text("flag").u32(333).u8(4).u32(1);
    vars.text("n").u32(444).u8(1).u32((uint32_t)-7);
    vars.text("u").u32(555).u8(2).u32(4000000000u);
    vars.text("code").u32(666).u8(5).text("A1");
    // The block size is again 73: a rewritten type byte or bool value takes as many bytes as
    // before.
    b.u16(6).u32((uint32_t)vars.data.size()).raw(vars.data.data(), vars.data.size());
    EXPECT_EQ(out, b.data);

    // And it reads back to the same catalogue.
    EditorCatalog again;
    ASSERT_TRUE(again.read(*reader(out)));
    // Comparing the bytes of a second write covers every written field at once and shows that the
    // written form no longer changes when read and written again.
    EXPECT_EQ(written([&](Stream& s) { again.write(s); }), out);
}

TEST(EditorCatalog, VariableBytesCountNameZeroHashTypeAndValue) {
    CatalogItem item;
    CatalogVariable speed;
    speed.name = "speed";
    speed.value.setFloat(1.0f);
    item.variables.push_back(speed);
    // The hash was never set on this variable and still counts its four bytes, since the size
    // depends only on the name, the type and the value.
    EXPECT_EQ(EditorCatalog::variableBytes(item), 15u);  // 5 + 1 + 4 + 1 + 4
    CatalogVariable text;
    text.name = "ab";
    text.value.setString("xyz");
    item.variables.push_back(text);
    // The second entry adds 12, which makes 27: "ab" and its zero, the hash, the type byte, then
    // "xyz" and its zero.
    EXPECT_EQ(EditorCatalog::variableBytes(item), 15u + 2 + 1 + 4 + 1 + 4);
}

TEST(EditorCatalog, ReadReplacesEarlierContentsAndRepeatedNameCodes) {
    EditorCatalog catalog;
    // Three records that the read must drop; if it appended, there would be four afterwards.
    catalog.items.resize(3);
    Bytes b;
    // Two names share code 1, so the count of two in the file ends as one entry, with the later
    // text winning. The zeros after them are the counts of segments, boxes and variables and the
    // variable block's size.
    b.u32(1).head(7, 2, 0).u16(2).u32(1).text("old").u32(1).text("new").u16(0).u16(0).u16(0).u32(0);
    ASSERT_TRUE(catalog.read(*reader(b.data)));
    ASSERT_EQ(catalog.items.size(), 1u);
    ASSERT_EQ(catalog.items[0].names.size(), 1u);
    EXPECT_STREQ(catalog.items[0].names.at(1).c_str(), "new");
}

// Every cut of a valid two-record file is reported and keeps exactly the
// records that were complete before the cut.
TEST(EditorCatalog, CutShortFileKeepsCompleteRecords) {
    Bytes second;
    second.head(9, 2, 0).emptyTail();
    const std::string first = fullRecord().data;
    Bytes whole;
    whole.u32(2);
    whole.data += first + second.data;

    // Starts at 0, the empty file, and stops one byte short of the whole, so every proper prefix
    // is tried.
    for (size_t cut = 0; cut < whole.data.size(); ++cut) {
        EditorCatalog catalog;
        testing::internal::CaptureStdout();
        EXPECT_FALSE(catalog.read(*reader(whole.data.substr(0, cut)), "Test/editor.dat")) << cut;
        const std::string message = testing::internal::GetCapturedStdout();
        EXPECT_NE(message.find("Damaged editor catalogue Test/editor.dat"), std::string::npos) << cut;
        // The 4 is the record count at the start. A cut at exactly 4 + first.size() keeps the
        // first record whole and has no byte of the second.
        const size_t complete = cut >= 4 + first.size() ? 1 : 0;
        EXPECT_EQ(catalog.items.size(), complete) << cut;
    }
    EditorCatalog catalog;
    // The counterpart to the loop: the same bytes uncut must read without complaint, so the
    // failures above come from the cuts alone.
    EXPECT_TRUE(catalog.read(*reader(whole.data)));
    EXPECT_EQ(catalog.items.size(), 2u);
}

TEST(EditorCatalog, HugeCountsInATinyFileAreRejected) {
    // Each case promises far more than its bytes hold, such as 4294967295 records with one present
    // or a text whose zero never comes. The reader must stop where the data ends and not rely on
    // the count.
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"record count", Bytes().u32(0xFFFFFFFFu).head(1, 2, 0).emptyTail().data},
        {"segment count", Bytes().u32(1).head(1, 2, 0).u16(0).u16(0xFFFF).data},
        {"variable count", Bytes().u32(1).head(1, 2, 0).u16(0).u16(0).u16(0).u16(0xFFFF).u32(0).data},
        {"string without end", Bytes().u32(1).head(1, 2, 0).u16(1).u32(1).raw("abc", 3).data},
    };
    for (const Case& c : cases) {
        EditorCatalog catalog;
        testing::internal::CaptureStdout();
        const bool ok = catalog.read(*reader(c.bytes));
        const std::string message = testing::internal::GetCapturedStdout();
        EXPECT_FALSE(ok) << c.what;
        EXPECT_NE(message.find("cut short"), std::string::npos) << c.what << ": " << message;
        // The one complete record of the first case is kept.
        EXPECT_LE(catalog.items.size(), 1u) << c.what;
    }
}

TEST(EditorCatalog, WriteRefusesListsBeyondTheSixteenBitCounts) {
    EditorCatalog catalog;
    catalog.items.resize(1);
    // 65536 boxes, one more than a 16-bit count can hold; cut to 16 bits the count would be 0, and
    // the boxes after it would be read as something else.
    catalog.items[0].boxes.resize(0x10000);
    testing::internal::CaptureStdout();
    const std::string out = written([&](Stream& s) { EXPECT_FALSE(catalog.write(s)); });
    testing::internal::GetCapturedStdout();
    // Not even the record count may be written, so the limits have to be checked before the first
    // byte goes out.
    EXPECT_TRUE(out.empty());
}
