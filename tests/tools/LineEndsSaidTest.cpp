// Every place where a train stops short on "Sample Line" after an edit in
// the route editor is said: at the lay or delete that makes it, at Map >
// Save and where Explore and activities start. Pieces that end free over the
// next piece, overlap, stop short of the track ahead or end where a deleted
// piece lay; a plain piece of the line deleted; a switch left without its
// legs. A lay pointed near a free end joins that end, whatever piece lies
// under the pointer. The sample as made says nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "LineWalk.h"
#include "RelayEditor.h"
#include "fixtures/TrackHands.h"
#include "platform/window/MessageBox.h"
#include "scene/TerrainObject.h"
#include "scene/TerrainTile.h"
#include "tools/sample/SamplePlan.h"
#include "track/LineCuts.h"

namespace {

using fixtures::End;

class LineEndsSaid : public PristineRelayEditor {
protected:
    // Track A's piece from (402, z0) to (402, z1).
    Scene::Track* a(float z0, float z1) { return pieceBetween(402, z0, 402, z1); }
    End endOf(float z0, float z1, uint8_t which) { return End{a(z0, z1), which}; }
    // Everything the steps said, in order.
    std::string said;
    void step(const std::string& what) { said += what + "\n" + message() + "\n"; }
    // The id of the piece of track A whose end `which` lies at (402, z).
    uint32_t endingAt(float z, uint8_t which) {
        for (const auto& entry : world().tracks) {
            const Vector3D& p = which ? entry.second->end.position : entry.second->start.position;
            if (std::hypot(p.x - 402.0f, p.z - z) < 0.05f) return entry.first;
        }
        return 0;
    }
    // Whether a train off the piece `from` (towards Eastgate) reaches the
    // piece `to` `ahead` metres past `from`'s end, and back.
    bool through(uint32_t from, uint32_t to, float ahead) {
        Scene::Track *a = world().tracks.count(from) ? world().tracks[from] : nullptr,
                     *b = world().tracks.count(to) ? world().tracks[to] : nullptr;
        return a && b && fixtures::pieceAhead(a, a->length - 2.0f, 1, ahead + 2.0f) == b &&
               fixtures::pieceAhead(b, 2.0f, -1, ahead + 2.0f) == a;
    }
    // The kinds of the cuts, in order.
    std::vector<Scene::LineCut::Kind> kinds() {
        std::vector<Scene::LineCut::Kind> all;
        for (const Scene::LineCut& cut : Scene::lineCuts(world())) all.push_back(cut.kind);
        return all;
    }
    // A stray with G from 43's end to the ground at (410, 825), then 45
    // (800-850) deleted: the joint at (402, 800) keeps 45's place, vacant.
    void strayAnd45Deleted() {
        ASSERT_TRUE(fixtures::layBetween(*this, endOf(750, 800, 1).inward(1.5f), Vector3D(410, 0, 825), 0.0f,
                                         {EditorTrackJoin}));
        ASSERT_TRUE(fixtures::deletePiece(*this, a(800, 850)));
        step("45 deleted");
    }
};

TEST_F(LineEndsSaid, TheSampleAsMadeSaysNothing) {
    EXPECT_TRUE(Scene::lineCuts(world()).empty()) << Scene::describeCuts(Scene::lineCuts(world())).c_str();
    EXPECT_EQ(Scene::cutsSaidAtStart(world()), "");
    save();
    EXPECT_EQ(message(), "");
}

// Each row as a user laid it on a fresh sample; after its last step, where
// the line stops (or that it runs through both ways), and the words of that
// step, of the save and of a mode's start, the map saved and opened again.
TEST_F(LineEndsSaid, WhereTheLineStopsItIsSaid) {
    using Kind = Scene::LineCut::Kind;
    const struct Row {
        const char* name;
        std::function<void()> steps;
        const char* saidAtStep;   // in what the last step said
        std::vector<Kind> cuts;   // what stays cut, by place
        float from, to;           // a train runs from the piece ending at
                                  // (402, from) to the one starting at
                                  // (402, to) and back, or not (with cuts)
    } rows[] = {
        // A piece with S from the turnout 3.5 m too long, over 47's first
        // metres; then 45 laid back with S in three parts, each next part
        // pointed a little inside the last one's end, over the long piece:
        // each starts at that end and joins it.
        {"a piece too long, then three parts",
         [this]() {
             strayAnd45Deleted();
             End e43 = endOf(750, 800, 1);
             ASSERT_TRUE(fixtures::lay(*this, e43, Vector3D(402, 0, 853.5f), 0.0f, {EditorTrackStraight}));
             step("too long");
             EXPECT_NE(message().find("this piece runs on past where the deleted track ended"), std::string::npos)
                 << message();
             Scene::Track* first = fixtures::lay(*this, e43, Vector3D(402, 0, 816.7f), 0.0f, {EditorTrackStraight});
             ASSERT_TRUE(first);
             step("first part");
             EXPECT_NE(message().find("The piece's start takes the place of the deleted track at the turnout at "
                                        "402.0, 800.0: the line leads onto it as far as its free end at 402.0, "),
                       std::string::npos)
                 << message();
             EXPECT_NE(message().find("where track ends free on other track, not joined to it"), std::string::npos)
                 << message();
             Scene::Track* second = fixtures::layBetween(*this, End{first, 1}.inward(1.2f), Vector3D(402, 0, 833.3f),
                                                         0.0f, {EditorTrackStraight});
             ASSERT_TRUE(second);
             step("second part");
             EXPECT_LT((second->start.position - first->end.position).length(), 0.01f);
             Scene::Track* third = fixtures::layBetween(*this, End{second, 1}.inward(1.3f),
                                                        endOf(850, 900, 0).inward(1.5f), 0.0f, {EditorTrackStraight});
             ASSERT_TRUE(third);
             step("third part");
             EXPECT_LT((third->start.position - second->end.position).length(), 0.01f);
         },
         "", {}, 800, 850},
        // Two pieces that overlap: S from the turnout to the ground at
        // (402, 830), then S from 47's start back to (402, 826), pointed on
        // the first piece 4 m inside its end.
        {"two pieces that overlap",
         [this]() {
             strayAnd45Deleted();
             ASSERT_TRUE(fixtures::lay(*this, endOf(750, 800, 1), Vector3D(402, 0, 830), 0.0f, {EditorTrackStraight}));
             step("first");
             ASSERT_TRUE(fixtures::lay(*this, endOf(850, 900, 0), Vector3D(402, 0, 826), 0.0f, {EditorTrackStraight}));
             step("second");
         },
         "where track ends free on other track, not joined to it: a train stops there.",
         {Kind::OverTrack, Kind::OverTrack}, 800, 850},
        // A piece 0.6 m short of 47's start (its length typed in dynamic
        // mode): it takes the place, and the line leads onto it as far as
        // its free end.
        {"a piece 0.6 m short",
         [this]() {
             strayAnd45Deleted();
             ASSERT_TRUE(fixtures::lay(*this, endOf(750, 800, 1), Vector3D(402, 0, 849.4f), 49.4f,
                                       {EditorTrackDynamic}));
             step("short");
         },
         "The piece's start takes the place of the deleted track at the turnout at 402.0, 800.0: the line leads "
         "onto it as far as its free end at 402.0, 849.4.",
         {Kind::ShortOfTrack, Kind::WhereTrackLay}, 800, 850},
        // A plain piece of the line deleted (37, between plain joints).
        {"a plain piece deleted",
         [this]() {
             ASSERT_TRUE(fixtures::deletePiece(*this, a(600, 650)));
             step("37 deleted");
         },
         "The line is cut at 402.0, 600.0 and at 402.0, 650.0, where track ends free in the place of deleted "
         "track: a train stops there.",
         {Kind::WhereTrackLay, Kind::WhereTrackLay}, 600, 650},
        // A short piece laid back with S over 29 from 31's start by
        // mistake, then 29 deleted: the short piece takes its place, and
        // the line runs onto it to its free end.
        {"a part that takes a deleted piece's place",
         [this]() {
             const End next = fixtures::endAt(world(), a(535, 545)->end.position, a(535, 545));
             ASSERT_TRUE(next.track);
             ASSERT_TRUE(fixtures::lay(*this, next, Vector3D(407, 0, 537.9f), 0.0f, {EditorTrackStraight}));
             step("short piece");
             ASSERT_TRUE(fixtures::deletePiece(*this, a(535, 545)));
             step("29 deleted");
         },
         "The line is cut at 402.0, 535.0, where track ends free in the place of deleted track and at 402.0, "
         "536.3, where track ends free 1.3 m short of the track ahead: a train stops there.",
         {Kind::WhereTrackLay, Kind::ShortOfTrack}, 535, 545},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        openPristine();
        said.clear();
        fixtures::LineWalks walks(world(), *names);
        const uint32_t from = endingAt(row.from, 1), to = endingAt(row.to, 0);
        ASSERT_TRUE(from && to);
        row.steps();
        if (HasFatalFailure()) return;
        EXPECT_NE(message().find(row.saidAtStep), std::string::npos) << message();
        EXPECT_EQ(kinds(), row.cuts) << Scene::describeCuts(Scene::lineCuts(world())).c_str();
        const std::string cuts = Scene::describeCuts(Scene::lineCuts(world())).c_str();

        editor->message = String();
        save();
        const std::string atSave = message();
        if (row.cuts.empty()) {
            EXPECT_EQ(atSave, "");
        } else {
            EXPECT_NE(atSave.find("with the line cut " + cuts + ": a train stops there until "), std::string::npos)
                << atSave;
        }
        openSampleLine();
        const std::string atStart = Scene::cutsSaidAtStart(world()).c_str();
        EXPECT_EQ(atStart.empty(), row.cuts.empty()) << atStart;
        if (!row.cuts.empty()) {
            EXPECT_NE(atStart.find("The line is cut " + cuts + ": a train stops there."), std::string::npos)
                << atStart;
        }
        EXPECT_EQ(through(from, to, row.to - row.from + 10.0f), row.cuts.empty());
        EXPECT_EQ(walks.faults(world()), "");
        EXPECT_EQ(walks.stopsUnsaid(world(), said), "") << said;
    }
}

// Terrain > Remove on the tile that holds both legs of the depot's switch
// at 402.0, 390.0 (YW1), its single side left on the next tile: a train
// from there stops at the switch, set either way. The removal says so, and
// so do Map > Save and the start of Explore on the map saved.
TEST_F(LineEndsSaid, ASwitchLeftWithoutItsLegsIsSaid) {
    const Vector3D yw1 = sample::samplePlan().rowPoint(sample::RowA, -10.0f);
    Scene::TrackJoint* turnout = fixtures::switchJointAt(world(), yw1);
    ASSERT_TRUE(turnout && turnout->branches.size() == 2);
    Scene::TerrainTile* tile = nullptr;
    for (const TrackBranch& leg : turnout->branches) {
        auto* carrier = dynamic_cast<Scene::TerrainObject*>(leg.track->owner.get());
        ASSERT_TRUE(carrier && (!tile || carrier->tile == tile));
        tile = carrier->tile;
    }
    const Scene::Track* single = fixtures::switchPiece(turnout, fixtures::SingleSide);
    ASSERT_TRUE(single);
    ASSERT_NE(dynamic_cast<Scene::TerrainObject*>(single->owner.get())->tile, tile);

    editor->onCommand(204);  // Terrain > Remove tile
    aim(Vector3D(tile->centre.x, 0.0f, tile->centre.z));
    Platform::queueAnswer(0);  // Remove
    click();
    key(EditorCancel);
    frame();
    ASSERT_EQ(world().tileAt(Vector3D(tile->centre.x, 0.0f, tile->centre.z)), nullptr);
    for (unsigned state : {0u, 1u})
        EXPECT_NE(message().find("The switch at 402.0, 390.0 keeps the deleted leg's place (state " +
                                 std::to_string(state) + ")"),
                  std::string::npos)
            << message();
    const std::string cut = "at 402.0, 390.0, where the switch set to 0 or 1 leads into the place of a deleted leg";
    EXPECT_NE(std::string(Scene::describeCuts(Scene::lineCuts(world())).c_str()).find(cut), std::string::npos)
        << Scene::describeCuts(Scene::lineCuts(world())).c_str();
    editor->message = String();
    save();
    EXPECT_NE(message().find(cut), std::string::npos) << message();
    openSampleLine();
    const std::string atStart = Scene::cutsSaidAtStart(world()).c_str();
    EXPECT_NE(atStart.find(cut), std::string::npos) << atStart;
}

// A chord of the curve out of Westgate (from 498.4, 1159.7 to 503.5,
// 1165.6) deleted and laid back with S from the next chord's start to the
// end of the one before: S keeps the next chord's heading and ends 0.2 m
// beside the track end it was pointed at, free. The lay says where the line
// stops, and so does Map > Save.
TEST_F(LineEndsSaid, AChordLaidBackWithSThatEndsBesideTheTrackEndIsSaid) {
    Scene::Track* chord = pieceBetween(498.4f, 1159.7f, 503.5f, 1165.6f);
    ASSERT_TRUE(chord);
    const End before = fixtures::endAt(world(), chord->start.position, chord);
    const End after = fixtures::endAt(world(), chord->end.position, chord);
    ASSERT_TRUE(before.track && after.track);
    ASSERT_TRUE(fixtures::deletePiece(*this, chord));
    editor->message = String();
    Scene::Track* laid = fixtures::lay(*this, after, before, {EditorTrackStraight});
    ASSERT_TRUE(laid);
    EXPECT_GT((laid->end.position - before.position()).length(), 0.15f) << "beside the track end";
    const std::string cut = "at 498.3, 1159.8, where track ends free 0.2 m short of the track ahead";
    EXPECT_NE(message().find("The line is cut " + cut + ": a train stops there."), std::string::npos) << message();
    editor->message = String();
    save();
    EXPECT_NE(message().find(cut), std::string::npos) << message();
}

}  // namespace
