// Terrain > Remove tile on "Sample Line": a tile that carries objects is
// removed only when the user says so, after a question that says what goes
// with it; Cancel (or no box to ask) removes nothing. An empty tile goes at
// once.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "SampleEditor.h"
#include "scene/TerrainTile.h"
#include "scene/World.h"
#include "track/TerrainTrackObject.h"
#include "track/Track.h"
#include "track/TrackObjectKind.h"
#include "tools/sample/SamplePlan.h"

namespace {

class RemoveTileQuestion : public SampleLineEditor {
protected:
    // What removing the tile takes: its objects and those standing on their
    // track; how many pieces of track; how many of them are bound to
    // traffic control, by kind (a switch, a signal, a block boundary, a
    // block for a board).
    struct Going {
        size_t objects = 0, pieces = 0, named = 0;
        size_t switches = 0, signals = 0, joints = 0, boards = 0;
    };
    static Going going(Scene::TerrainTile* tile) {
        std::set<Scene::TerrainObject*> all;
        Going g;
        for (Scene::TerrainObject* object : tile->objects) {
            all.insert(object);
            g.pieces += object->ownTracks.size();
            for (Scene::Track* track : object->ownTracks)
                for (const Scene::ObjectHandle& h : track->objects)
                    if (auto* on = dynamic_cast<Scene::TerrainObject*>(h.get())) all.insert(on);
        }
        g.objects = all.size();
        for (Scene::TerrainObject* object : all) {
            auto* track = dynamic_cast<Scene::TerrainTrackObject*>(object);
            if (object->junction) ++g.switches;
            else if (track && track->signal) ++g.signals;
            else if (track && track->controlCursor.isValid())
                ++(Scene::kindCountsAxles(track->kind) ? g.joints : g.boards);
        }
        g.named = g.switches + g.signals + g.joints + g.boards;
        return g;
    }
    std::string lastQuestion() {
        const auto& shown = Platform::shownMessages();
        return shown.empty() ? "" : shown.back().text;
    }
};

}  // namespace

TEST_F(RemoveTileQuestion, ATileWithObjectsGoesOnlyWhenTheUserSaysSo) {
    const sample::LinePlan plan = sample::samplePlan();
    const Vector3D at = plan.rowPoint(sample::RowA, 40.0f);  // Westgate
    Scene::TerrainTile* tile = world().tileAt(at);
    ASSERT_TRUE(tile);
    const Going g = going(tile);
    ASSERT_GT(g.pieces, 1u);
    ASSERT_GT(g.named, 1u);
    const size_t objects = tile->objects.size(), tiles = world().tiles.size();
    editor->onCommand(204);  // Terrain > Remove tile
    aim(at);

    Platform::queueAnswer(1);  // Cancel
    click();
    const std::string asked = lastQuestion();
    ASSERT_GT(g.boards, 0u) << "Westgate's departure boards";
    auto kind = [](size_t n, const char* one, const char* many) { return std::to_string(n) + " " + (n == 1 ? one : many); };
    std::vector<std::string> parts = {std::to_string(g.objects) + " objects",
                                      std::to_string(g.pieces) + " pieces of track",
                                      std::to_string(g.named) + " named signalling objects: "};
    if (g.signals) parts.push_back(kind(g.signals, "signal", "signals"));
    if (g.joints) parts.push_back(kind(g.joints, "block joint", "block joints"));
    if (g.switches) parts.push_back(kind(g.switches, "switch", "switches"));
    parts.push_back(kind(g.boards, "board or other bound object", "boards or other bound objects"));
    for (const std::string& part : parts) EXPECT_NE(asked.find(part), std::string::npos) << part << " in: " << asked;
    EXPECT_EQ(world().tileAt(at), tile) << "Cancel";
    EXPECT_EQ(tile->objects.size(), objects);
    EXPECT_EQ(world().tiles.size(), tiles);
    EXPECT_FALSE(editor->hasUnsavedEdits());

    // No box to ask with: nothing is removed, and the message line says why.
    Platform::clearShownMessages();
    click();
    EXPECT_EQ(world().tileAt(at), tile);
    EXPECT_EQ(tile->objects.size(), objects);
    EXPECT_NE(std::string(editor->message.c_str()).find("was not removed"), std::string::npos) << editor->message.c_str();

    Platform::queueAnswer(0);  // Remove
    click();
    EXPECT_EQ(world().tileAt(at), nullptr);
    EXPECT_EQ(world().tiles.size(), tiles - 1);
    EXPECT_TRUE(editor->hasUnsavedEdits());

    // A tile without objects goes without a question.
    Platform::clearShownMessages();
    editor->onCommand(203);  // Terrain > Add tile, beyond the north edge of a tile
    Scene::TerrainTile* last = nullptr;
    Scene::TerrainTile* added = nullptr;
    for (Scene::TerrainTile* t : world().tiles)
        if (!t->hasNeighbour(0)) last = t;
    ASSERT_TRUE(last);
    aim(Vector3D(last->x * 128.0f + 64, 0, last->z * 128.0f + 125));
    click();
    for (Scene::TerrainTile* t : world().tiles)
        if (t->x == last->x && t->z == last->z + 1) added = t;
    ASSERT_TRUE(added);
    ASSERT_TRUE(added->objects.empty());
    editor->onCommand(204);
    aim(Vector3D(added->x * 128.0f + 64, 0, added->z * 128.0f + 64));
    click();
    EXPECT_TRUE(Platform::shownMessages().empty());
    EXPECT_EQ(world().tiles.size(), tiles - 1) << "the added tile removed";
}
