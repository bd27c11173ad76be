#pragma once
// A mesh repeated along a curve. The curve is a track piece of the object's
// own (its Track base, not part of the track network); the object cuts it
// into equal steps of the curve parameter and draws one copy of its mesh on
// each step, bent between the poses at the step's ends.
#include <vector>
#include "scene/SplineInstance.h"
#include "scene/TerrainObject.h"
#include "track/Track.h"

struct TrackFrame;

namespace Scene {

class TerrainSplineObject : public TerrainObject, public Track {
public:
    // Upper bound on the copies of one object.
    static constexpr unsigned kMaxInstances = 1000;

    std::vector<SplineInstance> instances;  // in order of increasing t

    // A curve of the track type between the frames (track id 0), then the
    // instances. The object registers itself when id is not 0.
    TerrainSplineObject(uint32_t id, World* world, TerrainTile* tile, Render::Mesh* mesh, uint8_t trackType,
                        const TrackFrame* start, const TrackFrame* end);
    // Reads the record that follows type byte 2; StreamError reaches the caller.
    TerrainSplineObject(Stream& stream, uint32_t version, World* world, TerrainTile* tile);
    ~TerrainSplineObject() override;

    // One draw of the mesh per instance, seeded with the instance's index.
    void render() override;
    // Type byte 2, the terrain-object record, the curve's track record and
    // eight reserved zero bytes.
    void save(Stream& stream) override;
    // Where the mouse ray meets the pick triangles of the first instance it
    // hits, in world space.
    bool pickPoint(Vector3D* hit) override;
    // The segment against the blended collision triangles; the first
    // instance that is hit decides, and a hit beyond the segment's end misses.
    bool intersectSegment(const Vector3D* from, const Vector3D* to, Vector3D* hit) override;

    // The curve's segments (Track::rebuild) and then the instances. It
    // overrides the track's rebuild, so changing the frames through the
    // Track interface (setFrames) keeps the copies on the curve.
    void rebuild() override;
    // The instances alone, from the curve as it stands and the mesh length;
    // none without a mesh. Sets the two- or four-matrix draw mode.
    void rebuildInstances();

    // The roll of the curve's start and end frames; either may be null.
    void getCant(float* start, float* end) const;
    // New end rolls: the curve and the instances are rebuilt, and the own
    // tracks take the same rolls (without being rebuilt).
    void setCant(float start, float end);

    // Copies for a curve of that length: (curveLength + 0.01) / meshLength
    // truncated, at least 1 and at most kMaxInstances; 1 for a mesh length
    // that is not positive or a quotient that is not a number.
    static unsigned instanceCount(float curveLength, float meshLength);
};

} // namespace Scene
