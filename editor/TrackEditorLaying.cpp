// The track tool's left click: the previewed piece becomes track of the
// route, with its pick boxes, one track per segment and the joints at the
// new ends.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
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

namespace {

const float Pi = 3.14159265358979f;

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
const Scene::TerrainObject* carrierOf(const Scene::World* world, const Scene::TrackJoint* joint) {
    for (const Scene::TerrainTile* tile : world->tiles)
        for (const Scene::TerrainObject* object : tile->objects)
            if (std::find(object->ownJoints.begin(), object->ownJoints.end(), joint) != object->ownJoints.end())
                return object;
    return nullptr;
}

// Whether a joint's pose lies at the end's position (0.1 m) with its
// branches on the same side of the meeting point as the new piece: outward
// headings within a quarter turn of each other.
bool onSameSide(const Scene::TrackJoint& joint, const Vector3D& position, const Vector3D& outward) {
    Vector3D P, A;
    if (!joint.pose(&P, &A) || (position - P).length() > 0.1f) return false;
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
// at the end's place on its side that has the end's pose, keeps the place of
// a deleted piece, or whose partner (or, without one, a free joint) faces
// the end in line, which is where a switch's leg was laid again.
Scene::TrackJoint* branchJointAt(Scene::World* world, const std::vector<Scene::TrackJoint*>& made,
                                 const Vector3D& position, const Vector3D& outward) {
    for (const auto& entry : world->joints) {
        Scene::TrackJoint* j = entry.second;
        if (!j || std::find(made.begin(), made.end(), j) != made.end()) continue;
        if (!onSameSide(*j, position, outward)) continue;
        if (j->matches(position, outward, true) || j->hasVacancy()) return j;
        if (j->partner ? j->partner->matches(position, outward, false)
                       : freeFacing(world, j, position, outward) != nullptr)
            return j;
    }
    return nullptr;
}

// The joint of this piece that an end joins, an existing joint it becomes a
// branch of, or a new one (partnered with a free facing joint of the existing
// track when there is one).
void joinEnd(Scene::World* world, Scene::TerrainObject* piece, std::vector<Scene::TrackJoint*>& made,
             Scene::Track* track, uint8_t end, const Vector3D& position, const Vector3D& outward) {
    for (Scene::TrackJoint* joint : made) {
        if (joint->matches(position, outward, true)) {
            joint->addBranch(track, end);
            return;
        }
    }
    if (Scene::TrackJoint* joint = branchJointAt(world, made, position, outward)) {
        // A leg in line with the partner goes first where the first branch
        // is not: a switch's first place is straight on.
        const Scene::TrackJoint* facing = joint->partner ? joint->partner : freeFacing(world, joint, position, outward);
        const bool straightOn = facing && facing->matches(position, outward, false);
        joint->takeBranch(track, end, straightOn && !joint->matches(position, outward, true) ? 0 : SIZE_MAX);
        // The branch that the carrier's state selects, as a change of state
        // would select it.
        if (const Scene::TerrainObject* carrier = carrierOf(world, joint))
            if (joint->branches.size() > carrier->state) joint->selected = carrier->state;
        if (!joint->partner) joint->autoConnect(world);
        return;
    }
    auto* joint = new Scene::TrackJoint(world->newJointId(), 0);
    joint->addBranch(track, end);
    joint->autoConnect(world);
    world->addJoint(joint);
    piece->addJoint(joint);
    made.push_back(joint);
    if (!joint->partner) joinBareEnd(world, joint, track);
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
        joinEnd(w, piece, made, track, 0, start.position, start.angles + Vector3D(0, Pi, 0));
        joinEnd(w, piece, made, track, 1, end.position, end.angles);
    }

    preview.reset();
    trackMode = ModeNone;
    clearAdjustments();
    Scene::HUDText* slope = field("addtrk_slp");
    if (slope) slope->value = String();
    return true;
}
