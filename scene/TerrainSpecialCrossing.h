#pragma once
// A special object of a map that keeps two points, two values and a flag
// and writes them back unchanged (type byte 17).
#include "scene/TerrainSpecialObject.h"

namespace Scene {

class TerrainSpecialCrossing : public TerrainSpecialObject {
public:
    uint8_t flag = 0;

    // A null point is taken as (0, 0, 0).
    TerrainSpecialCrossing(uint32_t id, World* world, TerrainTile* tile, const Vector3D* firstPoint,
                           const Vector3D* secondPoint, float firstValue, float secondValue, uint8_t flag);
    // Reads the record that follows type byte 17; StreamError reaches the caller.
    TerrainSpecialCrossing(Stream& stream, uint32_t version, World* world, TerrainTile* tile);

    // Type byte 17, the terrain-object record, then the five fields.
    void save(Stream& stream) override;
};

} // namespace Scene
