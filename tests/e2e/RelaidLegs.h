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
#include "fixtures/TrackHands.h"
#include "platform/window/MessageBox.h"
#include "tools/sample/SamplePlan.h"

namespace relaid {

// The pieces of one switch (by name: "X1B", "YW1") deleted in one order and
// laid again in another.
struct Relay {
    const char* switchName;
    std::vector<fixtures::SwitchPiece> deleted, laid;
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
        why = at ? fixtures::relaySwitchPieces(hands, plan.rowPoint(at->row, at->s), r.deleted, r.laid,
                                               EditorTrackStraight)
                 : "no such switch";
        if (!why.empty()) why = std::string(r.switchName) + ": " + why;
    }
    if (why.empty()) {
        const std::string saving = hands.save();
        if (saving.find("Cannot") != std::string::npos || !Platform::shownMessages().empty())
            why = "saving: " + saving;
    }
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
