#pragma once
// One 128 m square of ground on an int16 grid: its terrain mesh, the objects
// placed in it, the points where its ground is cut open, and links to its
// four neighbours. The route editor places new objects through it.
#include <cstdint>
#include <list>
#include <vector>
#include "foundation/FileKey.h"
#include "foundation/Vector3D.h"
#include "render/TerrainMesh.h"
#include "scene/ObjectHandle.h"

class Stream;
class TrackPosition;
struct TrackFrame;
namespace Render {
class Mesh;
}

namespace Scene {

class World;
class TerrainObject;

class TerrainTile {
public:
    int16_t x, z;
    World* world;
    TerrainTile* north = nullptr; // (x, z + 1)
    TerrainTile* east = nullptr;  // (x + 1, z)
    TerrainTile* south = nullptr; // (x, z - 1)
    TerrainTile* west = nullptr;  // (x - 1, z)
    // Owned; made on first need (see mesh), null until then and without an engine.
    Render::TerrainMesh* terrainMesh = nullptr;
    std::list<TerrainObject*> objects; // owned, in placement order
    std::vector<Render::TerrainPoint> terrainPoints; // world x, z of the holes
    Vector3D centre;

    // neighbours: north, east, south, west, each null when missing; the
    // existing ones are linked back to this tile.
    TerrainTile(World* world, const int16_t grid[2], TerrainTile* const neighbours[4]);
    TerrainTile(const TerrainTile&) = delete;
    TerrainTile& operator=(const TerrainTile&) = delete;
    // Unlinks the neighbours, deletes the terrain mesh and the objects.
    ~TerrainTile();

    static float size() { return 128.0f; }
    // The terrain mesh, made by the world's engine the first time the tile
    // is drawn, ray-tested or asked for: the ground of a large map's far
    // tiles costs nothing. It matches its edges to the neighbours' meshes
    // made before it and takes the terrain points. Null without an engine.
    Render::TerrainMesh* mesh();
    bool hasNeighbour(uint8_t i) const;

    // Queues the terrain (near and not far behind the camera) and lets the
    // objects draw themselves; nothing beyond 1000 m.
    void render();
    // segment: from x, y, z, to x, y, z; the terrain mesh's ray test (the
    // mesh is made only when the segment passes over the tile's square).
    bool intersectRay(const float segment[6], Vector3D* hit) const;
    // Appends a hole point and rebuilds the terrain mesh (once made) with all of them.
    void addTerrainPoint(const Render::TerrainPoint& point);
    // uint32 count, then float x, float z per point.
    void writePoints(Stream& stream) const;
    // Reads them back; rebuilds the terrain mesh (once made) when there is at
    // least one. A count larger than the rest of the stream raises StreamError.
    void readPoints(Stream& stream);

    // A new single object in this tile; an empty handle and no object
    // without a mesh (or when the key's mesh cannot be loaded).
    ObjectHandle createSingleObject(uint32_t id, Render::Mesh* mesh, const Vector3D* position,
                                    const Vector3D* angles, const Vector3D* scale);
    ObjectHandle createSingleObject(uint32_t id, FileKey meshKey, const Vector3D* position,
                                    const Vector3D* angles, const Vector3D* scale);
    // A new track object standing at the position plus the offsets (the
    // track network's object, built by the editor); besides this tile's list
    // it joins the object list of the position's piece. An empty handle and
    // no object without a mesh (or when the key's mesh cannot be loaded).
    ObjectHandle createTrackObject(uint32_t id, Render::Mesh* mesh, const TrackPosition* position,
                                   const Vector3D* offsetPosition, const Vector3D* offsetRotation,
                                   const Vector3D* scale);
    ObjectHandle createTrackObject(uint32_t id, FileKey meshKey, const TrackPosition* position,
                                   const Vector3D* offsetPosition, const Vector3D* offsetRotation,
                                   const Vector3D* scale);
    // A new spline object along a curve of the track type between the two
    // frames; an empty handle and no object without a mesh (or when the
    // key's mesh cannot be loaded). Defined in TerrainSplineObject.cpp.
    ObjectHandle createSplineObject(uint32_t id, Render::Mesh* mesh, uint8_t trackType, const TrackFrame* start,
                                    const TrackFrame* end);
    ObjectHandle createSplineObject(uint32_t id, FileKey meshKey, uint8_t trackType, const TrackFrame* start,
                                    const TrackFrame* end);
    // Special objects; always created (defined with their classes).
    ObjectHandle createJunction(uint32_t id, const Vector3D* firstPoint, const Vector3D* secondPoint, float a,
                                float b, float c);
    ObjectHandle createCrossing(uint32_t id, const Vector3D* firstPoint, const Vector3D* secondPoint, float a,
                                float b, uint8_t flag);
};

} // namespace Scene
