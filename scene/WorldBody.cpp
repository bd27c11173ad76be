#include <cstdio>
#include <algorithm>
#include <exception>
#include <memory>
#include <string>
#include <vector>
#include "foundation/DataStream.h"
#include "foundation/Stream.h"
#include "scene/ControlFile.h"
#include "scene/TerrainObject.h"
#include "scene/TerrainObjectType.h"
#include "scene/TerrainSingleObject.h"
#include "scene/TerrainSpecialCrossing.h"
#include "scene/TerrainSpecialJunction.h"
#include "scene/TerrainSplineObject.h"
#include "scene/TerrainTile.h"
#include "scene/World.h"
#include "track/TerrainTrackObject.h"

namespace Scene {

namespace {

// Passes everything on to another stream and notes a write that was not
// taken whole (a full disk, a closed file).
class CheckedWriter : public Stream {
public:
    Stream& target;
    bool complete = true;

    explicit CheckedWriter(Stream& target_) : target(target_) { mode = target_.mode; }

    unsigned read(void* destination, unsigned itemSize, unsigned itemCount) override {
        return target.read(destination, itemSize, itemCount);
    }
    unsigned write(const void* source, unsigned itemSize, unsigned itemCount) override {
        const unsigned written = target.write(source, itemSize, itemCount);
        if (written != itemCount) complete = false;
        return written;
    }
    void seek(int offset, int whence) override { target.seek(offset, whence); }
    int tell() override { return target.tell(); }
    int size() override { return target.size(); }
    bool eof() override { return target.eof(); }
};

void writeText(Stream& stream, const String& text) {
    if (text.length) stream.write(text.data, 1, text.length);
    stream.writeValue<uint8_t>(0);
}

template <typename T>
T readExact(Stream& stream) {
    T value{};
    if (stream.read(&value, sizeof(T), 1) != 1) throw StreamError{257};
    return value;
}

// Bytes up to the next zero byte, which is consumed.
String readText(Stream& stream) {
    std::string text;
    for (char c; (c = (char)readExact<uint8_t>(stream)) != 0;) text.push_back(c);
    return String(text.c_str());
}

// The rest of a stream as a memory stream: reading past its end then fails
// instead of delivering nothing.
std::unique_ptr<DataStream> restOf(Stream& stream) {
    const int total = stream.size(), at = stream.tell();
    size_t capacity = total > at && at >= 0 ? size_t(total - at) : 0, used = 0;
    std::unique_ptr<uint8_t[]> buffer(new uint8_t[capacity ? capacity : 1]);
    try {
        for (;;) {
            if (used == capacity) {
                if (stream.eof()) break;
                // More than the stream's size announced.
                const size_t larger = capacity ? capacity * 2 : 65536;
                std::unique_ptr<uint8_t[]> grown(new uint8_t[larger]);
                std::copy(buffer.get(), buffer.get() + used, grown.get());
                buffer.swap(grown);
                capacity = larger;
            }
            const unsigned got = stream.read(buffer.get() + used, 1, unsigned(capacity - used));
            if (got == 0) break;
            used += got;
        }
    } catch (const StreamError&) {
        // What came before the failure is read like the end of the file.
    }
    return std::unique_ptr<DataStream>(new DataStream(buffer.release(), int(used), true));
}

// One object record after its type byte; null for a type that has no record.
TerrainObject* readObject(uint8_t type, DataStream& stream, uint32_t version, World* world, TerrainTile* tile) {
    switch (type) {
    case TerrainSingleObjectType: return new TerrainSingleObject(stream, version, world, tile);
    case TerrainSplineObjectType: return new TerrainSplineObject(stream, version, world, tile);
    case TerrainTrackObjectType: return new TerrainTrackObject(stream, version, world, tile);
    case TerrainSpecialJunctionType: return new TerrainSpecialJunction(stream, version, world, tile);
    case TerrainSpecialCrossingType: return new TerrainSpecialCrossing(stream, version, world, tile);
    default: return nullptr;
    }
}

void readBody(World& world, DataStream& stream, uint32_t version, uint32_t& skipped) {
    world.lastObjectId = readExact<uint32_t>(stream);
    world.lastTrackId = readExact<uint32_t>(stream);
    world.lastJointId = readExact<uint32_t>(stream);

    const uint16_t files = readExact<uint16_t>(stream);
    for (uint16_t i = 0; i < files; ++i) {
        const String package = readText(stream);
        const String file = readText(stream);
        world.addControlFile(package, file);
    }

    const uint32_t tiles = readExact<uint32_t>(stream);
    for (uint32_t i = 0; i < tiles; ++i) {
        const int16_t grid[2] = {readExact<int16_t>(stream), readExact<int16_t>(stream)};
        TerrainTile* tile = world.getTile(grid);
        if (version >= 4) tile->readPoints(stream);
        else readExact<uint32_t>(stream);

        const uint32_t count = readExact<uint32_t>(stream);
        for (uint32_t k = 0; k < count; ++k) {
            const uint8_t type = readExact<uint8_t>(stream);
            if (TerrainObject* object = readObject(type, stream, version, &world, tile))
                tile->objects.push_back(object);
            else
                ++skipped;
        }
    }
}

} // namespace

bool World::write(Stream& stream) {
    CheckedWriter out(stream);
    out.writeValue<uint32_t>(lastObjectId);
    out.writeValue<uint32_t>(lastTrackId);
    out.writeValue<uint32_t>(lastJointId);

    // The count has 16 bits: a count and its entries always agree.
    const size_t files = controlFiles.size() < 0xFFFF ? controlFiles.size() : 0xFFFF;
    if (files < controlFiles.size())
        std::printf("Only the first %u traffic-control files are saved\n", (unsigned)files);
    out.writeValue<uint16_t>((uint16_t)files);
    size_t written = 0;
    for (const auto& entry : controlFiles) {
        if (written++ == files) break;
        writeText(out, entry.second->package);
        writeText(out, entry.second->fileName);
    }

    out.writeValue<uint32_t>((uint32_t)tiles.size());
    for (TerrainTile* tile : tiles) {
        out.writeValue<int16_t>(tile->x);
        out.writeValue<int16_t>(tile->z);
        tile->writePoints(out);
        out.writeValue<uint32_t>((uint32_t)tile->objects.size());
        for (TerrainObject* object : tile->objects) object->save(out);
    }
    return out.complete;
}

bool World::read(Stream& stream, uint32_t version) {
    // A file stream delivers nothing at its end and leaves values as they
    // were; the body is read from memory, where a short read fails.
    DataStream* memory = dynamic_cast<DataStream*>(&stream);
    std::unique_ptr<DataStream> copy;
    const int start = stream.tell();
    if (!memory) {
        copy = restOf(stream);
        memory = copy.get();
    }

    bool complete = true;
    uint32_t skipped = 0;
    try {
        readBody(*this, *memory, version, skipped);
    } catch (const StreamError& error) {
        std::printf("Map body damaged or cut short (stream error %d): the objects read so far are kept\n",
                    (int)error.code);
        complete = false;
    } catch (const std::exception& error) {
        std::printf("Map body damaged (%s): the objects read so far are kept\n", error.what());
        complete = false;
    }
    if (skipped) std::printf("Map body: %u object entries of unknown type skipped\n", skipped);
    std::fflush(stdout);
    // The file stream ends after the body, or at its end when the body broke off.
    if (copy) stream.seek(start + (complete ? copy->position : copy->size()), 0);

    // Links by id are resolved once every object of the map exists.
    for (TerrainTile* tile : tiles)
        for (TerrainObject* object : tile->objects) object->resolveLinks();
    return complete;
}

} // namespace Scene
