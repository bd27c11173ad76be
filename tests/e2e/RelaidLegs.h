#pragma once
// "Sample Line" of the sample in the working folder with pieces around some
// of its switches deleted and laid again in the route editor as a user does
// it: each deleted with Objects > Edit object and laid again with the track
// tool from the track before it to the track after it (the leg straight on
// and the single side in straight mode, S; the diverging leg in join mode,
// G), the map saved.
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
#include "traffic/TrackCursor.h"

namespace relaid {

// Map > Save: "" when it said nothing of a failure, else what it said.
inline std::string savedWithoutAWord(fixtures::EditorHands& hands) {
    const std::string saving = hands.save();
    return saving.find("Cannot") != std::string::npos || !Platform::shownMessages().empty() ? "saving: " + saving : "";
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
    Platform::setMessageBoxMode(Platform::MessageBoxMode::Record);
    fixtures::EditorHands hands;
    hands.startGame();
    std::string why;
    hands.openMap("sample", "Sample Line.map");
    Scene::TrackJoint* turnout = fixtures::switchJointAt(hands.world(), plan.rowPoint(at->row, at->s));
    Scene::Track* single = fixtures::switchPiece(turnout, fixtures::SingleSide);
    if (!single) why = "no single side";
    else if (!fixtures::laySiding(hands, fixtures::End{single, uint8_t(turnout->partner->branches[0].end ? 0 : 1)}))
        why = "no siding laid";
    if (why.empty()) why = savedWithoutAWord(hands);
    hands.endGame();
    return why;
}

// The legs straight on of the switches, each deleted and laid again.
inline std::string relayLegs(std::initializer_list<const char*> switches) {
    std::vector<Relay> relays;
    for (const char* name : switches) relays.push_back({name, {fixtures::StraightLeg}, {fixtures::StraightLeg}});
    return relay(relays);
}

}  // namespace relaid
