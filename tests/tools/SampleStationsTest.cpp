// The sample map's buildings and platforms as loaded from the made data:
// they stand on the ground (which is flat at height 0) also where the line
// climbs on an embankment, and every platform has a shelter.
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

}  // namespace
