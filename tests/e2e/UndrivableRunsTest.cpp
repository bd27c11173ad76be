// "Sample Line" cut in the route editor where the eastbound runs of
// "Morning Service" leave Westgate: the activity's start names those runs,
// between which stops, where their way ends and where a unit of theirs will
// stand, and in AI mode unit 105 stands there when its first run is due. The
// sample as made says nothing of its runs.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "MorningService.h"
#include "RelaidLegs.h"
#include "fixtures/TrackHands.h"
#include "tools/sample/SamplePlan.h"
#include "track/Track.h"
#include "traffic/RunWays.h"
#include "train/TrainCoupler.h"

namespace {

// Track 37, the plain piece from (402, 600) to (402, 650), deleted: the
// block joint A1 | WGA on it goes too.
std::string plainPieceDeleted(fixtures::EditorHands& hands) {
    Scene::Track* t37 = relaid::pieceBetween(hands.world(), 402, 600, 402, 650);
    if (!t37) t37 = relaid::pieceBetween(hands.world(), 402, 650, 402, 600);
    if (!t37) return "no track 37";
    return fixtures::deletePiece(hands, t37) ? "" : "track 37 cannot be selected";
}

// X1A's leg straight on, from WG1's end at (402, 500) to the switch at
// (402, 530), deleted: the block joint WG1 | WGA on it goes too.
std::string x1aStraightLegDeleted(fixtures::EditorHands& hands) {
    const sample::LinePlan plan = sample::samplePlan();
    return fixtures::relaySwitchPieces(hands, plan.rowPoint(sample::RowA, 130.0f), {fixtures::StraightLeg}, {},
                                       EditorTrackStraight);
}

struct Cut {
    const char* name;
    std::string (*edit)(fixtures::EditorHands&);
    const char* said;
    // Where unit 105's front stands once its first run (08:03) is due: on
    // the line at the end of its way, or (`atWG1`) at WG1's stop marker.
    bool atWG1;
    float z;
};

const Cut Cuts[] = {
    {"PlainPieceDeleted", plainPieceDeleted,
     "Runs 1012AE, 1022AE, 1032AE, 1042AE and 1052AE cannot be driven from WG1 or WG2 to MK1 over this map: their "
     "way ends at 402.0, 600.0, where the line is cut; their units will run there and stand.",
     false, 600.0f},
    {"SwitchLegDeleted", x1aStraightLegDeleted,
     "Runs 1012AE, 1022AE, 1032AE, 1042AE and 1052AE cannot be driven from WG1 to MK1 over this map: their way ends "
     "at 402.0, 500.0, where the line is cut; their units will stand at WG1, where their protection reads no signal "
     "ahead.",
     true, 494.0f},
};

void PrintTo(const Cut& cut, std::ostream* out) { *out << cut.name; }

class UndrivableRuns : public morning::PlayerBesideAi, public ::testing::WithParamInterface<Cut> {
protected:
    uint8_t aiMode() const override { return 1; }
    void editSample() override { ASSERT_EQ(relaid::onSampleLine(GetParam().edit), ""); }

    // Where the front of unit 105 stands (its driving cab's coupler).
    bool frontOfTheUnit(Vector3D* at) const {
        const TrainCab* driving = drivingCabOfTheUnit();
        const TrainCoupler* front = driving ? driving->directionCoupler() : nullptr;
        if (!front || !front->trackPosition.track) return false;
        front->trackPosition.track->getPoseAtDistance(front->trackPosition.distance, at, nullptr);
        return true;
    }
};

TEST_P(UndrivableRuns, TheStartNamesThemAndWhereTheUnitStands) {
    const Cut& cut = GetParam();
    EXPECT_NE(std::string(mode->message.c_str()).find(cut.said), std::string::npos) << mode->message.c_str();
    runUntil(8 * 3600 + 6 * 60);
    Vector3D front;
    ASSERT_TRUE(frontOfTheUnit(&front)) << "105 runs under its automatic driver; " << lineState();
    EXPECT_EQ(cab->vehicle->speed, 0.0f) << "105 stands at 08:06; " << lineState();
    EXPECT_NEAR(front.x, 402.0f, 0.5f);
    EXPECT_NEAR(front.z, cut.z, cut.atWG1 ? 3.0f : 0.5f) << lineState();
    if (cut.atWG1) {
        EXPECT_TRUE(unitIn("WG1")) << lineState();
    }

    std::string printed;
    ASSERT_TRUE(session.loadActivity("Sample", "Morning Service.act", 1, &printed));
    EXPECT_NE(printed.find(cut.said), std::string::npos) << "on the terminal too: " << printed;
}

INSTANTIATE_TEST_SUITE_P(SampleLine, UndrivableRuns, ::testing::ValuesIn(Cuts),
                         [](const ::testing::TestParamInfo<Cut>& info) { return std::string(info.param.name); });

// The sample as made: every way of every run, in both modes, can be driven.
TEST(UndrivableRunsOnTheSample, NothingIsSaid) {
    TempDir dir;
    std::string printed;
    ASSERT_TRUE(makeSampleWithTool(dir.path() + "/work", &printed)) << printed;
    for (const char* activity : {"Sample Run.act", "Morning Service.act"})
        for (uint8_t ai : {0, 1}) {
            ActivitySession session;
            printed.clear();
            ASSERT_TRUE(session.loadActivity("Sample", activity, ai, &printed)) << activity;
            ASSERT_FALSE(session.mode->controls.empty());
            EXPECT_TRUE(
                TrafficControl::undrivableWays(*session.mode->controls.front(), *session.mode->getWorld()).empty())
                << activity;
            EXPECT_EQ(session.mode->message, "") << activity;
            EXPECT_EQ(printed.find("cannot be driven"), std::string::npos) << activity << ": " << printed;
        }
    resetPackIndex();
}

}  // namespace
