// The track tool's left click: the previewed piece becomes track of the
// route, with its pick boxes, one track per segment and the joints at the
// new ends.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <vector>

#include "editor/Editor.h"
#include "editor/TrackEditor.h"
#include "foundation/Matrix4x4.h"
#include "foundation/PickBox.h"
#include "hud/HUDText.h"
#include "scene/TerrainSingleObject.h"
#include "scene/TerrainSplineObject.h"
#include "scene/TerrainTile.h"
#include "scene/World.h"
#include "track/Track.h"
#include "track/TrackJoint.h"
#include "traffic/SceneLink.h"

namespace {

const float Pi = 3.14159265358979f;
// Shorter pieces are not laid (metres).
const float MinimumLength = 0.1f;
// The cosine of the widest angle between a switch's legs.
const float MaxLegTurn = 0.94f;

// A free end of existing track that has no joint at all cannot be found by
// autoConnect; when one meets the new joint, it gets a joint of its own (kept
// by the object that carries its piece) partnered with the new one.
void joinBareEnd(Scene::World* world, Scene::TrackJoint* joint, Scene::Track* own) {
    for (const auto& entry : world->tracks) {
        Scene::Track* other = entry.second;
        if (other == own) continue;
        auto* owner = dynamic_cast<Scene::TerrainObject*>(other->owner.get());
        if (!owner) continue;
        for (uint8_t end = 0; end < 2; ++end) {
            if (end ? other->endJoint : other->startJoint) continue;
            const Vector3D position = end ? other->end.position : other->start.position;
            const Vector3D outward = end ? other->end.angles : other->start.angles + Vector3D(0, Pi, 0);
            if (!joint->matches(position, outward, false)) continue;
            auto* bare = new Scene::TrackJoint(world->newJointId(), joint->id);
            bare->addBranch(other, end);
            bare->partner = joint;
            joint->partnerId = bare->id;
            joint->partner = bare;
            world->addJoint(bare);
            owner->addJoint(bare);
            return;
        }
    }
}

// The object that carries a joint, or null.
Scene::TerrainObject* carrierOf(const Scene::World* world, const Scene::TrackJoint* joint) {
    for (const Scene::TerrainTile* tile : world->tiles)
        for (Scene::TerrainObject* object : tile->objects)
            if (std::find(object->ownJoints.begin(), object->ownJoints.end(), joint) != object->ownJoints.end())
                return object;
    return nullptr;
}

// Whether the object's state selects among a joint's places.
bool isSwitch(const Scene::TerrainObject* carrier) { return carrier && carrier->drivesSwitches(); }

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
    if (!placeOf(joint, &P, &A) || (position - P).length() > 0.1f) return false;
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
        if (j->matches(position, outward, true) || j->hasVacancy() || isSwitch(carrierOf(world, j))) return j;
        if (j->partner ? j->partner->matches(position, outward, false)
                       : freeFacing(world, j, position, outward) != nullptr)
            return j;
    }
    return nullptr;
}

// A switch's joint without a partner at the end's place on the other side,
// facing the end within a diverging leg's angle (20 degrees): the end is on
// the switch's single side, whose piece was deleted. (The joint's pose may
// come from a diverging leg, so it need not face the end in line.)
Scene::TrackJoint* bareSwitchAt(Scene::World* world, const Scene::TrackJoint* except, const Vector3D& position,
                                const Vector3D& outward) {
    for (const auto& entry : world->joints) {
        Scene::TrackJoint* j = entry.second;
        if (!j || j == except || j->partner) continue;
        Vector3D P, A;
        if (placeOf(*j, &P, &A) && (position - P).length() <= 0.1f && std::cos(A.y + Pi - outward.y) > MaxLegTurn &&
            isSwitch(carrierOf(world, j)))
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
// none when the piece does not lie where one of its legs can.
std::optional<size_t> switchPlace(const Scene::TrackJoint& joint, const Scene::Track& laid, bool straightOn,
                                  const Vector3D& position, const Vector3D& outward) {
    const std::vector<TrackBranch>& places = joint.branches;
    // The place of a deleted leg that the piece lies along.
    for (size_t k = 0; k < places.size(); ++k)
        if (places[k].vacant() && places[k].was && liesAlong(laid, *places[k].was)) return k;
    if (straightOn) {
        // The first place is the leg straight on: when vacant, unless its
        // leg went another way; when a diverging leg took it (maps saved by
        // an earlier build), in front of that leg. Beside the piece in it,
        // the new piece is no leg.
        if (places[0].vacant()) return places[0].was ? std::nullopt : std::optional<size_t>(0);
        if (!joint.matches(position, outward, true)) return size_t(0);
        return std::nullopt;
    }
    for (size_t k = 1; k < places.size(); ++k)
        if (places[k].vacant() && !places[k].was) return k;
    // A switch that lost its diverging leg's place (maps saved by an earlier
    // build) takes it as its second.
    if (places.size() == 1 && !places[0].vacant()) return SIZE_MAX;
    return std::nullopt;
}

// A switch's name for the user.
String switchName(const Scene::TerrainObject* carrier, const Vector3D& at) {
    if (carrier && carrier->junction) return "switch " + SceneLink::junctionName(*carrier->junction);
    return String::format("the switch at %.1f, %.1f", at.x, at.z);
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
        Scene::TerrainObject* carrier = carrierOf(world, joint);
        std::optional<size_t> place;
        const bool beside = straightOn && !joint->branches.empty() && !joint->branches[0].vacant() &&
                            joint->matches(position, outward, true);
        if (isSwitch(carrier))
            place = switchPlace(*joint, *track, straightOn && runsStraightOn(*track, end, position, outward),
                                position, outward);
        else if (joint->hasVacancy())
            place = size_t(std::find_if(joint->branches.begin(), joint->branches.end(),
                                        [](const TrackBranch& b) { return b.vacant(); }) -
                           joint->branches.begin());
        else
            place = straightOn && !joint->matches(position, outward, true) ? 0 : SIZE_MAX;
        if (place) {
            joint->takeBranch(track, end, *place);
            if (isSwitch(carrier)) {
                // The branch that the carrier's state selects, as a change of
                // state would select it.
                if (joint->branches.size() > carrier->state) joint->selected = carrier->state;
                const size_t at = std::min(*place, joint->branches.size() - 1);
                notice = "The piece is laid as " +
                         String(at == 0 ? "the leg straight on" : at == 1 ? "the diverging leg" : "a further leg") +
                         " of " + switchName(carrier, position) + String::format(" (state %u).", unsigned(at));
            }
            if (!joint->partner) joint->autoConnect(world);
            return notice;
        }
        notice = beside ? "The piece lies beside the track at " + switchName(carrier, position) +
                              ": its end there is left free, and joins the switch when that track is deleted."
                        : "The piece does not lie where a leg of " + switchName(carrier, position) +
                              " lay: its end there is left free.";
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
    return notice;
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
        for (const String& notice : {joinEnd(w, piece, made, track, 0, start.position, start.angles + Vector3D(0, Pi, 0)),
                                     joinEnd(w, piece, made, track, 1, end.position, end.angles)})
            if (!notice.empty() && editor) editor->showMessage(notice);
    }

    preview.reset();
    trackMode = ModeNone;
    clearAdjustments();
    Scene::HUDText* slope = field("addtrk_slp");
    if (slope) slope->value = String();
    return true;
}
