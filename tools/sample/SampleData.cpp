/*
 * Writes the sample's packs, key bindings and maps under one output folder, in an order that
 * matters. Each pack gathers its entries in a Files object, whose list goes to the pack's
 * files.dat after its files are saved and whose ok flag remembers a failed save until it is
 * checked. The packs Global, KVO and Custom are written only where they have no files.dat yet. The
 * maps come last, built in a world with a headless engine after the working directory has moved to
 * the output folder. A failure at one of the checks ends the run with 1.
 */
#include <cstdio>
#include <filesystem>
#include <memory>
#include "tools/sample/SampleData.h"
#include "tools/sample/PictureText.h"
#include "tools/sample/SampleActivities.h"
#include "tools/sample/SampleBindings.h"
#include "tools/sample/SampleCatalog.h"
#include "tools/sample/SampleFiles.h"
#include "tools/sample/SampleLayouts.h"
#include "tools/sample/SampleLine.h"
#include "tools/sample/SampleLineside.h"
#include "tools/sample/SampleMeshes.h"
#include "tools/sample/SampleSignalling.h"
#include "tools/sample/SampleSounds.h"
#include "tools/sample/SampleVehicleMeshes.h"
#include "tools/sample/SampleVehicles.h"
#include "fixtures/ActivityWriter.h"
#include "fixtures/ImageWriter.h"
#include "render/RenderEngine.h"
#include "tools/sample/SamplePlan.h"
#include "foundation/FileKey.h"
#include "foundation/FileStream.h"
#include "foundation/PackIndex.h"
#include "foundation/Stream.h"
#include "game/MapFile.h"
#include "platform/gpu/GpuSystem.h"
#include "platform/text/Font.h"
#include "platform/gpu/RecordingDevice.h"
#include "render/DXRenderEngine.h"
#include "render/RenderSettings.h"
#include "scene/World.h"

namespace sample {

const char* const Pack = "Sample";
const char* const MapBase = "Sample Line";
const char* const ControlName = "Sample Line.ctr";
const char* const ActivityName = "Sample Run";
const char* const BusyActivityName = "Morning Service";
const char* const LargePack = "Large";
const char* const LargeMapBase = "Large Line";
const char* const LargeActivityName = "Large Timetable";

namespace fs = std::filesystem;

namespace {

bool saveCatalog(Files& files) {
    // writeCatalog opens its own stream on the full path, so this file bypasses Files::save and
    // has to be listed by hand below.
    if (!writeCatalog(files.root + "editor.dat")) {
        std::fprintf(stderr, "Cannot write %seditor.dat\n", files.root.c_str());
        return false;
    }
    files.add("editor.dat");
    return true;
}

// The line's files in its pack: the traffic-control system, the overlays
// and the depot's yard file, and the map's preview; the map itself is
// listed and written later.
bool writeLineFiles(Files& files, const LinePlan& plan) {
    const std::string control = "Control/" + plan.mapName + ".ctr";
    if (!writeSignalling(plan, files.root + control)) {
        std::fprintf(stderr, "Cannot write %s%s\n", files.root.c_str(), control.c_str());
        return false;
    }
    files.add(control);
    files.save("Activities/" + plan.mapName + ".xml", controlOverlay(plan));
    files.save("Activities/Depot.xml", depotFile(plan, files.pack));
    files.save(std::string("Activities/") + FixedDeparturesFile, fixedDepartures(plan));
    files.save(std::string("Textures/") + DepotBoard::picture, depotBoardPicture(plan));
    files.save("Maps/" + plan.mapName + ".png", preview(plan));
    // Listed ahead of its writing: files.dat is saved before writeMap runs, so the entry must be
    // in the list by then.
    files.add("Maps/" + plan.mapName + ".map");
    // A failed save does not stop the steps above; the flag also carries failures from saves made
    // before this call.
    return files.ok;
}

// Builds the line's map in a world and saves it as the pack's
// "Maps/<name>.map"; the working directory is the output folder.
bool writeMap(const LinePlan& plan, const std::string& pack, const std::string& description) {
    bool written = false;
    gpu::selectBackend(gpu::Backend::Recording);
    RenderSettings settings;
    settings.fullscreen = 0;
    // Declared before the world, which gets a plain pointer to it, so that the engine is destroyed
    // after the world.
    std::unique_ptr<Render::DXRenderEngine> engine(
        Render::DXRenderEngine::createHeadless(&settings, new gpu::RecordingDevice(800, 600)));
    // The map's camera: on the Westgate platforms, looking east.
    Vector3D at;
    float heading;
    plan.pose(40.0f, &at, &heading);
    engine->cameraPosition = Vector3D(at.x - 9.0f, at.y + 3.0f, at.z);
    engine->pitch = 0.1f;
    engine->yaw = heading + 0.25f;
    Scene::World world(engine.get(), nullptr);
    // When furnish fails, no file is opened and no message is printed here; the function just
    // returns false.
    if (furnish(plan, world, *engine, pack, plan.mapName + ".ctr")) {
        MapFile map(&world, nullptr);
        map.header.name = plan.mapName.c_str();
        map.header.creator = "Orvane";
        map.header.description = description.c_str();
        map.header.majorVersion = 1;
        map.header.minorVersion = 0;
        const std::string mapPath = "Data/" + pack + "/Maps/" + plan.mapName + ".map";
        try {
            FileStream stream(mapPath.c_str(), 2);
            map.save(stream, pack.c_str(), plan.mapName.c_str());
            // The stream buffers, so a full disk may show only at the flush. Success is claimed
            // after it, and a StreamError from opening or saving leaves the flag false, which
            // prints the message below.
            written = std::fflush(stream.file) == 0 && !std::ferror(stream.file);
        } catch (const StreamError&) {
        }
        if (!written) std::fprintf(stderr, "Cannot write %s\n", mapPath.c_str());
    }
    // Reached on success and failure alike. The MapFile, which was given the world's address, is
    // already gone, and the engine still lives.
    world.clear();
    return written;
}

// The communicator's window picture, 512 x 256: a light sheet in a dark
// frame, with a tinted field left of the texts. A press in the top 20 rows
// drags the window, one in their last 20 pixels closes it: they show a
// title strip with the window's name, and a crossed close box at its right
// end.
std::string communicatorBack() {
    const uint32_t frame = 0xFF404448, strip = 0xFF34506A, box = 0xFFB8C2CC, cross = 0xFF1A1A1A;
    // Later strokes paint over earlier ones: sheet, field, strip, title, close box and, last, the
    // frame, which takes the strip's top row and outer columns.
    ImageWriter::Pixels p = ImageWriter::Pixels::filled(512, 256, 0xFFE8EAE6);
    for (uint32_t y = 28; y < 248; ++y)
        for (uint32_t x = 8; x < 136; ++x) p.set(x, y, 0xFFC9D3DC);
    for (uint32_t y = 0; y < 20; ++y)
        for (uint32_t x = 0; x < 512; ++x) p.set(x, y, strip);
    std::unique_ptr<Platform::Font> title = Platform::Font::create("Arial", 14);
    writeText(p, title.get(), "Communicator", 6, 3, 0xFFFFFFFF);
    // The box, within the strip's last 20 pixels, edged and crossed in dark.
    for (uint32_t y = 2; y < 18; ++y)
        for (uint32_t x = 494; x < 510; ++x)
            p.set(x, y, y == 2 || y == 17 || x == 494 || x == 509 ? cross : box);
    // Two strokes, each two pixels wide, over rows 6 to 13. At k = 0 they cover x 498-499 and
    // 504-505, at k = 7 x 505-506 and 497-498, so the cross spans 497 to 506 and sits centred in
    // the box of 494 to 509.
    for (uint32_t k = 0; k < 8; ++k)
        for (uint32_t w = 0; w < 2; ++w) {
            p.set(498 + k + w, 6 + k, cross);
            p.set(505 - k - w, 6 + k, cross);
        }
    for (uint32_t i = 0; i < 512; ++i) p.set(i, 0, frame), p.set(i, 255, frame);
    for (uint32_t i = 0; i < 256; ++i) p.set(0, i, frame), p.set(511, i, frame);
    return ImageWriter::png(p);
}

}  // namespace

int makeSampleData(const std::string& out) { return makeSampleData(out, nullptr); }

int makeSampleData(const std::string& out, const LargeLine* large) {
    const LinePlan plan = samplePlan();
    Files files;
    files.pack = Pack;
    files.root = out + "/Data/" + Pack + "/";
    std::error_code error;
    // This also creates the output folder itself, which is entered further down. Folders that
    // exist already are no error, so the sample can be written over an earlier one.
    fs::create_directories(files.root + "Maps", error);
    if (error) {
        std::fprintf(stderr, "Cannot create %sMaps: %s\n", files.root.c_str(), error.message().c_str());
        return 1;
    }
    writeMeshes(files);
    writeLinesideMeshes(files, plan);
    writeVehicleMeshes(files);
    writeVehicleSounds(files);
    files.save("Trains/car.xml", vehicleDefinition());
    files.save("Vehicles/cars.xml", vehicleSeries());
    if (!writeLineFiles(files, plan)) return 1;
    files.save(std::string("Activities/") + ActivityName + ".act", sampleRun(plan, Pack, ActivityName));
    files.save(std::string("Activities/") + BusyActivityName + ".act", morningService(plan, Pack, BusyActivityName));
    if (!saveCatalog(files)) return 1;
    // Has to follow the last add or save of this pack, because the list holds just what was added
    // up to here.
    files.list.save(files.root + "files.dat");
    if (!files.ok) return 1;

    // Declared outside the block because its map is built at the very end, long after the rest of
    // the pack is written.
    LinePlan largeLine;
    if (large) {
        largeLine = largePlan(large->kilometres);
        Files big;
        big.pack = LargePack;
        big.root = out + "/Data/" + LargePack + "/";
        // The large pack gets only the line's files and a timetable; meshes, vehicles and the
        // catalogue are written for the first pack alone.
        if (!writeLineFiles(big, largeLine)) return 1;
        big.save(std::string("Activities/") + LargeActivityName + ".act",
                 largeTimetable(largeLine, LargePack, LargeActivityName, large->trains));
        big.list.save(big.root + "files.dat");
        if (!big.ok) return 1;
    }
    // The ground textures every terrain tile asks the pack "Global" for and
    // the editor's marker meshes, unless a "Global" pack is there already.
    Files global;
    global.pack = "Global";
    global.root = out + "/Data/Global/";
    // The list stands for the whole pack: where it exists, none of the files below is written, not
    // even a missing one. After a change to these files, an output folder written earlier keeps
    // its old copies until its files.dat is removed. KVO and Custom follow the same rule.
    if (!fs::exists(global.root + "files.dat")) {
        global.save("Textures/Gras.png", ground(0xFF4F7F32, 1));
        global.save("Textures/Grind11.png", ground(0xFF8A8278, 2));
        global.save("Style/ExploreMenu.xml", exploreMenu());
        global.save("Style/EditorMenu.xml", editorMenu());
        global.save("Style/ActivityMenu.xml", ActivityWriter::menuLayout());
        global.save("Textures/BufferIcon.png", texture(0xFF505050));
        global.save("Textures/ConsistListIcons.png", stateIcons());
        global.save("Textures/Shedule.png", ImageWriter::png(ImageWriter::Pixels::filled(16, 32, 0xFFF2ECD8)));
        writeMarkerMeshes(global);
        global.list.save(global.root + "files.dat");
        if (!global.ok) return 1;
    } else if (!fs::exists(global.root + "Style/ActivityMenu.xml")) {
        // Only a warning: the run goes on and can still return 0.
        std::fprintf(stderr, "%s has no Style/ActivityMenu.xml: the sample activity will not start\n",
                     global.root.c_str());
    }

    // The signalman's panel style and the cab sounds, unless a "KVO" pack is
    // there already.
    Files style;
    style.pack = "KVO";
    style.root = out + "/Data/KVO/";
    if (!fs::exists(style.root + "files.dat")) {
        style.save("Style/TrafficControl.xml", trafficControlStyle());
        writeCabSounds(style);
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
        custom.save("Textures/CommunicatorBack.png", communicatorBack());
        custom.save("Textures/YardControl.png", texture(0xFF8060B0));
        custom.save("Textures/Timetable.png", texture(0xFFD0D0D0));
        custom.list.save(custom.root + "files.dat");
        if (!custom.ok) return 1;
    }

    if (!writeBindings(out)) return 1;

    // The output path may be relative, so everything that builds a path from it has to be done
    // before the directory changes. From here on writeMap uses paths that start at "Data/".
    const fs::path oldCwd = fs::current_path();
    fs::current_path(out, error);
    if (error) {
        std::fprintf(stderr, "Cannot enter %s: %s\n", out.c_str(), error.message().c_str());
        return 1;
    }
    // The index is reset on both sides of the map building: here the files.dat lists are new and
    // the directory has just changed, and afterwards the directory changes back.
    resetPackIndex();
    bool written = writeMap(plan, Pack,
                            "A double-track line of four stations with a depot: a map to try the program with.");
    // The second map is tried only if the first succeeded. Failures stay in the flag instead of
    // returning at once, so the old directory is restored first.
    if (written && large)
        written = writeMap(largeLine, LargePack, "A long line for measuring the program's speed.");
    resetPackIndex();
    fs::current_path(oldCwd, error);
    return written ? 0 : 1;
}

}  // namespace sample
