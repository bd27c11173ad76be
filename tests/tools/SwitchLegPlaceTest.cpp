// Pieces laid at a switch that are not its leg: no piece without length, and
// a piece that does not lie where the deleted leg lay does not take its
// place; the editor says why, and the switch keeps the place for the leg.
#include <gtest/gtest.h>

#include <string>

#include "RelayEditor.h"
#include "fixtures/TrackHands.h"
#include "tools/sample/SamplePlan.h"

namespace {

using fixtures::Across;
using fixtures::End;

class SwitchLegPlace : public RelayEditor {
protected:
    const sample::LinePlan plan = sample::samplePlan();
    const Vector3D x1bAt = plan.rowPoint(sample::RowB, 110.0f);

    std::string message() const { return editor->message.c_str(); }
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
        EXPECT_NE(message().find("does not lie where a leg of switch X1B lay"), std::string::npos) << message();
        EXPECT_EQ(lines(fixtures::jointFaults(world())), "");

        ASSERT_TRUE(fixtures::deletePiece(*this, curve));
        ASSERT_TRUE(fixtures::lay(*this, across.from(world()), across.to(world()), {EditorTrackStraight}));
        EXPECT_NE(message().find("leg straight on of switch X1B"), std::string::npos) << message();
        EXPECT_EQ(difference(original, fixtures::jointGraph(world(), names)), "");
    }
}

}  // namespace
