// The sample map's buildings and platforms as loaded from the made data:
// they stand on the ground (which is flat at height 0) also where the line
// climbs on an embankment, and every platform has a shelter. The exit
// signal of every platform holds while its platform holds departures.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "SampleMade.h"
#include "fixtures/TempDir.h"
#include "foundation/DataFiles.h"
#include "foundation/FileKey.h"
#include "foundation/FileStream.h"
#include "foundation/PackIndex.h"
#include "game/MapFile.h"
#include "platform/gpu/GpuSystem.h"
#include "platform/gpu/RecordingDevice.h"
#include "render/DXRenderEngine.h"
#include "render/Mesh.h"
#include "render/RenderSettings.h"
#include "scene/TerrainSingleObject.h"
#include "scene/TerrainTile.h"
#include "scene/World.h"
#include "tools/sample/SampleData.h"
#include "tools/sample/SamplePlan.h"
#include "traffic/Control.h"
#include "traffic/Platform.h"
#include "traffic/Signal.h"
#include "traffic/SignalState.h"

namespace {

TEST(SampleStations, BuildingsAndPlatformsStandOnTheGround) {
    TempDir dir;
    ASSERT_TRUE(makeSample(dir.path() + "/work"));
    gpu::selectBackend(gpu::Backend::Recording);
    RenderSettings settings;
    settings.fullscreen = 0;
    std::unique_ptr<Render::DXRenderEngine> engine(
        Render::DXRenderEngine::createHeadless(&settings, new gpu::RecordingDevice(800, 600)));
    Scene::World world(engine.get(), nullptr);
    std::unique_ptr<FileStream> stream(openDataFile("Sample", "Maps/Sample Line.map"));
    ASSERT_TRUE(stream);
    MapFile map(&world, nullptr);
    testing::internal::CaptureStdout();
    map.load(*stream);
    testing::internal::GetCapturedStdout();

    // Meshes whose base is at their origin, and how many of each were met.
    std::map<FileKey, std::pair<std::string, int>> grounded;
    for (const char* name : {"building", "house", "station", "shed", "platform"})
        grounded[hashPackFile("Sample", (std::string("/Meshes/") + name + ".msh").c_str())] = {name, 0};
    const FileKey shelter = hashPackFile("Sample", "/Meshes/shelter.msh");
    const sample::LinePlan plan = sample::samplePlan();
    int shelters = 0;
    for (Scene::TerrainTile* tile : world.tiles)
        for (Scene::TerrainObject* object : tile->objects) {
            auto* o = dynamic_cast<Scene::TerrainSingleObject*>(object);
            if (!o || !o->mesh) continue;
            if (o->mesh->key == shelter) ++shelters;
            auto found = grounded.find(o->mesh->key);
            if (found == grounded.end()) continue;
            ++found->second.second;
            EXPECT_NEAR(o->position.y, 0.0f, 0.01f)
                << found->second.first << " at " << o->position.x << ", " << o->position.z;
            if (found->second.first == "platform") {
                EXPECT_GE(o->scale.y, 1.3f) << "the platform's top above the rail top, at " << o->position.z;
            }
        }
    for (const auto& entry : grounded) EXPECT_GT(entry.second.second, 0) << entry.second.first;
    EXPECT_EQ(shelters, 2 * int(plan.stations.size())) << "one on every platform";
    resetPackIndex();
}

// Read back from the made system file: the signal by which trains leave
// each terminus platform for the line shows first "Departure held" (stop,
// bound to the platform), which holds while the signalman holds the
// platform (VVI) and gives way to the signal's own aspects after VVO; no
// other signal is bound to a platform (at the stations between, a train
// early for its time would put the exit signal to stop in front of itself
// as it ran in). The departure route is set first, as the automatic route
// setting sets it (it turns the platform's block towards the line).
TEST(SampleStations, ExitSignalsStayAtStopWhileTheirPlatformsHoldDepartures) {
    TempDir dir;
    ASSERT_TRUE(makeSample(dir.path() + "/work"));
    auto load = [](Control& system) {
        std::unique_ptr<FileStream> stream(openDataFile("Sample", "Control/Sample Line.ctr"));
        ASSERT_TRUE(stream);
        ASSERT_EQ(system.loadData(*stream), 0);
    };
    const struct {
        const char *platform, *exit, *routeTo;
    } exits[] = {{"WG1", "WG1E", "A1"}, {"WG2", "WG2E", "A1"}, {"EG1", "EG1W", "B6"}, {"EG2", "EG2W", "B6"}};
    {
        Control system;
        load(system);
        size_t bound = 0;
        for (const auto& entry : system.signals)
            for (const TrafficControl::SignalState* state : entry.second->states)
                if (!state->platformName.empty()) ++bound;
        EXPECT_EQ(bound, sizeof exits / sizeof exits[0]) << "one bound state for each exit signal";
    }
    for (const auto& e : exits) {
        SCOPED_TRACE(e.exit);
        Control system;
        load(system);
        TrafficControl::Signal* exit = system.findSignal(e.exit);
        ASSERT_NE(exit, nullptr);
        ASSERT_FALSE(exit->states.empty());
        const TrafficControl::SignalState* held = exit->states.front();
        EXPECT_EQ(held->name, "Departure held");
        EXPECT_EQ(held->signalCode, 0);
        EXPECT_EQ(held->trackCode, 1) << "a stop for the protection, as the signal's own Stop";
        EXPECT_EQ(held->colour, 2) << "red";
        EXPECT_EQ(held->platform, system.findPlatform(e.platform));
        ASSERT_NE(held->platform, nullptr);
        ASSERT_EQ(system.setRoute(e.platform, e.routeTo), 0);
        system.update(0.0f);
        EXPECT_NE(exit->currentState, held) << "departures allowed and released";
        EXPECT_TRUE(system.executeCommand(String((std::string(e.platform) + " VVI").c_str())));
        system.update(0.0f);
        EXPECT_EQ(exit->currentState, held);
        EXPECT_EQ(exit->signalCode(), 0);
        EXPECT_TRUE(system.executeCommand(String((std::string(e.platform) + " VVO").c_str())));
        for (int second = 0; second < 20; ++second) system.update(1.0f);  // the points of the route move over
        EXPECT_NE(exit->currentState, held);
        EXPECT_GT(exit->signalCode(), 0) << "the route set and the line free";
    }
    resetPackIndex();
}

}  // namespace
