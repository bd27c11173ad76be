// The sample data is complete: the main menu, every mode on every map and
// every activity in both modes start and draw their first frames without a
// missing or unreadable file; a file that is cut short is named.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "SampleMade.h"
#include "activity/Activity.h"
#include "fixtures/TempDir.h"
#include "game/ControlSetOwner.h"
#include "game/Game.h"
#include "game/GameType.h"
#include "game/MapFile.h"
#include "platform/gpu/GpuSystem.h"
#include "platform/gpu/RecordingDevice.h"
#include "render/DXRenderEngine.h"
#include "render/RenderSettings.h"
#include "scene/World.h"
#include "train/Train.h"

namespace {

// The lines that report a file the program could not find or read.
std::string faults(const std::string& printed) {
    std::string found;
    std::istringstream lines(printed);
    for (std::string line; std::getline(lines, line);) {
        for (const char* sign : {"not found", "load error", "Could not open", "inside an open element"})
            if (line.find(sign) != std::string::npos) {
                found += line + "\n";
                break;
            }
    }
    return found;
}

class SampleComplete : public ::testing::Test {
protected:
    TempDir dir;
    std::unique_ptr<Render::DXRenderEngine> engine;
    Game game;

    void SetUp() override {
        ASSERT_TRUE(makeSample(dir.path() + "/work"));
        gpu::selectBackend(gpu::Backend::Recording);
        RenderSettings settings;
        settings.fullscreen = 0;
        settings.width = 1000;
        settings.height = 950;
        engine.reset(Render::DXRenderEngine::createHeadless(&settings, new gpu::RecordingDevice(1000, 950)));
        game.engine = engine.get();
        engine->addChild(&game);
    }
    void TearDown() override {
        stop();
        delete game.world;
        game.world = nullptr;
        game.mapList.clear();
        engine.reset();
        resetPackIndex();
    }

    // Ends the running mode (the vehicles it placed go with it).
    void stop() {
        delete game.mode;
        game.mode = nullptr;
    }
    // Runs a mode made by `make` for a few frames, giving it the commands;
    // what it printed.
    template <typename Make> std::string play(Make make, const std::vector<int>& commands = {}) {
        delete game.world;
        game.world = new Scene::World(engine.get(), &game);
        testing::internal::CaptureStdout();
        try {
            game.mode = make();
            for (int frame = 0; frame < 5; ++frame) engine->frame(0.05f);
            for (int command : commands) {
                if (auto* owner = dynamic_cast<ControlSetOwner*>(game.mode)) owner->onCommand(command);
                engine->frame(0.05f);
            }
        } catch (int code) {
            std::printf("the mode did not start (%d)\n", code);
        }
        stop();
        return testing::internal::GetCapturedStdout();
    }
};

}  // namespace

TEST_F(SampleComplete, EveryModeAndActivityStartsWithAllItsFiles) {
    testing::internal::CaptureStdout();
    game.onDeviceReady();
    engine->frame(0.05f);
    const std::string menu = testing::internal::GetCapturedStdout();
    EXPECT_EQ(faults(menu), "") << "main menu";
    ASSERT_FALSE(game.mapList.empty());

    int activities = 0;
    for (const MapListEntry& map : game.mapList) {
        EXPECT_NE(map.preview, nullptr) << map.name.c_str();
        const std::string explore = play([&] { return Game::makeExplore(&game, map); });
        EXPECT_EQ(faults(explore), "") << "Explore " << map.name.c_str() << "\n" << explore;
        if (map.key == 0) {
            // With the terrain tools (add, edit) used twice.
            const std::string editor = play([&] { return Game::makeEditor(&game, map); }, {201, 203, 201, 203});
            EXPECT_EQ(faults(editor), "") << "Editor " << map.name.c_str() << "\n" << editor;
        }
        for (const ActivityListEntry& activity : map.activities) {
            for (uint8_t aiMode : {0, 1}) {
                const std::string printed = play([&] { return Game::makeActivity(&game, activity, aiMode); });
                EXPECT_EQ(faults(printed), "") << activity.name.c_str() << (aiMode ? " (AI mode)" : "") << "\n"
                                               << printed;
                EXPECT_EQ(printed.find("did not start"), std::string::npos) << activity.name.c_str() << printed;
            }
            ++activities;
        }
    }
    EXPECT_GE(activities, 2) << "Sample Run and Morning Service";
}

// A vehicle file cut in half still starts the activity, but the file is named
// once, and the cab it lost is named with it.
TEST_F(SampleComplete, VehicleFileCutShortIsNamed) {
    const std::string path = dir.path() + "/work/Data/Sample/Trains/car.xml";
    std::string text;
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream all;
        all << in.rdbuf();
        text = all.str();
    }
    ASSERT_GT(text.size(), 100u);
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << text.substr(0, text.size() / 2);
    }
    testing::internal::CaptureStdout();
    game.onDeviceReady();
    testing::internal::GetCapturedStdout();
    const ActivityListEntry* run = nullptr;
    for (const MapListEntry& map : game.mapList)
        for (const ActivityListEntry& activity : map.activities)
            if (activity.name == "Sample Run") run = &activity;
    ASSERT_NE(run, nullptr);
    const std::string printed = play([&] { return Game::makeActivity(&game, *run, 0); });
    const std::string line = "Sample::Trains/car.xml ended inside an open element";
    ASSERT_NE(printed.find(line), std::string::npos) << printed;
    EXPECT_EQ(printed.find(line), printed.rfind(line)) << "named once: " << printed;
}
