// X1A's straight leg (track 25 of "Sample Line", from the WG1 | WGA
// boundary to the switch) carries the block joint of that boundary and the
// post of signal WGAW; deleting the leg deletes both. Laid again in the route
// editor without them, the activity says at its start which signal and
// boundary the map lacks, and its panel shows WGAW without a post. With the
// post and an axle counter put back by the README's steps, through the
// editor's own classes, "Morning Service" runs in AI mode with every unit
// home.
#include <gtest/gtest.h>

#include <string>

#include "MorningService.h"
#include "RelaidLegs.h"
#include "fixtures/LinesideHands.h"
#include "fixtures/TrackHands.h"
#include "foundation/Clock.h"
#include "hud/HUDFrame.h"
#include "platform/window/MessageBox.h"
#include "tools/sample/SamplePlan.h"
#include "traffic/Block.h"
#include "traffic/BlockElement.h"
#include "traffic/Signal.h"
#include "traffic/TrackBindings.h"

namespace {

const char* const Lacks =
    "The map lacks line-side objects its traffic control needs: no post for signal WGAW (the line shows no such "
    "signal); no block joint or axle counter at the boundary WG1 | WGA (trains are not counted into the next block "
    "there, and the line may stand). Put them back in the route editor with Objects > Add object and bind them with "
    "Edit object.";

// The editor on the sample's "Sample Line": X1A's leg deleted and laid
// again from the WG1 end to the switch (so that the piece runs east), then
// the README's steps: Objects > Add object, "Signal post", its variable
// "signal" WGAW, X -2.2 and heading 3.14159 (WGAW is for trains running
// west, against the piece), a click on the track 1.5 m east of the boundary;
// Objects > Add object, "Axle counter", a click at the boundary; Objects >
// Edit object on the counter, F8, the boundary on the panel (where the Edit
// object window lies behind it) with the side a train running east enters
// (WGA) green, a click. Map > Save. "" when done, else what went wrong.
std::string relayX1AAndPutBack() {
    const sample::LinePlan plan = sample::samplePlan();
    Platform::setMessageBoxMode(Platform::MessageBoxMode::Record);
    fixtures::EditorHands hands;
    hands.startGame();
    std::string why;
    auto fail = [&](const std::string& what) {
        if (why.empty()) why = what;
    };
    hands.openMap("sample", "Sample Line.map");
    why = fixtures::relayLegStraightOn(hands, plan.rowPoint(sample::RowA, 130.0f), EditorTrackStraight);
    Control& system = *hands.editor->controls.front();
    Scene::TerrainTrackObject* post = nullptr;
    if (why.empty())
        post = fixtures::addObject(hands, "Signal post", plan.rowPoint(sample::RowA, 101.5f), {{"signal", "WGAW"}},
                                   "-2.2", "3.14159");
    if (!post) fail("no post placed");
    else if (post->signal != system.findSignal("WGAW")) fail("the post placed does not show WGAW at once");
    else if (post->effectiveDirection() != -1) fail("the post does not face trains running west");
    Scene::TerrainTrackObject* counter = nullptr;
    if (why.empty()) counter = fixtures::addObject(hands, "Axle counter", plan.rowPoint(sample::RowA, 100.5f), {});
    if (!counter) fail("no axle counter placed");
    else if (!fixtures::editObject(hands, counter)) fail("the counter cannot be selected");
    auto* window = hands.control<Scene::HUDFrame>("editobj");
    if (why.empty() && window)
        fixtures::clickPanelAt(hands, system.findBlock("WGA")->elements.front()->startPoint,
                               ScreenPoint{int16_t(window->position.x + 60), 450}, 1, "WGA");
    TrafficControl::Boundary counted;
    if (counter && (!TrafficControl::boundaryAt(counter->controlCursor, &counted) ||
                    TrafficControl::boundaryName(counted) != "WG1 | WGA"))
        fail("the counter is not bound to WG1 | WGA");
    if (why.empty()) {
        hands.key(EditorCancel);
        hands.frame();
        hands.editor->drawOverlay();
        if (!system.findSignal("WGAW")->posted) fail("the panel shows WGAW without a post");
        const std::string saving = hands.save();
        if (saving.find("Cannot") != std::string::npos || !Platform::shownMessages().empty()) fail("saving: " + saving);
    }
    hands.endGame();
    return why;
}

class PutBackByTheReadme : public morning::PlayerBesideAi {
protected:
    uint8_t aiMode() const override { return 1; }
    void editSample() override { ASSERT_EQ(relayX1AAndPutBack(), ""); }
};

TEST_F(PutBackByTheReadme, EveryUnitComesHome) {
    EXPECT_EQ(mode->message, "") << "the map has every post and counter again";
    runToTheEnd();
}

class LeftWithoutPostAndCounter : public morning::PlayerBesideAi {
protected:
    uint8_t aiMode() const override { return 1; }
    void editSample() override { ASSERT_EQ(relaid::relayLegs({"X1A"}), ""); }
};

TEST_F(LeftWithoutPostAndCounter, TheActivitySaysAtItsStartWhatTheMapLacks) {
    EXPECT_EQ(mode->message, Lacks);
    EXPECT_GT(mode->messageUntil, getTime()) << "on the screen";
    mode->onCommand(Activity::CommandControlView);
    mode->drawOverlay();
    EXPECT_EQ(system->findSignal("WGAW")->posted, 0) << "the panel shows WGAW without a post";
    EXPECT_EQ(system->findSignal("WGAE")->posted, 1);
    std::string printed;
    ASSERT_TRUE(session.loadActivity("Sample", "Morning Service.act", 1, &printed));
    EXPECT_NE(printed.find(Lacks), std::string::npos) << "and on the terminal: " << printed;
}

// The sample as made: neither activity says anything about its map.
TEST(SampleActivitiesOnTheirMap, SayNothingAboutMissingPostsOrCounters) {
    TempDir dir;
    std::string printed;
    ASSERT_TRUE(makeSampleWithTool(dir.path() + "/work", &printed)) << printed;
    for (const char* activity : {"Sample Run.act", "Morning Service.act"}) {
        ActivitySession session;
        ASSERT_TRUE(session.loadActivity("Sample", activity, 1, &printed)) << activity;
        EXPECT_EQ(session.mode->message, "") << activity;
        EXPECT_EQ(printed.find("lacks"), std::string::npos) << activity << ": " << printed;
    }
}

}  // namespace
