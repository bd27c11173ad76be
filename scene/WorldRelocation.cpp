/*
 * Moves objects whose reference point now lies over another tile into that tile's list, and counts
 * the moves.
 */
#include "scene/TerrainObject.h"
#include "scene/TerrainSingleObject.h"
#include "scene/TerrainSplineObject.h"
#include "scene/TerrainTile.h"
#include "scene/World.h"
#include "track/TerrainTrackObject.h"

namespace Scene {

namespace {

// The point that decides an object's tile; false for kinds that never move.
bool referencePoint(TerrainObject* object, Vector3D* point) {
    if (auto* onTrack = dynamic_cast<TerrainTrackObject*>(object)) {
        *point = onTrack->getWorldPosition();
        return true;
    }
    if (auto* single = dynamic_cast<TerrainSingleObject*>(object)) {
        *point = single->position;
        return true;
    }
    if (auto* spline = dynamic_cast<TerrainSplineObject*>(object)) {
        Vector3D angles;
        // A spline belongs to the tile under its midpoint; the angles are needed only for the
        // call.
        spline->getPose(0.5f, point, &angles);
        return true;
    }
    return false;
}

} // namespace

uint32_t World::relocateObjects() {
    uint32_t moved = 0;
    for (TerrainTile* tile : tiles) {
        for (auto it = tile->objects.begin(); it != tile->objects.end();) {
            TerrainObject* object = *it;
            Vector3D point;
            TerrainTile* target = referencePoint(object, &point) ? tileAt(point) : nullptr;
            // Objects without a reference point, or with no tile under it, stay where they are.
            if (!target || target == tile) {
                ++it;
                continue;
            }
            object->tile = target;
            target->objects.push_back(object);
            // The erase yields the next element, so this path must not advance again. An object
            // moved to a later tile is met there once more, but counts once because its target is
            // then that tile.
            it = tile->objects.erase(it);
            ++moved;
        }
    }
    return moved;
}

} // namespace Scene
