// The sample line worked by the automatic drivers: "Morning Service" in AI
// mode sends every train out of the depot, numbers it for its timetable
// and runs it to the far terminus and back; the large line's activity
// places its trains on a long map.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "SampleMade.h"
#include "activity/Activity.h"
#include "fixtures/ActivitySession.h"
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
    ActivitySession session;
    Game& game = session.game;
    std::unique_ptr<Activity>& mode = session.mode;

    void make(const sample::LargeLine* large) {
        ASSERT_TRUE(makeSample(dir.path() + "/work", large));
    }
    void start(const char* pack, const char* activity, const char* map) {
        const std::string printed = session.load(pack, activity, map, 1);
        EXPECT_EQ(printed.find("Cannot"), std::string::npos) << printed;
        EXPECT_EQ(printed.find("Unknown"), std::string::npos) << printed;
        EXPECT_EQ(printed.find("Could not"), std::string::npos) << printed;
    }
    // The frame's steps without the game's real-time limit, so that a loaded
    // machine runs the same game time.
    void run(float seconds) {
        for (float t = 0; t < seconds; t += 0.1f) session.step(0.1f);
    }
    void TearDown() override {
        session.unload();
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

// Without a timetable the automatic driver stops at every station by the
// markers' own action and changes ends at the termini.
TEST_F(SampleLineRun, SampleRunInAiModeRunsTheLine) {
    make(nullptr);
    start("Sample", "Sample Run.act", "Sample Line.map");
    Control* system = mode->controls[0];
    std::set<std::string> visited;
    for (int step = 0; step < 12 * 6; ++step) {
        run(10);
        for (TrafficControl::TrainRecord* record : system->trainRecords)
            if (record->block) visited.insert(record->block->name.c_str());
    }
    for (const char* block : {"MK1", "RS1", "RS2", "MK2"}) EXPECT_TRUE(visited.count(block)) << block;
    EXPECT_TRUE(visited.count("EG1") || visited.count("EG2")) << "changed ends at Eastgate";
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
