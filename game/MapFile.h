#pragma once
// A ".map" file: its header (name, creator, description, version bytes,
// revision, preview picture, camera) followed by the world body. MapFile is
// the loaded map of a game mode; readMapHeader reads only the header.
#include <cstdint>
#include <map>
#include "foundation/FileKey.h"
#include "foundation/String.h"

class FileStream;
class Game;
class Train;
namespace Scene {
class World;
}

struct MapHeader {
    static constexpr uint32_t Magic = 0x0050414D;  // "MAP" and a zero byte
    static constexpr uint32_t Version = 4;

    String name = "New map";
    String creator;
    String description;
    uint8_t majorVersion = 0;
    uint8_t minorVersion = 1;
    uint16_t revision = 0;
    FileKey previewKey = 0;

    // A header the main menu lists: both version bytes not 0.
    bool valid() const { return majorVersion != 0 || minorVersion != 0; }
};

// The header of a map file; "Invalid" with version 0.0 for no stream, a wrong
// magic or a version above 4.
MapHeader readMapHeader(FileStream* stream);

class MapFile {
public:
    Scene::World* world;  // not owned
    Game* game;           // not owned
    MapHeader header;
    std::map<uint32_t, Train*> trains;  // the placed vehicles; the game mode deletes them
    // The last load did not read a whole map (not a map file, or a body cut
    // short or damaged: the objects read before the damage are kept).
    bool damaged = false;
    String source;  // path of the file last loaded; empty after reset

    MapFile(Scene::World* world, Game* game);
    ~MapFile();

    // Replaces the world's contents with the map of the stream; false (and
    // damaged set) when the stream did not hold a whole map.
    bool load(FileStream& stream);
    // baseName: the file name without ".map".
    void save(FileStream& stream, const String& pack, const String& baseName);
    // A new map with one terrain tile at (0, 0), the camera at NewMapCamera.
    void reset();
    // Position x, y, z and pitch, heading, roll: 40 m up, 40 m south of the
    // tile, looking north at its middle.
    static constexpr float NewMapCamera[6] = {64.0f, 40.0f, -40.0f, -0.37f, 0.0f, 0.0f};
    void clear();
};
