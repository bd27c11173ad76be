// "Sample Line" edited in the route editor as users did it, then run: pieces
// laid at joints that no junction throws never take the line from the track
// it led onto, and pieces laid over track from end to end take its places
// and what stood on it once the old track is deleted. "Morning Service" in
// AI mode brings every unit home over the places; a car in Explore runs off
// a straight onto the curve laid on from its end, not onto the straight laid
// from the same end.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ExploreSession.h"
#include "MorningService.h"
#include "RelaidLegs.h"
#include "fixtures/LinesideHands.h"
#include "fixtures/StandsOnTrack.h"
#include "fixtures/TrackHands.h"
#include "train/Consist.h"
#include "train/TrainCab.h"
#include "train/TrainCoupler.h"

namespace {

// S pressed at a joined end instead of G: a short piece laid from the start
// of the next piece back over track 29 (8.7 m, to (402, 536.3)) and over
// track 41 (20 m, to (402, 730)); the piece under it deleted, the map saved,
// and the piece laid again with S from the track before it to the next one,
// with the line-side objects that stood on it put back by the README's steps.
std::string shortPiecesLaidBack(fixtures::EditorHands& hands) {
    const struct {
        float z0, z1, shortTo;
    } pieces[] = {{535, 545, 536.3f}, {700, 750, 730}};
    for (const auto& p : pieces) {
        Scene::Track* under = relaid::pieceBetween(hands.world(), 402, p.z0, 402, p.z1);
        if (!under) return "no piece of track A from " + std::to_string(int(p.z0));
        const fixtures::End before = fixtures::endAt(hands.world(), under->start.position, under);
        const fixtures::End next = fixtures::endAt(hands.world(), under->end.position, under);
        if (!before.track || !next.track) return "a free end beside the piece";
        const std::vector<relaid::Lineside> stood = relaid::linesideOn(under);
        if (!fixtures::lay(hands, next, Vector3D(409, 0, p.shortTo), p.z1 - p.shortTo, {EditorTrackStraight}))
            return "no short piece laid";
        if (!fixtures::deletePiece(hands, under)) return "the piece under it cannot be selected";
        const std::string saving = relaid::savedWithoutAWord(hands);
        if (!saving.empty()) return saving;
        Scene::Track* laid = fixtures::lay(hands, before, next, {EditorTrackStraight});
        if (!laid) return "nothing laid again";
        const std::string why = relaid::putBack(hands, laid, stood);
        if (!why.empty()) return why;
    }
    return "";
}

// G from the ground at (416, 322) to the end of the depot piece at
// (411, 340), where YW2's diverging leg meets it 12.7 degrees off line.
std::string strayWhereTheLadderBends(fixtures::EditorHands& hands) {
    Scene::Track* depot = relaid::pieceBetween(hands.world(), 411, 335, 411, 340);
    if (!depot) return "no depot piece at (411, 340)";
    if (!fixtures::layBetween(hands, Vector3D(416, 0, 322), fixtures::End{depot, 1}.inward(1.5f), 0.0f,
                              {EditorTrackJoin}))
        return "no stray laid";
    return "";
}

// A piece laid over the whole of a piece with S from the track before it to
// the track after it, and the old piece deleted (a second click at the same
// spot selects it): X1A's leg straight on, from (402, 500) to the switch's
// point at (402, 530); WG2's second platform piece, from (398, 450) to
// (398, 500), with the signal, the objects bound to its block and its
// markers on it.
std::string renewedByLayingOver(fixtures::EditorHands& hands) {
    const struct {
        float x, z0, z1;
    } pieces[] = {{402, 500, 530}, {398, 450, 500}};
    for (const auto& p : pieces) {
        Scene::Track* old = relaid::pieceBetween(hands.world(), p.x, p.z0, p.x, p.z1);
        fixtures::Across across;
        if (!old || !across.read(old)) return "no piece from " + std::to_string(int(p.z0));
        if (!fixtures::lay(hands, across.from(hands.world()), across.to(hands.world()), {EditorTrackStraight}))
            return "nothing laid over";
        if (!fixtures::deletePiece(hands, old)) return "the old piece cannot be selected";
    }
    return "";
}

class ServiceBesideShortPiecesAndAStray : public morning::PlayerBesideAi {
protected:
    uint8_t aiMode() const override { return 1; }
    void editSample() override {
        ASSERT_EQ(relaid::onSampleLine([](fixtures::EditorHands& hands) {
                      const std::string why = shortPiecesLaidBack(hands);
                      return why.empty() ? strayWhereTheLadderBends(hands) : why;
                  }),
                  "");
    }
};

// Arrivals into WG1 over X2 run back over track 29 laid again, past the
// short piece beside it; the unit bound for Y3 runs off YW2's leg into the
// depot track, past the stray; every unit comes home.
TEST_F(ServiceBesideShortPiecesAndAStray, EveryUnitComesHome) { runToTheEnd(); }

class ServiceOverTrackRenewed : public ServiceBesideShortPiecesAndAStray {
protected:
    void editSample() override { ASSERT_EQ(relaid::onSampleLine(renewedByLayingOver), ""); }
};

// Units leave WG1 over X1A's renewed leg and call at WG2 renewed with what
// stood on it; every unit comes home.
TEST_F(ServiceOverTrackRenewed, EveryUnitComesHome) { runToTheEnd(); }

// On open ground east of Westgate: a straight laid with G from (430, 620) to
// (430, 710), a curve of about 134 m radius laid on from its end with C to
// (436, 750), a straight laid on from the same end with S to (430, 760);
// the overhead wire set on the three pieces with Track > Wire, a start
// marker "C1" put on the first straight at (430, 690).
class ExploreOffTheEndOfACurve : public explore::Session {
protected:
    void editSample() override {
        ASSERT_EQ(relaid::onSampleLine([](fixtures::EditorHands& hands) -> std::string {
                      Scene::Track* first = fixtures::layBetween(hands, Vector3D(430, 0, 620), Vector3D(430, 0, 710),
                                                                 0.0f, {EditorTrackJoin});
                      if (!first) return "no first straight";
                      Scene::Track* curve = fixtures::lay(hands, fixtures::End{first, 1}, Vector3D(436, 0, 750),
                                                          40.0f, {EditorTrackCurve});
                      Scene::Track* straight = fixtures::lay(hands, fixtures::End{first, 1}, Vector3D(430, 0, 760),
                                                             50.0f, {EditorTrackStraight});
                      if (!curve || !straight) return "no curve or straight laid on";
                      for (Scene::Track* piece : {first, curve, straight})
                          if (!fixtures::wirePiece(hands, piece, 5.5f)) return "no wire set";
                      if (!fixtures::addObject(hands, "Start marker", Vector3D(430, 0, 690), {{"code", "C1"}}))
                          return "no start marker";
                      return "";
                  }),
                  "");
    }
};

// A car placed at C1, E, P, F, the handle to notch 1: it runs off the first
// straight onto the curve, and stands on it once braked.
TEST_F(ExploreOffTheEndOfACurve, TheCarRunsOntoTheCurve) {
    std::vector<Train*> unit = place("C1", 1);
    ASSERT_EQ(unit.size(), 1u);
    TrainCab* cab = takeCab(unit[0], 0);
    key(explore::SwitchOn);
    key(explore::Pantograph);
    key(explore::Forward);
    run(3);
    handleTo(cab, 1);
    // The coupler farthest along +z, and where it stands.
    auto leading = [&](Vector3D* at) -> const TrainCoupler* {
        const TrainCoupler* front = nullptr;
        for (const TrainCoupler* c : unit[0]->couplers) {
            Vector3D p;
            if (!c->trackPosition.track) continue;
            c->trackPosition.getPose(&p, nullptr, false);
            if (!front || p.z > at->z) front = c, *at = p;
        }
        return front;
    };
    Vector3D at;
    for (float t = 0; t < 120 && (!leading(&at) || at.z < 720.0f); t += 0.1f) step(0.1f);
    ASSERT_TRUE(leading(&at) && at.z >= 720.0f) << "the car ran past the end of the first straight";
    handleTo(cab, -4);
    for (int i = 0; i < 600 && cab->vehicle->speed != 0.0f; ++i) step(0.1f);
    const TrainCoupler* front = leading(&at);
    ASSERT_TRUE(front);
    const Scene::Track* on = front->trackPosition.track;
    EXPECT_GT(std::max(on->start.position.x, on->end.position.x), 435.0f) << "on the curve, not the straight";
    EXPECT_TRUE(fixtures::standsOnTrack(unit[0]));
}

}  // namespace
