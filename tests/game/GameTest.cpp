// The application object: the map list, the main menu, the frame's substeps
// and the routing of input.
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>
#include "fixtures/FilesDatWriter.h"
#include "fixtures/PackageWriter.h"
#include "fixtures/TempDir.h"
#include "foundation/Clock.h"
#include "foundation/FileStream.h"
#include "foundation/PackIndex.h"
#include "foundation/XMLNode.h"
#include "game/CommunicatorPanel.h"
#include "game/Game.h"
#include "game/GameType.h"
#include "game/MapFile.h"
#include "GameTestHelpers.h"
#include "hud/HUDControl.h"
#include "hud/HUDFrame.h"
#include "scene/World.h"

namespace {

// Activity files of the tests: <activity mappack="" mapfile="" name=""/>.
Game::ActivityHeader testActivityHeader(FileStream* stream) {
    // Returned as it is when the XML is malformed or holds no activity element; valid is set just
    // after the attributes were read. The file c.act of makePacks takes this path.
    Game::ActivityHeader h;
    try {
        std::unique_ptr<XMLNode> doc(XMLNode::fromStream(*stream, true, 0, String()));
        if (XMLNode* a = doc->getChild("activity", "*", true)) {
            h.mapPack = a->getAttribute("mappack");
            h.mapFile = a->getAttribute("mapfile");
            h.name = a->getAttribute("name");
            h.valid = true;
        }
    } catch (const XMLError&) {
    }
    return h;
}

std::string activity(const std::string& pack, const std::string& file, const std::string& name) {
    return "<activity mappack=\"" + pack + "\" mapfile=\"" + file + "\" name=\"" + name + "\"/>";
}

// One mode start as seen by the factory stubs. The explore and editor stubs leave aiMode at 0,
// because they are not given one.
struct Started {
    std::string kind, name;
    uint8_t aiMode = 0;
};
std::vector<Started> started;
std::vector<std::string> modeLog;

// Replaces the real factory: it notes which entry the menu passed and returns a mode that logs its
// calls to modeLog, so no map has to be loaded.
GameType* exploreStub(Game* g, const MapListEntry& m) {
    started.push_back({"explore", m.name.c_str()});
    return new RecordingMode(g, &modeLog);
}
GameType* editorStub(Game* g, const MapListEntry& m) {
    started.push_back({"editor", m.name.c_str()});
    return new RecordingMode(g, &modeLog);
}
GameType* activityStub(Game* g, const ActivityListEntry& a, uint8_t ai) {
    started.push_back({"activity", a.name.c_str(), ai});
    return new RecordingMode(g, &modeLog);
}

// Time moves just when a test changes this, which makes the substep time limit repeatable.
double fakeTime = 0;
double fakeClock() { return fakeTime; }

// Each test gets a new Game with a fake clock, a test header reader and stub factories. These
// hooks are static members of Game and are set before the Game is built. The world and mode are
// left to the tests that need them.
class GameTest : public ::testing::Test {
protected:
    TempDir dir;
    MenuEngine engine;
    std::unique_ptr<Game> game;

    void SetUp() override {
        resetPackIndex();
        started.clear();
        modeLog.clear();
        fakeTime = 100.0;
        // A global that a menu click can switch, so it is put back for each test.
        arcadeMode = 0;
        Game::clock = fakeClock;
        Game::readActivityHeader = testActivityHeader;
        Game::makeExplore = exploreStub;
        Game::makeEditor = editorStub;
        Game::makeActivity = activityStub;
        game.reset(new Game());
        game->engine = &engine;
    }
    void TearDown() override {
        // The game goes first, while the engine it points to and the fake clock are still there.
        game.reset();
        resetPackIndex();
        Game::clock = getTime;
    }

    // Pack "metro": loose Line1.map (and two maps the menu leaves out), an
    // archive with Packed.map, and activities of both kinds.
    void makePacks() {
        FilesDatWriter().add("/Maps/Line1.map", "metro/Maps/Line1.map").save(dir.path() + "/work/Data/metro/files.dat");
        dir.writeFile("Data/metro/Maps/Line1.map", mapHeaderBytes("Line 1", 1, 0));
        dir.writeFile("Data/metro/Maps/Zero.map", mapHeaderBytes("Version 0.0", 0, 0));
        dir.writeFile("Data/metro/Maps/Five.map", mapHeaderBytes("Version 5", 1, 0, 5));
        // Pack and file are written in another letter case than on disk, and the activity must
        // still find Line1.map.
        dir.writeFile("Data/metro/Activities/a.act", activity("METRO", "line1.MAP", "Loose on Line 1"));
        dir.writeFile("Data/metro/Activities/b.act", activity("metro", "PACKED.map", "Loose on Packed"));
        dir.writeFile("Data/metro/Activities/c.act", "<other/>");
        // A valid activity for a map that does not exist, so it must show up in no row.
        dir.writeFile("Data/metro/Activities/d.act", activity("metro", "Nowhere.map", "On no map"));
        PackageWriter archive;
        // q.act differs from r.act in the letter case of the loose map it names, which is enough
        // for a packaged activity not to match. p.act names the packaged map.
        archive.add("metro", "/Maps/Packed.map", mapHeaderBytes("Packed", 2, 3))
            .add("metro", "/Activities/p.act", activity("metro", "Packed.map", "Packaged on Packed"))
            .add("metro", "/Activities/q.act", activity("metro", "LINE1.map", "Packaged, other case"))
            .add("metro", "/Activities/r.act", activity("metro", "Line1.map", "Packaged on Line 1"));
        // The archive lists its maps and activities by the hash of pack and path. The map list
        // uses the same hashes as keys.
        archive.maps = {hashPackFile("metro", "/Maps/Packed.map")};
        archive.activities = {hashPackFile("metro", "/Activities/p.act"), hashPackFile("metro", "/Activities/q.act"),
                              hashPackFile("metro", "/Activities/r.act")};
        archive.save(dir.path() + "/work/metro.000");
    }

    // Keeps the list's own order, so comparing the result also checks that order.
    std::vector<std::string> activityNames(size_t row) {
        std::vector<std::string> names;
        for (const ActivityListEntry& a : game->mapList[row].activities) names.push_back(a.name.c_str());
        return names;
    }
    // Button 1 is the plain click; the tests pass 8 and 16 for wheel up and down.
    void click(int x, int y, uint16_t button = 1) { game->onMouseDown(ScreenPoint{int16_t(x), int16_t(y)}, button, false, false, 0); }
};

}  // namespace

TEST(GameSubsteps, FrameTimeIsCutIntoStepsOfAtLeastTwoTenths) {
    struct Case {
        float dt;
        unsigned count;
        float step;
    } cases[] = {{0.1f, 1, 0.1f}, {0.2f, 1, 0.2f}, {0.4f, 2, 0.2f}, {0.5f, 2, 0.25f}, {0.65f, 3, 0.65f / 3},
                 {5.12f, 25, 0.2048f}, {0.0f, 1, 0.0f}};
    for (const Case& c : cases) {
        unsigned count = 0;
        float step = 0;
        // The count is the whole number of 0.2 s steps that fit, at least one, and the step is the
        // time divided by it: 0.65 holds three, so each is 0.2167. A frame shorter than 0.2 s
        // stays one step of its own length, and a time of zero gives one step of zero.
        Game::planSubsteps(c.dt, &count, &step);
        EXPECT_EQ(count, c.count) << c.dt;
        EXPECT_NEAR(step, c.step, 1e-6) << c.dt;
    }
}

TEST_F(GameTest, MapListHoldsValidMapsWithTheirActivities) {
    makePacks();
    game->buildMapList();
    // Three loose maps and one packaged map were written; "Version 0.0" and "Version 5" are left
    // out.
    ASSERT_EQ(game->mapList.size(), 2u);
    const MapListEntry& loose = game->mapList[0];
    EXPECT_STREQ(loose.name.c_str(), "Line 1");
    EXPECT_STREQ(loose.description.c_str(), "About Line 1");
    EXPECT_STREQ(loose.creator.c_str(), "Creator");
    // A loose map has key 0 and is found by pack and file name. A packaged map is the reverse,
    // with a key and an empty pack.
    EXPECT_EQ(loose.key, 0u);
    EXPECT_STREQ(loose.pack.c_str(), "metro");
    EXPECT_STREQ(loose.file.c_str(), "Line1.map");
    const MapListEntry& packed = game->mapList[1];
    EXPECT_STREQ(packed.name.c_str(), "Packed");
    EXPECT_EQ(packed.key, hashPackFile("metro", "/Maps/Packed.map"));
    EXPECT_TRUE(packed.pack.empty());
    // A loose activity names loose maps in any letter case, a packaged one exactly;
    // packaged maps are matched by key, which ignores case.
    EXPECT_EQ(activityNames(0), (std::vector<std::string>{"Loose on Line 1", "Packaged on Line 1"}));
    // Of the seven activity files four are listed. c.act has no activity element, d.act names no
    // known map and q.act has the wrong letter case. Loose activities come before packaged ones.
    EXPECT_EQ(activityNames(1), (std::vector<std::string>{"Loose on Packed", "Packaged on Packed"}));
    EXPECT_EQ(game->mapList[0].activities[1].key, hashPackFile("metro", "/Activities/r.act"));
    EXPECT_STREQ(game->mapList[0].activities[0].file.c_str(), "a.act");
}

TEST_F(GameTest, MenuClicksSelectRowsAndActivitiesAndStartModes) {
    makePacks();
    game->buildMapList();
    // Row 1 (packaged) starts at T = 410: no editor, no activity chosen.
    click(700, 490);
    // The click fell on the editor strip of a packaged map, which selects the row but starts
    // nothing.
    EXPECT_EQ(game->selectedRow, 1u);
    // The activity strip of the same row, with no activity chosen yet, must do nothing either.
    click(900, 490);
    EXPECT_TRUE(started.empty());
    // Row 0: choose its second activity (cell 1 at x 596..792, y 142..162).
    click(650, 150);
    EXPECT_EQ(game->selectedRow, 0u);
    EXPECT_EQ(game->selectedActivity, 1u);
    // y = 700 lies in row 1. The chosen index belongs to row 0's list and would mean nothing for
    // another row.
    click(700, 700);  // another row resets the choice
    EXPECT_EQ(game->selectedActivity, uint32_t(Game::None));
    // Cell 0 lies left of cell 1, at x 400..596, and one click selects both the row and the
    // activity.
    click(450, 150);
    EXPECT_EQ(game->selectedActivity, 0u);
    click(750, 25);  // AI mode button at W-400..W-215
    EXPECT_EQ(game->aiMode, 1);
    click(900, 25);  // arcade button
    EXPECT_EQ(arcadeMode, 1);
    // Row 0 starts at T = 50, so y = 130 is in its strip, and x = 900 is in the third column. With
    // an activity chosen this starts it, passing on the AI mode set above.
    click(900, 130);
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].kind, "activity");
    EXPECT_EQ(started[0].name, "Loose on Line 1");
    EXPECT_EQ(started[0].aiMode, 1);
    ASSERT_NE(game->mode, nullptr);
    // From now on the menu takes no clicks.
    click(450, 130);
    EXPECT_EQ(started.size(), 1u);
    // The same kind of click now goes to the running mode, which logs it.
    EXPECT_EQ(modeLog.back(), "press 1");
}

TEST_F(GameTest, ExploreAndEditorButtons) {
    makePacks();
    game->buildMapList();
    // y = 80 is T + 30 for row 0, above the strip that begins at 122.
    click(500, 80);  // explore strip of row 0 is T+72 < y < T+89
    EXPECT_TRUE(started.empty()) << "above the strip only selects";
    click(700, 130);
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].kind, "editor");
    EXPECT_EQ(started[0].name, "Line 1");
    // The first game now has a mode that takes the clicks, so the menu needs a new one. The
    // started list is not cleared, hence the count of 2 below.
    game.reset(new Game());
    game->engine = &engine;
    game->buildMapList();
    // Row 1's strip is at 410 + 72 to 410 + 89. A packaged map can be explored though it has no
    // editor.
    click(500, 490);
    ASSERT_EQ(started.size(), 2u);
    EXPECT_EQ(started[1].kind, "explore");
    EXPECT_EQ(started[1].name, "Packed");
}

TEST_F(GameTest, ScrollingStaysWithinTheRows) {
    for (int i = 0; i < 5; i++) game->mapList.push_back(MapListEntry());
    click(30, 30, 8);  // wheel up at the top
    EXPECT_EQ(game->firstRow, 0u);
    // Seven steps down over five rows stop at index 4: the last row may stand at the top.
    for (int i = 0; i < 7; i++) click(500, 500, 16);
    EXPECT_EQ(game->firstRow, 4u);
    click(30, 30);  // up box
    EXPECT_EQ(game->firstRow, 3u);
    click(30, 950 - 30);  // down box
    EXPECT_EQ(game->firstRow, 4u);
    // The track runs from 42 to 950 - 42, which is 866 pixels, so a thumb for five rows is about
    // 173 high. y = 42 + 346 + 5 = 393 is just inside the third position, index 2.
    click(30, 42 + 2 * (950 - 84) / 5 + 5);  // track: third thumb position
    EXPECT_EQ(game->firstRow, 2u);
    // Without rows nothing moves and row clicks do nothing.
    game->mapList.clear();
    // Put back by hand, since clearing the list does not move the position. The clicks that follow
    // must cope with a row count of zero, above all the one on the track.
    game->firstRow = 0;
    click(30, 500);
    click(500, 130);
    click(30, 950 - 30);
    EXPECT_EQ(game->firstRow, 0u);
    // Neither the wheel events over the rows nor the scroll bar clicks earlier in this test
    // selected a row.
    EXPECT_EQ(game->selectedRow, uint32_t(Game::None));
}

TEST_F(GameTest, MenuDrawing) {
    makePacks();
    game->buildMapList();
    // Set directly, without clicks, so a failure here points at the drawing and not at hit
    // testing.
    game->selectedRow = 0;
    game->selectedActivity = 1;
    game->drawOverlay();
    // A reference to the engine's live list: after each clear and redraw it shows the new drawing.
    const auto& items = engine.items;
    ASSERT_FALSE(items.empty());
    EXPECT_EQ(items[0].fill, 0xFFEEEEE0u);
    EXPECT_EQ(items[0].r, 1000);
    EXPECT_EQ(items[0].b, 950);
    ASSERT_NE(engine.findText("Realistic mode"), nullptr);
    EXPECT_EQ(engine.findText("Realistic mode")->l, 800);
    ASSERT_NE(engine.findText("Player mode"), nullptr);
    // Two rows: the loose one has an editor button, the packaged one not.
    int editors = 0, explores = 0;
    for (const auto& i : items) {
        editors += i.kind == 't' && i.text == "Editor";
        explores += i.kind == 't' && i.text == "Explore";
    }
    EXPECT_EQ(explores, 2);
    EXPECT_EQ(editors, 1);
    // The chosen activity: a dark cell with white text.
    const MenuEngine::Item* chosen = engine.findText("Packaged on Line 1");
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(chosen->fill, 0xFFFFFFFFu);
    // At 1000 pixels the three columns are 196 wide, so that the buttons and
    // the list end inside the selected row's frame (45..995); from 1010
    // pixels on they are 200 wide.
    EXPECT_EQ(chosen->l, 601);
    EXPECT_EQ(chosen->t, 143);
    // Looks for an exact rectangle in the current drawing, so it can be used again after the width
    // changes.
    auto hasRect = [&](float l, float t, float r, float b, uint32_t fill) {
        for (const auto& i : engine.items)
            if (i.kind == 'r' && i.l == l && i.t == t && i.r == r && i.b == b && i.fill == fill) return true;
        return false;
    };
    // The columns start at 400, 596 and 792 and end at 988, each 196 wide. Activity 1 falls in the
    // second column.
    EXPECT_TRUE(hasRect(596, 142, 792, 162, 0xFF003377u)) << "the chosen cell";
    EXPECT_TRUE(hasRect(792, 122, 988, 139, 0xFFEECC22u)) << "Activity";
    EXPECT_TRUE(hasRect(400, 142, 988, 388, 0)) << "the list's edge";
    engine.settings.width = 1280;
    engine.items.clear();
    game->drawOverlay();
    EXPECT_TRUE(hasRect(800, 122, 1000, 139, 0xFFEECC22u));
    EXPECT_TRUE(hasRect(600, 142, 800, 162, 0xFF003377u));
    // The editor button ends 5 pixels before its 200 pixel column does.
    EXPECT_TRUE(hasRect(600, 122, 795, 139, 0xFFEECC22u)) << "Editor";
    engine.settings.width = 1000;
    engine.items.clear();
    game->drawOverlay();
    // In the redraw an activity that is not chosen has black text, unlike the chosen one's white.
    EXPECT_EQ(engine.findText("Loose on Line 1")->fill, 0xFF000000u);
    // The selected row's frame comes after everything of its row; the thumb
    // is half the track.
    size_t frame = 0, lastOfRow = 0;
    // Remembers the last match of each. The frame runs from T + 5 to T + 355 for T = 50.
    for (size_t k = 0; k < items.size(); k++) {
        const auto& i = items[k];
        if (i.kind == 'r' && i.fill == 0 && i.border == 0xFF000000u && i.l == 45 && i.t == 55 && i.r == 995 &&
            i.b == 405)
            frame = k;
        if (i.kind == 't' && i.text == "Packaged on Line 1") lastOfRow = k;
    }
    // Both indexes start at 0, so a frame that was never drawn fails this check too.
    EXPECT_GT(frame, lastOfRow);
    bool thumb = false;
    // Two rows share the 866 pixel track, so the thumb is 433 high and runs from 42 to 475.
    for (const auto& i : items) thumb |= i.kind == 'r' && i.l == 22 && i.t == 42 && i.b == 42 + (950 - 84) / 2.0f;
    EXPECT_TRUE(thumb);
    // Minimised: nothing.
    engine.items.clear();
    game->minimised = true;
    game->drawOverlay();
    EXPECT_TRUE(engine.items.empty());
}

TEST_F(GameTest, SubstepsRunInOrderAndStopWhenTheClockRunsAhead) {
    game->world = new Scene::World(&engine, game.get());
    game->mode = new RecordingMode(game.get(), &modeLog);
    // 0.5 s gives two steps of 0.25 s, and each step runs update and postUpdate before the next
    // one begins.
    game->update(0.5f);
    EXPECT_EQ(modeLog, (std::vector<std::string>{"update 0.250000", "post 0.250000", "update 0.250000",
                                                 "post 0.250000"}));
    // Game speed 256 at 50 frames per second: 25 planned substeps, but each
    // takes 0.06 s of clock, so the fourth is the last.
    struct SlowMode : RecordingMode {
        using RecordingMode::RecordingMode;
        // The clock moves just here, so each substep costs 0.06 s no matter how fast the test
        // runs.
        void postUpdate(float dt) override {
            fakeTime += 0.06;
            RecordingMode::postUpdate(dt);
        }
    };
    // The test replaces the mode itself, so it has to delete the old one.
    delete game->mode;
    game->mode = new SlowMode(game.get(), &modeLog);
    modeLog.clear();
    // Makes the clock and the end of the last update agree, so that no earlier time counts against
    // the substeps.
    game->lastUpdateEnd = fakeTime;
    game->world->timeMultiplier = 256;
    // 0.02 * 256 = 5.12 s is planned as 25 steps of 0.2048 s.
    game->update(0.02f);
    // Two log lines per step, so four steps ran. After three the clock stood at 0.18 s and the
    // loop went on; at 0.24 s it stopped.
    EXPECT_EQ(modeLog.size(), 8u);
    EXPECT_EQ(modeLog[0], "update 0.204800");
    EXPECT_DOUBLE_EQ(game->lastUpdateEnd, fakeTime);
}

TEST_F(GameTest, InputRouting) {
    game->world = new Scene::World(&engine, game.get());
    // A widget that takes every press.
    struct Catcher : Scene::HUDControl {
        int presses = 0;
        std::string chars;
        using Scene::HUDControl::HUDControl;
        // Counts the press and, as the count is then above zero, returns true to claim it.
        bool onMouseDown(const ScreenPoint&, uint16_t, bool, bool, uint8_t) override { return ++presses > 0; }
        bool onChar(char c) override {
            chars += c;
            return true;
        }
    };
    Catcher* catcher = new Catcher(&engine, game->world->hudRoot);
    game->world->hudRoot->children.push_back(catcher);
    // Characters go to the focused widget, so without this the catcher would get none.
    catcher->setFocus();
    game->mode = new RecordingMode(game.get(), &modeLog);
    game->onChar('x');
    game->onKeyDown(0x41, false, false);
    game->onKeyUp(0x41);
    click(10, 10, 4);
    game->onMouseMove(ScreenPoint{1, 1}, ScreenPoint{1, 1}, 0, false, false, 0);
    game->onMouseUp(ScreenPoint{1, 1}, ScreenPoint{0, 0}, 4, false, false, 0);
    EXPECT_EQ(catcher->chars, "x");
    EXPECT_EQ(catcher->presses, 1);
    // The press is missing because the widget claimed it. The character reaches the mode although
    // the widget returned true for it, and so do the keys, the move and the release.
    EXPECT_EQ(modeLog, (std::vector<std::string>{"char x", "down 65", "up 65", "move", "release 4"}));
    // The mode draws its communicator over the widgets: a press on it is the
    // mode's, though the widget under it would take it.
    CommunicatorPanel& communicator = *game->mode->communicator;
    communicator.visible = 1;
    // Ten pixels inside the panel and below its title bar, so the press falls on the body.
    click(communicator.x + 10, communicator.y + CommunicatorPanel::TitleHeight + 10);
    EXPECT_EQ(catcher->presses, 1);
    EXPECT_EQ(modeLog.back(), "press 1");
}

// F3's camera bar and statistics graphs lie under an open window and the
// mode's own overlay.
TEST_F(GameTest, DebugPanelsLieUnderOpenWindows) {
    game->world = new Scene::World(&engine, game.get());
    game->world->hudRoot->addFrame(Vector2D(200, 120), Vector2D(570, 290), Scene::HUDFrame::TitleBar, "Add vehicles");
    game->mode = new RecordingMode(game.get(), &modeLog);
    // Gives the position of the first text with this prefix in the drawing order, or -1. A lower
    // index means drawn earlier and so lying underneath.
    auto indexOf = [&](const std::string& prefix) {
        for (size_t i = 0; i < engine.items.size(); ++i)
            if (engine.items[i].kind == 't' && engine.items[i].text.compare(0, prefix.size(), prefix) == 0) return int(i);
        return -1;
    };
    for (uint8_t level : {1, 2}) {
        game->mode->debugLevel = level;
        engine.items.clear();
        game->drawOverlay();
        const int panel = indexOf(level == 1 ? "Camera: " : "Framerate - ");
        const int window = indexOf("Add vehicles");
        // Needed before the comparison: a panel that was not drawn has index -1 and would pass as
        // lying under the window.
        ASSERT_GE(panel, 0) << int(level);
        ASSERT_GE(window, 0) << int(level);
        EXPECT_LT(panel, window) << int(level);
    }
}

// The test sets neither a mode nor a world, so each of these calls must get by without them.
TEST_F(GameTest, KeysWithoutAModeAreIgnored) {
    game->onKeyDown(0x41, false, false);
    game->onKeyUp(0x41);
    game->onChar('a');
    game->update(0.1f);
    EXPECT_EQ(game->mode, nullptr);
}

// The menu asks for a redraw only after something could have changed it; a
// mode always does.
TEST_F(GameTest, MenuIsRedrawnOnlyAfterInput) {
    makePacks();
    game->buildMapList();
    game->world = new Scene::World(&engine, game.get());
    // A new game has not been drawn yet, so it starts out asking for a redraw; drawOverlay then
    // clears the request.
    EXPECT_TRUE(game->needsRedraw());
    game->drawOverlay();
    EXPECT_FALSE(game->needsRedraw());
    game->update(0.1f);
    EXPECT_FALSE(game->needsRedraw()) << "time alone changes nothing";
    // A move with a delta of (0, 0).
    game->onMouseMove(ScreenPoint{10, 10}, ScreenPoint{0, 0}, 0, false, false, 0);
    EXPECT_FALSE(game->needsRedraw()) << "the mouse reported where it was";
    game->onMouseMove(ScreenPoint{11, 10}, ScreenPoint{1, 0}, 0, false, false, 0);
    EXPECT_FALSE(game->needsRedraw()) << "the menu shows nothing under the mouse";
    // From here on the root has a visible widget, which is enough for a mouse move to ask for a
    // redraw.
    Scene::HUDControl* widget = game->world->hudRoot->addControl(Vector2D(0, 0), Vector2D(50, 50));
    game->onMouseMove(ScreenPoint{12, 10}, ScreenPoint{1, 0}, 0, false, false, 0);
    EXPECT_TRUE(game->needsRedraw()) << "a widget may show the mouse";
    game->drawOverlay();
    widget->visible = false;
    game->onMouseMove(ScreenPoint{13, 10}, ScreenPoint{1, 0}, 0, false, false, 0);
    EXPECT_FALSE(game->needsRedraw()) << "a hidden widget does not";
    // The list is already at its top, so this click on the up box scrolls nothing. A press asks
    // for a redraw all the same.
    click(30, 30);
    EXPECT_TRUE(game->needsRedraw());
    game->drawOverlay();
    game->onActivate();
    EXPECT_TRUE(game->needsRedraw());
    // Row 0 starts at T = 50 and T + 80 is in its button strip; x = 450 is the explore column.
    click(450, 50 + 80);  // the first row's explore button starts a mode
    ASSERT_NE(game->mode, nullptr);
    game->drawOverlay();
    // Right after a drawing, where the menu would answer false, a running mode still asks for the
    // next one.
    EXPECT_TRUE(game->needsRedraw());
}
