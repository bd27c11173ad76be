#include "track/LineAtTurnout.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "scene/World.h"
#include "track/CourseReach.h"
#include "track/LaidOver.h"
#include "track/LineCuts.h"
#include "track/SwitchJoint.h"
#include "track/Track.h"
#include "track/TrackJoint.h"

namespace Scene {

namespace {

const float Pi = 3.14159265358979f;
// Runs differing by less than this reach alike (metres).
const float SameReach = AlongTolerance;

Vector3D endOf(const Track& t, uint8_t which) { return which ? t.end.position : t.start.position; }

// The point `d` metres along the run; false past its end.
bool pointAlong(const LineRun& run, float d, Vector3D* point) {
    for (const auto& piece : run.pieces) {
        const Track& t = *piece.first;
        if (d <= t.length) {
            t.getPoseAtDistance(piece.second ? t.length - d : d, point, nullptr);
            return true;
        }
        d -= t.length;
    }
    return false;
}

// The distance from a point `d` metres along another run to this run's
// course near `d` metres along it.
float distanceNear(const LineRun& run, float d, const Vector3D& point) {
    const float window = 2.0f + 0.1f * d;
    float nearest = 1e9f, from = 0.0f;
    for (const auto& piece : run.pieces) {
        const float to = from + piece.first->length;
        if (to >= d - window && from <= d + window) nearest = std::min(nearest, piece.first->distanceTo(point));
        from = to;
    }
    return nearest;
}

// Whether the course of `shorter` lies along `longer` (points at quarters
// of its length within AlongTolerance) and where it stops runs in line with
// `longer` there.
bool runLiesAlong(const LineRun& shorter, const LineRun& longer) {
    if (shorter.pieces.empty()) return false;
    for (float f : {0.25f, 0.5f, 0.75f, 1.0f}) {
        const float d = f * shorter.metres;
        Vector3D p;
        if (!pointAlong(shorter, d, &p) || distanceNear(longer, d, p) > AlongTolerance) return false;
    }
    const Track* last = shorter.pieces.back().first;
    const uint8_t out = uint8_t(1 - shorter.pieces.back().second);
    const Track* nearest = nullptr;
    float gap = 1e30f;
    for (const auto& piece : longer.pieces) {
        const float d = piece.first->distanceTo(shorter.stop);
        if (d < gap) gap = d, nearest = piece.first;
    }
    return nearest && runsInLineAt(*last, out, *nearest);
}

// Whether the place's piece (or the deleted one there) meets the joint in
// line with the partner's piece across it (the joining rule's angle).
bool inLineWithPartner(const TrackJoint& joint, const TrackBranch& place) {
    const Track* piece = place.track ? place.track : place.was.get();
    if (!piece || !joint.partner) return false;
    Vector3D at, out;
    piece->getPose(float(place.end), &at, &out);
    if (place.end == 0) out.y += Pi;
    return joint.partner->matches(at, out, false);
}

// Whether the deleted piece of a vacant place ended free at its far end
// (a stray): no track end lies there, nor a kept course of a deleted piece
// of the line (the piece beyond, deleted before it).
bool ledNowhere(const World& world, const TrackBranch& place) {
    if (!place.was) return false;
    const Vector3D far = endOf(*place.was, uint8_t(1 - place.end));
    for (const auto& entry : world.tracks)
        if (const Track* t = entry.second)
            for (uint8_t which = 0; which < 2; ++which)
                if ((endOf(*t, which) - far).length() <= MeetDistance) return false;
    for (const Track* course : keptCourses(world))
        if (course != place.was.get() && liesWithin(*course, far, AlongTolerance)) return false;
    return true;
}

}  // namespace

LineRun runFrom(const TrackBranch& place, const std::function<bool(const Track*)>& gone) {
    LineRun run;
    const Track* t = place.track;
    uint8_t entered = place.end;
    std::set<std::pair<const Track*, uint8_t>> seen;
    if (!t) return run;
    for (;;) {
        if (gone && gone(t)) {
            run.stop = endOf(*t, entered);
            return run;
        }
        if (!seen.insert({t, entered}).second) return run;  // a loop leads on
        run.pieces.push_back({t, entered});
        run.metres += t->length;
        const uint8_t out = uint8_t(1 - entered);
        run.stop = endOf(*t, out);
        if (run.metres >= LineReach) return run;
        const TrackJoint* exit = out ? t->endJoint : t->startJoint;
        const TrackJoint* next = exit ? exit->partner : nullptr;
        const TrackBranch* into = next ? next->selectedBranch() : nullptr;
        if (!into) return run;
        t = into->track;
        entered = into->end;
    }
}

bool leadsOn(const TrackBranch& place) {
    if (!place.track) return false;
    const TrackJoint* far = place.end ? place.track->startJoint : place.track->endJoint;
    return far && far->partner;
}

int lineTakenOver(const World& world, const TrackJoint& joint) {
    if (!isThrownByNothing(joint) || !joint.partner || joint.selected >= joint.branches.size()) return -1;
    const TrackBranch& line = joint.branches[joint.selected];
    int best = -1;
    float farthest = 0.0f;
    auto consider = [&](size_t k, float metres) {
        if (best < 0 || metres > farthest + SameReach) best = int(k), farthest = metres;
    };
    if (line.vacant()) {
        // Laid again along the deleted piece's way (where that is not
        // known, on in line from the track across the joint).
        for (size_t k = 0; k < joint.branches.size(); ++k) {
            const TrackBranch& b = joint.branches[k];
            if (!b.track) continue;
            if (line.was ? !liesOverAPartOf(*b.track, *line.was) : !inLineWithPartner(joint, b)) continue;
            consider(k, runFrom(b).metres);
        }
        if (best >= 0 || !ledNowhere(world, line)) return best;
        // The deleted piece ended free (a stray): the piece that leads on
        // from its own far end and runs on farthest.
        for (size_t k = 0; k < joint.branches.size(); ++k) {
            const TrackBranch& b = joint.branches[k];
            if (b.track && leadsOn(b)) consider(k, runFrom(b).metres);
        }
        return best;
    }
    // Onto a piece whose far end is free: a piece that leads on from its own
    // far end takes the line where it runs on along that piece past its end,
    // or on straighter from the track across the joint than that piece.
    if (!line.track || leadsOn(line)) return -1;
    const LineRun led = runFrom(line);
    const float ledOff = offLine(joint, line);
    for (size_t k = 0; k < joint.branches.size(); ++k) {
        const TrackBranch& b = joint.branches[k];
        if (k == joint.selected || !b.track || !leadsOn(b)) continue;
        const LineRun run = runFrom(b);
        if (run.metres <= led.metres + SameReach) continue;
        const float off = offLine(joint, b);
        if (runLiesAlong(led, run) || (off >= 0.0f && ledOff >= 0.0f && off + InLineAngle < ledOff))
            consider(k, run.metres);
    }
    return best;
}

void takeLine(TrackJoint& joint, size_t place) {
    std::vector<TrackBranch>& places = joint.branches;
    if (place >= places.size()) return;
    const size_t line = joint.selected;
    if (line < places.size() && line != place && places[line].vacant()) {
        const TrackBranch moved = places[place];
        places[line] = TrackBranch{moved.track, moved.trackId, moved.end};
        places.erase(places.begin() + std::ptrdiff_t(place));
        joint.selected = uint8_t(place < line ? line - 1 : line);
        return;
    }
    joint.selected = uint8_t(place);
}

std::vector<LineMove> settleLines(World& world, const std::vector<uint32_t>& at) {
    std::vector<LineMove> moved;
    // A line moved can make another end free or lead on: a few rounds.
    for (int round = 0; round < 8; ++round) {
        bool any = false;
        for (uint32_t id : at) {
            TrackJoint* joint = world.findJoint(id);
            if (!joint) continue;
            const int place = lineTakenOver(world, *joint);
            if (place < 0) continue;
            if (std::none_of(moved.begin(), moved.end(), [&](const LineMove& m) { return m.joint == joint; })) {
                const TrackBranch* line = joint->selectedBranch();
                moved.push_back({joint, line ? line->track : nullptr});
            }
            takeLine(*joint, size_t(place));
            any = true;
        }
        if (!any) break;
    }
    return moved;
}

}  // namespace Scene
