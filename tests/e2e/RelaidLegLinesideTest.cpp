// X1A's straight leg (track 25 of "Sample Line", from the WG1 | WGA
// boundary to the switch) carries the block joint of that boundary and the
// post of signal WGAW; deleting the leg deletes both. Laid again in the route
// editor without them, the activity says at its start which signal and
// boundary the map lacks, and its panel shows WGAW without a post.
#include <gtest/gtest.h>

#include <string>

#include "MorningService.h"
#include "RelaidLegs.h"
#include "foundation/Clock.h"
#include "traffic/Signal.h"

namespace {

const char* const Lacks =
    "The map lacks line-side objects its traffic control needs: no post for signal WGAW (the line shows no such "
    "signal); no block joint or axle counter at the boundary WG1 | WGA (trains are not counted into the next block "
    "there, and the line may stand). Put them back in the route editor with Objects > Add object and bind them with "
    "Edit object.";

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
