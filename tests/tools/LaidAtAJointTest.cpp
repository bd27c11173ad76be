// Pieces laid where track ends already meet: a piece takes a place in a
// joint only where the user laid a diverging piece there (poses that match,
// a switch's or a vacant place, join mode pointed at it), trains keep to the
// track in line, and every end the preview put on a track end is joined or
// named on the message line.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "RelayEditor.h"
#include "editor/TrackEditor.h"
#include "fixtures/TrackHands.h"
#include "tools/sample/SamplePlan.h"
#include "track/SwitchJoint.h"

namespace {

using fixtures::Across;
using fixtures::End;
using fixtures::isFree;

const float Pi = 3.14159265f;

class LaidAtAJoint : public PristineRelayEditor {
protected:
    const sample::LinePlan plan = sample::samplePlan();

    // Track 41 of the sample, the plain 50 m piece of track A from
    // (402, 700) to (402, 750), and the pieces before and after it.
    Scene::Track* t41 = nullptr;
    End before41, after41;

    void SetUp() override {
        PristineRelayEditor::SetUp();
        if (HasFatalFailure()) return;
        findTrack41();
    }
    void findTrack41() {
        t41 = pieceBetween(402, 700, 402, 750);
        ASSERT_TRUE(t41);
        before41 = fixtures::endAt(world(), t41->start.position, t41);
        after41 = fixtures::endAt(world(), t41->end.position, t41);
        ASSERT_TRUE(before41.track && after41.track);
    }
    Vector3D switchAt(const char* name) const {
        for (const sample::SwitchPlan& s : plan.switches)
            if (s.name == name) return plan.rowPoint(s.row, s.s);
        return Vector3D();
    }
    // A point on the ground `distance` metres from the point, along the
    // heading.
    static Vector3D ground(const Vector3D& from, float heading, float distance) {
        return Vector3D(from.x + distance * std::sin(heading), 0.0f, from.z + distance * std::cos(heading));
    }
    // A piece laid in join mode (G) from a point on the ground to a track
    // end, the pointer 1.5 m inside that end's piece.
    Scene::Track* strayTo(const Vector3D& from, const End& to) {
        editor->message = String();
        return fixtures::layBetween(*this, from, to.inward(1.5f), 0.0f, {EditorTrackJoin});
    }
};

// Item by item as a user met it: a piece laid with G from the ground to the
// start of track 41 (17.7 degrees off) takes a place of the joint there and
// says so; the turnout leads on along track A. Track 41 deleted: a train on
// track A stops where it lay rather than turn off. Track 41 laid again (S
// from the track before to the track after): a train on track A runs on over
// it, the stray piece stays beside it, and once that is deleted the network
// is the sample's, in the editor and saved.
TEST_F(LaidAtAJoint, AStrayPieceAtAJoinedEndLeadsNoTrainOffTheLine) {
    Scene::Track* stray = strayTo(Vector3D(410, 0, 725), End{t41, 0});
    ASSERT_TRUE(stray);
    EXPECT_NE(message().find("The piece's end joins the track end it was pointed at, 17.7 degrees"), std::string::npos)
        << message();
    Scene::TrackJoint* there = t41->startJoint;
    ASSERT_EQ(there, stray->endJoint);
    ASSERT_EQ(there->branches.size(), 2u);
    EXPECT_EQ(there->selectedBranch()->track, t41);
    EXPECT_EQ(lines(fixtures::jointFaults(world())), "");

    ASSERT_TRUE(fixtures::deletePiece(*this, t41));
    save();
    EXPECT_EQ(lines(fixtures::jointFaults(world())), "");
    const Scene::Track* ahead = fixtures::pieceAhead(before41.track, before41.track->length - 1.0f, 1, 5.0f);
    EXPECT_NE(ahead, stray) << "a train on track A does not turn off onto the stray piece";

    Scene::Track* laid = fixtures::lay(*this, before41, after41, {EditorTrackStraight});
    ASSERT_TRUE(laid);
    EXPECT_EQ(fixtures::pieceAhead(before41.track, before41.track->length - 1.0f, 1, 5.0f), laid);
    EXPECT_EQ(fixtures::pieceAhead(laid, laid->length - 1.0f, 1, 5.0f), after41.track);
    EXPECT_EQ(lines(fixtures::jointFaults(world())), "");
    expectSavedSound();

    ASSERT_TRUE(fixtures::deletePiece(*this, stray));
    expectOriginal();
}

// Join mode (G) from the ground to a track end, at angles on either side of
// the widest a switch's leg turns off (20 degrees): within it the piece's
// end joins as a further place of the joint on its side (from either side of
// the meeting point, pointed at either end there) or as the partner of a
// free end; beyond it the end is left free. The message line says which,
// and why.
TEST_F(LaidAtAJoint, JoinModeJoinsWithinTheWidestLegAndSaysWhy) {
    const Vector3D at = t41->start.position;
    // Track A runs along +z.
    const struct {
        const char* name;
        float degrees;
        bool beyond41;     // the stray lies on track 41's side, else on the track before it
        bool pointAt41;    // pointed at track 41's start, else the end of the track before it
        const char* said;  // a part of the message line
        bool joined;
    } rows[] = {
        {"41's side, 10 degrees, pointed at 41", 10.0f, true, true, "10.0 degrees off the track there", true},
        {"41's side, 10 degrees, pointed at the track before", 10.0f, true, false, "10.0 degrees off the track there",
         true},
        {"before 41, 12 degrees, pointed at 41", 12.0f, false, true, "12.0 degrees off the track there", true},
        {"41's side, 30 degrees", 30.0f, true, true,
         "30.0 degrees off line, more than join mode joins a piece at a track end (20 degrees)", false},
        {"before 41, 45 degrees", 45.0f, false, false,
         "45.0 degrees off line, more than join mode joins a piece at a track end (20 degrees)", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        openPristine();
        ASSERT_NO_FATAL_FAILURE(findTrack41());
        const float heading = row.beyond41 ? row.degrees * Pi / 180.0f : Pi + row.degrees * Pi / 180.0f;
        Scene::Track* stray = strayTo(ground(at, heading, 25.0f), row.pointAt41 ? End{t41, 0} : before41);
        ASSERT_TRUE(stray);
        EXPECT_NE(message().find(row.said), std::string::npos) << message();
        EXPECT_EQ(isFree(stray->endJoint), !row.joined);
        Scene::TrackJoint* side = row.beyond41 ? t41->startJoint : before41.joint();
        EXPECT_EQ(side->branches.size(), row.joined ? 2u : 1u);
        EXPECT_EQ(side->selectedBranch()->track, row.beyond41 ? t41 : before41.track) << "leads straight on";
        EXPECT_EQ(lines(fixtures::jointFaults(world())), "");
    }

    // A free end: the end of the track before 41 once 41 is deleted,
    // approached from 41's side 10 and 30 degrees off its line.
    for (float degrees : {10.0f, 30.0f}) {
        SCOPED_TRACE(degrees);
        openPristine();
        ASSERT_NO_FATAL_FAILURE(findTrack41());
        ASSERT_TRUE(fixtures::deletePiece(*this, t41));
        ASSERT_TRUE(isFree(before41.joint()));
        Scene::Track* stray = strayTo(ground(at, degrees * Pi / 180.0f, 25.0f), before41);
        ASSERT_TRUE(stray);
        const bool joined = degrees < 20.0f;
        EXPECT_EQ(before41.joint()->partner == stray->endJoint, joined) << message();
        EXPECT_NE(message().find(joined ? "joins the track end it was pointed at, 10.0 degrees off line"
                                        : "30.0 degrees off line, more than join mode joins a piece"),
                  std::string::npos)
            << message();
        EXPECT_EQ(lines(fixtures::jointFaults(world())), "");
    }
}

// X4A's three pieces deleted (its junction goes with the last), then laid
// again diagonal first: the diagonal in join mode from X4B to the switch's
// place, the single side with G into the diagonal's end (a kinked pair), the
// leg straight on with G pointed at that joint. The leg takes the first
// place, in front of the diagonal, where a junction bound later throws it at
// rest; the turnout, which no junction throws yet, leads on onto the
// diagonal as before. Each end is joined and the message line says how.
TEST_F(LaidAtAJoint, ASwitchLaidAgainDiagonalFirstTakesTheLegInFrontAndLeadsOnAsBefore) {
    Scene::TrackJoint* turnout = fixtures::switchJointAt(world(), switchAt("X4A"));
    ASSERT_TRUE(turnout);
    Vector3D x4a;
    ASSERT_TRUE(turnout->pose(&x4a, nullptr));
    Across across[3];
    Scene::Track* pieces[3];
    for (fixtures::SwitchPiece which : {fixtures::StraightLeg, fixtures::DivergingLeg, fixtures::SingleSide}) {
        pieces[which] = fixtures::switchPiece(turnout, which);
        ASSERT_TRUE(across[which].read(pieces[which]));
    }
    for (fixtures::SwitchPiece which : {fixtures::SingleSide, fixtures::StraightLeg, fixtures::DivergingLeg})
        ASSERT_TRUE(fixtures::deletePiece(*this, pieces[which]));
    auto beyond = [&](fixtures::SwitchPiece which) {
        const End from = across[which].from(world());
        return from.track ? from : across[which].to(world());
    };
    Scene::Track* diagonal = fixtures::lay(*this, beyond(fixtures::DivergingLeg), x4a, 0.0f, {EditorTrackJoin});
    ASSERT_TRUE(diagonal);
    editor->message = String();
    Scene::Track* single = fixtures::lay(*this, beyond(fixtures::SingleSide), End{diagonal, 1}, {EditorTrackJoin});
    ASSERT_TRUE(single);
    EXPECT_NE(message().find("The piece's end joins the track end it was pointed at"), std::string::npos) << message();
    editor->message = String();
    Scene::Track* leg = fixtures::lay(*this, beyond(fixtures::StraightLeg), End{diagonal, 1}, {EditorTrackJoin});
    ASSERT_TRUE(leg);
    EXPECT_NE(message().find("as the way straight on: the joint there becomes a turnout that no junction throws, "
                             "and leads on as before, onto the track towards"),
              std::string::npos)
        << message();
    EXPECT_NE(message().find("bound to a junction, it leads onto this piece at rest."), std::string::npos) << message();
    Scene::TrackJoint* joint = diagonal->endJoint;
    ASSERT_TRUE(joint && joint->branches.size() == 2u && joint->partner);
    EXPECT_EQ(joint->branches[0].track, leg);
    EXPECT_EQ(joint->branches[1].track, diagonal);
    EXPECT_EQ(joint->selectedBranch()->track, diagonal) << "it leads where it led";
    EXPECT_EQ(joint->partner, single->endJoint);
    EXPECT_EQ(lines(fixtures::jointFaults(world())), "");
}

// Pieces whose shape would not fit: a curve (C) from YW4's single side to
// where its deleted diverging leg ended runs the other way from its headings
// and is not laid; a curve from the depot track Y3 to YW2, where the deleted
// leg lay, meets the switch 25.4 degrees off its line, wider than a switch's
// leg, and is left free there; from YW2 to Y3 it leaves the switch in line
// as its diverging leg and meets Y3 25.4 degrees off. The message line says
// each.
TEST_F(LaidAtAJoint, PiecesThatDoNotFitAreNotLaidOrLeftFreeAndSaid) {
    {
        SCOPED_TRACE("C from YW4 to the far end of its diverging leg");
        Scene::TrackJoint* turnout = fixtures::switchJointAt(world(), switchAt("YW4"));
        Scene::Track* leg = fixtures::switchPiece(turnout, fixtures::DivergingLeg);
        Scene::Track* single = fixtures::switchPiece(turnout, fixtures::SingleSide);
        Across across;
        ASSERT_TRUE(leg && single && across.read(leg));
        ASSERT_TRUE(fixtures::deletePiece(*this, leg));
        const size_t pieces = world().tracks.size();
        editor->onCommand(401);
        choose("addtrk_packlist", "sample");
        choose("addtrk_objlist", "Straight track");
        aim(End{single, 1}.inward(1.5f));
        frame();
        key(EditorTrackCurve);
        aim(across.from(world()).inward(1.5f));
        frame();
        click();
        EXPECT_EQ(world().tracks.size(), pieces);
        EXPECT_NE(message().find("The piece is not laid: its course runs the other way"), std::string::npos)
            << message();
        key(EditorCancel);
        key(EditorCancel);
    }
    Vector3D at;
    ASSERT_TRUE(fixtures::switchJointAt(world(), switchAt("YW2"))->pose(&at, nullptr));
    const std::string yw2 = String::format("the switch at %.1f, %.1f", at.x, at.z).c_str();
    const struct {
        const char* name;
        bool towardsTheSwitch;
        std::string said;
    } rows[] = {
        {"C from Y3 to YW2", true, "The piece's end meets " + yw2 + " 25.4 degrees off the switch's line"},
        {"C from YW2 to Y3", false,
         "The piece is laid as the diverging leg of " + yw2 +
             " (state 1), in the place of the deleted leg. The piece's end meets the track end it was pointed at 25.4 degrees off line, more than "
             "join mode joins a piece at a track end (20 degrees): it is left free."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        openPristine();
        Scene::TrackJoint* turnout = fixtures::switchJointAt(world(), switchAt("YW2"));
        Scene::Track* leg = fixtures::switchPiece(turnout, fixtures::DivergingLeg);
        Across across;
        ASSERT_TRUE(leg && across.read(leg));
        ASSERT_TRUE(fixtures::deletePiece(*this, leg));
        editor->message = String();
        const End y3 = across.from(world()), single = across.to(world());
        Scene::Track* laid = row.towardsTheSwitch ? fixtures::lay(*this, y3, single, {EditorTrackCurve})
                                                  : fixtures::lay(*this, single, y3, {EditorTrackCurve});
        ASSERT_TRUE(laid);
        EXPECT_NE(message().find(row.said), std::string::npos) << message();
        EXPECT_FALSE(isFree(laid->startJoint)) << "joined where the curve starts in line";
        EXPECT_TRUE(isFree(laid->endJoint));
        EXPECT_EQ(lines(fixtures::jointFaults(world())), "");
    }
}

// A chord of a curve, which meets both neighbours out of line, deleted and
// laid again with G from end to end: both ends are joined, the message line
// says of each end how far off line it joins, and the network is the
// sample's.
TEST_F(LaidAtAJoint, AChordLaidAgainWithGNamesEachEnd) {
    Scene::Track* chord = nullptr;
    for (const auto& entry : world().tracks) {
        Scene::Track* t = entry.second;
        const Scene::TrackJoint *s = t->startJoint, *e = t->endJoint;
        if (!s || !e || !s->partner || !e->partner || s->branches.size() > 1 || e->branches.size() > 1 ||
            s->partner->branches.size() > 1 || e->partner->branches.size() > 1)
            continue;
        Vector3D in, out;
        t->getPose(0.0f, nullptr, &in);
        t->getPose(1.0f, nullptr, &out);
        in.y += Pi;
        if (!s->partner->matches(t->start.position, in, false) && !e->partner->matches(t->end.position, out, false))
            chord = t;
    }
    ASSERT_TRUE(chord);
    Across across;
    ASSERT_TRUE(across.read(chord));
    ASSERT_TRUE(fixtures::deletePiece(*this, chord));
    editor->message = String();
    Scene::Track* laid = fixtures::lay(*this, across.from(world()), across.to(world()), {EditorTrackJoin});
    ASSERT_TRUE(laid);
    for (const char* end : {"The piece's start joins the track end it was pointed at, ",
                            "The piece's end joins the track end it was pointed at, "})
        EXPECT_NE(message().find(end), std::string::npos) << message();
    EXPECT_FALSE(isFree(laid->startJoint));
    EXPECT_FALSE(isFree(laid->endJoint));
    expectOriginal();
}

}  // namespace
