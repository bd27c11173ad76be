// The object placing tool: its lists, the preview under the mouse, the keys
// that move, turn and scale it, placing single and track objects, and the
// sub-mesh and variables panels that prepare what placed objects carry.
#include <algorithm>
#include <cmath>

#include "ObjectToolScene.h"
#include "editor/ObjectEditorAdd.h"
#include "scene/DynamicObject.h"
#include "editor/EditorInputControl.h"

using namespace editortest;

namespace {

// Drives the object placing tool through the editor as a user would: command 301 opens it, list
// clicks and typed fields set what will be placed, and control codes, mouse events and update
// ticks act on it. Results are read back from the tool's state, the rows of its HUD lists, the
// preview and the newest object in the tile. The catalogues and meshes have to exist before the
// editor opens, so the main fixture prepares them first, and a second, bare fixture serves the
// test that needs a broken layout. Two tests call the snapping and the track object factory
// directly.
const FileKey meshA = hashPackFile("alpha", "/Meshes/a.msh");
const FileKey meshB = hashPackFile("alpha", "/Meshes/b.msh");
const FileKey meshC = hashPackFile("beta", "/Meshes/c.msh");
const FileKey boxMesh = hashPackFile("alpha", "/Meshes/box.msh");
// Variables are stored and looked up by these hashes, not by their names; hashLabel belongs to the
// variable called "name".
const uint32_t hashCount = 0x101, hashOn = 0x102, hashLabel = 0x103, hashLimit = 0x104;

void expectNear(const Vector3D& a, const Vector3D& b, const char* what) {
    EXPECT_NEAR(a.x, b.x, 1e-3f) << what;
    EXPECT_NEAR(a.y, b.y, 1e-3f) << what;
    EXPECT_NEAR(a.z, b.z, 1e-3f) << what;
}

// Opens the editor with the placing tool active over two small catalogues. The tool pointer is
// borrowed from the editor and is good only while the editor keeps that tool.
class ObjectEditorAddTest : public ObjectToolScene {
protected:
    ObjectEditorAdd* tool = nullptr;

    // "alpha": "Bench" (meshA, a dummy with a box and four variables) and
    // "Arch" (meshB); "beta": "Crane" (meshC, kind 35).
    void SetUp() override {
        ObjectToolScene::SetUp();
        PickBox box;
        box.position = Vector3D(0, 0, 2);
        Bytes vars;
        vars.text("count").u32(hashCount).u8(VARIABLE_INT).u32(7);
        vars.text("on").u32(hashOn).u8(VARIABLE_BOOL).u32(0);
        vars.text("name").u32(hashLabel).u8(VARIABLE_STRING).text("abc");
        vars.text("limit").u32(hashLimit).u8(VARIABLE_UINT).u32(3);
        // The last argument is the number of variables packed into vars and must match the four
        // written above.
        Bytes alpha = record(meshA, 0x22, 0, "Bench", {box}, vars, 4);
        // Two records back to back form the pack's catalogue, so the count passed with them is 2.
        alpha.data += record(meshB, 0x02, 0, "Arch").data;
        catalogue(0, alpha, 2);
        catalogue(1, record(meshC, 0x02, 35, "Crane"), 1);
        Render::Mesh* a = mesh(meshA);
        // The three sub-meshes cover the ways the panel sorts them. "lamp" has one variant and
        // starts at 255, switched off, so it becomes an on/off row; "sign" starts at variant 0 and
        // "roof" has two variants, so both go to the list that offers a choice.
        addSubMesh(a, "lamp", 1, 255, {{4, "on"}});
        addSubMesh(a, "sign", 2, 0, {{0, "red"}});
        addSubMesh(a, "roof", 3, 255, {{0, "flat"}, {1, "gable"}});
        mesh(meshB);
        mesh(meshC);
        openEditor();
        editor->onCommand(301);
        tool = dynamic_cast<ObjectEditorAdd*>(editor->activeTool());
        ASSERT_NE(tool, nullptr);
    }
    // Selects an item by its visible name. A failed assertion leaves only this helper, so the
    // calling test runs on, marked as failed.
    void choose(const char* name) {
        const int row = rowOf("addobj_objlist", name);
        ASSERT_GE(row, 0) << name;
        click("addobj_objlist", row);
    }
    // A placed object with a pick box at the point where the mouse ray meets it.
    void boxOnRay(float s, float heading) {
        Scene::TerrainSingleObject* holder = single(mesh(boxMesh), onRay(s));
        PickBox b;
        // Pick boxes of a placed object hold world positions, not offsets from their holder, so
        // the box gets the same point as the object.
        b.position = onRay(s);
        b.angles = Vector3D(0, heading, 0);
        holder->pickBoxes.push_back(b);
    }
    // Relies on new objects being appended to the tile; the list must not be empty.
    Scene::TerrainObject* lastPlaced() { return tile()->objects.back(); }
};

}  // namespace

TEST_F(ObjectEditorAddTest, ListsPacksAndItemsSortedAndFiltersByPack) {
    EXPECT_TRUE(control<Scene::HUDFrame>("addobj")->visible);
    EXPECT_EQ(rows("addobj_objlist"), (std::vector<std::string>{"Arch", "Bench", "Crane"}));
    const std::vector<std::string> packs = rows("addobj_packlist");
    EXPECT_TRUE(std::is_sorted(packs.begin(), packs.end()));
    EXPECT_EQ(packs.size(), tool->packs.size());

    // The first pack is "alpha", so "Crane" from "beta" drops out of the item list.
    click("addobj_packlist", rowOf("addobj_packlist", order[0].c_str()));
    EXPECT_EQ(rows("addobj_objlist"), (std::vector<std::string>{"Arch", "Bench"}));
    click("addobj_packlist", rowOf("addobj_packlist", "global"));  // no catalogue
    EXPECT_TRUE(rows("addobj_objlist").empty());
    // Filtering narrows the items but leaves the pack list as it was.
    EXPECT_EQ(rows("addobj_packlist"), packs);

    editor->onCommand(302);  // another tool: the frame goes with its callbacks
    EXPECT_FALSE(control<Scene::HUDFrame>("addobj")->visible);
    EXPECT_FALSE(control<Scene::HUDList>("addobj_objlist")->selectCallback.isSet());
}

// Distances round to the nearest multiple of five with halves going up: 7.4 gives 5, 7.5 gives 10.
// The result is not held to the piece: on 13 m of track, 12.6 becomes 15 and t becomes 15/13,
// beyond 1. The track and the direction stay unchanged.
TEST_F(ObjectEditorAddTest, ShiftSnapsToWholeFiveMetres) {
    Scene::Track* p = piece(Vector3D(0, 0, 0), Vector3D(0, 0, 13));
    const struct {
        float distance, snapped;
    } cases[] = {{7.4f, 5}, {7.5f, 10}, {2.4f, 0}, {2.5f, 5}, {12.6f, 15}};
    for (const auto& c : cases) {
        TrackPosition s = ObjectEditorAdd::snapToFiveMetres(TrackPosition::fromDistance(p, c.distance, -1));
        EXPECT_EQ(s.distance, c.snapped) << c.distance;
        EXPECT_FLOAT_EQ(s.t, c.snapped / 13.0f) << c.distance;
        EXPECT_EQ(s.track, p);
        EXPECT_EQ(s.direction, -1);
    }
}

TEST_F(ObjectEditorAddTest, KeysMoveTurnAndScale) {
    tool->onControl(EditorObjMoveRight, true);
    tool->update(1.0f);
    tool->update(1.0f);
    // Two updates of one second each move the object by 2, so the speed is one unit per second.
    EXPECT_FLOAT_EQ(tool->offset.x, 2.0f);
    EXPECT_EQ(control<Scene::HUDText>("addobj_px")->value, "2.00");
    tool->onControl(EditorObjMoveLeft, false);  // any release of the pair stops it
    tool->update(1.0f);
    EXPECT_FLOAT_EQ(tool->offset.x, 2.0f);

    tool->onControl(EditorObjScaleDown, true);
    tool->update(6.0f);
    EXPECT_LT(tool->scale.x, 0.0f);  // no limits
    tool->onControl(EditorObjScaleDown, false);

    // The key adds half a turn and wraps the result: 4.0 + 3.141593 = 7.141593, less a full turn
    // of 6.283185, leaves 0.858407. Releasing the key must not turn the object again.
    const struct {
        float heading, expected;
    } turns[] = {{4.0f, 0.858407f}, {-1.0f, 2.141593f}, {0.0f, 3.141593f}};
    for (const auto& t : turns) {
        tool->angles.y = t.heading;
        tool->onControl(EditorTrackAttach, true);
        EXPECT_NEAR(tool->angles.y, t.expected, 1e-4f) << t.heading;
        tool->onControl(EditorTrackAttach, false);
        EXPECT_NEAR(tool->angles.y, t.expected, 1e-4f) << "release";
    }

    tool->onControl(EditorObjTurnRight, true);
    type("addobj_rx", "1.5");  // typing stops moving and turning
    EXPECT_FLOAT_EQ(tool->angles.x, 1.5f);
    EXPECT_EQ(tool->turnRate, Vector3D(0, 0, 0));
    // Text that is no number counts as zero instead of keeping the former 1.5.
    type("addobj_rx", "abc");
    EXPECT_EQ(tool->angles.x, 0.0f);

    tool->onControl(EditorCancel, true);
    EXPECT_TRUE(tool->done);
}

TEST_F(ObjectEditorAddTest, PlacesSingleObjectsOnPickBoxes) {
    // A quarter turn makes turned and unturned offsets easy to tell apart.
    boxOnRay(5, 1.5707964f);
    const size_t before = tile()->objects.size();
    tool->onMouseDown(ScreenPoint{400, 300}, 1, false, false, 0);
    EXPECT_EQ(tile()->objects.size(), before) << "no item chosen";

    choose("Bench");
    ASSERT_NE(tool->preview, nullptr);
    type("addobj_px", "1");
    // The move supplies the mouse position; the preview is checked after the update that follows.
    tool->onMouseMove(ScreenPoint{400, 300}, ScreenPoint{0, 0}, 0, false, false, 0);
    tool->update(0.02f);
    // Under the quarter turn the typed offset (1, 0, 0) points along (0, 0, -1).
    expectNear(tool->preview->position, onRay(5) + Vector3D(0, 0, -1), "preview: offset turned by the box");
    EXPECT_NEAR(tool->preview->angles.y, 1.5707964f, 1e-5f);

    tool->onMouseDown(ScreenPoint{400, 300}, 4, false, false, 0);
    EXPECT_EQ(tile()->objects.size(), before) << "right button";
    EXPECT_FALSE(editor->hasUnsavedEdits()) << "the preview is no edit";
    tool->onMouseDown(ScreenPoint{400, 300}, 1, false, false, 0);
    ASSERT_EQ(tile()->objects.size(), before + 1);
    EXPECT_TRUE(editor->hasUnsavedEdits());
    auto* placed = dynamic_cast<Scene::TerrainSingleObject*>(lastPlaced());
    ASSERT_NE(placed, nullptr);
    expectNear(placed->position, onRay(5) + Vector3D(1, 0, 0), "placed: offset not turned");
    EXPECT_EQ(placed->dummy, 1);
    ASSERT_EQ(placed->pickBoxes.size(), 1u);
    // The item's box at (0, 0, 2), turned by the heading of a quarter turn.
    expectNear(placed->pickBoxes[0].position, placed->position + Vector3D(2, 0, 0), "box");
    // These values come from the catalogue record, as nothing was typed into the variables panel.
    EXPECT_EQ(placed->variable(hashCount).toInt(), 7);
    EXPECT_EQ(placed->variable(hashLabel).toString(), "abc");

    // Placed right after "Bench" to show that its boxes, dummy flag and variables do not carry
    // over to the next item.
    choose("Arch");  // no boxes, no dummy, no variables; the preview is kept
    tool->onMouseDown(ScreenPoint{400, 300}, 1, false, false, 0);
    Scene::TerrainObject* plain = lastPlaced();
    EXPECT_EQ(plain->dummy, 0);
    EXPECT_TRUE(plain->pickBoxes.empty());
    EXPECT_FALSE(plain->hasVariable(hashCount));
}

TEST_F(ObjectEditorAddTest, PlacesTrackObjectsOnTheTrackUnderTheMouse) {
    tile();
    // Across the ray's ground point (64, 0, 10): 7.4 m from the piece's start.
    Scene::Track* p = piece(Vector3D(56.6f, 0, 10), Vector3D(76.6f, 0, 10));
    choose("Crane");
    type("addobj_py", "2");
    // The first flag stands for Shift, so the 7.4 m under the mouse become 5 m.
    tool->onMouseDown(ScreenPoint{400, 300}, 1, true, false, 0);
    auto* placed = dynamic_cast<Scene::TerrainTrackObject*>(lastPlaced());
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->kind, 35);
    EXPECT_EQ(placed->trackPosition.track, p);
    EXPECT_NEAR(placed->trackPosition.distance, 5.0f, 1e-4f) << "snapped with Shift";
    EXPECT_EQ(placed->offsetPosition, Vector3D(0, 2, 0));
    // A track object is registered in three places, which must agree: the tile's objects, the list
    // of its track piece and the world's set of kinds.
    ASSERT_FALSE(p->objects.empty());
    EXPECT_EQ(p->objects.back().get(), placed);
    EXPECT_EQ(world()->kindSet.count(placed->handle()), 1u);
}

TEST_F(ObjectEditorAddTest, SubMeshPanelPreparesTheDrawingState) {
    choose("Bench");
    EXPECT_EQ(rows("addobj_submeshmult"), (std::vector<std::string>{"lamp"}));
    EXPECT_EQ(rows("addobj_submesh"), (std::vector<std::string>{"sign", "roof"}));

    // In the variant list row 0 is "disabled", stored as 255, and the variants follow, so "red" in
    // row 1 is variant 0. That default is why row 1 starts selected.
    click("addobj_submesh", 0);  // "sign": one variant with a default
    EXPECT_EQ(rows("addobj_submeshpart"), (std::vector<std::string>{"disabled", "red"}));
    EXPECT_EQ(control<Scene::HUDList>("addobj_submeshpart")->selectedIndex(), 1);
    click("addobj_submeshpart", 0);
    // Selections are indexed by the number given to addSubMesh: 1 is "lamp", 2 is "sign", 3 is
    // "roof". A change must reach both the prepared state and the preview.
    EXPECT_EQ(tool->meshState.selections[2].variant, 255);
    EXPECT_EQ(tool->preview->subMeshSelection(2).variant, 255);

    click("addobj_submeshmult", 0);
    EXPECT_EQ(tool->meshState.selections[1].variant, 0);
    EXPECT_EQ(tool->preview->subMeshSelection(1).variant, 0);
    // The second click on the same row switches the lamp off again, from 0 back to 255.
    click("addobj_submeshmult", 0);
    EXPECT_EQ(tool->meshState.selections[1].variant, 255);

    boxOnRay(5, 0);
    tool->onMouseDown(ScreenPoint{400, 300}, 1, false, false, 0);
    EXPECT_EQ(lastPlaced()->meshState.selections[2].variant, 255);
    // "roof" was never touched and keeps its default of 255.
    EXPECT_EQ(lastPlaced()->meshState.selections[3].variant, 255);
}

TEST_F(ObjectEditorAddTest, VariablesPanelParsesByTheValueType) {
    choose("Bench");
    EXPECT_EQ(rows("addobj_variables"),
              (std::vector<std::string>{"count <7>", "on <false>", "name <abc>", "limit <3>"}));
    // Each row in list order, as the catalogue gives the variables; a row
    // shows the value every placed object takes.
    const struct {
        int row;
        const char* text;
        // Numbers are read from the leading digits and an empty text gives 0. Typing -1 into the
        // unsigned variable wraps to 4294967295, and "True" with a capital counts as false. The
        // cases run in order on one tool, so the last entry for a row is what the placed object
        // takes.
        const char* stored;
    } cases[] = {{0, "12abc", "12"}, {0, "", "0"}, {3, "-1", "4294967295"}, {1, "True", "false"}, {1, "true", "true"},
                 {2, "", ""}};
    const char* const names[] = {"count", "on", "name", "limit"};
    for (const auto& c : cases) {
        // The typed text goes to the selected row, so the click has to come first.
        click("addobj_variables", c.row);
        type("addobj_variable", c.text);
        // The row carries the variable's hash as its item data, which is the key into the tool's
        // variables.
        const uint32_t hash = uint32_t(control<Scene::HUDList>("addobj_variables")->itemData(uint32_t(c.row)));
        EXPECT_EQ(tool->variables[hash].toString(), c.stored) << names[c.row] << " " << c.text;
        EXPECT_EQ(rows("addobj_variables")[size_t(c.row)], std::string(names[c.row]) + " <" + c.stored + ">");
    }
    boxOnRay(5, 0);
    tool->onMouseDown(ScreenPoint{400, 300}, 1, false, false, 0);
    // The later empty entry replaced 12, so the object gets 0 and not the catalogue's 7.
    EXPECT_EQ(lastPlaced()->variable(hashCount).toInt(), 0);
    EXPECT_TRUE(lastPlaced()->variable(hashOn).toBool());
}

// A null mesh and a key with no mesh behind it both yield a dead handle and leave the tile and the
// track as they were. With a loaded mesh the object appears in both lists.
TEST_F(ObjectEditorAddTest, TrackObjectFactoryNeedsAMesh) {
    Scene::Track* p = piece(Vector3D(0, 0, 0), Vector3D(0, 0, 20));
    TrackPosition at = TrackPosition::fromDistance(p, 5, 1);
    Vector3D zero, one(1, 1, 1);
    const size_t before = tile()->objects.size();
    EXPECT_FALSE(tile()->createTrackObject(1000, (Render::Mesh*)nullptr, &at, &zero, &zero, &one).isAlive());
    EXPECT_FALSE(tile()->createTrackObject(1001, hashPackFile("alpha", "/none.msh"), &at, &zero, &zero, &one)
                     .isAlive());
    EXPECT_EQ(tile()->objects.size(), before);
    EXPECT_TRUE(p->objects.empty());
    Scene::ObjectHandle made = tile()->createTrackObject(1002, meshB, &at, &zero, &zero, &one);
    ASSERT_TRUE(made.isAlive());
    EXPECT_EQ(p->objects.size(), 1u);
    EXPECT_EQ(made.get(), tile()->objects.back());
}

// Kept apart from ObjectEditorAddTest, whose SetUp already opens the editor; here the layout must
// be changed before that.
class ObjectEditorAddLayoutTest : public ObjectToolScene {};

TEST_F(ObjectEditorAddLayoutTest, MissingControlEndsTheToolWithAMessage) {
    std::string layout = objectToolLayout();
    // Renames one control so that the tool cannot find it. Both names have nine characters, and
    // replace would throw if the layout lacked the original.
    layout.replace(layout.find("addobj_rz"), 9, "addobj_zz");
    dir.writeFile("Data/Global/Style/EditorMenu.xml", layout);
    openEditor();
    testing::internal::CaptureStdout();
    editor->onCommand(301);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("lacks the controls of the object placing tool"),
              std::string::npos);
    ASSERT_NE(editor->activeTool(), nullptr);
    // The tool is still created but is already done, and the next update removes it from the
    // editor.
    EXPECT_TRUE(editor->activeTool()->done);
    editor->update(0.02f);
    EXPECT_EQ(editor->activeTool(), nullptr);
}
