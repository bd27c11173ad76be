// Writes the seed corpus of every fuzz target: files of the sample data
// (made by make_sample_data) and files made by our own writers.
//
//   make_fuzz_seeds <sample folder> <seed folder>
//
// Targets whose first input byte chooses between two readers get that byte
// put in front of the file.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fixtures/FilesDatWriter.h"
#include "foundation/DataFiles.h"
#include "fixtures/ImageWriter.h"
#include "fixtures/PackageWriter.h"
#include "foundation/ClientServer.h"
#include "foundation/FileStream.h"
#include "fuzz/FuzzSupport.h"
#include "foundation/DataStream.h"
#include "game/MapFile.h"
#include "render/DXRenderEngine.h"
#include "render/RenderSettings.h"
#include "scene/ControlFile.h"
#include "scene/TerrainObject.h"
#include "scene/TerrainTile.h"
#include "scene/World.h"
#include "track/Track.h"
#include "track/TrackJoint.h"
#include "track/VacantCourses.h"

namespace fs = std::filesystem;
namespace IW = ImageWriter;

namespace {

fs::path seeds;
int written = 0;

void seed(const std::string& target, const std::string& name, const std::string& bytes) {
    fs::create_directories(seeds / target);
    std::ofstream out(seeds / target / name, std::ios::binary);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    ++written;
}

std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Every sample file whose name ends in one of the suffixes, with a prefix.
void fromSample(const fs::path& sample, const std::string& target, const std::vector<std::string>& suffixes,
                const std::string& prefix = "") {
    std::error_code ec;
    for (const auto& entry : fs::recursive_directory_iterator(sample, ec)) {
        if (!entry.is_regular_file()) continue;
        const std::string name = entry.path().filename().string();
        for (const std::string& suffix : suffixes) {
            if (name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) {
                std::string flat = fs::relative(entry.path(), sample).string();
                for (char& c : flat)
                    if (c == '/' || c == ' ') c = '_';
                seed(target, flat, prefix + readAll(entry.path()));
                break;
            }
        }
    }
}

IW::Pixels pattern(uint32_t width, uint32_t height) {
    IW::Pixels p = IW::Pixels::filled(width, height, 0xFF000000);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) p.set(x, y, 0xFF000000 | (x * 40) << 16 | (y * 60) << 8 | (x ^ y) * 9);
    return p;
}

std::string packet(uint8_t type, uint16_t channel, const std::string& payload) {
    Packet p;
    p.type = type;
    p.channel = channel;
    p.length = uint16_t(payload.size());
    p.data = reinterpret_cast<const uint8_t*>(payload.data());
    std::vector<uint8_t> bytes = p.encode();
    return std::string(bytes.begin(), bytes.end());
}

// The sample line saved after track was deleted from it as the editor
// deletes it: each kind of track-carrying object (switches' legs among
// them), a whole tile's objects and a run of neighbours. Loads from the sample copied into the fuzz folder.
void mapsAfterDeletions(const fs::path& sample) {
    setenv("ORVANE_FUZZ_DATA", sample.c_str(), 1);
    Scene::World world(fuzz::engine(), nullptr);
    MapFile map(&world, nullptr);
    auto load = [&]() {
        std::unique_ptr<FileStream> in(openDataFile("sample", "Maps/Sample Line.map"));
        return in && map.load(*in);
    };
    auto carriers = [&](const std::function<bool(Scene::TerrainObject*)>& fits) {
        std::vector<Scene::ObjectHandle> found;
        for (Scene::TerrainTile* tile : world.tiles)
            for (Scene::TerrainObject* object : tile->objects)
                if (fits(object)) found.push_back(object->handle());
        return found;
    };
    auto turnout = [](Scene::TerrainObject* o) { return o->carriesSwitchJoint(); };
    // A switch's leg: its piece is one of several branches of a joint, whose
    // place stays vacant in the saved map.
    auto leg = [](Scene::TerrainObject* o) {
        for (Scene::Track* t : o->ownTracks)
            for (const Scene::TrackJoint* j : {t->startJoint, t->endJoint})
                if (j && j->branches.size() > 1) return true;
        return false;
    };
    auto standing = [](Scene::TerrainObject* o) {
        for (Scene::Track* t : o->ownTracks)
            for (const Scene::ObjectHandle& h : t->objects)
                if (h.isAlive()) return true;
        return false;
    };
    const struct {
        const char* name;
        std::function<bool(Scene::TerrainObject*)> fits;
        size_t every;  // every n-th object that fits is deleted
    } cases[] = {
        {"deleted-plain", [&](Scene::TerrainObject* o) { return !o->ownTracks.empty() && !turnout(o) && !standing(o); }, 7},
        {"deleted-turnouts", turnout, 1},
        {"deleted-legs", [&](Scene::TerrainObject* o) { return leg(o) && !turnout(o); }, 2},
        {"deleted-standing", standing, 3},
        {"deleted-run", [](Scene::TerrainObject* o) { return !o->ownTracks.empty(); }, 1},
    };
    const fs::path saved = fs::temp_directory_path() / "orvane-seed.map";
    for (const auto& c : cases) {
        if (!load()) return;
        std::vector<Scene::ObjectHandle> found = carriers(c.fits);
        if (std::string(c.name) == "deleted-run" && found.size() > 12) found.assign(found.begin() + 4, found.begin() + 12);
        for (size_t k = 0; k < found.size(); k += c.every)
            if (Scene::BaseObject* object = found[k].get()) object->destroy();
        {
            FileStream out(saved.c_str(), 2);
            map.save(out, "sample", "Sample Line");
        }
        seed("map", std::string(c.name) + ".map", readAll(saved));
    }
    // The switches' single sides, then their legs: the switches' joints with
    // their junctions go to other carriers, some of them carriers of their
    // own without a mesh.
    if (load()) {
        for (const auto& fits : {std::function<bool(Scene::TerrainObject*)>(turnout),
                                 std::function<bool(Scene::TerrainObject*)>(
                                     [&](Scene::TerrainObject* o) { return leg(o) && !o->ownTracks.empty(); })})
            for (const Scene::ObjectHandle& h : carriers(fits))
                if (Scene::BaseObject* object = h.get()) object->destroy();
        {
            FileStream out(saved.c_str(), 2);
            map.save(out, "sample", "Sample Line");
        }
        seed("map", "deleted-around-switches.map", readAll(saved));
    }
    if (load() && !world.tiles.empty()) {
        Scene::TerrainTile* tile = world.tiles.front();
        std::vector<Scene::ObjectHandle> objects;
        for (Scene::TerrainObject* object : tile->objects) objects.push_back(object->handle());
        for (const Scene::ObjectHandle& h : objects)
            if (Scene::BaseObject* object = h.get()) object->destroy();
        world.removeTile(tile);
        world.removedTiles.push_back(tile);
        {
            FileStream out(saved.c_str(), 2);
            map.save(out, "sample", "Sample Line");
        }
        seed("map", "removed-tile.map", readAll(saved));
    }
    // A joint without branches carried by a switch's carrier and partnered
    // with the free end of a piece whose neighbour was deleted: the editor
    // lays track against such joints.
    if (load()) {
        std::vector<Scene::ObjectHandle> switches = carriers(turnout);
        Scene::TrackJoint* free = nullptr;
        for (const Scene::ObjectHandle& h : carriers([&](Scene::TerrainObject* o) {
                 return !o->ownTracks.empty() && !turnout(o) && !leg(o);
             })) {
            auto* object = dynamic_cast<Scene::TerrainObject*>(h.get());
            Scene::Track* piece = object ? object->ownTracks.front() : nullptr;
            Scene::TrackJoint* end = piece ? piece->endJoint : nullptr;
            if (!end || !end->partner || end->partner->branches.size() != 1) continue;
            Scene::Track* next = end->partner->branches.front().track;
            auto* nextCarrier = next ? dynamic_cast<Scene::TerrainObject*>(next->owner.get()) : nullptr;
            if (!nextCarrier || nextCarrier->carriesSwitchJoint()) continue;
            nextCarrier->destroy();
            free = end->partner ? nullptr : end;
            if (free) break;
        }
        auto* carrier = switches.empty() ? nullptr : dynamic_cast<Scene::TerrainObject*>(switches.front().get());
        if (free && carrier) {
            auto* empty = new Scene::TrackJoint(world.newJointId(), 0);
            world.addJoint(empty);
            carrier->addJoint(empty);
            empty->link(free);
            {
                FileStream out(saved.c_str(), 2);
                map.save(out, "sample", "Sample Line");
            }
            seed("map", "empty-joint-on-a-switch.map", readAll(saved));
        }
    }
    // A switch's carrier that also holds a turnout of two plain pieces (as an
    // earlier build left a siding's joint there): loading hands it on.
    if (load()) {
        std::vector<Scene::ObjectHandle> switches = carriers(turnout);
        auto* carrier = switches.empty() ? nullptr : dynamic_cast<Scene::TerrainObject*>(switches.front().get());
        Scene::TrackJoint* plain = nullptr;
        for (const auto& entry : world.joints)
            if (entry.second->branches.size() == 1 && entry.second->partner && entry.second->carrier != carrier)
                plain = entry.second;
        Scene::Track* other = nullptr;
        for (const auto& entry : world.tracks)
            if (plain && entry.second != plain->branches.front().track) other = entry.second;
        if (carrier && plain && other) {
            plain->branches.push_back(TrackBranch(other, other->id, 1));
            plain->selected = 1;
            plain->carrier->releaseJoint(plain);
            carrier->addJoint(plain);
            {
                FileStream out(saved.c_str(), 2);
                map.save(out, "sample", "Sample Line");
            }
            seed("map", "turnout-on-a-switchs-carrier.map", readAll(saved));
        }
    }
    // Saved without its control file (the links kept by their names), and
    // with the file attached again (the links bound again).
    if (load() && !world.controlFiles.empty()) {
        const String package = world.controlFiles.begin()->second->package;
        const String file = world.controlFiles.begin()->second->fileName;
        world.removeControlFile(package, file);
        {
            FileStream out(saved.c_str(), 2);
            map.save(out, "sample", "Sample Line");
        }
        seed("map", "without-control-file.map", readAll(saved));
        world.addControlFile(package, file);
        {
            FileStream out(saved.c_str(), 2);
            map.save(out, "sample", "Sample Line");
        }
        seed("map", "control-file-again.map", readAll(saved));
    }
    std::error_code ec;
    fs::remove(saved, ec);
    world.clear();
}

}  // namespace

// The courses of deleted track kept after a map's body, as the map saver
// writes them: a straight and a curve in the vacant places of joints 1 to 3
// (those the target's world has), then with both as deleted courses too;
// whole and cut short.
void vacantCourses() {
    Scene::World world(nullptr, nullptr);
    TrackFrame a, b, c;
    b.position = Vector3D(0, 0, 50);
    c.position = Vector3D(10, 0, 40);
    c.angles = Vector3D(0, 0.3f, 0);
    const std::shared_ptr<const Scene::Track> courses[] = {
        std::make_shared<Scene::Track>(nullptr, Scene::Track::Blend, &a, &b, 0),
        std::make_shared<Scene::Track>(nullptr, Scene::Track::Curve, &a, &c, 0)};
    for (uint32_t id = 1; id <= 3; ++id) {
        auto* joint = new Scene::TrackJoint(id, 0);
        joint->branches.resize(id);
        for (size_t k = 0; k < joint->branches.size(); ++k) joint->branches[k].was = courses[k % 2];
        world.addJoint(joint);
    }
    DataStream out(true);
    out.mode = 3;
    Scene::writeVacantCourses(out, world);
    const std::string bytes = out.buffer ? std::string(reinterpret_cast<const char*>(out.buffer), size_t(out.size_)) : "";
    seed("vacant", "courses.bin", bytes);
    seed("vacant", "cut.bin", bytes.substr(0, bytes.size() / 2));
    // With the deleted courses where the line ends free after them.
    world.deletedCourses.assign(std::begin(courses), std::end(courses));
    DataStream both(true);
    both.mode = 3;
    Scene::writeVacantCourses(both, world);
    const std::string all =
        both.buffer ? std::string(reinterpret_cast<const char*>(both.buffer), size_t(both.size_)) : "";
    seed("vacant", "deleted.bin", all);
    seed("vacant", "deleted-cut.bin", all.substr(0, bytes.size() + (all.size() - bytes.size()) / 2));
    // A large block: 500 courses of 10 km, from the target's piece's free
    // ends (0, 0, 0) and (0, 0, 50) on in every direction and curving, and
    // straight past them a few metres aside; then the same with its count
    // beyond the stream.
    std::vector<std::shared_ptr<const Scene::Track>> large;
    for (int i = 0; i < 500; ++i) {
        TrackFrame from, to;
        const float heading = 0.7f * float(i), turn = 0.1f * float(i % 9 - 4), length = 9990.0f;
        from.angles = Vector3D(0, heading, 0);
        to.angles = Vector3D(0, heading + turn, 0);
        if (i % 2) {
            from.position = Vector3D(float(1 + i % 40), 0, float(i % 4 < 2 ? 50 : 0)) -
                            Vector3D(std::sin(heading), 0, std::cos(heading)) * (length / 2);
            to.angles = from.angles;
            to.position = from.position + Vector3D(std::sin(heading), 0, std::cos(heading)) * length;
            large.push_back(std::make_shared<Scene::Track>(nullptr, Scene::Track::Blend, &from, &to, 0));
            continue;
        }
        from.position = Vector3D(0, 0, i % 4 ? 50.0f : 0.0f);
        const float r = length / turn, along = r * std::sin(turn), aside = r * (1.0f - std::cos(turn));
        to.position = from.position + Vector3D(along * std::sin(heading) + aside * std::cos(heading), 0,
                                               along * std::cos(heading) - aside * std::sin(heading));
        large.push_back(std::make_shared<Scene::Track>(nullptr, Scene::Track::Curve, &from, &to, 0));
    }
    world.deletedCourses = large;
    DataStream many(true);
    many.mode = 3;
    Scene::writeVacantCourses(many, world);
    std::string block = many.buffer ? std::string(reinterpret_cast<const char*>(many.buffer), size_t(many.size_)) : "";
    seed("vacant", "deleted-large.bin", block);
    const size_t count = block.find("DELC") + 8;
    if (count >= 8 && count + 4 <= block.size()) block.replace(count, 4, std::string("\xff\xff\xff\x7f", 4));
    seed("vacant", "deleted-count-beyond.bin", block);
    for (const auto& entry : world.joints) delete entry.second;
    world.joints.clear();
}

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "Usage: %s <sample folder> <seed folder>\n", argv[0]);
        return 2;
    }
    // Absolute: the fuzz folder that the map seeds are made in is another.
    const fs::path sample = fs::absolute(argv[1]);
    seeds = fs::absolute(argv[2]);
    fs::create_directories(seeds);

    fromSample(sample, "map", {".map"});
    fromSample(sample, "mesh", {".msh"});
    fromSample(sample, "texture", {".png"});
    fromSample(sample, "xml", {".xml", ".act", ".control"});
    fromSample(sample / "Data", "layout", {"Menu.xml", "TrafficControl.xml"});
    fromSample(sample / "Data", "vehicle", {"car.xml"}, std::string(1, '\0'));
    fromSample(sample / "Data", "vehicle", {"cars.xml"}, "\1");
    fromSample(sample, "control", {".ctr"}, std::string(1, '\0'));
    fromSample(sample, "control", {".ctd"}, "\1");
    fromSample(sample, "activity", {".act"});
    fromSample(sample, "timetable", {".act"});
    fromSample(sample / "Data", "yardboard", {"Depot.xml"});
    fromSample(sample, "catalog", {"editor.dat"});
    fromSample(sample, "bindings", {".control"});
    fromSample(sample, "pack", {"files.dat"}, std::string(1, '\0'));
    vacantCourses();

    // A definition whose cabs, couplers and protection system name sub-files:
    // the target's own file, so the same bytes are read as those too.
    {
        std::string car = readAll(sample / "Data/Sample/Trains/car.xml");
        const std::string ref = " pack=\"Fuzz\" file=\"Trains/fuzz.xml\"";
        for (const char* tag : {"<cab dir=\"-1\" autocoupler=\"0\">", "<cab dir=\"1\" autocoupler=\"1\">"}) {
            size_t at = car.find(tag);
            if (at != std::string::npos)
                car.insert(at + std::strlen(tag), "<cabxml" + ref + "/><atpxml" + ref + "/>");
        }
        size_t at = car.find("<coupler id=\"0\"");
        if (at != std::string::npos) car.insert(at + 8, ref);
        seed("vehicle", "subfiles.xml", std::string(1, '\0') + car);
    }

    // Textures in every format the engine reads.
    const IW::Pixels p = pattern(6, 5);
    seed("texture", "image.bmp", IW::bmp24(p));
    seed("texture", "image.tga", IW::tga32(p, false));
    seed("texture", "image-rle.tga", IW::tga32(p, true));
    seed("texture", "image.jpg", IW::jpeg(p, 80));
    seed("texture", "image.ppm", IW::ppm(p));
    seed("texture", "image.dds", IW::ddsARGB(p));
    seed("texture", "image-dxt1.dds", IW::dds(IW::DXT::DXT1, 8, 4, {IW::dxt1Solid(0xF800) + IW::dxt1Solid(0x07E0)}));
    seed("texture", "container", IW::container(IW::png(p), IW::tga32(p, false)));

    // An overlay: the sample system's blocks and signals named in XML.
    seed("control", "overlay.xml",
         "\1<?xml version=\"1.0\"?><overlay><block id=\"T1\" direction=\"1\"/>"
         "<group id=\"G\"><mode id=\"one\" allowcreate=\"True\"/><block id=\"P1\" direction=\"2\"/></group>"
         "<route code=\"R1\" end=\"T1,P1,\" totaltime=\"900\" reversetime=\"60\" scrollsign=\"North\"/>"
         "<group><destination>1</destination></group></overlay>");

    // Mesh trees with nodes, states, animations and keys.
    seed("meshtree", "door.xml",
         "<animating><name>Door</name><meshtree><mesh push=\"1\" px=\"1.5\" rx=\"90\"/><mesh px=\"3\"/>"
         "<mesh pop=\"1\" py=\"4\"/></meshtree><states><state id=\"0\" name=\"closed\" animation=\"1\"/>"
         "<state id=\"1\" name=\"open\" animation=\"2\"/></states>"
         "<animation id=\"1\" name=\"close\" state=\"0\" framerate=\"12.5\" nextanimation=\"1\" nextkey=\"0\">"
         "<statechange state=\"1\" start=\"0\" end=\"1\" nextanimation=\"2\" nextkey=\"0\"/>"
         "<key><mesh id=\"1\"><position x=\"1\" y=\"2\" z=\"3\"/><rotation x=\"90\" y=\"-90\" z=\"45\"/></mesh></key>"
         "<key><mesh id=\"0\"><rotation y=\"180\"/></mesh></key></animation>"
         "<animation id=\"2\" name=\"open\" state=\"1\" framerate=\"3\" nextanimation=\"2\" nextkey=\"1\">"
         "<key/><key><mesh id=\"2\"><position x=\"7\"/></mesh></key></animation></animating>");

    // Scripts.
    seed("script", "functions.txt",
         "int speed = 5;\nstatic float limit = 2.5;\nint main(int a, float b) {\n  if (a > 1 && b < 2) { speed = a; }\n"
         "  while (speed < 10) { speed = speed + 1; }\n  return speed;\n}\nvoid other();\n");
    seed("script", "globals.txt", "string name = \"x\";\nbool flag = true;\n");

    // HTTP replies (the first byte also says whether the body is read).
    seed("http", "ok.txt", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\nContent-Type: text/xml\r\n\r\n<a/>\n");
    seed("http", "redirect.txt", "HTTP/1.0 302 Found\nLocation: http://host/x\nContent-Length: 0\n\n");
    seed("http", "cut.txt", "HTTP/1.1 404 Not Found\r\nContent-Length: 100\r\n\r\nshort");

    // Link packets.
    seed("link", "session.bin",
         packet(PACKET_PING, 0, "") + packet(PACKET_DATA, 7, "hello") + packet(PACKET_PONG, 0, "") +
             packet(PACKET_DATA, 1, std::string(300, 'x')) + packet(PACKET_DISCONNECT, 0, ""));
    seed("link", "data.bin", packet(PACKET_DATA, 65535, std::string("\0\1\2\3", 4)));

    // render.cfg as the settings dialog saves it.
    {
        const fs::path path = seeds / "render_cfg" / "render.cfg";
        fs::create_directories(path.parent_path());
        RenderSettings settings;
        FileStream stream(path.string().c_str(), 2);
        settings.write(stream);
        ++written;
    }

    // A package archive with a map, a vehicle and an activity listed.
    PackageWriter archive;
    archive.add("Fuzzpack", "/Maps/a.map", "map bytes");
    archive.add("Fuzzpack", "/Trains/car.xml", "<vehicle/>");
    archive.add("Fuzzpack", "/Textures/t.png", IW::png(p));
    archive.maps.push_back(hashPackFile("Fuzzpack", "/Maps/a.map"));
    archive.vehicles.push_back(hashPackFile("Fuzzpack", "/Trains/car.xml"));
    archive.activities.push_back(hashPackFile("Fuzzpack", "/Maps/a.map"));
    seed("pack", "archive.000", "\1" + archive.bytes());
    PackageWriter old(1);
    old.add("Fuzzpack", "/a.txt", "abc");
    seed("pack", "archive-v1.000", "\1" + old.bytes());
    FilesDatWriter list;
    list.add("/Maps/a.map", "Fuzzlist/Maps/a.map").add("/files.dat", "Fuzzlist/files.dat");
    seed("pack", "list.dat", std::string(1, '\0') + list.bytes());

    mapsAfterDeletions(sample);

    std::printf("%d seeds written to %s\n", written, seeds.c_str());
    return 0;
}
