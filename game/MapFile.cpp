#include "game/MapFile.h"
#include <string>
#include "foundation/FileStream.h"
#include "foundation/Stream.h"
#include "render/RenderEngine.h"
#include "scene/World.h"
#include "track/SwitchJoint.h"
#include "track/VacantCourses.h"

namespace {

// Bytes up to a zero byte (consumed, not kept) or the end of the stream.
String readText(Stream& stream) {
    std::string bytes;
    char c;
    while (stream.read(&c, 1, 1) == 1 && c != 0) bytes += c;
    return String(bytes.c_str(), uint32_t(bytes.size()));
}

void writeText(Stream& stream, const String& text) { stream.write(text.c_str(), 1, text.length + 1); }

// Magic and version acceptable; the stream then stands after them.
bool readStart(Stream& stream, uint32_t* version) {
    uint32_t magic = 0;
    *version = 0;
    if (stream.read(&magic, 4, 1) != 1 || stream.read(version, 4, 1) != 1) return false;
    return magic == MapHeader::Magic && *version <= MapHeader::Version;
}

void readHeaderFields(Stream& stream, MapHeader& h) {
    h.name = readText(stream);
    h.creator = readText(stream);
    h.description = readText(stream);
    h.majorVersion = stream.readValue<uint8_t>();
    h.minorVersion = stream.readValue<uint8_t>();
    h.revision = stream.readValue<uint16_t>();
    h.previewKey = stream.readValue<uint64_t>();
}

}  // namespace

MapHeader readMapHeader(FileStream* stream) {
    MapHeader header;
    uint32_t version = 0;
    try {
        if (stream && readStart(*stream, &version)) {
            readHeaderFields(*stream, header);
            return header;
        }
    } catch (const StreamError&) {
    }
    header = MapHeader();
    header.name = "Invalid";
    header.majorVersion = header.minorVersion = 0;
    return header;
}

MapFile::MapFile(Scene::World* w, Game* g) : world(w), game(g) {}

MapFile::~MapFile() {
    trains.clear();
    if (world) world->clear();
}

bool MapFile::load(FileStream& stream) {
    trains.clear();
    source = stream.path;
    damaged = true;
    if (!world) return false;
    world->clear();
    uint32_t version = 0;
    if (!readStart(stream, &version)) return false;
    readHeaderFields(stream, header);
    float camera[6] = {0, 0, 0, 0, 0, 0};
    stream.read(camera, 4, 6);
    if (Render::RenderEngine* engine = world->engine) {
        engine->cameraPosition = Vector3D(camera[0], camera[1], camera[2]);
        engine->pitch = camera[3];
        engine->yaw = camera[4];
        engine->roll = camera[5];
    }
    const bool whole = world->read(stream, version);
    world->resolveJoints();
    // The courses of deleted pieces whose places joints keep vacant.
    if (whole) Scene::readVacantCourses(stream, *world, source.c_str());
    // A switch's carrier that an earlier build left holding another turnout
    // gives it up, so that its junction throws its own switch only.
    Scene::mendCarriers(*world);
    damaged = !whole;
    return whole;
}

void MapFile::save(FileStream& stream, const String& pack, const String& baseName) {
    stream.writeValue<uint32_t>(MapHeader::Magic);
    stream.writeValue<uint32_t>(MapHeader::Version);
    if (header.majorVersion == 0 && header.minorVersion == 0) header.minorVersion = 1;
    writeText(stream, header.name);
    writeText(stream, header.creator);
    writeText(stream, header.description);
    stream.writeValue(header.majorVersion);
    stream.writeValue(header.minorVersion);
    stream.writeValue(header.revision);
    header.revision++;
    stream.writeValue<uint64_t>(hashPackFile(pack, "/Maps/" + baseName + ".png"));
    float camera[6] = {0, 0, 0, 0, 0, 0};
    if (Render::RenderEngine* engine = world ? world->engine : nullptr) {
        camera[0] = engine->cameraPosition.x;
        camera[1] = engine->cameraPosition.y;
        camera[2] = engine->cameraPosition.z;
        camera[3] = engine->pitch;
        camera[4] = engine->yaw;
        camera[5] = engine->roll;
    }
    stream.write(camera, 4, 6);
    if (world) {
        world->write(stream);
        Scene::writeVacantCourses(stream, *world);
    }
}

void MapFile::reset() {
    header = MapHeader();
    damaged = false;
    source = String();
    trains.clear();
    if (!world) return;
    world->clear();
    const int16_t origin[2] = {0, 0};
    world->getTile(origin);
    // The camera goes where the new ground shows: south of the tile, looking
    // north and down at its middle (wherever the old map left it, the tile
    // could be out of sight).
    if (Render::RenderEngine* engine = world->engine) {
        engine->cameraPosition = Vector3D(NewMapCamera[0], NewMapCamera[1], NewMapCamera[2]);
        engine->pitch = NewMapCamera[3];
        engine->yaw = NewMapCamera[4];
        engine->roll = NewMapCamera[5];
    }
}

void MapFile::clear() {
    trains.clear();
    if (world) world->clear();
}
