// Edits of "Sample Line" in the route editor that leave the line whole, or
// only shorten it at its end, say no cut at the edit, the save or the start
// of a mode; the joining rule makes no joint whose places lead nowhere; a
// piece of the line whose neighbour was deleted first is not taken for a
// stray at its turnout.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "RelayEditor.h"
#include "fixtures/TrackHands.h"
#include "track/LineCuts.h"

namespace {

using fixtures::End;

class LineWhole : public PristineRelayEditor {
protected:
    std::string cuts() { return Scene::describeCuts(Scene::lineCuts(world())).c_str(); }
    // No cut after the edit: none said by it, none at the save, none where
    // a mode starts on the map saved.
    void expectNoCut(const std::string& step) {
        EXPECT_EQ(message().find("cut"), std::string::npos) << step << ": " << message();
        EXPECT_EQ(cuts(), "") << step;
        editor->message = String();
        save();
        EXPECT_EQ(message(), "") << step;
    }
    // Whether a train off `from` at its end runs onto `to` within `ahead`
    // metres, and back.
    bool through(const End& from, Scene::Track* to, float ahead) {
        Scene::Track* a = from.track;
        const float off = from.which ? a->length - 2.0f : 2.0f;
        const int way = from.which ? 1 : -1;
        const float back = to->length / 2.0f;
        return fixtures::pieceAhead(a, off, way, ahead + 2.0f) == to &&
               fixtures::pieceAhead(to, back, -way, ahead + back) == a;
    }
};

// Y5's last piece with its buffer stop deleted, then the piece before it:
// the siding is shorter, nothing is cut.
TEST_F(LineWhole, ASidingShortenedAtItsEndIsNoCut) {
    for (const float z : {70.0f, 110.0f}) {
        Scene::Track* piece = pieceBetween(420, z, 420, z + 40.0f);
        ASSERT_TRUE(piece) << z;
        editor->message = String();
        ASSERT_TRUE(fixtures::deletePiece(*this, piece));
        expectNoCut("Y5 shortened to " + std::to_string(int(z + 40.0f)));
    }
    openSampleLine();
    EXPECT_EQ(Scene::cutsSaidAtStart(world()), "");
}

// Pieces laid with G in open ground: across the way 2.2 m beyond the
// buffer-stop ends of Y2 to Y4, and at a right angle ending 2.1 m before
// the side of Y1.
TEST_F(LineWhole, TrackAcrossTheWayOrBesideAnEndIsNoTrackAhead) {
    const struct {
        const char* name;
        Vector3D from, to;
    } rows[] = {
        {"across the depot's buffer-stop ends", Vector3D(405, 0, 67.8f), Vector3D(417, 0, 67.8f)},
        {"at a right angle before the side of Y1", Vector3D(390, 0, 150), Vector3D(399.9f, 0, 150)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        openPristine();
        editor->message = String();
        ASSERT_TRUE(fixtures::layBetween(*this, row.from, row.to, 0.0f, {EditorTrackJoin}));
        expectNoCut(row.name);
        openSampleLine();
        EXPECT_EQ(Scene::cutsSaidAtStart(world()), "");
    }
}

// A stray with G from track A's joint at (402, 750) towards B, then B's
// piece 345 (750-800) deleted; G from 343's end pointed 0.6 m from the
// stray's end and 1.9 m from 347's start. The stray's end faces away: the
// piece joins 347's start, and a train runs through on B.
TEST_F(LineWhole, APieceEndJoinsTheLinesEndNotAStraysEndBesideIt) {
    Scene::Track* a750 = pieceBetween(402, 700, 402, 750);
    Scene::Track* b343 = pieceBetween(398, 700, 398, 750);
    Scene::Track* b345 = pieceBetween(398, 750, 398, 800);
    Scene::Track* b347 = pieceBetween(398, 800, 398, 850);
    ASSERT_TRUE(a750 && b343 && b345 && b347);
    Scene::Track* stray =
        fixtures::layBetween(*this, End{a750, 1}.inward(1.5f), Vector3D(399.5f, 0, 798), 0.0f, {EditorTrackJoin});
    ASSERT_TRUE(stray);
    ASSERT_TRUE(fixtures::deletePiece(*this, b345));
    editor->message = String();
    Scene::Track* laid = fixtures::lay(*this, End{b343, 1}, Vector3D(399.2f, 0, 798.5f), 0.0f, {EditorTrackJoin});
    ASSERT_TRUE(laid);
    for (const auto& entry : world().joints) {
        const Scene::TrackJoint* joint = entry.second;
        EXPECT_FALSE(joint->branches.size() > 1 && !joint->partner)
            << "a joint of " << joint->branches.size() << " places leads nowhere; " << message();
    }
    EXPECT_LT((laid->end.position - b347->start.position).length(), 0.05f) << message();
    EXPECT_TRUE(through(End{b343, 1}, b347, 55.0f)) << message();
    editor->message = String();
    save();
    EXPECT_EQ(message().find("398."), std::string::npos) << message();
}

// The same stray, B left whole: no free end of the line lies within reach.
// G from open ground pointed 0.6 m from the stray's end: the piece's end
// lies there, left free, and the message line says why.
TEST_F(LineWhole, APieceEndPointedAtAStraysEndRunningTheSameWayIsLeftFree) {
    Scene::Track* a750 = pieceBetween(402, 700, 402, 750);
    ASSERT_TRUE(a750);
    Scene::Track* stray =
        fixtures::layBetween(*this, End{a750, 1}.inward(1.5f), Vector3D(399.5f, 0, 798), 0.0f, {EditorTrackJoin});
    ASSERT_TRUE(stray);
    editor->message = String();
    Scene::Track* laid =
        fixtures::layBetween(*this, Vector3D(393, 0, 740), Vector3D(399.2f, 0, 798.5f), 0.0f, {EditorTrackJoin});
    ASSERT_TRUE(laid);
    for (const auto& entry : world().joints) {
        const Scene::TrackJoint* joint = entry.second;
        EXPECT_FALSE(joint->branches.size() > 1 && !joint->partner)
            << "a joint of " << joint->branches.size() << " places leads nowhere; " << message();
    }
    EXPECT_TRUE(fixtures::isFree(laid->endJoint)) << message();
    EXPECT_LT((laid->end.position - stray->end.position).length(), 0.05f)
        << laid->end.position.x << ", " << laid->end.position.z << " / " << stray->end.position.x << ", "
        << stray->end.position.z;
    EXPECT_NE(message().find("The piece's end meets the track end it was pointed at running the same way, with no "
                             "track across it: a joint there would lead nowhere, so it is left free."),
              std::string::npos)
        << message();
    EXPECT_EQ(cuts(), "");
}

// A loop at the turnout that the stray makes at (402, 800) (a stray from
// 43's end and a piece on from it), then the line relaid from the far side:
// 47 (850-900) deleted, then 45 (800-850) at the turnout. The turnout keeps
// 45's place: 47's kept course shows where the line ran. 45 and 47 laid
// back, the line runs through again.
TEST_F(LineWhole, APieceOfTheLineIsNoStrayWhenItsNeighbourWentFirst) {
    Scene::Track* a43 = pieceBetween(402, 750, 402, 800);
    Scene::Track* a45 = pieceBetween(402, 800, 402, 850);
    Scene::Track* a47 = pieceBetween(402, 850, 402, 900);
    ASSERT_TRUE(a43 && a45 && a47);
    const End after47 = fixtures::endAt(world(), a47->end.position, a47);
    Scene::Track* a49 = after47.track;
    ASSERT_TRUE(a49 && after47.which == 0);
    Scene::Track* stray =
        fixtures::layBetween(*this, End{a43, 1}.inward(1.5f), Vector3D(410, 0, 825), 0.0f, {EditorTrackJoin});
    ASSERT_TRUE(stray);
    ASSERT_TRUE(fixtures::lay(*this, End{stray, 1}, Vector3D(418, 0, 850), 0.0f, {EditorTrackJoin}));
    ASSERT_TRUE(fixtures::deletePiece(*this, a47));
    editor->message = String();
    ASSERT_TRUE(fixtures::deletePiece(*this, a45));
    EXPECT_NE(message().find("The line is cut at 402.0, 800.0: the turnout there keeps the deleted track's place"),
              std::string::npos)
        << message();
    const Scene::TrackJoint* turnout = a43->endJoint ? a43->endJoint->partner : nullptr;
    ASSERT_TRUE(turnout);
    const TrackBranch* line = turnout->selectedBranch();
    EXPECT_FALSE(line && line->track == stray) << "the line went to the loop";

    Scene::Track* back45 = fixtures::lay(*this, End{a43, 1}, Vector3D(402, 0, 850), 50.0f, {EditorTrackDynamic});
    ASSERT_TRUE(back45);
    ASSERT_TRUE(fixtures::lay(*this, End{back45, 1}, End{a49, 0}, {EditorTrackStraight}));
    EXPECT_TRUE(through(End{a43, 1}, a49, 102.0f)) << message();
    EXPECT_EQ(cuts(), "");
}

}  // namespace
