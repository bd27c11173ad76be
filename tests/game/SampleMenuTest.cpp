// The sample data lets the explore mode add vehicles: its menu offers
// working add-vehicle and overlay frames, its vehicle series places a car
// at the sample line's start marker, and its overlay sets routes.
#include "tools/sample/SampleData.h"
#include "fixtures/FilesDatWriter.h"
#include "foundation/FileKey.h"
#include "foundation/FileStream.h"
#include "foundation/PackIndex.h"
#include "foundation/Stream.h"
#include "foundation/VariableValue.h"
#include "game/MapFile.h"
#include "platform/gpu/GpuSystem.h"
#include "platform/gpu/RecordingDevice.h"
#include "render/DXRenderEngine.h"
#include "render/RenderSettings.h"
#include "scene/TerrainTile.h"
#include "scene/TerrainSingleObject.h"
#include "scene/World.h"
#include "track/Track.h"
#include "track/TerrainTrackObject.h"
#include "track/TrackJoint.h"
#include "track/TrackObjectKind.h"
#include "traffic/Block.h"
#include "traffic/Control.h"
#include "traffic/JunctionGroup.h"
#include "traffic/JunctionGroupMode.h"
#include "traffic/SignalState.h"
#include "traffic/Signal.h"
#include <cmath>
#include <cstring>
#include <memory>
#include <map>

#include <gtest/gtest.h>
#include <memory>
#include "fixtures/TempDir.h"
#include "game/Explore.h"
#include "GameTestHelpers.h"
#include "game/MapFile.h"
#include "game/ToolDock.h"
#include "render/Texture.h"
#include "hud/HUDButton.h"
#include "hud/HUDFrame.h"
#include "hud/HUDList.h"
#include "track/TerrainTrackObject.h"
#include "train/Train.h"
#include "train/TrainCar.h"
#include "train/TrainBogie.h"
#include "train/TrainCarDef.h"

namespace {

// Each test gets freshly made sample data, an engine drawing to a recording device and a game with
// an empty world. The world is owned here through a plain pointer, so a mode that uses it must be
// gone before TearDown.
class SampleMenu : public ::testing::Test {
protected:
    TempDir dir;
    std::unique_ptr<Render::DXRenderEngine> engine;
    Game game;

    void SetUp() override {
        setenv("ALSOFT_DRIVERS", "null", 1);
        // The generator's messages are captured only to keep them out of the test's output.
        testing::internal::CaptureStdout();
        ASSERT_EQ(sample::makeSampleData(dir.path() + "/work"), 0);
        testing::internal::GetCapturedStdout();
        // Done here and again in TearDown, so that an index of one test's temporary files is not
        // carried into the next test.
        resetPackIndex();
        // Chosen before the engine is created, with a device of the same 1000 by 950 as the
        // settings.
        gpu::selectBackend(gpu::Backend::Recording);
        RenderSettings settings;
        settings.fullscreen = 0;
        settings.width = 1000;
        settings.height = 950;
        engine.reset(Render::DXRenderEngine::createHeadless(&settings, new gpu::RecordingDevice(1000, 950)));
        game.engine = engine.get();
        game.world = new Scene::World(engine.get(), &game);
    }
    void TearDown() override {
        // The world goes while the engine and the game it was given are still alive: members are
        // destroyed only after TearDown. Clearing the pointer keeps the game from holding a
        // deleted world.
        delete game.world;
        game.world = nullptr;
        resetPackIndex();
    }
};

}  // namespace

TEST_F(SampleMenu, ExploreFindsBothFramesInTheSampleLayout) {
    testing::internal::CaptureStdout();
    std::unique_ptr<Explore> mode(new Explore(&game, FileKey(0)));
    testing::internal::GetCapturedStdout();
    ASSERT_NE(mode->addVehicleFrame, nullptr) << "every add-vehicle widget is there with its kind";
    EXPECT_FALSE(mode->addVehicleFrame->visible);
    // Menu commands go by number: 501 shows the add-vehicle frame and 606 the overlay frame. Both
    // are checked as hidden first, so it is the command that opens them.
    mode->onCommand(501);
    EXPECT_TRUE(mode->addVehicleFrame->visible);
    auto* overlay = mode->menuRoot->getControl<Scene::HUDFrame>("loadctd");
    EXPECT_FALSE(overlay->visible);
    mode->onCommand(606);
    EXPECT_TRUE(overlay->visible);
    EXPECT_FALSE(mode->packNames.empty());
    mode.reset();
}

TEST_F(SampleMenu, SampleCarsArePlacedAtTheLinesStartMarker) {
    testing::internal::CaptureStdout();
    std::unique_ptr<Explore> mode(new Explore(&game, "Sample", "Sample Line.map"));
    // Kept so that a later failure can show what was printed while the map was loading.
    const std::string loading = testing::internal::GetCapturedStdout();
    // "Traffic Control" (the sample map has a signalling system) and "Add Vehicle".
    ASSERT_EQ(mode->toolDock->items.size(), 2u);
    for (auto* item : mode->toolDock->items) {
        ASSERT_NE(item->icon, nullptr);
        EXPECT_EQ(item->icon->width, 16) << "the dock's icons are in the sample data";
    }
    ASSERT_EQ(mode->vehicleList->size(), 1u);
    EXPECT_STREQ(mode->vehicleList->item(0).text.c_str(), "Sample car");

    // Start markers at the ends of the terminus platforms and in the depot;
    // "WG1" stands at the eastern end of platform 1 of Westgate (x 402, z 415
    // to 495), facing east.
    ASSERT_EQ(mode->spawnList->size(), 9u);
    // 99 means not found; it cannot be a row, as the list has nine.
    uint32_t westgate = 99;
    for (uint32_t i = 0; i < mode->spawnList->size(); ++i)
        if (mode->spawnList->item(i).text == "WG1") westgate = i;
    ASSERT_NE(westgate, 99u);
    // Setting selected only marks the row. The vehicle list's callback is then run by hand, as a
    // click on its first row would do.
    mode->spawnList->selected = westgate;
    Scene::World* world = game.world;
    mode->vehicleList->selectCallback(0, 0);
    // Runs a button's click callback directly, without mouse events or a layout on screen.
    auto press = [&](const char* name) { mode->menuRoot->getControl<Scene::HUDButton>(name)->clickCallback(0); };
    // The car is added once as it is and once reversed, which gives two trains of one car each in
    // the checks below.
    press("addveh_addcon");
    press("addveh_addconrev");
    testing::internal::CaptureStdout();
    press("addveh_ok");
    // The trains are checked only after two short frames, with the mode updated before the world
    // in each.
    for (int frame = 0; frame < 2; ++frame) {
        mode->update(0.02f);
        world->update(0.02f);
    }
    // Placing the cars must print nothing; a message would point to a problem, and the loading
    // output is shown beside it.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << loading;
    ASSERT_EQ(mode->mapFile->trains.size(), 2u);
    for (auto& entry : mode->mapFile->trains) {
        Train* car = entry.second;
        ASSERT_EQ(car->cars.size(), 1u);
        ASSERT_EQ(car->bogies.size(), 2u);
        const Vector3D body = car->cars[0]->position;
        // The body stands on the track at x 402 and between the platform's ends, z 415 and 495.
        // The marker is at the z 495 end, so a car set down beyond it would fail the upper bound.
        EXPECT_NEAR(body.x, 402.0f, 0.01f);
        EXPECT_GT(body.z, 415.0f);
        EXPECT_LT(body.z, 495.0f) << "the consist grows back from the marker";
        EXPECT_NE(car->number, 0);
    }
    mode.reset();
}

// Game > Load overlay offers the sample's overlay; loading it gives the
// termini their fixed departure routes, which clear the platforms' exit
// signals.
TEST_F(SampleMenu, SampleOverlaySetsTheTerminiDepartures) {
    testing::internal::CaptureStdout();
    std::unique_ptr<Explore> mode(new Explore(&game, "Sample", "Sample Line.map"));
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(game.world->controls().size(), 1u);
    Control& system = *game.world->controls().front();
    // The state before the overlay: no route is set from this block, so the routes at the termini
    // come from the file loaded below.
    EXPECT_EQ(system.findBlock("WGA")->setRoute, nullptr);

    mode->onCommand(606);
    auto* packs = mode->menuRoot->getControl<Scene::HUDList>("loadctd_pack");
    auto* files = mode->menuRoot->getControl<Scene::HUDList>("loadctd_file");
    // A signed row with -1 for not found, so that the check after the loop can tell it from row 0.
    int row = -1;
    for (uint32_t i = 0; i < packs->size(); ++i)
        if (packs->item(i).text == "sample") row = int(i);
    ASSERT_GE(row, 0);
    packs->selected = row;
    // The callback fills the file list for the chosen pack, so it has to run before the files are
    // read.
    packs->selectCallback(0, row);
    ASSERT_EQ(files->size(), 1u);
    EXPECT_STREQ(files->item(0).text.c_str(), "Fixed departures.ctd");
    // The load button works on the row marked here.
    files->selected = 0;
    testing::internal::CaptureStdout();
    mode->menuRoot->getControl<Scene::HUDButton>("loadctd_load")->clickCallback(0);
    // A load without complaint prints nothing.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

    // Loading the overlay must have switched both junction groups to the mode "FIX", each with its
    // own current mode.
    for (const char* group : {"GWG", "GEG"}) {
        TrafficControl::JunctionGroup* g = system.findJunctionGroup(group);
        ASSERT_NE(g, nullptr) << group;
        ASSERT_NE(g->currentMode, nullptr) << group;
        EXPECT_STREQ(g->currentMode->id.c_str(), "FIX");
    }
    // The signals are not judged straight after the load: five updates of one second give the
    // signalling time to set the routes and change the aspects.
    for (int second = 0; second < 5; ++second) game.world->update(1.0f);
    for (const char* exit : {"WG1E", "EG2W"}) {
        TrafficControl::Signal* signal = system.findSignal(exit);
        ASSERT_NE(signal, nullptr) << exit;
        ASSERT_NE(signal->currentState, nullptr) << exit;
        // A code above 0 counts as cleared here; the state's name is printed if the check fails.
        EXPECT_GT(signal->currentState->signalCode, 0) << exit << " shows " << signal->currentState->name.c_str();
    }
    // The mode is released before TearDown deletes the world it works on.
    mode.reset();
}
