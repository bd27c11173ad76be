// Track laid with the track tool into the gap that deleting a piece of the
// sample line leaves, in every track mode: Objects > Edit object selects the
// new piece wherever it is clicked, Delete takes it out again, and the map
// saved then loads whole, with the ends of the gap free as before.
#include <gtest/gtest.h>

#include <string>

#include "SampleEditor.h"
#include "editor/EditorInputControl.h"
#include "editor/ObjectEditorEdit.h"
#include "hud/HUDText.h"
#include "scene/TerrainSingleObject.h"
#include "scene/TerrainSplineObject.h"
#include "tools/sample/SamplePlan.h"
#include "track/Track.h"
#include "track/TrackJoint.h"

namespace {

// One end of a piece: the piece and 0 for its start, 1 for its end.
struct End {
    Scene::Track* track = nullptr;
    uint8_t which = 0;

    Vector3D position() const { return which ? track->end.position : track->start.position; }
    Scene::TrackJoint* joint() const { return which ? track->endJoint : track->startJoint; }
    // A point on the piece `inside` metres from this end.
    Vector3D inward(float inside) const {
        Vector3D p;
        track->getPoseAtDistance(which ? track->length - inside : inside, &p, nullptr);
        return p;
    }
};

// Free: no joint, or a joint with no partner and only this piece.
bool isFree(const End& end) {
    const Scene::TrackJoint* joint = end.joint();
    return !joint || (!joint->partner && joint->branches.size() == 1);
}

class LaidPieceDeleteTest : public SampleEditor {
protected:
    // The end of a piece other than `except` at the point, or none.
    End endAt(const Vector3D& point, const Scene::Track* except = nullptr) {
        for (const auto& entry : world().tracks) {
            Scene::Track* t = entry.second;
            if (t == except) continue;
            for (uint8_t which = 0; which < 2; ++which)
                if (((which ? t->end.position : t->start.position) - point).length() < 0.05f) return End{t, which};
        }
        return End();
    }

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
        key(EditorDelete);
        key(EditorCancel);
        frame();
        *from = endAt(start);
        *to = endAt(end);
        ASSERT_TRUE(from->track && to->track) << "the pieces on both sides stay";
        ASSERT_TRUE(isFree(*from) && isFree(*to)) << "the gap's ends are free";
        ASSERT_GT((end - start).length(), 40.0f) << "longer than the catalogue's piece several times";
    }

    // Track > Track, "Straight track": the mouse 1.5 m inside the piece that
    // ends at `from`, the mode keys, the mouse 1.5 m inside the piece at
    // `to`, a click, Escape. The piece laid, or null.
    Scene::Track* lay(const End& from, const End& to, std::initializer_list<int> keys) {
        editor->onCommand(401);
        choose("addtrk_packlist", "sample");
        choose("addtrk_objlist", "Straight track");
        aim(from.inward(1.5f));
        frame();
        for (int id : keys) {
            key(id);
            if (id == EditorTrackDynamic) {
                // The length of the gap and no turn.
                control<Scene::HUDText>("addtrk_len")->value =
                    String::format("%.3f", (to.position() - from.position()).length());
                control<Scene::HUDText>("addtrk_cur")->value = "0";
            }
        }
        aim(to.inward(1.5f));
        frame();
        const size_t before = world().tracks.size();
        click();
        key(EditorCancel);
        frame();
        EXPECT_EQ(editor->activeTool(), nullptr) << "Escape ends the track tool";
        return world().tracks.size() == before + 1 ? world().tracks.rbegin()->second : nullptr;
    }

    // Objects > Edit object and a click on the piece at five spots along it:
    // how many of the clicks selected the object that carries it.
    int selectAlong(Scene::Track* piece) {
        editor->onCommand(302);
        auto* tool = dynamic_cast<ObjectEditorEdit*>(editor->activeTool());
        if (!tool) return 0;
        const Scene::BaseObject* carrier = piece->owner.get();
        int selected = 0;
        for (float t : {0.1f, 0.3f, 0.5f, 0.7f, 0.9f}) {
            Vector3D at;
            piece->getPose(t, &at, nullptr);
            aim(at);
            click();
            selected += tool->selection.get() == carrier;
        }
        return selected;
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

    Scene::Track* laid = lay(from, to, {EditorTrackStraight, EditorTrackJoin});
    ASSERT_TRUE(laid);
    auto* piece = dynamic_cast<Scene::TerrainSplineObject*>(laid->owner.get());
    ASSERT_TRUE(piece);
    EXPECT_EQ(piece->type, Scene::Track::StraightChord) << "the piece's own curve keeps the preview's type";
    EXPECT_EQ(laid->type, Scene::Track::Blend);
    ASSERT_TRUE(from.joint() && to.joint());
    EXPECT_TRUE(from.joint()->partner && to.joint()->partner) << "joined at both ends";
    EXPECT_EQ(selectAlong(laid), 5) << "before saving";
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
    from = endAt(fromPoint, laid);
    to = endAt(toPoint, laid);
    ASSERT_TRUE(from.track && to.track);
    EXPECT_EQ(selectAlong(laid), 5) << "after a restart";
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

        Scene::Track* laid = lay(from, to, {m.key});
        ASSERT_TRUE(laid);
        EXPECT_NEAR((laid->start.position - from.position()).length(), 0.0f, 0.1f);
        EXPECT_NEAR((laid->end.position - to.position()).length(), 0.0f, 0.1f);
        ASSERT_TRUE(from.joint() && to.joint());
        EXPECT_TRUE(from.joint()->partner && to.joint()->partner) << "joined at both ends";
        const uint32_t laidId = laid->id;

        EXPECT_EQ(selectAlong(laid), 5);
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
