#pragma once
// One 128 m square of ground on an int16 grid, with the objects placed in it
// and links to its four neighbours.
#include <cstdint>
#include <list>
#include "foundation/Vector3D.h"

namespace Scene {

class World;
class TerrainObject;

class TerrainTile {
public:
    int16_t x, z;
    World* world;
    TerrainTile* north = nullptr; // (x, z + 1)
    TerrainTile* east = nullptr;  // (x + 1, z)
    TerrainTile* south = nullptr; // (x, z - 1)
    TerrainTile* west = nullptr;  // (x - 1, z)
    std::list<TerrainObject*> objects; // owned
    Vector3D centre;

    // neighbours: north, east, south, west, each null when missing; the
    // existing ones are linked back to this tile.
    TerrainTile(World* world, const int16_t grid[2], TerrainTile* const neighbours[4]);
    TerrainTile(const TerrainTile&) = delete;
    TerrainTile& operator=(const TerrainTile&) = delete;
    // Unlinks the neighbours and deletes the objects.
    ~TerrainTile();

    static float size() { return 128.0f; }
    bool hasNeighbour(uint8_t i) const;
};

} // namespace Scene
