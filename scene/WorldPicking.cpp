/*
 * Answers what lies under the mouse, or along a given segment, in a world of tiles, objects,
 * tracks and markers. The mouse queries need an engine, which supplies the ray and the camera
 * position; without one they report no hit. Searches for objects feed their hits to Nearest or
 * sort them by distance, and some then test whether terrain lies in front. Searches for tiles,
 * pick boxes and markers stop at the first hit, so container order decides there. Output pointers
 * may be null, and the return value tells whether there was a hit.
 */
#include <algorithm>
#include <limits>
#include <utility>

#include "foundation/Matrix4x4.h"
#include "foundation/PickBox.h"
#include "render/Mesh.h"
#include "render/RenderEngine.h"
#include "scene/BaseObject.h"
#include "scene/TerrainObject.h"
#include "scene/TerrainTile.h"
#include "scene/World.h"
#include "track/Track.h"
#include "track/TrackPosition.h"

namespace Scene {

namespace {

// The mouse ray through the given world matrix: origin, then origin + direction.
void mouseRay(Render::RenderEngine* engine, const Matrix4x4& world, float ray[6]) {
    // The engine must not be null here; callers check it first. The array holds two points, not a
    // point and a direction: origin (1, 2, 3) with direction (0, -1, 0) gives 1, 2, 3, 1, 1, 3.
    Vector3D origin, direction;
    engine->pickRay(*engine->getMousePosition(), world, &origin, &direction);
    const Vector3D second = origin + direction;
    ray[0] = origin.x;
    ray[1] = origin.y;
    ray[2] = origin.z;
    ray[3] = second.x;
    ray[4] = second.y;
    ray[5] = second.z;
}

// Keeps the nearest candidate; ties keep the first one offered.
struct Nearest {
    // Tells an empty state from a real candidate at distance 0, so distance, point and object mean
    // something only once this is true.
    bool held = false;
    float distance = 0.0f;
    Vector3D point;
    BaseObject* object = nullptr;

    void offer(const Vector3D& p, float d, BaseObject* o) {
        // The first offer is taken whatever its distance. After that only a strictly smaller one
        // replaces it: offers at 5, 3 and 3 end with the first of the two at 3.
        if (held && !(d < distance)) return;
        held = true;
        distance = d;
        point = p;
        object = o;
    }
    // Leaves both outputs untouched when nothing was offered.
    bool deliver(Vector3D* hit, ObjectHandle* handle) const {
        if (!held) return false;
        if (hit) *hit = point;
        if (handle) *handle = object->handle();
        return true;
    }
};

// The distance of a point from the line through a and b.
float distanceToLine(const Vector3D& point, const Vector3D& a, const Vector3D& b) {
    // Removes from the offset its part along the line and measures the rest. For point (3, 4, 0)
    // and a line from (0, 0, 0) to (10, 0, 0), t is 3 and the rest (0, 4, 0), so the result is 4.
    // Since t is not clamped, points before a or beyond b are measured against the extended line.
    const Vector3D along = b - a, off = point - a;
    const float length = along.length();
    // Coinciding points give no direction and would divide by zero; the distance to a is used
    // instead.
    if (length <= 0.0f) return off.length();
    const Vector3D unit = along * (1.0f / length);
    const float t = off.x * unit.x + off.y * unit.y + off.z * unit.z;
    return (off - unit * t).length();
}

// The ray depends on the marker's own matrix, so it has to be built again for each marker. Only
// hit or miss comes back, so callers cannot rank markers by distance.
bool markerHit(Render::RenderEngine* engine, Render::Mesh* mesh, const Matrix4x4& world) {
    float ray[6];
    mouseRay(engine, world, ray);
    return mesh->intersectRay(ray, nullptr);
}

} // namespace

// Picks the nearest object in the tiles' lists, then rejects it if terrain is nearer to the
// camera. The handle is reset before the engine check, so an old one does not survive a failed
// pick.
bool World::pickObject(Vector3D* hit, ObjectHandle* object) {
    if (object) object->reset();
    if (!engine) return false;
    const Vector3D camera = engine->cameraPosition;
    Nearest nearest;
    for (TerrainTile* tile : tiles) {
        for (TerrainObject* candidate : tile->objects) {
            Vector3D point(0.0f, 0.0f, 0.0f);
            if (candidate->pickPoint(&point)) nearest.offer(point, (point - camera).length(), candidate);
        }
    }
    if (!nearest.deliver(hit, object)) return false;

    float ray[6];
    mouseRay(engine, Matrix4x4::identity(), ray);
    // One nearer tile is enough to hide the object, so the nearest ground need not be found. With
    // the object at 40, ground at 30 hides it, while ground at exactly 40 does not.
    for (TerrainTile* tile : tiles) {
        Vector3D ground;
        if (tile->intersectRay(ray, &ground) && (ground - camera).length() < nearest.distance) return false;
    }
    return true;
}

// Collects each hit in the tiles' lists, nearest first, by the same terrain rule as pickObject.
std::vector<World::PickedObject> World::pickObjects() {
    std::vector<PickedObject> found;
    if (!engine) return found;
    const Vector3D camera = engine->cameraPosition;
    std::vector<std::pair<float, PickedObject>> hits;
    for (TerrainTile* tile : tiles)
        for (TerrainObject* candidate : tile->objects) {
            Vector3D point(0.0f, 0.0f, 0.0f);
            if (candidate->pickPoint(&point))
                hits.push_back({(point - camera).length(), PickedObject{candidate->handle(), point}});
        }
    if (hits.empty()) return found;
    // Compares distances only. The stable sort keeps equal distances in tile and object order,
    // which matches the tie rule of Nearest.
    std::stable_sort(hits.begin(), hits.end(), [](const auto& a, const auto& b) { return a.first < b.first; });

    // Objects behind the nearest terrain the ray meets are hidden.
    float ray[6];
    mouseRay(engine, Matrix4x4::identity(), ray);
    // Infinity stands for no ground met, so then nothing is hidden.
    float ground = std::numeric_limits<float>::infinity();
    for (TerrainTile* tile : tiles) {
        Vector3D point;
        if (tile->intersectRay(ray, &point)) ground = std::min(ground, (point - camera).length());
    }
    // With ground at 35, hits at 20 and 35 stay and one at 50 is dropped.
    for (const auto& hit : hits)
        if (!(ground < hit.first)) found.push_back(hit.second);
    return found;
}

// Searches the world's own object map instead of the tiles' lists and makes no terrain test, so an
// object behind a hill can be returned.
bool World::pickAnyObject(Vector3D* hit, ObjectHandle* object) {
    if (!engine) return false;
    const Vector3D camera = engine->cameraPosition;
    Nearest nearest;
    for (const auto& entry : objects) {
        BaseObject* candidate = entry.second.get();
        if (!candidate) continue;
        Vector3D point(0.0f, 0.0f, 0.0f);
        if (candidate->pickPoint(&point)) nearest.offer(point, (point - camera).length(), candidate);
    }
    return nearest.deliver(hit, object);
}

// Needs no engine, because distances count from the start of the segment and not from the camera.
bool World::intersectSegment(const Vector3D& from, const Vector3D& to, Vector3D* hit, ObjectHandle* object) {
    Nearest nearest;
    for (TerrainTile* tile : tiles) {
        for (TerrainObject* candidate : tile->objects) {
            Vector3D point;
            if (candidate->intersectSegment(&from, &to, &point))
                nearest.offer(point, (point - from).length(), candidate);
        }
    }
    return nearest.deliver(hit, object);
}

bool World::pickTile(Vector3D* hit, TerrainTile** tile) {
    if (!engine) return false;
    float ray[6];
    mouseRay(engine, Matrix4x4::identity(), ray);
    for (TerrainTile* candidate : tiles) {
        Vector3D ground;
        if (!candidate->intersectRay(ray, &ground)) continue;
        if (hit) *hit = ground;
        if (tile) *tile = candidate;
        return true;
    }
    return false;
}

// Tries pick boxes, then tracks, then terrain; an earlier stage wins even if a later one would hit
// nearer. Boxes fill tile, position and angles, tracks fill tile and onTrack, and terrain fills
// tile and position. The other outputs keep their old values, so a caller that must know which
// stage answered has to preset them.
bool World::pick(Vector3D* position, Vector3D* angles, TerrainTile** tile, TrackPosition* onTrack) {
    if (!engine) return false;
    float ray[6];
    mouseRay(engine, Matrix4x4::identity(), ray);
    const Vector3D segment[2] = {Vector3D(ray[0], ray[1], ray[2]), Vector3D(ray[3], ray[4], ray[5])};

    for (TerrainTile* candidate : tiles) {
        for (TerrainObject* object : candidate->objects) {
            for (const PickBox& box : object->pickBoxes) {
                if (!intersectRayBox(box, segment)) continue;
                if (tile) *tile = candidate;
                if (position) *position = box.position;
                if (angles) *angles = box.angles;
                return true;
            }
        }
    }

    // Where pieces lie within a metre of each other (a switch's legs), the
    // one whose centre line passes nearest to the ray.
    TerrainTile* bestTile = nullptr;
    TrackPosition best;
    // Has no meaning until bestTile is set, which also serves as the flag for having a candidate.
    float bestMiss = 0;
    for (const auto& entry : tracks) {
        Track* track = entry.second;
        TrackPosition found;
        if (!track->pick(ray, &found)) continue;
        // The tile of the object carrying the piece; a piece whose owner is
        // gone falls back to the tile under the point hit.
        Vector3D point;
        track->getPose(found.t, &point, nullptr);
        TerrainTile* owning = nullptr;
        // The cast gives null for a missing owner and also for one that is not a TerrainObject;
        // both then use the tile under the point.
        if (auto* owner = dynamic_cast<TerrainObject*>(track->owner.get())) owning = owner->tile;
        if (!owning) owning = tileAt(point);
        if (!owning) continue;
        const float miss = distanceToLine(point, segment[0], segment[1]);
        // Misses of 0.8 and then 0.3 select the second piece; an equal miss keeps the earlier one.
        if (bestTile && miss >= bestMiss) continue;
        bestTile = owning;
        best = found;
        bestMiss = miss;
    }
    if (bestTile) {
        if (tile) *tile = bestTile;
        if (onTrack) *onTrack = best;
        return true;
    }

    for (TerrainTile* candidate : tiles) {
        Vector3D ground;
        if (!candidate->intersectRay(ray, &ground)) continue;
        if (tile) *tile = candidate;
        if (position) *position = ground;
        return true;
    }
    return false;
}

// Markers can be picked only while they are shown. Mesh and matrix come from the same functions
// that render() uses, so the pick matches what is drawn.
bool World::pickWireMarker(Track** track, uint8_t* end) {
    if (!showWireHeights || !engine) return false;
    Render::Mesh* mesh = wireMarkerMesh();
    if (!mesh) return false;
    for (const auto& entry : tracks) {
        for (uint8_t e = 0; e < 2; ++e) {
            if (!markerHit(engine, mesh, wireMarkerMatrix(*entry.second, e))) continue;
            if (track) *track = entry.second;
            if (end) *end = e;
            return true;
        }
    }
    return false;
}

bool World::pickThirdRailMarker(Track** track) {
    if (!showThirdRail || !engine) return false;
    Render::Mesh* meshes[3] = {thirdRailMarkerMesh(0), thirdRailMarkerMesh(1), thirdRailMarkerMesh(2)};
    for (const auto& entry : tracks) {
        const uint8_t side = entry.second->thirdRailSide;
        // Sides other than 1 and 2 use mesh 0, which also keeps the index within the array.
        // render() chooses by the same rule, and the two must stay alike.
        Render::Mesh* mesh = meshes[side == 1 || side == 2 ? side : 0];
        if (!mesh || !markerHit(engine, mesh, thirdRailMarkerMatrix(*entry.second))) continue;
        if (track) *track = entry.second;
        return true;
    }
    return false;
}

} // namespace Scene
