#pragma once
// The room on the track for a consist about to be placed: where it would
// stand, whether a vehicle stands there already and how many of its vehicles
// the track holds before it ends.
#include <cstddef>
#include <vector>

class TrackPosition;
namespace Scene {
class TerrainTrackObject;
}

// The metres of track from `from` in its direction, up to `length`, before the
// first vehicle standing there (0 when one stands across `from`).
float clearTrack(const TrackPosition& from, float length);

// How many of the vehicles, of these lengths one after another from `from` in
// its direction, stand on track: the walk follows the joints as they are set
// and ends where the network does or at a buffer stop or end stop (other than
// `marker`, which may be null).
size_t vehiclesThatFit(const TrackPosition& from, const std::vector<float>& lengths,
                       const Scene::TerrainTrackObject* marker);

// How many of the vehicles, of these lengths one after another, fit in
// `metres`.
size_t vehiclesWithin(const std::vector<float>& lengths, float metres);
