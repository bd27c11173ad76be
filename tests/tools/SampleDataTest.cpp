// The sample-data tool: the pack it writes is found by the pack index, its
// map is listed with its header and loads into a world with the tiles, the
// track network and the objects, their meshes loading from the pack.
#define SAMPLE_DATA_NO_MAIN
#include "tools/make_sample_data.cpp"

#include <gtest/gtest.h>

#include <iterator>
#include <list>
#include <set>

#include "fixtures/TempDir.h"
#include "foundation/DataFiles.h"
#include "foundation/DirectoryEntry.h"
#include "render/Mesh.h"
#include "render/MeshLevel.h"
#include "render/MeshMaterial.h"

namespace {

class SampleDataTest : public ::testing::Test {
protected:
    TempDir dir;
    std::string work;

    void SetUp() override {
        setenv("ALSOFT_DRIVERS", "null", 1);
        work = dir.path() + "/work";
        testing::internal::CaptureStdout();
        const int result = sample::makeSampleData(work);
        const std::string printed = testing::internal::GetCapturedStdout();
        ASSERT_EQ(result, 0) << printed;
        EXPECT_EQ(printed, "") << "no file was missing or refused";
        resetPackIndex();
    }
    void TearDown() override { resetPackIndex(); }
};

TEST_F(SampleDataTest, PackListsTheMapWithItsHeader) {
    std::vector<String> packs;
    listPacks(packs);
    bool found = false;
    for (const String& p : packs) found = found || p == "sample" || p == "Sample";
    EXPECT_TRUE(found);

    std::list<DirectoryEntry> maps;
    ASSERT_TRUE(listDataFiles("Sample", "Maps", maps, "*.map"));
    ASSERT_EQ(maps.size(), 1u);
    EXPECT_EQ(maps.front().name, "Sample Line.map");

    std::unique_ptr<FileStream> stream(openDataFile("Sample", "Maps/Sample Line.map"));
    ASSERT_TRUE(stream);
    const MapHeader header = readMapHeader(stream.get());
    EXPECT_TRUE(header.valid());
    EXPECT_EQ(header.name, "Sample Line");
    // The preview the menu shows opens by the key in the header.
    EXPECT_EQ(header.previewKey, hashPackFile("Sample", "/Maps/Sample Line.png"));
    std::unique_ptr<FileStream> preview(openDataFile(header.previewKey));
    EXPECT_TRUE(preview);
}

TEST_F(SampleDataTest, MapLoadsWithTilesTrackAndObjects) {
    gpu::selectBackend(gpu::Backend::Recording);
    RenderSettings settings;
    settings.fullscreen = 0;
    std::unique_ptr<Render::DXRenderEngine> engine(
        Render::DXRenderEngine::createHeadless(&settings, new gpu::RecordingDevice(800, 600)));
    Scene::World world(engine.get(), nullptr);
    {
        std::unique_ptr<FileStream> stream(openDataFile("Sample", "Maps/Sample Line.map"));
        ASSERT_TRUE(stream);
        MapFile map(&world, nullptr);
        testing::internal::CaptureStdout();
        map.load(*stream);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_GT(engine->cameraPosition.z, 0.0f) << "camera read from the file";

        EXPECT_EQ(world.tiles.size(), 4u);
        size_t objects = 0;
        std::set<FileKey> meshes;
        for (Scene::TerrainTile* tile : world.tiles)
            for (Scene::TerrainObject* object : tile->objects) {
                ++objects;
                ASSERT_NE(object->mesh, nullptr) << "mesh of object " << object->id;
                meshes.insert(object->mesh->key);
                // Every material has its texture from the pack.
                for (Render::MeshLevel* level : object->mesh->levels)
                    for (Render::MeshMaterial* material : level->materials)
                        EXPECT_NE(material->colourTexture, nullptr);
            }
        EXPECT_EQ(objects, 7u) << "four track beds, a platform, a building and a start marker";
        EXPECT_EQ(meshes.size(), 4u);

        // Four pieces joined end to end, the second splitting at a switch.
        ASSERT_EQ(world.tracks.size(), 4u);
        ASSERT_EQ(world.joints.size(), 4u);
        int switches = 0;
        for (const auto& entry : world.joints) {
            Scene::TrackJoint* joint = entry.second;
            ASSERT_NE(joint->partner, nullptr);
            EXPECT_EQ(joint->partner->partner, joint);
            for (const TrackBranch& branch : joint->branches) {
                ASSERT_NE(branch.track, nullptr);
                EXPECT_EQ(branch.end == 0 ? branch.track->startJoint : branch.track->endJoint, joint);
            }
            if (joint->branches.size() == 2) ++switches;
        }
        EXPECT_EQ(switches, 1);
        for (const auto& entry : world.tracks) {
            Scene::Track* track = entry.second;
            EXPECT_GT(track->length, 39.0f);
            EXPECT_NE(track->owner.get(), nullptr);
        }
        // The first piece (lowest id) leads into the second.
        Scene::Track* first = world.tracks.begin()->second;
        Scene::Track* second = std::next(world.tracks.begin())->second;
        ASSERT_NE(first->endJoint, nullptr);
        EXPECT_EQ(first->endJoint->partner->branches[0].track, second);
        EXPECT_EQ(first->startJoint, nullptr) << "the line's open end";
    }
    world.clear();
}

TEST_F(SampleDataTest, RunAgainKeepsAGlobalPackOfItsOwn) {
    const std::string list = FilesDatWriter().add("/Textures/Own.png", "Global/Textures/Own.png").bytes();
    dir.writeFile("Data/Global/files.dat", list);
    testing::internal::CaptureStdout();
    EXPECT_EQ(sample::makeSampleData(work), 0);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(dir.readFile("Data/Global/files.dat"), list);
}

}  // namespace
