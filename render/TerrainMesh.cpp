/*
 * Fills a tile's grid, turns it into one vertex array with index lists for three levels of detail,
 * and answers height, texture, colour and ray queries from the same points. The constructor seeds
 * the points, copies shared edges from the neighbours, takes the bounds and totals the indices.
 * buildGeometry then writes the vertices and, level by level, an interior and its edge strips,
 * recording where each range lies. The queries read the points directly and do not depend on
 * buildGeometry, but ray tests need bounds that match the heights.
 */
#include "render/TerrainMesh.h"
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace Render {

namespace {

constexpr int Last = (int)TerrainMesh::GridSize - 1;  // 32

// Grid step and cells per side of a level.
int stepOf(int level) { return 1 << level; }
int cellsOf(int level) { return Last >> level; }

// Grid point of edge e at distance t along it and depth d into the tile.
void edgePoint(int e, int t, int d, int* i, int* j) {
    switch (e) {
    case 0: *i = t; *j = Last - d; break;  // north, z max
    case 1: *i = Last - d; *j = t; break;  // east, x max
    case 2: *i = t; *j = d; break;         // south
    default: *i = d; *j = t; break;        // west
    }
}

// Triangles of the strip of edge e at level k for a neighbour at k + v:
// the outer points the neighbour also has, zipped to the inner ring.
uint32_t stripTriangles(int k, int v) { return (uint32_t)(Last / (stepOf(k) << v) + cellsOf(k) - 2); }

// Has to agree with what cell and zipStrip emit, as indexCount is built from it. Level 0 has 30 x
// 30 inner cells, 5400 indices, plus four edges of 62 + 46 + 38 strip triangles, 1752 more, which
// makes 7152. Level 1 gives 1800 and level 2 gives 384, in all 9336.
uint32_t levelIndices(int k) {
    if (k == 2) return (uint32_t)(cellsOf(2) * cellsOf(2) * 6);
    uint32_t inner = (uint32_t)(cellsOf(k) - 2);
    uint32_t count = inner * inner * 6;
    for (int v = 0; v <= 2 - k; ++v) count += 4 * 3 * stripTriangles(k, v);
    return count;
}

// Writes triangles of grid points, turned clockwise seen from above (the
// front face) whatever order they come in.
class IndexWriter {
public:
    explicit IndexWriter(uint16_t* out) : out(out) {}
    uint32_t position = 0;

    void triangle(int i0, int j0, int i1, int j1, int i2, int j2) {
        // Twice the signed area in x and z; a positive value means counter-clockwise from above,
        // so two corners are swapped. For (0,0), (0,1), (1,0) it is 0 * 0 - 1 * 1 = -1 and the
        // order stays.
        long cross = (long)(i1 - i0) * (j2 - j0) - (long)(j1 - j0) * (i2 - i0);
        if (cross > 0) {
            std::swap(i1, i2);
            std::swap(j1, j2);
        }
        out[position++] = index(i0, j0);
        out[position++] = index(i1, j1);
        out[position++] = index(i2, j2);
    }
    void cell(int i, int j, int s) {
        triangle(i, j, i, j + s, i + s, j);
        triangle(i + s, j, i, j + s, i + s, j + s);
    }

private:
    // The largest index, 32 + 33 * 32 = 1088, fits 16 bits.
    static uint16_t index(int i, int j) { return (uint16_t)(i + (int)TerrainMesh::GridSize * j); }
    uint16_t* out;
};

// Walks the outer edge and the inner ring together, each triangle moving one of them on by a step,
// until both are at their end. The inner ring runs from s to Last - s, one cell shorter at either
// end. This gives outerCount + innerCount triangles, the number stripTriangles counts on.
void zipStrip(IndexWriter& w, int e, int k, int v) {
    int s = stepOf(k), outerStep = s << v;
    int outerCount = Last / outerStep, innerCount = cellsOf(k) - 2;
    int p = 0, q = 0;
    while (p < outerCount || q < innerCount) {
        int o0 = p * outerStep, in0 = s + q * s;
        int i0, j0, i1, j1, i2, j2;
        edgePoint(e, o0, 0, &i0, &j0);
        edgePoint(e, in0, s, &i1, &j1);
        // The outer side moves when its next point is no further along than the next inner one, or
        // when the inner side is done. At level 0 with v = 1, outer 0 to 2 goes first (2 <= 1 +
        // 1), then the inner side moves 1 to 2 and 2 to 3 before outer 2 to 4.
        bool advanceOuter = q == innerCount || (p < outerCount && (p + 1) * outerStep <= in0 + s);
        if (advanceOuter) {
            edgePoint(e, o0 + outerStep, 0, &i2, &j2);
            ++p;
        } else {
            edgePoint(e, in0 + s, s, &i2, &j2);
            ++q;
        }
        w.triangle(i0, j0, i1, j1, i2, j2);
    }
}

// Whether (px, pz) lies in the triangle a, b, c projected onto x-z.
bool insideXZ(const float* a, const float* b, const float* c, float px, float pz) {
    float e1x = b[0] - a[0], e1z = b[2] - a[2];
    float e2x = c[0] - a[0], e2z = c[2] - a[2];
    float det = e1x * e2z - e1z * e2x;
    if (det == 0.0f) return false;  // collapsed already
    float wx = px - a[0], wz = pz - a[2];
    // u and v are the weights of b and c. The test below includes the border, so a cut point on a
    // shared edge can open both triangles.
    float u = (wx * e2z - wz * e2x) / det;
    float v = (e1x * wz - e1z * wx) / det;
    return u >= 0.0f && u <= 1.0f && v >= 0.0f && u + v <= 1.0f;
}

// Plane-and-barycentric ray test; t >= 0 along dir from origin.
bool rayTriangle(const Vector3D& origin, const Vector3D& dir, const Vector3D& a, const Vector3D& b,
                 const Vector3D& c, Vector3D* hit) {
    Vector3D e1 = b - a, e2 = c - a;
    Vector3D n = e1.cross(e2);
    float nd = n.dot(dir);
    // Turns away rays almost parallel to the plane, and triangles without area, before the
    // division.
    if (std::fabs(nd) < 0.0001f) return false;
    float t = n.dot(a - origin) / nd;
    // t has no upper limit, so the plane may also be met beyond origin + dir.
    if (t < 0.0f) return false;
    Vector3D p = origin + dir * t;
    // Barycentric coordinates of p in (a, b, c).
    Vector3D w = p - a;
    float d11 = e1.dot(e1), d12 = e1.dot(e2), d22 = e2.dot(e2);
    float w1 = w.dot(e1), w2 = w.dot(e2);
    float det = d11 * d22 - d12 * d12;
    if (det == 0.0f) return false;
    float u = (d22 * w1 - d12 * w2) / det;
    float v = (d11 * w2 - d12 * w1) / det;
    if (u < 0.0f || u > 1.0f || v < 0.0f || v > 1.0f || u + v > 1.0f) return false;
    if (hit) *hit = p;
    return true;
}

} // namespace

// Neighbour edges are copied once, so later changes to a neighbour do not arrive through here.
TerrainMesh::TerrainMesh(RenderEngine* engine_, const int16_t tile[2], TerrainMesh* const neighbours[4])
    : engine(engine_), tileX(tile[0]), tileZ(tile[1]) {
    // A random texture 0 or 1 per point, one bit of a rand() value each
    // (RAND_MAX is at least 2^15 - 1).
    int bits = 0, left = 0;
    for (TerrainGridPoint& p : points) {
        // One rand() value serves 15 points, so the 1089 points take 73 calls.
        if (left == 0) {
            bits = std::rand();
            left = 15;
        }
        p.height = 0.0f;
        p.colour = 0xFFFFFFFFu;
        p.textureIndex = (uint8_t)(bits & 1);
        bits >>= 1;
        --left;
    }
    TerrainMesh* north = neighbours ? neighbours[0] : nullptr;
    TerrainMesh* east = neighbours ? neighbours[1] : nullptr;
    TerrainMesh* south = neighbours ? neighbours[2] : nullptr;
    TerrainMesh* west = neighbours ? neighbours[3] : nullptr;
    // Whole points are copied, colour and texture included. Where two neighbours share a corner
    // the later write stays: east wins over north, south over east, and west over both north and
    // south.
    for (int k = 0; k <= Last; ++k) {
        if (north) point(k, Last) = north->point(k, 0);
        if (east) point(Last, k) = east->point(0, k);
        if (south) point(k, 0) = south->point(k, Last);
        if (west) point(0, k) = west->point(Last, k);
    }
    // Must follow the copies, since a neighbour's edge may hold the lowest or highest point.
    updateBounds();
    for (TerrainLevelRanges& level : levels) level = TerrainLevelRanges();
    for (TerrainIndexRange& run : groundRuns) run = TerrainIndexRange();
    indexCount = levelIndices(0) + levelIndices(1) + levelIndices(2);
}

TerrainMesh::~TerrainMesh() {}

// All levels index the same 33 x 33 vertices, the coarser ones just skipping points, so the vertex
// order has to match point().
void TerrainMesh::buildGeometry(const std::vector<TerrainPoint>& cutPoints, TerrainVertex* vertices,
                                uint16_t* indices) {
    const float baseX = TileSize * tileX, baseZ = TileSize * tileZ;
    for (int j = 0; j <= Last; ++j)
        for (int i = 0; i <= Last; ++i) {
            const TerrainGridPoint& p = point(i, j);
            TerrainVertex& v = vertices[i + GridSize * j];
            v.position[0] = baseX + CellSize * i;
            v.position[1] = p.height;
            v.position[2] = baseZ + CellSize * j;
            v.normal[0] = 0.0f, v.normal[1] = 1.0f, v.normal[2] = 0.0f;
            v.tangent[0] = 0.0f, v.tangent[1] = 0.0f, v.tangent[2] = 1.0f;
            v.binormal[0] = 1.0f, v.binormal[1] = 0.0f, v.binormal[2] = 0.0f;
            v.colour = p.colour;
            // Counted from the tile's own corner, not in world metres, so it runs from 0 to 128.
            v.tex0[0] = CellSize * i;
            v.tex0[1] = CellSize * j;
            v.tex1[0] = (float)p.textureIndex;
            v.tex1[1] = 4.0f;
        }

    for (TerrainLevelRanges& level : levels) level = TerrainLevelRanges();
    // groupByGround adds to these counts, so a second build has to start from zero.
    for (TerrainIndexRange& run : groundRuns) run = TerrainIndexRange();
    IndexWriter w(indices);
    for (int k = 0; k < 3; ++k) {
        TerrainLevelRanges& level = levels[k];
        int s = stepOf(k), n = cellsOf(k);
        level.interior.start = w.position;
        // Levels 0 and 1 leave their outermost ring of cells to the strips; level 2 has none and
        // covers the whole tile.
        int first = k == 2 ? 0 : 1, last = k == 2 ? n - 1 : n - 2;
        for (int cj = first; cj <= last; ++cj)
            for (int ci = first; ci <= last; ++ci) w.cell(ci * s, cj * s, s);
        level.interior.triangles = (w.position - level.interior.start) / 3;
        if (k == 2) {
            // Has to come before the cut below, because a collapsed triangle no longer names its
            // three corners and would land in the wrong set.
            groupByGround(indices + level.interior.start, level.interior.start, level.interior.triangles);
            continue;
        }
        // v stops at the coarsest level, so level 0 gets three strips per edge and level 1 gets
        // two. A finer neighbour has no entry here, as the finer side does the joining.
        for (int e = 0; e < 4; ++e)
            for (int v = 0; v <= 2 - k; ++v) {
                level.edges[e][v].start = w.position;
                zipStrip(w, e, k, v);
                level.edges[e][v].triangles = (w.position - level.edges[e][v].start) / 3;
            }
    }

    if (cutPoints.empty()) return;
    // Covers the indices of all three levels, so a hole opens whichever level is drawn. Coarser
    // triangles are larger, and so are their holes.
    for (uint32_t t = 0; t + 2 < w.position; t += 3) {
        uint16_t* tri = indices + t;
        if (tri[0] >= PointCount || tri[1] >= PointCount || tri[2] >= PointCount) continue;
        for (const TerrainPoint& cut : cutPoints) {
            if (insideXZ(vertices[tri[0]].position, vertices[tri[1]].position, vertices[tri[2]].position, cut.x,
                         cut.z)) {
                // Folding the triangle onto its first corner makes it cover nothing, while the
                // recorded starts and counts stay valid.
                tri[1] = tri[0];
                tri[2] = tri[0];
                break;
            }
        }
    }
}

// Corners with textures 0, 0 and 2 give 1 | 4 = 5, which groupByGround files under groundRuns[4].
uint8_t TerrainMesh::groundSet(const uint16_t* triangle) const {
    uint8_t set = 0;
    for (int c = 0; c < 3; ++c) {
        uint8_t t = points[triangle[c]].textureIndex;
        set |= t < 3 ? uint8_t(1u << t) : uint8_t(7);
    }
    return set;
}

// Makes one pass per set and keeps the original order within a run. A set is never 0, as every
// corner adds a bit, and never above 7, so each triangle is taken exactly once and the runs fill
// the same space.
void TerrainMesh::groupByGround(uint16_t* triangles, uint32_t start, uint32_t count) {
    std::vector<uint16_t> grouped;
    grouped.reserve(size_t(count) * 3);
    uint32_t position = start;
    for (uint8_t set = 1; set <= 7; ++set) {
        TerrainIndexRange& run = groundRuns[set - 1];
        run.start = position;
        for (uint32_t t = 0; t < count; ++t) {
            const uint16_t* tri = triangles + 3 * t;
            if (groundSet(tri) != set) continue;
            grouped.insert(grouped.end(), tri, tri + 3);
            ++run.triangles;
        }
        // With ten triangles in a run, the next one starts 30 indices later; an empty run leaves
        // the position where it is.
        position += 3 * run.triangles;
    }
    // Copied back only now, since every pass reads the original order.
    std::copy(grouped.begin(), grouped.end(), triangles);
}

const TerrainGridPoint* TerrainMesh::pointAt(float x, float z) const {
    // The negated tests also turn NaN away.
    if (!(x >= 0.0f && x <= TileSize && z >= 0.0f && z <= TileSize)) return nullptr;
    // The far edge is allowed: 128 / 4 = 32 is the last grid point. There is no blending, so x =
    // 7.9 reads point 1.
    int i = (int)std::floor(x / CellSize), j = (int)std::floor(z / CellSize);
    return &point(i, j);
}

float TerrainMesh::heightAt(float x, float z) const {
    const TerrainGridPoint* p = pointAt(x, z);
    return p ? p->height : 0.0f;
}

uint8_t TerrainMesh::textureAt(float x, float z) const {
    const TerrainGridPoint* p = pointAt(x, z);
    return p ? p->textureIndex : 0;
}

uint32_t TerrainMesh::colourAt(float x, float z) const {
    const TerrainGridPoint* p = pointAt(x, z);
    return p ? p->colour : 0;
}

// Call again after heights change, because intersectSegment drops rays that miss these bounds
// before it looks at any triangle.
void TerrainMesh::updateBounds() {
    float low = points[0].height, high = points[0].height;
    for (const TerrainGridPoint& p : points) {
        if (p.height < low) low = p.height;
        if (p.height > high) high = p.height;
    }
    bounds.min = Vector3D(TileSize * tileX, low, TileSize * tileZ);
    bounds.max = Vector3D(TileSize * (tileX + 1), high, TileSize * (tileZ + 1));
}

bool TerrainMesh::intersectSegment(const float ray[6], Vector3D* hit) const {
    Vector3D segment[2] = {Vector3D(ray[0], ray[1], ray[2]), Vector3D(ray[3], ray[4], ray[5])};
    if (!rayIntersectsBox(segment, bounds, nullptr, nullptr, nullptr)) return false;
    const Vector3D dir = segment[1] - segment[0];
    const float baseX = TileSize * tileX, baseZ = TileSize * tileZ;
    auto at = [&](int i, int j) { return Vector3D(baseX + CellSize * i, point(i, j).height, baseZ + CellSize * j); };
    for (int i = 0; i < Last; ++i)
        for (int j = 0; j < Last; ++j) {
            Vector3D a = at(i, j), b = at(i + 1, j), c = at(i, j + 1), d = at(i + 1, j + 1);
            // Splits the cell along the same diagonal as IndexWriter::cell. The grid itself is
            // tested, not the index list, so cut points play no part.
            if (rayTriangle(segment[0], dir, a, c, b, hit)) return true;
            if (rayTriangle(segment[0], dir, b, c, d, hit)) return true;
        }
    return false;
}

} // namespace Render
