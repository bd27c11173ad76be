// The editor's start-up step: the catalogues of all packs laid onto the
// objects of the loaded map.
#include <cmath>
#include <vector>

#include "CatalogBytes.h"
#include "EditorScene.h"
#include "editor/EditorCatalogDefaults.h"
#include "foundation/Matrix4x4.h"

using editortest::Bytes;

namespace {

// Catalogue records and objects meet by this key: a record carries it as its id, an object has it
// through its mesh. Both keys name files of "alpha", yet the tests put records for them into
// either pack's catalogue, so a record need not lie in the pack of its mesh.
const FileKey meshM = hashPackFile("alpha", "/Meshes/m.msh");
const FileKey meshN = hashPackFile("alpha", "/Meshes/n.msh");

// Each test writes its catalogues, places objects and then calls applyEditorCatalog. The
// catalogues must be on disk before that call, as it is the step that reads them.
class CatalogDefaultsTest : public editortest::EditorScene {
protected:
    std::vector<String> order;  // the two packs in listPacks order

    void SetUp() override {
        EditorScene::SetUp();
        // One file in each folder makes both packs exist before any catalogue is written, so that
        // `order` can be filled here and catalogue() can pick a pack by index.
        dir.writeFile("Data/alpha/readme.txt", "a");
        dir.writeFile("Data/beta/readme.txt", "b");
        listPacks(order);
        ASSERT_EQ(order.size(), 2u);
    }
    // Writes the catalogue of the first or second pack in listPacks order.
    void catalogue(int pack, const Bytes& records, uint32_t count) {
        // The count is the caller's and is not checked against the records, which lets a test
        // announce two and supply one and a part.
        Bytes file;
        file.u32(count);
        file.data += records.data;
        dir.writeFile("Data/" + std::string(order[pack].c_str()) + "/editor.dat", file.data);
    }
    // One record with one name and one segment, then the given boxes and variables.
    // `variableCount` must match the entries the caller packed into `variables`; only their byte
    // size is worked out here.
    static Bytes record(FileKey id, uint32_t flags, uint16_t kind, std::vector<PickBox> boxes = {},
                        const Bytes& variables = Bytes(), uint16_t variableCount = 0) {
        Bytes b;
        b.head(id, flags, kind, 0x41200000u).u16(1).u32(1).text("Name");
        b.u16(1).u8(1).u8(0).vec(0, 0, 0).vec(0, 0, 0).vec(0, 0, 10).vec(0, 0, 0);
        b.u16((uint16_t)boxes.size());
        for (const PickBox& box : boxes)
            b.vec(box.position.x, box.position.y, box.position.z).vec(box.angles.x, box.angles.y, box.angles.z);
        b.u16(variableCount).u32((uint32_t)variables.data.size());
        b.data += variables.data;
        return b;
    }
    static PickBox box(Vector3D position, Vector3D angles = {}) {
        PickBox b;
        b.position = position;
        b.angles = angles;
        return b;
    }
};

void expectNear(const Vector3D& a, const Vector3D& b, const char* what) {
    EXPECT_NEAR(a.x, b.x, 1e-4f) << what;
    EXPECT_NEAR(a.y, b.y, 1e-4f) << what;
    EXPECT_NEAR(a.z, b.z, 1e-4f) << what;
}

}  // namespace

TEST_F(CatalogDefaultsTest, LaterNonZeroKindWins) {
    // A zero kind from the later pack leaves 17 standing, while 18 replaces it. With zero in both,
    // the object keeps kind 0 and nothing enters kindSet.
    struct Case {
        uint16_t first, second, expected;
    } cases[] = {{17, 0, 17}, {17, 18, 18}, {0, 0, 0}};
    for (const Case& c : cases) {
        catalogue(0, record(meshM, 2, c.first), 1);
        catalogue(1, record(meshM, 2, c.second), 1);
        Scene::TerrainTrackObject* object = onTrack(mesh(meshM));
        Scene::TerrainSingleObject* plain = single(mesh(meshM));
        applyEditorCatalog(*world);
        EXPECT_EQ(object->kind, c.expected) << c.first << " " << c.second;
        // For 17 then 18 the set holds one kind, not two: the overruled 17 must not be left in it.
        EXPECT_EQ(world->kindSet.size(), c.expected ? 1u : 0u);
        EXPECT_TRUE(plain->pickBoxes.empty());
        // The next case must count only its own objects; one left over with kind 18 could spoil
        // the empty set expected for {0, 0, 0}.
        world->clear();
    }
}

TEST_F(CatalogDefaultsTest, DummyFlagComesFromTheCatalogueOnly) {
    catalogue(0, record(meshN, 0x22, 0), 1);
    // No record here names meshM, so the saved 1 has to be reset to 0 even without a catalogue
    // entry.
    Scene::TerrainSingleObject* savedDummy = single(mesh(meshM));
    savedDummy->dummy = 1;
    Scene::TerrainSingleObject* marked = single(mesh(meshN));
    Scene::TerrainSingleObject* noMesh = single(nullptr);
    noMesh->dummy = 1;
    applyEditorCatalog(*world);
    EXPECT_EQ(savedDummy->dummy, 0);
    EXPECT_EQ(marked->dummy, 1);
    EXPECT_EQ(noMesh->dummy, 1);  // objects without a mesh are left alone
}

TEST_F(CatalogDefaultsTest, BoxesOfAllRecordsAreTurnedIntoWorldSpace) {
    catalogue(0, record(meshM, 2, 0, {box({1, 0, 0}, {0.1f, 0, 0})}), 1);
    // Two records with the same id in one catalogue: their boxes add up instead of the later
    // record replacing the earlier.
    Bytes two = record(meshM, 2, 0, {box({0, 2, 0})});
    two.data += record(meshM, 2, 0, {box({0, 0, 3}, {0, 0, 0.2f})}).data;
    catalogue(1, two, 2);

    const float h = (float)M_PI / 2;
    Scene::TerrainSingleObject* object = single(mesh(meshM), {10, 0, 20}, {0, h, 0});
    Scene::TerrainTrackObject* onPiece = onTrack(mesh(meshM), {1, 0, 0}, {0, 0.3f, 0});
    applyEditorCatalog(*world);

    // Heading pi/2 turns +x to -z and +z to +x; boxes keep reading order.
    ASSERT_EQ(object->pickBoxes.size(), 3u);
    // (1, 0, 0) turns to (0, 0, -1), and added to the object's (10, 0, 20) gives z = 19.
    expectNear(object->pickBoxes[0].position, {10, 0, 19}, "first pack");
    expectNear(object->pickBoxes[0].angles, {0.1f, h, 0}, "first pack angles");
    // A box straight above the origin is not moved by the heading, so only the object's position
    // is added.
    expectNear(object->pickBoxes[1].position, {10, 2, 20}, "second pack, first record");
    expectNear(object->pickBoxes[2].position, {13, 0, 20}, "second pack, second record");
    expectNear(object->pickBoxes[2].angles, {0, h, 0.2f}, "roll added");

    ASSERT_EQ(onPiece->pickBoxes.size(), 3u);
    // The world pose depends on the track piece as well as the offsets given above, so the
    // expected values are computed from it.
    const Vector3D at = onPiece->getWorldPosition(), turn = onPiece->getWorldRotation();
    expectNear(onPiece->pickBoxes[2].position, at + Vector3D(0, 0, 3) * Matrix4x4::rotation(turn), "track object");
    expectNear(onPiece->pickBoxes[2].angles, turn + Vector3D(0, 0, 0.2f), "track object angles");
}

TEST_F(CatalogDefaultsTest, DefaultVariablesFillOnlyWhatIsMissing) {
    Bytes vars;
    vars.text("count").u32(1001).u8(1).u32(7);
    // Type 9 is followed by no value bytes, so "lit" is read correctly only if the reader goes
    // straight on to the next name.
    vars.text("odd").u32(1002).u8(9);
    vars.text("lit").u32(1003).u8(4).u32(2);
    vars.text("label").u32(1004).u8(5).text("first");
    vars.text("label").u32(1004).u8(5).text("second");  // same hash: the later one counts
    catalogue(0, record(meshM, 2, 0, {}, vars, 5), 1);

    Scene::TerrainSingleObject* has = single(mesh(meshM));
    // The object's own 5 must survive the catalogue's default of 7.
    has->variable(1001u).setInt(5);
    Scene::TerrainSingleObject* fresh = single(mesh(meshM));
    applyEditorCatalog(*world);

    EXPECT_EQ(has->variable(1001u).toInt(), 5);
    EXPECT_EQ(fresh->variable(1001u).type, VARIABLE_INT);
    EXPECT_EQ(fresh->variable(1001u).toInt(), 7);
    EXPECT_EQ(fresh->variables.count(1002u), 0u);  // unknown type dropped
    EXPECT_EQ(fresh->variable(1003u).type, VARIABLE_BOOL);
    EXPECT_TRUE(fresh->variable(1003u).toBool());
    EXPECT_STREQ(fresh->variable(1004u).toString().c_str(), "second");
}

TEST_F(CatalogDefaultsTest, DamagedCatalogueIsReportedAndTheRestStillApplies) {
    Bytes damaged = record(meshN, 0x22, 0);
    // The head takes 8 + 4 + 2 + 4 = 18 bytes and the name count 2 more, so the cut falls just
    // before the name. Id and flags are whole, yet they must not be applied.
    damaged.data += record(meshM, 0x22, 0).data.substr(0, 20);
    catalogue(0, damaged, 2);
    catalogue(1, record(meshM, 2, 17), 1);
    Scene::TerrainSingleObject* n = single(mesh(meshN));
    Scene::TerrainTrackObject* m = onTrack(mesh(meshM));

    testing::internal::CaptureStdout();
    applyEditorCatalog(*world);
    const std::string message = testing::internal::GetCapturedStdout();
    // The record number in the message counts from one.
    EXPECT_NE(message.find("Damaged editor catalogue " + std::string(order[0].c_str()) + "/editor.dat: record 2 of 2"),
              std::string::npos)
        << message;
    EXPECT_EQ(n->dummy, 1);   // complete record before the damage
    EXPECT_EQ(m->dummy, 0);   // the cut record is not used
    EXPECT_EQ(m->kind, 17);   // the other pack still counts
}
