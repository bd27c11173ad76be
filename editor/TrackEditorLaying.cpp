// The track tool's left click: the previewed piece becomes track of the
// route, with its pick boxes, one track per segment and the joints at the
// new ends.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <utility>
#include <vector>

#include "editor/Editor.h"
#include "editor/TrackEditor.h"
#include "editor/TrackEndJoin.h"
#include "foundation/Matrix4x4.h"
#include "foundation/PickBox.h"
#include "hud/HUDText.h"
#include "scene/TerrainSingleObject.h"
#include "scene/TerrainSplineObject.h"
#include "scene/TerrainTile.h"
#include "scene/World.h"
#include "track/JoiningLimits.h"
#include "track/LineCuts.h"
#include "track/TrackSegment.h"
#include "track/Track.h"
#include "track/TrackJoint.h"

namespace {

const float Pi = 3.14159265358979f;
// Shorter pieces are not laid (metres).
const float MinimumLength = 0.1f;
// A pointed track end this close to a new end is where it lies (metres).
const float MatchDistance = Scene::MeetDistance;
// The course of a piece leaves its ends within this of their headings
// (radians).
const float CourseTolerance = 0.2f;

// Whether a piece's course runs the way its ends point: near each end the
// track moves along the heading it has there. A curve whose end point lies
// behind its start would run the other way.
bool courseFitsEnds(const Scene::Track& track) {
    for (float t : {0.0f, 1.0f}) {
        const float u = t == 0.0f ? 0.01f : 0.99f;
        Vector3D at, near, angles;
        track.getPose(t, &at, &angles);
        track.getPose(u, &near, nullptr);
        Vector3D motion = t == 0.0f ? near - at : at - near;
        motion.y = 0;
        if (motion.length() < 1e-5f) continue;
        const float heading = std::atan2(motion.x, motion.z);
        if (std::fabs(Scene::wrapAngle(heading - angles.y)) > CourseTolerance) return false;
    }
    return true;
}

// The frames of one segment of the item and its track type.
struct SegmentFrames {
    TrackFrame start, end;
    uint8_t type = Scene::Track::Blend;
};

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

    // The frames of the tracks, one per segment: checked before anything is
    // made.
    const TrackFrame S = startFrame;
    const Matrix4x4 R = Matrix4x4::rotation(S.angles);
    std::vector<SegmentFrames> frames;
    for (const TrackSegmentDef& segment : selectedItem->segments) {
        if (segment.attachOnly) continue;
        SegmentFrames f;
        if (trackMode == ModeNone) {
            f.start.position = segment.startPosition * R + S.position;
            f.start.angles = segment.startAngles + S.angles;
            f.end.position = segment.endPosition * R + S.position;
            f.end.angles = segment.endAngles + S.angles;
            f.type = segment.trackType;
        } else {
            shown->getPose(0.0f, &f.start.position, &f.start.angles);
            shown->getPose(1.0f, &f.end.position, &f.end.angles);
            const float x = segment.startPosition.x, y = segment.startPosition.y;
            for (TrackFrame* frame : {&f.start, &f.end}) {
                const float g = frame->angles.y;
                frame->position += Vector3D(x * std::cos(g), y, -x * std::sin(g));
            }
            f.type = modeType;
        }
        // A piece whose course runs against the headings of its ends would
        // lead trains the other way than it is drawn and joined.
        Scene::Track probe(nullptr, f.type, &f.start, &f.end, 0);
        probe.verticalCurveRadius = verticalRadius;
        probe.rebuild();
        if (!courseFitsEnds(probe)) {
            if (editor)
                editor->showMessage("The piece is not laid: its course runs the other way from the heading of its "
                                    "ends (its end point lies behind its start). Point ahead of the start.");
            return false;
        }
        frames.push_back(f);
    }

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

    // The new end each track end pointed at lies on: the nearest one.
    std::vector<TrackEndJoin::End> ends;
    for (const SegmentFrames& f : frames) {
        TrackEndJoin::End start, end;
        start.which = 0;
        start.position = f.start.position;
        start.outward = f.start.angles + Vector3D(0, Pi, 0);
        end.which = 1;
        end.position = f.end.position;
        end.outward = f.end.angles;
        ends.push_back(start);
        ends.push_back(end);
    }
    std::vector<String> notices;
    // New ends short of a track end pointed at: said when they stay free.
    std::vector<std::pair<size_t, float>> shortOfPointed;
    for (const PointedEnd& pointed : {startPointed, trackMode == ModeNone ? PointedEnd() : endPointed}) {
        auto found = w->tracks.find(pointed.track);
        if (pointed.track == 0 || found == w->tracks.end() || ends.empty()) continue;
        Vector3D there;
        found->second->getPose(float(pointed.which), &there, nullptr);
        TrackEndJoin::End* nearest = nullptr;
        for (TrackEndJoin::End& e : ends)
            if (!nearest || (e.position - there).length() < (nearest->position - there).length()) nearest = &e;
        const float apart = (nearest->position - there).length();
        if (apart <= MatchDistance) {
            nearest->pointed = found->second;
            nearest->pointedWhich = pointed.which;
        } else if (apart <= Scene::EndReach) {
            // Farther, the piece ran elsewhere (straight mode keeps the
            // start's heading): its own words say where.
            shortOfPointed.push_back({size_t(nearest - ends.data()), apart});
        }
    }

    // Where the line stops short before the piece is laid: what the piece
    // leaves is said.
    const std::vector<Scene::LineCut> cutsBefore = Scene::lineCuts(*w);
    const Scene::ObjectHandle owner = piece->handle();
    TrackEndJoin joining(w, piece, trackMode == ModeJoin);
    std::vector<TrackEndJoin::Notice> joined;
    for (size_t k = 0; k < frames.size(); ++k) {
        const SegmentFrames& f = frames[k];
        auto* track = new Scene::Track(&owner, f.type, &f.start, &f.end, w->newTrackId());
        track->verticalCurveRadius = verticalRadius;
        track->rebuild();
        w->addTrack(track);
        piece->addTrack(track);
        for (TrackEndJoin::End* e : {&ends[2 * k], &ends[2 * k + 1]}) {
            e->track = track;
            joined.push_back(joining.join(*e));
        }
    }
    for (const String& notice : joining.finish(joined)) notices.push_back(notice);
    for (const auto& entry : shortOfPointed) {
        const TrackEndJoin::End& e = ends[entry.first];
        const Scene::TrackJoint* joint = e.which ? e.track->endJoint : e.track->startJoint;
        if (joint && (joint->partner || joint->branches.size() > 1)) continue;
        notices.push_back(String::format("The piece ends %.1f m from the track end it was pointed at: its %s there "
                                         "is left free.",
                                         entry.second, e.which ? "end" : "start"));
    }
    Scene::forgetMendedCourses(*w);
    const String cuts = Scene::freeEndsSaid(Scene::newCuts(cutsBefore, Scene::lineCuts(*w), true));
    if (!cuts.empty()) notices.push_back(cuts);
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
