// Track 37 of "Sample Line", from (402, 600) to (402, 650) between tracks 35
// and 39, deleted and laid back the ordinary ways a user lays a line back:
// in two pieces beside a stray, with a short piece laid by mistake first,
// with a stray joined to the track first, a metre short or a metre aside.
// Wherever the pieces meet end to end in line a train runs through both
// ways; where the line stays cut, the message line says so, at the delete,
// at the lay and at the save. The same hands give the same network whether
// or not the map was saved and opened in between.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "LineWalk.h"
#include "RelayEditor.h"
#include "fixtures/TrackHands.h"
#include "track/LineCuts.h"

namespace {

using fixtures::End;

class LineLaidBack : public PristineRelayEditor {
protected:
    uint32_t id35 = 0, id37 = 0, id39 = 0;

    void SetUp() override {
        PristineRelayEditor::SetUp();
        if (HasFatalFailure()) return;
        find();
    }
    void find() {
        Scene::Track* t37 = pieceBetween(402, 600, 402, 650);
        ASSERT_TRUE(t37);
        const End a = fixtures::endAt(world(), t37->start.position, t37);
        const End b = fixtures::endAt(world(), t37->end.position, t37);
        ASSERT_TRUE(a.track && b.track);
        id35 = a.track->id, id37 = t37->id, id39 = b.track->id;
    }
    Scene::Track* track(uint32_t id) { return world().tracks.count(id) ? world().tracks[id] : nullptr; }
    End end35() { return End{track(id35), 1}; }
    End start39() { return End{track(id39), 0}; }
    // The piece a train off 35 (towards Eastgate) stands on `ahead` metres
    // past 35's end, and one off 39 (towards Westgate) past 39's start.
    const Scene::Track* eastwards(float ahead) {
        Scene::Track* t = track(id35);
        return fixtures::pieceAhead(t, t->length - 2.0f, 1, ahead + 2.0f);
    }
    const Scene::Track* westwards(float ahead) { return fixtures::pieceAhead(track(id39), 2.0f, -1, ahead + 2.0f); }
    void expectThrough(const std::string& when) {
        EXPECT_EQ(eastwards(60.0f), track(id39)) << when << ": from Westgate through to track 39";
        EXPECT_EQ(westwards(60.0f), track(id35)) << when << ": from Eastgate through to track 35";
    }
    // 37 deleted, the map perhaps saved and opened again.
    void deleteAndMaybeReopen(bool reopen) {
        editor->message = String();
        EXPECT_TRUE(fixtures::deletePiece(*this, track(id37)));
        if (reopen) {
            save();
            openSampleLine();
        }
    }
};

// A stray laid with G from 35's end to the ground at (410, 625) makes the
// joint a turnout that no junction throws; 37 deleted keeps its place,
// vacant, and the message line says the line is cut there and at 39's
// start. 37 laid back with S in two pieces split at (402, 625), either
// piece first, with or without a save and a fresh open after the delete:
// the piece at (402, 600) takes the place, the free end between the pieces
// is said until the second joins it, and the line runs through both ways.
// The stray deleted, the network is the sample's.
TEST_F(LineLaidBack, InTwoPiecesBesideAStrayTheLineRunsThrough) {
    const struct {
        const char* name;
        bool fromWestgate;
        const char* first;   // what the first piece's lay says
        const char* second;  // and the second's
    } rows[] = {
        {"the piece at 35 first", true,
         "The piece's start takes the place of the deleted track at the turnout at 402.0, 600.0: the line leads "
         "onto it as far as its free end at 402.0, 625.0. The line is cut at 402.0, 625.0, where track ends free in "
         "the place of deleted track: a train stops there.",
         ""},
        {"the piece at 39 first", false,
         "The line is cut at 402.0, 625.0, where track ends free in the place of deleted track: a train stops "
         "there.",
         "The piece's end takes the place of the deleted track at the turnout at 402.0, 600.0: the line leads onto "
         "it again."},
    };
    for (const auto& row : rows)
        for (bool reopened : {false, true}) {
            SCOPED_TRACE(std::string(row.name) + (reopened ? ", saved and opened after the delete" : ""));
            openPristine();
            find();
            fixtures::LineWalks walks(world(), *names);
            editor->message = String();
            Scene::Track* stray = fixtures::layBetween(*this, end35().inward(1.5f), Vector3D(410, 0, 625), 0.0f,
                                                       {EditorTrackJoin});
            ASSERT_TRUE(stray);
            const uint32_t strayId = stray->id;
            EXPECT_NE(message().find("the joint there becomes a turnout that no junction throws, and leads on as "
                                     "before, onto the track towards 402.0, 650.0"),
                      std::string::npos)
                << message();
            deleteAndMaybeReopen(false);
            std::string said = message();
            EXPECT_NE(said.find("The line is cut at 402.0, 600.0: the turnout there keeps the deleted track's "
                                "place, vacant"),
                      std::string::npos)
                << said;
            EXPECT_NE(said.find("The line is cut at 402.0, 650.0, where track ends free in the place of deleted "
                                "track: a train stops there."),
                      std::string::npos)
                << said;
            if (reopened) {
                save();
                EXPECT_NE(message().find("with the line cut at 402.0, 600.0, where a turnout leads into the place "
                                         "of a deleted track and at 402.0, 650.0, where track ends free in the "
                                         "place of deleted track: a train stops there"),
                          std::string::npos)
                    << message();
                openSampleLine();
            }
            EXPECT_EQ(walks.faults(world()), "");
            EXPECT_EQ(walks.stopsUnsaid(world(), said), "");

            editor->message = String();
            Scene::Track* first = fixtures::lay(*this, row.fromWestgate ? end35() : start39(), Vector3D(402, 0, 625),
                                                25.0f, {EditorTrackStraight});
            ASSERT_TRUE(first);
            EXPECT_NE(message().find(row.first), std::string::npos) << message();
            said += message();
            if (row.fromWestgate) {
                EXPECT_EQ(eastwards(5.0f), first);
            }
            EXPECT_EQ(walks.faults(world()), "");
            EXPECT_EQ(walks.stopsUnsaid(world(), said), "");
            editor->message = String();
            Scene::Track* second =
                fixtures::lay(*this, End{first, 1}, row.fromWestgate ? start39() : end35(), {EditorTrackStraight});
            ASSERT_TRUE(second);
            EXPECT_NE(message().find(row.second), std::string::npos) << message();
            EXPECT_EQ(message().find("The line is cut"), std::string::npos) << message();
            expectThrough("laid back");
            EXPECT_EQ(walks.faults(world()), "");
            EXPECT_EQ(walks.stopsUnsaid(world(), ""), "");
            EXPECT_TRUE(Scene::lineCuts(world()).empty());

            ASSERT_TRUE(fixtures::deletePiece(*this, track(strayId)));
            expectThrough("the stray deleted");
            expectOriginal();
        }
}

// The same hands, with and without a save and a fresh open after the
// delete: the network saved at the end is the same.
TEST_F(LineLaidBack, TheSameHandsGiveTheSameNetworkWhetherOrNotTheMapWasSavedBetween) {
    std::vector<std::string> graphs;
    for (bool reopened : {false, true}) {
        SCOPED_TRACE(reopened ? "saved and opened after the delete" : "in one go");
        openPristine();
        find();
        ASSERT_TRUE(fixtures::layBetween(*this, end35().inward(1.5f), Vector3D(410, 0, 625), 0.0f, {EditorTrackJoin}));
        deleteAndMaybeReopen(reopened);
        Scene::Track* first = fixtures::lay(*this, end35(), Vector3D(402, 0, 625), 25.0f, {EditorTrackStraight});
        ASSERT_TRUE(first);
        ASSERT_TRUE(fixtures::lay(*this, End{first, 1}, start39(), {EditorTrackStraight}));
        save();
        std::string faults;
        graphs.push_back(lines(savedGraph(*names, &faults)));
        EXPECT_EQ(faults, "");
    }
    EXPECT_EQ(graphs[0], graphs[1]);
}

// 37 deleted; a short piece laid with S from 39's start back towards 35 by
// mistake, ending on the ground at (402, 615); 37 laid again with S from 35's
// end to 39's start: it takes the line from the short piece, which ends
// free, and the message line says so; a train from Eastgate runs through.
// The short piece deleted, the network is the sample's.
TEST_F(LineLaidBack, AMistakeLaidFirstGivesTheLineToThePieceLaidFromEndToEnd) {
    fixtures::LineWalks walks(world(), *names);
    deleteAndMaybeReopen(false);
    Scene::Track* mistake = fixtures::lay(*this, start39(), Vector3D(402, 0, 615), 35.0f, {EditorTrackStraight});
    ASSERT_TRUE(mistake);
    EXPECT_EQ(westwards(5.0f), mistake);
    editor->message = String();
    Scene::Track* laid = fixtures::lay(*this, end35(), start39(), {EditorTrackStraight});
    ASSERT_TRUE(laid);
    EXPECT_NE(message().find("The piece's end takes a further place at the joint at 402.0, 650.0, which becomes a "
                             "turnout that no junction throws: it leads onto this piece now: the track towards "
                             "402.0, 615.0, which it led onto, ends free."),
              std::string::npos)
        << message();
    expectThrough("laid from end to end");
    EXPECT_EQ(walks.stopsUnsaid(world(), ""), "");
    ASSERT_TRUE(fixtures::deletePiece(*this, mistake));
    expectThrough("the mistake deleted");
    expectOriginal();
}

// 37 deleted; a stray laid with G from 35's end to the ground at (410, 625)
// joins 35's end, and the message line says a train off 35 runs onto it; 37
// laid again with S from 35's end to 39's start takes a further place there
// and the line, which the stray ends free; the stray deleted, the sample's.
TEST_F(LineLaidBack, AStrayJoinedFirstGivesTheLineToThePieceLaidAgain) {
    fixtures::LineWalks walks(world(), *names);
    deleteAndMaybeReopen(false);
    editor->message = String();
    Scene::Track* stray =
        fixtures::layBetween(*this, end35().inward(1.5f), Vector3D(410, 0, 625), 0.0f, {EditorTrackJoin});
    ASSERT_TRUE(stray);
    EXPECT_NE(message().find("The piece's start joins the track end it was pointed at, 17.7 degrees off line: a "
                             "train off that track runs onto this piece."),
              std::string::npos)
        << message();
    editor->message = String();
    Scene::Track* laid = fixtures::lay(*this, end35(), start39(), {EditorTrackStraight});
    ASSERT_TRUE(laid);
    EXPECT_NE(message().find("The piece's start takes a further place at the joint at 402.0, 600.0, which becomes "
                             "a turnout that no junction throws: it leads onto this piece now: the track towards "
                             "410.0, 625.0, which it led onto, ends free."),
              std::string::npos)
        << message();
    expectThrough("laid again");
    EXPECT_EQ(walks.stopsUnsaid(world(), ""), "");
    ASSERT_TRUE(fixtures::deletePiece(*this, stray));
    expectOriginal();
}

// Beside the stray at 35's end, 37 deleted and laid back towards 39's start:
// pointed 1.5 m short of it with S, or 1.2 m aside of it with G, the piece
// ends at 39's start, which it joins, and the line runs through; laid 1.5 m
// short with its length typed in dynamic mode (D), it takes the place and
// the gap at its end is said; with G 3 m aside of 39's start (3.4 degrees
// off the track 37 was), it takes a further place, the line stays cut and
// the lay says how to lay it, and the save and the cuts the map has say
// where.
TEST_F(LineLaidBack, LaidBackShortOrAsideIsSaid) {
    const struct {
        const char* name;
        Vector3D to;
        float length;
        int key;
        bool fills;
        const char* said;
        const char* cut;  // at the save ("" none)
    } rows[] = {
        {"S pointed 1.5 m short", Vector3D(402, 0, 648.5f), 0.0f, EditorTrackStraight, true,
         "The piece's start takes the place of the deleted track at the turnout at 402.0, 600.0: the line leads "
         "onto it again.",
         ""},
        {"G pointed 1.2 m aside", Vector3D(403.2f, 0, 650), 0.0f, EditorTrackJoin, true,
         "The piece's start takes the place of the deleted track at the turnout at 402.0, 600.0: the line leads "
         "onto it again.",
         ""},
        {"D 1.5 m short", Vector3D(402, 0, 648.5f), 48.5f, EditorTrackDynamic, true,
         "The line is cut at 402.0, 648.5, where track ends free 1.5 m short of the track ahead: a train stops "
         "there.",
         "with the line cut at 402.0, 648.5, where track ends free 1.5 m short of the track ahead and at 402.0, "
         "650.0, where track ends free in the place of deleted track: a train stops there until track is laid "
         "again or joined there."},
        {"G 3 m aside", Vector3D(405, 0, 650), 0.0f, EditorTrackJoin, false,
         "The piece's start joins the track end it was pointed at, 3.4 degrees off the track there: the turnout "
         "there (no junction throws it) leads on as before, into the place of a deleted track, kept vacant: a "
         "train stops there until track is laid again along where that track lay.",
         "with the line cut at 402.0, 600.0, where a turnout leads into the place of a deleted track and at 402.0, "
         "650.0, where track ends free in the place of deleted track: a train stops there until track is laid "
         "again along where the deleted track lay."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        openPristine();
        find();
        ASSERT_TRUE(fixtures::layBetween(*this, end35().inward(1.5f), Vector3D(410, 0, 625), 0.0f, {EditorTrackJoin}));
        deleteAndMaybeReopen(false);
        editor->message = String();
        Scene::Track* laid = fixtures::layBetween(*this, end35().inward(1.5f), row.to, row.length, {row.key});
        ASSERT_TRUE(laid);
        EXPECT_NE(message().find(row.said), std::string::npos) << message();
        EXPECT_EQ(eastwards(5.0f), row.fills ? laid : nullptr);
        editor->message = String();
        save();
        if (*row.cut) {
            EXPECT_NE(message().find(row.cut), std::string::npos) << message();
        } else {
            EXPECT_EQ(message(), "");
        }
    }
}

// Where the line curves as 7.8 m chords, about a degree apart: at the block
// joint (405.1, 949.6) between 61 and 63, a stray laid with G from 61's end,
// 63 deleted, then laid back from the turnout. In curve mode (C) to 65's
// start, from end to end of where 63 lay, the piece takes its place and
// joins 65: the line runs through both ways. In straight mode (S) to 65's
// start the piece takes the place too, but runs on in 61's heading and ends
// beside 65's start, free, which is said. With S half way along where 63
// lay, a degree off it, the piece takes a further place, and the lay says
// how to lay it.
TEST_F(LineLaidBack, OnACurveOfChordsAPieceFromEndToEndTakesThePlace) {
    const struct {
        const char* name;
        int key;
        bool halfWay, fills, through;
        const char* said;
    } rows[] = {
        {"C", EditorTrackCurve, false, true, true,
         "The piece's start takes the place of the deleted track at the turnout at 405.1, 949.6: the line leads "
         "onto it again."},
        {"S", EditorTrackStraight, false, true, false,
         "where track ends free on other track, not joined to it: a train stops there."},
        {"S half way", EditorTrackStraight, true, false, false,
         "degrees off the deleted track, more than 0.9: a piece takes the place when it reaches from end to end of "
         "where that track lay, or runs in line with it"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        openPristine();
        Scene::Track* t63 = nullptr;
        for (const auto& entry : world().tracks) {
            Scene::Track* t = entry.second;
            if (std::hypot(t->start.position.x - 405.1f, t->start.position.z - 949.6f) < 0.1f) t63 = t;
        }
        ASSERT_TRUE(t63);
        EXPECT_NEAR(t63->length, 7.8f, 0.1f);
        const End end61 = fixtures::endAt(world(), t63->start.position, t63);
        const End start65 = fixtures::endAt(world(), t63->end.position, t63);
        ASSERT_TRUE(end61.track && start65.track);
        const uint32_t id61 = end61.track->id, id65 = start65.track->id;
        Vector3D halfWay;
        t63->getPose(0.5f, &halfWay, nullptr);
        Vector3D target;
        ASSERT_TRUE(fixtures::sidingTarget(*this, end61, &target));
        ASSERT_TRUE(fixtures::layBetween(*this, end61.inward(1.5f), target, 0.0f, {EditorTrackJoin}));
        ASSERT_TRUE(fixtures::deletePiece(*this, t63));
        editor->message = String();
        Scene::Track* laid = row.halfWay ? fixtures::lay(*this, End{track(id61), 1}, halfWay, 0.0f, {row.key})
                                         : fixtures::lay(*this, End{track(id61), 1}, End{track(id65), 0}, {row.key});
        ASSERT_TRUE(laid);
        EXPECT_NE(message().find(row.said), std::string::npos) << message();
        Scene::Track *t61 = track(id61), *t65 = track(id65);
        EXPECT_EQ(fixtures::pieceAhead(t61, t61->length - 1.0f, 1, 3.0f) == laid, row.fills);
        EXPECT_EQ(fixtures::pieceAhead(t61, t61->length - 1.0f, 1, 12.0f) == t65, row.through) << "on to 65";
        EXPECT_EQ(fixtures::pieceAhead(t65, 1.0f, -1, 12.0f) == t61, row.through) << "back to 61";
        EXPECT_EQ(Scene::lineCuts(world()).empty(), row.through)
            << Scene::describeCuts(Scene::lineCuts(world())).c_str();
    }
}

}  // namespace
