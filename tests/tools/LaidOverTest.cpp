// A piece laid over track that is there, then the old track deleted (or the
// old track deleted first). A piece over the whole of the old one takes its
// places, and what stood on it, when that is deleted (a switch's leg, its
// single side, a diagonal, a platform's piece); one over a part of it never
// takes the line; a piece laid over a switch's single side never becomes a
// branch the switch selects.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "RelayEditor.h"
#include "editor/ObjectEditorEdit.h"
#include "foundation/Matrix4x4.h"
#include "fixtures/TrackHands.h"
#include "scene/TerrainObject.h"
#include "tools/sample/SamplePlan.h"
#include "track/TerrainTrackObject.h"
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

// Track A from 650 to 700 (chainage 250 to 300), a plain piece, renewed in
// two parts: 20 m laid with S from the track before it (or back from the
// track after it), the rest laid up to the other track. With the old piece
// deleted first, a unit's position runs from the track before to the track
// after. With the first part laid over the old piece before it is deleted,
// the first part takes the old piece's place when it goes, and the message
// line says so: a train runs onto it, and once the rest is laid, through,
// both ways. Saved and loaded the same.
TEST_F(LaidOver, APlainPieceRenewedInParts) {
    for (bool overFirst : {true, false})
        for (bool fromAfter : {false, true}) {
            SCOPED_TRACE(std::string(overFirst ? "laid over, then the old piece deleted" : "deleted, then laid") +
                         (fromAfter ? ", from the track after" : ", from the track before"));
            openPristine();
            Scene::Track* old = pieceOf(sample::RowA, 250.0f, 300.0f);
            ASSERT_TRUE(old);
            fixtures::Across across;
            ASSERT_TRUE(across.read(old));
            const uint32_t beforeId = across.fromId, nextId = across.toId;
            Scene::Track* before = world().tracks[beforeId];
            // The first part's side: where a train comes from onto it.
            auto from = [&] { return fromAfter ? across.to(world()) : across.from(world()); };
            auto onto = [&](float ahead) {
                return fromAfter ? fixtures::pieceAhead(world().tracks[nextId], 5.0f, -1, ahead)
                                 : fixtures::pieceAhead(world().tracks[beforeId], before->length - 5.0f, 1, ahead);
            };
            auto layFirst = [&] {
                return fixtures::lay(*this, from(), plan.rowPoint(sample::RowA, fromAfter ? 280.0f : 270.0f), 20.0f,
                                     {EditorTrackStraight});
            };
            Scene::Track* first = nullptr;
            if (overFirst) {
                first = layFirst();
                ASSERT_TRUE(first);
                editor->message = String();
                ASSERT_TRUE(fixtures::deletePiece(*this, old));
                const Vector3D at = first->start.position;
                EXPECT_NE(message().find(String::format("The line at the joint at %.1f, %.1f now leads onto the "
                                                        "track towards ",
                                                        at.x, at.z)
                                             .c_str()),
                          std::string::npos)
                    << message();
            } else {
                ASSERT_TRUE(fixtures::deletePiece(*this, old));
                first = layFirst();
                ASSERT_TRUE(first);
            }
            EXPECT_EQ(vacantOutsideSwitches(), "");
            EXPECT_EQ(onto(15.0f), first) << "onto the first part";

            Scene::Track* rest = fixtures::lay(*this, End{first, 1}, fromAfter ? across.from(world()) : across.to(world()),
                                               {EditorTrackStraight});
            ASSERT_TRUE(rest);
            EXPECT_EQ(lines(fixtures::jointFaults(world())), "");
            EXPECT_EQ(fixtures::pieceAhead(before, before->length - 5.0f, 1, 60.0f), world().tracks[nextId])
                << "through to the next";
            EXPECT_EQ(fixtures::pieceAhead(world().tracks[nextId], 5.0f, -1, 60.0f), before) << "and back";

            save();
            openSampleLine();
            EXPECT_EQ(vacantOutsideSwitches(), "");
            EXPECT_EQ(lines(fixtures::jointFaults(world())), "");
            before = world().tracks[beforeId];
            EXPECT_EQ(fixtures::pieceAhead(before, before->length - 5.0f, 1, 60.0f), world().tracks[nextId])
                << "saved and loaded";
        }
}

// A piece laid over the whole of a switch's piece, as a user renews it: S
// from the track before X1A's (and X1B's) leg straight on to the switch's
// point, S over X1A's single side, G over the crossover's diagonal from X1B's
// single side to X1A's. The message line says that each end at the switch
// is left free until that track is deleted; the old piece deleted (a second
// click at the spot selects it), the new one has its places at both ends,
// nothing went with the old one, and the network is the sample's, in the
// editor and saved and loaded.
TEST_F(LaidOver, APieceOverASwitchsPieceTakesItsPlacesWhenThatIsDeleted) {
    const struct {
        const char* name;
        float x0, z0, x1, z1;
        bool join;
        std::vector<const char*> said;
    } rows[] = {
        {"X1A's leg straight on", 402, 500, 402, 530, false, {"lies over the track at the switch at 402.0, 530.0: its end there"}},
        {"X1B's leg straight on", 398, 510, 398, 550, false, {"lies over the track at the switch at 398.0, 510.0: its start there"}},
        {"X1A's single side", 402, 530, 402, 535, false, {"lies over the track at the switch at 402.0, 530.0: its start there"}},
        {"the diagonal of X1", 398, 510, 402, 530, true,
         {"lies over the track at the switch at 398.0, 510.0: its start there", "lies over the track at the switch at 402.0, 530.0: its end there"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        openPristine();
        const fixtures::PieceNames names(world());
        const std::vector<std::string> original = fixtures::jointGraph(world(), names);
        Scene::Track* old = pieceBetween(row.x0, row.z0, row.x1, row.z1);
        ASSERT_TRUE(old);
        fixtures::Across across;
        ASSERT_TRUE(across.read(old));
        editor->message = String();
        Scene::Track* laid = fixtures::lay(*this, across.from(world()), across.to(world()),
                                           {row.join ? EditorTrackJoin : EditorTrackStraight});
        ASSERT_TRUE(laid);
        for (const char* said : row.said) EXPECT_NE(message().find(said), std::string::npos) << message();
        EXPECT_NE(message().find("then the piece takes its place"), std::string::npos) << message();
        editor->message = String();
        ASSERT_TRUE(fixtures::deletePiece(*this, old));
        EXPECT_EQ(message().find("took with it"), std::string::npos) << message();
        EXPECT_FALSE(fixtures::isFree(laid->startJoint) || fixtures::isFree(laid->endJoint));
        expectNetwork(original, names);
    }
}

// A switch's leg renewed in parts, its first part laid from the switch: S
// from X1A's single side back over half of its leg straight on, G from
// X1B's single side over half of the crossover's diagonal. The lay says the
// part takes the leg's place at the switch when the leg is deleted; the
// delete says it did, and where the line now ends free.
TEST_F(LaidOver, ASwitchsLegRenewedInPartsIsSaidAtTheLayAndTheDelete) {
    const struct {
        const char* name;
        float x0, z0, x1, z1;  // the leg, from its far end to the switch
        float sx, sz;          // the switch's single side starts (or ends) here
        int key;
        const char* atLay;
        const char* atDelete;
    } rows[] = {
        {"X1A's leg straight on", 402, 500, 402, 530, 402, 530, EditorTrackStraight,
         "The piece lies over a part of the track at the switch at 402.0, 530.0: its start there is left free "
         "until that track is deleted; then the piece takes its place there.",
         "The piece laid over a part of the deleted leg takes its place at the switch at 402.0, 530.0 (state 0): "
         "set to 0, it leads onto the track towards 402.0, 515.0, which ends free."},
        {"X1's diagonal", 402, 530, 398, 510, 398, 510, EditorTrackJoin,
         "The piece lies over a part of the track at the switch at 398.0, 510.0: its start there is left free "
         "until that track is deleted; then the piece takes its place there.",
         "The piece laid over a part of the deleted leg takes its place at the switch at 398.0, 510.0 (state 1): "
         "set to 1, it leads onto the track towards 400.0, 520.0, which ends free."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        openPristine();
        Scene::Track* leg = pieceBetween(row.x0, row.z0, row.x1, row.z1);
        if (!leg) leg = pieceBetween(row.x1, row.z1, row.x0, row.z0);
        ASSERT_TRUE(leg);
        // The single side's end at the switch, whose pose points along the leg.
        Scene::TrackJoint* turnout =
            fixtures::switchJointAt(world(), Vector3D(row.sx, leg->start.position.y, row.sz));
        Scene::Track* side = fixtures::switchPiece(turnout, fixtures::SingleSide);
        ASSERT_TRUE(side);
        const fixtures::End single{side, uint8_t(side->endJoint == turnout->partner ? 1 : 0)};
        Vector3D half;
        leg->getPose(0.5f, &half, nullptr);
        editor->message = String();
        Scene::Track* part = fixtures::layBetween(*this, single.inward(1.5f), half, 0.0f, {row.key});
        ASSERT_TRUE(part);
        EXPECT_NE(message().find(row.atLay), std::string::npos) << message();
        editor->message = String();
        ASSERT_TRUE(fixtures::deletePiece(*this, leg));
        EXPECT_NE(message().find(row.atDelete), std::string::npos) << message();
        EXPECT_NE(message().find("The line is cut"), std::string::npos) << message();
    }
}

// S over WG2's second platform piece (from (398, 450) to (398, 500)), either
// way round, and the old piece deleted: the signal, the object bound to the
// block, the AI marker and the start marker that stood on it stand on the
// new piece where they stood, facing the same way along the line, and the
// delete says nothing went with it. The network is the sample's.
TEST_F(LaidOver, APlatformPieceLaidOverKeepsWhatStoodOnIt) {
    for (bool turned : {false, true}) {
        SCOPED_TRACE(turned ? "laid from the platform's end" : "laid towards the platform's end");
        openPristine();
        const fixtures::PieceNames names(world());
        const std::vector<std::string> original = fixtures::jointGraph(world(), names);
        Scene::Track* old = pieceBetween(398, 450, 398, 500);
        ASSERT_TRUE(old);
        // Where each object stands and which way along the line it faces
        // (its plain direction and the one its heading gives).
        struct Stood {
            Scene::TrackObjectKind kind;
            Matrix4x4 placed;
            Vector3D plain, facing;
        };
        auto standing = [](const Scene::Track* piece) {
            std::vector<Stood> all;
            for (const Scene::ObjectHandle& h : piece->objects)
                if (auto* o = dynamic_cast<Scene::TerrainTrackObject*>(h.get())) {
                    Vector3D angles;
                    piece->getPose(o->trackPosition.t, nullptr, &angles);
                    const Vector3D along(std::sin(angles.y), 0.0f, std::cos(angles.y));
                    all.push_back({o->kind, o->worldMatrix, along * float(o->trackPosition.direction),
                                   along * float(o->effectiveDirection())});
                }
            return all;
        };
        const std::vector<Stood> before = standing(old);
        ASSERT_GE(before.size(), 4u);
        fixtures::Across across;
        ASSERT_TRUE(across.read(old));
        Scene::Track* laid = turned ? fixtures::lay(*this, across.to(world()), across.from(world()), {EditorTrackStraight})
                                    : fixtures::lay(*this, across.from(world()), across.to(world()), {EditorTrackStraight});
        ASSERT_TRUE(laid);
        editor->message = String();
        ASSERT_TRUE(fixtures::deletePiece(*this, old));
        EXPECT_EQ(message().find("took with it"), std::string::npos) << message();
        const std::vector<Stood> after = standing(laid);
        ASSERT_EQ(after.size(), before.size());
        for (size_t k = 0; k < after.size(); ++k) {
            EXPECT_EQ(after[k].kind, before[k].kind);
            for (int r = 0; r < 4; ++r)
                for (int c = 0; c < 4; ++c) EXPECT_NEAR(after[k].placed.m[r][c], before[k].placed.m[r][c], 1e-3f);
            EXPECT_GT(after[k].plain.x * before[k].plain.x + after[k].plain.z * before[k].plain.z, 0.99f) << k;
            EXPECT_GT(after[k].facing.x * before[k].facing.x + after[k].facing.z * before[k].facing.z, 0.99f) << k;
        }
        expectNetwork(original, names);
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
