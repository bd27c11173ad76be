// The terrain tile tool (adding, removing and cutting tiles, the terrain
// cursor, its frame and texture lists) and the relocation of objects into
// the tiles that contain them.
#include "ToolFixture.h"

#include <algorithm>
#include <memory>

#include "render/TerrainBrush.h"
#include "editor/TerrainEditor.h"
#include "hud/HUDFrame.h"
#include "scene/TerrainSingleObject.h"
#include "scene/TerrainSplineObject.h"
#include "scene/TerrainTile.h"
#include "fixtures/TrackNetwork.h"
#include "track/TerrainTrackObject.h"
#include "track/TrackFrame.h"
#include "track/TrackPosition.h"

using namespace editortest;

namespace {

// Checks the terrain tile tool through its clicks, controls and printed distances, and the sorting
// of objects into tiles. The tests open an editor, mostly create a tool for one mode with start,
// and compare the world's tile list, the shared cursor variables or the text on standard output.
// Tiles are 128 m squares, with tile (0, 0) reaching from 0 to 128 on x and z, and the test points
// are chosen from that.
class TerrainToolTest : public ToolFixture {
protected:
    // The caller owns the tool and ends it by letting the pointer go, so a bare start(mode) inside
    // an expression lives only until the end of that statement.
    std::unique_ptr<TerrainEditor> start(int mode) {
        return std::unique_ptr<TerrainEditor>(new TerrainEditor(editor.get(), editor->hudRoot, mode));
    }
    bool hasTile(int16_t x, int16_t z) {
        for (Scene::TerrainTile* t : world()->tiles)
            if (t->x == x && t->z == z) return true;
        return false;
    }
};

TEST_F(TerrainToolTest, AddCreatesTheNeighbourOfTheFirstFreeEdgeNearerThanEightMetres) {
    // Edges are tried in the order north, east, south, west. An edge that already has a neighbour
    // is skipped without printing, the others print their distance, and the first below 8 m gets
    // the tile. At (125, 118) north is 128 - 118 = 10 m away, so the search goes on to east at 3
    // m; at (125, 125) north wins and east is not printed.
    struct Case {
        const char* what;
        Vector3D point;
        std::vector<std::pair<int16_t, int16_t>> present;  // besides (0, 0)
        const char* printed;
        bool created;
        int16_t x, z;
    } cases[] = {
        {"near north", {40, 0, 123}, {}, "North edge: 5.00\n", true, 0, 1},
        {"far north, near east", {125, 0, 118}, {}, "North edge: 10.00\nEast edge: 3.00\n", true, 1, 0},
        {"corner takes north", {125, 0, 125}, {}, "North edge: 3.00\n", true, 0, 1},
        {"exactly 8 m", {64, 0, 120}, {}, "North edge: 8.00\nEast edge: 64.00\nSouth edge: 120.00\nWest edge: 64.00\n",
         false, 0, 0},
        {"north taken, west near", {2, 0, 125}, {{0, 1}}, "East edge: 126.00\nSouth edge: 125.00\nWest edge: 2.00\n",
         true, -1, 0},
        {"surrounded", {2, 0, 2}, {{0, 1}, {1, 0}, {0, -1}, {-1, 0}}, "", false, 0, 0},
    };
    open();
    for (const Case& c : cases) {
        world()->clear();
        Scene::TerrainTile* home = tile(0, 0);
        for (auto& p : c.present) tile(p.first, p.second);
        const size_t before = world()->tiles.size();
        testing::internal::CaptureStdout();
        Scene::TerrainTile* made = TerrainEditor::addNeighbour(world(), home, c.point);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.printed) << c.what;
        EXPECT_EQ(made != nullptr, c.created) << c.what;
        EXPECT_EQ(world()->tiles.size(), before + (c.created ? 1 : 0)) << c.what;
        if (c.created) {
            EXPECT_TRUE(hasTile(c.x, c.z)) << c.what;
            // Sides are numbered 0 north, 1 east, 2 south, 3 west. Without this link the edge
            // would still count as free, and another click could make a second tile in the same
            // place.
            EXPECT_TRUE(home->hasNeighbour(c.x > 0 ? 1 : c.x < 0 ? 3 : c.z > 0 ? 0 : 2)) << c.what;
        }
    }
}

TEST_F(TerrainToolTest, RemoveTakesTheTileOutAndAddDoesNotRecreateIt) {
    open();
    world()->clear();
    Scene::TerrainTile* home = tile(0, 0);
    Scene::TerrainTile* north = tile(0, 1);
    auto remover = start(TerrainEditor::Remove);
    remover->clickAt(north, Vector3D(10, 0, 130));
    EXPECT_FALSE(hasTile(0, 1));
    auto adder = start(TerrainEditor::Add);
    testing::internal::CaptureStdout();
    // North is 2 m away, but that edge is passed over because of its link, and the others are 60 m
    // or more off, so no tile is made at all.
    adder->clickAt(home, Vector3D(60, 0, 126));
    testing::internal::GetCapturedStdout();
    EXPECT_FALSE(hasTile(0, 1));  // the old neighbour link still stands
    // Out of the map but kept by the world, which deletes it with the rest.
    EXPECT_EQ(world()->removedTiles, std::list<Scene::TerrainTile*>{north});
}

TEST_F(TerrainToolTest, CutStoresEveryClickedPoint) {
    open();
    auto cutter = start(TerrainEditor::Cut);
    Scene::TerrainTile* home = tile(0, 0);
    // Counted first because the tile may already hold points. The same point clicked twice is
    // stored twice; duplicates are not merged.
    const size_t before = home->terrainPoints.size();
    cutter->clickAt(home, Vector3D(10, 3, 20));
    cutter->clickAt(home, Vector3D(10, 3, 20));
    ASSERT_EQ(home->terrainPoints.size(), before + 2);
    EXPECT_FLOAT_EQ(home->terrainPoints.back().x, 10);
    EXPECT_FLOAT_EQ(home->terrainPoints.back().z, 20);
    // Other modes leave the ground alone.
    start(TerrainEditor::Edit)->clickAt(home, Vector3D(1, 0, 1));
    EXPECT_EQ(home->terrainPoints.size(), before + 2);
}

// Each change of the ground is an edit the editor asks about; a click that
// changes nothing is none.
TEST_F(TerrainToolTest, EveryChangeOfTheGroundIsAnEdit) {
    // Add at (64, 64) is 64 m from each edge, so nothing is created and there is no edit; at (2,
    // 64) the west edge is 2 m away and a tile appears. An Edit click changes nothing even that
    // near.
    const struct {
        int mode;
        Vector3D point;
        bool edit;
    } clicks[] = {
        {TerrainEditor::Edit, {2, 0, 64}, false},  {TerrainEditor::Add, {64, 0, 64}, false},
        {TerrainEditor::Add, {2, 0, 64}, true},    {TerrainEditor::Cut, {10, 0, 20}, true},
        {TerrainEditor::Remove, {10, 0, 20}, true},
    };
    for (const auto& c : clicks) {
        // Opened again for each row, because the unsaved mark left by one click would hide the
        // result of the next.
        open();
        ASSERT_FALSE(editor->hasUnsavedEdits());
        testing::internal::CaptureStdout();
        start(c.mode)->clickAt(tile(0, 0), c.point);
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(editor->hasUnsavedEdits(), c.edit) << TerrainEditor::modeName(c.mode) << " at " << c.point.x;
    }
    // Sorting objects into their tiles is an edit when an object moves.
    open();
    editor->onCommand(205);
    EXPECT_FALSE(editor->hasUnsavedEdits());
    const Vector3D far(200, 0, 10), angles, scale(1, 1, 1);
    // The object below stands at x = 200, which belongs to tile (1, 0), but is created in tile (0,
    // 0). The target tile has to exist, since an object outside the existing tiles stays where it
    // is.
    tile(1, 0);
    tile(0, 0)->createSingleObject(world()->newObjectId(), mesh(0x77), &far, &angles, &scale);
    editor->onCommand(205);
    EXPECT_TRUE(editor->hasUnsavedEdits());
}

TEST_F(TerrainToolTest, EditShowsTheFrameAndCursorUntilTheToolEnds) {
    open();
    auto* frame = control<Scene::HUDFrame>("terrain");
    ASSERT_TRUE(frame);
    {
        auto adder = start(TerrainEditor::Add);
        EXPECT_FALSE(frame->visible);
        EXPECT_EQ(terrainBrushVisible, 0);
    }
    {
        auto edit = start(TerrainEditor::Edit);
        EXPECT_TRUE(frame->visible);
        EXPECT_EQ(terrainBrushVisible, 1);
        // The false call does nothing; done is set by the true one. It is only a flag, and the
        // tool itself lives until the scope ends.
        edit->onControl(EditorCancel, false);
        EXPECT_FALSE(edit->done);
        edit->onControl(EditorCancel, true);
        EXPECT_TRUE(edit->done);
    }
    EXPECT_FALSE(frame->visible);
    // A callback left on the frame would reach a tool that no longer exists the next time the
    // frame is closed.
    EXPECT_FALSE(frame->closeCallback.isSet());
    EXPECT_EQ(terrainBrushVisible, 0);

    auto cut = start(TerrainEditor::Cut);
    frame->closeCallback(frame->id);
    EXPECT_TRUE(cut->done);
}

TEST_F(TerrainToolTest, OverlayNamesTheMode) {
    open();
    const std::pair<int, const char*> modes[] = {
        {6, "Add Terrain"}, {7, "Edit Terrain"}, {10, "Remove Terrain"}, {11, "Cut Terrain"}, {5, nullptr}};
    for (auto& m : modes) {
        engine.items.clear();
        start(m.first)->drawOverlay();
        if (!m.second) {
            EXPECT_TRUE(engine.items.empty());
            continue;
        }
        ASSERT_EQ(engine.items.size(), 1u) << m.first;
        EXPECT_EQ(engine.items[0].text, m.second);
        // The label takes the top right corner, 125 wide from 675 to 800 and 13 high. Mode 5 has
        // no label, so nothing is drawn for it.
        EXPECT_FLOAT_EQ(engine.items[0].l, 800 - 125);
        EXPECT_FLOAT_EQ(engine.items[0].t, 3);
        EXPECT_FLOAT_EQ(engine.items[0].r, 800);
        EXPECT_FLOAT_EQ(engine.items[0].b, 16);
        EXPECT_EQ(engine.items[0].colour, 0xFFFFFFFFu);
    }
}

TEST_F(TerrainToolTest, ReadsTextureListsAndSkipsUnreadableOnes) {
    // Names count with or without a namespace prefix and at different depths: grass sits inside a
    // group with prefixed names, while sand is directly under the root and has no name attribute.
    dir.writeFile("Data/ground/textures.xml",
                  "<nl:textures xmlns:nl=\"x\"><group><nl:texture file=\"grass.dds\" nl:name=\"Grass\"/></group>"
                  "<texture file=\"sand.dds\"/></nl:textures>");
    dir.writeFile("Data/broken/textures.xml", "<textures><texture");
    dir.writeFile("Data/invalid/textures.xml", "<textures></other>");
    dir.writeFile("Data/nolist/readme.txt", "a folder without a list");
    open();
    // Each list that cannot be read is named once, on the tool's first use; a
    // folder without a list says nothing.
    testing::internal::CaptureStdout();
    // Three tools are started, yet two lines in all are expected, one per unreadable list. The
    // last tool still sees the entries, so lists read at the first start have to stay available.
    start(TerrainEditor::Edit);
    start(TerrainEditor::Add);
    auto edit = start(TerrainEditor::Edit);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("Data/broken/textures.xml ended inside an open element"), std::string::npos) << printed;
    EXPECT_NE(printed.find("Texture list Data/invalid/textures.xml is not valid XML (line 1, column "),
              std::string::npos) << printed;
    EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 2) << printed;
    size_t entries = 0;
    bool grass = false, sand = false;
    for (auto& folder : edit->textureFolders)
        for (auto& t : folder) {
            ++entries;
            grass |= t.file == "grass.dds" && t.name == "Grass";
            sand |= t.file == "sand.dds" && t.name.empty();
        }
    EXPECT_EQ(entries, 2u);
    EXPECT_TRUE(grass && sand);
}

TEST_F(TerrainToolTest, WithoutItsFrameTheToolStillWorks) {
    openWithout({"terrain"});
    auto edit = start(TerrainEditor::Edit);
    EXPECT_EQ(edit->frame, nullptr);
    EXPECT_TRUE(edit->textureFolders.empty());
    EXPECT_EQ(terrainBrushVisible, 1);
}

TEST_F(TerrainToolTest, RelocationMovesObjectsIntoTheTileThatContainsThem) {
    open();
    world()->clear();
    Scene::TerrainTile* home = tile(0, 0);
    Scene::TerrainTile* east = tile(1, 0);
    Render::Mesh* m = mesh(0x77);
    auto single = [&](Scene::TerrainTile* in, Vector3D at) {
        Vector3D angles, scale(1, 1, 1);
        return in->createSingleObject(world()->newObjectId(), m, &at, &angles, &scale).get();
    };
    Scene::BaseObject* stays = single(home, Vector3D(10, 0, 10));
    Scene::BaseObject* moves = single(home, Vector3D(200, 0, 10));
    Scene::BaseObject* outside = single(home, Vector3D(900, 0, 900));
    Scene::BaseObject* back = single(east, Vector3D(20, 0, 30));
    TrackFrame a, b;
    // The spline is sorted by its middle and not by its start: x = 100 alone would keep it in the
    // home tile.
    a.position = Vector3D(100, 0, 64);
    b.position = Vector3D(240, 0, 64);  // middle at x = 170, in the east tile
    a.angles = b.angles = Vector3D(0, 1.5707964f, 0);
    Scene::BaseObject* spline = home->createSplineObject(0, m, Scene::Track::StraightChord, &a, &b).get();
    TrackNetwork net;
    Scene::Track* piece = net.straight(40, 300, 0);  // x = 300: in neither tile
    TrackPosition at = TrackPosition::fromParameter(piece, 0.5f, 1);
    // Sorting uses where the object stands, not where its track lies: 300 - 150 = 150 is in the
    // east tile although the piece is outside both.
    Vector3D offset(-150, 0, 0), rotation, scale(1, 1, 1);  // its world position is x = 150
    Scene::BaseObject* onTrack =
        home->createTrackObject(world()->newObjectId(), m, &at, &offset, &rotation, &scale).get();
    ASSERT_TRUE(stays && moves && outside && back && spline && onTrack);

    world()->relocateObjects();
    // Looks at both sides of the relation, the tile's object list and the object's own tile
    // pointer, because a move has to update the two together.
    auto in = [](Scene::TerrainTile* t, Scene::BaseObject* o) {
        for (auto* x : t->objects)
            if (x == o) return static_cast<Scene::TerrainObject*>(o)->tile == t;
        return false;
    };
    EXPECT_TRUE(in(home, stays));
    EXPECT_TRUE(in(east, moves));
    EXPECT_TRUE(in(home, outside));
    EXPECT_TRUE(in(home, back));
    EXPECT_TRUE(in(east, spline));
    EXPECT_TRUE(in(east, onTrack));
    // The counts would show an object listed in both tiles: home keeps stays, outside and back,
    // and east gets moves, spline and onTrack.
    EXPECT_EQ(home->objects.size(), 3u);
    EXPECT_EQ(east->objects.size(), 3u);
    world()->clear();  // the track object leaves its piece before the piece goes
}

}  // namespace

namespace {

// The mouse points at (4, 0, 10), 4 m from the west edge of tile (0, 0).
TEST_F(TerrainToolTest, ClicksAndTheCursorUseTheTileUnderTheMouse) {
    open();
    world()->clear();
    Scene::TerrainTile* home = tile(0, 0);
    if (!home->mesh()) GTEST_SKIP() << "no terrain meshes on this engine";
    aimAtGround(4);

    auto edit = start(TerrainEditor::Edit);
    edit->update(0.02f);
    EXPECT_NEAR(terrainBrushPosition.x, 4, 0.05f);
    EXPECT_NEAR(terrainBrushPosition.z, 10, 0.05f);

    auto adder = start(TerrainEditor::Add);
    testing::internal::CaptureStdout();
    adder->onMouseDown(ScreenPoint{400, 300}, 4, false, false, 0);  // right button: nothing
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    testing::internal::CaptureStdout();
    // From (4, 10) the distances are north 118, east 124, south 10 and west 4, so south is just
    // over the 8 m limit and west gets the tile.
    adder->onMouseDown(ScreenPoint{400, 300}, 1, false, false, 0);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("West edge: 4.00"), std::string::npos);
    EXPECT_TRUE(hasTile(-1, 0));
}

}  // namespace
