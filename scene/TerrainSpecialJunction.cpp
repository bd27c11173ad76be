#include "scene/TerrainSpecialJunction.h"
#include "scene/SpecialRecord.h"
#include "scene/TerrainObjectType.h"
#include "scene/TerrainTile.h"

namespace Scene {

TerrainSpecialJunction::TerrainSpecialJunction(uint32_t id, World* world, TerrainTile* tile,
                                               const Vector3D* first, const Vector3D* second, float a, float b,
                                               float c)
    : TerrainSpecialObject(id, world, tile), firstValue(a), secondValue(b), thirdValue(c) {
    if (first) firstPoint = *first;
    if (second) secondPoint = *second;
}

TerrainSpecialJunction::TerrainSpecialJunction(Stream& stream, uint32_t version, World* world, TerrainTile* tile)
    : TerrainSpecialObject(stream, version, world, tile) {
    firstPoint = SpecialRecord::readVector(stream);
    secondPoint = SpecialRecord::readVector(stream);
    firstValue = SpecialRecord::read<float>(stream);
    secondValue = SpecialRecord::read<float>(stream);
    thirdValue = SpecialRecord::read<float>(stream);
}

void TerrainSpecialJunction::save(Stream& stream) {
    stream.writeValue<uint8_t>(TerrainSpecialJunctionType);
    TerrainObject::save(stream);
    SpecialRecord::writeVector(stream, firstPoint);
    SpecialRecord::writeVector(stream, secondPoint);
    stream.writeValue<float>(firstValue);
    stream.writeValue<float>(secondValue);
    stream.writeValue<float>(thirdValue);
}

// Defined here so the tile needs no knowledge of the class.
ObjectHandle TerrainTile::createJunction(uint32_t id, const Vector3D* first, const Vector3D* second, float a,
                                         float b, float c) {
    TerrainSpecialJunction* object = new TerrainSpecialJunction(id, world, this, first, second, a, b, c);
    objects.push_back(object);
    return object->handle();
}

} // namespace Scene
