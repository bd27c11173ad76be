// Deleting track in the editor says which named line-side objects went with
// it: the message line (and the terminal) names each signal, block joint and
// axle counter (by the boundary it counts), marker with a code and level
// crossing that stood on the deleted piece or the removed tile.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "SampleEditor.h"
#include "editor/ObjectEditorEdit.h"
#include "editor/TerrainEditor.h"
#include "fixtures/ControlFileHands.h"
#include "fixtures/TrackHands.h"
#include "scene/TerrainTile.h"
#include "tools/sample/SamplePlan.h"
#include "track/TerrainTrackObject.h"
#include "traffic/Control.h"
#include "traffic/Signal.h"

namespace {

class TrackObjectsGone : public SampleLineEditor {
protected:
    sample::LinePlan plan = sample::samplePlan();

    // X1A's leg straight on: the piece from the WG1 | WGA boundary to the switch.
    Scene::Track* legOfX1A() {
        for (const sample::SwitchPlan& s : plan.switches)
            if (s.name == "X1A") {
                Scene::TrackJoint* turnout = fixtures::switchJointAt(world(), plan.rowPoint(s.row, s.s));
                return turnout ? turnout->branches[0].track : nullptr;
            }
        return nullptr;
    }
    std::string shown() const { return editor->messageShown() ? editor->message.c_str() : ""; }

    // WG2's second platform piece, from (398, 450) to (398, 500), what stands
    // on it, the objects of it that cannot be put back, and the question a
    // delete of it asks.
    uint32_t platformPiece = 0;
    size_t standing = 0;
    const std::string lost = "the object bound to block WG2, AI marker \"WG2\"";
    const std::string asked = "Delete the selected track? With it go signal \"WG2E\", " + lost +
                              ", start marker \"WG2\". Objects > Add object offers no such object for " + lost +
                              ": they cannot be put back.";

    // A click on the piece in the Edit object tool; whether it selected it.
    bool clickOn(const Scene::Track* piece, ObjectEditorEdit* tool) {
        for (float t : {0.3f, 0.5f, 0.7f, 0.15f, 0.85f}) {
            Vector3D at;
            piece->getPose(t, &at, nullptr);
            aim(at);
            click();
            if (tool->selection.get() == piece->owner.get()) return true;
        }
        return false;
    }
    // Objects > Edit object with the platform piece selected; null when it
    // could not be.
    ObjectEditorEdit* selectPlatformPiece() {
        Scene::Track* piece = nullptr;
        for (const auto& entry : world().tracks) {
            const Vector3D a = entry.second->start.position, b = entry.second->end.position;
            auto near = [](const Vector3D& p, float x, float z) { return std::hypot(p.x - x, p.z - z) < 0.5f; };
            if ((near(a, 398, 450) && near(b, 398, 500)) || (near(a, 398, 500) && near(b, 398, 450)))
                piece = entry.second;
        }
        if (!piece) return nullptr;
        platformPiece = piece->id;
        standing = piece->objects.size();
        editor->onCommand(302);
        auto* tool = dynamic_cast<ObjectEditorEdit*>(editor->activeTool());
        return tool && clickOn(piece, tool) ? tool : nullptr;
    }
};

TEST_F(TrackObjectsGone, DeletingAPieceNamesWhatStoodOnIt) {
    Scene::Track* leg = legOfX1A();
    ASSERT_NE(leg, nullptr);
    testing::internal::CaptureStdout();
    ASSERT_TRUE(fixtures::deletePiece(*this, leg));
    const std::string printed = testing::internal::GetCapturedStdout();
    const std::string cut =
        "The switch at 402.0, 530.0 keeps the deleted leg's place (state 0), vacant: set to 0, it leads nowhere, and "
        "a train stops there until a leg is laid again along where that one lay. The line is cut at 402.0, 500.0, "
        "where track ends free in the place of deleted track: a train stops there.";
    const std::string said =
        "The deleted track took with it: the block joint of boundary WG1 | WGA, signal \"WGAW\". Place them again "
        "with Objects > Add object and bind them with Edit object. " + cut;
    EXPECT_EQ(shown(), said);
    EXPECT_NE(printed.find(said), std::string::npos) << printed;
    // The panel shows WGAW as a signal without a post.
    editor->onCommand(602);
    editor->drawOverlay();
    EXPECT_EQ(editor->controls.front()->findSignal("WGAW")->posted, 0);
    EXPECT_EQ(editor->controls.front()->findSignal("WGAE")->posted, 1);
    editor->onCommand(602);

    // A piece laid again carries nothing: deleting it says only where the
    // line is cut.
    editor->withdrawMessage("The deleted track");
    Scene::Track* relaid = fixtures::lay(*this, fixtures::endAt(world(), plan.rowPoint(sample::RowA, 100.0f)),
                                         plan.rowPoint(sample::RowA, 131.5f), 30.0f, {EditorTrackStraight});
    ASSERT_NE(relaid, nullptr);
    editor->withdrawMessage("The piece is laid as");
    ASSERT_TRUE(fixtures::deletePiece(*this, relaid));
    EXPECT_EQ(shown(), cut);
}

// A plain piece of the line that carried one block joint: the delete names
// it, tells the user to place it again, and says where the line now ends.
TEST_F(TrackObjectsGone, DeletingAPieceWithOneObjectSaysPlaceItAgain) {
    Scene::Track* t37 = nullptr;
    for (const auto& entry : world().tracks) {
        const Vector3D a = entry.second->start.position, b = entry.second->end.position;
        if (std::hypot(a.x - 402, a.z - 600) < 0.3f && std::hypot(b.x - 402, b.z - 650) < 0.3f) t37 = entry.second;
    }
    ASSERT_TRUE(t37);
    ASSERT_TRUE(fixtures::deletePiece(*this, t37));
    EXPECT_EQ(shown(), "The deleted track took with it: the block joint of boundary A1 | WGA. Place it again with "
                       "Objects > Add object and bind it with Edit object. The line is cut at 402.0, 600.0 and at "
                       "402.0, 650.0, where track ends free in the place of deleted track: a train stops there.");
}

// With the map's control file removed (Traffic control > Control files) the
// objects keep their links by name; a delete names them by those names. The
// last piece of X4A takes the switch's link, and says so.
TEST_F(TrackObjectsGone, DeletesNameLinksKeptByNameAndTheSwitchLinkTheyTake) {
    fixtures::removeControlFile(*this, "Sample.Sample Line.ctr");
    ASSERT_TRUE(editor->controls.empty());
    Scene::Track* leg = legOfX1A();
    ASSERT_NE(leg, nullptr);
    ASSERT_TRUE(fixtures::deletePiece(*this, leg));
    EXPECT_EQ(shown(),
              "The deleted track took with it: the block joint of block WGA, signal \"WGAW\". Place them again "
              "with Objects > Add object and bind them with Edit object. The switch at 402.0, 530.0 keeps the "
              "deleted leg's place (state 0), vacant: set to 0, it leads nowhere, and a train stops there until a "
              "leg is laid again along where that one lay. The line is cut at 402.0, 500.0, where track ends free "
              "in the place of deleted track: a train stops there.");

    for (const sample::SwitchPlan& s : plan.switches) {
        if (s.name != "X4A") continue;
        Scene::TrackJoint* turnout = fixtures::switchJointAt(world(), plan.rowPoint(s.row, s.s));
        ASSERT_TRUE(turnout);
        Scene::Track* pieces[3] = {fixtures::switchPiece(turnout, fixtures::SingleSide),
                                   fixtures::switchPiece(turnout, fixtures::StraightLeg),
                                   fixtures::switchPiece(turnout, fixtures::DivergingLeg)};
        for (Scene::Track* piece : pieces) {
            editor->withdrawMessage("The deleted track");
            ASSERT_TRUE(fixtures::deletePiece(*this, piece));
        }
        EXPECT_NE(shown().find("the switch link to junction X4A. Place the object again with Objects > Add "
                               "object, lay a piece at the switch again, and bind them with Edit object."),
                  std::string::npos)
            << shown();
    }
}

// The last piece of WG2 at Westgate carries the track's buffer stop, which
// has no code, and the stop marker of the platform: the delete names both,
// and says that Objects > Add object cannot put them back, for the sample's
// catalogue offers neither. The line is shorter, not cut: no cut is said.
TEST_F(TrackObjectsGone, DeletingATerminusLastPieceSaysWhatCannotBePutBack) {
    const fixtures::End last = fixtures::endAt(world(), plan.rowPoint(sample::RowB, plan.rows[sample::RowB].from));
    ASSERT_TRUE(last.track);
    ASSERT_TRUE(plan.rows[sample::RowB].bufferAtFrom);
    ASSERT_TRUE(fixtures::deletePiece(*this, last.track));
    const Vector3D buffer = plan.rowPoint(sample::RowB, plan.rows[sample::RowB].from + 1.0f);
    const std::string at = String::format("%.1f, %.1f", buffer.x, buffer.z).c_str();
    EXPECT_EQ(shown(), "The deleted track took with it: signal \"WG2W\", the stop marker of platform \"WG2\", the "
                       "buffer stop at " + at + ". Place the other again with Objects > Add object and bind it with "
                       "Edit object. Objects > Add object offers no such object for the stop marker of platform "
                       "\"WG2\", the buffer stop at " + at + ": they cannot be put back.");
}

// WG2's second platform piece, from (398, 450) to (398, 500), carries signal
// WG2E, the departure board bound to block WG2, AI marker "WG2" and start
// marker "WG2"; the sample's catalogue offers neither the board nor the AI
// marker. Delete asks first, naming them: "Cancel" deletes nothing and says
// so; "Delete" deletes, and the message line says what went.
TEST_F(TrackObjectsGone, ADeleteThatTakesWhatCannotBePutBackAsksFirst) {
    ObjectEditorEdit* tool = selectPlatformPiece();
    ASSERT_TRUE(tool);
    Platform::queueAnswer(1);
    key(EditorDelete);
    ASSERT_EQ(Platform::shownMessages().size(), 1u);
    EXPECT_EQ(Platform::shownMessages()[0].text, asked);
    EXPECT_EQ(shown(), "Not deleted: the selected track stays, and with it " + lost + ".");
    ASSERT_EQ(world().tracks.count(platformPiece), 1u);
    EXPECT_EQ(world().tracks[platformPiece]->objects.size(), standing);
    EXPECT_EQ(tool->selection.get(), world().tracks[platformPiece]->owner.get()) << "still selected";
    EXPECT_FALSE(editor->hasUnsavedEdits());

    Platform::queueAnswer(0);
    key(EditorDelete);
    EXPECT_EQ(world().tracks.count(platformPiece), 0u);
    EXPECT_EQ(shown().rfind("The deleted track took with it: signal \"WG2E\", " + lost, 0), 0u) << shown();
    EXPECT_TRUE(editor->hasUnsavedEdits());
    // The frame after the box spans the time it was up (in several update
    // steps): the line that says what the delete did still shows for its
    // time, frame by frame, after it.
    editor->drawOverlay();
    editor->update(Editor::MessageSeconds);
    editor->update(20.0f);
    editor->drawOverlay();
    EXPECT_TRUE(editor->messageShown()) << "after the time the question was up";
    int frames = 0;
    for (; editor->messageShown() && frames < 1000; ++frames) {
        editor->update(0.1f);
        editor->drawOverlay();
    }
    EXPECT_NEAR(frames * 0.1f, Editor::MessageSeconds, 0.5f) << "shown its time, frame by frame";
}

// Where no message box can ask, the delete is refused with a line that says
// what would go; the same Delete given again at once deletes. A click, another
// key, a command or an edit in between makes it ask again; flying the camera
// does not.
TEST_F(TrackObjectsGone, WithoutABoxTheSameDeleteGivenAgainDeletes) {
    ObjectEditorEdit* const tool = selectPlatformPiece();
    ASSERT_TRUE(tool);
    const std::string refused = "Not deleted yet: no message box can ask whether to delete the selected track. With "
                                "it would go signal \"WG2E\", " + lost + ", start marker \"WG2\". Objects > Add "
                                "object offers no such object for " + lost + ": they cannot be put back. Press "
                                "Delete again at once to delete it.";
    struct Between {
        const char* what;
        std::function<void()> act;
        bool deletes;
    };
    const Scene::Track* piece = world().tracks[platformPiece];
    const Between cases[] = {
        {"a click on the piece again", [&] { ASSERT_TRUE(clickOn(piece, tool)); }, false},
        {"another key", [&] { key(EditorToggleCant); }, false},
        {"a command (F8)", [&] { editor->onCommand(602); }, false},
        {"an edit", [&] { editor->markEdited(); }, false},
        {"flying the camera",
         [&] {
             editor->inputControl->onControl(1, true);
             frame();
             editor->inputControl->onControl(1, false);
         },
         true},
    };
    for (const Between& between : cases) {
        SCOPED_TRACE(between.what);
        Platform::clearShownMessages();
        key(EditorDelete);
        ASSERT_EQ(Platform::shownMessages().size(), 1u);
        EXPECT_EQ(Platform::shownMessages()[0].text, asked);
        EXPECT_EQ(shown(), refused);
        ASSERT_EQ(world().tracks.count(platformPiece), 1u);
        EXPECT_EQ(tool->selection.get(), piece->owner.get()) << "still selected";

        between.act();
        key(EditorDelete);
        EXPECT_EQ(Platform::shownMessages().size(), between.deletes ? 1u : 2u) << "asked again";
        ASSERT_EQ(world().tracks.count(platformPiece), between.deletes ? 0u : 1u);
        if (between.deletes) {
            EXPECT_EQ(shown().rfind("The deleted track took with it: signal \"WG2E\", " + lost, 0), 0u) << shown();
            break;
        }
        EXPECT_EQ(shown(), refused);
        // The next case starts afresh: the panel hidden, the piece selected again.
        if (editor->panelShown) editor->onCommand(602);
        ASSERT_TRUE(clickOn(piece, tool));
    }
    EXPECT_EQ(world().tracks.count(platformPiece), 0u);
}

TEST_F(TrackObjectsGone, RemovingATileNamesWhatWasOnIt) {
    // The tile of the start marker at the end of platform WG2.
    Scene::TerrainTrackObject* marker = nullptr;
    for (const Scene::ObjectHandle& h : world().kindSet)
        if (auto* o = dynamic_cast<Scene::TerrainTrackObject*>(h.get()))
            if (o->kind == Scene::TrackObjectKinds::StartPosition && o->findVariable(String("code")).toString() == "WG2")
                marker = o;
    ASSERT_NE(marker, nullptr);
    Scene::TerrainTile* tile = marker->tile;
    ASSERT_NE(tile, nullptr);
    editor->onCommand(204);
    auto* remover = dynamic_cast<TerrainEditor*>(editor->activeTool());
    ASSERT_NE(remover, nullptr);
    Platform::queueAnswer(0);  // "Remove" to the question what goes with it
    remover->clickAt(tile, marker->getWorldPosition());
    const std::string said = shown();
    EXPECT_EQ(said.rfind("The removed tile took with it: ", 0), 0u) << said;
    for (const char* name : {"start marker \"WG2\"", "signal \"WG2E\"", "the stop marker of platform \"WG2\""})
        EXPECT_NE(said.find(name), std::string::npos) << name << " in " << said;
}

}  // namespace
