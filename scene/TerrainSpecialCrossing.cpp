/*
 * Carries two points, two values and one flag byte between a map file and memory. The base class
 * reads and writes the shared part, and the flag follows it in both directions, so the two orders
 * must change together.
 */
#include "scene/TerrainSpecialCrossing.h"
#include "scene/SpecialRecord.h"
#include "scene/TerrainObjectType.h"
#include "scene/TerrainTile.h"

namespace Scene {

TerrainSpecialCrossing::TerrainSpecialCrossing(uint32_t id, World* world, TerrainTile* tile,
                                               const Vector3D* first, const Vector3D* second, float a, float b,
                                               uint8_t flag_)
    : TerrainSpecialObject(id, world, tile, first, second, a, b), flag(flag_) {}

TerrainSpecialCrossing::TerrainSpecialCrossing(Stream& stream, uint32_t version, World* world, TerrainTile* tile)
    : TerrainSpecialObject(stream, version, world, tile) {
    // The base constructor has already consumed everything before the flag.
    flag = SpecialRecord::read<uint8_t>(stream);
}

void TerrainSpecialCrossing::save(Stream& stream) {
    saveShared(stream, TerrainSpecialCrossingType);
    stream.writeValue<uint8_t>(flag);
}

// Defined here so the tile needs no knowledge of the class.
ObjectHandle TerrainTile::createCrossing(uint32_t id, const Vector3D* first, const Vector3D* second, float a,
                                         float b, uint8_t flag) {
    // The tile's list owns the object and the tile's destructor deletes it; callers get only a
    // handle.
    TerrainSpecialCrossing* object = new TerrainSpecialCrossing(id, world, this, first, second, a, b, flag);
    objects.push_back(object);
    return object->handle();
}

} // namespace Scene
