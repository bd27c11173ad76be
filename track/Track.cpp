/*
 * Turns a track type and two end frames into segments covering t from 0 to 1, a length and a box,
 * and answers pose, distance, radius and picking queries from them. The constructors and setFrames
 * go through rebuild, which makes segments and length first, because the box is sampled through
 * getPose. Segments give the course in plan; except for StraightChord, getPose then replaces their
 * height with one computed from start pitch, length and vertical curve radius. After a direct
 * change to a frame or to verticalCurveRadius, rebuild must run or the derived data goes stale.
 */
#include "track/Track.h"

#include <algorithm>
#include <cmath>

#include "foundation/Matrix4x4.h"
#include "foundation/Stream.h"
#include "scene/World.h"
#include "track/TrackJoint.h"
#include "track/TrackPosition.h"
#include "track/TrackRecord.h"

namespace Scene {

namespace {

const float kPi = 3.1415927f;
// Sample spacing of the box and of picking, metres.
const float kSampleSpacing = 5.0f;
// Upper bound on samples so a piece of absurd length cannot stall loading.
const float kMaxSamples = 200000.0f;

// Number of intervals, not of points: 12 m gives 2 intervals of 6 m, so the real spacing can
// exceed kSampleSpacing.
int sampleCount(float length) {
    // Written as a negated comparison so that a NaN length also gives 1; the result is never 0,
    // and callers divide by it.
    if (!(length >= kSampleSpacing)) return 1;
    // The cap is applied while the value is still a float, since converting an oversized float to
    // int is undefined.
    return int(std::min(length / kSampleSpacing, kMaxSamples));
}

// Unit vector to the right in the ground plane: heading 0 looks along +z and gives +x. Pitch and
// roll do not count.
Vector3D horizontalRight(float heading) { return Vector3D(std::cos(heading), 0.0f, -std::sin(heading)); }

TrackFrame junction(const Vector3D& position, const Vector3D& angles) {
    TrackFrame f;
    f.position = position;
    f.angles = angles;
    return f;
}

// Local offset (x right, y up, z forward) of a frame placed in the world.
Vector3D place(const Vector3D& origin, const Vector3D& offset, const Vector3D& angles) {
    return origin + Matrix4x4::rotation(angles).transformNormal(offset);
}

}  // namespace

// Leaves type, id and bounds alone; both constructor paths set those themselves.
void Track::initDefaults() {
    objects.clear();
    vehicleParts.clear();
    segments.clear();
    start = TrackFrame();
    end = TrackFrame();
    length = 0.0f;
    thirdRailSide = 0;
    bedType = 0;
    verticalCurveRadius = 0.0f;
    startJoint = nullptr;
    endJoint = nullptr;
    ownerGroupId = 0;
    owner.reset();
}

Track::Track(const ObjectHandle* owner_, uint8_t trackType, const TrackFrame* start_,
             const TrackFrame* end_, uint32_t id_) {
    initDefaults();
    type = trackType;
    id = id_;
    if (start_) {
        start.position = start_->position;
        start.angles = start_->angles;
    }
    if (end_) {
        end.position = end_->position;
        end.angles = end_->angles;
    }
    // A virtual call inside a constructor runs Track's own rebuild, so a derived class that
    // overrides it must call its version again.
    rebuild();
    if (owner_) owner = *owner_;
}

Track::Track(Stream& stream, uint32_t version, const ObjectHandle* owner_, World* world) {
    read(stream, version, owner_, [world](uint32_t jointId) -> TrackJoint* {
        return world ? world->findJoint(jointId) : nullptr;
    });
}

Track::Track(Stream& stream, uint32_t version, const ObjectHandle* owner_,
             const std::map<uint32_t, TrackJoint*>& joints) {
    // The map is captured by reference; read calls the lookup only before it returns and does not
    // keep it.
    read(stream, version, owner_, [&joints](uint32_t jointId) -> TrackJoint* {
        auto found = joints.find(jointId);
        return found == joints.end() ? nullptr : found->second;
    });
}

Track::~Track() = default;

// The read order must match write field by field. Only the vertical curve radius depends on the
// version; older records get 0, which means no vertical curve.
void Track::read(Stream& stream, uint32_t version, const ObjectHandle* owner_,
                 const std::function<TrackJoint*(uint32_t)>& findJoint) {
    initDefaults();
    id = TrackRecord::readExact<uint32_t>(stream);
    type = TrackRecord::readExact<uint8_t>(stream);
    TrackRecord::readFrame(stream, &start);
    TrackRecord::readFrame(stream, &end);
    // For the types buildSegments knows, rebuild replaces this value; for other types it stays as
    // the piece's length.
    length = TrackRecord::readExact<float>(stream);
    thirdRailSide = TrackRecord::readExact<uint8_t>(stream);
    bedType = TrackRecord::readExact<uint8_t>(stream);
    verticalCurveRadius = version > 2 ? TrackRecord::readExact<float>(stream) : 0.0f;
    uint32_t startId = TrackRecord::readExact<uint32_t>(stream);
    uint32_t endId = TrackRecord::readExact<uint32_t>(stream);
    startJoint = findJoint(startId);
    endJoint = findJoint(endId);
    if (owner_) owner = *owner_;
    // The group id is taken only from a living owner, with both joints found and at least one of
    // them having branches. isAlive comes first because the block is dereferenced below.
    if (owner.isAlive() && startJoint && endJoint &&
        (!startJoint->branches.empty() || !endJoint->branches.empty()))
        ownerGroupId = owner.block->id;
    // Needs the frames and verticalCurveRadius already read, as the box depends on both.
    rebuild();
}

void Track::write(Stream& stream) const {
    stream.writeValue<uint32_t>(id);
    stream.writeValue<uint8_t>(type);
    TrackRecord::writeFrame(stream, start);
    TrackRecord::writeFrame(stream, end);
    stream.writeValue<float>(length);
    stream.writeValue<uint8_t>(thirdRailSide);
    stream.writeValue<uint8_t>(bedType);
    stream.writeValue<float>(verticalCurveRadius);
    // A missing joint is written as id 0, so an id that was not found on reading is not kept.
    stream.writeValue<uint32_t>(startJoint ? startJoint->id : 0u);
    stream.writeValue<uint32_t>(endJoint ? endJoint->id : 0u);
}

// Takes the frames whole, wire heights included, unlike the constructor, which copies only
// position and angles.
void Track::setFrames(uint8_t type_, const TrackFrame& start_, const TrackFrame& end_) {
    type = type_;
    start = start_;
    end = end_;
    rebuild();
}

void Track::getFrames(uint8_t* type_, TrackFrame* start_, TrackFrame* end_) const {
    if (type_) *type_ = type;
    if (start_) *start_ = start;
    if (end_) *end_ = end;
}

// Linear between the ends: heights 5 and 6 at t = 0.25 give 5.25. A height of 0 stands for no
// wire, so with requireBoth one bare end makes the whole piece bare.
float Track::wireHeight(float t, bool requireBoth) const {
    if (requireBoth && (start.wireHeight == 0.0f || end.wireHeight == 0.0f)) return 0.0f;
    return start.wireHeight * (1.0f - t) + end.wireHeight * t;
}

float Track::wireHeightAtDistance(float d) const {
    if (start.wireHeight == 0.0f || end.wireHeight == 0.0f) return 0.0f;
    return wireHeight(distanceToT(d), false);
}

void Track::addVehicle(const ObjectHandle& part) { vehicleParts.push_back(part); }

void Track::moveVehicle(const ObjectHandle& part, Track* from, Track* to) {
    // Staying on the same piece must not remove and append the part, or it would lose its place in
    // the arrival order.
    if (from == to) return;
    if (from) from->removeVehicle(part);
    if (to) to->addVehicle(part);
}

void Track::removeVehicle(const ObjectHandle& part) {
    // Handles are compared by block when both have one, else by object pointer. Every matching
    // entry goes, and the rest keep their order.
    auto same = [&part](const ObjectHandle& h) {
        if (h.block && part.block) return h.block == part.block;
        return h.object == part.object;
    };
    vehicleParts.erase(std::remove_if(vehicleParts.begin(), vehicleParts.end(), same), vehicleParts.end());
}

// ---------------------------------------------------------------- geometry

void Track::rebuild() {
    segments.clear();
    buildSegments();
    buildBounds();
}

// Appends to segments, so rebuild clears the list first. The t ranges must join up from 0 to 1,
// since getPose and curveRadius search them.
void Track::buildSegments() {
    const Vector3D& P0 = start.position;
    const Vector3D& P1 = end.position;
    float dx = P1.x - P0.x, dz = P1.z - P0.z;
    switch (type) {
    case Blend:
        // Measured in the ground plane; the height difference of the ends does not count.
        length = std::sqrt(dx * dx + dz * dz);
        segments.emplace_back(0.0f, 1.0f, TrackSegment::Linear, start, end);
        break;
    case Curve: {
        float r;
        // Arc length is heading change times radius: a quarter turn at 100 m gives about 157.1 m.
        // When no radius can be found, the chord between the ends serves as length.
        if (TrackSegment::arcRadius(P0, start.angles.y, P1, end.angles.y, &r))
            length = std::fabs(wrapAngle(end.angles.y - start.angles.y)) * std::fabs(r);
        else
            length = (P1 - P0).length();
        segments.emplace_back(0.0f, 1.0f, TrackSegment::Arc, start, end);
        break;
    }
    case SBend:
        buildSBend(start, &length);
        break;
    case Auto:
        buildAuto();
        // Caps only the length; the segments and their t ranges are already made and still run to
        // the end frame.
        if (length > kMaxAutoLength) length = kMaxAutoLength;
        break;
    case StraightChord:
        length = (P1 - P0).length();
        segments.emplace_back(0.0f, 1.0f, TrackSegment::Chord, start, end);
        break;
    default:
        break;  // no geometry; the length stays
    }
}

// Two equal arcs, turning by theta and back, meet halfway along the chord. The chord lies at
// atan2(dX, dZ) to the heading, and an arc turns by twice its chord angle. For 20 m right and 100
// m ahead, theta is about 0.395, r is 130 and the length about 102.6 m.
void Track::buildSBend(const TrackFrame& from, float* outLength) {
    const Vector3D& P0 = from.position;
    const Vector3D& P1 = end.position;
    Matrix4x4 G = Matrix4x4::rotation(-from.angles.x, -from.angles.y, 0.0f);
    Vector3D a = P1 * G, b = P0 * G;
    float dX = a.x - b.x, dZ = a.z - b.z;
    float theta = 2.0f * std::atan2(dX, dZ);
    float r = (dZ * 0.5f) / std::sin(theta);
    // Theta near pi, with the end exactly beside the start, lands here too. The division above may
    // have given infinity or NaN, which is dropped here.
    if (std::fabs(std::sin(theta)) < 1e-6f || !std::isfinite(r))
        *outLength = (P1 - P0).length();  // straight ahead: no bend to make
    else
        *outLength = 2.0f * r * theta;
    TrackFrame mid = junction(P0 + (P1 - P0) * 0.5f,
                              Vector3D(from.angles.x, from.angles.y + theta, from.angles.z));
    segments.emplace_back(0.0f, 0.5f, TrackSegment::Arc, from, mid);
    segments.emplace_back(0.5f, 1.0f, TrackSegment::Arc, mid, end);
}

void Track::buildAuto() {
    const Vector3D& P0 = start.position;
    const Vector3D& P1 = end.position;
    const float h0 = start.angles.y;
    const float p1 = end.angles.x, h1 = end.angles.y, r1 = end.angles.z;
    const float dx = P1.x - P0.x, dz = P1.z - P0.z;
    // F is how far the end lies ahead of the start and L how far to its right, both in plan; d is
    // the signed heading change.
    const float F = dx * std::sin(h0) + dz * std::cos(h0);
    const float L = dx * std::cos(h0) - dz * std::sin(h0);
    const float d = wrapAngle(h1 - h0);

    // 1. Straight ahead.
    if (d == 0.0f && L == 0.0f) {
        length = (P1 - P0).length();
        segments.emplace_back(0.0f, 1.0f, TrackSegment::Linear, start, end);
        return;
    }
    // 2. Parallel offset: an s-bend.
    if (std::fabs(d) < 0.001f) {
        float len;
        buildSBend(start, &len);
        length = std::fabs(len);
        return;
    }
    // 3. A straight and an arc turning the same way as the offset.
    if ((L > 0.0f && d > 0.0f) || (L < 0.0f && d < 0.0f)) {
        // R is the radius whose turn by d uses up the whole side offset L, and A the distance that
        // arc moves ahead. L and d share a sign, so a left turn has a negative R, hence the fabs
        // on lengths.
        float R = L / (1.0f - std::cos(d));
        float A = R * std::sin(d);
        // Room to spare ahead becomes the straight. With d = 90 degrees, L = 100 and F = 150, R
        // and A are 100, the straight is 50 m, the length about 207.1 m and the join at t = 0.24.
        if (F > A) {
            length = std::fabs(d * R) + (F - A);
            float tj = (F - A) / length;
            TrackFrame J = junction(place(P0, Vector3D(0.0f, 0.0f, F - A), start.angles), start.angles);
            segments.emplace_back(0.0f, tj, TrackSegment::Linear, start, J);
            segments.emplace_back(tj, 1.0f, TrackSegment::Arc, J, end);
            return;
        }
        if (F == A) {
            length = std::fabs(d * R);
            segments.emplace_back(0.0f, 1.0f, TrackSegment::Arc, start, end);
            return;
        }
        // Seen from the end backwards: the arc first, then the straight.
        float cB = std::cos(-h1 - kPi), sB = std::sin(-h1 - kPi);
        float LB = (P0.z - P1.z) * sB + (P0.x - P1.x) * cB;
        float FB = (P0.z - P1.z) * cB - (P0.x - P1.x) * sB;
        float dB = wrapAngle(h0 - h1);
        if ((LB > 0.0f && dB > 0.0f) || (LB < 0.0f && dB < 0.0f)) {
            float RB = LB / (1.0f - std::cos(dB));
            float AB = RB * std::sin(dB);
            if (FB > AB) {
                float arcLen = std::fabs(RB * dB);
                length = arcLen + (FB - AB);
                float tj = arcLen / length;
                // LB has the opposite sign to the turn as seen from the start, so it is negated.
                // The arc has done the whole turn, so the join takes the end's angles.
                TrackFrame J = junction(place(P0, Vector3D(-LB, 0.0f, AB), start.angles), end.angles);
                segments.emplace_back(0.0f, tj, TrackSegment::Arc, start, J);
                segments.emplace_back(tj, 1.0f, TrackSegment::Linear, J, end);
                return;
            }
        }
    }
    // 4. An arc, then an s-bend.
    float Ra = (L / 3.0f) / (1.0f - std::cos(d));
    float Rb = (F / 3.0f) / std::sin(d);
    float R = (Rb < Ra && Rb > 0.0f) ? Rb : Ra;
    float len1 = std::fabs(d * R);
    TrackFrame J = junction(
        place(P0, Vector3D(R * (1.0f - std::cos(d)), 0.0f, R * std::sin(d)), start.angles), end.angles);
    // The remaining way is turned into the end's frame, because the first arc already reached that
    // heading and the s-bend starts and ends parallel to it.
    Matrix4x4 G1 = Matrix4x4::rotation(-p1, -h1, 0.0f);
    Vector3D a = P1 * G1, b = J.position * G1;
    float dX = a.x - b.x, dZ = a.z - b.z;
    float theta2 = wrapAngle(2.0f * std::atan2(dX, dZ));
    float R2 = (dZ * 0.5f) / std::sin(theta2);
    float len2 = std::fabs(2.0f * R2 * theta2);
    if (std::fabs(std::sin(theta2)) < 1e-6f || !std::isfinite(len2)) len2 = (P1 - J.position).length();
    length = len1 + len2;
    // The negated comparison also catches zero, and no segment has been added yet, so the fallback
    // can still supply the only one.
    if (!std::isfinite(length) || !(length > 0.0f)) {
        // Nothing sensible to bend: a straight line between the ends.
        length = (P1 - P0).length();
        segments.emplace_back(0.0f, 1.0f, TrackSegment::Linear, start, end);
        return;
    }
    // Shares t by length, with the s-bend's equal arcs splitting the rest: 100 m of arc in 300 m
    // gives ta = 1/3 and tb = 2/3.
    float ta = len1 / length;
    float tb = ta + (1.0f - ta) * 0.5f;
    TrackFrame M = junction(J.position + (P1 - J.position) * 0.5f, Vector3D(p1, h1 + theta2, r1));
    segments.emplace_back(0.0f, ta, TrackSegment::Arc, start, J);
    segments.emplace_back(ta, tb, TrackSegment::Arc, J, M);
    segments.emplace_back(tb, 1.0f, TrackSegment::Arc, M, end);
}

// At a join the earlier segment answers, because the search stops at the first range containing t.
void Track::getPose(float t, Vector3D* position, Vector3D* angles) const {
    for (const TrackSegment& s : segments) {
        if (s.t0 <= t && t <= s.t1) {
            float span = s.t1 - s.t0;
            s.evaluate(span > 0.0f ? (t - s.t0) / span : 0.0f, position, angles);
            break;
        }
    }
    if (type == StraightChord) return;
    const float p0 = start.angles.x;
    // A negative pitch climbs: -0.01 over 200 m is about 1 m up at t = 0.5. This also runs for t
    // outside [0, 1], so the height follows the slope beyond the ends.
    if (position) position->y = start.position.y + std::sin(-p0) * length * t;
    if (verticalCurveRadius != 0.0f) {
        const float p1 = end.angles.x;
        float delta = wrapAngle(p1 - p0);
        // Adds the vertical curve's rise over the straight slope: radius 10000 and a pitch change
        // of 0.02 give about 2 m at t = 1.
        if (position) position->y += verticalCurveRadius * (1.0f - std::cos(delta * t));
        if (angles) angles->x = t * p1 + (1.0f - t) * p0;
    }
}

void Track::getPoseAtDistance(float d, Vector3D* position, Vector3D* angles) const {
    getPose(distanceToT(d), position, angles);
}

std::shared_ptr<const Track> Track::outline() const {
    auto copy = std::make_shared<Track>(nullptr, type, &start, &end, 0);
    copy->verticalCurveRadius = verticalCurveRadius;
    // The constructor built the box with radius 0, so it must be built again now that the radius
    // is set.
    copy->rebuild();
    return copy;
}

float Track::distanceTo(const Vector3D& point, Vector3D* direction) const {
    // Rounds up so that no chord spans more than half a metre of length: 12.3 m gives 25 chords. A
    // piece without length still gets one.
    const int steps = std::max(1, int(std::ceil(length / 0.5f)));
    Vector3D a;
    getPose(0.0f, &a, nullptr);
    float nearest = (point - a).length();
    float nearestChord = 1e30f;
    for (int k = 1; k <= steps; ++k) {
        Vector3D b;
        getPose(float(k) / float(steps), &b, nullptr);
        const Vector3D ab = b - a, ap = point - a;
        const float span = ab.x * ab.x + ab.y * ab.y + ab.z * ab.z;
        float u = span > 0.0f ? (ap.x * ab.x + ap.y * ab.y + ap.z * ab.z) / span : 0.0f;
        // Clamping keeps the foot of the perpendicular on the chord, so points beyond its ends
        // measure to the nearer end.
        u = std::min(1.0f, std::max(0.0f, u));
        const float d = (point - (a + ab * u)).length();
        nearest = std::min(nearest, d);
        // Kept apart from nearest, which starts with the distance to the start point: for a point
        // behind the start no chord may beat that, yet a direction is still due.
        if (direction && span > 0.0f && d < nearestChord) nearestChord = d, *direction = ab * (1.0f / std::sqrt(span));
        a = b;
    }
    return nearest;
}

// Uses the same search as getPose, so a join reports the earlier segment's radius.
float Track::curveRadius(float t) const {
    for (const TrackSegment& s : segments)
        if (s.t0 <= t && t <= s.t1) return std::fabs(s.radius());
    return 0.0f;
}

float Track::curveRadiusAtDistance(float d) const { return curveRadius(distanceToT(d)); }

// Samples the two edges of the strip, 1 m to each side, at the same t values as pick, so the
// triangles tested there have their corners in this box.
void Track::buildBounds() {
    bounds = BoundingBox::around(start.position);
    int n = sampleCount(length);
    for (int i = 0; i <= n; ++i) {
        Vector3D p, a;
        getPose(float(i) / float(n), &p, &a);
        Vector3D side = horizontalRight(a.y);
        bounds.extend(p + side);
        bounds.extend(p - side);
    }
}

// Tests each interval as two triangles, walking from the start, so the first hit is the one
// nearest the start and not the one nearest the ray's origin.
bool Track::pick(const float ray[6], TrackPosition* position) {
    const Vector3D segment[2] = {Vector3D(ray[0], ray[1], ray[2]), Vector3D(ray[3], ray[4], ray[5])};
    if (!rayIntersectsBox(segment, bounds, nullptr, nullptr, nullptr)) return false;
    int n = sampleCount(length);
    Vector3D pa, aa;
    getPose(0.0f, &pa, &aa);
    for (int i = 0; i < n; ++i) {
        float ta = float(i) / float(n), tb = float(i + 1) / float(n);
        Vector3D pb, ab;
        getPose(tb, &pb, &ab);
        Vector3D sa = horizontalRight(aa.y), sb = horizontalRight(ab.y);
        Vector3D aMinus = pa - sa, aPlus = pa + sa, bMinus = pb - sb, bPlus = pb + sb;
        float u, v, hitT;
        if (rayIntersectsTriangle(segment, aMinus, aPlus, bPlus, nullptr, &u, &v))
            hitT = ta + (tb - ta) * v;  // weight of B+
        else if (rayIntersectsTriangle(segment, bPlus, bMinus, aMinus, nullptr, &u, &v))
            hitT = tb + (ta - tb) * v;  // weight of A-
        else
            hitT = -1.0f;
        if (hitT >= 0.0f) {
            if (position) *position = TrackPosition::fromParameter(this, hitT, 1);
            return true;
        }
        // The far edge becomes the next interval's near edge, which saves a second getPose and
        // leaves no gap between intervals.
        pa = pb;
        aa = ab;
    }
    return false;
}

}  // namespace Scene
