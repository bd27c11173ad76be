// A piece laid over track that is there, then the old track deleted (or the
// old track deleted first): the new piece carries the trains on, with no
// vacant place left in a joint that no switch's state selects by place; a
// piece laid over a switch's single side never becomes a branch the switch
// selects, and joins the switch once the old piece is gone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RelayEditor.h"
#include "editor/ObjectEditorEdit.h"
#include "fixtures/TrackHands.h"
#include "scene/TerrainObject.h"
#include "tools/sample/SamplePlan.h"
#include "track/TrackPosition.h"
#include "traffic/Control.h"
#include "traffic/Junction.h"

namespace {

using fixtures::End;

class LaidOver : public RelayEditor {
protected:
    const sample::LinePlan plan = sample::samplePlan();

    // The piece of a row from chainage s0 to s1.
    Scene::Track* pieceOf(int row, float s0, float s1) {
        const Vector3D a = plan.rowPoint(row, s0), b = plan.rowPoint(row, s1);
        for (const auto& entry : world().tracks)
            if ((entry.second->start.position - a).length() < 0.05f && (entry.second->end.position - b).length() < 0.05f)
                return entry.second;
        return nullptr;
    }
    // Every joint with a vacant place belongs to a switch: its carrier's state
    // selects its branch by place.
    std::string vacantOutsideSwitches() {
        std::string found;
        const auto carriers = fixtures::jointCarriers(world());
        for (const auto& entry : world().joints) {
            if (!entry.second->hasVacancy()) continue;
            auto carrier = carriers.find(entry.second);
            if (carrier == carriers.end() || !carrier->second.front()->drivesSwitches())
                found += "joint " + std::to_string(entry.first) + "\n";
        }
        return found;
    }
};

// Track A from 650 to 700 (chainage 250 to 300), a plain piece: a piece laid
// over its first 20 m with S and the old piece deleted, or the other way
// round; then the rest laid up to the next piece. A unit's position runs
// from the piece before to the piece after; saved and loaded the same.
TEST_F(LaidOver, APlainPieceReplacedEitherWayRound) {
    for (bool overFirst : {true, false}) {
        SCOPED_TRACE(overFirst ? "laid over, then the old piece deleted" : "deleted, then laid");
        openPristine();
        Scene::Track* old = pieceOf(sample::RowA, 250.0f, 300.0f);
        ASSERT_TRUE(old);
        fixtures::Across across;
        ASSERT_TRUE(across.read(old));
        const uint32_t beforeId = across.fromId, nextId = across.toId;

        auto layFirst = [&] {
            return fixtures::lay(*this, across.from(world()), plan.rowPoint(sample::RowA, 270.0f), 20.0f,
                                 {EditorTrackStraight});
        };
        Scene::Track* first = nullptr;
        if (overFirst) {
            first = layFirst();
            ASSERT_TRUE(first);
            ASSERT_TRUE(fixtures::deletePiece(*this, old));
        } else {
            ASSERT_TRUE(fixtures::deletePiece(*this, old));
            first = layFirst();
            ASSERT_TRUE(first);
        }
        EXPECT_EQ(vacantOutsideSwitches(), "");
        Scene::Track* before = world().tracks[beforeId];
        EXPECT_EQ(fixtures::pieceAhead(before, before->length - 5.0f, 1, 15.0f), first) << "onto the new piece";

        ASSERT_TRUE(fixtures::lay(*this, End{first, 1}, across.to(world()), {EditorTrackStraight}));
        EXPECT_EQ(lines(fixtures::jointFaults(world())), "");
        EXPECT_EQ(fixtures::pieceAhead(before, before->length - 5.0f, 1, 60.0f), world().tracks[nextId]) << "through to the next";
        EXPECT_EQ(fixtures::pieceAhead(world().tracks[nextId], 5.0f, -1, 60.0f), before) << "and back";

        save();
        openSampleLine();
        EXPECT_EQ(vacantOutsideSwitches(), "");
        EXPECT_EQ(lines(fixtures::jointFaults(world())), "");
        before = world().tracks[beforeId];
        EXPECT_EQ(fixtures::pieceAhead(before, before->length - 5.0f, 1, 60.0f), world().tracks[nextId]) << "saved and loaded";
    }
}

// A piece laid with S exactly over the plain piece from chainage 250 to 300
// of track A. Objects > Edit object: wherever along it, a click selects the
// new piece, a second click at the same spot the old one below, a third the
// new one again, and the message line says which ("the piece laid last, 1
// of 2 here"); the plain joints at their ends are called no switches.
// Delete then takes the old piece, and the new one carries the trains.
TEST_F(LaidOver, ASecondClickAtTheSameSpotSelectsThePieceBelow) {
    openPristine();
    Scene::Track* old = pieceOf(sample::RowA, 250.0f, 300.0f);
    ASSERT_TRUE(old);
    fixtures::Across across;
    ASSERT_TRUE(across.read(old));
    const uint32_t beforeId = across.fromId, nextId = across.toId;
    Scene::Track* laid = fixtures::lay(*this, across.from(world()), across.to(world()), {EditorTrackStraight});
    ASSERT_TRUE(laid);
    ASSERT_LT((laid->end.position - old->end.position).length(), 0.05f) << "exactly over the old piece";

    editor->onCommand(302);
    auto* tool = dynamic_cast<ObjectEditorEdit*>(editor->activeTool());
    ASSERT_TRUE(tool);
    const std::string laidLast =
        "Selected: the piece laid last, 1 of 2 here. A click at the same spot, without moving the mouse or the "
        "camera, selects the one laid before it.";
    const std::string laidFirst =
        "Selected: the piece laid first, 2 of 2 here. A click at the same spot, without moving the mouse or the "
        "camera, selects the piece laid last again.";
    for (float s : {252.5f, 258.0f, 275.0f, 285.0f, 297.5f}) {
        SCOPED_TRACE(s);
        aim(plan.rowPoint(sample::RowA, s));
        std::vector<const Scene::BaseObject*> selected;
        std::vector<std::string> said;
        for (int i = 0; i < 3; ++i) {
            click();
            frame();
            selected.push_back(tool->selection.get());
            said.push_back(editor->messageShown() ? editor->message.c_str() : "");
        }
        EXPECT_EQ(selected,
                  (std::vector<const Scene::BaseObject*>{laid->owner.get(), old->owner.get(), laid->owner.get()}));
        EXPECT_EQ(said, (std::vector<std::string>{laidLast, laidFirst, laidLast}));
    }

    aim(plan.rowPoint(sample::RowA, 275.0f));
    click();
    click();
    ASSERT_EQ(tool->selection.get(), old->owner.get());
    key(EditorDelete);
    key(EditorCancel);
    frame();
    EXPECT_EQ(world().tracks.count(laid->id), 1u);
    EXPECT_EQ(vacantOutsideSwitches(), "");
    EXPECT_EQ(lines(fixtures::jointFaults(world())), "");
    Scene::Track* before = world().tracks[beforeId];
    EXPECT_EQ(fixtures::pieceAhead(before, before->length - 5.0f, 1, 60.0f), world().tracks[nextId]) << "over the new piece";
    EXPECT_EQ(fixtures::pieceAhead(world().tracks[nextId], 5.0f, -1, 60.0f), before) << "and back";
}

// X1B thrown to the crossover; a piece laid over its single side with S from
// the track before it into the leg straight on. The old single side keeps
// carrying the trains and the new piece is no branch of the switch. With the
// old piece deleted the new one joins the switch, which still follows X1B:
// thrown, from the new piece onto the diagonal; straight on, onto the leg.
TEST_F(LaidOver, ASwitchsSingleSideReplacedWhileTheSwitchIsThrown) {
    openPristine();
    const Vector3D x1bAt = plan.rowPoint(sample::RowB, 110.0f);
    Scene::TrackJoint* turnout = fixtures::switchJointAt(world(), x1bAt);
    ASSERT_TRUE(turnout && turnout->partner);
    Scene::Track* single = fixtures::switchPiece(turnout, fixtures::SingleSide);
    Scene::Track* straight = fixtures::switchPiece(turnout, fixtures::StraightLeg);
    Scene::Track* diagonal = fixtures::switchPiece(turnout, fixtures::DivergingLeg);
    fixtures::Across across;
    ASSERT_TRUE(across.read(single));
    TrafficControl::Junction* x1b = editor->controls.front()->findJunction("X1B");
    ASSERT_TRUE(x1b);
    x1b->setPosition(1);
    tick();
    ASSERT_EQ(turnout->selected, 1);

    Scene::Track* laid = fixtures::lay(*this, across.from(world()), across.to(world()), {EditorTrackStraight});
    ASSERT_TRUE(laid);
    ASSERT_EQ(turnout->partner->branches.size(), 1u) << "no second branch beside the single side";
    // From the diagonal towards the single side: onto the old piece.
    EXPECT_EQ(fixtures::pieceAhead(diagonal, 2.0f, -1, 4.0f), single);
    EXPECT_EQ(fixtures::pieceAhead(straight, 2.0f, -1, 4.0f), single);

    // The new piece covers the old one, so no click reaches the old one: it
    // is taken as the selection of Objects > Edit object and deleted.
    editor->onCommand(302);
    auto* tool = dynamic_cast<ObjectEditorEdit*>(editor->activeTool());
    ASSERT_TRUE(tool);
    tool->selection = single->owner;
    key(EditorDelete);
    key(EditorCancel);
    tick();
    EXPECT_EQ(lines(fixtures::jointFaults(world())), "");
    ASSERT_TRUE(turnout->partner);
    EXPECT_EQ(turnout->partner->branches[0].track, laid) << "the new piece joins the switch";
    Scene::Track* beyond = world().tracks[across.fromId];
    EXPECT_EQ(fixtures::pieceAhead(beyond, beyond->length - 2.0f, 1, 10.0f), diagonal) << "thrown";
    x1b->setPosition(0);
    tick();
    EXPECT_EQ(fixtures::pieceAhead(beyond, beyond->length - 2.0f, 1, 10.0f), straight) << "straight on";

    save();
    openSampleLine();
    turnout = fixtures::switchJointAt(world(), x1bAt);
    ASSERT_TRUE(turnout);
    EXPECT_NE(fixtures::follows(fixtures::jointCarriers(world())[turnout].front()).find("follows X1B"),
              std::string::npos);
    EXPECT_EQ(lines(fixtures::jointFaults(world())), "");
}

}  // namespace
