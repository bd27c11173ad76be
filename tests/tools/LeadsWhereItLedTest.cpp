// A turnout that no junction throws leads where it led: a piece laid at it,
// in any mode, takes a further place, and the message line says which way
// the turnout leads; it takes the line only where what the turnout led onto
// stops short and the piece leads on along that way. Each row as a user met
// it on "Sample Line".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LineWalk.h"
#include "RelayEditor.h"
#include "fixtures/TrackHands.h"

namespace {

using fixtures::End;

class LeadsWhereItLed : public PristineRelayEditor {
protected:
    // A position `inside` metres into the piece from its end `which`,
    // running out through that end: the piece it stands on `ahead` metres on.
    static const Scene::Track* onFrom(const End& from, float inside, float ahead) {
        return fixtures::pieceAhead(from.track, from.which ? from.track->length - inside : inside,
                                    from.which ? 1 : -1, ahead);
    }
};

// S pressed at a joined end instead of G: a piece laid back over the track
// in line from the start of the next piece, shorter than the piece it lies
// on (8.7 m over track 29, whose end meets track 31 at (402, 545); 21.2 m
// over track 41 from track 43's start at (402, 750)). It takes a further place,
// and the message line says the joint leads on as before. The piece under it
// deleted: the short piece lies over a part of it and takes its place, and
// a train from the next piece runs onto it to its free end. Laid again with
// S where it lay: the line leads onto it, for it runs on past where the
// short piece ends free, and a train runs over it onto the track before;
// saved and loaded the same. The short piece deleted, the network is the
// sample's.
TEST_F(LeadsWhereItLed, AShortPieceLaidBackOverTheTrackGivesTheLineToTheTrackLaidAgain) {
    const struct {
        const char* name;
        float z0, z1;     // the piece laid over, along track A at x = 402
        float pointerX, pointerZ;  // S takes the distance to the pointer
    } rows[] = {{"over track 29", 535, 545, 407, 537.9f}, {"over track 41", 700, 750, 409, 730}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        openPristine();
        fixtures::LineWalks walks(world(), *names);
        Scene::Track* under = pieceBetween(402, row.z0, 402, row.z1);
        ASSERT_TRUE(under);
        const End next = fixtures::endAt(world(), under->end.position, under);
        const End before = fixtures::endAt(world(), under->start.position, under);
        ASSERT_TRUE(next.track && before.track);
        const uint32_t nextId = next.track->id;

        editor->message = String();
        Scene::Track* shortPiece =
            fixtures::lay(*this, next, Vector3D(row.pointerX, 0, row.pointerZ), 0.0f, {EditorTrackStraight});
        ASSERT_TRUE(shortPiece);
        const std::string there = String::format("%.1f, %.1f", 402.0f, row.z1).c_str();
        const std::string towards = String::format("%.1f, %.1f", 402.0f, row.z0).c_str();
        EXPECT_NE(message().find("takes a further place at the joint at " + there +
                                 ", which becomes a turnout that no junction throws: it leads on as before, onto "
                                 "the track towards " +
                                 towards + "."),
                  std::string::npos)
            << message();
        Scene::TrackJoint* joint = under->endJoint;
        ASSERT_TRUE(joint && joint->branches.size() == 2u);
        EXPECT_EQ(joint->selectedBranch()->track, under);
        EXPECT_EQ(walks.faults(world()), "");

        editor->message = String();
        ASSERT_TRUE(fixtures::deletePiece(*this, under));
        const Vector3D shortEnd = shortPiece->end.position;
        const std::string shortTowards = String::format("%.1f, %.1f", shortEnd.x, shortEnd.z).c_str();
        EXPECT_NE(message().find("The line at the joint at " + there + " now leads onto the track towards " +
                                 shortTowards + "."),
                  std::string::npos)
            << message();
        save();
        EXPECT_EQ(onFrom(End{world().tracks[nextId], 0}, 1.0f, 4.0f), shortPiece) << "onto the short piece";
        EXPECT_EQ(onFrom(End{world().tracks[nextId], 0}, 1.0f, shortPiece->length + 2.0f), nullptr)
            << "to its free end";
        EXPECT_EQ(walks.faults(world()), "");

        editor->message = String();
        Scene::Track* laid = fixtures::lay(*this, before, End{world().tracks[nextId], 0}, {EditorTrackStraight});
        ASSERT_TRUE(laid);
        EXPECT_NE(message().find("takes a further place at the joint at " + there +
                                 ", which becomes a turnout that no junction throws: it leads onto this piece now: "
                                 "the track towards " + shortTowards + ", which it led onto, ends free."),
                  std::string::npos)
            << message();
        EXPECT_EQ(onFrom(End{world().tracks[nextId], 0}, 1.0f, 4.0f), laid);
        EXPECT_EQ(onFrom(End{world().tracks[nextId], 0}, 1.0f, row.z1 - row.z0 + 3.0f), before.track);
        EXPECT_EQ(walks.faults(world()), "");
        expectSavedSound();

        ASSERT_TRUE(fixtures::deletePiece(*this, shortPiece));
        expectOriginal();
    }
}

// A stray laid with G from the ground at (416, 322) to the end of the depot
// piece at (411, 340), where YW2's diverging leg meets it 12.7 degrees off
// line. The stray runs on from the leg straighter (2.8 degrees off) than the
// depot piece, so it goes in front of it, where a junction bound later
// throws it at rest; the joint leads on onto the depot piece as before, and
// a move from the ladder runs into it, with YW2 thrown either way it can be.
TEST_F(LeadsWhereItLed, AStrayWhereTheLineBendsLeavesTheLineOnTheDepotTrack) {
    fixtures::LineWalks walks(world(), *names);
    Scene::Track* depot = pieceBetween(411, 335, 411, 340);
    Scene::Track* leg = pieceBetween(411, 340, 406.5f, 360);
    ASSERT_TRUE(depot && leg);
    editor->message = String();
    Scene::Track* stray = fixtures::layBetween(*this, Vector3D(416, 0, 322), End{depot, 1}.inward(1.5f), 0.0f,
                                               {EditorTrackJoin});
    ASSERT_TRUE(stray);
    EXPECT_NE(message().find("joins the track end it was pointed at as the way straight on: the joint there becomes a "
                             "turnout that no junction throws, and leads on as before, onto the track towards "
                             "411.0, 335.0"),
              std::string::npos)
        << message();
    Scene::TrackJoint* joint = depot->endJoint;
    ASSERT_TRUE(joint && joint->branches.size() == 2u);
    EXPECT_EQ(joint->branches[0].track, stray);
    EXPECT_EQ(joint->selectedBranch()->track, depot);
    EXPECT_EQ(onFrom(End{leg, 0}, 1.0f, 3.0f), depot) << "from the ladder into the depot track";
    EXPECT_EQ(walks.faults(world()), "");
    expectSavedSound();
    ASSERT_TRUE(fixtures::deletePiece(*this, stray));
    expectOriginal();
}

// On open ground east of Westgate: a straight laid with G from (430, 680)
// to (430, 710), a curve of about 134 m radius laid on from its end with C,
// then a straight laid on from the same end with S. The straight takes a
// further place of the curve's joint and the message line says the line
// leads on onto the curve as before; a train off the first straight runs
// onto the curve.
TEST_F(LeadsWhereItLed, AStraightLaidFromTheEndOfACurveLeavesTheLineOnTheCurve) {
    Scene::Track* first = fixtures::layBetween(*this, Vector3D(430, 0, 680), Vector3D(430, 0, 710), 0.0f,
                                               {EditorTrackJoin});
    ASSERT_TRUE(first);
    Scene::Track* curve = fixtures::lay(*this, End{first, 1}, Vector3D(431.5f, 0, 730), 20.0f, {EditorTrackCurve});
    ASSERT_TRUE(curve);
    ASSERT_EQ(first->endJoint->partner, curve->startJoint) << "the curve joined as the line";
    editor->message = String();
    Scene::Track* straight = fixtures::lay(*this, End{first, 1}, Vector3D(430, 0, 740), 30.0f, {EditorTrackStraight});
    ASSERT_TRUE(straight);
    Vector3D far;
    curve->getPose(1.0f, &far, nullptr);
    EXPECT_NE(message().find(std::string("takes a further place at the joint at 430.0, 710.0, which becomes a turnout "
                                         "that no junction throws: it leads on as before, onto the track towards ") +
                             String::format("%.1f, %.1f.", far.x, far.z).c_str()),
              std::string::npos)
        << message();
    ASSERT_EQ(straight->startJoint, curve->startJoint);
    EXPECT_EQ(curve->startJoint->selectedBranch()->track, curve);
    EXPECT_EQ(onFrom(End{first, 1}, 5.0f, 10.0f), curve) << "a train off the straight runs onto the curve";
    EXPECT_EQ(lines(fixtures::jointFaults(world())), "");
}

// A turnout changes only at an edit at its joint. 37 deleted; a siding laid
// with C from 35's end; then with S from 35's end to (402, 625): a further
// place at the joint, which leads on onto the siding. The rest laid with S
// from that piece's end to 39's start, an edit at other joints: the piece
// now leads on, straighter than the siding, but the turnout at (402, 600)
// still leads onto the siding, as it does after a stray laid and a piece
// deleted elsewhere on the map, and saved and opened again.
TEST_F(LeadsWhereItLed, AnEditAwayFromATurnoutLeavesItsLineAlone) {
    Scene::Track* t37 = pieceBetween(402, 600, 402, 650);
    ASSERT_TRUE(t37);
    const End e35 = fixtures::endAt(world(), t37->start.position, t37);
    const End s39 = fixtures::endAt(world(), t37->end.position, t37);
    ASSERT_TRUE(e35.track && s39.track);
    const uint32_t id35 = e35.track->id, id39 = s39.track->id;
    ASSERT_TRUE(fixtures::deletePiece(*this, t37));
    Scene::Track* siding = fixtures::laySiding(*this, End{world().tracks[id35], 1});
    ASSERT_TRUE(siding);
    const uint32_t sidingId = siding->id;
    Scene::Track* half = fixtures::lay(*this, End{world().tracks[id35], 1}, Vector3D(402, 0, 625), 0.0f,
                                       {EditorTrackStraight});
    ASSERT_TRUE(half);
    Scene::TrackJoint* turnout = world().tracks[sidingId]->startJoint;
    ASSERT_TRUE(turnout && turnout->branches.size() == 2u);
    auto leadsOnto = [&]() {
        Scene::Track* t35 = world().tracks[id35];
        return fixtures::pieceAhead(t35, t35->length - 1.0f, 1, 4.0f);
    };
    ASSERT_EQ(leadsOnto(), world().tracks[sidingId]);
    ASSERT_TRUE(fixtures::lay(*this, End{half, 1}, End{world().tracks[id39], 0}, {EditorTrackStraight}));
    EXPECT_EQ(leadsOnto(), world().tracks[sidingId]) << "the rest laid at other joints";
    Scene::Track* t43 = pieceBetween(402, 750, 402, 800);
    ASSERT_TRUE(t43);
    ASSERT_TRUE(fixtures::layBetween(*this, End{t43, 1}.inward(1.5f), Vector3D(410, 0, 825), 0.0f,
                                     {EditorTrackJoin}));
    ASSERT_TRUE(fixtures::deletePiece(*this, pieceBetween(402, 800, 402, 850)));
    EXPECT_EQ(leadsOnto(), world().tracks[sidingId]) << "a stray laid and a piece deleted elsewhere";
    save();
    openSampleLine();
    EXPECT_EQ(leadsOnto(), world().tracks[sidingId]) << "saved and opened again";
}

}  // namespace
