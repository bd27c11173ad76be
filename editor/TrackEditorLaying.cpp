// The track tool's left click: the previewed piece becomes track of the
// route, with its pick boxes, one track per segment and the joints at the
// new ends.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "editor/Editor.h"
#include "editor/SwitchName.h"
#include "editor/TrackEditor.h"
#include "foundation/Matrix4x4.h"
#include "foundation/PickBox.h"
#include "hud/HUDText.h"
#include "scene/TerrainSingleObject.h"
#include "scene/TerrainSplineObject.h"
#include "scene/TerrainTile.h"
#include "scene/World.h"
#include "track/SwitchJoint.h"
#include "track/TrackSegment.h"
#include "track/Track.h"
#include "track/TrackJoint.h"

namespace {

const float Pi = 3.14159265358979f;
// Shorter pieces are not laid (metres).
const float MinimumLength = 0.1f;
// Ends this close meet (metres), in line within this angle (radians).
const float MatchDistance = 0.1f;
const float MatchAngle = 0.015f;
// The cosine of the widest angle between a switch's legs.
const float MaxLegTurn = 0.94f;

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

// The direction into a piece from its end.
Vector3D inward(const Scene::Track& track, uint8_t end) {
    Vector3D angles;
    track.getPose(float(end), nullptr, &angles);
    if (end) angles.y += Pi;
    return angles;
}

Vector3D endPosition(const Scene::Track& track, uint8_t end) {
    Vector3D p;
    track.getPose(float(end), &p, nullptr);
    return p;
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
            const Vector3D position = end ? other->end.position : other->start.position;
            const Vector3D outward = end ? other->end.angles : other->start.angles + Vector3D(0, Pi, 0);
            if (!only && !joint->matches(position, outward, false)) continue;
            auto* bare = new Scene::TrackJoint(world->newJointId(), joint->id);
            bare->addBranch(other, end);
            bare->partner = joint;
            joint->partnerId = bare->id;
            joint->partner = bare;
            world->addJoint(bare);
            owner->addJoint(bare);
            return true;
        }
    }
    return false;
}

// Where a joint lies and which way it points: its pose, or, for a switch's
// joint whose places are all vacant, its partner's turned round.
bool placeOf(const Scene::TrackJoint& joint, Vector3D* position, Vector3D* angles) {
    if (joint.pose(position, angles)) return true;
    if (!joint.partner || !joint.partner->pose(position, angles)) return false;
    angles->y += Pi;
    return true;
}

// Whether a joint lies at the end's position (0.1 m) with its branches on
// the same side of the meeting point as the new piece: outward headings
// within a quarter turn of each other.
bool onSameSide(const Scene::TrackJoint& joint, const Vector3D& position, const Vector3D& outward) {
    Vector3D P, A;
    if (!placeOf(joint, &P, &A) || (position - P).length() > MatchDistance) return false;
    return std::cos(A.y - outward.y) > 0.0f;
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

// The existing joint that a new end joins as a further branch, or null: one
// at the end's place on its side that is a switch's, has the end's pose,
// keeps the place of a deleted piece, or whose partner (or, without one, a
// free joint) faces the end in line, which is where a switch's leg was laid
// again.
Scene::TrackJoint* branchJointAt(Scene::World* world, const std::vector<Scene::TrackJoint*>& made,
                                 const Vector3D& position, const Vector3D& outward) {
    for (const auto& entry : world->joints) {
        Scene::TrackJoint* j = entry.second;
        if (!j || std::find(made.begin(), made.end(), j) != made.end()) continue;
        if (!onSameSide(*j, position, outward)) continue;
        if (j->matches(position, outward, true) || j->hasVacancy() || Scene::isSwitchJoint(*j)) return j;
        if (j->partner ? j->partner->matches(position, outward, false)
                       : freeFacing(world, j, position, outward) != nullptr)
            return j;
    }
    return nullptr;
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
    return placeOf(joint, &P, &A) && std::cos(A.y + Pi - outward.y) > MaxLegTurn;
}

// A switch's joint without a partner at the end's place on the other side,
// in line with the switch's leg straight on: the end is on the switch's
// single side, whose piece was deleted.
Scene::TrackJoint* bareSwitchAt(Scene::World* world, const Scene::TrackJoint* except, const Vector3D& position,
                                const Vector3D& outward) {
    for (const auto& entry : world->joints) {
        Scene::TrackJoint* j = entry.second;
        if (!j || j == except || j->partner || !Scene::isSwitchJoint(*j)) continue;
        Vector3D P, A;
        if (placeOf(*j, &P, &A) && (position - P).length() <= MatchDistance && std::cos(A.y - outward.y) < 0.0f &&
            singleSideInLine(*j, outward))
            return j;
    }
    return nullptr;
}

// Whether the shorter of two pieces that meet at a joint lies along the
// longer (its ends and middle within 0.15 m of the longer's course).
bool liesAlong(const Scene::Track& a, const Scene::Track& b) {
    const Scene::Track& shorter = a.length <= b.length ? a : b;
    const Scene::Track& longer = a.length <= b.length ? b : a;
    for (float t : {0.0f, 0.25f, 0.5f, 0.75f, 1.0f}) {
        Vector3D p;
        shorter.getPose(t, &p, nullptr);
        if (longer.distanceTo(p) > 0.15f) return false;
    }
    return true;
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
        if ((span - ahead * along).length() > 0.15f) return false;
    }
    return true;
}

// The place a new end takes in a switch's joint (SIZE_MAX: appended), or
// none when the switch has no place for it.
std::optional<size_t> legPlace(const Scene::TrackJoint& joint, const Scene::Track& laid, bool straightOn,
                                  const Vector3D& position, const Vector3D& outward) {
    const std::vector<TrackBranch>& places = joint.branches;
    if (places.empty()) return std::nullopt;
    // The place of a deleted leg that the piece lies along.
    for (size_t k = 0; k < places.size(); ++k)
        if (places[k].vacant() && places[k].was && liesAlong(laid, *places[k].was)) return k;
    if (straightOn) {
        // The first place is the leg straight on: when vacant; when a
        // diverging leg took it (maps saved by an earlier build), in front of
        // that leg. Beside the piece in it, the new piece is no leg.
        if (places[0].vacant()) return size_t(0);
        if (!joint.matches(position, outward, true)) return size_t(0);
        return std::nullopt;
    }
    // A diverging leg: a vacant place after the first, whatever way the
    // deleted leg went there.
    for (size_t k = 1; k < places.size(); ++k)
        if (places[k].vacant()) return k;
    // A switch left with one place (maps saved by an earlier build) takes it
    // as its second, or in its first when that is vacant.
    if (places.size() == 1) return places[0].vacant() ? size_t(0) : SIZE_MAX;
    return std::nullopt;
}

// The joint of this piece that an end joins, an existing joint it becomes a
// branch of, or a new one (partnered with a free facing joint of the existing
// track when there is one). What the user should be told, or "".
String joinEnd(Scene::World* world, Scene::TerrainObject* piece, std::vector<Scene::TrackJoint*>& made,
               Scene::Track* track, uint8_t end, const Vector3D& position, const Vector3D& outward) {
    for (Scene::TrackJoint* joint : made) {
        if (joint->matches(position, outward, true)) {
            joint->addBranch(track, end);
            return String();
        }
    }
    String notice;
    if (Scene::TrackJoint* joint = branchJointAt(world, made, position, outward)) {
        const Scene::TrackJoint* facing = joint->partner ? joint->partner : freeFacing(world, joint, position, outward);
        const bool straightOn = facing && facing->matches(position, outward, false);
        const bool isSwitch = Scene::isSwitchJoint(*joint);
        // Over a switch's single side the piece stays free: a switch selects
        // its legs only.
        const bool singleSide = !isSwitch && joint->partner && Scene::isSwitchJoint(*joint->partner);
        std::optional<size_t> place;
        if (isSwitch)
            place = legPlace(*joint, *track, straightOn && runsStraightOn(*track, end, position, outward),
                                position, outward);
        else if (singleSide)
            place = std::nullopt;
        else if (joint->hasVacancy())
            place = size_t(std::find_if(joint->branches.begin(), joint->branches.end(),
                                        [](const TrackBranch& b) { return b.vacant(); }) -
                           joint->branches.begin());
        else
            place = straightOn && !joint->matches(position, outward, true) ? 0 : SIZE_MAX;
        const Scene::TrackJoint* turnout = isSwitch ? joint : singleSide ? joint->partner : nullptr;
        if (place) {
            // A turnout made here is thrown by no junction: the joint leaves a
            // carrier that throws a switch.
            if (!isSwitch) Scene::leaveSwitchCarrier(*joint, *piece);
            joint->takeBranch(track, end, *place);
            if (isSwitch) {
                // The branch that the carrier's state selects, as a change of
                // state would select it.
                if (joint->branches.size() > joint->carrier->state) joint->selected = joint->carrier->state;
                const size_t at = std::min(*place, joint->branches.size() - 1);
                notice = "The piece is laid as " +
                         String(at == 0 ? "the leg straight on" : at == 1 ? "the diverging leg" : "a further leg") +
                         " of " + switchName(*joint) + String::format(" (state %u).", unsigned(at));
                Scene::settleOnPiece(*joint, *piece);
            }
            if (!joint->partner) joint->autoConnect(world);
            return notice;
        }
        const TrackBranch* first = joint->branches.empty() ? nullptr : &joint->branches.front();
        if (singleSide || (straightOn && first && first->track && liesAlong(*track, *first->track)))
            notice = "The piece lies beside the track at " + switchName(*turnout) +
                     ": its end there is left free, and joins the switch when that track is deleted.";
        else if (joint->hasVacancy())
            notice = "The piece does not lie where a leg of " + switchName(*turnout) +
                     " lay: its end there is left free.";
        else
            notice = "Every leg of " + switchName(*turnout) + " is laid: the piece's end there is left free.";
    }
    auto* joint = new Scene::TrackJoint(world->newJointId(), 0);
    joint->addBranch(track, end);
    joint->autoConnect(world);
    world->addJoint(joint);
    piece->addJoint(joint);
    made.push_back(joint);
    if (!joint->partner) {
        if (Scene::TrackJoint* turnout = bareSwitchAt(world, joint, position, outward))
            joint->link(turnout);
        else
            joinBareEnd(world, joint, track);
    }
    if (joint->partner && Scene::isSwitchJoint(*joint->partner)) {
        const String laid = "The piece is laid as the single side of " + switchName(*joint->partner) + ".";
        notice = notice.empty() ? laid : notice + " " + laid;
        Scene::settleOnPiece(*joint->partner, *piece);
    }
    return notice;
}

// The new end nearest to a track end the user pointed at, when it is left
// free there and the user was not told of it yet (`told`): join mode joins
// the two, also at an angle; in the other modes, and where the end pointed
// at is joined already or out of reach, the user is told why the end is
// free. What the user should be told, or "".
String meetPointedEnd(Scene::World* world, const TrackEditor::PointedEnd& pointed, bool joinMode,
                      Scene::TerrainObject* piece, const std::vector<Scene::Track*>& laid,
                      const std::set<std::pair<Scene::Track*, uint8_t>>& told) {
    auto found = world->tracks.find(pointed.track);
    if (pointed.track == 0 || found == world->tracks.end()) return String();
    Scene::Track* other = found->second;
    if (std::find(laid.begin(), laid.end(), other) != laid.end()) return String();
    const Vector3D there = endPosition(*other, pointed.which);
    Scene::Track* track = nullptr;
    uint8_t end = 0;
    float apart = 0;
    for (Scene::Track* t : laid)
        for (uint8_t e = 0; e < 2; ++e) {
            const float d = (endPosition(*t, e) - there).length();
            if (!track || d < apart) track = t, end = e, apart = d;
        }
    if (!track || told.count({track, end})) return String();
    Scene::TrackJoint* ours = end ? track->endJoint : track->startJoint;
    Scene::TrackJoint* theirs = pointed.which ? other->endJoint : other->startJoint;
    // Joined: as a branch of a joint there, or to a partner.
    if (!ours || ours->partner || ours->branches.size() > 1 || (theirs && ours == theirs)) return String();
    if (apart > MatchDistance)
        return String::format("The piece ends %.1f m from the track end it was pointed at: its end there is left "
                              "free.",
                              apart);
    Vector3D outward;
    track->getPose(float(end), nullptr, &outward);
    if (!end) outward.y += Pi;
    const Vector3D into = inward(*other, pointed.which);
    // An end on the same side lies along the piece pointed at.
    if (std::cos(into.y - outward.y) <= 0.0f) return String();
    if (theirs && theirs->partner)
        return "The track end pointed at is joined already: the piece's end there is left free.";
    const float angle = degreesBetween(outward, into);
    if (!joinMode)
        return String::format("The piece's end meets the track end it was pointed at %.1f degrees off line and is "
                              "left free: join mode (G), pointed at both ends, joins them at an angle.",
                              angle);
    if (theirs)
        ours->link(theirs);
    else if (!joinBareEnd(world, ours, track, other, pointed.which))
        return String();
    if (theirs && Scene::isSwitchJoint(*theirs)) Scene::settleOnPiece(*theirs, *piece);
    return String::format("The piece's end joins the track end it was pointed at, %.1f degrees off line.", angle);
}

}  // namespace

void TrackEditor::onMouseDown(const ScreenPoint&, uint16_t button, bool, bool, uint8_t) {
    if (mode != 3 || button != 1 || !selectedItem) return;
    layPiece();
}

bool TrackEditor::layPiece() {
    Scene::World* w = world();
    Scene::TerrainSplineObject* shown = previewObject();
    // Without a preview there is no tile to lay on and no end frame.
    if (!w || !selectedItem || !shown) return false;

    // A piece without length would only clutter the joint it starts at.
    if (trackMode != ModeNone) {
        Vector3D from, to;
        shown->getPose(0.0f, &from, nullptr);
        shown->getPose(1.0f, &to, nullptr);
        if ((to - from).length() < MinimumLength) {
            if (editor) editor->showMessage("The piece has no length: nothing is laid. Move the pointer away from its start.");
            return false;
        }
    }

    const TrackFrame S = startFrame;
    const Matrix4x4 R = Matrix4x4::rotation(S.angles);
    Scene::TerrainObject* piece = shown;
    if (trackMode == ModeNone) {
        const uint32_t id = w->newObjectId();
        Scene::ObjectHandle made =
            shown->tile->createSingleObject(id, selectedItem->id, &S.position, &S.angles, &S.extra);
        auto* single = dynamic_cast<Scene::TerrainSingleObject*>(made.get());
        if (!single) {
            std::printf("Cannot place the track piece: its mesh cannot be loaded\n");
            std::fflush(stdout);
            return false;
        }
        single->meshState = meshState;
        shown->destroy();
        preview.reset();
        shown = nullptr;
        piece = single;
    }
    markEdited();

    for (const PickBox& box : selectedItem->boxes) {
        PickBox placed;
        placed.position = box.position * R + S.position;
        placed.angles = box.angles + S.angles;
        piece->pickBoxes.push_back(placed);
    }

    uint8_t modeType = Scene::Track::Blend;
    switch (trackMode) {
    case ModeAuto: modeType = Scene::Track::Auto; break;
    case ModeDynamic: {
        Scene::HUDText* curve = field("addtrk_cur");
        modeType = curve && leadingNumber(curve->value) != 0 ? Scene::Track::Curve : Scene::Track::Blend;
        break;
    }
    case ModeCurve: modeType = Scene::Track::Curve; break;
    case ModeSBend: modeType = Scene::Track::SBend; break;
    default: break;
    }

    const Scene::ObjectHandle owner = piece->handle();
    std::vector<Scene::TrackJoint*> made;
    std::vector<String> notices;
    std::vector<Scene::Track*> laid;
    std::set<std::pair<Scene::Track*, uint8_t>> told;  // ends the user was told of
    for (const TrackSegmentDef& segment : selectedItem->segments) {
        if (segment.attachOnly) continue;
        TrackFrame start, end;
        uint8_t type;
        if (trackMode == ModeNone) {
            start.position = segment.startPosition * R + S.position;
            start.angles = segment.startAngles + S.angles;
            end.position = segment.endPosition * R + S.position;
            end.angles = segment.endAngles + S.angles;
            type = segment.trackType;
        } else {
            shown->getPose(0.0f, &start.position, &start.angles);
            shown->getPose(1.0f, &end.position, &end.angles);
            const float x = segment.startPosition.x, y = segment.startPosition.y;
            for (TrackFrame* frame : {&start, &end}) {
                const float g = frame->angles.y;
                frame->position += Vector3D(x * std::cos(g), y, -x * std::sin(g));
            }
            type = modeType;
        }
        auto* track = new Scene::Track(&owner, type, &start, &end, w->newTrackId());
        track->verticalCurveRadius = verticalRadius;
        track->rebuild();
        w->addTrack(track);
        piece->addTrack(track);
        for (uint8_t which = 0; which < 2; ++which) {
            const String notice = which ? joinEnd(w, piece, made, track, 1, end.position, end.angles)
                                        : joinEnd(w, piece, made, track, 0, start.position,
                                                  start.angles + Vector3D(0, Pi, 0));
            if (notice.empty()) continue;
            notices.push_back(notice);
            told.insert({track, which});
        }
        laid.push_back(track);
    }
    for (const PointedEnd& pointed : {startPointed, trackMode == ModeNone ? PointedEnd() : endPointed}) {
        const String notice = meetPointedEnd(w, pointed, trackMode == ModeJoin, piece, laid, told);
        if (!notice.empty()) notices.push_back(notice);
    }
    // One message for the piece: the terminal and the message line say all.
    if (!notices.empty() && editor) {
        String text;
        for (const String& notice : notices) text = text.empty() ? notice : text + " " + notice;
        editor->showMessage(text);
    }

    preview.reset();
    trackMode = ModeNone;
    endPointed = PointedEnd();
    clearAdjustments();
    Scene::HUDText* slope = field("addtrk_slp");
    if (slope) slope->value = String();
    return true;
}
