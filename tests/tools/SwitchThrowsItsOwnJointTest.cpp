// A piece laid at a plain joint of an object that follows a junction makes a
// turnout that no junction throws: the junction goes on throwing its own
// switch's joint only, and the message line names no switch for the piece.
// The plain joints are those at the far end of a switch's leg whose carrier
// took the switch's junction when the single side was deleted, and the
// joints the sample's switch carriers hold at the far end of their own
// single side.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RelayEditor.h"
#include "fixtures/TrackHands.h"
#include "scene/TerrainObject.h"
#include "tools/sample/SamplePlan.h"
#include "traffic/Control.h"
#include "traffic/Junction.h"

namespace {

using fixtures::Across;
using fixtures::End;

class SwitchThrowsItsOwnJoint : public RelayEditor {
protected:
    const sample::LinePlan plan = sample::samplePlan();
};

// X1B's single side deleted (its junction goes to the carrier of the leg
// straight on, which also holds the joints at the leg's far end), then a
// siding laid in curve mode from the leg's far end; the same with the single
// side laid back first. X1B thrown: the switch leads onto the diagonal, a
// position running on along the leg passes the siding's joint onto the track
// beyond, and the graph holds one joint that follows X1B.
TEST_F(SwitchThrowsItsOwnJoint, ASidingAtTheFarEndOfALegWhoseCarrierTookTheJunction) {
    const Vector3D x1bAt = plan.rowPoint(sample::RowB, 110.0f);
    for (bool singleSideBack : {false, true}) {
        SCOPED_TRACE(singleSideBack ? "the single side laid back first" : "the single side deleted");
        openPristine();
        Scene::TrackJoint* turnout = fixtures::switchJointAt(world(), x1bAt);
        Scene::Track* leg = fixtures::switchPiece(turnout, fixtures::StraightLeg);
        Scene::Track* diagonal = fixtures::switchPiece(turnout, fixtures::DivergingLeg);
        Across single;
        ASSERT_TRUE(single.read(fixtures::switchPiece(turnout, fixtures::SingleSide)));
        uint32_t beyondId = 0;
        uint8_t beyondEnd = 0;
        ASSERT_TRUE(fixtures::endAcross(leg, 1, &beyondId, &beyondEnd));
        ASSERT_TRUE(fixtures::deletePiece(*this, fixtures::switchPiece(turnout, fixtures::SingleSide)));
        if (singleSideBack) {
            ASSERT_TRUE(fixtures::lay(*this, single.from(world()), single.to(world()), {EditorTrackStraight}));
        }

        editor->message = String();
        Scene::Track* siding = fixtures::laySiding(*this, End{leg, 1});
        ASSERT_TRUE(siding);
        EXPECT_EQ(message().find("X1B"), std::string::npos) << message();
        EXPECT_EQ(lines(fixtures::jointFaults(world())), "");

        TrafficControl::Junction* x1b = editor->controls.front()->findJunction("X1B");
        ASSERT_TRUE(x1b);
        for (int position : {1, 0, 1}) {
            SCOPED_TRACE("X1B at " + std::to_string(position));
            x1b->setPosition(uint8_t(position));
            tick();
            EXPECT_EQ(turnout->selected, position);
            EXPECT_EQ(fixtures::pieceAhead(leg, leg->length - 5.0f, 1, 15.0f), world().tracks[beyondId]) << "on past the siding";
            if (singleSideBack) {
                Scene::Track* before = world().tracks[single.fromId];
                EXPECT_EQ(fixtures::pieceAhead(before, before->length - 1.0f, 1, 8.0f), position ? diagonal : leg);
            }
        }
        save();
        std::string faults;
        const fixtures::PieceNames names(world());
        savedGraph(names, &faults);
        EXPECT_EQ(faults, "");
    }
}

// The sample's X1A and X2B are carried by the short piece on their single
// side, which also holds the joints at its far end. A siding laid from that
// end, and a piece laid over the plain piece beyond: neither is a leg of the
// switch, the message line does not name it, and the switch thrown leads a
// position from the short piece on to the plain piece.
TEST_F(SwitchThrowsItsOwnJoint, PiecesAtTheFarEndOfASwitchsSingleSide) {
    for (const char* name : {"X1A", "X2B"}) {
        const sample::SwitchPlan* at = nullptr;
        for (const sample::SwitchPlan& s : plan.switches)
            if (s.name == name) at = &s;
        ASSERT_TRUE(at);
        for (bool over : {false, true}) {
            SCOPED_TRACE(std::string(name) + (over ? ": laid over the piece beyond" : ": a siding"));
            openPristine();
            Scene::TrackJoint* turnout = fixtures::switchJointAt(world(), plan.rowPoint(at->row, at->s));
            ASSERT_TRUE(turnout && turnout->partner);
            Scene::Track* short_ = fixtures::switchPiece(turnout, fixtures::SingleSide);
            ASSERT_TRUE(short_);
            const uint8_t farEnd = turnout->partner->branches[0].end == 0 ? 1 : 0;
            uint32_t beyondId = 0;
            uint8_t beyondEnd = 0;
            ASSERT_TRUE(fixtures::endAcross(short_, farEnd, &beyondId, &beyondEnd));
            Scene::Track* beyond = world().tracks[beyondId];
            Scene::Track* laid =
                over ? fixtures::lay(*this, End{short_, farEnd}, End{beyond, beyondEnd}.inward(10.0f), 10.0f,
                                     {EditorTrackStraight})
                     : fixtures::laySiding(*this, End{short_, farEnd});
            ASSERT_TRUE(laid);
            EXPECT_EQ(message().find(name), std::string::npos) << message();
            EXPECT_EQ(lines(fixtures::jointFaults(world())), "");
            TrafficControl::Junction* junction = editor->controls.front()->findJunction(name);
            ASSERT_TRUE(junction);
            for (int position : {1, 0}) {
                junction->setPosition(uint8_t(position));
                tick();
                EXPECT_EQ(turnout->selected, position);
                const int away = farEnd ? 1 : -1;
                EXPECT_EQ(fixtures::pieceAhead(short_, farEnd ? short_->length - 1.0f : 1.0f, away, 3.0f), beyond)
                    << "thrown " << position;
            }
        }
    }
}

}  // namespace
