// The editor's vehicle tool on "Sample Line" from seeds: consists of 1 to 14
// cars, each forward or reversed, placed by a click at a point drawn on a
// track piece or at a start marker, with the switches thrown at random
// between. Each is placed whole, every wheel and coupler on the track and
// all cars coupled, or not at all with the reason on the message line and the
// consist still built. The map saved afterwards loads with the network it
// had. Seeds from ORVANE_PLACE_SEEDS ("1-200"), else 1-2.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "SampleMade.h"
#include "editor/Editor.h"
#include "editor/VehicleEditor.h"
#include "fixtures/TempDir.h"
#include "foundation/DataFiles.h"
#include "foundation/FileStream.h"
#include "game/Game.h"
#include "game/MapFile.h"
#include "hud/HUDButton.h"
#include "hud/HUDControl.h"
#include "hud/HUDList.h"
#include "platform/gpu/GpuSystem.h"
#include "platform/gpu/RecordingDevice.h"
#include "platform/window/MessageBox.h"
#include "render/DXRenderEngine.h"
#include "render/RenderSettings.h"
#include "scene/TerrainTile.h"
#include "scene/World.h"
#include "track/Track.h"
#include "track/TrackJoint.h"
#include "track/TrackPosition.h"
#include "train/Consist.h"
#include "train/Train.h"
#include "train/TrainBogie.h"
#include "train/TrainCoupler.h"
#include "train/TrainWheel.h"

namespace {

bool onTrack(const Train* car) {
    for (const TrainBogie* bogie : car->bogies)
        for (const TrainWheel* wheel : bogie->wheels)
            if (!wheel->trackPosition.track) return false;
    for (const TrainCoupler* coupler : car->couplers)
        if (!coupler->trackPosition.track) return false;
    return true;
}

size_t tileObjects(Scene::World& world) {
    size_t n = 0;
    for (Scene::TerrainTile* tile : world.tiles) n += tile->objects.size();
    return n;
}

class EditorPlacingSeeds : public ::testing::Test {
protected:
    TempDir dir;
    std::unique_ptr<Render::DXRenderEngine> engine;
    std::unique_ptr<Game> game;
    std::unique_ptr<Editor> editor;

    void SetUp() override {
        Platform::setMessageBoxMode(Platform::MessageBoxMode::Record);
        Platform::clearShownMessages();
        ASSERT_TRUE(makeSample(dir.path() + "/work"));
        gpu::selectBackend(gpu::Backend::Recording);
        RenderSettings settings;
        settings.fullscreen = 0;
        settings.width = 800;
        settings.height = 600;
        engine.reset(Render::DXRenderEngine::createHeadless(&settings, new gpu::RecordingDevice(800, 600)));
        game.reset(new Game);
        game->engine = engine.get();
        game->world = new Scene::World(engine.get(), game.get());
        testing::internal::CaptureStdout();
        editor.reset(new Editor(game.get(), "sample", "Sample Line.map"));
        const std::string opened = testing::internal::GetCapturedStdout();
        ASSERT_EQ(opened.find("Cannot"), std::string::npos) << opened;
    }
    void TearDown() override {
        editor.reset();
        if (game && game->world) game->world->clear();
        game.reset();
        engine.reset();
        resetPackIndex();
    }

    Scene::World& world() { return *game->world; }
    template <class T>
    T* control(const char* name) {
        return dynamic_cast<T*>(editor->hudRoot->findByName(name));
    }
    // The camera 10 m above and 10 m before the point, looking down at 45
    // degrees along +z: the mouse in the middle of the window points at it.
    void aim(const Vector3D& target) {
        engine->projection = Matrix4x4::identity();
        engine->projection.m[0][0] = engine->projection.m[1][1] = 1.9209821f;
        engine->projection.m[2][2] = 1.0004169f;
        engine->projection.m[2][3] = 1.0f;
        engine->projection.m[3][2] = -0.50020844f;
        engine->projection.m[3][3] = 0.0f;
        engine->mousePosition = ScreenPoint{400, 300};
        engine->cameraPosition = target + Vector3D(0, 10, -10);
        engine->pitch = -0.78539819f;
        engine->yaw = 0.0f;
        engine->roll = 0.0f;
        engine->updateView();
    }
    void click() {
        editor->onMouseMove(ScreenPoint{400, 300}, ScreenPoint{0, 0}, 0, false, false, 0);
        editor->update(0.02f);
        editor->onMouseDown(ScreenPoint{400, 300}, 1, false, false, 0);
        editor->onMouseUp(ScreenPoint{400, 300}, ScreenPoint{0, 0}, 1, false, false, 0);
    }
    void choose(const char* listName, int row) {
        auto* list = control<Scene::HUDList>(listName);
        ASSERT_TRUE(list && row < int(list->size())) << listName;
        list->setSelected(row, true);
        list->selectCallback(list->id, row);
    }
    void press(const char* buttonName) {
        auto* button = control<Scene::HUDButton>(buttonName);
        ASSERT_TRUE(button) << buttonName;
        button->clickCallback(button->id);
    }
};

}  // namespace

TEST_F(EditorPlacingSeeds, ConsistsStandWholeOnTheTrackOrNone) {
    uint32_t first = 1, last = 2;
    if (const char* seeds = std::getenv("ORVANE_PLACE_SEEDS")) {
        char* end = nullptr;
        first = last = uint32_t(std::strtoul(seeds, &end, 10));
        if (*end == '-') last = uint32_t(std::strtoul(end + 1, &end, 10));
    }
    for (uint32_t seed = first; seed <= last; ++seed) {
        if (seed != first) {
            TearDown();
            SetUp();
        }
        std::vector<Scene::TrackJoint*> switches;
        for (const auto& entry : world().joints)
            if (entry.second->branches.size() > 1) switches.push_back(entry.second);
        std::vector<Scene::Track*> pieces;
        for (const auto& entry : world().tracks) pieces.push_back(entry.second);
        ASSERT_FALSE(switches.empty());
        ASSERT_FALSE(pieces.empty());
        const size_t tracks = world().tracks.size(), joints = world().joints.size(), objects = tileObjects(world());

        std::mt19937 random(seed);
        auto below = [&](size_t n) { return size_t(random() % n); };
        size_t placedCars = 0, placedConsists = 0, tooLong = 0, taken = 0, offTrack = 0;
        for (int round = 0; round < 20; ++round) {
            SCOPED_TRACE("seed " + std::to_string(seed) + " round " + std::to_string(round));
            for (Scene::TrackJoint* joint : switches)
                if (below(3) == 0) joint->selected = uint8_t(below(joint->branches.size()));
            const size_t cars = 1 + below(14);
            editor->onCommand(501);  // a new tool: the consist starts empty
            auto* tool = dynamic_cast<VehicleEditor*>(editor->activeTool());
            ASSERT_TRUE(tool);
            choose("addveh_vehlist", 0);
            for (size_t i = 0; i < cars; ++i) press(below(2) ? "addveh_addconrev" : "addveh_addcon");
            ASSERT_EQ(tool->consistEntries.size(), cars);

            const size_t before = editor->mapFile->trains.size();
            editor->message = "";
            bool onTrackPoint = true;  // a click that the pick puts on no track places nothing, silently
            testing::internal::CaptureStdout();
            if (below(3) == 0) {
                auto* spawns = control<Scene::HUDList>("addveh_spawnlist");
                choose("addveh_spawnlist", int(below(spawns->size())));
                press("addveh_ok");
            } else {
                Scene::Track* piece = pieces[below(pieces.size())];
                const float along = piece->length * float(below(1001)) / 1000.0f;
                Vector3D point;
                piece->getPoseAtDistance(along, &point, nullptr);
                aim(point);
                Vector3D at, angles;
                Scene::TerrainTile* tile = nullptr;
                TrackPosition picked;
                onTrackPoint = world().pick(&at, &angles, &tile, &picked) && picked.track;
                click();
            }
            testing::internal::GetCapturedStdout();

            const size_t count = editor->mapFile->trains.size() - before;
            const std::string shown = editor->message.c_str();
            if (count == 0) {
                if (onTrackPoint) {
                    EXPECT_EQ(shown.rfind("Cannot place the consist ", 0), 0u) << shown;
                    ++(shown.find("room for") != std::string::npos ? tooLong : taken);
                } else {
                    EXPECT_TRUE(shown.empty()) << shown;
                    ++offTrack;
                }
                EXPECT_EQ(tool->consistEntries.size(), cars) << "the consist stays built";
                EXPECT_EQ(control<Scene::HUDList>("addveh_conlist")->size(), cars);
            } else {
                EXPECT_EQ(count, cars) << "the whole consist or none: " << shown;
                EXPECT_TRUE(tool->consistEntries.empty());
                ++placedConsists;
                // The newest ids are the cars just placed.
                std::vector<Train*> added;
                auto last = editor->mapFile->trains.rbegin();
                for (size_t i = 0; i < count; ++i, ++last) added.push_back(last->second);
                const Consist* consist = added.front()->getConsist();
                ASSERT_TRUE(consist);
                EXPECT_EQ(consist->members.size(), cars) << "coupled";
                for (Train* car : added) EXPECT_EQ(car->getConsist(), consist);
            }
            placedCars += count;
            EXPECT_EQ(editor->mapFile->trains.size(), placedCars);
            // On the track as placed, and a moment later.
            for (int look = 0; look < 2; ++look) {
                if (look == 1)
                    for (int i = 0; i < 25; ++i) editor->update(0.02f);
                for (const auto& entry : editor->mapFile->trains) EXPECT_TRUE(onTrack(entry.second));
            }
        }
        std::printf("SEED %u placed %zu consists of %zu cars; refused %zu too long, %zu onto vehicles; %zu clicks off "
                    "the track\n",
                    seed, placedConsists, placedCars, tooLong, taken, offTrack);

        // Saved and loaded into a fresh world: the same network and objects.
        testing::internal::CaptureStdout();
        editor->onCommand(103);
        const std::string saving = testing::internal::GetCapturedStdout();
        EXPECT_TRUE(Platform::shownMessages().empty()) << saving;
        Scene::World fresh(engine.get(), game.get());
        MapFile map(&fresh, game.get());
        std::unique_ptr<FileStream> in(openDataFile("sample", "Maps/Sample Line.map"));
        ASSERT_TRUE(in);
        testing::internal::CaptureStdout();
        EXPECT_TRUE(map.load(*in));
        const std::string loading = testing::internal::GetCapturedStdout();
        EXPECT_EQ(loading.find("Cannot"), std::string::npos) << loading;
        EXPECT_EQ(fresh.tracks.size(), tracks);
        EXPECT_EQ(fresh.joints.size(), joints);
        EXPECT_EQ(tileObjects(fresh), objects);
        EXPECT_TRUE(map.trains.empty()) << "placed vehicles are not stored in the map file";
        fresh.clear();
    }
}
