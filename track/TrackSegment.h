#pragma once
// A piece of track geometry covering [t0, t1] of its piece.
#include <cstdint>

#include "foundation/Vector3D.h"
#include "track/TrackFrame.h"

namespace Scene {

class TrackSegment {
public:
    enum Kind : uint8_t { Linear = 2, Arc = 4, Chord = 6 };

    float t0 = 0.0f;
    float t1 = 1.0f;
    uint8_t kind = Linear;
    TrackFrame start;
    TrackFrame end;

    TrackSegment() = default;
    // Builds a segment; an arc whose radius cannot be computed (start and
    // end headings whose sine difference is zero) becomes a linear segment.
    TrackSegment(float t0, float t1, uint8_t kind, const TrackFrame& start, const TrackFrame& end);

    // Pose at local u in [0, 1]; either output may be null.
    void evaluate(float u, Vector3D* position, Vector3D* angles) const;
    // Signed radius of an arc; 0 for the other kinds.
    float radius() const { return kind == Arc ? radius_ : 0.0f; }

    // Signed radius of the arc from s (heading hs) to e (heading he), or
    // false when the headings give no finite radius.
    static bool arcRadius(const Vector3D& s, float hs, const Vector3D& e, float he, float* radius);

private:
    // Cached for evaluation: arc radius, sine and cosine of the start
    // heading and the wrapped turn; the chord's heading and pitch.
    float radius_ = 0.0f;
    float sinH_ = 0.0f, cosH_ = 1.0f, turn_ = 0.0f;
    float chordPitch_ = 0.0f, chordHeading_ = 0.0f;
};

// Brings an angle into [-pi, pi].
float wrapAngle(float a);

}  // namespace Scene
