#pragma once
// "Sample Line" of the sample in the working folder with pieces around some
// of its switches deleted and laid again in the route editor as a user does
// it: each deleted with Objects > Edit object and laid again with the track
// tool from the track before it to the track after it (the leg straight on
// and the single side in straight mode, S; the diverging leg in join mode,
// G), the map saved.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "editor/EditorInputControl.h"
#include "fixtures/EditorHands.h"
#include "fixtures/LinesideHands.h"
#include "fixtures/TrackHands.h"
#include "platform/window/MessageBox.h"
#include "tools/sample/SamplePlan.h"
#include "track/TerrainTrackObject.h"
#include "track/TrackObjectKind.h"
#include "traffic/Signal.h"
#include "traffic/TrackCursor.h"

namespace relaid {

// Map > Save: "" when it said nothing of a failure, else what it said.
inline std::string savedWithoutAWord(fixtures::EditorHands& hands) {
    const std::string saving = hands.save();
    return saving.find("Cannot") != std::string::npos || !Platform::shownMessages().empty() ? "saving: " + saving : "";
}

// The editor on the sample's "Sample Line" (message boxes recorded), the
// steps done with a user's hands, the map saved without a word. "" when
// done, else what went wrong.
inline std::string onSampleLine(const std::function<std::string(fixtures::EditorHands&)>& steps) {
    Platform::setMessageBoxMode(Platform::MessageBoxMode::Record);
    fixtures::EditorHands hands;
    hands.startGame();
    hands.openMap("sample", "Sample Line.map");
    std::string why = steps(hands);
    if (why.empty()) why = savedWithoutAWord(hands);
    hands.endGame();
    return why;
}

// The pieces of one switch (by name: "X1B", "YW1") deleted in one order and
// laid again in another.
struct Relay {
    const char* switchName;
    std::vector<fixtures::SwitchPiece> deleted, laid;
    // The axle counters that stood on the deleted pieces put back on the
    // pieces laid again, as "Putting back signals, block joints and markers"
    // says.
    bool counters = false;
};

// A block joint that stood on a piece: the piece's ends, where along it the
// joint stood and the boundary it counted.
struct StoodOn {
    Vector3D start, end;
    float distance;
    TrafficControl::TrackCursor cursor;
};

// "" when done, else what went wrong.
inline std::string relay(const std::vector<Relay>& relays) {
    const sample::LinePlan plan = sample::samplePlan();
    Platform::setMessageBoxMode(Platform::MessageBoxMode::Record);
    fixtures::EditorHands hands;
    hands.startGame();
    std::string why;
    const std::string opened = hands.openMap("sample", "Sample Line.map");
    if (opened.find("Cannot") != std::string::npos) why = "opening: " + opened;
    for (const Relay& r : relays) {
        if (!why.empty()) break;
        const sample::SwitchPlan* at = nullptr;
        for (const sample::SwitchPlan& s : plan.switches)
            if (s.name == r.switchName) at = &s;
        std::vector<StoodOn> counters;
        if (at && r.counters)
            for (fixtures::SwitchPiece which : r.deleted) {
                const Scene::Track* piece = fixtures::switchPiece(
                    fixtures::switchJointAt(hands.world(), plan.rowPoint(at->row, at->s)), which);
                for (const Scene::ObjectHandle& h : piece ? piece->objects : std::vector<Scene::ObjectHandle>())
                    if (auto* o = dynamic_cast<Scene::TerrainTrackObject*>(h.get()))
                        if (o->kind == Scene::TrackObjectKinds::BlockJoint)
                            counters.push_back({piece->start.position, piece->end.position, o->trackPosition.distance,
                                                o->controlCursor});
            }
        why = at ? fixtures::relaySwitchPieces(hands, plan.rowPoint(at->row, at->s), r.deleted, r.laid,
                                               EditorTrackStraight)
                 : "no such switch";
        for (const StoodOn& c : counters) {
            if (!why.empty()) break;
            Scene::Track* laid = nullptr;
            for (const auto& entry : hands.world().tracks)
                if ((entry.second->start.position - c.start).length() < 0.05f &&
                    (entry.second->end.position - c.end).length() < 0.05f)
                    laid = entry.second;
            why = laid ? fixtures::putBackCounter(hands, laid, c.distance, c.cursor)
                       : "no piece laid where the counter stood";
        }
        if (!why.empty()) why = std::string(r.switchName) + ": " + why;
    }
    if (why.empty()) why = savedWithoutAWord(hands);
    hands.endGame();
    return why;
}

// A siding laid in curve mode (C) from the far end of the piece on the
// single side of a switch (by name), the map saved. "" when done, else what
// went wrong.
inline std::string sidingBeyondTheSingleSide(const char* switchName) {
    const sample::LinePlan plan = sample::samplePlan();
    const sample::SwitchPlan* at = nullptr;
    for (const sample::SwitchPlan& s : plan.switches)
        if (s.name == switchName) at = &s;
    if (!at) return "no such switch";
    return onSampleLine([&](fixtures::EditorHands& hands) -> std::string {
        Scene::TrackJoint* turnout = fixtures::switchJointAt(hands.world(), plan.rowPoint(at->row, at->s));
        Scene::Track* single = fixtures::switchPiece(turnout, fixtures::SingleSide);
        if (!single) return "no single side";
        if (!fixtures::laySiding(hands, fixtures::End{single, uint8_t(turnout->partner->branches[0].end ? 0 : 1)}))
            return "no siding laid";
        return "";
    });
}

// The legs straight on of the switches, each deleted and laid again.
inline std::string relayLegs(std::initializer_list<const char*> switches) {
    std::vector<Relay> relays;
    for (const char* name : switches) relays.push_back({name, {fixtures::StraightLeg}, {fixtures::StraightLeg}});
    return relay(relays);
}

// The piece of a map from (x0, z0) to (x1, z1) on the ground plan, or null.
inline Scene::Track* pieceBetween(Scene::World& world, float x0, float z0, float x1, float z1) {
    auto at = [](const Vector3D& p, float x, float z) { return std::hypot(p.x - x, p.z - z) < 0.3f; };
    for (const auto& entry : world.tracks)
        if (at(entry.second->start.position, x0, z0) && at(entry.second->end.position, x1, z1)) return entry.second;
    return nullptr;
}

// On track A: a piece laid in join mode (G) from the ground at (410, 725)
// to the start of the plain piece from (402, 700) to (402, 750), that piece
// deleted and the map saved, a piece laid in its place (S from the track
// before it to the track after it), the map saved. "" when done, else what
// went wrong.
inline std::string strayBesideARelaidPiece() {
    return onSampleLine([](fixtures::EditorHands& hands) -> std::string {
        Scene::Track* piece = pieceBetween(hands.world(), 402, 700, 402, 750);
        if (!piece) return "no plain piece at (402, 700)";
        const fixtures::End before = fixtures::endAt(hands.world(), piece->start.position, piece);
        const fixtures::End after = fixtures::endAt(hands.world(), piece->end.position, piece);
        if (!before.track || !after.track) return "the plain piece at (402, 700) has a free end";
        if (!fixtures::layBetween(hands, Vector3D(410, 0, 725), fixtures::End{piece, 0}.inward(1.5f), 0.0f,
                                  {EditorTrackJoin}))
            return "no stray piece laid";
        if (!fixtures::deletePiece(hands, piece)) return "the piece cannot be selected";
        const std::string saving = savedWithoutAWord(hands);
        if (!saving.empty()) return saving;
        if (!fixtures::lay(hands, before, after, {EditorTrackStraight})) return "nothing laid again";
        return "";
    });
}

// A signal post or block joint that stood on a piece: where along it, its
// sideways offset and heading, and what it was bound to.
struct Lineside {
    bool post = false;
    float distance = 0, sideways = 0, heading = 0;
    std::string signal;
    TrafficControl::TrackCursor cursor;
};
inline std::vector<Lineside> linesideOn(const Scene::Track* piece) {
    std::vector<Lineside> found;
    for (const Scene::ObjectHandle& h : piece->objects)
        if (auto* o = dynamic_cast<Scene::TerrainTrackObject*>(h.get())) {
            Lineside l;
            l.post = o->kind == Scene::TrackObjectKinds::Signal;
            if (!l.post && o->kind != Scene::TrackObjectKinds::BlockJoint) continue;
            l.distance = o->trackPosition.distance;
            l.sideways = o->offsetPosition.x;
            l.heading = o->offsetRotation.y;
            if (o->signal) l.signal = o->signal->name.c_str();
            l.cursor = o->controlCursor;
            found.push_back(l);
        }
    return found;
}
// Puts them back on a piece laid again the way the old one ran, by the
// README's steps: a post with its signal, sideways offset and heading typed
// in; an axle counter bound on the panel. "" when done, else what went
// wrong.
inline std::string putBack(fixtures::EditorHands& hands, Scene::Track* piece, const std::vector<Lineside>& stood) {
    for (const Lineside& l : stood) {
        if (!l.post) {
            const std::string why = fixtures::putBackCounter(hands, piece, l.distance, l.cursor);
            if (!why.empty()) return why;
            continue;
        }
        Vector3D at;
        piece->getPoseAtDistance(l.distance, &at, nullptr);
        const std::string sideways = std::to_string(l.sideways), heading = std::to_string(l.heading);
        if (!fixtures::addObject(hands, "Signal post", at, {{"signal", l.signal.c_str()}}, sideways.c_str(),
                                 heading.c_str()))
            return "no post placed for " + l.signal;
    }
    return "";
}

// Beside X1B: a siding laid in curve mode (C) from the end of the piece from
// (398, 500) to (398, 505), which meets the switch's single side there, that
// piece deleted and the map saved, then laid again (S from the track before
// it into the single side) with the signal post and block joint that stood
// on it put back, the map saved. "" when done, else what went wrong.
inline std::string sidingBesideARelaidPiece() {
    return onSampleLine([](fixtures::EditorHands& hands) -> std::string {
        Scene::Track* piece = pieceBetween(hands.world(), 398, 500, 398, 505);
        Scene::Track* single = pieceBetween(hands.world(), 398, 505, 398, 510);
        if (!piece || !single) return "no piece at (398, 500)";
        const fixtures::End before = fixtures::endAt(hands.world(), piece->start.position, piece);
        if (!before.track) return "the piece at (398, 500) has a free end";
        const std::vector<Lineside> stood = linesideOn(piece);
        if (!fixtures::lay(hands, fixtures::End{piece, 1}, Vector3D(393, 0, 525), 20.0f, {EditorTrackCurve}))
            return "no siding laid";
        if (!fixtures::deletePiece(hands, piece)) return "the piece cannot be selected";
        const std::string saving = savedWithoutAWord(hands);
        if (!saving.empty()) return saving;
        Scene::Track* laid = fixtures::lay(hands, before, fixtures::End{single, 0}, {EditorTrackStraight});
        if (!laid) return "nothing laid again";
        return putBack(hands, laid, stood);
    });
}

}  // namespace relaid
