#include "track/LineCuts.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "foundation/InWords.h"
#include "foundation/Matrix4x4.h"
#include "scene/World.h"
#include "track/CourseReach.h"
#include "track/JoiningLimits.h"
#include "track/SwitchJoint.h"
#include "track/Track.h"
#include "track/TrackJoint.h"

namespace Scene {

namespace {

const float Pi = 3.14159265358979f;
// The steps along which track ahead of a free end is looked for (metres).
const float AheadStep = 0.05f;
// Track this near the line ahead of a free end is track ahead (metres): a
// piece pointed at a track end that it missed by a little, beside it (a
// straight laid from end to end of a chord of a curve), stops short of it.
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

// Whether a train can come along `t` towards its end `which`: one standing
// on it where its other end is free, or one from across the joint there
// where that leads onto it (a switch's joint in one of its states). A piece
// in a further place of a turnout that leads elsewhere (a stray) sees no
// train.
bool reached(const Track& t, uint8_t which) {
    const TrackJoint* back = which ? t.startJoint : t.endJoint;
    if (!back || !back->partner || !back->partner->hasPiece()) return true;
    if (isSwitchJoint(*back)) return true;
    const TrackBranch* line = back->selectedBranch();
    return line && line->track == &t && line->end == uint8_t(1 - which);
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

// What lies at the free end `which` of `t`: another piece under it, an end
// of a deleted piece's course, track straight ahead within EndReach, or a
// deleted piece's course. False where none does (one of the line's own
// ends).
bool cutAt(const World& world, const std::vector<const Track*>& courses, const Track& t, uint8_t which,
           LineCut* cut) {
    Vector3D at, angles;
    t.getPose(float(which), &at, &angles);
    if (!which) angles.y += Pi, angles.x = -angles.x;
    const Vector3D ahead = Vector3D(0, 0, 1) * Matrix4x4::rotation(angles);
    cut->at = at;
    float gap = EndReach + AheadStep;
    for (const auto& entry : world.tracks) {
        const Track* other = entry.second;
        if (!other || !near(other->bounds, at, EndReach + AheadWidth) || joins(t, which, *other)) continue;
        const float apart = other->distanceTo(at);
        if (apart <= AlongTolerance) {
            cut->kind = LineCut::OverTrack;
            return true;
        }
        for (float s = AheadStep; s <= EndReach && apart < gap; s += AheadStep)
            if (other->distanceTo(at + ahead * s) <= AheadWidth) {
                gap = apart;
                break;
            }
    }
    // A deleted piece met the end here; else the end stops short of track
    // ahead, or partway along where a deleted piece lay.
    bool onCourse = false;
    for (const Track* course : courses) {
        if (!near(course->bounds, at, AlongTolerance) || distanceWithin(*course, at, AlongTolerance) > AlongTolerance)
            continue;
        onCourse = true;
        if ((endOf(*course, 0) - at).length() <= AlongTolerance || (endOf(*course, 1) - at).length() <= AlongTolerance) {
            cut->kind = LineCut::WhereTrackLay;
            return true;
        }
    }
    if (gap <= EndReach) {
        cut->kind = LineCut::ShortOfTrack;
        cut->gap = gap;
        return true;
    }
    cut->kind = LineCut::WhereTrackLay;
    return onCourse;
}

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

bool switchLeftBare(const TrackJoint& joint) {
    return isSwitchJoint(joint) && !joint.hasPiece() && joint.partner && joint.partner->hasPiece();
}

std::vector<LineCut> lineCuts(const World& world) {
    std::vector<LineCut> cuts;
    std::vector<const Track*> courses;
    for (const auto& course : world.deletedCourses)
        if (course) courses.push_back(course.get());
    for (const auto& entry : world.joints) {
        const TrackJoint* joint = entry.second;
        if (!joint) continue;
        for (const TrackBranch& b : joint->branches)
            if (b.vacant() && b.was) courses.push_back(b.was.get());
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
            if (!endsFree(*t, which) || !reached(*t, which) || !cutAt(world, courses, *t, which, &cut)) continue;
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

std::vector<std::pair<const Track*, uint8_t>> reachedFreeEnds(const World& world) {
    std::vector<std::pair<const Track*, uint8_t>> ends;
    for (const auto& entry : world.tracks)
        if (const Track* t = entry.second)
            for (uint8_t which = 0; which < 2; ++which)
                if (endsFree(*t, which) && reached(*t, which)) ends.push_back({t, which});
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
                                         if (near(course->bounds, at, AlongTolerance) &&
                                             distanceWithin(*course, at, AlongTolerance) <= AlongTolerance)
                                             return false;
                                     return true;
                                 }),
                  courses.end());
}

}  // namespace Scene
