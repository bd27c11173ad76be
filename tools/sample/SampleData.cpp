#include <cstdio>
#include <filesystem>
#include <memory>
#include "tools/sample/SampleData.h"
#include "tools/sample/SampleActivities.h"
#include "tools/sample/SampleBindings.h"
#include "tools/sample/SampleCatalog.h"
#include "tools/sample/SampleFiles.h"
#include "tools/sample/SampleLayouts.h"
#include "tools/sample/SampleLine.h"
#include "tools/sample/SampleMeshes.h"
#include "tools/sample/SampleSignalling.h"
#include "tools/sample/SampleVehicles.h"
#include "fixtures/ActivityWriter.h"
#include "foundation/FileKey.h"
#include "foundation/FileStream.h"
#include "foundation/PackIndex.h"
#include "foundation/Stream.h"
#include "game/MapFile.h"
#include "platform/gpu/GpuSystem.h"
#include "platform/gpu/RecordingDevice.h"
#include "render/DXRenderEngine.h"
#include "render/RenderSettings.h"
#include "scene/World.h"

namespace sample {

const char* const Pack = "Sample";
const char* const MapBase = "Sample Line";
const char* const ControlName = "Sample Line.ctd";
const char* const ActivityName = "Sample Run";

namespace fs = std::filesystem;

// Writes the pack; the working directory is changed to out while the
// engine loads the meshes back, and restored. 0 on success.
int makeSampleData(const std::string& out) {
    Files files;
    files.pack = Pack;
    files.root = out + "/Data/" + Pack + "/";
    std::error_code error;
    fs::create_directories(files.root + "Maps", error);
    if (error) {
        std::fprintf(stderr, "Cannot create %sMaps: %s\n", files.root.c_str(), error.message().c_str());
        return 1;
    }
    files.save("Meshes/trackbed.msh", [] {
        auto b = MeshWriter::write(box(1.6f, 0.15f, 0.5f, -0.15f, "ballast", 0xFF6B5A48), 2);
        return std::string(b.begin(), b.end());
    }());
    files.save("Meshes/platform.msh", [] {
        auto b = MeshWriter::write(box(2.0f, 0.5f, 15.0f, 0.5f, "concrete", 0xFFB4B4AA), 2);
        return std::string(b.begin(), b.end());
    }());
    files.save("Meshes/building.msh", [] {
        auto b = MeshWriter::write(box(6.0f, 5.0f, 6.0f, 5.0f, "brick", 0xFFA04632), 2);
        return std::string(b.begin(), b.end());
    }());
    files.save("Meshes/car.msh", [] {
        auto b = MeshWriter::write(box(1.3f, 1.6f, 8.0f, 2.5f, "carbody", 0xFF2F6FB0), 2);
        return std::string(b.begin(), b.end());
    }());
    files.save("Textures/ballast.png", texture(0xFF6B5A48));
    files.save("Meshes/marker.msh", [] {
        auto b = MeshWriter::write(box(0.08f, 0.6f, 0.08f, 0.6f, "marker", 0xFFE0C020), 2);
        return std::string(b.begin(), b.end());
    }());
    files.save("Meshes/wheelset.msh", [] {
        auto b = MeshWriter::write(box(0.75f, 0.4f, 0.4f, 0.4f, "steel", 0xFF3A3A3A), 2);
        return std::string(b.begin(), b.end());
    }());
    files.save("Textures/carbody.png", texture(0xFF2F6FB0));
    files.save("Textures/steel.png", texture(0xFF3A3A3A));
    files.save("Textures/marker.png", texture(0xFFE0C020));
    files.save("Trains/car.xml", vehicleDefinition());
    files.save("Vehicles/cars.xml", vehicleSeries());
    files.save("Meshes/axlecounter.msh", [] {
        auto b = MeshWriter::write(box(0.25f, 0.1f, 0.2f, 0.1f, "steel", 0xFF3A3A3A), 2);
        return std::string(b.begin(), b.end());
    }());
    files.save("Meshes/signal.msh", [] {
        auto b = MeshWriter::write(box(0.15f, 1.8f, 0.15f, 1.8f, "signal", 0xFF202020), 2);
        return std::string(b.begin(), b.end());
    }());
    files.save("Textures/signal.png", texture(0xFF202020));
    files.save("Textures/concrete.png", texture(0xFFB4B4AA));
    files.save("Textures/brick.png", texture(0xFFA04632));
    files.save(std::string("Maps/") + MapBase + ".png", preview());
    files.add(std::string("Maps/") + MapBase + ".map");
    if (!writeSignalling(files.root + "Control/" + ControlName)) {
        std::fprintf(stderr, "Cannot write %sControl/%s\n", files.root.c_str(), ControlName);
        return 1;
    }
    files.add(std::string("Control/") + ControlName);
    files.save(std::string("Activities/") + ActivityName + ".act", sampleActivity());
    if (!writeCatalog(files.root + "editor.dat")) {
        std::fprintf(stderr, "Cannot write %seditor.dat\n", files.root.c_str());
        return 1;
    }
    files.add("editor.dat");
    const std::string listPath = files.root + "files.dat";
    files.list.save(listPath);
    if (!files.ok) return 1;
    // The ground textures every terrain tile asks the pack "Global" for,
    // unless a "Global" pack is there already.
    Files global;
    global.pack = "Global";
    global.root = out + "/Data/Global/";
    if (!fs::exists(global.root + "files.dat")) {
        global.save("Textures/Gras.png", ground(0xFF4F7F32, 1));
        global.save("Textures/Grind11.png", ground(0xFF8A8278, 2));
        global.save("Style/ExploreMenu.xml", exploreMenu());
        global.save("Style/EditorMenu.xml", editorMenu());
        global.save("Style/ActivityMenu.xml", ActivityWriter::menuLayout());
        global.save("Textures/BufferIcon.png", texture(0xFF505050));
        global.save("Textures/ConsistListIcons.png", stateIcons());
        global.list.save(global.root + "files.dat");
        if (!global.ok) return 1;
    } else if (!fs::exists(global.root + "Style/ActivityMenu.xml")) {
        std::fprintf(stderr, "%s has no Style/ActivityMenu.xml: the sample activity will not start\n",
                     global.root.c_str());
    }

    // The signalman's panel style, unless a "KVO" pack is there already.
    Files style;
    style.pack = "KVO";
    style.root = out + "/Data/KVO/";
    if (!fs::exists(style.root + "files.dat")) {
        style.save("Style/TrafficControl.xml", trafficControlStyle());
        style.list.save(style.root + "files.dat");
        if (!style.ok) return 1;
    }

    // The explore mode's tool-dock icons, unless a "Custom" pack is there already.
    Files custom;
    custom.pack = "Custom";
    custom.root = out + "/Data/Custom/";
    if (!fs::exists(custom.root + "files.dat")) {
        custom.save("Textures/AddTrain.png", texture(0xFF2F6FB0));
        custom.save("Textures/TrafficControl.png", texture(0xFF30A050));
        custom.save("Textures/Communicator.png", texture(0xFFB08030));
        custom.save("Textures/CommunicatorBack.png", texture(0xFF303838));
        custom.list.save(custom.root + "files.dat");
        if (!custom.ok) return 1;
    }

    if (!writeBindings(out)) return 1;

    const fs::path oldCwd = fs::current_path();
    fs::current_path(out, error);
    if (error) {
        std::fprintf(stderr, "Cannot enter %s: %s\n", out.c_str(), error.message().c_str());
        return 1;
    }
    resetPackIndex();
    int result = 1;
    {
        gpu::selectBackend(gpu::Backend::Recording);
        RenderSettings settings;
        settings.fullscreen = 0;
        std::unique_ptr<Render::DXRenderEngine> engine(
            Render::DXRenderEngine::createHeadless(&settings, new gpu::RecordingDevice(800, 600)));
        engine->cameraPosition = Vector3D(58.0f, 4.0f, 4.0f);
        engine->pitch = 0.1f;
        engine->yaw = 0.25f;
        Scene::World world(engine.get(), nullptr);
        if (furnish(world, *engine)) {
            MapFile map(&world, nullptr);
            map.header.name = MapBase;
            map.header.creator = "Orvane";
            map.header.description = "A short line with a switch beside a platform: a map to try the program with.";
            map.header.majorVersion = 1;
            map.header.minorVersion = 0;
            const std::string mapPath = std::string("Data/") + Pack + "/Maps/" + MapBase + ".map";
            try {
                FileStream stream(mapPath.c_str(), 2);
                map.save(stream, Pack, MapBase);
                if (std::fflush(stream.file) == 0 && !std::ferror(stream.file)) result = 0;
            } catch (const StreamError&) {
            }
            if (result != 0) std::fprintf(stderr, "Cannot write %s\n", mapPath.c_str());
        }
        world.clear();
    }
    resetPackIndex();
    fs::current_path(oldCwd, error);
    return result;
}

}  // namespace sample
