#pragma once
// "Sample Line" of the sample in the working folder with the legs straight
// on of some of its switches laid again in the route editor as a user does
// it: each leg deleted with Objects > Edit object and laid again with the
// track tool in straight mode (S) from the track before it to the track
// after it, the map saved.
#include <initializer_list>
#include <string>

#include "editor/EditorInputControl.h"
#include "fixtures/EditorHands.h"
#include "fixtures/TrackHands.h"
#include "platform/window/MessageBox.h"
#include "tools/sample/SamplePlan.h"

namespace relaid {

// The switches by name ("X1B", "YW1"); "" when done, else what went wrong.
inline std::string relayLegs(std::initializer_list<const char*> switches) {
    const sample::LinePlan plan = sample::samplePlan();
    Platform::setMessageBoxMode(Platform::MessageBoxMode::Record);
    fixtures::EditorHands hands;
    hands.startGame();
    std::string why;
    const std::string opened = hands.openMap("sample", "Sample Line.map");
    if (opened.find("Cannot") != std::string::npos) why = "opening: " + opened;
    for (const char* name : switches) {
        if (!why.empty()) break;
        const sample::SwitchPlan* at = nullptr;
        for (const sample::SwitchPlan& s : plan.switches)
            if (s.name == name) at = &s;
        why = at ? fixtures::relayLegStraightOn(hands, plan.rowPoint(at->row, at->s), EditorTrackStraight)
                 : "no such switch";
        if (!why.empty()) why = std::string(name) + ": " + why;
    }
    if (why.empty()) {
        const std::string saving = hands.save();
        if (saving.find("Cannot") != std::string::npos || !Platform::shownMessages().empty())
            why = "saving: " + saving;
    }
    hands.endGame();
    return why;
}

}  // namespace relaid
