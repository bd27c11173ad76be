// The common part of the game modes: loading the map, the slow-frame brake on
// the game speed and the double-click timer.
#include <gtest/gtest.h>
#include <memory>
#include "fixtures/FilesDatWriter.h"
#include "fixtures/DoubleClickChecks.h"
#include "fixtures/TempDir.h"
#include "foundation/FileStream.h"
#include "foundation/PackIndex.h"
#include "game/MapFile.h"
#include "GameTestHelpers.h"
#include "scene/World.h"

namespace {

// The engine is declared before the game and so is destroyed after it, which keeps the game's
// engine pointer valid for the whole life of the game.
class GameTypeTest : public ::testing::Test {
protected:
    TempDir dir;
    MenuEngine engine;
    Game game;
    std::vector<std::string> log;

    void SetUp() override {
        // The pack index is shared by the whole process, while each test has its own directory.
        // Resetting it on both sides keeps one test's entries out of the next.
        resetPackIndex();
        game.engine = &engine;
        game.world = new Scene::World(&engine, &game);
    }
    void TearDown() override { resetPackIndex(); }
};

// Adds only an empty postUpdate to the base class, so what the tests observe is the base class's
// own loading.
class MapMode : public GameType {
public:
    MapMode(Game* g, const String& pack, const String& map) : GameType(g, pack, map) {}
    MapMode(Game* g, FileKey key) : GameType(g, key) {}
    void postUpdate(float) override {}
};

}  // namespace

// A failed load by name keeps the pack and map names and leaves the world without tiles. Key 0
// asks for a new map, which starts with one tile. Any other key that finds no file only reports
// the failure, and without a name, since the key is just a hash of it.
TEST_F(GameTypeTest, MapsAreLoadedByNameOrMadeNew) {
    // Loading happens in the constructor, so the capture has to start before the mode is made.
    testing::internal::CaptureStdout();
    std::unique_ptr<MapMode> missing(new MapMode(&game, "metro", "Nope.map"));
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Cannot load map metro::Nope.map\n"), std::string::npos);
    EXPECT_STREQ(missing->packName.c_str(), "metro");
    EXPECT_STREQ(missing->mapName.c_str(), "Nope.map");
    EXPECT_TRUE(game.world->tiles.empty());
    // Each mode is destroyed before the next is made, so two of them never use the same world at
    // once.
    missing.reset();

    std::unique_ptr<MapMode> fresh(new MapMode(&game, FileKey(0)));
    EXPECT_STREQ(fresh->mapFile->header.name.c_str(), "New map");
    EXPECT_EQ(game.world->tiles.size(), 1u);
    EXPECT_TRUE(fresh->packName.empty());
    fresh.reset();

    testing::internal::CaptureStdout();
    MapMode byKey(&game, hashPackFile("metro", "/Maps/Gone.map"));
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Cannot load map\n"), std::string::npos);
}

TEST_F(GameTypeTest, MapHeaderAndCameraComeFromTheFile) {
    // The index entry leads from the name inside the pack to the path below Data.
    FilesDatWriter().add("/Maps/Line1.map", "metro/Maps/Line1.map").save(dir.path() + "/work/Data/metro/files.dat");
    dir.writeFile("Data/metro/Maps/Line1.map", mapHeaderBytes("Line 1", 1, 2));
    MapMode mode(&game, "metro", "Line1.map");
    EXPECT_STREQ(mode.mapFile->header.name.c_str(), "Line 1");
    EXPECT_EQ(mode.mapFile->header.minorVersion, 2);
    EXPECT_EQ(mode.mapFile->header.revision, 7);
    EXPECT_FLOAT_EQ(engine.cameraPosition.y, 2.0f);
    EXPECT_FLOAT_EQ(engine.yaw, 0.2f);
}

TEST_F(GameTypeTest, SlowFramesHalveTheGameSpeedDownToOne) {
    RecordingMode mode(&game, &log);
    // 256 is 2 to the 8th, so eight slow frames bring it down to 1. The last two of the ten frames
    // show that it stays there and does not become 0.
    game.world->timeMultiplier = 256;
    mode.frameRate = 2.0f;
    std::vector<uint32_t> seen;
    for (int i = 0; i < 10; i++) {
        mode.drawOverlay();
        seen.push_back(game.world->timeMultiplier);
    }
    EXPECT_EQ(seen, (std::vector<uint32_t>{128, 64, 32, 16, 8, 4, 2, 1, 1, 1}));
    game.world->timeMultiplier = 8;
    // A rate of 2.0 brakes and 2.5 does not, so the limit lies between them; the multiplier has to
    // stay at 8.
    mode.frameRate = 2.5f;
    mode.drawOverlay();
    EXPECT_EQ(game.world->timeMultiplier, 8u);
}

TEST_F(GameTypeTest, DoubleClickTimerRunsInGameTime) {
    RecordingMode mode(&game, &log);
    mode.update(0.1f);
    mode.update(0.1f);
    EXPECT_FLOAT_EQ(mode.doubleClickTimer, 0.2f);
    // Nothing under the mouse: the press is not taken and the timer restarts.
    EXPECT_FALSE(mode.onMouseDown(ScreenPoint{5, 5}, 1, false, false, 0));
    EXPECT_EQ(mode.doubleClickTimer, 0.0f);
    // Lets the timer run to a nonzero value again, otherwise the zero after the right press would
    // prove nothing.
    mode.update(0.5f);
    EXPECT_FALSE(mode.onMouseDown(ScreenPoint{5, 5}, 4, false, false, 0));
    EXPECT_EQ(mode.doubleClickTimer, 0.0f) << "a right press resets it too";
    EXPECT_FALSE(mode.selectVehicleView(nullptr, 1));
    EXPECT_FALSE(mode.requestDecouple(nullptr, 0));
}

TEST_F(GameTypeTest, DoubleClickThrowsTurnoutsAndTogglesObjects) {
    RecordingMode mode(&game, &log);
    expectDoubleClickActions(mode, game.world, ScreenPoint{400, 300});
}

// The loader's result reaches the mode: a whole map loads clean; a body cut
// short or a file that is no map is damaged, reported in one line naming the
// pack and the file.
TEST_F(GameTypeTest, DamagedMapsReachTheMode) {
    {
        // The block destroys the stream before whole.map is read back, so the file is closed and
        // complete by then.
        MapFile writer(game.world, &game);
        writer.reset();
        FileStream out((dir.path() + "/work/whole.map").c_str(), 2);
        writer.save(out, "metro", "Whole");
    }
    const std::string whole = dir.readFile("whole.map");
    // Cut.map lacks the last 3 bytes of a good map, Header.map ends where the body should start,
    // and Text.map does not begin with the header's magic number.
    const struct {
        const char* name;
        std::string bytes;
        bool damaged;
    } cases[] = {{"Whole.map", whole, false},
                 {"Cut.map", whole.substr(0, whole.size() - 3), true},
                 {"Header.map", mapHeaderBytes("Line 1", 1, 2), true},
                 {"Text.map", "not a map", true}};
    for (const auto& c : cases) {
        // No files.dat is written in this test, so the maps are found as loose files in the pack's
        // folder.
        dir.writeFile(std::string("Data/metro/Maps/") + c.name, c.bytes);
        testing::internal::CaptureStdout();
        MapMode mode(&game, "metro", c.name);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(mode.mapFile->damaged, c.damaged) << c.name;
        // Checked in both directions: the line must appear for a damaged map and must be absent
        // for the whole one.
        EXPECT_EQ(out.find(std::string("Map metro::") + c.name + " is damaged") != std::string::npos, c.damaged)
            << c.name << ": " << out;
    }
}
