#pragma once
// Base of the placed objects that have no mesh of their own. It draws a list
// of child terrain objects in its own place; nothing fills that list here.
#include <list>
#include "scene/TerrainObject.h"

namespace Scene {

class TerrainSpecialObject : public TerrainObject {
public:
    std::list<TerrainObject*> children;  // not owned

    TerrainSpecialObject(uint32_t id, World* world, TerrainTile* tile);
    // Reads the terrain-object record (after the type byte).
    TerrainSpecialObject(Stream& stream, uint32_t version, World* world, TerrainTile* tile);

    // Every child draws itself, in list order.
    void render() override;
};

} // namespace Scene
