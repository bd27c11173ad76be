// Maps that an earlier build saved with a switch cut: the steps the README
// gives mend each one in the editor, and the network is the original one by
// joints, selections and the junction each switch follows. The damaged maps
// are made here as that build left them and saved by our own writer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RelayEditor.h"
#include "editor/ObjectEditorEdit.h"
#include "editor/EditorPanel.h"
#include "fixtures/LinesideHands.h"
#include "fixtures/TrackHands.h"
#include "scene/TerrainObject.h"
#include "scene/TerrainTile.h"
#include "tools/sample/SamplePlan.h"
#include "traffic/BlockElement.h"
#include "traffic/Control.h"
#include "traffic/Junction.h"
#include "traffic/SchematicDisplay.h"

namespace {

using fixtures::Across;
using fixtures::DivergingLeg;
using fixtures::SingleSide;
using fixtures::StraightLeg;

class DamagedSwitchMap : public PristineRelayEditor {
protected:
    const sample::LinePlan plan = sample::samplePlan();
    const Vector3D x1bAt = plan.rowPoint(sample::RowB, 110.0f), x1aAt = plan.rowPoint(sample::RowA, 130.0f);
    Scene::TrackJoint* x1b() { return fixtures::switchJointAt(world(), x1bAt); }
    // Saved, opened again; then what is left to mend.
    void saveAndReopen() {
        save();
        const std::string reopened = openSampleLine();
        ASSERT_EQ(reopened.find("Cannot"), std::string::npos) << reopened;
    }
};

// The leg straight on of X1B deleted and laid again by that build: the
// switch's joint lost the leg's place, and the new piece took the partner of
// the switch's joint. README: delete the piece on the leg, lay the leg again.
TEST_F(DamagedSwitchMap, ALostLegStraightOnIsMendedByDeletingThePieceOnItAndLayingItAgain) {
    Scene::TrackJoint* turnout = x1b();
    Across across;
    ASSERT_TRUE(across.read(fixtures::switchPiece(turnout, StraightLeg)));
    ASSERT_TRUE(fixtures::deletePiece(*this, fixtures::switchPiece(turnout, StraightLeg)));
    Scene::Track* laid = fixtures::lay(*this, across.from(world()), across.to(world()), {EditorTrackStraight});
    ASSERT_TRUE(laid);
    // As the earlier build left it: the switch's joint holds the diagonal
    // only, without partner; the new piece's own joint has the partner.
    Scene::TrackJoint* single = turnout->partner;
    turnout->removeBranches([&](const TrackBranch& b) { return b.track == laid; });
    turnout->selected = 0;
    auto* stolen = new Scene::TrackJoint(world().newJointId(), 0);
    stolen->addBranch(laid, 0);
    world().addJoint(stolen);
    dynamic_cast<Scene::TerrainObject*>(laid->owner.get())->addJoint(stolen);
    stolen->link(single);
    EXPECT_EQ(lines(fixtures::jointFaults(world())), "");
    saveAndReopen();
    EXPECT_NE(difference(original, fixtures::jointGraph(world(), *names)), "");

    // Objects > Edit object, a click on the leg, Delete; Track > Track, S
    // from the track before the leg to the track after it.
    Scene::Track* onLeg = nullptr;
    for (const auto& entry : world().tracks)
        if ((entry.second->start.position - x1bAt).length() < 0.05f && entry.second->startJoint &&
            entry.second->startJoint->branches.size() == 1 && entry.second->startJoint->partner &&
            entry.second->startJoint->partner->branches.size() == 1)
            onLeg = entry.second;
    ASSERT_TRUE(onLeg);
    ASSERT_TRUE(fixtures::deletePiece(*this, onLeg));
    ASSERT_TRUE(fixtures::lay(*this, across.from(world()), across.to(world()), {EditorTrackStraight}));
    expectOriginal();
}

// The diagonal of the Westgate crossover deleted by that build: both
// switches' joints lost its place. README: lay the diagonal again (G).
TEST_F(DamagedSwitchMap, ALostDiagonalIsMendedByLayingItAgain) {
    Scene::TrackJoint* turnout = x1b();
    Scene::Track* diagonal = fixtures::switchPiece(turnout, DivergingLeg);
    Across across;
    ASSERT_TRUE(across.read(diagonal));
    const uint32_t x1aId = fixtures::switchJointAt(world(), x1aAt)->id;
    ASSERT_TRUE(fixtures::deletePiece(*this, diagonal));
    for (Scene::TrackJoint* joint : {turnout, world().joints[x1aId]})
        joint->branches.erase(joint->branches.begin() + 1);
    saveAndReopen();
    ASSERT_EQ(world().joints[x1aId]->branches.size(), 1u);

    ASSERT_TRUE(fixtures::lay(*this, across.from(world()), across.to(world()), {EditorTrackJoin}));
    expectOriginal();
}

// X1B's single side deleted by that build: the switch's joint went to the
// leg's carrier without the junction, and the single side laid again. README:
// Objects > Edit object, a click on the leg straight on (the signalman's
// panel shows its junction tool), a click on X1B in the panel.
TEST_F(DamagedSwitchMap, ALostJunctionLinkIsMendedInTheSignalmansPanel) {
    Scene::TrackJoint* turnout = x1b();
    Across across;
    ASSERT_TRUE(across.read(fixtures::switchPiece(turnout, SingleSide)));
    ASSERT_TRUE(fixtures::deletePiece(*this, fixtures::switchPiece(turnout, SingleSide)));
    ASSERT_TRUE(fixtures::lay(*this, across.from(world()), across.to(world()), {EditorTrackStraight}));
    auto* carrier = dynamic_cast<Scene::TerrainObject*>(turnout->branches[0].track->owner.get());
    ASSERT_TRUE(carrier && carrier->junction);
    // As that build left it: no link at all.
    carrier->junction = nullptr;
    carrier->junctionName = String();
    carrier->junctionSystem.reset();
    saveAndReopen();
    turnout = x1b();
    ASSERT_NE(fixtures::follows(fixtures::jointCarriers(world())[turnout].front()).find("follows nothing"),
              std::string::npos);

    Scene::Track* leg = turnout->branches[0].track;
    editor->onCommand(302);
    auto* tool = dynamic_cast<ObjectEditorEdit*>(editor->activeTool());
    ASSERT_TRUE(tool);
    Vector3D middle;
    leg->getPose(0.5f, &middle, nullptr);
    aim(middle);
    click();
    ASSERT_EQ(tool->selection.get(), leg->owner.get());
    frame();
    editor->onCommand(602);  // the signalman's panel
    ASSERT_TRUE(editor->panel && editor->panel->display());
    TrafficControl::Display* panel = editor->panel->display();
    frame();
    ASSERT_EQ(panel->tool, TrafficControl::Display::ToolJunction);
    TrafficControl::Junction* x1bJunction = editor->controls.front()->findJunction("X1B");
    ASSERT_TRUE(x1bJunction);
    ASSERT_TRUE(fixtures::clickJunction(*this, *x1bJunction)) << "X1B is on the panel";
    frame();
    key(EditorCancel);
    expectOriginal();
}

// That build's map with the diagonal's places lost (X1B's joint holds its
// leg straight on only): X1B's single side deleted keeps the switch's
// junction on the joint left with the leg; the single side laid again (S),
// then the diagonal (G), give the original network.
TEST_F(DamagedSwitchMap, ASwitchLeftWithOneLegKeepsItsJunctionWhenItsSingleSideIsDeleted) {
    Scene::TrackJoint* turnout = x1b();
    Scene::Track* diagonal = fixtures::switchPiece(turnout, DivergingLeg);
    Across diagonalAcross, single;
    ASSERT_TRUE(diagonalAcross.read(diagonal));
    ASSERT_TRUE(single.read(fixtures::switchPiece(turnout, SingleSide)));
    const uint32_t singleId = fixtures::switchPiece(turnout, SingleSide)->id;
    const uint32_t legId = fixtures::switchPiece(turnout, StraightLeg)->id;
    const uint32_t x1aId = fixtures::switchJointAt(world(), x1aAt)->id;
    ASSERT_TRUE(fixtures::deletePiece(*this, diagonal));
    for (Scene::TrackJoint* joint : {turnout, world().joints[x1aId]}) joint->branches.erase(joint->branches.begin() + 1);
    saveAndReopen();
    ASSERT_EQ(x1b(), nullptr) << "no joint of several places at X1B";

    ASSERT_TRUE(world().tracks.count(singleId) && world().tracks.count(legId));
    Scene::Track* piece = world().tracks[singleId];
    ASSERT_TRUE(fixtures::deletePiece(*this, piece));
    bool follows = false;
    for (const Scene::TerrainTile* tile : world().tiles)
        for (const Scene::TerrainObject* object : tile->objects)
            follows |= object->hasJunctionLink() && object->junctionName == String("X1B");
    EXPECT_TRUE(follows) << "an object still follows X1B";

    Scene::Track* laid =
        fixtures::lay(*this, single.from(world()), fixtures::End{world().tracks[legId], 0}, {EditorTrackStraight});
    ASSERT_TRUE(laid);
    ASSERT_TRUE(fixtures::lay(*this, fixtures::End{laid, 1}, diagonalAcross.to(world()), {EditorTrackJoin}));
    expectOriginal();
}

// A crafted map: a joint without branches on X1B's carrier, partnered with
// the free end of a piece whose neighbour was deleted. A piece laid against
// that end joins it without touching the switch.
TEST_F(DamagedSwitchMap, AJointWithoutBranchesOnASwitchsCarrierTakesThePieceLaidThere) {
    Scene::TrackJoint* turnout = x1b();
    Scene::Track* leg = fixtures::switchPiece(turnout, StraightLeg);
    uint32_t nextId = 0;
    uint8_t nextEnd = 0;
    ASSERT_TRUE(fixtures::endAcross(leg, 1, &nextId, &nextEnd));
    Across across;
    ASSERT_TRUE(across.read(world().tracks[nextId]));
    ASSERT_TRUE(fixtures::deletePiece(*this, world().tracks[nextId]));
    ASSERT_TRUE(leg->endJoint && !leg->endJoint->partner);
    auto* empty = new Scene::TrackJoint(world().newJointId(), 0);
    world().addJoint(empty);
    turnout->carrier->addJoint(empty);
    empty->link(leg->endJoint);
    saveAndReopen();

    Scene::Track* laid = fixtures::lay(*this, across.from(world()), across.to(world()), {EditorTrackStraight});
    ASSERT_TRUE(laid);
    EXPECT_EQ(laid->startJoint->partner, world().tracks[across.fromId]->endJoint);
    EXPECT_EQ(std::string(editor->message.c_str()).find("X1B"), std::string::npos) << editor->message.c_str();
    EXPECT_EQ(lines(fixtures::jointFaults(world())), "");
}

}  // namespace
