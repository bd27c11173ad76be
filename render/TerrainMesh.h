#pragma once
// The ground of one 128 m tile: a 33 x 33 grid of points 4 m apart with a
// height, a colour and a ground-texture index each, kept seamless with the
// neighbouring tiles, turned into vertices and three levels of detail of
// 16-bit indices, and tested against picking rays. This base keeps the grid;
// DXTerrainMesh holds the device buffers and draws.
#include <cstdint>
#include <vector>
#include "foundation/BoundingBox.h"
#include "foundation/Vector3D.h"

namespace Render {

class RenderEngine;

struct TerrainGridPoint {
    float height = 0.0f;            // metres
    uint32_t colour = 0xFFFFFFFFu;  // 0xAARRGGBB
    uint8_t textureIndex = 0;       // ground texture 0, 1 or 2
};

// A place on the ground in world x and z (a cut point opens a hole there).
struct TerrainPoint {
    float x = 0.0f;
    float z = 0.0f;
};

// The 68-byte terrain vertex (the engine's terrain declaration).
struct TerrainVertex {
    float position[3];
    float normal[3];
    float tangent[3];
    float binormal[3];
    uint32_t colour;
    float tex0[2];
    float tex1[2];
};
static_assert(sizeof(TerrainVertex) == 68, "terrain vertex layout");

struct TerrainIndexRange {
    uint32_t start = 0;      // first index
    uint32_t triangles = 0;  // triangle count
};

// Index ranges of one level of detail. edges[e][v]: the strip joining the
// interior to edge e (0 north, 1 east, 2 south, 3 west) when the neighbour
// there is drawn at this level + v. Level 2 has only its interior (the whole
// tile); its edge ranges stay empty.
struct TerrainLevelRanges {
    TerrainIndexRange interior;
    TerrainIndexRange edges[4][3];
};

class TerrainMesh {
public:
    static constexpr uint32_t GridSize = 33;
    static constexpr uint32_t PointCount = GridSize * GridSize;
    static constexpr float CellSize = 4.0f;
    static constexpr float TileSize = 128.0f;

    RenderEngine* engine;
    int32_t tileX, tileZ;
    TerrainGridPoint points[PointCount];
    TerrainLevelRanges levels[3];
    // The level-2 interior's triangles grouped by the ground textures their
    // corners use: groundRuns[m - 1] holds those whose set is m (bit t for
    // texture t; a corner naming no texture 0-2 puts its triangle in set 7).
    // The runs follow each other in order and cover the interior.
    TerrainIndexRange groundRuns[7];
    BoundingBox bounds;
    uint32_t pointCount = PointCount;
    uint32_t indexCount = 0;  // indices of all three levels
    uint32_t gridSize = GridSize;

    // neighbours: the meshes of the tiles north (z + 1), east (x + 1),
    // south (z - 1) and west (x - 1), each may be null; shared edges are
    // copied from them.
    TerrainMesh(RenderEngine* engine, const int16_t tile[2], TerrainMesh* const neighbours[4]);
    TerrainMesh(const TerrainMesh&) = delete;
    TerrainMesh& operator=(const TerrainMesh&) = delete;
    virtual ~TerrainMesh();

    // Rebuilds the device data with holes at the cut points; nothing here.
    virtual void rebuild(const std::vector<TerrainPoint>& cutPoints) {}
    virtual void draw() {}
    // Writes the PointCount vertices and indexCount indices of the three
    // levels, records the ranges and collapses the triangles over cut points.
    virtual void buildGeometry(const std::vector<TerrainPoint>& cutPoints, TerrainVertex* vertices,
                               uint16_t* indices);

    TerrainGridPoint& point(int i, int j) { return points[i + GridSize * j]; }
    const TerrainGridPoint& point(int i, int j) const { return points[i + GridSize * j]; }
    // Values of the point (floor(x / 4), floor(z / 4)) for local x, z in
    // 0..128; outside the tile the height and the colour are 0, the texture 0.
    float heightAt(float x, float z) const;
    uint8_t textureAt(float x, float z) const;
    uint32_t colourAt(float x, float z) const;
    void updateBounds();
    // The ray from ray[0..2] through ray[3..5] against the ground; the first
    // triangle hit in grid order (not the nearest) writes hit when not null.
    bool intersectSegment(const float ray[6], Vector3D* hit) const;

private:
    // The point under local x, z, null outside the tile.
    const TerrainGridPoint* pointAt(float x, float z) const;
    // The ground-texture set of a triangle's three corners.
    uint8_t groundSet(const uint16_t* triangle) const;
    // Reorders count triangles, which start at index `start`, into groundRuns.
    void groupByGround(uint16_t* triangles, uint32_t start, uint32_t count);
};

} // namespace Render
