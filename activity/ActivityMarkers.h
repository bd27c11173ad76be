#pragma once
// The markers of a map that an activity refers to by code: start markers
// (kind 34) and buffer stops (kind 82), at which consists are placed, and AI
// markers (kind 35), from which automatic-train orders are handed out.
#include <cstdint>
#include <map>

#include "foundation/String.h"
#include "scene/ObjectHandle.h"
#include "track/TrackPosition.h"

namespace Scene {
class World;
class TerrainTrackObject;
}  // namespace Scene

struct ActivityMarkers {
    static constexpr uint16_t StartMarkerKind = 34, AIMarkerKind = 35, BufferStopKind = 82;

    std::map<String, Scene::ObjectHandle> startMarkers;  // kinds 34 and 82, by "code"
    std::map<String, Scene::ObjectHandle> aiMarkers;     // kind 35, by "code"

    // The live objects of the world's set of kinded track objects with a
    // non-empty "code"; of two with the same code the later in the set wins.
    static ActivityMarkers collect(const Scene::World& world);

    // The start marker of that code standing on a track; null when none.
    Scene::TerrainTrackObject* startMarker(const String& code) const;

    // The marker's text variable "code" ("" when it has none).
    static String code(const Scene::TerrainTrackObject& marker);
    // "reverse" set (non-zero): the consists at the marker are laid reversed.
    static bool isTurned(const Scene::TerrainTrackObject& marker);
    // "range" of an AI marker in metres.
    static float range(const Scene::TerrainTrackObject& marker);
    // Where the first vehicle of a consist stands: the marker's position facing
    // away from it (towards it again when its offset heading, brought into
    // 0..2pi, lies strictly between pi/2 and 3pi/2), moved on by position
    // metres; off the network when the network ends.
    static TrackPosition startCursor(const Scene::TerrainTrackObject& marker, float position);
};
