/*
 * Keeps the scene's registries consistent and advances them once per frame. Tiles own their
 * objects, while the id maps and the update and render lists hold only handles or unowned
 * pointers. Each tile sits both in a list, which sets the walking order, and in a grid index,
 * which getTile searches; the two must change together. Control files are owned records whose
 * systems objects bind to, so attaching or detaching one walks the objects of all listed tiles.
 * The id counters rise as entries are registered and fall back to zero only in clear.
 */
#include "scene/World.h"
#include <cmath>
#include "foundation/FileKey.h"
#include "hud/HUDControl.h"
#include "render/RenderEngine.h"
#include "scene/BaseObject.h"
#include "scene/ControlFile.h"
#include "scene/DynamicObject.h"
#include "scene/SoundManager.h"
#include "scene/TerrainObject.h"
#include "scene/TerrainTile.h"
#include "track/Track.h"
#include "track/TrackJoint.h"
#include "traffic/SceneLink.h"

namespace Scene {

namespace {

uint32_t controlKey(const String& package, const String& file) {
    return hashName(package + "." + file);
}

} // namespace

World::World(Render::RenderEngine* engine_, SceneListener* listener_)
    : engine(engine_), hudRoot(new HUDControl(engine_, nullptr)), listener(listener_),
      sound(new Sound::SoundManager(64)) {}

// The widget tree goes first and the sound manager last, so the sound manager still exists while
// clear deletes the tiles and their objects.
World::~World() {
    delete hudRoot;
    hudRoot = nullptr;
    clear();
    delete sound;
    sound = nullptr;
}

// Tiles are deleted before the control records and detachedControls are released, so objects are
// destroyed while the systems they may be bound to still exist.
void World::clear() {
    for (TerrainTile* tile : tiles) delete tile;
    for (TerrainTile* tile : removedTiles) delete tile;
    removedTiles.clear();
    objects.clear();
    for (auto& entry : controlFiles) delete entry.second;
    tiles.clear();
    tileIndex.clear();
    tracks.clear();
    joints.clear();
    updateList.clear();
    renderList.clear();
    controlFiles.clear();
    detachedControls.clear();
    deletedCourses.clear();
    keptCoursesDamage = String();
    keptCoursesLostAt.clear();
    lastObjectId = 0;
    lastTrackId = 0;
    lastJointId = 0;
}

void World::update(float dt) {
    // Entries appended during the walk are reached through their
    // predecessor's link and updated in this pass.
    for (auto it = updateList.begin(); it != updateList.end(); ++it) {
        // A handle whose object is gone yields null; it is skipped and its entry stays in the
        // list.
        if (BaseObject* object = it->get()) object->update(dt);
    }
    for (auto& entry : controlFiles) SceneLink::updateControl(*entry.second->system, dt);
    if (hudRoot) hudRoot->update(dt);

    Vector3D position;
    float heading = 0.0f, pitch = 0.0f;
    if (engine) {
        position = engine->cameraPosition;
        heading = engine->yaw;
        pitch = engine->pitch;
    }
    // Unit view direction from yaw and pitch: both zero give (0, 0, 1), a yaw of 90 degrees gives
    // (1, 0, 0), and positive pitch looks up. Without an engine both angles stay zero.
    const Vector3D forward(std::sin(heading) * std::cos(pitch), std::sin(pitch),
                           std::cos(pitch) * std::cos(heading));
    sound->getListener()->set(position, forward, Vector3D(0.0f, 1.0f, 0.0f), Vector3D());
    sound->update(dt);
}

// Only dynamic objects join the two lists, and inUpdateList keeps a second call from adding them
// twice. An id of 0 means unregistered, so such an object cannot be found by id; a repeated id
// replaces the earlier handle. The result is 0 in every case.
int World::addObject(BaseObject* object) {
    if (object->inUpdateList == 0 && dynamic_cast<DynamicObject*>(object)) {
        updateList.push_back(object->handle());
        renderList.push_back(object->handle());
        object->inUpdateList = 1;
    }
    if (object->id != 0) {
        objects[object->id] = object->handle();
        if (object->id >= lastObjectId) lastObjectId = object->id;
    }
    return 0;
}

// Shares the inUpdateList flag with addObject but leaves renderList alone.
void World::addToUpdateList(TerrainObject* object) {
    if (object->inUpdateList != 0) return;
    updateList.push_back(object->handle());
    object->inUpdateList = 1;
}

// Registering id 7 in an empty world lifts lastTrackId to 8, and newTrackId then returns 9. A
// lower id leaves the counter as it is, and a repeated id replaces the earlier pointer.
void World::addTrack(Track* track) {
    const uint32_t id = track->id;
    if (id >= lastTrackId) lastTrackId = id + 1;
    tracks[id] = track;
}

void World::addJoint(TrackJoint* joint) {
    const uint32_t id = joint->id;
    if (id >= lastJointId) lastJointId = id + 1;
    joints[id] = joint;
}

// Erases by id without deleting the piece or lowering lastTrackId.
void World::removeTrack(Track* track) { tracks.erase(track->id); }

void World::removeJoint(TrackJoint* joint) { joints.erase(joint->id); }

ObjectHandle World::findObject(uint32_t id) const {
    auto found = objects.find(id);
    return found == objects.end() ? ObjectHandle() : found->second;
}

Track* World::findTrack(uint32_t id) const {
    auto found = tracks.find(id);
    return found == tracks.end() ? nullptr : found->second;
}

TrackJoint* World::findJoint(uint32_t id) const {
    auto found = joints.find(id);
    return found == joints.end() ? nullptr : found->second;
}

void World::resolveJoints() {
    for (auto& entry : joints) entry.second->resolve(this);
}

namespace {
// The casts to 16 unsigned bits keep a negative z from spilling into the x half: (1, -1) gives
// 0x0001FFFF.
uint32_t gridKey(int x, int z) { return (uint32_t(uint16_t(int16_t(x))) << 16) | uint16_t(int16_t(z)); }
}  // namespace

TerrainTile* World::getTile(const int16_t grid[2]) {
    const int16_t x = grid[0], z = grid[1];
    auto found = tileIndex.find(gridKey(x, z));
    if (found != tileIndex.end()) return found->second;
    // Takes int so that x + 1 at 32767 stays 32768 and is rejected; cut to 16 bits it would wrap
    // to -32768 and link tiles at opposite ends of the grid.
    auto at = [&](int i, int k) -> TerrainTile* {
        // Neighbours beyond the 16-bit grid do not exist.
        if (i < INT16_MIN || i > INT16_MAX || k < INT16_MIN || k > INT16_MAX) return nullptr;
        auto near = tileIndex.find(gridKey(i, k));
        return near == tileIndex.end() ? nullptr : near->second;
    };
    // The order north, east, south, west is the one the tile constructor expects.
    TerrainTile* neighbours[4] = {at(x, z + 1), at(x + 1, z), at(x, z - 1), at(x - 1, z)};
    TerrainTile* tile = new TerrainTile(this, grid, neighbours);
    tiles.push_back(tile);
    tileIndex[gridKey(x, z)] = tile;
    return tile;
}

void World::removeTile(TerrainTile* tile) {
    tiles.remove(tile);
    // The index entry goes only if it still points to this tile, so another tile registered at the
    // same place keeps its entry. Once it is erased, getTile makes a fresh tile there.
    auto found = tileIndex.find(gridKey(tile->x, tile->z));
    if (found != tileIndex.end() && found->second == tile) tileIndex.erase(found);
}

// Height is ignored. With a half width of 64, a tile centred at x = 0 covers -64 to 64; a point on
// an edge shared by two tiles goes to the one earlier in the list.
TerrainTile* World::tileAt(const Vector3D& position) const {
    const float half = 0.5f * TerrainTile::size();
    for (TerrainTile* tile : tiles) {
        if (tile->centre.x - half <= position.x && position.x <= tile->centre.x + half &&
            tile->centre.z - half <= position.z && position.z <= tile->centre.z + half)
            return tile;
    }
    return nullptr;
}

uint32_t World::addControlFile(const String& package, const String& file) {
    const uint32_t key = controlKey(package, file);
    if (controlFiles.count(key)) return 0;
    ControlFile* record = new ControlFile(package, file);
    controlFiles[key] = record;
    // Runs after the record is stored, so objects that already exist can bind to the new system
    // too.
    bindControls();
    return key;
}

World::ControlUnbinding World::removeControlFile(const String& package, const String& file) {
    ControlUnbinding unbound;
    auto found = controlFiles.find(controlKey(package, file));
    if (found == controlFiles.end()) return unbound;
    // This reference keeps the system alive once its record is deleted, since the objects are
    // still to be unbound from it.
    const std::shared_ptr<Control> system = found->second->system;
    delete found->second;
    controlFiles.erase(found);
    detachedControls.push_back(system);
    for (TerrainTile* tile : tiles)
        for (TerrainObject* object : tile->objects) {
            // The result is a bit mask, so one object adds at most one to each counter, however
            // many links of that kind it held, but may add to several counters.
            const uint8_t bits = object->unbindControl(system.get());
            if (bits & TerrainObject::BoundSwitch) ++unbound.switches;
            if (bits & TerrainObject::BoundSignal) ++unbound.signals;
            if (bits & TerrainObject::BoundBlockJoint) ++unbound.blockJoints;
            if (bits & TerrainObject::BoundOther) ++unbound.others;
        }
    // Rebinding waits until every object has let go and the file has left the map, so only the
    // systems still attached take part.
    bindControls();
    return unbound;
}

void World::bindControls() {
    if (controlFiles.empty()) return;
    for (TerrainTile* tile : tiles)
        for (TerrainObject* object : tile->objects) object->bindControl();
}

std::vector<std::shared_ptr<Control>> World::controls() const {
    std::vector<std::shared_ptr<Control>> result;
    result.reserve(controlFiles.size());
    for (const auto& entry : controlFiles) result.push_back(entry.second->system);
    return result;
}

void World::muteSound() {
    if (sound) sound->mute();
}

void World::unmuteSound() {
    if (sound) sound->unmute();
}

} // namespace Scene
