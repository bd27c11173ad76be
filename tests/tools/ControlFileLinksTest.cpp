// The links of "Sample Line" to its traffic control (which switch each
// turnout follows, which signal each post shows, which block boundary each
// block joint counts) through Traffic control > Control files: the file
// removed, the map saved, opened without it and saved again, the file added
// back and the map saved; each map read back in a fresh world and compared
// with the sample's own.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "SampleEditor.h"
#include "editor/EditorPanel.h"
#include "foundation/DataStream.h"
#include "fixtures/ControlFileHands.h"
#include "scene/World.h"
#include "track/TerrainTrackObject.h"
#include "track/TrackObjectKind.h"
#include "traffic/SchematicDisplay.h"

namespace {

using fixtures::controlLinks;

class ControlFileLinks : public SampleLineEditor {
protected:
    // The saved "Sample Line" read into a fresh world; when `attach` the
    // sample's control file is attached to that world afterwards, as the
    // editor's Add does. Its links.
    std::map<uint32_t, std::string> savedLinks(bool attach, size_t* files = nullptr) {
        Scene::World fresh(engine.get(), game.get());
        MapFile map(&fresh, game.get());
        const SavedLoad load = loadSaved(map);
        EXPECT_TRUE(load.opened && load.loaded) << load.printed;
        if (files) *files = fresh.controlFiles.size();
        if (attach) fresh.addControlFile("Sample", "Sample Line.ctr");
        std::map<uint32_t, std::string> links = controlLinks(fresh);
        fresh.clear();
        return links;
    }
    // How many links of each kind: switches, signals, block joints (and
    // axle counters), other objects on a block boundary (boards).
    struct Counts {
        int switches = 0, signals = 0, joints = 0, others = 0;
    };
    Counts counts() {
        Counts c;
        for (Scene::TerrainTile* tile : world().tiles)
            for (Scene::TerrainObject* object : tile->objects) {
                if (object->junction) ++c.switches;
                auto* track = dynamic_cast<Scene::TerrainTrackObject*>(object);
                if (!track) continue;
                if (track->signal)
                    ++c.signals;
                else if (track->controlCursor.isValid())
                    ++(track->kind == Scene::TrackObjectKinds::BlockJoint ||
                               track->kind == Scene::TrackObjectKinds::AxleCounter
                           ? c.joints
                           : c.others);
            }
        return c;
    }
};

}  // namespace

TEST_F(ControlFileLinks, RemovedAndAddedAgainTheFileKeepsEveryLink) {
    const std::map<uint32_t, std::string> original = controlLinks(world());
    const Counts bound = counts();
    ASSERT_EQ(bound.switches, 12);
    ASSERT_GT(bound.signals, 0);
    ASSERT_GT(bound.joints, 0);
    ASSERT_EQ(savedLinks(false), original) << "the sample as saved";

    // Removed: every link unbound and said so; the panel shows no system.
    fixtures::removeControlFile(*this, "Sample.Sample Line.ctr");
    EXPECT_TRUE(world().controlFiles.empty());
    EXPECT_TRUE(controlLinks(world()).empty());
    const std::string said = editor->message.c_str();
    for (const std::string& part :
         {std::to_string(bound.switches) + " switches", std::to_string(bound.signals) + " signals",
          std::to_string(bound.joints) + " block joints"})
        EXPECT_NE(said.find(part), std::string::npos) << part << " in: " << said;
    EXPECT_EQ(editor->panel, nullptr) << "the panel of a removed system";
    EXPECT_FALSE(editor->panelShown);
    editor->onCommand(602);  // F8: there is nothing to show
    frame();
    EXPECT_EQ(editor->panel, nullptr);
    save();
    size_t files = 9;
    EXPECT_EQ(savedLinks(true, &files), original) << "kept as names, bound again when the file comes back";
    EXPECT_EQ(files, 0u);

    // Opened without its control file and saved again: the names stay.
    openSampleLine();
    EXPECT_EQ(editor->panel, nullptr);
    EXPECT_TRUE(controlLinks(world()).empty());
    editor->onCommand(103);
    EXPECT_EQ(savedLinks(true), original);

    // Added back: every object binds again and the panel shows the system.
    openSampleLine();
    fixtures::addControlFile(*this, "Sample", "Sample Line.ctr");
    ASSERT_EQ(world().controlFiles.size(), 1u);
    EXPECT_EQ(controlLinks(world()), original);
    ASSERT_NE(editor->panel, nullptr);
    ASSERT_NE(editor->panel->display(), nullptr);
    EXPECT_EQ(editor->panel->display()->control, world().controls().front().get());
    EXPECT_TRUE(editor->hasUnsavedEdits());
    save();
    EXPECT_EQ(savedLinks(false, &files), original);
    EXPECT_EQ(files, 1u);
}

// The world body written without the control file is the body written with
// it, but for the list of files: every link is written the same, bound or
// kept by its names; attached again, the body is the same byte for byte.
TEST_F(ControlFileLinks, KeptLinksAreWrittenByteForByteAsBoundOnes) {
    Scene::World fresh(engine.get(), game.get());
    MapFile map(&fresh, game.get());
    ASSERT_TRUE(loadSaved(map).loaded);
    auto body = [&] {
        DataStream out(true);
        out.mode = 3;
        EXPECT_TRUE(fresh.write(out));
        return std::string((const char*)out.buffer, (size_t)out.size());
    };
    const std::string bound = body();
    // The list: a uint16 count after the three id counters, then the names.
    const std::string listed = std::string("\x01\x00", 2) + "Sample" + '\0' + "Sample Line.ctr" + '\0';
    ASSERT_EQ(bound.substr(12, listed.size()), listed);
    std::string unlisted = bound;
    unlisted.replace(12, listed.size(), std::string("\x00\x00", 2));

    fresh.removeControlFile("Sample", "Sample Line.ctr");
    EXPECT_EQ(body(), unlisted);
    fresh.addControlFile("Sample", "Sample Line.ctr");
    EXPECT_EQ(body(), bound);
    fresh.clear();
}
