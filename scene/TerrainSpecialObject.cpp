#include "scene/TerrainSpecialObject.h"

namespace Scene {

TerrainSpecialObject::TerrainSpecialObject(uint32_t id, World* world, TerrainTile* tile)
    : TerrainObject(id, world, tile, nullptr) {}

TerrainSpecialObject::TerrainSpecialObject(Stream& stream, uint32_t version, World* world, TerrainTile* tile)
    : TerrainObject(stream, version, world, tile) {}

void TerrainSpecialObject::render() {
    for (TerrainObject* child : children) child->render();
}

} // namespace Scene
