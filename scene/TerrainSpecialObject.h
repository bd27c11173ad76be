#pragma once
// Base of the placed objects that have no mesh of their own. They keep two
// points and two values (and a field of their own) and write them back
// unchanged. It draws a list of child terrain objects in its own place;
// nothing fills that list here.
#include <list>
#include "scene/TerrainObject.h"

namespace Scene {

class TerrainSpecialObject : public TerrainObject {
public:
    std::list<TerrainObject*> children;  // not owned
    Vector3D firstPoint;
    Vector3D secondPoint;
    float firstValue = 0.0f;
    float secondValue = 0.0f;

    // A null point is taken as (0, 0, 0).
    TerrainSpecialObject(uint32_t id, World* world, TerrainTile* tile, const Vector3D* firstPoint,
                         const Vector3D* secondPoint, float firstValue, float secondValue);
    // Reads the terrain-object record (after the type byte), the two points
    // and the two values; StreamError reaches the caller.
    TerrainSpecialObject(Stream& stream, uint32_t version, World* world, TerrainTile* tile);

    // Every child draws itself, in list order.
    void render() override;

protected:
    // The type byte, the terrain-object record, the two points and the two values.
    void saveShared(Stream& stream, uint8_t type);
};

} // namespace Scene
