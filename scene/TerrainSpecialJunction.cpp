/*
 * Carries two points and three values between a map file and memory. The base class handles
 * everything but the third value, which comes last both when reading and when saving, so neither
 * side can change alone.
 */
#include "scene/TerrainSpecialJunction.h"
#include "scene/SpecialRecord.h"
#include "scene/TerrainObjectType.h"
#include "scene/TerrainTile.h"

namespace Scene {

TerrainSpecialJunction::TerrainSpecialJunction(uint32_t id, World* world, TerrainTile* tile,
                                               const Vector3D* first, const Vector3D* second, float a, float b,
                                               float c)
    : TerrainSpecialObject(id, world, tile, first, second, a, b), thirdValue(c) {}

TerrainSpecialJunction::TerrainSpecialJunction(Stream& stream, uint32_t version, World* world, TerrainTile* tile)
    : TerrainSpecialObject(stream, version, world, tile) {
    // The stream stands just past the second value here, because the base constructor runs first.
    thirdValue = SpecialRecord::read<float>(stream);
}

void TerrainSpecialJunction::save(Stream& stream) {
    saveShared(stream, TerrainSpecialJunctionType);
    stream.writeValue<float>(thirdValue);
}

// Defined here so the tile needs no knowledge of the class.
ObjectHandle TerrainTile::createJunction(uint32_t id, const Vector3D* first, const Vector3D* second, float a,
                                         float b, float c) {
    // Once in the tile's list the object belongs to the tile, whose destructor deletes it; the
    // caller holds a handle.
    TerrainSpecialJunction* object = new TerrainSpecialJunction(id, world, this, first, second, a, b, c);
    objects.push_back(object);
    return object->handle();
}

} // namespace Scene
