/*
 * Builds positions on the track network, reads pose, curve radius and wire height from the piece
 * under them, and walks them across joints. t and distance describe the same place, as a fraction
 * and in metres, and the factories and a successful move set both together. move starts from the
 * distance, finds the piece that holds the new place and then rewrites t, so the two must agree
 * beforehand. Without a track the getters answer nothing or 0 and move fails.
 */
#include "track/TrackPosition.h"

#include "foundation/Stats.h"
#include "track/Track.h"
#include "track/TrackJoint.h"

namespace {
const float kPi = 3.1415927f;
}

TrackPosition TrackPosition::fromParameter(Scene::Track* track, float t, int direction) {
    if (!track) return TrackPosition();
    return TrackPosition(track, t, t * track->length, int8_t(direction));
}

TrackPosition TrackPosition::fromDistance(Scene::Track* track, float distance, int direction) {
    if (!track) return TrackPosition();
    // A piece of length 0 has only t = 0.
    float t = track->length > 0.0f ? distance / track->length : 0.0f;
    return TrackPosition(track, t, distance, int8_t(direction));
}

TrackPosition TrackPosition::atOffset(const TrackPosition& from, float delta) {
    if (!from.track) return TrackPosition();
    TrackPosition copy(from.track, from.t, from.t * from.track->length, from.direction);
    copy.move(delta);
    return copy;
}

void TrackPosition::getPose(Vector3D* position, Vector3D* angles, bool orient) const {
    if (!track) return;
    track->getPose(t, position, angles);
    if (orient && direction == -1 && angles) {
        angles->x = -angles->x;
        // The sum is not wrapped, so the heading may pass pi.
        angles->y = angles->y + kPi;
        angles->z = -angles->z;
    }
}

float TrackPosition::curveRadius() const { return track ? track->curveRadius(t) : 0.0f; }

float TrackPosition::wireHeight() const { return track ? track->wireHeight(t, true) : 0.0f; }

bool TrackPosition::move(float delta) {
    if (!track) return false;
    if (delta == 0.0f) return true;
    statsCount(3, 1);
    statsBegin(2, 4);

    Scene::Track* piece = track;
    distance += delta * float(direction);
    float len = piece->length;
    // On a piece of length 0 (or a broken one) the sign of the distance
    // alone tells which end the walk leaves by: it passes straight through.
    bool flat = !(len > 0.0f);
    float pt = flat ? 0.0f : distance / len;
    int crossings = 0;
    while (flat ? distance != 0.0f : (pt < 0.0f || pt > 1.0f)) {
        bool leavingEnd = flat ? distance > 0.0f : pt > 1.0f;
        float overshoot;
        if (flat)
            overshoot = leavingEnd ? distance : -distance;
        else
            overshoot = leavingEnd ? (pt - 1.0f) * len : -pt * len;
        Scene::TrackJoint* joint = leavingEnd ? piece->endJoint : piece->startJoint;
        Scene::TrackJoint* partner = joint ? joint->partner : nullptr;
        const TrackBranch* branch = partner ? partner->selectedBranch() : nullptr;
        // With no selected branch, or too many crossings, the position leaves the network: track
        // becomes null, while t and distance keep the values reached on the last piece.
        if (!branch || ++crossings > kMaxCrossings) {
            track = nullptr;
            t = pt;
            statsEnd(2, 4);
            return false;
        }
        piece = branch->track;
        len = piece->length;
        flat = !(len > 0.0f);
        if (flat) {
            distance = branch->end == 0 ? overshoot : -overshoot;
            pt = 0.0f;
        } else {
            // 30 metres past the joint on a 120 metre piece give 0.25 when entered at its start
            // and 0.75 at its end.
            pt = branch->end == 0 ? overshoot / len : 1.0f - overshoot / len;
            distance = pt * len;
        }
        // Joining start to start or end to end reverses t, so direction flips and a later move
        // carries on the same way.
        if (branch->end == (leavingEnd ? 1 : 0)) direction = int8_t(-direction);
    }
    track = piece;
    t = pt;
    statsEnd(2, 4);
    return true;
}
