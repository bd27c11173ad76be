#include "track/CourseReach.h"

#include <algorithm>
#include <cmath>

#include "track/Track.h"
#include "track/TrackSegment.h"

namespace Scene {

namespace {

// Chords looked at one by one below this many.
const int LeafChords = 16;

float largest(const Vector3D& v) { return std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}); }

// The samples of distanceTo: sample k at t = k / steps. Over t, a sample
// moves at most `speed` metres per unit, plus `slack` for the jumps between
// segments and the rounding of single precision.
struct Samples {
    const Track& course;
    int steps = 1;
    float speed = 0.0f;
    float slack = 0.0f;

    Vector3D at(int k) const {
        Vector3D p;
        course.getPose(float(k) / float(steps), &p, nullptr);
        return p;
    }
    // How far the samples first to last can lie from sample `middle`.
    float spread(int first, int middle, int last) const {
        return speed * float(std::max(middle - first, last - middle)) / float(steps) + slack;
    }
};

// The bounds of the samples' movement; false where the segments leave part
// of the course uncovered or a figure is no number.
bool bound(const Track& course, Samples* samples) {
    const std::vector<TrackSegment>& segments = course.segments;
    if (segments.empty() || !(segments.front().t0 <= 0.0f) || !(segments.back().t1 >= 1.0f)) return false;
    float speed = 0.0f, jumps = 0.0f, size = 0.0f;
    for (size_t i = 0; i < segments.size(); ++i) {
        const TrackSegment& s = segments[i];
        const float span = s.t1 - s.t0;
        if (!(span >= 0.0f) || (i + 1 < segments.size() && segments[i + 1].t0 != s.t1)) return false;
        const float path = s.kind == TrackSegment::Arc
                               ? std::fabs(s.radius() * wrapAngle(s.end.angles.y - s.start.angles.y))
                               : (s.end.position - s.start.position).length();
        if (span > 0.0f) speed = std::max(speed, path / span);
        size += largest(s.start.position) + largest(s.end.position) + std::fabs(s.radius()) + path;
        if (i + 1 < segments.size()) {
            Vector3D last, next;
            s.evaluate(span > 0.0f ? 1.0f : 0.0f, &last, nullptr);
            segments[i + 1].evaluate(0.0f, &next, nullptr);
            jumps += (next - last).length();
        }
    }
    if (course.type != Track::StraightChord) {
        // The height over t: the grade and the vertical curve.
        const float p0 = course.start.angles.x;
        speed += std::fabs(std::sin(p0)) * course.length;
        if (course.verticalCurveRadius != 0.0f)
            speed += std::fabs(course.verticalCurveRadius * wrapAngle(course.end.angles.x - p0));
        size += std::fabs(course.start.position.y) + course.length + 2.0f * std::fabs(course.verticalCurveRadius);
    }
    // Single precision rounds each sample by some millionths of the figures
    // that make it.
    samples->speed = speed;
    samples->slack = jumps + 2e-6f * (size + speed) + 1e-3f;
    return std::isfinite(samples->speed) && std::isfinite(samples->slack);
}

// The distance from p to the chord from a to b, reckoned as distanceTo does.
float chordDistance(const Vector3D& p, const Vector3D& a, const Vector3D& b) {
    const Vector3D ab = b - a, ap = p - a;
    const float span = ab.x * ab.x + ab.y * ab.y + ab.z * ab.z;
    float u = span > 0.0f ? (ap.x * ab.x + ap.y * ab.y + ap.z * ab.z) / span : 0.0f;
    u = std::min(1.0f, std::max(0.0f, u));
    return (p - (a + ab * u)).length();
}

// Lowers `nearest` to the distance of p from chords first to last (chord k
// from sample k - 1 to k) where one is nearer; passes over the chords that
// cannot be nearer than `nearest` plus `slack`.
void visit(const Samples& samples, const Vector3D& p, float slack, int first, int last, float* nearest) {
    if (last - first < LeafChords) {
        Vector3D a = samples.at(first - 1);
        if (first == 1) *nearest = std::min(*nearest, (p - a).length());
        for (int k = first; k <= last; ++k) {
            const Vector3D b = samples.at(k);
            *nearest = std::min(*nearest, chordDistance(p, a, b));
            a = b;
        }
        return;
    }
    const int middle = (first - 1 + last) / 2;
    if ((p - samples.at(middle)).length() - samples.spread(first - 1, middle, last) - slack > *nearest) return;
    visit(samples, p, slack, first, middle, nearest);
    visit(samples, p, slack, middle + 1, last, nearest);
}

}  // namespace

float distanceWithin(const Track& course, const Vector3D& point, float reach) {
    Samples samples{course};
    if (!(course.length <= 1e7f) || !bound(course, &samples)) return course.distanceTo(point);
    samples.steps = std::max(1, int(std::ceil(course.length / 0.5f)));
    // Just beyond the reach until a chord within it is found.
    float nearest = std::nextafter(reach, INFINITY);
    visit(samples, point, 2e-6f * largest(point), 1, samples.steps, &nearest);
    return nearest;
}

bool liesWithin(const Track& course, const Vector3D& point, float reach) {
    const BoundingBox& box = course.bounds;
    if (point.x < box.min.x - reach || point.x > box.max.x + reach || point.y < box.min.y - reach ||
        point.y > box.max.y + reach || point.z < box.min.z - reach || point.z > box.max.z + reach)
        return false;
    return distanceWithin(course, point, reach) <= reach;
}

}  // namespace Scene
