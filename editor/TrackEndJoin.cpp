// The joining rule of the track tool. For an end at P pointing out of its
// piece along O, the joints of existing track within 0.1 m of P are "here":
// on the end's side when their pieces lie on the new piece's side of P
// (their direction out of their pieces within a quarter turn of O), facing
// it otherwise. The first case that holds decides; join() takes them in
// this order.
//
//    case                                          the end                 because
//  1 a joint of this piece has the end's pose      shares it               an item's common start
//  2 a switch's joint on its side                  a leg's place, or free  a switch selects its legs
//                                                  (said)                  by place
//  3 the joint of a switch's single side on its    free (said)             (the same)
//    side
//  4 a joint on its side keeps a vacant place and  that place              the deleted piece's place
//    the piece lies along the deleted one (where
//    that is not known, the end in line with the
//    partner); or it has no places and the end is
//    in line with the partner
//  5 a joint on its side with a partner has the   a further place (said)  a turnout's second place
//    end's pose
//  6 a joint on its side whose partner faces the   a further place (said)  the piece runs on from the
//    end in line                                                           track across the joint
//  7 join mode pointed at a joint on its side      a further place (said)  the user laid a diverging
//    with a partner, within JoinLimitDegrees of                            piece there
//    its line
//  8 a free joint faces the end in line            its partner             a plain connection
//  9 a switch's joint without partner faces the    its partner (said)      the switch's single side
//    end, in line with the leg straight on
// 10 a track end without joint faces it in line    its partner             a plain connection
// 11 join mode pointed at a free end facing it,    its partner (said)      the user joined them
//    within JoinLimitDegrees
// 12 anything else                                 free, said where the end lies on a track end
//
// No end takes a place in a joint without a partner: its places would lead
// nowhere.
//
// A further place takes the line only by the rule of turnouts that no
// junction throws (track/LineAtTurnout.h), applied once every end of the
// piece is joined: where the line stops short (a vacant place, or track
// that ends free) and the piece leads on along its way. Anywhere else the
// turnout leads where it led. In join mode a piece that runs on straighter
// from the partner than the piece in the first place goes in front of it,
// where a junction bound later throws it at rest.
#include "editor/TrackEndJoin.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

#include "editor/SwitchName.h"
#include "foundation/InWords.h"
#include "foundation/Matrix4x4.h"
#include "scene/TerrainObject.h"
#include "scene/World.h"
#include "track/CourseReach.h"
#include "track/LaidOver.h"
#include "track/LineAtTurnout.h"
#include "track/SwitchJoint.h"
#include "track/Track.h"
#include "track/TrackJoint.h"
#include "track/TrackSegment.h"

namespace {

const float Pi = 3.14159265358979f;
const float MatchDistance = Scene::MeetDistance;
const float MatchAngle = Scene::InLineAngle;
// A piece laid at a vacant place that strays less than this from the
// deleted piece's course was meant to lie along it (metres).
const float NearlyAlong = 1.0f;
// Below this an angle is not worth a word (degrees).
const float NoAngle = 0.05f;

// Whether two directions are one (the joining rule: pitch by its size).
bool inLine(const Vector3D& a, const Vector3D& b) {
    const float dp = std::fabs(a.x) - std::fabs(b.x), dh = Scene::wrapAngle(a.y - b.y);
    return std::sqrt(dp * dp + dh * dh) <= MatchAngle;
}

// The angle between two directions, in degrees.
float degreesBetween(const Vector3D& a, const Vector3D& b) {
    const Vector3D u = Vector3D(0, 0, 1) * Matrix4x4::rotation(a), v = Vector3D(0, 0, 1) * Matrix4x4::rotation(b);
    const float c = std::max(-1.0f, std::min(1.0f, u.x * v.x + u.y * v.y + u.z * v.z));
    return std::acos(c) * 180.0f / Pi;
}

// The direction into a piece from its end, and out of it.
Vector3D inward(const Scene::Track& track, uint8_t end) {
    Vector3D angles;
    track.getPose(float(end), nullptr, &angles);
    if (end) angles.y += Pi;
    return angles;
}
Vector3D outwardOf(const Scene::Track& track, uint8_t end) { return inward(track, end) + Vector3D(0, Pi, 0); }

Vector3D endPosition(const Scene::Track& track, uint8_t end) {
    Vector3D p;
    track.getPose(float(end), &p, nullptr);
    return p;
}

const char* endName(uint8_t which) { return which ? "end" : "start"; }

// Where a joint lies and which way it points: its pose, or, for a joint
// whose places are all vacant, its partner's turned round.
bool placeOf(const Scene::TrackJoint& joint, Vector3D* position, Vector3D* angles) {
    if (joint.pose(position, angles)) return true;
    if (!joint.partner || !joint.partner->pose(position, angles)) return false;
    angles->y += Pi;
    return true;
}

enum class Side { Away, Same, Facing };

// Whether a joint lies at the end's place (0.1 m) with its pieces on the
// end's side of it or facing it.
Side sideOf(const Scene::TrackJoint& joint, const Vector3D& position, const Vector3D& outward) {
    Vector3D P, A;
    if (!placeOf(joint, &P, &A) || (position - P).length() > MatchDistance) return Side::Away;
    return std::cos(A.y - outward.y) > 0.0f ? Side::Same : Side::Facing;
}

// The line of a switch: the direction out of its leg straight on towards
// its single side (the piece in its first place, or the deleted one there),
// else its partner's turned round, else its pose.
bool switchLine(const Scene::TrackJoint& joint, Vector3D* angles) {
    const TrackBranch* first = joint.branches.empty() ? nullptr : &joint.branches.front();
    if (first && first->track) return *angles = outwardOf(*first->track, first->end), true;
    if (first && first->was) return *angles = outwardOf(*first->was, first->end), true;
    Vector3D P;
    if (joint.partner && joint.partner->pose(&P, angles)) return angles->y += Pi, true;
    return joint.pose(&P, angles);
}

// A joint without a partner, other than `except`, whose end faces the new
// end in line.
Scene::TrackJoint* freeFacing(Scene::World* world, const Scene::TrackJoint* except, const Vector3D& position,
                              const Vector3D& outward) {
    for (const auto& entry : world->joints) {
        Scene::TrackJoint* j = entry.second;
        if (j && j != except && !j->partner && j->matches(position, outward, false)) return j;
    }
    return nullptr;
}

// A free end of existing track that has no joint at all cannot be found by
// autoConnect; when one meets the new joint, it gets a joint of its own (kept
// by the object that carries its piece) partnered with the new one. With
// `only`, that end (`onlyEnd`) is taken whatever its direction.
bool joinBareEnd(Scene::World* world, Scene::TrackJoint* joint, Scene::Track* own, Scene::Track* only = nullptr,
                 uint8_t onlyEnd = 0) {
    for (const auto& entry : world->tracks) {
        Scene::Track* other = entry.second;
        if (other == own || (only && other != only)) continue;
        auto* owner = dynamic_cast<Scene::TerrainObject*>(other->owner.get());
        if (!owner) continue;
        for (uint8_t end = 0; end < 2; ++end) {
            if ((only && end != onlyEnd) || (end ? other->endJoint : other->startJoint)) continue;
            if (!only && !joint->matches(endPosition(*other, end), outwardOf(*other, end), false)) continue;
            auto* bare = new Scene::TrackJoint(world->newJointId(), 0);
            bare->addBranch(other, end);
            world->addJoint(bare);
            owner->addJoint(bare);
            joint->link(bare);
            return true;
        }
    }
    return false;
}

// Whether an end coming in at a switch's joint lies in line with its leg
// straight on (the piece in its first place, or the course of the deleted
// one), so that it is the switch's single side. Where neither is known (the
// leg straight on deleted before the map was opened), within a leg's angle
// of the joint's pose.
bool singleSideInLine(const Scene::TrackJoint& joint, const Vector3D& outward) {
    if (joint.branches.empty()) return false;
    const TrackBranch& first = joint.branches.front();
    if (first.track) return inLine(outward, inward(*first.track, first.end));
    if (first.was) return inLine(outward, inward(*first.was, first.end));
    Vector3D P, A;
    return placeOf(joint, &P, &A) && degreesBetween(A + Vector3D(0, Pi, 0), outward) <= JoinLimitDegrees;
}

// A switch's joint without a partner at the end's place facing it, in line
// with the switch's leg straight on: the end is on the switch's single
// side, whose piece was deleted.
Scene::TrackJoint* bareSwitchAt(Scene::World* world, const Scene::TrackJoint* except, const Vector3D& position,
                                const Vector3D& outward) {
    for (const auto& entry : world->joints) {
        Scene::TrackJoint* j = entry.second;
        if (!j || j == except || j->partner || !Scene::isSwitchJoint(*j)) continue;
        if (sideOf(*j, position, outward) == Side::Facing && singleSideInLine(*j, outward)) return j;
    }
    return nullptr;
}

// Whether `laid` lies along the kept course of a deleted piece of the line
// that ended at the end `which` of `at`.
bool liesAlongDeleted(const Scene::World& world, const Scene::Track& laid, const Scene::Track* at, uint8_t which) {
    if (!at) return false;
    const Vector3D there = endPosition(*at, which);
    for (const auto& course : world.deletedCourses)
        if (course && ((endPosition(*course, 0) - there).length() <= Scene::AlongTolerance ||
                       (endPosition(*course, 1) - there).length() <= Scene::AlongTolerance) &&
            Scene::liesOverAPartOf(laid, *course))
            return true;
    return false;
}

// Whether a piece runs on straight from its end at a joint: its middle and
// far end lie within 0.15 m of the line out of the joint.
bool runsStraightOn(const Scene::Track& laid, uint8_t end, const Vector3D& position, const Vector3D& outward) {
    const Vector3D ahead = Vector3D(0, 0, 1) * Matrix4x4::rotation(outward);
    for (float t : {0.5f, end ? 0.0f : 1.0f}) {
        Vector3D p;
        laid.getPose(t, &p, nullptr);
        const Vector3D span = p - position;
        const float along = span.x * ahead.x + span.y * ahead.y + span.z * ahead.z;
        if ((span - ahead * along).length() > Scene::AlongTolerance) return false;
    }
    return true;
}

// Said of an end left free at the track `there` of a switch (`name`): a
// piece over that track from end to end, or over a part of it from the
// switch, takes its place when it is deleted.
String besideTrack(const Scene::Track& laid, const Scene::Track* there, const String& name, const String& end) {
    if (there && Scene::liesWhereItLay(laid, *there))
        return "The piece lies over the track at " + name + ": its " + end +
               " there is left free until that track is deleted; then the piece takes its place, with what stands "
               "on it.";
    if (there && Scene::liesOverAPartOf(laid, *there))
        return "The piece lies over a part of the track at " + name + ": its " + end +
               " there is left free until that track is deleted; then the piece takes its place there.";
    return "The piece lies beside the track at " + name + ", not over it: its " + end + " there is left free.";
}

// Said of an end left free at a switch's joint, the piece running from it
// away from the switch's legs, over or beside the track on its single side:
// which way it ran, and that it took no leg's place.
String awayFromTheLegs(const Scene::World& world, const Scene::Track& laid, uint8_t which,
                       const Scene::TrackJoint& legs, const String& end) {
    // Over that track where every point of the piece, 2 m apart, lies on
    // other track.
    bool over = true;
    const int steps = std::max(1, int(std::ceil(laid.length / 2.0f)));
    for (int k = 0; k <= steps && over; ++k) {
        Vector3D p;
        laid.getPose(float(k) / float(steps), &p, nullptr);
        bool on = false;
        for (const auto& entry : world.tracks)
            if (entry.second && entry.second != &laid && Scene::liesWithin(*entry.second, p, Scene::AlongTolerance)) {
                on = true;
                break;
            }
        over = on;
    }
    const Vector3D far = endPosition(laid, uint8_t(1 - which));
    String text = "The piece runs from " + switchName(legs) +
                  String::format(" away from its legs, towards %.1f, %.1f, ", far.x, far.z) +
                  (over ? "over" : "beside") + " the track on the switch's single side";
    std::vector<String> vacant;
    for (size_t k = 0; k < legs.branches.size(); ++k)
        if (legs.branches[k].vacant()) vacant.push_back(String::format("%u", unsigned(k)));
    if (!vacant.empty())
        text += ", not into the place of the deleted leg (state " + inWords(vacant, " or ") +
                "), which lies on the legs' side";
    return text + ": its " + end + " there is left free.";
}

// The place a new end takes in a switch's joint (SIZE_MAX: appended), or
// none, with the reason, when the switch has no place for it.
struct LegPlace {
    std::optional<size_t> place;
    String why;
};
LegPlace legPlace(const Scene::TrackJoint& joint, const Scene::Track& laid, bool straightOn, float degrees,
                  const String& end, const Vector3D& position, const Vector3D& outward) {
    const std::vector<TrackBranch>& places = joint.branches;
    const String name = switchName(joint);
    if (places.empty()) return {};
    // The place of a deleted leg that the piece lies along.
    for (size_t k = 0; k < places.size(); ++k)
        if (places[k].vacant() && places[k].was && Scene::liesOverAPartOf(laid, *places[k].was))
            return {k, String()};
    // Over a leg that is there, or a part of it from the switch: its place
    // once that leg is deleted.
    for (const TrackBranch& place : places)
        if (place.track && Scene::liesWhereItLay(laid, *place.track))
            return {std::nullopt, besideTrack(laid, place.track, name, end)};
    for (const TrackBranch& place : places)
        if (place.track && Scene::liesOverAPartOf(laid, *place.track))
            return {std::nullopt, besideTrack(laid, place.track, name, end)};
    const TrackBranch& first = places.front();
    if (straightOn) {
        // The first place is the leg straight on: when vacant; when a
        // diverging leg took it (maps saved by an earlier build), in front of
        // that leg. Beside the piece in it, the new piece is no leg.
        if (first.vacant() || !joint.matches(position, outward, true)) return {size_t(0), String()};
        return {std::nullopt, besideTrack(laid, first.track, name, end)};
    }
    if (degrees > JoinLimitDegrees)
        return {std::nullopt, String::format("The piece's %s meets ", end.c_str()) + name +
                                  String::format(" %.1f degrees off the switch's line, more than a switch's leg "
                                                 "turns off (%.0f degrees): it is left free.",
                                                 degrees, JoinLimitDegrees)};
    // A diverging leg: a vacant place after the first, whatever way the
    // deleted leg went there.
    for (size_t k = 1; k < places.size(); ++k)
        if (places[k].vacant()) return {k, String()};
    // A switch left with one place (maps saved by an earlier build) takes it
    // as its second, or in its first when that is vacant.
    if (places.size() == 1) return {first.vacant() ? size_t(0) : SIZE_MAX, String()};
    if (first.track && Scene::liesAlong(laid, *first.track)) return {std::nullopt, besideTrack(laid, first.track, name, end)};
    if (joint.hasVacancy())
        return {std::nullopt, "The piece does not lie where a leg of " + name + " lay: its " + end +
                                  " there is left free."};
    return {std::nullopt, "Every leg of " + name + " is laid: the piece's " + end + " there is left free."};
}

// Where a turnout that no junction throws leads: onto the piece in its
// selected place (named by its far end), or into a vacant place.
String leadsOnto(const Scene::TrackJoint& joint) {
    const TrackBranch* line = joint.selectedBranch();
    if (!line)
        return "into the place of a deleted track, kept vacant: a train stops there until track is laid again "
               "along where that track lay";
    return "onto " + trackTowards(*line->track, line->end);
}

// The direction out of a turnout along the track it leads onto (the piece
// in its selected place, or the deleted one there), else its pose.
bool lineDirection(const Scene::TrackJoint& joint, Vector3D* angles) {
    const TrackBranch* line = joint.selected < joint.branches.size() ? &joint.branches[joint.selected] : nullptr;
    const Scene::Track* piece = line ? (line->track ? line->track : line->was.get()) : nullptr;
    if (piece) return *angles = outwardOf(*piece, line->end), true;
    Vector3D at;
    return placeOf(joint, &at, angles);
}

// The piece a joint's selected place holds (null: none or vacant).
const Scene::Track* selectedPiece(const Scene::TrackJoint& joint) {
    const TrackBranch* line = joint.selectedBranch();
    return line ? line->track : nullptr;
}

// Why the line left the piece it led onto for the piece now in the
// selected place: that one stopped short.
String whyMoved(const Scene::TrackJoint& joint, const Scene::Track* before) {
    if (!before) return "it lies along the deleted track's way";
    for (const TrackBranch& b : joint.branches)
        if (b.track == before) return trackTowards(*before, b.end) + ", which it led onto, ends free";
    return "the track it led onto ends free";
}

// Why a piece laid at a turnout that leads into a vacant place did not take
// it, where it nearly lies along the deleted piece: how to lay it so that
// it does.
String whyNotThePlace(const Scene::TrackJoint& joint, const Scene::Track* laid) {
    const TrackBranch* line = joint.selected < joint.branches.size() ? &joint.branches[joint.selected] : nullptr;
    if (!laid || !line || !line->vacant() || !line->was) return String();
    const Scene::Track& was = *line->was;
    const Scene::AlongMiss miss = Scene::alongMiss(*laid, was);
    if (miss.along && miss.end >= 0)
        return String::format(" (this piece's %s runs %.1f degrees off the deleted track, more than %.1f: a piece "
                              "takes the place when it reaches from end to end of where that track lay, or runs in "
                              "line with it; join mode (G) lays a straight piece along it)",
                              endName(uint8_t(miss.end)), miss.angle * 180.0f / Pi,
                              Scene::InLineAngle * 180.0f / Pi);
    if (laid->length > was.length + Scene::AlongTolerance && Scene::alongMiss(was, *laid).along)
        return " (this piece runs on past where the deleted track ended: a piece takes the place when it ends "
               "there)";
    // Nearly along: how far it strays from where that track lay.
    float off = 0.0f;
    for (float t : {0.0f, 0.25f, 0.5f, 0.75f, 1.0f}) {
        Vector3D p;
        laid->getPose(t, &p, nullptr);
        off = std::max(off, was.distanceTo(p));
    }
    if (off < NearlyAlong)
        return String::format(" (this piece lies %.1f cm off where the deleted track lay, more than %.0f cm: lay a "
                              "piece from end to end of where that track lay, in join mode (G) pointed at its far "
                              "end, or in curve mode (C) where the line curves)",
                              off * 100.0f, Scene::AlongTolerance * 100.0f);
    return String();
}

// A turnout leads onto the piece laid in the deleted piece's place: again
// through to the track beyond, or up to the piece's free end.
String lineOntoIt(const Scene::TrackJoint& joint) {
    const TrackBranch* line = joint.selectedBranch();
    if (!line) return "the line leads onto it again.";
    const uint8_t far = uint8_t(1 - line->end);
    const Scene::TrackJoint* exit = far ? line->track->endJoint : line->track->startJoint;
    const Scene::TrackJoint* next = exit ? exit->partner : nullptr;
    if (next && (next->selectedBranch() || Scene::isSwitchJoint(*next))) return "the line leads onto it again.";
    const Vector3D at = endPosition(*line->track, far);
    return String::format("the line leads onto it as far as its free %s at %.1f, %.1f.", endName(far), at.x, at.z);
}

// Where a joint lies, for the user.
String jointPlace(const Scene::TrackJoint& joint) {
    Vector3D at;
    if (!switchPlace(joint, &at)) return "there";
    return String::format("at %.1f, %.1f", at.x, at.z);
}

}  // namespace

TrackEndJoin::TrackEndJoin(Scene::World* world_, Scene::TerrainObject* piece_, bool joinMode_)
    : world(world_), piece(piece_), joinMode(joinMode_) {}

TrackEndJoin::Meeting TrackEndJoin::meetingOf(const End& end) const {
    if (end.pointed && (endPosition(*end.pointed, end.pointedWhich) - end.position).length() <= MatchDistance)
        return {end.pointed, end.pointedWhich, true};
    Meeting m;
    float nearest = MatchDistance;
    for (const auto& entry : world->tracks) {
        Scene::Track* t = entry.second;
        if (t == end.track || t->owner.get() == piece) continue;
        for (uint8_t w = 0; w < 2; ++w) {
            const float d = (endPosition(*t, w) - end.position).length();
            if (d <= nearest) nearest = d, m = Meeting{t, w, false};
        }
    }
    return m;
}

TrackEndJoin::Notice TrackEndJoin::join(const End& end) {
    const Vector3D& P = end.position;
    const Vector3D& O = end.outward;
    const String name = endName(end.which);
    auto said = [](const String& text) {
        Notice notice;
        notice.text = text;
        return notice;
    };
    // A further place of a turnout: which way it leads is worded once every
    // end is joined.
    auto further = [&](Scene::TrackJoint& joint, const String& text, const String& subject, const String& tail) {
        Notice notice;
        notice.text = text;
        notice.line = &joint;
        notice.laid = end.track;
        notice.ledOnto = selectedPiece(joint);
        notice.subject = subject;
        notice.tail = tail;
        return notice;
    };
    // 1: a joint of this piece (an item's common start).
    for (Scene::TrackJoint* joint : made)
        if (joint->matches(P, O, true)) {
            joint->addBranch(end.track, end.which);
            return Notice();
        }

    std::vector<Scene::TrackJoint*> same;
    for (const auto& entry : world->joints) {
        Scene::TrackJoint* j = entry.second;
        if (j && std::find(made.begin(), made.end(), j) == made.end() && sideOf(*j, P, O) == Side::Same)
            same.push_back(j);
    }
    // 2: a switch's joint on its side.
    for (Scene::TrackJoint* joint : same) {
        if (!Scene::isSwitchJoint(*joint)) continue;
        const Scene::TrackJoint* facing = joint->partner ? joint->partner : freeFacing(world, joint, P, O);
        const bool straightOn =
            facing && facing->matches(P, O, false) && runsStraightOn(*end.track, end.which, P, O);
        Vector3D line;
        const float degrees = switchLine(*joint, &line) ? degreesBetween(O, line) : 0.0f;
        const LegPlace leg = legPlace(*joint, *end.track, straightOn, degrees, name, P, O);
        if (!leg.place) return said(leaveFree(end, leg.why));
        const size_t at_ = std::min(*leg.place, joint->branches.size());
        const bool vacant = at_ < joint->branches.size() && joint->branches[at_].vacant();
        String notice = "The piece is laid as " +
                        String(at_ == 0 ? "the leg straight on" : at_ == 1 ? "the diverging leg" : "a further leg") +
                        " of " + switchName(*joint) + String::format(" (state %u)", unsigned(at_));
        if (at_ != 0 && degrees > NoAngle)
            notice += String::format(", its %s %.1f degrees off the switch's line", name.c_str(), degrees);
        if (vacant) notice += ", in the place of the deleted leg";
        takePlace(end, *joint, *leg.place);
        return said(notice + ".");
    }
    // 3: the joint of a switch's single side: a switch selects its legs only.
    for (Scene::TrackJoint* joint : same)
        if (joint->partner && Scene::isSwitchJoint(*joint->partner)) {
            const Scene::Track* single = nullptr;
            for (const TrackBranch& b : joint->branches)
                if (b.track && (!single || Scene::liesWhereItLay(*end.track, *b.track))) single = b.track;
            const String name_ = switchName(*joint->partner);
            if (single && (Scene::liesWhereItLay(*end.track, *single) || Scene::liesOverAPartOf(*end.track, *single)))
                return said(leaveFree(end, besideTrack(*end.track, single, name_, name)));
            return said(leaveFree(end, awayFromTheLegs(*world, *end.track, end.which, *joint->partner, name)));
        }
    // 4: a deleted piece's vacant place (a joint without places keeps one
    // for its partner).
    for (Scene::TrackJoint* joint : same) {
        const bool inLineWithPartner = joint->partner && joint->partner->matches(P, O, false);
        if (joint->branches.empty() && inLineWithPartner) {
            takePlace(end, *joint, SIZE_MAX);
            return Notice();
        }
        for (size_t k = 0; k < joint->branches.size(); ++k) {
            const TrackBranch& b = joint->branches[k];
            if (!b.vacant() || !(b.was ? Scene::liesOverAPartOf(*end.track, *b.was) : inLineWithPartner)) continue;
            const Scene::Track* before = selectedPiece(*joint);
            const bool line = joint->selected == k;
            takePlace(end, *joint, k);
            if (!Scene::isTurnout(*joint)) return Notice();
            const String there = String::format("The piece's %s takes the place of the deleted track at ",
                                                name.c_str()) +
                                 bindableJointName(*joint);
            Notice notice = further(*joint, there + (line ? String(": ") : String(", which ")), String(), ".");
            notice.ledOnto = before;
            notice.tookLine = line;
            return notice;
        }
    }
    // 5: the pose of a joint on its side (a turnout's second place); 6: a
    // joint on its side across which the end runs on in line from the
    // partner.
    for (int inLine = 0; inLine < 2; ++inLine)
        for (Scene::TrackJoint* joint : same) {
            if (!joint->partner || (inLine ? !joint->partner->matches(P, O, false) : !joint->matches(P, O, true)))
                continue;
            const bool plain = !Scene::isTurnout(*joint);
            const String there = plain ? "the joint " + jointPlace(*joint) : bindableJointName(*joint);
            Notice notice =
                further(*joint,
                        String::format("The piece's %s takes a further place at ", name.c_str()) + there +
                            (plain ? ", which becomes a turnout that no junction throws" : " (no junction throws it)") +
                            ": ",
                        "it ", ".");
            takePlace(end, *joint, SIZE_MAX);
            return notice;
        }
    // 7: join mode pointed at a joint on its side.
    const Meeting met = meetingOf(end);
    if (joinMode && met.pointed) {
        Scene::TrackJoint* theirs = met.which ? met.track->endJoint : met.track->startJoint;
        Scene::TrackJoint* joint = nullptr;
        for (Scene::TrackJoint* j : same)
            if (j == theirs || (theirs && theirs->partner == j)) joint = j;
        Vector3D line;
        if (joint && joint->partner && lineDirection(*joint, &line)) {
            // Measured against the track the turnout leads onto.
            const float degrees = degreesBetween(O, line);
            if (degrees <= JoinLimitDegrees) {
                // Running on straighter from the partner than the piece in
                // the first place: in front, where a junction bound later
                // throws it at rest.
                const float mine = Scene::offLine(*joint, TrackBranch(end.track, 0, end.which));
                const float first =
                    joint->branches.empty() ? -1.0f : Scene::offLine(*joint, joint->branches.front());
                const bool straightOn = mine >= 0 && first >= 0 && mine + MatchAngle < first;
                const bool plain = !Scene::isTurnout(*joint);
                Notice notice = further(
                    *joint,
                    String::format("The piece's %s joins the track end it was pointed at", name.c_str()) +
                        (straightOn ? String(" as the way straight on")
                                    : String::format(", %.1f degrees off the track there", degrees)) +
                        (plain ? ": the joint there becomes a turnout that no junction throws, and "
                               : ": the turnout there (no junction throws it) "),
                    String(), straightOn ? "; bound to a junction, it leads onto this piece at rest." : ".");
                takePlace(end, *joint, straightOn ? 0 : SIZE_MAX);
                return notice;
            }
        }
    }
    return said(partnerOrFree(end, met));
}

std::vector<String> TrackEndJoin::finish(const std::vector<Notice>& notices) {
    // The joints the piece was laid at: its own and those across them.
    std::vector<uint32_t> at;
    for (const Scene::Track* t : piece->ownTracks)
        for (const Scene::TrackJoint* joint : {t->startJoint, t->endJoint})
            if (joint) {
                at.push_back(joint->id);
                if (joint->partner) at.push_back(joint->partner->id);
            }
    const std::vector<Scene::LineMove> moved = Scene::settleLines(*world, at);
    std::vector<String> texts;
    // Which way a turnout leads now, against where it led before.
    auto way = [&](const Scene::TrackJoint& joint, const Scene::Track* before, const Scene::Track* laid) {
        const Scene::Track* now = selectedPiece(joint);
        if (now == before) return "leads on as before, " + leadsOnto(joint) + whyNotThePlace(joint, laid);
        if (now && now == laid) return "leads onto this piece now: " + whyMoved(joint, before);
        return "now leads " + leadsOnto(joint) + ": " + whyMoved(joint, before);
    };
    for (const Notice& notice : notices) {
        if (!notice.line) {
            if (!notice.text.empty()) texts.push_back(notice.text);
            continue;
        }
        if (notice.tookLine && selectedPiece(*notice.line) == notice.laid) {
            texts.push_back(notice.text + lineOntoIt(*notice.line));
            continue;
        }
        texts.push_back(notice.text + notice.subject + way(*notice.line, notice.ledOnto, notice.laid) + notice.tail);
    }
    for (const Scene::LineMove& move : moved) {
        bool named = false;
        for (const Notice& notice : notices) named |= notice.line == move.joint;
        if (named) continue;
        texts.push_back("The line at " + bindableJointName(*move.joint) + " " + way(*move.joint, move.before, nullptr) +
                        ".");
    }
    return texts;
}

Scene::TrackJoint* TrackEndJoin::makeJoint(const End& end) {
    auto* joint = new Scene::TrackJoint(world->newJointId(), 0);
    joint->addBranch(end.track, end.which);
    world->addJoint(joint);
    piece->addJoint(joint);
    made.push_back(joint);
    return joint;
}

String TrackEndJoin::leaveFree(const End& end, const String& why) {
    makeJoint(end);
    return why;
}

void TrackEndJoin::takePlace(const End& end, Scene::TrackJoint& joint, size_t place) {
    const bool isSwitch = Scene::isSwitchJoint(joint);
    // A turnout made here is thrown by no junction: the joint leaves a
    // carrier that throws a switch.
    if (!isSwitch) Scene::leaveSwitchCarrier(joint, *piece);
    joint.takeBranch(end.track, end.which, place);
    if (isSwitch) {
        // The branch that the carrier's state selects, as a change of state
        // would select it.
        if (joint.branches.size() > joint.carrier->state) joint.selected = joint.carrier->state;
        Scene::settleOnPiece(joint, *piece);
    }
    if (!joint.partner) joint.autoConnect(world);
}

String TrackEndJoin::partnerOrFree(const End& end, const Meeting& met) {
    const Vector3D& P = end.position;
    const Vector3D& O = end.outward;
    const String name = endName(end.which);
    Scene::TrackJoint* joint = makeJoint(end);
    String notice;
    // 8: a free joint facing it in line.
    joint->autoConnect(world);
    // 9: a switch's joint without partner: the end is its single side.
    if (!joint->partner)
        if (Scene::TrackJoint* turnout = bareSwitchAt(world, joint, P, O)) joint->link(turnout);
    // 10: a track end without joint.
    if (!joint->partner) joinBareEnd(world, joint, end.track);

    Scene::TrackJoint* theirs = met.track ? (met.which ? met.track->endJoint : met.track->startJoint) : nullptr;
    const bool facing = met.track && std::cos(inward(*met.track, met.which).y - O.y) > 0.0f;
    const float degrees = !met.track ? 0.0f
                          : facing   ? degreesBetween(O, inward(*met.track, met.which))
                                     : degreesBetween(O, outwardOf(*met.track, met.which));
    // 11: join mode pointed at a free end facing it; in any mode, where the
    // piece lies along a deleted piece of the line that ended there (a
    // chord of a curve laid again with C, whose end turns a little off the
    // next chord).
    const bool whereItLay = met.pointed && liesAlongDeleted(*world, *end.track, met.track, met.which);
    if (!joint->partner && (joinMode || whereItLay) && met.pointed && facing && !(theirs && theirs->partner) &&
        degrees <= JoinLimitDegrees) {
        if (theirs)
            joint->link(theirs);
        else
            joinBareEnd(world, joint, end.track, met.track, met.which);
        if (joint->partner)
            notice = String::format("The piece's %s joins the track end it was pointed at, %.1f degrees off line: a "
                                    "train off that track runs onto this piece.",
                                    name.c_str(), degrees);
    }
    if (joint->partner && Scene::isSwitchJoint(*joint->partner)) {
        const String laid = "The piece is laid as the single side of " + switchName(*joint->partner) + ".";
        notice = notice.empty() ? laid : notice + " " + laid;
        Scene::settleOnPiece(*joint->partner, *piece);
    }
    if (joint->partner || !met.track) return notice;
    // 12: free. Where it lies on a track end, the user is told why.
    const String there = met.pointed ? "the track end it was pointed at" : "a track end";
    if (degrees > JoinLimitDegrees)
        return String::format("The piece's %s meets ", name.c_str()) + there +
               String::format(" %.1f degrees off line, more than join mode joins a piece at a track end (%.0f "
                              "degrees): it is left free.",
                              degrees, JoinLimitDegrees);
    if (theirs && theirs->partner && facing)
        return "The " + String(met.pointed ? "track end pointed at" : "track end there") +
               " is joined already: the piece's " + name + " there is left free.";
    if (!facing && theirs && !theirs->partner && degrees <= JoinLimitDegrees)
        return String::format("The piece's %s meets ", name.c_str()) + there +
               " running the same way, with no track across it: a joint there would lead nowhere, so it is left "
               "free.";
    if (!facing && joinMode && met.pointed)
        return String::format("The piece's %s meets ", name.c_str()) + there +
               " from beside it, where no joint can take it: it is left free.";
    if (!facing)
        return String::format("The piece's %s meets ", name.c_str()) + there +
               String::format(" %.1f degrees off line from beside it and is left free: join mode (G), pointed at "
                              "that end, lays a diverging piece there.",
                              degrees);
    return String::format("The piece's %s meets ", name.c_str()) + there +
           String::format(" %.1f degrees off line and is left free: join mode (G), pointed at both ends, joins them "
                          "at an angle.",
                          degrees);
}
