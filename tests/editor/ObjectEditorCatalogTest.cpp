// The object part of the editor catalogue that both object tools read when
// they are made, and the cancel control they share.
#include "ObjectToolScene.h"
#include "editor/ObjectEditor.h"
#include "foundation/DataStream.h"
#include "editor/EditorInputControl.h"

using namespace editortest;

namespace {

// No mesh is made for these keys. The tests here use them purely as identifiers that tie a
// catalogue record to findItem.
const FileKey meshK = hashPackFile("alpha", "/Meshes/k.msh");
const FileKey meshD = hashPackFile("alpha", "/Meshes/d.msh");
const FileKey meshE = hashPackFile("alpha", "/Meshes/e.msh");

class ObjectEditorCatalogTest : public ObjectToolScene {};

}  // namespace

TEST_F(ObjectEditorCatalogTest, KeepsObjectItemsPerPackAndIndexesTheLaterPack) {
    Bytes first;
    // Three names (the first one counts, whatever its code), one track segment
    // to skip, one box, and variables: a bool stored as 2, an unknown type 9
    // without value bytes, then two entries sharing one hash.
    first.head(meshK, 0x22, 17, 0x41200000u).u16(3).u32(9).text("First").u32(1).text("Second").u32(5).text("Third");
    // One segment is two bytes and four vectors. The reader has to step over exactly these bytes,
    // or the box count on the next line is read from the wrong place.
    first.u16(1).u8(6).u8(0).vec(0, 0, 0).vec(0, 0, 0).vec(0, 0, 10).vec(0, 0, 0);
    first.u16(1).vec(1, 2, 3).vec(0, 0.5f, 0);
    Bytes vars;
    vars.text("lit").u32(0x11).u8(VARIABLE_BOOL).u32(2);
    // Type 9 has no value bytes, so the entry "n" starts right after the type byte.
    vars.text("odd").u32(0x22).u8(9);
    vars.text("n").u32(0x33).u8(VARIABLE_INT).u32(uint32_t(-3));
    vars.text("s").u32(0x33).u8(VARIABLE_STRING).text("x");
    // The header counts four entries, but the item keeps two: the unknown type is dropped, and "s"
    // replaces "n" under the hash 0x33.
    first.u16(4).u32((uint32_t)vars.data.size());
    first.data += vars.data;
    // Flags 0x20 lack the bit 0x02 that the kept records carry. The record must still be read to
    // its end, because the one for meshE follows it.
    first.data += record(meshD, 0x20, 0, "Dropped").data;  // no object bit
    Bytes unnamed;
    // A record without names is kept, with an empty name.
    unnamed.head(meshE, 0x02, 0).u16(0).emptyTail();
    first.data += unnamed.data;
    catalogue(0, first, 3);
    catalogue(1, record(meshK, 0x02, 0, "Later"), 1);

    ObjectEditor tool(nullptr, nullptr);
    std::vector<String> all;
    listPacks(all);
    ASSERT_EQ(tool.packs.size(), all.size());  // also packs without a catalogue
    const ObjectEditor::CatalogPack* alpha = nullptr;
    const ObjectEditor::CatalogPack* beta = nullptr;
    for (const auto& pack : tool.packs) {
        // alpha and beta mean the first and second pack in listing order, whatever the packs are
        // called there.
        if (pack.name == order[0]) alpha = &pack;
        if (pack.name == order[1]) beta = &pack;
    }
    ASSERT_TRUE(alpha && beta);
    ASSERT_EQ(alpha->items.size(), 2u);
    ASSERT_EQ(beta->items.size(), 1u);

    const ObjectEditor::CatalogItem& k = *alpha->items[0];
    EXPECT_EQ(k.name, "First");
    EXPECT_EQ(k.flags, 0x22u);
    EXPECT_EQ(k.kind, 17);
    EXPECT_EQ(k.value, 0x41200000u);
    ASSERT_EQ(k.boxes.size(), 1u);
    EXPECT_EQ(k.boxes[0].position, Vector3D(1, 2, 3));
    EXPECT_EQ(k.boxes[0].angles, Vector3D(0, 0.5f, 0));
    ASSERT_EQ(k.variables.size(), 2u);
    EXPECT_EQ(k.variables.at(0x11).value.type, VARIABLE_BOOL);
    EXPECT_TRUE(k.variables.at(0x11).value.toBool());
    EXPECT_EQ(k.variables.at(0x33).name, "s");
    EXPECT_EQ(k.variables.at(0x33).value.toString(), "x");
    EXPECT_EQ(alpha->items[1]->name, "");

    // Three items share two keys: meshK occurs in both packs and meshE in one.
    EXPECT_EQ(tool.itemsById.size(), 2u);
    EXPECT_EQ(tool.findItem(meshK), beta->items[0]);  // the later pack's item
    EXPECT_EQ(tool.findItem(meshD), nullptr);
}

TEST_F(ObjectEditorCatalogTest, DamagedCatalogueKeepsTheCompleteRecords) {
    const Bytes whole = record(meshK, 0x02, 0, "Whole");
    const Bytes next = record(meshE, 0x02, 0, "Cut");
    struct Case {
        const char* name;
        std::string bytes;
        size_t items;
    } cases[] = {
        {"second record cut short", whole.data + next.data.substr(0, next.data.size() - 3), 1},
        {"count far beyond the bytes", whole.data, 1},
        {"no bytes after the count", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes file;
        // The count always promises more than the bytes hold, 5 records for no bytes or 1000000
        // for one or two, so reading has to stop at the end of the data.
        file.u32(c.items == 0 ? 5 : 1000000u);
        file.data += c.bytes;
        ObjectEditor tool(nullptr, nullptr);
        ObjectEditor::CatalogPack pack;
        auto in = reader(file.data);
        testing::internal::CaptureStdout();
        tool.readCatalog(*in, pack, "alpha::editor.dat");
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(pack.items.size(), c.items);
        EXPECT_NE(out.find("Damaged editor catalogue alpha::editor.dat"), std::string::npos) << out;
        // The pack is a local of the test and not part of tool.packs, so its items are freed here.
        for (auto* item : pack.items) delete item;
    }
}

TEST_F(ObjectEditorCatalogTest, OnlyAPressOfCancelEndsTheTool) {
    // Releasing cancel, or pressing a different control, must leave the tool running.
    const struct {
        int id;
        bool pressed, done;
    } cases[] = {{EditorCancel, true, true}, {EditorCancel, false, false}, {EditorDelete, true, false}};
    for (const auto& c : cases) {
        ObjectEditor tool(nullptr, nullptr);
        tool.onControl(c.id, c.pressed);
        EXPECT_EQ(tool.done, c.done) << c.id << " " << c.pressed;
    }
}
