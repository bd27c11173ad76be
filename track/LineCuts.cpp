#include "track/LineCuts.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

#include "foundation/InWords.h"
#include "foundation/Matrix4x4.h"
#include "scene/World.h"
#include "track/CourseReach.h"
#include "track/JoiningLimits.h"
#include "track/SwitchJoint.h"
#include "track/TerrainTrackObject.h"
#include "track/Track.h"
#include "track/TrackJoint.h"

namespace Scene {

namespace {

const float Pi = 3.14159265358979f;
// A track end this near the line ahead of a free end is ahead of it
// (metres): a piece pointed at a track end that it missed by a little,
// beside it (a straight laid from end to end of a chord of a curve), stops
// short of it.
const float AheadWidth = 0.5f;

Vector3D endOf(const Track& t, uint8_t which) { return which ? t.end.position : t.start.position; }

// Where a joint lies: its pose, its partner's, or its vacant places'
// deleted pieces'.
Vector3D placeOf(const TrackJoint& joint) {
    Vector3D at;
    if (joint.pose(&at, nullptr) || (joint.partner && joint.partner->pose(&at, nullptr))) return at;
    for (const TrackBranch& b : joint.branches)
        if (b.was) return endOf(*b.was, b.end);
    return at;
}

// How a train comes along `t` towards its end `which`: from across the
// joint at its other end, where that leads onto it (a switch's joint in one
// of its states); standing on it, where its other end is free; or not at
// all (a piece in a further place of a turnout that leads elsewhere: a
// stray).
enum class Reach { None, Standing, FromAcross };
Reach reachOf(const Track& t, uint8_t which) {
    const TrackJoint* back = which ? t.startJoint : t.endJoint;
    if (!back || !back->partner || !back->partner->hasPiece()) return Reach::Standing;
    if (isSwitchJoint(*back)) return Reach::FromAcross;
    const TrackBranch* line = back->selectedBranch();
    return line && line->track == &t && line->end == uint8_t(1 - which) ? Reach::FromAcross : Reach::None;
}

// Whether a train at the end stops there: it has no partner, or the partner
// leads onto no piece. A vacant place there, and a switch, are cuts of
// their own (or none).
bool endsFree(const Track& t, uint8_t which) {
    const TrackJoint* joint = which ? t.endJoint : t.startJoint;
    const TrackJoint* across = joint ? joint->partner : nullptr;
    if (!across) return true;
    if (isSwitchJoint(*across)) return false;
    if (across->selected < across->branches.size()) {
        const TrackBranch& line = across->branches[across->selected];
        if (line.track || line.vacant()) return false;
    }
    return true;
}

// Whether `other` is a piece the end joins or shares its joint with.
bool joins(const Track& t, uint8_t which, const Track& other) {
    if (&other == &t) return true;
    const TrackJoint* joint = which ? t.endJoint : t.startJoint;
    if (!joint) return false;
    for (const TrackBranch& b : joint->branches)
        if (b.track == &other) return true;
    return false;
}

bool near(const BoundingBox& box, const Vector3D& p, float reach) {
    return p.x >= box.min.x - reach && p.x <= box.max.x + reach && p.y >= box.min.y - reach &&
           p.y <= box.max.y + reach && p.z >= box.min.z - reach && p.z <= box.max.z + reach;
}

// The direction out of the piece at its end `which`.
Vector3D outwardAt(const Track& t, uint8_t which, Vector3D* at) {
    Vector3D angles;
    t.getPose(float(which), at, &angles);
    if (!which) angles.y += Pi, angles.x = -angles.x;
    return Vector3D(0, 0, 1) * Matrix4x4::rotation(angles);
}

float dot(const Vector3D& a, const Vector3D& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// The track ahead of a free end at `at`, pointing along `ahead`, that a lay
// or a join could mend the line to: an end of another piece within EndReach
// that lies ahead (no more than AheadWidth to the side, nor behind) and
// faces back within the joining rule's angle, without a buffer stop. Track
// that crosses the way or lies beside the end is none. The gap, or a
// negative number without such an end.
float gapAhead(const World& world, const Track& t, uint8_t which, const Vector3D& at, const Vector3D& ahead) {
    const float facing = std::cos(JoinLimitDegrees * Pi / 180.0f);
    float gap = -1.0f;
    for (const auto& entry : world.tracks) {
        const Track* other = entry.second;
        if (!other || !near(other->bounds, at, EndReach) || joins(t, which, *other)) continue;
        for (uint8_t end = 0; end < 2; ++end) {
            Vector3D there;
            const Vector3D back = outwardAt(*other, end, &there);
            const Vector3D span = there - at;
            const float apart = span.length(), along = dot(span, ahead);
            if (apart > EndReach || (gap >= 0.0f && apart >= gap)) continue;
            if (along < -AheadWidth || (span - ahead * along).length() > AheadWidth) continue;
            if (-dot(back, ahead) < facing || bufferStopAt(*other, end)) continue;
            gap = apart;
        }
    }
    return gap;
}

// What lies at the free end `which` of `t`: another piece under it that
// runs in line with it (within the joining rule's angle), an end of a
// deleted piece's course, an end of track ahead that a lay or a join could
// mend the line to, or a deleted piece's course. False where none does
// (one of the line's own ends) and at a buffer stop. Of a piece that no
// train runs onto (both its ends free: laid over other track to renew it,
// or by itself), only where deleted track lay and no other track does: it
// is no part of the line until it is joined.
bool cutAt(const World& world, const std::vector<const Track*>& courses, const Track& t, uint8_t which,
           LineCut* cut) {
    const Reach reach = reachOf(t, which);
    if (reach == Reach::None || bufferStopAt(t, which)) return false;
    const bool onTheLine = reach == Reach::FromAcross;
    Vector3D at;
    const Vector3D ahead = outwardAt(t, which, &at);
    cut->at = at;
    const float inLine = std::cos(JoinLimitDegrees * Pi / 180.0f);
    for (const auto& entry : world.tracks) {
        const Track* other = entry.second;
        if (!other || !near(other->bounds, at, AlongTolerance) || joins(t, which, *other)) continue;
        Vector3D along;
        if (other->distanceTo(at, &along) > AlongTolerance) continue;
        // A piece no train runs onto that ends on the line is laid there to
        // renew it, or beside a switch: no cut.
        if (!onTheLine) return false;
        if (std::fabs(dot(along, ahead)) >= inLine) {
            cut->kind = LineCut::OverTrack;
            return true;
        }
    }
    // A deleted piece met the end here; else the end stops short of track
    // ahead, or partway along where a deleted piece lay.
    bool onCourse = false;
    for (const Track* course : courses) {
        if (!liesWithin(*course, at, AlongTolerance)) continue;
        onCourse = true;
        if ((endOf(*course, 0) - at).length() <= AlongTolerance || (endOf(*course, 1) - at).length() <= AlongTolerance) {
            cut->kind = LineCut::WhereTrackLay;
            return true;
        }
    }
    const float gap = onTheLine ? gapAhead(world, t, which, at, ahead) : -1.0f;
    if (gap >= 0.0f) {
        cut->kind = LineCut::ShortOfTrack;
        cut->gap = gap;
        return true;
    }
    cut->kind = LineCut::WhereTrackLay;
    return onCourse;
}

}  // namespace

std::vector<const Track*> keptCourses(const World& world) {
    std::vector<const Track*> courses;
    for (const auto& course : world.deletedCourses)
        if (course) courses.push_back(course.get());
    for (const auto& entry : world.joints)
        if (const TrackJoint* joint = entry.second)
            for (const TrackBranch& b : joint->branches)
                if (b.vacant() && b.was) courses.push_back(b.was.get());
    return courses;
}

namespace {

bool isFreeEnd(LineCut::Kind kind) { return kind != LineCut::TurnoutVacant && kind != LineCut::SwitchVacant; }

String placeText(const Vector3D& at) { return String::format("%.1f, %.1f", at.x, at.z); }

// What stops a train at the cut, for one place or several.
String kindText(const LineCut& cut) {
    switch (cut.kind) {
    case LineCut::TurnoutVacant: return "a turnout leads into the place of a deleted track";
    case LineCut::SwitchVacant: {
        std::vector<String> states;
        for (size_t place : cut.places) states.push_back(String::format("%u", unsigned(place)));
        return "the switch set to " + inWords(states, " or ") + " leads into the place of a deleted leg";
    }
    case LineCut::OverTrack: return "track ends free on other track, not joined to it";
    case LineCut::ShortOfTrack: return String::format("track ends free %.1f m short of the track ahead", cut.gap);
    case LineCut::WhereTrackLay: return "track ends free in the place of deleted track";
    }
    return String();
}

// Which mends the cuts need: 1 laying track again, 2 joining it.
int mends(const std::vector<LineCut>& cuts) {
    int need = 0;
    for (const LineCut& cut : cuts)
        need |= cut.kind == LineCut::OverTrack || cut.kind == LineCut::ShortOfTrack ? 2 : 1;
    return need;
}

}  // namespace

bool bufferStopAt(const Track& t, uint8_t which) {
    for (const ObjectHandle& handle : t.objects) {
        const auto* object = dynamic_cast<const TerrainTrackObject*>(handle.get());
        if (object && object->kind == TrackObjectKinds::BufferStop &&
            (which ? object->trackPosition.t >= 0.5f : object->trackPosition.t <= 0.5f))
            return true;
    }
    return false;
}

bool switchLeftBare(const TrackJoint& joint) {
    return isSwitchJoint(joint) && !joint.hasPiece() && joint.partner && joint.partner->hasPiece();
}

bool endIsCut(const World& world, const Track& t, uint8_t which) {
    LineCut cut;
    return endsFree(t, which) && cutAt(world, keptCourses(world), t, which, &cut);
}

std::vector<LineCut> lineCuts(const World& world) {
    std::vector<LineCut> cuts;
    const std::vector<const Track*> courses = keptCourses(world);
    for (const auto& entry : world.joints) {
        const TrackJoint* joint = entry.second;
        if (!joint) continue;
        // A joint left with vacant places only stays while track across it
        // does: a train from there stops at it.
        if (!joint->hasPiece() && !(joint->partner && joint->partner->hasPiece())) continue;
        LineCut cut;
        if (isSwitchJoint(*joint) || !joint->hasPiece()) {
            cut.kind = isSwitchJoint(*joint) ? LineCut::SwitchVacant : LineCut::TurnoutVacant;
            for (size_t k = 0; k < joint->branches.size(); ++k)
                if (joint->branches[k].vacant()) cut.places.push_back(k);
        } else if (isThrownByNothing(*joint) && joint->partner && joint->selected < joint->branches.size() &&
                   joint->branches[joint->selected].vacant()) {
            cut.places.push_back(joint->selected);
        }
        if (cut.places.empty()) continue;
        cut.at = placeOf(*joint);
        cuts.push_back(cut);
    }
    for (const auto& entry : world.tracks) {
        const Track* t = entry.second;
        if (!t) continue;
        for (uint8_t which = 0; which < 2; ++which) {
            LineCut cut;
            if (!endsFree(*t, which) || !cutAt(world, courses, *t, which, &cut)) continue;
            const bool again = std::any_of(cuts.begin(), cuts.end(), [&](const LineCut& c) {
                return c.kind == cut.kind && (c.at - cut.at).length() <= MeetDistance;
            });
            if (!again) cuts.push_back(cut);
        }
    }
    std::sort(cuts.begin(), cuts.end(), [](const LineCut& a, const LineCut& b) {
        return a.at.x != b.at.x ? a.at.x < b.at.x : a.at.z < b.at.z;
    });
    return cuts;
}

std::vector<LineCut> newCuts(const std::vector<LineCut>& before, const std::vector<LineCut>& after,
                             bool freeEndsOnly) {
    std::vector<LineCut> made;
    for (const LineCut& cut : after) {
        if (freeEndsOnly && !isFreeEnd(cut.kind)) continue;
        const bool was = std::any_of(before.begin(), before.end(), [&](const LineCut& c) {
            return c.kind == cut.kind && (c.at - cut.at).length() <= MeetDistance;
        });
        if (!was) made.push_back(cut);
    }
    return made;
}

String describeCuts(const std::vector<LineCut>& cuts) {
    // The places of one kind together, the kinds in the order of their
    // first place.
    std::vector<std::pair<String, std::vector<Vector3D>>> groups;
    for (const LineCut& cut : cuts) {
        const String kind = kindText(cut);
        auto group = std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.first == kind; });
        if (group == groups.end()) group = groups.insert(groups.end(), {kind, {}});
        group->second.push_back(cut.at);
    }
    String text;
    for (size_t i = 0; i < groups.size(); ++i) {
        std::vector<String> places;
        for (const Vector3D& at : groups[i].second) places.push_back("at " + placeText(at));
        text += String(i == 0 ? "" : i + 1 == groups.size() ? " and " : "; ") + inWords(places) + ", where " +
                groups[i].first;
    }
    return text;
}

String whatMendsCuts(const std::vector<LineCut>& cuts) {
    switch (mends(cuts)) {
    case 1: return "track is laid again along where the deleted track lay";
    case 2: return "the track there is joined";
    case 3: return "track is laid again or joined there";
    default: return String();
    }
}

String freeEndsSaid(const std::vector<LineCut>& cuts) {
    std::vector<LineCut> ends;
    for (const LineCut& cut : cuts)
        if (isFreeEnd(cut.kind)) ends.push_back(cut);
    if (ends.empty()) return String();
    return "The line is cut " + describeCuts(ends) + ": a train stops there.";
}

String cutsSaidAtStart(const World& world) {
    const std::vector<LineCut> cuts = lineCuts(world);
    if (cuts.empty()) return String();
    const int need = mends(cuts);
    return "The line is cut " + describeCuts(cuts) + ": a train stops there. " +
           (need == 1   ? "Lay the track again"
            : need == 2 ? "Join the track there"
                        : "Lay the track again or join it there") +
           " in the route editor.";
}

namespace {

// Whether the line runs again all along the course: from a piece joined
// at the course's one end, over pieces joined to each other that lie along
// it, to a piece joined at its other end. A stray's free end left where it
// met the deleted piece is then no cut.
bool laidAgainAlong(const World& world, const Track& course) {
    auto joinedAt = [](const Track& t, uint8_t which) {
        const TrackJoint* joint = which ? t.endJoint : t.startJoint;
        return joint && joint->partner && joint->partner->hasPiece();
    };
    // On from `t`, entered at its end `entered`, to the course's end.
    std::function<bool(const Track&, uint8_t, int)> runsOn = [&](const Track& t, uint8_t entered, int depth) {
        const uint8_t out = uint8_t(1 - entered);
        Vector3D middle;
        t.getPose(0.5f, &middle, nullptr);
        if (distanceWithin(course, endOf(t, out), AlongTolerance) > AlongTolerance ||
            distanceWithin(course, middle, AlongTolerance) > AlongTolerance)
            return false;
        if ((endOf(t, out) - course.end.position).length() <= AlongTolerance) return joinedAt(t, out);
        const TrackJoint* joint = out ? t.endJoint : t.startJoint;
        if (depth == 0 || !joint || !joint->partner) return false;
        for (const TrackBranch& b : joint->partner->branches)
            if (b.track && runsOn(*b.track, b.end, depth - 1)) return true;
        return false;
    };
    for (const auto& entry : world.tracks)
        if (const Track* t = entry.second)
            for (uint8_t which = 0; which < 2; ++which)
                if ((endOf(*t, which) - course.start.position).length() <= AlongTolerance && joinedAt(*t, which) &&
                    runsOn(*t, which, 64))
                    return true;
    return false;
}

}  // namespace

std::vector<std::pair<const Track*, uint8_t>> reachedFreeEnds(const World& world) {
    std::vector<std::pair<const Track*, uint8_t>> ends;
    for (const auto& entry : world.tracks)
        if (const Track* t = entry.second)
            for (uint8_t which = 0; which < 2; ++which)
                if (endsFree(*t, which) && reachOf(*t, which) != Reach::None) ends.push_back({t, which});
    return ends;
}

void forgetMendedCourses(World& world) {
    std::vector<Vector3D> freeEnds;
    for (const auto& entry : world.tracks)
        if (const Track* t = entry.second)
            for (uint8_t which = 0; which < 2; ++which) {
                const TrackJoint* joint = which ? t->endJoint : t->startJoint;
                if (!joint || !joint->partner) freeEnds.push_back(endOf(*t, which));
            }
    auto& courses = world.deletedCourses;
    courses.erase(std::remove_if(courses.begin(), courses.end(),
                                 [&](const std::shared_ptr<const Track>& course) {
                                     if (!course) return true;
                                     for (const Vector3D& at : freeEnds)
                                         if (liesWithin(*course, at, AlongTolerance))
                                             return laidAgainAlong(world, *course);
                                     return true;
                                 }),
                  courses.end());
}

}  // namespace Scene
