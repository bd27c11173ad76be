// WG2's second platform piece, from (398, 450) to (398, 500), deleted in the
// route editor: it takes with it AI marker "WG2", which no catalogue of the
// sample offers, so the delete asks first (answered "Delete"). "Morning
// Service" in AI mode then says at its start that the map lacks that marker
// and that an automatic run due to take over its train there is dropped, and
// which runs route setting may send into the cut platform, on the screen and
// on the terminal.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "SampleTool.h"
#include "fixtures/ActivitySession.h"
#include "fixtures/EditorHands.h"
#include "fixtures/TempDir.h"
#include "fixtures/TrackHands.h"
#include "foundation/Clock.h"
#include "foundation/PackIndex.h"
#include "platform/window/MessageBox.h"
#include "scene/World.h"
#include "track/Track.h"

namespace {

// The editor on the sample's "Sample Line": the piece deleted with Objects >
// Edit object, "Delete" to the question, Map > Save. "" when done, else what
// went wrong.
std::string deleteSecondPlatformPieceOfWG2() {
    Platform::setMessageBoxMode(Platform::MessageBoxMode::Record);
    Platform::clearShownMessages();
    fixtures::EditorHands hands;
    hands.startGame();
    std::string why;
    hands.openMap("sample", "Sample Line.map");
    Scene::Track* piece = nullptr;
    auto near = [](const Vector3D& p, float x, float z) { return std::hypot(p.x - x, p.z - z) < 0.5f; };
    for (const auto& entry : hands.world().tracks)
        if (near(entry.second->start.position, 398, 450) && near(entry.second->end.position, 398, 500))
            piece = entry.second;
    const uint32_t id = piece ? piece->id : 0;
    if (!piece) why = "no piece from (398, 450) to (398, 500)";
    else if (!fixtures::deletePiece(hands, piece)) why = "the piece cannot be selected";
    else if (hands.world().tracks.count(id)) why = "the piece is not deleted";
    if (why.empty()) {
        const std::string saving = hands.save();
        if (saving.find("Cannot") != std::string::npos) why = "saving: " + saving;
    }
    hands.endGame();
    Platform::clearShownMessages();
    return why;
}

TEST(MissingAIMarker, TheActivitySaysAtItsStartThatItsRunsLackIt) {
    TempDir dir;
    std::string printed;
    ASSERT_TRUE(makeSampleWithTool(dir.path() + "/work", &printed)) << printed;
    ASSERT_EQ(deleteSecondPlatformPieceOfWG2(), "");
    ActivitySession session;
    ASSERT_TRUE(session.loadActivity("Sample", "Morning Service.act", 1, &printed));
    const std::string message = session.mode->message.c_str();
    EXPECT_EQ(message,
              "The map lacks line-side objects its traffic control needs: no post for signal WG2E (the line shows no "
              "such signal); no AI marker WG2 (an automatic run due to take over its train there is dropped, and the "
              "train stays where it stands). Put them back in the route editor with Objects > Add object and bind "
              "them with Edit object. An AI marker is put back with Objects > Add object where a catalogue offers "
              "one, its code variable set to the marker's name. The line is cut at 398.0, 450.0 and at 398.0, 500.0, "
              "where track ends free in the place of deleted track: a train stops there. Lay the track again in the "
              "route editor. Runs 1012AW, 1022AW, 1032AW, 1042AW and 1052AW may be sent from MK2 into WG2 by route "
              "setting on their way to WG1 or WG2: their way into WG2 ends at 398.0, 500.0, where the line is cut; "
              "the first unit sent there will run there and stand.");
    EXPECT_GT(session.mode->messageUntil, getTime()) << "on the screen";
    EXPECT_NE(printed.find(message), std::string::npos) << "and on the terminal: " << printed;
    session.unload();
    resetPackIndex();
}

}  // namespace
