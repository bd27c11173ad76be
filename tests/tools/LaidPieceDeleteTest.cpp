// Track laid with the track tool into the gap that deleting a piece of the
// sample line leaves, in every track mode: Objects > Edit object selects the
// new piece wherever it is clicked, Delete takes it out again, and the map
// saved then loads whole, with the ends of the gap free as before.
#include <gtest/gtest.h>

#include <string>

#include "SampleEditor.h"
#include "fixtures/TrackHands.h"
#include "scene/TerrainSingleObject.h"
#include "scene/TerrainSplineObject.h"
#include "tools/sample/SamplePlan.h"
#include "track/Track.h"
#include "track/TrackJoint.h"

namespace {

using fixtures::End;

bool isFree(const End& end) { return fixtures::isFree(end.joint()); }

class LaidPieceDeleteTest : public SampleEditor {
protected:
    // Objects > Edit object, a click on the track between the Westgate
    // platforms (the 50 m piece there, away from the switches), Delete: the
    // two ends the gap leaves, `from` before it in the piece's direction,
    // `to` after it.
    void cutTheLine(End* from, End* to) {
        const sample::LinePlan plan = sample::samplePlan();
        const sample::StationPlan& westgate = plan.stations.front();
        const Vector3D platforms = plan.rowPoint(sample::RowA, 0.5f * (westgate.start + westgate.end));
        Scene::Track* plain = nullptr;
        float nearest = 1e9f;
        for (const auto& entry : world().tracks) {
            Scene::Track* t = entry.second;
            auto* carrier = dynamic_cast<Scene::TerrainSingleObject*>(t->owner.get());
            if (!carrier || carrier->ownTracks.size() != 1) continue;
            // Not beside a switch: each end joins one piece or none.
            bool turnout = false;
            for (const Scene::TrackJoint* j : {t->startJoint, t->endJoint})
                turnout |= j && (j->branches.size() > 1 || (j->partner && j->partner->branches.size() > 1));
            Vector3D middle;
            t->getPose(0.5f, &middle, nullptr);
            if (!turnout && (middle - platforms).length() < nearest) {
                plain = t;
                nearest = (middle - platforms).length();
            }
        }
        ASSERT_TRUE(plain);
        const Vector3D start = plain->start.position, end = plain->end.position;
        Vector3D middle;
        plain->getPose(0.5f, &middle, nullptr);
        editor->onCommand(302);
        aim(middle);
        click();
        auto* tool = dynamic_cast<ObjectEditorEdit*>(editor->activeTool());
        ASSERT_TRUE(tool);
        ASSERT_EQ(tool->selection.get(), plain->owner.get());
        fixtures::pressDelete(*this, tool->selection.get());
        key(EditorCancel);
        frame();
        *from = fixtures::endAt(world(), start);
        *to = fixtures::endAt(world(), end);
        ASSERT_TRUE(from->track && to->track) << "the pieces on both sides stay";
        ASSERT_TRUE(isFree(*from) && isFree(*to)) << "the gap's ends are free";
        ASSERT_GT((end - start).length(), 40.0f) << "longer than the catalogue's piece several times";
    }

    // The saved map loaded into a fresh world: whole, nothing missing, and
    // the gap's ends free; what the load printed goes into the failure.
    void expectSavedMapWhole(const End& from, const End& to, size_t tracks, size_t joints) {
        const uint32_t fromId = from.track->id, toId = to.track->id;
        const uint8_t fromEnd = from.which, toEnd = to.which;
        Scene::World fresh(engine.get(), game.get());
        {
            MapFile map(&fresh, game.get());
            const SavedLoad load = loadSaved(map);
            ASSERT_TRUE(load.opened);
            const std::string& printed = load.printed;
            EXPECT_TRUE(load.loaded && !map.damaged) << printed;
            EXPECT_EQ(printed.find("Cannot find"), std::string::npos) << printed;
            EXPECT_EQ(printed.find("does not name it back"), std::string::npos) << printed;
            EXPECT_EQ(fresh.tracks.size(), tracks);
            EXPECT_EQ(fresh.joints.size(), joints);
            ASSERT_TRUE(fresh.tracks.count(fromId) && fresh.tracks.count(toId));
            EXPECT_TRUE(isFree(End{fresh.tracks[fromId], fromEnd}));
            EXPECT_TRUE(isFree(End{fresh.tracks[toId], toEnd}));
        }
        fresh.clear();
    }
};

// The tester's steps: S at one end of the gap, G at the other, a click. The
// piece is selected and deleted in the editor the saved map is opened in.
TEST_F(LaidPieceDeleteTest, JoinModePieceBetweenCutEndsIsSelectedAndDeleted) {
    const std::string opened = openPristine();
    ASSERT_EQ(opened.find("Cannot find"), std::string::npos) << opened;
    End from, to;
    cutTheLine(&from, &to);
    if (HasFatalFailure()) return;
    const size_t tracks = world().tracks.size(), joints = world().joints.size();

    Scene::Track* laid = fixtures::lay(*this, from, to, {EditorTrackStraight, EditorTrackJoin});
    ASSERT_TRUE(laid);
    auto* piece = dynamic_cast<Scene::TerrainSplineObject*>(laid->owner.get());
    ASSERT_TRUE(piece);
    EXPECT_EQ(piece->type, Scene::Track::StraightChord) << "the piece's own curve keeps the preview's type";
    EXPECT_EQ(laid->type, Scene::Track::Blend);
    ASSERT_TRUE(from.joint() && to.joint());
    EXPECT_TRUE(from.joint()->partner && to.joint()->partner) << "joined at both ends";
    EXPECT_EQ(fixtures::selectAlong(*this, laid), 5) << "before saving";
    key(EditorCancel);
    frame();
    EXPECT_TRUE(save().find("Cannot") == std::string::npos);

    // Opened again: the piece is still selected wherever it is clicked.
    const uint32_t laidId = laid->id;
    const Vector3D fromPoint = from.position(), toPoint = to.position();
    const std::string reopened = openSampleLine();
    ASSERT_EQ(reopened.find("Cannot find"), std::string::npos) << reopened;
    ASSERT_TRUE(world().tracks.count(laidId));
    laid = world().tracks[laidId];
    from = fixtures::endAt(world(), fromPoint, laid);
    to = fixtures::endAt(world(), toPoint, laid);
    ASSERT_TRUE(from.track && to.track);
    EXPECT_EQ(fixtures::selectAlong(*this, laid), 5) << "after a restart";
    key(EditorDelete);
    EXPECT_EQ(world().tracks.count(laidId), 0u) << "Delete takes the piece out";
    EXPECT_TRUE(isFree(from) && isFree(to)) << "the gap's ends are free again";
    save();
    EXPECT_TRUE(Platform::shownMessages().empty());
    expectSavedMapWhole(from, to, tracks, joints);
}

// A piece laid in each track mode into the gap: joined at both ends,
// selected at five spots, deleted, saved, loaded.
TEST_F(LaidPieceDeleteTest, PieceOfEveryModeIsSelectedDeletedAndTheMapLoads) {
    const struct {
        const char* mode;
        int key;
    } modes[] = {{"auto", EditorTrackAuto},   {"dynamic", EditorTrackDynamic}, {"straight", EditorTrackStraight},
                 {"curve", EditorTrackCurve}, {"s-bend", EditorTrackSBend},    {"join", EditorTrackJoin}};
    for (const auto& m : modes) {
        SCOPED_TRACE(m.mode);
        openPristine();
        End from, to;
        cutTheLine(&from, &to);
        if (HasFatalFailure()) return;
        const size_t tracks = world().tracks.size(), joints = world().joints.size();

        Scene::Track* laid = fixtures::lay(*this, from, to, {m.key});
        ASSERT_TRUE(laid);
        EXPECT_NEAR((laid->start.position - from.position()).length(), 0.0f, 0.1f);
        EXPECT_NEAR((laid->end.position - to.position()).length(), 0.0f, 0.1f);
        ASSERT_TRUE(from.joint() && to.joint());
        EXPECT_TRUE(from.joint()->partner && to.joint()->partner) << "joined at both ends";
        const uint32_t laidId = laid->id;

        EXPECT_EQ(fixtures::selectAlong(*this, laid), 5);
        key(EditorDelete);
        EXPECT_EQ(world().tracks.count(laidId), 0u) << "Delete takes the piece out";
        EXPECT_TRUE(isFree(from) && isFree(to)) << "the gap's ends are free again";
        EXPECT_EQ(world().tracks.size(), tracks);
        save();
        EXPECT_TRUE(Platform::shownMessages().empty());
        expectSavedMapWhole(from, to, tracks, joints);
    }
}

}  // namespace
