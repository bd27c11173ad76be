/*
 * Manages one 128 by 128 square of the landscape: its links to the neighbouring squares, its
 * ground points and mesh, and the objects it owns. The ground mesh is made on first need by
 * mesh(), from drawing or from a ray test, and later point changes rebuild it. The create
 * functions put each new object into the list that render walks and the destructor empties, and
 * hand back a handle rather than the pointer.
 */
#include "scene/TerrainTile.h"
#include <algorithm>
#include <cmath>
#include <utility>
#include "foundation/Stream.h"
#include "render/RenderEngine.h"
#include "scene/TerrainObject.h"
#include "scene/TerrainSingleObject.h"
#include "scene/World.h"
#include "track/TerrainTrackObject.h"
#include "track/Track.h"
#include "track/TrackPosition.h"

namespace Scene {

namespace {
constexpr float DrawDistance = 1000.0f;
constexpr float TerrainBehind = -1.5f * 128.0f;
} // namespace

TerrainTile::TerrainTile(World* world_, const int16_t grid[2], TerrainTile* const neighbours[4])
    : x(grid[0]), z(grid[1]), world(world_) {
    north = neighbours[0];
    east = neighbours[1];
    south = neighbours[2];
    west = neighbours[3];
    // Links are kept in pairs: each neighbour's opposite side is pointed back here, and the
    // destructor undoes this.
    if (north) north->south = this;
    if (east) east->west = this;
    if (south) south->north = this;
    if (west) west->east = this;
    // The middle of the square at height 0: grid x 2 gives 2 * 128 + 64 = 320.
    centre = Vector3D(x * 128.0f + 0.5f * 128.0f, 0.0f, z * 128.0f + 0.5f * 128.0f);
}

TerrainTile::~TerrainTile() {
    for (TerrainTile* n : {north, east, south, west}) {
        if (!n) continue;
        // Whichever side of the neighbour points here is cleared, so that it keeps no pointer to a
        // deleted tile.
        for (TerrainTile** link : {&n->north, &n->east, &n->south, &n->west})
            if (*link == this) *link = nullptr;
    }
    delete terrainMesh;
    terrainMesh = nullptr;
    // Deleting an object must not find itself in the list any more.
    std::list<TerrainObject*> owned;
    owned.swap(objects);
    for (TerrainObject* object : owned) delete object;
    terrainPoints.clear();
}

// The numbering is that of the constructor's neighbour array: 0 north, 1 east, 2 south, 3 west.
bool TerrainTile::hasNeighbour(uint8_t i) const {
    switch (i) {
    case 0: return north != nullptr;
    case 1: return east != nullptr;
    case 2: return south != nullptr;
    case 3: return west != nullptr;
    default: return false;
    }
}

Render::TerrainMesh* TerrainTile::mesh() {
    // Without an engine the result stays null and a later call tries again. Points gathered before
    // the mesh existed are applied as soon as it is made.
    if (!terrainMesh && world && world->engine) {
        const int16_t grid[2] = {x, z};
        TerrainTile* around[4] = {north, east, south, west};
        terrainMesh = world->engine->createTerrainMeshFor(grid, around);
        if (terrainMesh && !terrainPoints.empty()) terrainMesh->rebuild(terrainPoints);
    }
    return terrainMesh;
}

void TerrainTile::render() {
    Render::RenderEngine* engine = world ? world->engine : nullptr;
    if (!engine) return;
    // This distance test drops the objects along with the ground, while the depth test below drops
    // the ground alone.
    if ((centre - engine->cameraPosition).length() > DrawDistance) return;
    const float (*v)[4] = engine->view.m;
    // Only the z component of the centre in view space is worked out, as a row vector times the
    // view matrix.
    float depth = centre.x * v[0][2] + centre.y * v[1][2] + centre.z * v[2][2] + v[3][2];
    if (depth >= TerrainBehind && mesh()) {
        Render::TerrainDrawItem item;
        item.mesh = terrainMesh;
        engine->queueTerrain(item);
    }
    for (TerrainObject* object : objects) object->render();
}

bool TerrainTile::intersectRay(const float segment[6], Vector3D* hit) const {
    if (!terrainMesh) {
        // The ground lies within the square: a segment that does not pass
        // over it (with a metre to spare) misses, and no mesh is made for it.
        float low = 0.0f, high = 1.0f;
        // The segment is clipped to the square on x and then z, with low and high as the fractions
        // still inside. For grid x 1 the range is 127 to 257, so a segment from x 0 to x 400 keeps
        // 0.3175 to 0.6425.
        for (int axis : {0, 2}) {
            const float base = 128.0f * (axis == 0 ? x : z);
            const float from = segment[axis], along = segment[axis + 3] - segment[axis];
            // A segment that does not move along this axis would divide by zero below, so it is
            // either outside for its whole length or not limited by this axis.
            if (along == 0.0f) {
                if (from < base - 1.0f || from > base + 129.0f) return false;
                continue;
            }
            float a = (base - 1.0f - from) / along, b = (base + 129.0f - from) / along;
            // A segment running towards smaller coordinates meets the far side first.
            if (a > b) std::swap(a, b);
            low = std::max(low, a);
            high = std::min(high, b);
            if (low > high) return false;
        }
    }
    // Making the mesh does not change what the tile is.
    Render::TerrainMesh* ground = const_cast<TerrainTile*>(this)->mesh();
    return ground ? ground->intersectSegment(segment, hit) : false;
}

void TerrainTile::addTerrainPoint(const Render::TerrainPoint& point) {
    terrainPoints.push_back(point);
    if (terrainMesh) terrainMesh->rebuild(terrainPoints);
}

void TerrainTile::writePoints(Stream& stream) const {
    stream.writeValue<uint32_t>((uint32_t)terrainPoints.size());
    for (const Render::TerrainPoint& p : terrainPoints) {
        stream.writeValue<float>(p.x);
        stream.writeValue<float>(p.z);
    }
}

void TerrainTile::readPoints(Stream& stream) {
    uint32_t m = stream.readValue<uint32_t>();
    int total = stream.size(), at = stream.tell();
    // Each point takes 8 bytes, so with 20 bytes left a count of 3 needs 24 and is refused before
    // any memory is set aside for it. The product is 64-bit because a large count would wrap in 32
    // bits. A stream that reports a negative size or position skips this check.
    if (total >= 0 && at >= 0 && (uint64_t)m * 8 > (uint64_t)(total - at)) throw StreamError{257};
    terrainPoints.resize(m);
    for (Render::TerrainPoint& p : terrainPoints) {
        p.x = stream.readValue<float>();
        p.z = stream.readValue<float>();
    }
    if (m >= 1 && terrainMesh) terrainMesh->rebuild(terrainPoints);
}

ObjectHandle TerrainTile::createSingleObject(uint32_t id, Render::Mesh* mesh, const Vector3D* position,
                                             const Vector3D* angles, const Vector3D* scale) {
    // An empty handle tells the caller that nothing was made; the overload taking a key also ends
    // here when there is no engine.
    if (!mesh) return ObjectHandle();
    TerrainSingleObject* object = new TerrainSingleObject(id, world, this, mesh, position, angles, scale);
    objects.push_back(object);
    return object->handle();
}

ObjectHandle TerrainTile::createSingleObject(uint32_t id, FileKey meshKey, const Vector3D* position,
                                             const Vector3D* angles, const Vector3D* scale) {
    Render::RenderEngine* engine = world ? world->engine : nullptr;
    Render::Mesh* mesh = engine ? engine->getMesh(meshKey) : nullptr;
    return createSingleObject(id, mesh, position, angles, scale);
}

ObjectHandle TerrainTile::createTrackObject(uint32_t id, Render::Mesh* mesh, const TrackPosition* position,
                                            const Vector3D* offsetPosition, const Vector3D* offsetRotation,
                                            const Vector3D* scale) {
    if (!mesh) return ObjectHandle();
    TerrainTrackObject* object =
        new TerrainTrackObject(id, world, this, mesh, position, offsetPosition, offsetRotation, scale);
    objects.push_back(object);
    // The track keeps a handle beside the tile's owning pointer; without a position or track the
    // object is listed in the tile alone.
    if (position && position->track) position->track->objects.push_back(object->handle());
    return object->handle();
}

ObjectHandle TerrainTile::createTrackObject(uint32_t id, FileKey meshKey, const TrackPosition* position,
                                            const Vector3D* offsetPosition, const Vector3D* offsetRotation,
                                            const Vector3D* scale) {
    Render::RenderEngine* engine = world ? world->engine : nullptr;
    Render::Mesh* mesh = engine ? engine->getMesh(meshKey) : nullptr;
    return createTrackObject(id, mesh, position, offsetPosition, offsetRotation, scale);
}

} // namespace Scene
