// What a moving position passes: Track::collectPassedObjects on one piece and
// TrackPosition::moveCollect across joints.
#include <algorithm>
#include <cmath>

#include "scene/DynamicTrackObject.h"
#include "track/TerrainTrackObject.h"
#include "track/Track.h"
#include "track/TrackEvent.h"
#include "track/TrackJoint.h"
#include "track/TrackPosition.h"

namespace {

// An event's distance is the part of the move still left when its object was passed, so the
// largest comes first. The stable sort keeps objects passed at the same spot in the order they
// were added.
void sortFirstPassedFirst(std::vector<TrackEvent>& events) {
    if (events.size() < 2) return;  // stable_sort takes a buffer even for these
    std::stable_sort(events.begin(), events.end(),
                     [](const TrackEvent& a, const TrackEvent& b) { return a.distance > b.distance; });
}

}  // namespace

namespace Scene {

// Compares each object's parameter with the interval walked. tFrom is left out unless includeStart
// is set and tTo counts, so two moves that follow each other the same way report an object at
// their meeting point once. tTo may lie outside 0 to 1 when the move goes on past the piece, which
// makes each distance the metres left of the whole move: with length 100 and tTo 1.2, an object at
// 0.9 gets 30.
void Track::collectPassedObjects(float tFrom, float tTo, const ObjectHandle& mover, bool includeStart,
                                 std::vector<TrackEvent>& events) {
    bool increasing = tTo > tFrom;
    int sense = increasing ? 1 : -1;
    auto passed = [&](float p) {
        if (includeStart && p == tFrom) return true;
        return increasing ? (tFrom < p && p <= tTo) : (tTo <= p && p < tFrom);
    };

    // onPassed may change the list (a trigger can create or destroy objects):
    // walk a copy of the handles, taken only when something is passed.
    bool anyPassed = false;
    for (const ObjectHandle& h : objects) {
        auto* object = dynamic_cast<TerrainTrackObject*>(h.get());
        if (object && passed(object->trackPosition.t)) {
            anyPassed = true;
            break;
        }
    }
    std::vector<ObjectHandle> attached;
    if (anyPassed) attached = objects;
    for (const ObjectHandle& h : attached) {
        // Looked up afresh, since an earlier onPassed may have destroyed or moved the object.
        auto* object = dynamic_cast<TerrainTrackObject*>(h.get());
        if (!object) continue;
        float p = object->trackPosition.t;
        if (!passed(p)) continue;
        TrackEvent event;
        event.trackObject = h;
        // sense turns a direction along t into one relative to the walk: +1 points the way of the
        // movement, -1 against it.
        event.direction = int8_t(object->trackPosition.direction * sense);
        event.facing = int8_t(object->effectiveDirection() * sense);
        event.distance = std::fabs(tTo - p) * length;
        int8_t relative = event.direction;
        // Stored before onPassed runs, as a trigger may destroy the object; nothing is read from
        // it afterwards.
        events.push_back(std::move(event));
        object->onPassed(mover, relative);
    }

    // Vehicle parts are recorded but not told, so their list needs no copy. The mover itself is
    // skipped.
    for (const ObjectHandle& h : vehicleParts) {
        auto* part = dynamic_cast<DynamicTrackObject*>(h.get());
        if (!part || part == mover.get()) continue;
        float p = part->trackPosition.t;
        if (!passed(p)) continue;
        TrackEvent event;
        event.vehiclePart = h;
        event.direction = event.facing = int8_t(part->trackPosition.direction * sense);
        event.distance = std::fabs(tTo - p) * length;
        events.push_back(std::move(event));
    }
    sortFirstPassedFirst(events);
}

}  // namespace Scene

bool TrackPosition::moveCollect(float delta, const Scene::ObjectHandle& mover, std::vector<TrackEvent>& events) {
    if (!track) return false;
    if (delta == 0.0f) return true;

    Scene::Track* piece = track;
    float len = piece->length;
    bool flat = !(len > 0.0f);
    distance += delta * float(direction);
    float tFrom = t;
    float pt = flat ? tFrom : distance / len;
    // The starting point is left out, as a move ending there would have counted it.
    if (!flat) piece->collectPassedObjects(tFrom, pt, mover, false, events);

    int crossings = 0;
    // On a piece of length 0 the sign of the distance tells the way out.
    while (flat ? distance != 0.0f : (pt < 0.0f || pt > 1.0f)) {
        bool leavingEnd = flat ? distance > 0.0f : pt > 1.0f;
        float overshoot;
        if (flat)
            overshoot = std::fabs(distance);
        else
            overshoot = leavingEnd ? (pt - 1.0f) * len : -pt * len;
        Scene::TrackJoint* joint = leavingEnd ? piece->endJoint : piece->startJoint;
        Scene::TrackJoint* partner = joint ? joint->partner : nullptr;
        const TrackBranch* branch = partner ? partner->selectedBranch() : nullptr;
        if (!branch || ++crossings > kMaxCrossings) {
            track = nullptr;
            t = pt;
            return false;
        }
        piece = branch->track;
        len = piece->length;
        flat = !(len > 0.0f);
        float b = branch->end ? 1.0f : 0.0f;
        if (flat) {
            // Everything on it lies at the joint: passed with the overshoot left.
            std::vector<TrackEvent> here;
            piece->collectPassedObjects(b, b == 0.0f ? 1.0f : 0.0f, mover, true, here);
            for (TrackEvent& e : here) e.distance = overshoot;
            for (TrackEvent& e : here) events.push_back(std::move(e));
            sortFirstPassedFirst(events);
            // Positive leaves by the end, negative by the start, so the walk goes out opposite the
            // side it came in.
            distance = b == 0.0f ? overshoot : -overshoot;
            pt = 0.0f;
        } else {
            // Entered at its end with 15 metres left, a 60 metre piece gives pt 1 - 0.25 = 0.75
            // and distance 45.
            pt = b == 0.0f ? b + overshoot / len : b - overshoot / len;
            piece->collectPassedObjects(b, pt, mover, true, events);
            distance = pt * len;
        }
        // Leaving and entering by the same kind of end reverses the sense of t, so the sign flips
        // to keep the facing unchanged on the ground.
        if (branch->end == (leavingEnd ? 1 : 0)) direction = int8_t(-direction);
    }
    track = piece;
    t = pt;
    sortFirstPassedFirst(events);
    return true;
}
