// Pieces laid at a switch that are not its leg: no piece without length, and
// a piece that does not lie where the deleted leg lay does not take its
// place; the editor says why, and the switch keeps the place for the leg.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "RelayEditor.h"
#include "editor/TrackEditor.h"
#include "fixtures/TrackHands.h"
#include "tools/sample/SamplePlan.h"

namespace {

using fixtures::Across;
using fixtures::End;

class SwitchLegPlace : public RelayEditor {
protected:
    const sample::LinePlan plan = sample::samplePlan();
    const Vector3D x1bAt = plan.rowPoint(sample::RowB, 110.0f);
};

// S at the end of X1B's single side, then a click without moving the
// pointer: nothing is laid, the switch is as it was, and the editor says
// why. The same after the leg straight on was deleted: its place stays.
TEST_F(SwitchLegPlace, NoPieceWithoutLength) {
    for (bool legDeleted : {false, true}) {
        SCOPED_TRACE(legDeleted ? "leg straight on deleted" : "switch whole");
        openPristine();
        Scene::TrackJoint* turnout = fixtures::switchJointAt(world(), x1bAt);
        Scene::Track* single = fixtures::switchPiece(turnout, fixtures::SingleSide);
        if (legDeleted) {
            ASSERT_TRUE(fixtures::deletePiece(*this, fixtures::switchPiece(turnout, fixtures::StraightLeg)));
        }
        const size_t pieces = world().tracks.size(), places = turnout->branches.size();
        editor->onCommand(401);
        choose("addtrk_packlist", "sample");
        choose("addtrk_objlist", "Straight track");
        aim(End{single, 1}.inward(1.5f));
        frame();
        key(EditorTrackStraight);
        frame();
        click();
        EXPECT_EQ(world().tracks.size(), pieces);
        key(EditorCancel);  // out of straight mode
        key(EditorCancel);
        frame();
        EXPECT_EQ(editor->activeTool(), nullptr);
        EXPECT_EQ(turnout->branches.size(), places);
        EXPECT_EQ(turnout->partner->branches.size(), 1u);
        EXPECT_NE(message().find("no length"), std::string::npos) << message();
    }
}

// X1B's leg straight on deleted; a curve laid from the switch to the open,
// away from the diagonal: it does not take the leg's place, in the same
// session (where the deleted leg lay is known) or after the map was saved
// and opened again (a leg straight on runs on straight). The leg laid again
// still takes it.
TEST_F(SwitchLegPlace, ACurveToTheOpenDoesNotTakeTheLegsPlace) {
    for (bool reopened : {false, true}) {
        SCOPED_TRACE(reopened ? "after the map was opened again" : "in the same session");
        openPristine();
        const fixtures::PieceNames names(world());
        const std::vector<std::string> original = fixtures::jointGraph(world(), names);
        Scene::TrackJoint* turnout = fixtures::switchJointAt(world(), x1bAt);
        Scene::Track* leg = fixtures::switchPiece(turnout, fixtures::StraightLeg);
        Across across;
        ASSERT_TRUE(across.read(leg));
        ASSERT_TRUE(fixtures::deletePiece(*this, leg));
        if (reopened) {
            save();
            openSampleLine();
            turnout = fixtures::switchJointAt(world(), x1bAt);
            ASSERT_TRUE(turnout);
        }
        // 20 m on along track B and 3 m further from track A.
        const Vector3D ahead = plan.rowPoint(sample::RowB, 130.0f);
        const Vector3D away = ahead + (ahead - plan.rowPoint(sample::RowA, 130.0f)) * 0.75f;
        Scene::Track* curve = fixtures::lay(*this, across.from(world()), away, 20.0f, {EditorTrackCurve});
        ASSERT_TRUE(curve);
        EXPECT_TRUE(turnout->branches[0].vacant()) << "the leg's place stays vacant";
        EXPECT_NE(message().find("does not lie where a leg of the switch at "), std::string::npos) << message();
        EXPECT_EQ(lines(fixtures::jointFaults(world())), "");

        ASSERT_TRUE(fixtures::deletePiece(*this, curve));
        ASSERT_TRUE(fixtures::lay(*this, across.from(world()), across.to(world()), {EditorTrackStraight}));
        EXPECT_NE(message().find("leg straight on of the switch at "), std::string::npos) << message();
        EXPECT_EQ(difference(original, fixtures::jointGraph(world(), names)), "");
    }
}

// Near a switch its legs lie within a metre of each other. The mouse on
// X1A's leg straight on, laid again (so that its piece has a higher id than
// the diagonal), 1.5 m before the switch: the track tool's preview starts on
// that leg's end, in its direction, not on the diagonal's.
TEST_F(SwitchLegPlace, ThePieceUnderTheMouseIsTheOneNearestToItWherePiecesOverlap) {
    openPristine();
    const Vector3D x1aAt = plan.rowPoint(sample::RowA, 130.0f);
    ASSERT_EQ(fixtures::relayLegStraightOn(*this, x1aAt, EditorTrackStraight), "");
    Scene::TrackJoint* turnout = fixtures::switchJointAt(world(), x1aAt);
    Scene::Track* leg = fixtures::switchPiece(turnout, fixtures::StraightLeg);
    Scene::Track* diagonal = fixtures::switchPiece(turnout, fixtures::DivergingLeg);
    ASSERT_TRUE(leg && diagonal);
    ASSERT_GT(leg->id, diagonal->id);
    const uint8_t atSwitch = turnout->branches[0].end;
    editor->onCommand(401);
    choose("addtrk_packlist", "sample");
    choose("addtrk_objlist", "Straight track");
    for (float inside : {1.5f, 3.0f}) {
        aim(End{leg, atSwitch}.inward(inside));
        frame();
        auto* tool = dynamic_cast<TrackEditor*>(editor->activeTool());
        ASSERT_TRUE(tool);
        // Within 2.5 m of the end the preview starts on the end.
        EXPECT_EQ(tool->startPointed.track, inside < 2.5f ? leg->id : 0u) << inside << " m inside";
        Vector3D angles;
        leg->getPose(0.5f, nullptr, &angles);
        EXPECT_NEAR(std::cos(tool->startFrame.angles.y - angles.y - (atSwitch ? 0.0f : 3.14159265f)), 1.0f, 1e-4f)
            << inside << " m inside";
    }
    key(EditorCancel);
}

// X1B's diagonal deleted; a curve (C) from the switch's single side into
// track A, 4 m short of where the diagonal met it (another course): it takes
// the diagonal's vacant place, in the same session and after the map was
// opened again alike, and the message line says so.
TEST_F(SwitchLegPlace, ADivergingLegOfAnotherCourseTakesTheVacantPlace) {
    for (bool reopened : {false, true}) {
        SCOPED_TRACE(reopened ? "after the map was opened again" : "in the same session");
        openPristine();
        Scene::TrackJoint* turnout = fixtures::switchJointAt(world(), x1bAt);
        Across across;
        ASSERT_TRUE(across.read(fixtures::switchPiece(turnout, fixtures::DivergingLeg)));
        ASSERT_TRUE(fixtures::deletePiece(*this, fixtures::switchPiece(turnout, fixtures::DivergingLeg)));
        if (reopened) {
            save();
            openSampleLine();
            turnout = fixtures::switchJointAt(world(), x1bAt);
            ASSERT_TRUE(turnout && turnout->partner);
        }
        const TrackBranch& single = turnout->partner->branches.front();
        const Vector3D shortOfX1A = plan.rowPoint(sample::RowA, 126.0f);
        Scene::Track* curve =
            fixtures::lay(*this, End{single.track, single.end}, shortOfX1A, 16.0f, {EditorTrackCurve});
        ASSERT_TRUE(curve);
        EXPECT_EQ(turnout->branches.size(), 2u);
        EXPECT_EQ(turnout->branches[1].track, curve);
        EXPECT_NE(message().find("diverging leg of the switch at "), std::string::npos) << message();
        EXPECT_EQ(lines(fixtures::jointFaults(world())), "");
    }
}

// X1B's single side deleted: a piece laid from the ground beside the track
// before the switch, ending at the switch off line. In curve mode (C) its end
// there is left free and the message line says why; in join mode (G),
// pointed at the switch, it joins the switch at that angle and says so.
TEST_F(SwitchLegPlace, APieceEndingAtASwitchOffLineJoinsOnlyInJoinMode) {
    for (int modeKey : {int(EditorTrackCurve), int(EditorTrackJoin)}) {
        SCOPED_TRACE(modeKey == EditorTrackJoin ? "join mode" : "curve mode");
        openPristine();
        Scene::TrackJoint* turnout = fixtures::switchJointAt(world(), x1bAt);
        Scene::Track* leg = fixtures::switchPiece(turnout, fixtures::StraightLeg);
        ASSERT_TRUE(fixtures::deletePiece(*this, fixtures::switchPiece(turnout, fixtures::SingleSide)));
        ASSERT_FALSE(turnout->partner);
        // 20 m before the switch, 3.4 m away from track A: 9.7 degrees off.
        const Vector3D before = plan.rowPoint(sample::RowB, 90.0f),
                       away = before - plan.rowPoint(sample::RowA, 90.0f);
        const Vector3D ground = before + away * (3.4f / away.length());
        editor->onCommand(401);
        choose("addtrk_packlist", "sample");
        choose("addtrk_objlist", "Straight track");
        aim(ground);
        frame();
        key(modeKey);
        aim(End{leg, 0}.inward(1.0f));
        frame();
        const size_t pieces = world().tracks.size();
        click();
        key(EditorCancel);
        key(EditorCancel);
        ASSERT_EQ(world().tracks.size(), pieces + 1);
        EXPECT_NE(message().find("degrees off line"), std::string::npos) << message();
        if (modeKey == EditorTrackJoin) {
            ASSERT_TRUE(turnout->partner);
            EXPECT_EQ(turnout->partner->branches[0].track, world().tracks.rbegin()->second);
            EXPECT_NE(message().find("joins the track end it was pointed at"), std::string::npos) << message();
        } else {
            EXPECT_FALSE(turnout->partner) << "the switch is not joined off line";
            EXPECT_NE(message().find("left free"), std::string::npos) << message();
        }
        EXPECT_EQ(lines(fixtures::jointFaults(world())), "");
    }
}

}  // namespace

// A leg of X1B deleted, then S with the pointer on the other leg 1 m from
// the switch: the piece starts at the switch and runs on along that leg's
// line, away from the legs, over or beside the single side. The words say
// which way it ran and that it took no leg's place; no cut is said of its
// free start.
TEST_F(SwitchLegPlace, AStraightPointedAtTheOtherLegSaysWhichWayItRan) {
    const struct {
        fixtures::SwitchPiece deleted, pointedOn;
        const char* said;
    } rows[] = {
        {fixtures::StraightLeg, fixtures::DivergingLeg,
         "The piece runs from the switch at 398.0, 510.0 away from its legs, towards 390.1, 470.3, beside the track "
         "on the switch's single side, not into the place of the deleted leg (state 0), which lies on the legs' "
         "side: its start there is left free."},
        {fixtures::DivergingLeg, fixtures::StraightLeg,
         "The piece runs from the switch at 398.0, 510.0 away from its legs, towards 398.0, 469.5, over the track "
         "on the switch's single side, not into the place of the deleted leg (state 1), which lies on the legs' "
         "side: its start there is left free."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.said);
        openPristine();
        Scene::TrackJoint* turnout = fixtures::switchJointAt(world(), x1bAt);
        ASSERT_TRUE(turnout);
        Scene::Track* other = fixtures::switchPiece(turnout, row.pointedOn);
        ASSERT_TRUE(fixtures::deletePiece(*this, fixtures::switchPiece(turnout, row.deleted)));
        editor->message = String();
        ASSERT_TRUE(fixtures::layBetween(*this, End{other, 0}.inward(1.0f), Vector3D(398, 0, 470), 0.0f,
                                         {EditorTrackStraight}));
        EXPECT_EQ(message(), row.said);
    }
}
