#include "scene/TerrainTile.h"
#include "scene/TerrainObject.h"

namespace Scene {

TerrainTile::TerrainTile(World* world_, const int16_t grid[2], TerrainTile* const neighbours[4])
    : x(grid[0]), z(grid[1]), world(world_) {
    north = neighbours[0];
    east = neighbours[1];
    south = neighbours[2];
    west = neighbours[3];
    if (north) north->south = this;
    if (east) east->west = this;
    if (south) south->north = this;
    if (west) west->east = this;
    centre = Vector3D(x * 128.0f + 0.5f * 128.0f, 0.0f, z * 128.0f + 0.5f * 128.0f);
}

TerrainTile::~TerrainTile() {
    for (TerrainTile* n : {north, east, south, west}) {
        if (!n) continue;
        for (TerrainTile** link : {&n->north, &n->east, &n->south, &n->west})
            if (*link == this) *link = nullptr;
    }
    for (TerrainObject* object : objects) delete object;
    objects.clear();
}

bool TerrainTile::hasNeighbour(uint8_t i) const {
    switch (i) {
    case 0: return north != nullptr;
    case 1: return east != nullptr;
    case 2: return south != nullptr;
    case 3: return west != nullptr;
    default: return false;
    }
}

} // namespace Scene
