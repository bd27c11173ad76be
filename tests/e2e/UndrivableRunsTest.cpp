// "Sample Line" cut in the route editor where runs of "Morning Service" pass:
// the activity's start names those runs, between which stops, where their
// way ends and where the unit that comes first will stand, and in AI mode
// that unit stands there, the others' units behind it. A platform that route
// setting may send runs into is named with where its way ends. The sample
// as made says nothing of its runs.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>

#include "MorningService.h"
#include "RelaidLegs.h"
#include "fixtures/TrackHands.h"
#include "tools/sample/SamplePlan.h"
#include "track/Track.h"
#include "traffic/RunWays.h"
#include "train/Consist.h"
#include "train/TrainCab.h"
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

// The depot ladder's YW1 at (402, 390): its diverging leg, the way of the
// units on Y2 to Y5 out to WG1, deleted.
std::string ladderLegDeleted(fixtures::EditorHands& hands) {
    const sample::LinePlan plan = sample::samplePlan();
    return fixtures::relaySwitchPieces(hands, plan.rowPoint(sample::RowA, -10.0f), {fixtures::DivergingLeg}, {},
                                       EditorTrackStraight);
}

// A piece of WG2 deleted: the first, from its buffer stop at (398, 400) to
// (398, 450), with its stop marker; or the second, from there to (398,
// 500), with the signal WG2E and the AI marker WG2 (the delete asks first).
std::string wg2PieceDeleted(fixtures::EditorHands& hands, float z0) {
    Scene::Track* piece = relaid::pieceBetween(hands.world(), 398, z0, 398, z0 + 50);
    if (!piece) return "no piece of WG2 from " + std::to_string(int(z0));
    return fixtures::deletePiece(hands, piece) ? "" : "the piece of WG2 cannot be selected";
}
std::string wg2FirstPieceDeleted(fixtures::EditorHands& hands) { return wg2PieceDeleted(hands, 400); }
std::string wg2SecondPieceDeleted(fixtures::EditorHands& hands) { return wg2PieceDeleted(hands, 450); }

// The map saved with its block of kept courses cut short, as a damaged one
// is read: the free ends the delete left are no longer cuts.
std::string coursesLost(const std::string& work) {
    const std::string path = work + "/Data/Sample/Maps/Sample Line.map";
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.find("DELC") == std::string::npos) return "no kept courses saved";
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes.substr(0, bytes.size() - 10);
    return "";
}

struct Cut {
    const char* name;
    std::string (*edit)(fixtures::EditorHands&);
    std::string (*afterSave)(const std::string& work);
    const char* said;
    // Where the front of the unit that comes there first stands once it is
    // due: at the end of its way, or (`atStop`) within 3 m of it at its stop;
    // the unit by the number of its first car (105: 1, 101: 3).
    uint32_t by;
    uint16_t unit;
    float x, z;
    bool atStop;
};

const uint32_t At0806 = 8 * 3600 + 6 * 60, At0820 = 8 * 3600 + 20 * 60;

const Cut Cuts[] = {
    {"PlainPieceDeleted", plainPieceDeleted, nullptr,
     "Runs 1012AE, 1022AE, 1032AE, 1042AE and 1052AE cannot be driven from WG1 or WG2 to MK1 over this map: their "
     "way ends at 402.0, 600.0, where the line is cut; the unit of 1052AE will run there and stand, and the units of "
     "the others will stand behind it.",
     At0806, 1, 402.0f, 600.0f, false},
    {"SwitchLegDeleted", x1aStraightLegDeleted, nullptr,
     "Runs 1012AE, 1022AE, 1032AE, 1042AE and 1052AE cannot be driven from WG1 to MK1 over this map: their way ends "
     "at 402.0, 500.0, where the line is cut; the unit of 1052AE will stand at WG1, where its protection reads no "
     "signal ahead, and the units of the others will stand behind it.",
     At0806, 1, 402.0f, 494.0f, true},
    // The free ends are no cuts where the map no longer keeps the deleted
    // course: the way is said to end where the track ends, as the start's
    // first words say no cut.
    {"PlainPieceDeletedCoursesLost", plainPieceDeleted, coursesLost,
     "Runs 1012AE, 1022AE, 1032AE, 1042AE and 1052AE cannot be driven from WG1 or WG2 to MK1 over this map: their "
     "way ends at 402.0, 600.0, where the track ends; the unit of 1052AE will run there and stand, and the units of "
     "the others will stand behind it.",
     At0806, 1, 402.0f, 600.0f, false},
    // D1's unit leaves Y2 first; those on Y3 to Y5 stay on their tracks
    // behind it.
    {"LadderLegDeleted", ladderLegDeleted, nullptr,
     "Runs 1012AE, 1022AE, 1032AE and 1042AE cannot be driven from Y2, Y3, Y4 or Y5 to WG1 over this map: their way "
     "ends at 406.5, 370.0, where the line is cut; the unit of 1012AE will run there and stand, and the units of the "
     "others will stand behind it.",
     At0806, 3, 406.5f, 370.0f, false},
    // A way by WG1 leads on, but route setting sends arrivals into WG2 first
    // when it is free: 105's at 08:14. The terminus piece with the buffer
    // stop deleted shortens the line: no cut, the way ends where the track
    // ends.
    {"WG2FirstPieceDeleted", wg2FirstPieceDeleted, nullptr,
     "Runs 1012AW, 1022AW, 1032AW, 1042AW and 1052AW may be sent from MK2 into WG2 by route setting on their way to "
     "WG1 or WG2: their way into WG2 ends at 398.0, 450.0, where the track ends; the first unit sent there will run "
     "there and stand.",
     At0820, 1, 398.0f, 450.0f, false},
    {"WG2SecondPieceDeleted", wg2SecondPieceDeleted, nullptr,
     "Runs 1012AW, 1022AW, 1032AW, 1042AW and 1052AW may be sent from MK2 into WG2 by route setting on their way to "
     "WG1 or WG2: their way into WG2 ends at 398.0, 500.0, where the line is cut; the first unit sent there will run "
     "there and stand.",
     At0820, 1, 398.0f, 500.0f, false},
};

void PrintTo(const Cut& cut, std::ostream* out) { *out << cut.name; }

class UndrivableRuns : public morning::PlayerBesideAi, public ::testing::WithParamInterface<Cut> {
protected:
    uint8_t aiMode() const override { return 1; }
    void editSample() override {
        ASSERT_EQ(relaid::onSampleLine(GetParam().edit), "");
        if (GetParam().afterSave) {
            ASSERT_EQ(GetParam().afterSave(dir.path() + "/work"), "");
        }
    }

    // The unit whose first car is numbered so: the front of its driving cab
    // (its coupler), and its speed.
    bool frontOfUnit(uint16_t car, Vector3D* at, float* speed) const {
        for (Consist* c : Consist::all()) {
            if (c->members.empty() || c->members.front()->vehicle->number != car) continue;
            for (TrainCab* k : c->cabs) {
                const TrainCoupler* front = k->driver.isActive() ? k->directionCoupler() : nullptr;
                if (!front || !front->trackPosition.track) continue;
                front->trackPosition.track->getPoseAtDistance(front->trackPosition.distance, at, nullptr);
                *speed = k->vehicle->speed;
                return true;
            }
        }
        return false;
    }
    // How many units have a car's end within 3 m of the place (the tracks
    // lie 4 m apart).
    int unitsNear(float x, float z) const {
        int near = 0;
        for (Consist* c : Consist::all()) {
            bool here = false;
            for (ConsistMember* m : c->members)
                for (const TrainCoupler* end : m->vehicle->couplers) {
                    if (!end || !end->trackPosition.track) continue;
                    Vector3D p;
                    end->trackPosition.track->getPoseAtDistance(end->trackPosition.distance, &p, nullptr);
                    here = here || std::hypot(p.x - x, p.z - z) < 3.0f;
                }
            near += here ? 1 : 0;
        }
        return near;
    }
};

TEST_P(UndrivableRuns, TheStartNamesThemAndWhereTheUnitStands) {
    const Cut& cut = GetParam();
    EXPECT_NE(std::string(mode->message.c_str()).find(cut.said), std::string::npos) << mode->message.c_str();
    runUntil(cut.by);
    Vector3D front;
    float speed = 0.0f;
    ASSERT_TRUE(frontOfUnit(cut.unit, &front, &speed)) << "the unit runs under its automatic driver; " << lineState();
    EXPECT_EQ(speed, 0.0f) << "the unit stands; " << lineState();
    EXPECT_NEAR(front.x, cut.x, 0.5f) << lineState();
    EXPECT_NEAR(front.z, cut.z, cut.atStop ? 3.0f : 0.5f) << lineState();
    // The units of later runs stand behind it, none beside it at the end.
    EXPECT_EQ(unitsNear(cut.x, cut.z), 1) << lineState();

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
            for (const char* said : {"cannot be driven", "may be sent"})
                EXPECT_EQ(printed.find(said), std::string::npos) << activity << ": " << printed;
        }
    resetPackIndex();
}

}  // namespace
