// The sample line worked by the automatic drivers: "Morning Service" in AI
// mode sends every train out of the depot, numbers it for its timetable
// and runs it to the far terminus and back; the large line's activity
// places its trains on a long map.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "activity/Activity.h"
#include "fixtures/TempDir.h"
#include "foundation/DataFiles.h"
#include "foundation/DirectoryEntry.h"
#include "foundation/PackIndex.h"
#include "game/Game.h"
#include "game/MapFile.h"
#include "platform/gpu/GpuSystem.h"
#include "platform/gpu/RecordingDevice.h"
#include "render/DXRenderEngine.h"
#include "render/RenderSettings.h"
#include "scene/World.h"
#include "tools/sample/SampleData.h"
#include "track/Track.h"
#include "traffic/Block.h"
#include "traffic/Control.h"
#include "traffic/Timetable.h"
#include "traffic/TrainRecord.h"
#include "train/Train.h"
#include "train/TrainCoupler.h"

namespace {

class SampleLineRun : public ::testing::Test {
protected:
    TempDir dir;
    std::unique_ptr<Render::DXRenderEngine> engine;
    Game game;
    std::unique_ptr<Activity> mode;

    void make(const sample::LargeLine* large) {
        setenv("ALSOFT_DRIVERS", "null", 1);
        testing::internal::CaptureStdout();
        const int made = sample::makeSampleData(dir.path() + "/work", large);
        testing::internal::GetCapturedStdout();
        ASSERT_EQ(made, 0);
        resetPackIndex();
        gpu::selectBackend(gpu::Backend::Recording);
        RenderSettings settings;
        settings.fullscreen = 0;
        engine.reset(Render::DXRenderEngine::createHeadless(&settings, new gpu::RecordingDevice(800, 600)));
        game.engine = engine.get();
        game.world = new Scene::World(engine.get(), &game);
    }
    void start(const char* pack, const char* activity, const char* map) {
        testing::internal::CaptureStdout();
        mode.reset(new Activity(&game, pack, activity, pack, map, 1));
        const std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_EQ(printed.find("Cannot"), std::string::npos) << printed;
        EXPECT_EQ(printed.find("Unknown"), std::string::npos) << printed;
        EXPECT_EQ(printed.find("Could not"), std::string::npos) << printed;
        game.mode = mode.get();
    }
    void run(float seconds) {
        for (float t = 0; t < seconds; t += 0.1f) game.update(0.1f);
    }
    void TearDown() override {
        game.mode = nullptr;
        if (mode) {
            for (auto& entry : mode->mapFile->trains) delete entry.second;
            mode->mapFile->trains.clear();
            mode.reset();
        }
        delete game.world;
        game.world = nullptr;
        resetPackIndex();
    }
};

TEST_F(SampleLineRun, MorningServiceRunsEveryTrainOnItsTimetable) {
    make(nullptr);
    start("Sample", "Morning Service.act", "Sample Line.map");
    ASSERT_EQ(mode->controls.size(), 1u);
    Control* system = mode->controls[0];
    EXPECT_EQ(mode->yardBoards.size(), 1u);
    EXPECT_EQ(mode->timetablesScreens.size(), 1u);
    ASSERT_NE(mode->dutyScreen, nullptr);
    EXPECT_EQ(system->timetables.size(), 5u);
    ASSERT_EQ(mode->mapFile->trains.size(), 10u) << "five units of two cars in the depot";

    // Half an hour: the depot sends a train every three minutes; each is
    // numbered on leaving and bound to its timetable, which sends it east
    // and back.
    run(30 * 60);
    std::set<std::string> bound;
    for (TrafficControl::TrainRecord* record : system->trainRecords)
        if (record->entry) bound.insert(record->code.substr(0, 3).c_str());
    EXPECT_EQ(bound, (std::set<std::string>{"101", "102", "103", "104", "105"}));
    int returned = 0;
    for (const auto& entry : system->timetables) returned += entry.second->currentIndex >= 2 ? 1 : 0;
    EXPECT_GE(returned, 3) << "the first trains came back from the far terminus";
    for (const auto& entry : mode->mapFile->trains)
        for (TrainCoupler* coupler : entry.second->couplers)
            EXPECT_NE(coupler->trackPosition.track, nullptr) << "vehicle " << entry.second->number << " on the track";
}

TEST_F(SampleLineRun, LargeLineHoldsItsTrainsOnALongMap) {
    const sample::LargeLine large{12.0f, 20};
    make(&large);
    std::list<DirectoryEntry> maps;
    ASSERT_TRUE(listDataFiles("Large", "Maps", maps, "*.map"));
    ASSERT_EQ(maps.size(), 1u);
    EXPECT_EQ(maps.front().name, "Large Line.map");
    start("Large", "Large Timetable.act", "Large Line.map");
    EXPECT_EQ(mode->mapFile->trains.size(), 40u) << "twenty units of two cars";
    EXPECT_GT(game.world->tiles.size(), 100u);
    EXPECT_GT(game.world->tracks.size(), 1000u);
    ASSERT_EQ(mode->controls.size(), 1u);
    EXPECT_EQ(mode->controls[0]->timetables.size(), 20u);
    run(60);
    int moving = 0;
    for (const auto& entry : mode->mapFile->trains) moving += entry.second->speed != 0.0f ? 1 : 0;
    EXPECT_GT(moving, 20) << "the automatic drivers run their trains";
}

}  // namespace
