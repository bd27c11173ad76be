/*
 * Holds the part of the record that the special objects share, and draws their children.
 * Subclasses call saveShared first and then append their own field, just as their stream
 * constructors read that field after this one has run.
 */
#include "scene/TerrainSpecialObject.h"
#include "scene/SpecialRecord.h"

namespace Scene {

TerrainSpecialObject::TerrainSpecialObject(uint32_t id, World* world, TerrainTile* tile, const Vector3D* first,
                                           const Vector3D* second, float a, float b)
    : TerrainObject(id, world, tile, nullptr), firstValue(a), secondValue(b) {
    if (first) firstPoint = *first;
    if (second) secondPoint = *second;
}

TerrainSpecialObject::TerrainSpecialObject(Stream& stream, uint32_t version, World* world, TerrainTile* tile)
    : TerrainObject(stream, version, world, tile) {
    firstPoint = SpecialRecord::readVector(stream);
    secondPoint = SpecialRecord::readVector(stream);
    firstValue = SpecialRecord::read<float>(stream);
    secondValue = SpecialRecord::read<float>(stream);
}

void TerrainSpecialObject::render() {
    for (TerrainObject* child : children) child->render();
}

void TerrainSpecialObject::saveShared(Stream& stream, uint8_t type) {
    // The type byte goes out first, but the stream constructor expects it to be consumed already.
    stream.writeValue<uint8_t>(type);
    TerrainObject::save(stream);
    SpecialRecord::writeVector(stream, firstPoint);
    SpecialRecord::writeVector(stream, secondPoint);
    stream.writeValue<float>(firstValue);
    stream.writeValue<float>(secondValue);
}

} // namespace Scene
