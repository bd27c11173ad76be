#include "scene/TerrainSplineObject.h"
#include "foundation/Stream.h"
#include "render/Mesh.h"
#include "render/RenderEngine.h"
#include "scene/TerrainObjectType.h"
#include "scene/TerrainTile.h"
#include "scene/World.h"
#include "track/TrackRecord.h"

namespace Scene {

namespace {

// The curve's owner handle only has to live while the Track base is built.
const ObjectHandle* address(const ObjectHandle& handle) { return &handle; }

// The curve is not part of the network: joint ids in its record are not
// looked up, so it never keeps pointers to joints that other objects own.
const std::map<uint32_t, TrackJoint*>& noJoints() {
    static const std::map<uint32_t, TrackJoint*> none;
    return none;
}

} // namespace

TerrainSplineObject::TerrainSplineObject(uint32_t id, World* world, TerrainTile* tile, Render::Mesh* mesh,
                                         uint8_t trackType, const TrackFrame* start, const TrackFrame* end)
    : TerrainObject(id, world, tile, mesh), Track(address(handle()), trackType, start, end, 0) {
    rebuildInstances();
}

TerrainSplineObject::TerrainSplineObject(Stream& stream, uint32_t version, World* world, TerrainTile* tile)
    : TerrainObject(stream, version, world, tile), Track(stream, version, address(handle()), noJoints()) {
    rebuildInstances();
    if (version >= 2) TrackRecord::readExact<uint64_t>(stream);  // reserved
}

TerrainSplineObject::~TerrainSplineObject() = default;

void TerrainSplineObject::render() {
    if (selected)
        meshState.flags |= MeshState::FlagUnbatched;
    else
        meshState.flags &= ~(uint32_t)MeshState::FlagUnbatched;
    if (!mesh) return;
    uint32_t seed = 0;
    for (SplineInstance& instance : instances)
        mesh->queueDraw(meshState, seed++, instance.drawPosition, SplineInstance::MatrixCount,
                        instance.matrixData(), false, this);
}

void TerrainSplineObject::save(Stream& stream) {
    stream.writeValue<uint8_t>(TerrainSplineObjectType);
    TerrainObject::save(stream);
    Track::write(stream);
    stream.writeValue<uint32_t>(0);
    stream.writeValue<uint32_t>(0);
}

bool TerrainSplineObject::pickPoint(Vector3D* hit) {
    Render::RenderEngine* engine = world ? world->engine : nullptr;
    if (!mesh || !engine) return false;
    // The copies are hit where they are drawn: every vertex blended between
    // the copy's start and end matrices by its weight. A copy stretched over
    // a long chord (track type 6 makes one copy whatever the length) is hit
    // over its whole length, not only over the mesh's own length at its start.
    Vector3D origin, direction;
    engine->pickRay(*engine->getMousePosition(), Matrix4x4::identity(), &origin, &direction);
    const Vector3D second = origin + direction;
    const float ray[6] = {origin.x, origin.y, origin.z, second.x, second.y, second.z};
    for (const SplineInstance& instance : instances) {
        Vector3D point;
        if (!mesh->intersectRayBlended(ray, instance.start(), instance.end(), &point)) continue;
        if (hit) *hit = point;
        return true;
    }
    return false;
}

bool TerrainSplineObject::intersectSegment(const Vector3D* from, const Vector3D* to, Vector3D* hit) {
    if (!mesh || !from || !to) return false;
    const float reach = (*to - *from).length();
    uint32_t seed = 0;
    for (const SplineInstance& instance : instances) {
        const uint32_t i = seed++;
        Vector3D a = mesh->centre * instance.start();
        Vector3D b = mesh->centre * instance.end();
        if ((a - *from).length() > reach + mesh->radius && (b - *from).length() > reach + mesh->radius) continue;
        Vector3D point;
        if (!mesh->intersectSegmentBlended(meshState, i, *from, *to, instance.start(), instance.end(), &point))
            continue;
        if ((point - *from).length() > reach) return false;
        if (hit) *hit = point;
        return true;
    }
    return false;
}

void TerrainSplineObject::rebuild() {
    Track::rebuild();
    rebuildInstances();
}

void TerrainSplineObject::getCant(float* startRoll, float* endRoll) const {
    if (startRoll) *startRoll = start.angles.z;
    if (endRoll) *endRoll = end.angles.z;
}

void TerrainSplineObject::setCant(float startRoll, float endRoll) {
    start.angles.z = startRoll;
    end.angles.z = endRoll;
    Track::rebuild();
    rebuildInstances();
    for (Track* track : ownTracks) {
        track->start.angles.z = startRoll;
        track->end.angles.z = endRoll;
    }
}

ObjectHandle TerrainTile::createSplineObject(uint32_t id, Render::Mesh* mesh, uint8_t trackType,
                                             const TrackFrame* start, const TrackFrame* end) {
    if (!mesh) return ObjectHandle();
    TerrainSplineObject* object = new TerrainSplineObject(id, world, this, mesh, trackType, start, end);
    objects.push_back(object);
    return object->handle();
}

ObjectHandle TerrainTile::createSplineObject(uint32_t id, FileKey meshKey, uint8_t trackType,
                                             const TrackFrame* start, const TrackFrame* end) {
    Render::RenderEngine* engine = world ? world->engine : nullptr;
    Render::Mesh* mesh = engine ? engine->getMesh(meshKey) : nullptr;
    return createSplineObject(id, mesh, trackType, start, end);
}

} // namespace Scene
