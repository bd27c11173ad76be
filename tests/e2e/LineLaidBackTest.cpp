// "Sample Line" with track deleted and laid back in the route editor the
// ordinary ways users lay a line back, then run: beside a stray, in two
// pieces; renewed in parts, the old piece deleted between; with a short
// piece laid first by mistake; with a stray joined to the track first; in
// three parts after a piece laid too long, each part started pointed inside
// the last one's end. "Morning Service" in AI mode brings every unit home.
// A map where the line is still cut says where when Explore and an activity
// start on it, for as long in both.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ExploreSession.h"
#include "MorningService.h"
#include "RelaidLegs.h"
#include "activity/Activity.h"
#include "fixtures/ActivitySession.h"
#include "fixtures/TrackHands.h"
#include "foundation/Clock.h"

namespace {

using fixtures::End;

// The piece between the two points, either way round.
Scene::Track* pieceOf(fixtures::EditorHands& hands, float x, float za, float zb) {
    if (Scene::Track* t = relaid::pieceBetween(hands.world(), x, za, x, zb)) return t;
    return relaid::pieceBetween(hands.world(), x, zb, x, za);
}

// What stood on a piece put back on the two parts laid where it lay, the
// first from `from` `split` metres along.
std::string putBackOnParts(fixtures::EditorHands& hands, const std::vector<relaid::Lineside>& stood, float split,
                           Scene::Track* first, Scene::Track* second) {
    for (relaid::Lineside l : stood) {
        Scene::Track* on = l.distance < split ? first : second;
        if (l.distance >= split) l.distance -= split;
        const std::string why = relaid::putBack(hands, on, {l});
        if (!why.empty()) return why;
    }
    return "";
}

// A stray with G from 35's end at (402, 600) to the ground at (410, 625);
// track 37, from there to (402, 650), deleted and laid back with S in two
// pieces, split at (402, 625), from 35's end first.
std::string laidBackInTwoBesideAStray(fixtures::EditorHands& hands) {
    Scene::Track* t37 = pieceOf(hands, 402, 600, 650);
    if (!t37) return "no track 37";
    const End e35 = fixtures::endAt(hands.world(), t37->start.position, t37);
    const End s39 = fixtures::endAt(hands.world(), t37->end.position, t37);
    if (!e35.track || !s39.track) return "a free end beside track 37";
    const std::vector<relaid::Lineside> stood = relaid::linesideOn(t37);
    if (!fixtures::layBetween(hands, e35.inward(1.5f), Vector3D(410, 0, 625), 0.0f, {EditorTrackJoin}))
        return "no stray laid";
    if (!fixtures::deletePiece(hands, t37)) return "track 37 cannot be selected";
    Scene::Track* first = fixtures::lay(hands, e35, Vector3D(402, 0, 625), 25.0f, {EditorTrackStraight});
    if (!first) return "no first piece";
    Scene::Track* second = fixtures::lay(hands, End{first, 1}, s39, {EditorTrackStraight});
    if (!second) return "no second piece";
    return putBackOnParts(hands, stood, 25.0f, first, second);
}

// Track A from (402, 650) to (402, 700) renewed in parts from the track
// after it: 20 m laid with S back over it, the old piece deleted, the rest
// laid with S from that part's end to the track before.
std::string renewedInPartsFromTheFarEnd(fixtures::EditorHands& hands) {
    Scene::Track* old = pieceOf(hands, 402, 650, 700);
    fixtures::Across across;
    if (!old || !across.read(old)) return "no track from (402, 650) to (402, 700)";
    const std::vector<relaid::Lineside> stood = relaid::linesideOn(old);
    Scene::Track* part = fixtures::lay(hands, across.to(hands.world()), Vector3D(402, 0, 680), 20.0f,
                                       {EditorTrackStraight});
    if (!part) return "no part laid over";
    if (!fixtures::deletePiece(hands, old)) return "the old piece cannot be selected";
    Scene::Track* rest = fixtures::lay(hands, End{part, 1}, across.from(hands.world()), {EditorTrackStraight});
    if (!rest) return "the rest not laid";
    // The rest runs from 680 back to 650, the part from 700 to 680.
    for (relaid::Lineside l : stood) {
        Scene::Track* on = l.distance < 30.0f ? rest : part;
        l.distance = l.distance < 30.0f ? 30.0f - l.distance : 50.0f - l.distance;
        l.heading += 3.14159265f;
        l.sideways = -l.sideways;
        const std::string why = relaid::putBack(hands, on, {l});
        if (!why.empty()) return why;
    }
    return "";
}

// Track 41, from (402, 700) to (402, 750), deleted; a short piece laid with
// S from 43's start back to (402, 715) by mistake; 41 laid again with S from
// the track before to 43's start; the short piece deleted.
std::string aMistakeFirst(fixtures::EditorHands& hands) {
    Scene::Track* t41 = pieceOf(hands, 402, 700, 750);
    fixtures::Across across;
    if (!t41 || !across.read(t41)) return "no track 41";
    const std::vector<relaid::Lineside> stood = relaid::linesideOn(t41);
    if (!fixtures::deletePiece(hands, t41)) return "track 41 cannot be selected";
    Scene::Track* mistake = fixtures::lay(hands, across.to(hands.world()), Vector3D(402, 0, 715), 35.0f,
                                          {EditorTrackStraight});
    if (!mistake) return "no short piece laid";
    Scene::Track* laid = fixtures::lay(hands, across.from(hands.world()), across.to(hands.world()),
                                       {EditorTrackStraight});
    if (!laid) return "track 41 not laid again";
    if (!fixtures::deletePiece(hands, mistake)) return "the short piece cannot be selected";
    return relaid::putBack(hands, laid, stood);
}

// A stray with G from 43's end at (402, 800) to the ground at (410, 825);
// track 45, from there to (402, 850), deleted; a piece laid with S from the
// turnout 3.5 m too long, over 47's first metres, left there; 45 laid back
// with S in three parts, each next part pointed a little inside the last
// one's end, over the long piece.
std::string threePartsAfterAPieceTooLong(fixtures::EditorHands& hands) {
    Scene::Track* t45 = pieceOf(hands, 402, 800, 850);
    if (!t45) return "no track 45";
    const End e43 = fixtures::endAt(hands.world(), t45->start.position, t45);
    const End s47 = fixtures::endAt(hands.world(), t45->end.position, t45);
    if (!e43.track || !s47.track) return "a free end beside track 45";
    const std::vector<relaid::Lineside> stood = relaid::linesideOn(t45);
    if (!fixtures::layBetween(hands, e43.inward(1.5f), Vector3D(410, 0, 825), 0.0f, {EditorTrackJoin}))
        return "no stray laid";
    if (!fixtures::deletePiece(hands, t45)) return "track 45 cannot be selected";
    if (!fixtures::lay(hands, e43, Vector3D(402, 0, 853.5f), 0.0f, {EditorTrackStraight}))
        return "no piece laid too long";
    Scene::Track* parts[3] = {fixtures::lay(hands, e43, Vector3D(402, 0, 816.7f), 0.0f, {EditorTrackStraight}),
                              nullptr, nullptr};
    if (!parts[0]) return "no first part";
    parts[1] = fixtures::layBetween(hands, End{parts[0], 1}.inward(1.2f), Vector3D(402, 0, 833.3f), 0.0f,
                                    {EditorTrackStraight});
    if (!parts[1]) return "no second part";
    parts[2] = fixtures::layBetween(hands, End{parts[1], 1}.inward(1.3f), s47.inward(1.5f), 0.0f, {EditorTrackStraight});
    if (!parts[2]) return "no third part";
    for (relaid::Lineside l : stood) {
        int k = 0;
        while (k < 2 && l.distance > parts[k]->length) l.distance -= parts[k++]->length;
        const std::string why = relaid::putBack(hands, parts[k], {l});
        if (!why.empty()) return why;
    }
    return "";
}

class ServiceOverTrackLaidBack : public morning::PlayerBesideAi {
protected:
    uint8_t aiMode() const override { return 1; }
    void editSample() override {
        ASSERT_EQ(relaid::onSampleLine([](fixtures::EditorHands& hands) {
                      for (auto steps : {laidBackInTwoBesideAStray, renewedInPartsFromTheFarEnd, aMistakeFirst,
                                         threePartsAfterAPieceTooLong}) {
                          const std::string why = steps(hands);
                          if (!why.empty()) return why;
                      }
                      return std::string();
                  }),
                  "");
    }
};

// Every unit runs over track A laid back in those ways, both ways; every
// unit comes home.
TEST_F(ServiceOverTrackLaidBack, EveryUnitComesHome) { runToTheEnd(); }

// The stray beside track 37 and 37 deleted: the line is cut at (402, 600),
// where the turnout keeps 37's place, and at 39's start (402, 650).
std::string cutBesideAStray(fixtures::EditorHands& hands) {
    Scene::Track* t37 = pieceOf(hands, 402, 600, 650);
    if (!t37) return "no track 37";
    const End e35 = fixtures::endAt(hands.world(), t37->start.position, t37);
    if (!e35.track) return "no track 35";
    if (!fixtures::layBetween(hands, e35.inward(1.5f), Vector3D(410, 0, 625), 0.0f, {EditorTrackJoin}))
        return "no stray laid";
    return fixtures::deletePiece(hands, t37) ? "" : "track 37 cannot be selected";
}

const char* const CutSaid =
    "The line is cut at 402.0, 600.0, where a turnout leads into the place of a deleted track and at 402.0, 650.0, "
    "where track ends free in the place of deleted track: a train stops there. Lay the track again in the route "
    "editor.";

class ExploreOnACutLine : public explore::Session {
protected:
    void editSample() override {
        ASSERT_EQ(relaid::onSampleLine(cutBesideAStray), "");
        started = getTime();
    }
    double started = 0;  // program clock before the mode was made
};

TEST_F(ExploreOnACutLine, SaysWhereTheLineIsCut) {
    EXPECT_EQ(std::string(mode->message.c_str()), CutSaid);
    EXPECT_GE(mode->messageUntil, started + Activity::MessageSeconds) << "shown as long as an activity's";
}

TEST(ActivityOnACutLine, SaysWhereTheLineIsCut) {
    TempDir dir;
    std::string printed;
    ASSERT_TRUE(makeSampleWithTool(dir.path() + "/work", &printed)) << printed;
    ASSERT_EQ(relaid::onSampleLine(cutBesideAStray), "");
    ActivitySession session;
    const double started = getTime();
    ASSERT_TRUE(session.loadActivity("Sample", "Morning Service.act", 1, &printed));
    const std::string message = session.mode->message.c_str();
    EXPECT_NE(message.find(CutSaid), std::string::npos) << message;
    EXPECT_GE(session.mode->messageUntil, started + Activity::MessageSeconds);
    EXPECT_NE(printed.find(CutSaid), std::string::npos) << "on the terminal: " << printed;
    session.unload();
    resetPackIndex();
}

}  // namespace
