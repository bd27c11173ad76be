/*
 * Compares the line before and after an edit and words the differences. The constructor stores,
 * for each switch and turnout, ids and vacancy flags instead of pointers, because the edit may
 * delete the tracks and joints; it also stores the cuts that already exist. afterEdit looks the
 * joints up again by id, writes sentences for switches and turnouts first, and then reports the
 * remaining new cuts, leaving out vacant ones it has already described.
 */
#include "editor/LineChanges.h"

#include <algorithm>
#include <cmath>

#include "editor/SwitchName.h"
#include "foundation/Vector3D.h"
#include "scene/World.h"
#include "track/JoiningLimits.h"
#include "track/SwitchJoint.h"
#include "track/Track.h"
#include "track/TrackJoint.h"

namespace {

uint32_t selectedId(const Scene::TrackJoint& joint) {
    const TrackBranch* line = joint.selectedBranch();
    return line ? line->track->id : 0;
}

}  // namespace

LineChanges::LineChanges(const Scene::World* world) {
    if (!world) return;
    cuts = Scene::lineCuts(*world);
    for (const auto& entry : world->joints) {
        const Scene::TrackJoint* joint = entry.second;
        if (!joint) continue;
        Seen s;
        s.joint = joint->id;
        s.isSwitch = Scene::isSwitchJoint(*joint);
        s.turnout = Scene::isThrownByNothing(*joint);
        // Other joints need no record: a cut at one of them shows up when the two cut lists are
        // compared.
        if (!s.isSwitch && !s.turnout) continue;
        s.line = selectedId(*joint);
        for (const TrackBranch& b : joint->branches) {
            s.vacant.push_back(b.vacant());
            // Both lists run parallel to the joint's branches, so index k is the same state number
            // here and in afterEdit.
            s.pieces.push_back(b.track ? b.track->id : 0);
        }
        seen.push_back(s);
    }
}

String LineChanges::afterEdit(const Scene::World* world) const {
    if (!world) return String();
    String text;
    auto add = [&](const String& one) { text = text.empty() ? one : text + " " + one; };
    // The places whose vacant place a sentence above said.
    std::vector<Vector3D> vacantSaid;
    for (const Seen& s : seen) {
        const Scene::TrackJoint* joint = world->findJoint(s.joint);
        if (!joint || (!joint->hasPiece() && !Scene::switchLeftBare(*joint))) continue;
        Vector3D at;
        const bool known = switchPlace(*joint, &at);
        const String place = known ? String::format("%.1f, %.1f", at.x, at.z) : String("?");
        if (s.isSwitch && Scene::isSwitchJoint(*joint)) {
            for (size_t k = 0; k < joint->branches.size(); ++k) {
                const TrackBranch& b = joint->branches[k];
                // A piece laid over a part of the deleted leg took its place.
                const Scene::TrackJoint* far = b.track ? (b.end ? b.track->startJoint : b.track->endJoint) : nullptr;
                // All of this must hold: the place had a piece, another piece has it now, the old
                // one is gone from the world, and the new one's far end has no partner. If state 1
                // held piece 12 and now holds 15, the sentence appears only when 12 is no longer
                // found and 15 ends free.
                if (b.track && k < s.pieces.size() && s.pieces[k] != 0 && s.pieces[k] != b.track->id &&
                    !world->findTrack(s.pieces[k]) && !(far && far->partner))
                    add("The piece laid over a part of the deleted leg takes its place at the switch at " + place +
                        String::format(" (state %u): set to %u, it leads onto ", unsigned(k), unsigned(k)) +
                        trackTowards(*b.track, b.end) + ", which ends free.");
                // Only a place that became vacant through this edit is reported; one already
                // vacant before stays silent.
                if (!b.vacant() || (k < s.vacant.size() && s.vacant[k])) continue;
                if (known) vacantSaid.push_back(at);
                add("The switch at " + place +
                    String::format(" keeps the deleted leg's place (state %u), vacant: set to %u, it leads nowhere, "
                                   "and a train stops there until a leg is laid again along where that one lay.",
                                   unsigned(k), unsigned(k)));
            }
            continue;
        }
        if (!s.turnout) continue;
        const uint32_t now = selectedId(*joint);
        if (now == s.line) continue;
        // No selected piece but a partner on the other side means that the line runs into the
        // vacant place. Without a partner nothing is said here, and the comparison of cuts below
        // decides.
        if (now == 0 && joint->partner) {
            if (known) vacantSaid.push_back(at);
            add("The line is cut at " + place +
                ": the turnout there keeps the deleted track's place, vacant, and leads into it; a train stops there "
                "until track is laid again along where the deleted track lay (in one piece or more, from either "
                "end).");
        } else if (const TrackBranch* line = joint->selectedBranch())
            add("The line at " + (Scene::isTurnout(*joint) ? "the turnout at " : String("the joint at ")) + place +
                " now leads onto " + trackTowards(*line->track, line->end) + ".");
    }
    // Every other place where the line is cut now, that was not before.
    std::vector<Scene::LineCut> fresh;
    for (const Scene::LineCut& cut : Scene::newCuts(cuts, Scene::lineCuts(*world), false)) {
        // Distance is measured in x and z only, so height does not matter. A cut that is not
        // vacant is kept even at a place already named, since the sentences above speak of vacant
        // places.
        const bool said = cut.vacant() && std::any_of(vacantSaid.begin(), vacantSaid.end(), [&](const Vector3D& at) {
                              return std::hypot(at.x - cut.at.x, at.z - cut.at.z) <= Scene::MeetDistance;
                          });
        if (!said) fresh.push_back(cut);
    }
    if (!fresh.empty()) add("The line is cut " + Scene::describeCuts(fresh) + ": a train stops there.");
    return text;
}
