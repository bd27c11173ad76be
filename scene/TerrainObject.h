#pragma once
// Base of the objects placed in the landscape; each belongs to one tile,
// which owns it.
#include "scene/BaseObject.h"

namespace Scene {

class TerrainTile;

class TerrainObject : public BaseObject {
public:
    TerrainTile* tile; // the tile whose object list holds the object

    TerrainObject(uint32_t id, World* world, TerrainTile* tile) : BaseObject(id, world), tile(tile) {}
};

} // namespace Scene
