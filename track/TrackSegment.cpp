/*
 * Turns two end frames into a curve that can be evaluated at any local u. The constructor does the
 * trigonometry of the end frames once and may change the kind from Arc to Linear, so kind has to
 * be read from the built segment; evaluate then works from the cached values. Headings are in
 * radians, measured from +z towards +x.
 */
#include "track/TrackSegment.h"

#include <cmath>

namespace Scene {

namespace {
const float kPi = 3.1415927f;
const float kTwoPi = 6.2831855f;
// Below this the sine of a heading difference counts as zero: the radius
// would be unbounded and the arc is built as a straight line instead.
const float kMinSine = 1e-6f;
}  // namespace

float wrapAngle(float a) {
    // An infinite angle would never leave the loops below.
    if (!std::isfinite(a)) return a;
    if (std::fabs(a) > 1000.0f) a = std::fmod(a, kTwoPi);
    while (a > kPi) a -= kTwoPi;
    while (a < -kPi) a += kTwoPi;
    return a;
}

bool TrackSegment::arcRadius(const Vector3D& s, float hs, const Vector3D& e, float he, float* radius) {
    float sn = std::sin(he - hs);
    // The negated test also refuses a NaN sine. Headings half a turn apart fail as well.
    if (!(std::fabs(sn) >= kMinSine)) return false;
    // The chord's part along the start heading equals r * sin(turn). From x 0, z 0 with heading 0
    // to x 10, z 10 with heading pi / 2 this gives 10 / 1 = 10.
    float r = ((e.x - s.x) * std::sin(hs) + (e.z - s.z) * std::cos(hs)) / sn;
    if (!std::isfinite(r)) return false;
    *radius = r;
    return true;
}

TrackSegment::TrackSegment(float t0_, float t1_, uint8_t kind_, const TrackFrame& start_,
                           const TrackFrame& end_)
    : t0(t0_), t1(t1_), kind(kind_), start(start_), end(end_) {
    if (kind == Arc) {
        float hs = start.angles.y, he = end.angles.y;
        if (arcRadius(start.position, hs, end.position, he, &radius_)) {
            sinH_ = std::sin(hs);
            cosH_ = std::cos(hs);
            turn_ = wrapAngle(he - hs);
        } else {
            // Straight instead; the heading turns the short way round.
            kind = Linear;
            end.angles.y = hs + wrapAngle(he - hs);
        }
    } else if (kind == Chord) {
        float dx = end.position.x - start.position.x;
        float dy = end.position.y - start.position.y;
        float dz = end.position.z - start.position.z;
        // atan covers only half the circle, so a chord towards -z gets pi added: dx 3, dz -3 gives
        // -pi / 4 + pi = 3 pi / 4.
        if (dz > 0.0f)
            chordHeading_ = std::atan(dx / dz);
        else if (dz < 0.0f)
            chordHeading_ = std::atan(dx / dz) + kPi;
        else
            chordHeading_ = dx > 0.0f ? kPi / 2 : -kPi / 2;
        float h = std::sqrt(dx * dx + dz * dz);
        if (h > 0.0f)
            chordPitch_ = -std::atan(dy / h);
        else
            chordPitch_ = dy > 0.0f ? -kPi / 2 : kPi / 2;
    }
}

void TrackSegment::evaluate(float u, Vector3D* position, Vector3D* angles) const {
    const Vector3D& S = start.position;
    const Vector3D& E = end.position;
    switch (kind) {
    case Arc: {
        // Halfway through a quarter turn of radius 10, phi is pi / 4 and the point lies 7.07 ahead
        // and 2.93 to the side. Height and pitch stay those of the start frame, while the roll is
        // interpolated.
        float phi = turn_ * u;
        if (position) {
            float a = radius_ * std::sin(phi);
            float b = radius_ * (1.0f - std::cos(phi));
            *position = Vector3D(S.x + a * sinH_ + b * cosH_, S.y, S.z + a * cosH_ - b * sinH_);
        }
        if (angles)
            *angles = Vector3D(start.angles.x, start.angles.y + phi,
                               start.angles.z + (end.angles.z - start.angles.z) * u);
        break;
    }
    case Chord:
        if (position) *position = S + (E - S) * u;
        if (angles) *angles = Vector3D(chordPitch_, chordHeading_, 0.0f);
        break;
    default:
        if (position) *position = S + (E - S) * u;
        if (angles) *angles = start.angles + (end.angles - start.angles) * u;
        break;
    }
}

}  // namespace Scene
