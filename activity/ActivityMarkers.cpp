/*
 * Finds a map's markers by their code and reads the settings stored in their variables. collect
 * sorts the world's marker objects into two maps of handles, which startMarker then searches.
 * Since handles are kept rather than pointers, the object is looked up again on each use.
 */
#include "activity/ActivityMarkers.h"

#include "foundation/FileKey.h"
#include "scene/World.h"
#include "track/TerrainTrackObject.h"

namespace {

// The variable without inserting it (markers are map objects that get saved).
const VariableValue* find(const Scene::TerrainTrackObject& marker, const char* name) {
    auto found = marker.variables.find(hashName(name));
    return found == marker.variables.end() ? nullptr : &found->second;
}

}  // namespace

String ActivityMarkers::code(const Scene::TerrainTrackObject& marker) {
    const VariableValue* value = find(marker, "code");
    return value ? value->toString() : String();
}

// A missing variable counts as not turned. This is separate from headingSign, which startCursor
// uses.
bool ActivityMarkers::isTurned(const Scene::TerrainTrackObject& marker) {
    const VariableValue* value = find(marker, "reverse");
    return value && value->toUInt() != 0;
}

// Without the variable the range is 0, so a search from the marker keeps just what lies at
// distance 0.
float ActivityMarkers::range(const Scene::TerrainTrackObject& marker) {
    const VariableValue* value = find(marker, "range");
    return value ? value->toFloat() : 0.0f;
}

ActivityMarkers ActivityMarkers::collect(const Scene::World& world) {
    ActivityMarkers markers;
    for (const Scene::ObjectHandle& handle : world.kindSet) {
        auto* object = dynamic_cast<Scene::TerrainTrackObject*>(handle.get());
        if (!object) continue;
        String markerCode = code(*object);
        if (markerCode.empty()) continue;
        // Start markers and buffer stops share one map, so equal codes among them compete for one
        // entry; an AI marker may reuse such a code.
        if (object->kind == StartMarkerKind || object->kind == BufferStopKind)
            markers.startMarkers[markerCode] = handle;
        else if (object->kind == AIMarkerKind)
            markers.aiMarkers[markerCode] = handle;
    }
    return markers;
}

Scene::TerrainTrackObject* ActivityMarkers::startMarker(const String& code) const {
    auto found = startMarkers.find(code);
    if (found == startMarkers.end()) return nullptr;
    auto* marker = dynamic_cast<Scene::TerrainTrackObject*>(found->second.get());
    return marker && marker->trackPosition.track ? marker : nullptr;
}

// Works on a copy, so the marker stays put. With direction 1 and heading sign 1 the cursor faces
// -1; with heading sign -1 it faces 1. The direction is set before advancing, so the move follows
// it.
TrackPosition ActivityMarkers::startCursor(const Scene::TerrainTrackObject& marker, float position) {
    TrackPosition cursor = marker.trackPosition;
    // Away from the marker, or towards it for a marker turned back (a heading
    // of half a turn, however it is written).
    cursor.direction = int8_t(-cursor.direction * marker.headingSign());
    cursor.advance(position);
    return cursor;
}
