#pragma once
// "Sample Line" of the sample in the working folder after its control file
// was taken away and given back in the route editor as a user does it:
// Traffic control > Control files, "Sample.Sample Line.ctr" removed, the map
// saved; opened again without it and saved; opened again, the file added
// back, the map saved.
#include <string>

#include "fixtures/ControlFileHands.h"
#include "fixtures/EditorHands.h"
#include "platform/window/MessageBox.h"

namespace controlagain {

// "" when done, else what went wrong.
inline std::string removeAndAddBack() {
    Platform::setMessageBoxMode(Platform::MessageBoxMode::Record);
    fixtures::EditorHands hands;
    hands.startGame();
    std::string why;
    auto step = [&](const char* what, const std::string& printed) {
        if (why.empty() && printed.find("Cannot") != std::string::npos) why = std::string(what) + ": " + printed;
    };
    step("opening", hands.openMap("sample", "Sample Line.map"));
    fixtures::removeControlFile(hands, "Sample.Sample Line.ctr");
    step("saving without the file", hands.save());
    step("opening without the file", hands.openMap("sample", "Sample Line.map"));
    step("saving again", hands.save());
    step("opening once more", hands.openMap("sample", "Sample Line.map"));
    fixtures::addControlFile(hands, "Sample", "Sample Line.ctr");
    if (why.empty() && hands.world().controlFiles.size() != 1) why = "the file was not added back";
    step("saving with the file", hands.save());
    hands.endGame();
    return why;
}

}  // namespace controlagain
