// Loading and clearing the sample map again and again, and deleting placed
// objects in the editor, gives back what they took: the sounds of the objects
// and their sources, cached meshes and textures, and heap memory. The sample's
// building is replaced (through a user pack) by one whose mesh loops a sound.
#include <gtest/gtest.h>

#include <malloc.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

#include "editor/Editor.h"
#include "editor/ObjectEditorEdit.h"
#include "fixtures/FilesDatWriter.h"
#include "fixtures/MeshWriter.h"
#include "fixtures/TempDir.h"
#include "fixtures/WavWriter.h"
#include "foundation/DataFiles.h"
#include "foundation/Folders.h"
#include "foundation/PackIndex.h"
#include "editor/EditorInputControl.h"
#include "game/Game.h"
#include "game/MapFile.h"
#include "platform/gpu/GpuSystem.h"
#include "platform/gpu/RecordingDevice.h"
#include "render/DXRenderEngine.h"
#include "render/Mesh.h"
#include "render/RenderSettings.h"
#include "scene/SoundManager.h"
#include "scene/TerrainSingleObject.h"
#include "scene/TerrainTile.h"
#include "scene/World.h"

namespace sample {
int makeSampleData(const std::string& out);
MeshWriter::Body box(float hx, float hy, float hz, float cy, const std::string& texture, uint32_t colour);
}  // namespace sample

namespace {

size_t heapInUse() {
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    return mallinfo2().uordblks;
#endif
}

class ResourceLevelTest : public ::testing::Test {
protected:
    TempDir dir;
    RenderSettings settings;
    std::unique_ptr<Render::DXRenderEngine> engine;
    Game game;
    gpu::RecordingDevice* device = nullptr;
    const FileKey buildingKey = hashPackFile("Sample", "/Meshes/building.msh");

    void SetUp() override {
        setenv("ALSOFT_DRIVERS", "null", 1);
        testing::internal::CaptureStdout();
        const int made = sample::makeSampleData(dir.path() + "/work");
        testing::internal::GetCapturedStdout();
        ASSERT_EQ(made, 0);
        // The user's own copy of the pack's building, with a looping sound.
        const std::string own = std::string(userDocumentsFolder(true).c_str()) + "Sample/";
        std::filesystem::create_directories(own + "Meshes");
        std::filesystem::create_directories(own + "Sounds");
        MeshWriter::Body body = sample::box(6.0f, 5.0f, 6.0f, 5.0f, "brick", 0xFFA04632);
        MeshWriter::Sound hum;
        hum.mode = 0;  // loops from the object's construction
        hum.sound = hashPackFile("Sample", "/Sounds/hum.wav");
        hum.range = 500.0f;
        body.sounds.push_back(hum);
        MeshWriter::writeFile(own + "Meshes/building.msh", MeshWriter::write(body, 2));
        const std::string wav = WavWriter::tone(1.0f);
        MeshWriter::writeFile(own + "Sounds/hum.wav", MeshWriter::Bytes(wav.begin(), wav.end()));
        FilesDatWriter list;
        list.add("/Meshes/building.msh", "Meshes/building.msh").add("/Sounds/hum.wav", "Sounds/hum.wav");
        list.save(own + "files.dat");
        resetPackIndex();

        gpu::selectBackend(gpu::Backend::Recording);
        settings.fullscreen = 0;
        device = new gpu::RecordingDevice(800, 600);
        engine.reset(Render::DXRenderEngine::createHeadless(&settings, device));
        game.engine = engine.get();
        game.world = new Scene::World(engine.get(), &game);
    }
    void TearDown() override {
        delete game.world;
        game.world = nullptr;
        engine.reset();
        resetPackIndex();
    }

    Scene::World& world() { return *game.world; }
    size_t sounds() { return world().sound->sounds.size(); }
    size_t sources() { return world().sound->sources.size(); }
    // Loads the map, lets the sounds take their sources, clears the world and
    // lets the sources go.
    void loadAndClear() {
        {
            std::unique_ptr<FileStream> stream(openDataFile("Sample", "Maps/Sample Line.map"));
            ASSERT_TRUE(stream);
            MapFile map(game.world, &game);
            map.load(*stream);
            world().update(0.1f);
            ASSERT_GT(sources(), 0u) << "the building's loop plays";
        }
        world().clear();
        world().update(0.1f);
        device->clearCalls();  // the test device's log is not the program's memory
    }
    std::vector<uint32_t> buildings() {
        std::vector<uint32_t> ids;
        for (Scene::TerrainTile* tile : world().tiles)
            for (Scene::TerrainObject* object : tile->objects)
                if (object->mesh && object->mesh->key == buildingKey) ids.push_back(object->id);
        return ids;
    }
};

}  // namespace

TEST_F(ResourceLevelTest, HundredMapLoadsReturnToTheStartingLevel) {
    ASSERT_TRUE(world().sound->device) << "OpenAL's null driver is needed";
    testing::internal::CaptureStdout();
    loadAndClear();  // fills the caches that live as long as the engine
    const size_t meshes = engine->meshCache.size(), textures = engine->textureCache.size();
    const size_t heap = heapInUse();
    EXPECT_EQ(sounds(), 0u);
    EXPECT_EQ(sources(), 0u);
    for (int i = 0; i < 100; ++i) loadAndClear();
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed, "");
    EXPECT_EQ(sounds(), 0u);
    EXPECT_EQ(sources(), 0u);
    EXPECT_EQ(engine->meshCache.size(), meshes);
    EXPECT_EQ(engine->textureCache.size(), textures);
    // A hundred loads of a map with every object kept would take megabytes.
    EXPECT_LT(heapInUse(), heap + 256 * 1024) << "grew from " << heap;
}

TEST_F(ResourceLevelTest, DeletingPlacedObjectsInTheEditorReleasesTheirSounds) {
    testing::internal::CaptureStdout();
    std::unique_ptr<Editor> editor(new Editor(&game, "Sample", "Sample Line.map"));
    world().update(0.1f);
    const std::vector<uint32_t> placed = buildings();
    ASSERT_FALSE(placed.empty());
    const size_t before = sounds();
    ASSERT_GE(before, placed.size());
    EXPECT_GE(sources(), placed.size());

    editor->onCommand(302);  // Edit Object
    auto* tool = dynamic_cast<ObjectEditorEdit*>(editor->activeTool());
    ASSERT_NE(tool, nullptr);
    for (uint32_t id : placed) {
        tool->selection = world().findObject(id);
        ASSERT_TRUE(tool->selection.get());
        tool->onControl(EditorDelete, true);
        EXPECT_FALSE(world().findObject(id).get());
    }
    world().update(0.1f);
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(buildings().empty());
    EXPECT_EQ(sounds(), before - placed.size());
    EXPECT_EQ(sources(), 0u) << "no loop keeps playing where a building stood";
    editor.reset();
    world().clear();
}
