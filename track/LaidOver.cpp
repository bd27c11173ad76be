/*
 * Finds pieces of track that cover one another by comparing sampled points, end positions, lengths
 * and directions, then hands the covered piece's places over to the covering one. The two
 * searches, partLaidOver and pieceLaidOver, only read the world; takeOverEnd and takeOverPlaces
 * change it, both through takeEnd, which rewires one joint at a time. The old piece is read for
 * its joints, objects, length and frames during the handover, so it must still be whole then; it
 * is emptied of what was taken but not removed here.
 */
#include "track/LaidOver.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "foundation/Matrix4x4.h"
#include "scene/TerrainObject.h"
#include "scene/World.h"
#include "track/TerrainTrackObject.h"
#include "track/Track.h"
#include "track/TrackJoint.h"
#include "track/TrackPosition.h"

namespace Scene {

namespace {

const float Apart = AlongTolerance;
const float Pi = 3.14159265358979f;

Vector3D endOf(const Track& t, uint8_t which) { return which ? t.end.position : t.start.position; }

// Whether `piece` runs from `other`'s start to its end (else the other way).
bool sameWay(const Track& piece, const Track& other) {
    // Sums the end gaps for both pairings and takes the smaller, so neither end has to match
    // exactly. A tie, as with a closed course, counts as the same way.
    return (endOf(piece, 0) - endOf(other, 0)).length() + (endOf(piece, 1) - endOf(other, 1)).length() <=
           (endOf(piece, 0) - endOf(other, 1)).length() + (endOf(piece, 1) - endOf(other, 0)).length();
}

// `over`'s end `overEnd` goes into `old`'s place (end `oldEnd`) in the joint
// there, when its own joint there is free or a further place of that joint.
void takeEnd(World& world, Track& old, uint8_t oldEnd, Track& over, uint8_t overEnd) {
    TrackJoint* joint = oldEnd ? old.endJoint : old.startJoint;
    if (!joint) return;
    auto place = std::find_if(joint->branches.begin(), joint->branches.end(),
                              [&](const TrackBranch& b) { return b.track == &old && b.end == oldEnd; });
    // Without a place listing this very end of the old piece there is nothing to take, and both
    // pieces stay as they were.
    if (place == joint->branches.end()) return;
    const size_t at = size_t(place - joint->branches.begin());
    TrackJoint* own = overEnd ? over.endJoint : over.startJoint;
    if (own == joint) {
        // A further place of the joint: it moves into the old piece's place,
        // which keeps the selection when it had it.
        std::vector<TrackBranch> kept;
        // The selection is an index, so it has to be worked out again as the list shrinks. With
        // places old, A, over and the third selected, the new list is over, A and the selection
        // becomes 0; with over, old, A and A selected, it becomes 1.
        size_t selection = 0;
        const size_t selected = joint->selected;
        const bool overSelected = selected < joint->branches.size() && joint->branches[selected].track == &over;
        for (size_t k = 0; k < joint->branches.size(); ++k) {
            const TrackBranch& b = joint->branches[k];
            if (b.track == &over && b.end == overEnd) continue;
            if (k == at) {
                if (selected == k || overSelected) selection = kept.size();
                kept.push_back(TrackBranch{&over, over.id, overEnd});
                continue;
            }
            if (selected == k) selection = kept.size();
            kept.push_back(b);
        }
        joint->branches = kept;
        joint->selected = uint8_t(selection);
    } else {
        // A joint that has a partner or holds other pieces is in use, so the end keeps it and the
        // old piece keeps its place.
        if (own && (own->partner || own->branches.size() != 1)) return;
        // The place keeps its index, so a selection that led onto the old piece now leads onto the
        // new one without being touched.
        joint->branches[at] = TrackBranch{&over, over.id, overEnd};
        over.setJoint(overEnd, joint);
        if (own) {
            // The piece's own free joint, carried by the piece's object.
            if (own->carrier) own->carrier->releaseJoint(own);
            world.removeJoint(own);
            delete own;
        }
    }
    old.setJoint(oldEnd, nullptr);
}

// The track objects standing on `old` move onto `over` where they stood.
void moveObjects(Track& old, Track& over, bool same) {
    // Objects of other kinds, or whose position refers to another track, are left with the old
    // piece.
    std::vector<ObjectHandle> staying;
    for (const ObjectHandle& h : old.objects) {
        auto* object = dynamic_cast<TerrainTrackObject*>(h.get());
        if (!object || object->trackPosition.track != &old) {
            staying.push_back(h);
            continue;
        }
        // The fraction t becomes metres, because the two lengths may differ slightly. At t 0.25 on
        // 40 m the object stands at 10 m; on a piece of 40.1 m laid the other way round that is
        // 30.1 m from its start.
        const float along = std::min(object->trackPosition.t * old.length, over.length);
        TrackPosition& p = object->trackPosition;
        if (same) {
            p = TrackPosition::fromDistance(&over, along, p.direction);
        } else {
            // Measured from the other end; the piece's frame there is turned
            // round, so the offset turns with it: the same place and look,
            // the same way along the line (plain and with the heading rule).
            p = TrackPosition::fromDistance(&over, over.length - along, -p.direction);
            object->offsetPosition = Vector3D(-object->offsetPosition.x, object->offsetPosition.y,
                                              -object->offsetPosition.z);
            object->offsetRotation =
                Vector3D(Pi - object->offsetRotation.x, object->offsetRotation.y, object->offsetRotation.z + Pi);
        }
        over.objects.push_back(h);
        object->updatePlacement();
    }
    // Replaced only after the loop, which is still walking the old list.
    old.objects = staying;
}

// The angle between the piece at its end `which` and the course where it
// is nearest that end, either way along (radians).
float angleOff(const Track& piece, uint8_t which, const Track& course) {
    Vector3D at, angles;
    piece.getPose(float(which), &at, &angles);
    const Vector3D ahead = Vector3D(0, 0, 1) * Matrix4x4::rotation(angles);
    Vector3D chord;
    course.distanceTo(at, &chord);
    // The absolute value folds opposite directions together, so the result runs from 0 to a
    // quarter turn: directions 179 degrees apart give 1 degree. Neither vector needs unit length,
    // since atan2 uses only the ratio.
    const float along = std::fabs(ahead.x * chord.x + ahead.y * chord.y + ahead.z * chord.z);
    const Vector3D across(ahead.y * chord.z - ahead.z * chord.y, ahead.z * chord.x - ahead.x * chord.z,
                          ahead.x * chord.y - ahead.y * chord.x);
    return std::atan2(across.length(), along);
}

}  // namespace

bool liesWhereItLay(const Track& piece, const Track& other) {
    const bool same = sameWay(piece, other);
    for (uint8_t which = 0; which < 2; ++which)
        if ((endOf(piece, which) - endOf(other, same ? which : uint8_t(1 - which))).length() > Apart) return false;
    // The ends are already matched, so only the inner quarter points are measured against the
    // other course.
    for (float t : {0.25f, 0.5f, 0.75f}) {
        Vector3D p;
        piece.getPose(t, &p, nullptr);
        if (other.distanceTo(p) > Apart) return false;
    }
    return true;
}

AlongMiss alongMiss(const Track& piece, const Track& course) {
    AlongMiss miss;
    for (float t : {0.0f, 0.25f, 0.5f, 0.75f, 1.0f}) {
        Vector3D p;
        piece.getPose(t, &p, nullptr);
        if (course.distanceTo(p) > Apart) return miss;
    }
    miss.along = true;
    for (uint8_t which = 0; which < 2; ++which) {
        const Vector3D at = endOf(piece, which);
        // An end lying at an end of the course is not held to the angle rule.
        if ((at - endOf(course, 0)).length() <= Apart || (at - endOf(course, 1)).length() <= Apart) continue;
        const float off = angleOff(piece, which, course);
        // Keeps the worse of the two ends: angles of 0.02 and 0.05 report end 1 with 0.05, while
        // 0.01 at both leaves the end at -1.
        if (off > InLineAngle && off > miss.angle) miss.end = which, miss.angle = off;
    }
    return miss;
}

bool liesAlong(const Track& a, const Track& b) {
    const AlongMiss miss = a.length <= b.length ? alongMiss(a, b) : alongMiss(b, a);
    return miss.along && miss.end < 0;
}

bool liesOverAPartOf(const Track& piece, const Track& other) {
    // A piece may be longer by the tolerance: 40.1 m over 40 m still passes, and liesAlong then
    // measures the shorter, other piece against it.
    return piece.length <= other.length + Apart && liesAlong(piece, other);
}

bool runsInLineAt(const Track& piece, uint8_t which, const Track& course) {
    return angleOff(piece, which, course) <= InLineAngle;
}

Track* partLaidOver(const World& world, const Track& old, uint8_t which,
                    const std::function<bool(const Track*)>& going, uint8_t* end) {
    const TrackJoint* joint = which ? old.endJoint : old.startJoint;
    if (!joint) return nullptr;
    const Vector3D at = endOf(old, which);
    Track* found = nullptr;
    for (const auto& entry : world.tracks) {
        Track* t = entry.second;
        if (!t || t == &old || going(t)) continue;
        for (uint8_t e = 0; e < 2; ++e) {
            if ((endOf(*t, e) - at).length() > Apart || !liesOverAPartOf(*t, old)) continue;
            const TrackJoint* own = e ? t->endJoint : t->startJoint;
            // The same condition under which takeEnd accepts an end, so that a piece found here
            // can really take the place.
            if (own && own != joint && (own->partner || own->branches.size() != 1)) continue;
            if (!found || t->length > found->length) found = t, *end = e;
        }
    }
    return found;
}

void takeOverEnd(World& world, Track& old, uint8_t which, Track& part, uint8_t partEnd) {
    takeEnd(world, old, which, part, partEnd);
}

Track* pieceLaidOver(const World& world, const Track& piece, const std::function<bool(const Track*)>& going) {
    Track* found = nullptr;
    for (const auto& entry : world.tracks) {
        Track* t = entry.second;
        if (!t || t == &piece || going(t) || !liesWhereItLay(*t, piece)) continue;
        // Ids decide among several pieces: the highest wins, whatever the order of the map.
        if (!found || t->id > found->id) found = t;
    }
    return found;
}

void takeOverPlaces(World& world, Track& old, Track& over) {
    const bool same = sameWay(over, old);
    // Each end is settled on its own, so one may be taken while the other is refused; the objects
    // move in either case.
    for (uint8_t which = 0; which < 2; ++which) takeEnd(world, old, which, over, same ? which : uint8_t(1 - which));
    moveObjects(old, over, same);
    // The wire hangs over the place, not the sleepers.
    const TrackFrame& first = same ? old.start : old.end;
    const TrackFrame& last = same ? old.end : old.start;
    // The heights are copied only as a pair: a wire at either end of the new piece keeps both of
    // its own values.
    if (over.start.wireHeight == 0.0f && over.end.wireHeight == 0.0f) {
        over.start.wireHeight = first.wireHeight;
        over.end.wireHeight = last.wireHeight;
    }
    // Seen from the other end the sides change places: 3 minus the side turns 1 into 2 and 2 into
    // 1.
    if (over.thirdRailSide == 0 && old.thirdRailSide != 0)
        over.thirdRailSide = same ? old.thirdRailSide : uint8_t(3 - old.thirdRailSide);
}

}  // namespace Scene
