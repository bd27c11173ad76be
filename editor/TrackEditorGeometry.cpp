// The track tool's per-frame work: adjustments, the pick frame, the end
// frame of the current TrackMode, and the preview.
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string>

#include "editor/Editor.h"
#include "editor/TrackEditor.h"
#include "foundation/Matrix4x4.h"
#include "hud/HUDText.h"
#include "scene/TerrainSplineObject.h"
#include "scene/TerrainTile.h"
#include "scene/World.h"
#include "track/JoiningLimits.h"
#include "track/Track.h"
#include "track/TrackJoint.h"
#include "track/TrackPosition.h"

namespace {

const float Pi = 3.14159265358979f;

Vector3D rotated(const Vector3D& v, const Vector3D& angles) { return v * Matrix4x4::rotation(angles); }

// Angles closer than this count as equal when the slope is compared with
// the start pitch; otherwise rounding could hold the slope at the start
// pitch for ever.
const double PitchTolerance = 1e-6;

// A step that ends this close short of zero has reached it: steps of a
// tenth do not add up to zero exactly in floats, and the zero detent must
// not be skipped for it.
const float ZeroTolerance = 1e-4f;

// Whether a step from value to next, at a rate of that sign, reaches zero
// coming from the other side.
bool reachesZero(float rate, float value, float next) {
    return (rate > 0 && value < 0 && next >= -ZeroTolerance) || (rate < 0 && value > 0 && next <= ZeroTolerance);
}

}  // namespace

float TrackEditor::leadingNumber(const String& text) {
    const char* s = text.c_str();
    size_t i = 0;
    while (s[i] == ' ' || s[i] == '\t') ++i;
    const size_t begin = i;
    if (s[i] == '+' || s[i] == '-') ++i;
    size_t digits = 0;
    while (std::isdigit((unsigned char)s[i])) ++i, ++digits;
    if (s[i] == '.') {
        ++i;
        while (std::isdigit((unsigned char)s[i])) ++i, ++digits;
    }
    if (digits == 0) return 0.0f;
    if (s[i] == 'e' || s[i] == 'E') {
        size_t j = i + 1;
        if (s[j] == '+' || s[j] == '-') ++j;
        if (std::isdigit((unsigned char)s[j])) {
            while (std::isdigit((unsigned char)s[j])) ++j;
            i = j;
        }
    }
    const double value = std::strtod(std::string(s + begin, i - begin).c_str(), nullptr);
    return std::isfinite(value) && std::fabs(value) <= 3.4e38 ? float(value) : 0.0f;
}

void TrackEditor::update(float dt) {
    if (!hudRoot) return;
    try {
        hudRoot->getControl<Scene::HUDText>("addtrk_len");
        hudRoot->getControl<Scene::HUDText>("addtrk_cur");
        hudRoot->getControl<Scene::HUDText>("addtrk_hgt");
        hudRoot->getControl<Scene::HUDText>("addtrk_dir");
        hudRoot->getControl<Scene::HUDText>("addtrk_slp");
    } catch (int) {
        return;
    }
    if (mode != 3 || !selectedItem) return;
    Scene::World* w = world();
    if (!w) return;
    Vector3D point(0, 0, 0), angles(0, 0, 0);
    Scene::TerrainTile* tile = nullptr;
    TrackPosition onTrack;
    if (!w->pick(&point, &angles, &tile, &onTrack)) return;
    step(dt, point, angles, tile, onTrack);
}

bool TrackEditor::step(float dt, const Vector3D& point, const Vector3D& angles, Scene::TerrainTile* tile,
                       const TrackPosition& onTrack) {
    Scene::HUDText* length = field("addtrk_len");
    Scene::HUDText* curve = field("addtrk_cur");
    Scene::HUDText* height = field("addtrk_hgt");
    Scene::HUDText* direction = field("addtrk_dir");
    Scene::HUDText* slope = field("addtrk_slp");
    if (!length || !curve || !height || !direction || !slope) return false;

    if (detentTimer > 0) {
        detentTimer -= dt;
        if (detentTimer < 0) detentTimer = 0;
    }
    offset.x += dt * offsetRate.x;
    offset.z += dt * offsetRate.z;
    adjust.y += dt * adjustRate.y;
    adjust.z += dt * adjustRate.z;
    adjustSlopeAndHeight(dt, slope, height);

    Vector3D framePosition, frameAngles;
    PointedEnd pointed;
    pickFrame(point, angles, onTrack, &framePosition, &frameAngles, &pointed);
    (trackMode == ModeNone ? startPointed : endPointed) = pointed;
    frameAngles.z = 0;
    if (noSlope) startFrame.angles.x = 0;
    verticalRadius = 0;

    uint8_t type = Scene::Track::Blend;
    float run = 0;
    modeStep(framePosition, frameAngles, length, curve, &type, &run);

    // Completion: the start pitch over the run, then the vertical bend of the
    // slope field. A dynamic piece without a length keeps its end frame
    // whole: the bend would turn that end again in every frame.
    const bool endKept = trackMode == ModeDynamic && leadingNumber(length->value) <= 0;
    const float startPitch = startFrame.angles.x;
    endFrame.position.y += std::sin(-startPitch) * run;
    const float slopeValue = leadingNumber(slope->value);
    if (slopeValue != 0 && !endKept) {
        const float a = std::atan2(-slopeValue, 1000.0f);
        const float radius = -run / std::sin(a);
        endFrame.position.y -= (1 - std::cos(a)) * radius;
        endFrame.angles.x += a;
        verticalRadius = radius;
    }

    if (Scene::TerrainSplineObject* object = previewObject()) {
        object->setFrames(type, startFrame, endFrame);
        object->verticalCurveRadius = verticalRadius;
        object->rebuild();
    } else if (tile && mesh) {
        preview = tile->createSplineObject(0, mesh, type, &startFrame, &endFrame);
        if (Scene::TerrainSplineObject* made = previewObject()) {
            // The sub-mesh state first: the rebuild sets the draw mode of the copies.
            made->meshState = meshState;
            made->verticalCurveRadius = verticalRadius;
            made->rebuild();
        }
    }

    if (Scene::TerrainSplineObject* object = previewObject()) {
        Vector3D endPosition, endAngles;
        object->getPose(1.0f, &endPosition, &endAngles);
        height->value = String::format("%.4f", endPosition.y);
        direction->value = String::format("%.4f", endAngles.y);
    }
    return true;
}

void TrackEditor::adjustSlopeAndHeight(float dt, Scene::HUDText* slope, Scene::HUDText* height) {
    if (adjustState != AdjustHeight && detentTimer == 0 && adjustRate.x != 0) {
        const float rate = adjustRate.x;
        const float s = adjust.x;
        const double pitch = startFrame.angles.x;
        double before = pitch - std::atan2(double(s), 1000.0);
        double after = pitch - std::atan2(double(s) + dt * rate, 1000.0);
        if (std::fabs(before) <= PitchTolerance) before = 0;
        if (std::fabs(after) <= PitchTolerance) after = 0;
        if ((before > 0 && after <= 0) || (before < 0 && after >= 0)) {
            adjust.x = float(1000.0 * std::tan(pitch));
            detentTimer = DetentTime;
        } else {
            adjustState = AdjustSlope;
            const float next = s + dt * rate;
            if (reachesZero(rate, s, next)) {
                adjust.x = 0;
                detentTimer = DetentTime;
                adjustState = AdjustIdle;
            } else {
                adjust.x = next;
            }
        }
        slope->value = String::format("%.2f", adjust.x);
    }
    if (adjustState != AdjustSlope && detentTimer == 0 && offsetRate.y != 0) {
        const float rate = offsetRate.y;
        const float h = offset.y;
        adjustState = AdjustHeight;
        const float next = h + dt * rate;
        if (reachesZero(rate, h, next)) {
            offset.y = 0;
            detentTimer = DetentTime;
            adjustState = AdjustIdle;
        } else {
            offset.y = next;
        }
        height->value = String::format("%.2f", offset.y);
    }
}

void TrackEditor::pickFrame(const Vector3D& point, const Vector3D& angles, const TrackPosition& onTrack,
                            Vector3D* position, Vector3D* frameAngles, PointedEnd* pointed) const {
    *position = point;
    *frameAngles = angles;
    *pointed = PointedEnd();
    Scene::Track* piece = onTrack.track;

    // The track end pointed at: an end of the piece under the pointer within
    // its margin; else the nearest free track end within reach of the point
    // (another piece that the pick finds under the pointer, or the ground,
    // does not hide a free end beside it).
    Scene::Track* endPiece = nullptr;
    uint8_t endWhich = 0;
    if (piece) {
        const float length = piece->length;
        const float margin = length >= 5 ? 2.5f : length / 2;
        const float d = onTrack.distance;
        if (d < margin)
            endPiece = piece, endWhich = 0;
        else if (d > length - margin)
            endPiece = piece, endWhich = 1;
    }
    // Where the pointer is: on the piece under it, or on the ground.
    Vector3D at = point;
    if (piece) onTrack.getPose(&at, nullptr, true);
    uint8_t freeWhich = 0;
    // A piece's end pointed at a free end that faces away from its start
    // would share that end's joint with nothing across it: a free end
    // within reach that faces the piece is taken instead (else the end
    // stays where pointed, and the lay says why it is left free).
    if (endPiece && trackMode != ModeNone && !facesStart(*endPiece, endWhich))
        if (Scene::Track* free = freeEndNear(at, &freeWhich))
            if (facesStart(*free, freeWhich)) endPiece = free, endWhich = freeWhich;
    if (!endPiece)
        if (Scene::Track* free = freeEndNear(at, &freeWhich)) endPiece = free, endWhich = freeWhich;
    if (endPiece && endWhich == 0) {
        endPiece->getPose(0.0f, position, frameAngles);
        frameAngles->x = -frameAngles->x;
        if (trackMode == ModeNone) frameAngles->y += Pi;
        *pointed = PointedEnd{endPiece->id, 0};
    } else if (endPiece) {
        endPiece->getPose(1.0f, position, frameAngles);
        if (trackMode != ModeNone) frameAngles->y += Pi;
        *pointed = PointedEnd{endPiece->id, 1};
    } else if (piece) {
        onTrack.getPose(position, frameAngles, true);
    } else {
        return;
    }

    // Let the chosen end of the item land on the frame.
    const size_t segments = selectedItem ? selectedItem->segments.size() : 0;
    if (attachIndex >= 2 * segments) return;
    const TrackSegmentDef& segment = selectedItem->segments[attachIndex / 2];
    const float p = frameAngles->x, h = frameAngles->y, r = frameAngles->z;
    if (attachIndex % 2 == 0) {
        *position -= rotated(segment.startPosition, Vector3D(p, h, r));
        frameAngles->x -= segment.startAngles.x;
        frameAngles->y -= segment.startAngles.y;
    } else {
        *position -= rotated(segment.endPosition, Vector3D(p, h - Pi, r));
        frameAngles->x -= segment.endAngles.x;
        frameAngles->y -= segment.endAngles.y + Pi;
    }
}

bool TrackEditor::facesStart(const Scene::Track& t, uint8_t which) const {
    const Scene::TrackJoint* joint = which ? t.endJoint : t.startJoint;
    if (joint && joint->partner) return true;
    Vector3D at, angles;
    t.getPose(float(which), &at, &angles);
    if (!which) angles.y += Pi;
    const Vector3D toStart = startFrame.position - at;
    return std::sin(angles.y) * toStart.x + std::cos(angles.y) * toStart.z > 0.0f;
}

Scene::Track* TrackEditor::freeEndNear(const Vector3D& point, uint8_t* which) const {
    Scene::World* w = world();
    if (!w) return nullptr;
    // The nearest end, and the nearest that faces the piece's start: that
    // one wins for the end of a piece being laid.
    Scene::Track* found[2] = {nullptr, nullptr};
    uint8_t ends[2] = {0, 0};
    float nearest[2] = {Scene::EndReach, Scene::EndReach};
    for (const auto& entry : w->tracks) {
        Scene::Track* t = entry.second;
        if (!t) continue;
        for (uint8_t end = 0; end < 2; ++end) {
            const Scene::TrackJoint* joint = end ? t->endJoint : t->startJoint;
            if (joint && joint->partner) continue;
            const Vector3D& at = end ? t->end.position : t->start.position;
            // The end the piece being laid starts at.
            if (trackMode != ModeNone && (at - startFrame.position).length() <= Scene::MeetDistance) continue;
            const float dx = at.x - point.x, dz = at.z - point.z;
            const float d = std::sqrt(dx * dx + dz * dz);
            if (d > nearest[1]) continue;  // nearest[0] <= nearest[1]: no nearer end of either kind
            const int facing = trackMode == ModeNone || facesStart(*t, end) ? 1 : 0;
            for (int k = 0; k <= facing; ++k)
                if (d <= nearest[k]) nearest[k] = d, found[k] = t, ends[k] = end;
        }
    }
    const int k = found[1] ? 1 : 0;
    *which = ends[k];
    return found[k];
}

void TrackEditor::modeStep(const Vector3D& position, const Vector3D& angles, Scene::HUDText* length,
                           Scene::HUDText* curve, uint8_t* type, float* run) {
    const float s = adjust.x;
    const Vector3D turn(s, adjust.y, adjust.z);
    *type = Scene::Track::Blend;
    *run = 0;
    switch (trackMode) {
    case ModeNone:
        startFrame.angles = angles + turn;
        startFrame.position = position + rotated(offset, startFrame.angles);
        endFrame.position =
            startFrame.position + rotated(Vector3D(0, 0, selectedItem->valueAsFloat()), startFrame.angles);
        endFrame.angles = startFrame.angles;
        break;
    case ModeAuto:
        endFrame.position = position + offset;
        endFrame.angles = angles + turn;
        *type = Scene::Track::Auto;
        length->value = String();
        curve->value = String();
        break;
    case ModeDynamic: {
        const float pieceLength = leadingNumber(length->value);
        const float theta = leadingNumber(curve->value) * Pi / 180.0f;
        const Vector3D& start = startFrame.position;
        const float H = startFrame.angles.y;
        if (pieceLength <= 0) break;
        if (theta != 0) {
            const float radius = pieceLength / std::sin(theta);
            const float forward = radius * std::sin(theta);
            const float lateral = radius - radius * std::cos(theta);
            endFrame.position = Vector3D(start.x + lateral * std::cos(H) + forward * std::sin(H), start.y,
                                         start.z - lateral * std::sin(H) + forward * std::cos(H));
            endFrame.angles = Vector3D(startFrame.angles.x, H + theta, startFrame.angles.z);
            *type = Scene::Track::Curve;
            *run = std::fabs(radius * theta);
        } else {
            endFrame.position = Vector3D(start.x + pieceLength * std::sin(H), start.y,
                                         start.z + pieceLength * std::cos(H));
            endFrame.angles = startFrame.angles;
            *run = pieceLength;
        }
        break;
    }
    case ModeStraight: {
        const Vector3D& start = startFrame.position;
        const float H = startFrame.angles.y;
        const float l = (position - start).length();
        endFrame.position = Vector3D(start.x + l * std::sin(H), start.y, start.z + l * std::cos(H));
        endFrame.angles = startFrame.angles;
        *run = l;
        length->value = String::format("%.2f", l);
        curve->value = "0.00";
        break;
    }
    case ModeCurve: {
        const Vector3D& start = startFrame.position;
        const float P = startFrame.angles.x, H = startFrame.angles.y, roll = startFrame.angles.z;
        const Vector3D p = position + rotated(offset, angles);
        const Vector3D local = rotated(p - start, Vector3D(-P, -H, -roll));
        const float a = std::atan2(local.x, local.z);
        endFrame.position = p;
        endFrame.angles = Vector3D(P, H + 2 * a, roll);
        const float forward = (p.x - start.x) * std::sin(H) + (p.z - start.z) * std::cos(H);
        // Straight ahead the arc becomes the chord (the limit of f / sin 2a x 2a).
        const float sine = std::sin(2 * a);
        const float arc = std::fabs(sine) > 1e-6f ? std::fabs(forward / sine * 2 * a) : std::fabs(forward);
        if (s != 0) {
            const float b = std::atan2(s, 1000.0f);
            offset.y = -(1 - std::cos(b)) * arc / std::sin(b);
        }
        endFrame.position += rotated(Vector3D(0, offset.y, 0), startFrame.angles);
        endFrame.angles.x += s;
        *type = Scene::Track::Curve;
        length->value = String::format("%.2f", arc);
        curve->value = String::format("%.2f", a * 360.0f / Pi);
        break;
    }
    case ModeSBend:
        endFrame.position = position + offset;
        endFrame.angles = Vector3D(startFrame.angles.x + s, startFrame.angles.y, startFrame.angles.z);
        *type = Scene::Track::SBend;
        break;
    case ModeJoin:
        endFrame.position = position;
        endFrame.angles = startFrame.angles;
        *type = Scene::Track::StraightChord;
        break;
    default: break;
    }
}
