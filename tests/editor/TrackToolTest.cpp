// The track tool: catalogue lists and sub-mesh panel, keys, the preview
// geometry of every TrackMode, the slope and height detents, the pick frame
// on existing track, and laying pieces with their joints.
#include "ToolFixture.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "CatalogBytes.h"
#include "editor/TrackEditor.h"
#include "fixtures/TrackNetwork.h"
#include "foundation/PackIndex.h"
#include "hud/HUDFrame.h"
#include "hud/HUDList.h"
#include "hud/HUDText.h"
#include "scene/TerrainSingleObject.h"
#include "scene/TerrainSplineObject.h"
#include "scene/TerrainTile.h"
#include "track/Track.h"
#include "track/TrackJoint.h"
#include "track/TrackPosition.h"

using namespace editortest;

namespace {

// Drives a track tool frame by frame against small catalogues and meshes made in the test. The
// set-up writes the packs, begin() opens the editor and builds the tool, and a test then chooses
// an item, fixes a mode and start frame, and steps the tool with a point. Each step turns the
// point, the typed fields and the key offsets into a start frame, an end frame and a preview, and
// laying turns that into tracks and joints in the world. An item has to be chosen before the mode
// is set, because choosing one puts the mode back to none.
const float Pi = 3.14159265358979f;
const FileKey straightKey = hashPackFile("alpha", "/Meshes/straight.msh");
const FileKey turnoutKey = hashPackFile("alpha", "/Meshes/turnout.msh");
const FileKey objectKey = hashPackFile("alpha", "/Meshes/lamp.msh");
// This key has a catalogue record but no cached mesh, so the item is listed and then fails to load
// when it is chosen.
const FileKey missingKey = hashPackFile("alpha", "/Meshes/missing.msh");

// One run of track inside a catalogue item, with both ends given relative to the item's origin. A
// segment with attachOnly set gives no track when the item is laid, but its ends still count for
// the attach key.
struct Segment {
    uint8_t type;
    uint8_t attachOnly;
    Vector3D startPosition, startAngles, endPosition, endAngles;
};

// Builds the bytes of one catalogue item. Records follow each other without a separator, so each
// count written here must match the entries after it, or the reader would take the next record
// from the wrong place.
Bytes record(FileKey id, uint32_t flags, const char* name, float length, const std::vector<Segment>& segments,
             const std::vector<PickBox>& boxes = {}) {
    // The header takes an integer, so the float's bits are copied over. Passing 20.0f directly
    // would store the integer 20, which does not read back as a length of 20.
    uint32_t value;
    std::memcpy(&value, &length, 4);
    Bytes b;
    b.head(id, flags, 0, value).u16(1).u32(1).text(name);
    b.u16((uint16_t)segments.size());
    for (const Segment& s : segments) {
        b.u8(s.type).u8(s.attachOnly);
        for (const Vector3D* v : {&s.startPosition, &s.startAngles, &s.endPosition, &s.endAngles})
            b.vec(v->x, v->y, v->z);
    }
    b.u16((uint16_t)boxes.size());
    for (const PickBox& box : boxes)
        b.vec(box.position.x, box.position.y, box.position.z).vec(box.angles.x, box.angles.y, box.angles.z);
    return b.u16(0).u32(0);
}

const Segment straight20{2, 0, {0, 0, 0}, {0, 0, 0}, {0, 0, 20}, {0, 0, 0}};

class TrackToolTest : public ToolFixture {
protected:
    // The fixture owns this tool itself instead of handing it to the editor, so tests can call
    // step() with chosen points and picks.
    std::unique_ptr<TrackEditor> tool;
    std::vector<String> packs;
    String later;  // of alpha and beta, the pack listed last

    // The catalogue files have to be on disk before the packs are listed here and before a test
    // opens the editor, since the tool fills its lists from them.
    void SetUp() override {
        ToolFixture::SetUp();
        Bytes alpha;
        // The number of records that follow: Straight, Lamp, Turnout and Unloadable. It has to
        // change when a record is added or removed.
        alpha.u32(4);
        alpha.data += record(straightKey, 1, "Straight", 20, {straight20}).data;
        alpha.data += record(objectKey, 2, "Lamp", 0, {}).data;
        // Starts in the same pose as the straight segment and ends 2 to the side, so the two
        // tracks share a start joint and have separate end joints.
        const Segment branch{2, 0, {0, 0, 0}, {0, 0, 0}, {2, 0, 20}, {0, 0.2f, 0}};
        const Segment attach{2, 1, {0, 0, 0}, {0, 0, 0}, {0, 0, -5}, {0, 0, 0}};
        alpha.data += record(turnoutKey, 3, "Turnout", 20, {straight20, branch, attach},
                             {PickBox{Vector3D(0, 0, 10), Vector3D(0, 0.5f, 0)}})
                          .data;
        alpha.data += record(missingKey, 1, "Unloadable", 20, {straight20}).data;
        dir.writeFile("Data/alpha/editor.dat", alpha.data);
        Bytes beta;
        beta.u32(1);
        // Uses the same id as alpha's Straight with length 25 instead of 20, so the length found
        // later tells which pack's record won.
        beta.data += record(straightKey, 1, "Straight B", 25, {straight20}).data;
        dir.writeFile("Data/beta/editor.dat", beta.data);
        resetPackIndex();
        listPacks(packs);
        // There is no break, so the last match stays: for the order alpha, beta the result is
        // beta.
        for (const String& p : packs)
            if (p == "alpha" || p == "beta") later = p;
        mesh(straightKey);
        mesh(turnoutKey);
    }
    // The tool was built on a raw pointer to the editor and may have a preview in its world, so it
    // goes before the fixture takes the editor down.
    void TearDown() override {
        tool.reset();
        ToolFixture::TearDown();
    }
    // Mode 3 is the one command 401 passes to the track tool. Choosing an item sets trackMode
    // separately.
    void begin() {
        open();
        tool.reset(new TrackEditor(editor.get(), editor->hudRoot, 3));
    }
    Scene::HUDList* list(const char* name) { return control<Scene::HUDList>(name); }
    String& text(const char* name) { return control<Scene::HUDText>(name)->value; }
    int row(Scene::HUDList* l, const char* t) {
        for (uint32_t i = 0; i < l->size(); ++i)
            if (l->items[i].text == t) return int(i);
        return -1;
    }
    // Selects the row and then calls the callback by hand, as a click would. A missing row ends
    // this helper with a recorded failure, but the calling test runs on.
    void choose(Scene::HUDList* l, const char* t) {
        const int r = row(l, t);
        ASSERT_GE(r, 0) << t;
        l->setSelected(r, true);
        l->selectCallback(l->id, r);
    }
    void item(const char* name) { choose(list("addtrk_objlist"), name); }
    // One frame with the mouse on open ground at the point.
    void frameAt(Vector3D point, float dt = 0.02f, Vector3D angles = {}) {
        // The default TrackPosition means that no track is picked, so the frame comes from the
        // point and angles. The step has to return true, which it does not do when the panel lacks
        // a text field.
        ASSERT_TRUE(tool->step(dt, point, angles, tile(0, 0), TrackPosition()));
    }
    // Fixes the start frame (as mode none left it) and switches to the mode.
    void startAt(Vector3D position, Vector3D angles, int mode) {
        tool->startFrame.position = position;
        tool->startFrame.angles = angles;
        tool->trackMode = mode;
    }
};

void expectNear(const Vector3D& v, float x, float y, float z, float tolerance = 0.01f) {
    EXPECT_NEAR(v.x, x, tolerance);
    EXPECT_NEAR(v.y, y, tolerance);
    EXPECT_NEAR(v.z, z, tolerance);
}

TEST_F(TrackToolTest, ListsPacksAndTrackItemsTheLaterPackWinningAnId) {
    begin();
    EXPECT_TRUE(control<Scene::HUDFrame>("addtrk")->visible);
    Scene::HUDList* packList = list("addtrk_packlist");
    std::vector<std::string> names;
    for (auto& i : packList->items) names.push_back(i.text.c_str());
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    EXPECT_EQ(names.size(), packs.size());

    Scene::HUDList* pieces = list("addtrk_objlist");
    std::vector<std::string> rows;
    for (auto& i : pieces->items) rows.push_back(i.text.c_str());
    // Both names of the shared id are listed, while Lamp, whose flags are 2, is left out. The two
    // names lead to one item below, so both give the same length.
    EXPECT_EQ(rows, (std::vector<std::string>{"Straight", "Straight B", "Turnout", "Unloadable"}));
    for (const char* n : {"Straight", "Straight B"}) {
        item(n);
        ASSERT_TRUE(tool->selectedItem);
        EXPECT_EQ(tool->selectedItem->valueAsFloat(), later == "beta" ? 25.0f : 20.0f) << n;
    }

    choose(packList, "alpha");
    rows.clear();
    for (auto& i : pieces->items) rows.push_back(i.text.c_str());
    EXPECT_EQ(rows, (std::vector<std::string>{"Straight", "Turnout", "Unloadable"}));
    // The pack has to be listed, or choose() would fail. It offers no track items, so the list is
    // emptied rather than left with alpha's rows.
    choose(packList, "metro");
    EXPECT_EQ(pieces->size(), 0u);

    auto* frame = control<Scene::HUDFrame>("addtrk");
    // Closing just marks the tool as done. The frame stays visible until the tool is destroyed.
    frame->closeCallback(frame->id);
    EXPECT_TRUE(tool->done);
    tool.reset();
    EXPECT_FALSE(frame->visible);
}

TEST_F(TrackToolTest, SubMeshPanelEditsTheStateAndThePreview) {
    Render::Mesh* m = engine.meshCache[turnoutKey];
    // The three sub-meshes cover the panel's sorting: one variant goes to the multi-select list,
    // two go to the choice list, and none appears in neither. They are added before the item is
    // chosen, which is when the lists are filled.
    subMesh(m, "lamp", 1, {4}, 255);
    subMesh(m, "blade", 2, {0, 1}, 0);
    subMesh(m, "empty", 3, {}, 255);
    begin();
    item("Turnout");
    frameAt(Vector3D(5, 0, 5));
    Scene::BaseObject* preview = tool->preview.get();
    ASSERT_TRUE(preview);

    Scene::HUDList* choice = list("addtrk_submesh");
    Scene::HUDList* mult = list("addtrk_submeshmult");
    Scene::HUDList* part = list("addtrk_submeshpart");
    ASSERT_EQ(mult->size(), 1u);
    EXPECT_EQ(mult->items[0].text, "lamp");
    ASSERT_EQ(choice->size(), 2u);
    EXPECT_EQ(choice->items[0].text, "blade");

    choose(choice, "blade");
    // The rows are "disabled", v0 and v1, so a variant's row is its index plus one and the default
    // variant 0 is row 1.
    ASSERT_EQ(part->size(), 3u);
    EXPECT_EQ(part->items[0].text, "disabled");
    EXPECT_EQ(part->selectedIndex(), 1);  // the default variant 0
    choose(part, "v1");
    EXPECT_EQ(tool->meshState.selections[2].variant, 1);
    EXPECT_EQ(preview->subMeshSelection(2).variant, 1);

    choose(mult, "lamp");
    // The selection holds the variant's index and not its id: lamp's single variant has id 4 but
    // is stored as 0. The value 255 below means switched off.
    EXPECT_EQ(tool->meshState.selections[1].variant, 0);
    mult->setSelected(0, false);
    mult->selectCallback(mult->id, 0);
    EXPECT_EQ(preview->subMeshSelection(1).variant, 255);

    // Another item: the preview takes its mesh at once and the mode is none.
    tool->trackMode = TrackEditor::ModeCurve;
    item("Straight");
    // The preview object from before is kept and given the new mesh, so the pointer taken above is
    // still good here.
    EXPECT_EQ(static_cast<Scene::TerrainObject*>(preview)->mesh, engine.meshCache[straightKey]);
    EXPECT_EQ(tool->trackMode, TrackEditor::ModeNone);
}

TEST_F(TrackToolTest, Keys) {
    begin();
    tool->onControl(EditorTrackAttach, true);
    EXPECT_EQ(tool->attachIndex, 0u);  // no item
    item("Turnout");                    // three segments
    // Three segments have six ends, so the index runs from 0 to 5 and the sixth press wraps to 0.
    for (uint32_t expected : {1u, 2u, 3u, 4u, 5u, 0u}) {
        tool->onControl(EditorTrackAttach, true);
        EXPECT_EQ(tool->attachIndex, expected);
    }
    // The key ids are consecutive and in the order of the modes, so the first gives mode 1 and the
    // last mode 6. The loop leaves the tool in mode 6, which the first cancel below needs.
    for (int id = EditorTrackAuto; id <= EditorTrackJoin; ++id) {
        tool->onControl(id, true);
        EXPECT_EQ(tool->trackMode, id - EditorTrackAuto + 1);
    }
    // A move-right press shifts the offset by 0.5 at once, while a turn key sets a rate that holds
    // until the key is released.
    tool->onControl(EditorObjMoveRight, true);
    tool->onControl(EditorObjTurnUp, true);
    EXPECT_FLOAT_EQ(tool->offset.x, 0.5f);
    EXPECT_FLOAT_EQ(tool->adjustRate.x, 5.0f);
    tool->onControl(EditorObjTurnUp, false);
    EXPECT_FLOAT_EQ(tool->adjustRate.x, 0.0f);
    tool->onControl(EditorObjTurnLeft, true);
    tool->adjust = Vector3D(3, 2, 1);
    tool->onControl(EditorCancel, true);  // leaves the mode
    EXPECT_EQ(tool->trackMode, 0);
    EXPECT_FALSE(tool->done);
    EXPECT_EQ(tool->offset, Vector3D(0, 0, 0));
    EXPECT_EQ(tool->adjust, Vector3D(0, 0, 0));
    EXPECT_FLOAT_EQ(tool->adjustRate.y, -1.0f);  // rates stay
    tool->onControl(EditorCancel, true);          // ends the tool
    EXPECT_TRUE(tool->done);
    tool->onControl(EditorTrackNoSlope, true);
    EXPECT_EQ(tool->noSlope, 1);
}

TEST_F(TrackToolTest, ModeGeometry) {
    begin();
    item("Turnout");  // length 20
    struct Case {
        const char* what;
        int mode;
        Vector3D start, startAngles, point;
        const char *len, *cur, *slope;
        Vector3D end;
        float endHeading, endPitch, radius;
        const char *lenAfter, *curAfter;
    } cases[] = {
        {"straight", 3, {1, 2, 3}, {0, 0.3f, 0}, {30, 2.5f, 40}, "", "", "", {14.89f, 2, 47.91f}, 0.3f, 0, 0,
         "47.01", "0.00"},
        {"straight, start pitch", 3, {1, 2, 3}, {0.05f, 0.3f, 0}, {30, 2.5f, 40}, "", "", "",
         {14.89f, 2 - 2.3497f, 47.91f}, 0.3f, 0.05f, 0, "47.01", "0.00"},
        {"straight with slope 20", 3, {1, 2, 3}, {0.05f, 0.3f, 0}, {30, 2.5f, 40}, "", "", "20",
         {14.89f, 2 - 2.3497f - 0.47f, 47.91f}, 0.3f, 0.03f, 2351.1f, "47.01", "0.00"},
        {"dynamic arc", 2, {0, 0, 0}, {0, 0, 0}, {9, 9, 9}, "25", "120", "", {43.30f, 0, 25}, 2.0944f, 0, 0, "25",
         "120"},
        {"dynamic straight", 2, {0, 0, 0}, {0, 1, 0}, {9, 9, 9}, "25", "0", "", {21.04f, 0, 13.51f}, 1, 0, 0, "25",
         "0"},
        {"curve, quarter circle", 4, {0, 0, 0}, {0, 0, 0}, {10, 0, 10}, "", "", "", {10, 0, 10}, Pi / 2, 0, 0,
         "15.71", "90.00"},
        {"curve, straight ahead", 4, {0, 0, 0}, {0, 0, 0}, {0, 0, 30}, "", "", "", {0, 0, 30}, 0, 0, 0, "30.00",
         "0.00"},
        {"auto", 1, {0, 0, 0}, {0, 0, 0}, {5, 1, 30}, "7", "8", "", {5, 1, 30}, 0, 0, 0, "", ""},
        {"s-bend", 5, {0, 0, 0}, {0.01f, 0.4f, 0}, {5, 1, 30}, "", "", "", {5, 1, 30}, 0.4f, 0.01f, 0, "", ""},
        {"join", 6, {0, 0, 0}, {0, 0.4f, 0}, {5, 1, 30}, "", "", "", {5, 1, 30}, 0.4f, 0, 0, "", ""},
    };
    for (const Case& c : cases) {
        startAt(c.start, c.startAngles, c.mode);
        // The fields are input in some modes and output in others, so each case sets them anew.
        // Otherwise a length written by a straight case would feed the next dynamic one.
        text("addtrk_len") = c.len;
        text("addtrk_cur") = c.cur;
        text("addtrk_slp") = c.slope;
        frameAt(c.point);
        expectNear(tool->endFrame.position, c.end.x, c.end.y, c.end.z);
        EXPECT_NEAR(tool->endFrame.angles.y, c.endHeading, 1e-3) << c.what;
        EXPECT_NEAR(tool->endFrame.angles.x, c.endPitch, 1e-3) << c.what;
        EXPECT_NEAR(tool->verticalRadius, c.radius, 0.5f) << c.what;
        EXPECT_EQ(text("addtrk_len"), c.lenAfter) << c.what;
        EXPECT_EQ(text("addtrk_cur"), c.curAfter) << c.what;
        auto* preview = tool->previewObject();
        ASSERT_TRUE(preview) << c.what;
        // Indexed by mode, with mode none first. A dynamic piece with angle 0 is the exception: it
        // becomes type 2, a straight, instead of the arc type 4.
        const uint8_t types[] = {2, 5, 4, 2, 4, 3, 6};
        EXPECT_EQ(preview->type, c.mode == 2 && std::string(c.cur) == "0" ? 2 : types[c.mode]) << c.what;
        Vector3D endPosition, endAngles;
        preview->getPose(1.0f, &endPosition, &endAngles);
        EXPECT_EQ(text("addtrk_dir"), String::format("%.4f", endAngles.y)) << c.what;
        EXPECT_EQ(text("addtrk_hgt"), String::format("%.4f", endPosition.y)) << c.what;
    }

    // A dynamic piece without a length keeps the end frame, also with a
    // slope typed, frame after frame.
    const Vector3D end = tool->endFrame.position, endAngles = tool->endFrame.angles;
    startAt(Vector3D(0, 0, 0), Vector3D(0, 0, 0), 2);
    text("addtrk_len") = "-3";
    frameAt(Vector3D(50, 0, 50));
    EXPECT_EQ(tool->endFrame.position, end);
    text("addtrk_slp") = "20";
    for (int i = 0; i < 5; ++i) frameAt(Vector3D(50, 0, 50));
    EXPECT_EQ(tool->endFrame.position, end);
    EXPECT_EQ(tool->endFrame.angles, endAngles);
}

TEST_F(TrackToolTest, ModeNoneRunsStraightFromTheMouse) {
    begin();
    item("Straight");
    // Read from the item because it is 20 or 25 depending on which pack is listed last.
    const float length = tool->selectedItem->valueAsFloat();
    tool->offset = Vector3D(1, 0, 0);
    tool->noSlope = 1;  // no effect here: the start is recomputed after it
    frameAt(Vector3D(10, 0, 10), 0.02f, Vector3D(0.1f, Pi / 2, 0.3f));
    expectNear(tool->startFrame.position, 10, 0, 9);  // the sideways offset turned by the heading
    EXPECT_NEAR(tool->startFrame.angles.x, 0.1f, 1e-6);
    EXPECT_NEAR(tool->startFrame.angles.z, 0.0f, 1e-6);  // the pick's roll is dropped
    const Vector3D run = tool->endFrame.position - tool->startFrame.position;
    EXPECT_NEAR(run.length(), length, 1e-3);
    EXPECT_GT(run.x, 0);
    EXPECT_EQ(tool->previewObject()->type, 2);
}

TEST_F(TrackToolTest, SlopeStopsAtZeroAndAtTheStartPitch) {
    begin();
    item("Straight");
    startAt(Vector3D(0, 0, 0), Vector3D(0.02f, 0, 0), TrackEditor::ModeStraight);
    // The turn key's rate of 5 over a frame of 0.02 moves the slope by 0.1, so it climbs from -1
    // and meets zero first and the start pitch later.
    tool->adjust.x = -1;
    tool->onControl(EditorObjTurnUp, true);
    std::vector<float> stops;
    float previous = tool->adjust.x;
    for (int i = 0; i < 320; ++i) {  // -1 to 20.003 takes 210 steps besides the pauses
        frameAt(Vector3D(0, 0, 30));
        // The timer has its full value just in the frame that makes a stop. It then runs down
        // while the slope is held, and frames with the timer at zero must move by the normal 0.1.
        if (tool->detentTimer == TrackEditor::DetentTime) {
            stops.push_back(tool->adjust.x);
            if (stops.size() == 1) { EXPECT_EQ(tool->adjustState, TrackEditor::AdjustIdle); }
        } else if (tool->detentTimer == 0) {
            EXPECT_NEAR(tool->adjust.x - previous, 0.1f, 1e-4) << i;
        }
        previous = tool->adjust.x;
    }
    ASSERT_EQ(stops.size(), 2u);
    EXPECT_EQ(stops[0], 0.0f);
    // The start pitch 0.02 in the slope's unit is 1000 * tan(0.02), about 20.003. That is no
    // multiple of 0.1, so the tool has to set the slope to this value exactly instead of stepping
    // past it.
    EXPECT_NEAR(stops[1], 1000 * std::tan(0.02f), 1e-3);
    EXPECT_GT(tool->adjust.x, 25.0f);  // and it went on

    // While the slope is away from zero the height keys do nothing.
    tool->onControl(EditorObjTurnUp, false);
    tool->onControl(EditorObjMoveUp, true);
    for (int i = 0; i < 20; ++i) frameAt(Vector3D(0, 0, 30));
    EXPECT_EQ(tool->offset.y, 0.0f);
    EXPECT_EQ(tool->adjustState, TrackEditor::AdjustSlope);
}

TEST_F(TrackToolTest, FlatStartStopsAtZeroButKeepsTheSlopeState) {
    begin();
    item("Straight");
    startAt(Vector3D(0, 0, 0), Vector3D(0, 0, 0), TrackEditor::ModeStraight);
    // The steps give -0.15 and -0.05, and the third would reach 0.05, so crossing zero sets the
    // value to exactly 0.
    tool->adjust.x = -0.25f;
    tool->onControl(EditorObjTurnUp, true);
    for (int i = 0; i < 3; ++i) frameAt(Vector3D(0, 0, 30));
    EXPECT_EQ(tool->adjust.x, 0.0f);
    EXPECT_EQ(tool->adjustState, TrackEditor::AdjustSlope);
    for (int i = 0; i < 20; ++i) frameAt(Vector3D(0, 0, 30));
    EXPECT_GT(tool->adjust.x, 0.5f);  // not held at the start pitch
}

TEST_F(TrackToolTest, HeightMovesAndStopsAtZero) {
    begin();
    item("Straight");
    startAt(Vector3D(0, 0, 0), Vector3D(0, 0, 0), TrackEditor::ModeStraight);
    // So close to zero that one frame of the height key crosses it. The offset is set to 0, the
    // state goes idle and the pause starts.
    tool->offset.y = -0.01f;
    tool->onControl(EditorObjMoveUp, true);
    frameAt(Vector3D(0, 0, 30));
    EXPECT_EQ(tool->offset.y, 0.0f);
    EXPECT_EQ(tool->adjustState, TrackEditor::AdjustIdle);
    EXPECT_FLOAT_EQ(tool->detentTimer, TrackEditor::DetentTime);
    for (int i = 0; i < 20; ++i) frameAt(Vector3D(0, 0, 30));
    EXPECT_GT(tool->offset.y, 0.05f);
    EXPECT_EQ(tool->adjustState, TrackEditor::AdjustHeight);
}

TEST_F(TrackToolTest, PickFrameUsesTheEndPosesNearTheEndsOfAPickedPiece) {
    begin();
    item("Straight");
    TrackNetwork net;
    struct Case {
        float length, distance;
        // Near an end the frame snaps to that end, and at the start it is turned by pi so the new
        // piece leads away. On the piece of 20 a distance of 2.4 snaps and 3 does not. On the
        // piece of 4 both zones stop short of the middle, so 2.0 stays where it is.
        float z, heading;  // of the start frame in mode none
    } cases[] = {
        {4, 1.9f, 0, Pi}, {4, 2.0f, 2, 0}, {4, 2.1f, 4, 0}, {20, 2.4f, 0, Pi}, {20, 3, 3, 0}, {20, 17.6f, 20, 0},
    };
    for (const Case& c : cases) {
        Scene::Track* piece = net.straight(c.length);
        TrackPosition at(piece, c.distance / c.length, c.distance, 1);
        // The point is far away on purpose: with a piece picked, the frame has to come from the
        // track and not from the mouse.
        ASSERT_TRUE(tool->step(0.02f, Vector3D(50, 50, 50), Vector3D(), tile(0, 0), at));
        expectNear(tool->startFrame.position, 0, 0, c.z);
        EXPECT_NEAR(tool->startFrame.angles.y, c.heading, 1e-4) << c.length << " " << c.distance;
    }
    // The other modes turn the end pose round instead of the start pose.
    Scene::Track* piece = net.straight(20);
    tool->trackMode = TrackEditor::ModeJoin;
    ASSERT_TRUE(tool->step(0.02f, Vector3D(), Vector3D(), tile(0, 0), TrackPosition(piece, 0.99f, 19.8f, 1)));
    expectNear(tool->endFrame.position, 0, 0, 20);
    tool->trackMode = TrackEditor::ModeAuto;
    ASSERT_TRUE(tool->step(0.02f, Vector3D(), Vector3D(), tile(0, 0), TrackPosition(piece, 0.99f, 19.8f, 1)));
    // At the far end the piece's own heading is 0. As the end of a new piece it is turned to pi,
    // so that the new piece runs into the picked one.
    EXPECT_NEAR(tool->endFrame.angles.y, Pi, 1e-4);
    world()->clear();
}

TEST_F(TrackToolTest, LayingATurnoutSharesTheCommonStartJoint) {
    begin();
    item("Turnout");
    EXPECT_FALSE(tool->layPiece());  // no preview yet
    frameAt(Vector3D(10, 0, 10), 0.02f, Vector3D(0, 0.5f, 0));
    // Typed after the frame, so it does not shape the piece. It is there to show that laying
    // clears the field.
    text("addtrk_slp") = "12";
    const size_t tracks = world()->tracks.size(), joints = world()->joints.size();
    tool->onMouseDown(ScreenPoint{0, 0}, 4, false, false, 0);  // right button: nothing
    EXPECT_EQ(world()->tracks.size(), tracks);
    EXPECT_FALSE(editor->hasUnsavedEdits()) << "the preview is no edit";
    tool->onMouseDown(ScreenPoint{0, 0}, 1, false, false, 0);

    EXPECT_TRUE(editor->hasUnsavedEdits());
    EXPECT_FALSE(tool->preview.isAlive());
    ASSERT_EQ(world()->tracks.size(), tracks + 2);  // the attach-only segment gives none
    // One joint at the common start and one at the end of each of the two tracks. Separate start
    // joints would make four.
    ASSERT_EQ(world()->joints.size(), joints + 3);
    Scene::TerrainSingleObject* piece = nullptr;
    // In mode none the spline preview is replaced by a single object with an id of its own. In the
    // other modes the preview itself becomes the piece, as the next test shows.
    for (Scene::TerrainObject* o : tile(0, 0)->objects) {
        EXPECT_EQ(dynamic_cast<Scene::TerrainSplineObject*>(o), nullptr);  // the preview is gone
        if (auto* s = dynamic_cast<Scene::TerrainSingleObject*>(o)) piece = s;
    }
    ASSERT_TRUE(piece);
    EXPECT_NE(piece->id, 0u);
    EXPECT_EQ(piece->ownTracks.size(), 2u);
    ASSERT_EQ(piece->ownJoints.size(), 3u);
    EXPECT_EQ(piece->ownJoints.front()->branches.size(), 2u);
    ASSERT_EQ(piece->pickBoxes.size(), 1u);
    // The box sits 10 ahead of the item's origin and turns with the piece: x = 10 + 10 * sin(0.5)
    // = 14.79 and z = 10 + 10 * cos(0.5) = 18.78. Its own heading of 0.5 adds to the piece's 0.5
    // to give 1.0.
    expectNear(piece->pickBoxes[0].position, 10 + 10 * std::sin(0.5f), 0, 10 + 10 * std::cos(0.5f));
    EXPECT_NEAR(piece->pickBoxes[0].angles.y, 1.0f, 1e-5);
    Scene::Track* main = piece->ownTracks.front();
    expectNear(main->end.position, 10 + 20 * std::sin(0.5f), 0, 10 + 20 * std::cos(0.5f));
    EXPECT_EQ(tool->trackMode, 0);
    EXPECT_EQ(text("addtrk_slp"), "");
}

TEST_F(TrackToolTest, APieceLaidAgainstAFreeEndIsJoinedToIt) {
    begin();
    item("Straight");
    // First piece: straight from the origin to (0, 0, 40).
    startAt(Vector3D(0, 0, 0), Vector3D(0, 0, 0), TrackEditor::ModeStraight);
    frameAt(Vector3D(0, 0, 40));
    ASSERT_TRUE(tool->layPiece());
    ASSERT_EQ(world()->tracks.size(), 1u);
    Scene::Track* first = world()->tracks.begin()->second;
    ASSERT_TRUE(first->endJoint);
    EXPECT_EQ(first->owner->id, 0u);  // the preview became the piece, without an id

    // Second piece in join mode from that end on.
    startAt(first->end.position, first->end.angles, TrackEditor::ModeJoin);
    frameAt(Vector3D(0, 0, 70));
    EXPECT_EQ(tool->previewObject()->type, 6);
    ASSERT_TRUE(tool->layPiece());
    ASSERT_EQ(world()->tracks.size(), 2u);
    Scene::Track* second = world()->tracks.rbegin()->second;
    // The preview has type 6, but the end lies straight ahead of the start, from z = 40 to z = 70,
    // and the track laid is a plain straight of type 2.
    EXPECT_EQ(second->type, 2);
    ASSERT_TRUE(second->startJoint);
    EXPECT_EQ(second->startJoint->partner, first->endJoint);
    EXPECT_EQ(first->endJoint->partner, second->startJoint);
    EXPECT_NE(second->id, first->id);
}

// Saving while a piece is previewed writes the map without it; the tool
// shows the preview again afterwards.
TEST_F(TrackToolTest, ThePreviewIsNotSaved) {
    // Here the editor has to own the tool, because saving goes through the editor. The fixture's
    // own tool stays empty.
    makeEditorTool = defaultTool;
    open();
    world()->clear();
    tile(0, 0);
    editor->onCommand(401);
    auto* track = dynamic_cast<TrackEditor*>(editor->activeTool());
    ASSERT_NE(track, nullptr);
    choose(list("addtrk_objlist"), "Straight");
    ASSERT_TRUE(track->step(0.02f, Vector3D(10, 0, 10), Vector3D(), tile(0, 0), TrackPosition()));
    ASSERT_NE(track->previewObject(), nullptr);
    testing::internal::CaptureStdout();
    editor->onCommand(103);
    testing::internal::GetCapturedStdout();
    // Saving takes the preview out of the world, and the next step builds it again without marking
    // the map as edited.
    EXPECT_EQ(track->previewObject(), nullptr);
    ASSERT_TRUE(track->step(0.02f, Vector3D(10, 0, 10), Vector3D(), tile(0, 0), TrackPosition()));
    EXPECT_NE(track->previewObject(), nullptr);
    EXPECT_FALSE(editor->hasUnsavedEdits());

    // The editor is destroyed first so that the reopened one reads the saved file. A preview
    // written by mistake would be counted as an object below.
    editor.reset();  // the tool and its preview go
    open();           // the map as saved
    size_t objects = 0;
    for (Scene::TerrainTile* t : world()->tiles) objects += t->objects.size();
    EXPECT_EQ(objects, 0u);
}

TEST_F(TrackToolTest, UpdatePreviewsAtTheGroundUnderTheMouseAndAClickLaysIt) {
    begin();
    world()->clear();
    // The update finds its point by the mouse ray, which needs a ground mesh to hit. The other
    // tests pass the point to step() and do without one.
    if (!tile(0, 0)->mesh()) GTEST_SKIP() << "no terrain meshes on this engine";
    aimAtGround(4);
    tool->update(0.02f);
    EXPECT_FALSE(tool->preview.isAlive());  // no item yet
    item("Straight");
    tool->update(0.02f);
    ASSERT_TRUE(tool->preview.isAlive());
    expectNear(tool->startFrame.position, 4, 0, 10, 0.05f);
    tool->onMouseDown(ScreenPoint{400, 300}, 1, false, false, 0);
    EXPECT_EQ(world()->tracks.size(), 1u);
    EXPECT_FALSE(tool->preview.isAlive());
}

TEST_F(TrackToolTest, AnItemWhoseMeshCannotBeLoadedIsNeitherPreviewedNorLaid) {
    begin();
    // A good preview comes first, so the test shows that choosing the unloadable item removes it
    // and does not merely fail to make one.
    item("Straight");
    frameAt(Vector3D(5, 0, 5));
    ASSERT_TRUE(tool->preview.isAlive());
    testing::internal::CaptureStdout();
    item("Unloadable");
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Cannot load the mesh of track item Unloadable"),
              std::string::npos);
    EXPECT_FALSE(tool->preview.isAlive());
    frameAt(Vector3D(5, 0, 5));
    EXPECT_FALSE(tool->preview.isAlive());
    EXPECT_FALSE(tool->layPiece());
    EXPECT_TRUE(world()->tracks.empty());
}

TEST_F(TrackToolTest, WithoutItsTextFieldsTheUpdateDoesNothing) {
    // One missing text field is enough to make step() return false before any preview is made,
    // even with an item chosen.
    openWithout({"addtrk_dir"});
    tool.reset(new TrackEditor(editor.get(), editor->hudRoot, 3));
    item("Straight");
    EXPECT_FALSE(tool->step(0.02f, Vector3D(1, 0, 1), Vector3D(), tile(0, 0), TrackPosition()));
    EXPECT_FALSE(tool->preview.isAlive());
    tool->update(0.02f);

    tool.reset();
    editor.reset();
    // Without the piece list no items are read at all, yet the tool can still be built and
    // cancelled.
    openWithout({"addtrk_objlist"});
    tool.reset(new TrackEditor(editor.get(), editor->hudRoot, 3));
    EXPECT_TRUE(tool->itemsById.empty());
    tool->onControl(EditorCancel, true);
    EXPECT_TRUE(tool->done);
}

TEST(TrackToolNumbers, LeadingNumber) {
    // Leading blanks and trailing text are allowed, and text with no number gives 0. Reading
    // "0x10" stops at the x, and infinity or a value too large for a float also gives 0, so
    // neither can reach the geometry.
    const std::pair<const char*, float> cases[] = {{"25", 25}, {" -1.5m", -1.5f}, {"2e1", 20}, {"abc", 0},
                                                   {"", 0},    {".5", 0.5f},      {"0x10", 0}, {"inf", 0},
                                                   {"1e60", 0}};
    for (auto& c : cases) EXPECT_FLOAT_EQ(TrackEditor::leadingNumber(c.first), c.second) << c.first;
}

}  // namespace

