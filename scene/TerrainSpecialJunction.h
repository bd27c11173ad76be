#pragma once
// A special object of a map that keeps two points and three values and
// writes them back unchanged (type byte 16).
#include "scene/TerrainSpecialObject.h"

namespace Scene {

class TerrainSpecialJunction : public TerrainSpecialObject {
public:
    float thirdValue = 0.0f;

    // A null point is taken as (0, 0, 0).
    TerrainSpecialJunction(uint32_t id, World* world, TerrainTile* tile, const Vector3D* firstPoint,
                           const Vector3D* secondPoint, float firstValue, float secondValue, float thirdValue);
    // Reads the record that follows type byte 16; StreamError reaches the caller.
    TerrainSpecialJunction(Stream& stream, uint32_t version, World* world, TerrainTile* tile);

    // Type byte 16, the terrain-object record, then the five fields.
    void save(Stream& stream) override;
};

} // namespace Scene
