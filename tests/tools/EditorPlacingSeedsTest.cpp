// The editor's vehicle tool on "Sample Line" from seeds: consists of 1 to 14
// cars, each forward or reversed, placed by a click at a point drawn on a
// track piece or at a start marker, with the switches thrown at random
// between. Each is placed whole, every wheel and coupler on the track and
// all cars coupled, or not at all with the reason on the message line and the
// consist still built; a placement takes an earlier refusal's line down. The
// map saved afterwards loads with the network it had. Seeds from
// ORVANE_PLACE_SEEDS ("1-200"), else 1-2.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "SampleEditor.h"
#include "editor/VehicleEditor.h"
#include "fixtures/RandomSwitches.h"
#include "fixtures/SeedRange.h"
#include "fixtures/StandsOnTrack.h"
#include "scene/TerrainTile.h"
#include "track/Track.h"
#include "track/TrackJoint.h"
#include "track/TrackPosition.h"
#include "train/Consist.h"
#include "train/Train.h"

namespace {

size_t tileObjects(Scene::World& world) {
    size_t n = 0;
    for (Scene::TerrainTile* tile : world.tiles) n += tile->objects.size();
    return n;
}

class EditorPlacingSeeds : public SampleLineEditor {};

}  // namespace

TEST_F(EditorPlacingSeeds, ConsistsStandWholeOnTheTrackOrNone) {
    const fixtures::SeedRange seeds = fixtures::seedRange("ORVANE_PLACE_SEEDS", 1, 2);
    for (uint32_t seed = seeds.first; seed <= seeds.last; ++seed) {
        if (seed != seeds.first) {
            TearDown();
            SetUp();
        }
        const std::vector<Scene::TrackJoint*> switches = fixtures::switchesOf(world());
        std::vector<Scene::Track*> pieces;
        for (const auto& entry : world().tracks) pieces.push_back(entry.second);
        ASSERT_FALSE(switches.empty());
        ASSERT_FALSE(pieces.empty());
        const size_t tracks = world().tracks.size(), joints = world().joints.size(), objects = tileObjects(world());

        std::mt19937 random(seed);
        auto below = [&](size_t n) { return size_t(random() % n); };
        size_t placedCars = 0, placedConsists = 0, tooLong = 0, taken = 0, offTrack = 0;
        for (int round = 0; round < 20; ++round) {
            SCOPED_TRACE("seed " + std::to_string(seed) + " round " + std::to_string(round));
            fixtures::throwSomeSwitches(switches, random);
            const size_t cars = 1 + below(14);
            editor->onCommand(501);  // a new tool: the consist starts empty
            auto* tool = dynamic_cast<VehicleEditor*>(editor->activeTool());
            ASSERT_TRUE(tool);
            chooseRow("addveh_vehlist", 0);
            for (size_t i = 0; i < cars; ++i) press(below(2) ? "addveh_addconrev" : "addveh_addcon");
            ASSERT_EQ(tool->consistEntries.size(), cars);

            const size_t before = editor->mapFile->trains.size();
            const std::string lineBefore = editor->message.c_str();  // the last round's line may still show
            bool onTrackPoint = true;  // a click that the pick puts on no track places nothing, silently
            testing::internal::CaptureStdout();
            if (below(3) == 0) {
                auto* spawns = control<Scene::HUDList>("addveh_spawnlist");
                chooseRow("addveh_spawnlist", int(below(spawns->size())));
                press("addveh_ok");
            } else {
                Scene::Track* piece = pieces[below(pieces.size())];
                const float along = piece->length * float(below(1001)) / 1000.0f;
                Vector3D point;
                piece->getPoseAtDistance(along, &point, nullptr);
                aim(point);
                Vector3D at, angles;
                Scene::TerrainTile* tile = nullptr;
                TrackPosition picked;
                onTrackPoint = world().pick(&at, &angles, &tile, &picked) && picked.track;
                click();
            }
            const std::string printed = testing::internal::GetCapturedStdout();

            const size_t count = editor->mapFile->trains.size() - before;
            const std::string shown = editor->message.c_str();
            if (count == 0) {
                if (onTrackPoint) {
                    EXPECT_EQ(shown.rfind("Cannot place the consist ", 0), 0u) << shown;
                    EXPECT_EQ(printed, shown + "\n") << "this refusal's line";
                    EXPECT_TRUE(editor->messageShown());
                    ++(shown.find("already stands") == std::string::npos ? tooLong : taken);
                } else {
                    EXPECT_EQ(printed, "");
                    EXPECT_EQ(shown, lineBefore) << "the line as it was";
                    ++offTrack;
                }
                EXPECT_EQ(tool->consistEntries.size(), cars) << "the consist stays built";
                EXPECT_EQ(control<Scene::HUDList>("addveh_conlist")->size(), cars);
            } else {
                EXPECT_EQ(count, cars) << "the whole consist or none: " << shown;
                EXPECT_TRUE(tool->consistEntries.empty());
                EXPECT_FALSE(editor->messageShown()) << "no refusal line stays over a placement: " << shown;
                ++placedConsists;
                // The newest ids are the cars just placed.
                std::vector<Train*> added;
                auto last = editor->mapFile->trains.rbegin();
                for (size_t i = 0; i < count; ++i, ++last) added.push_back(last->second);
                const Consist* consist = added.front()->getConsist();
                ASSERT_TRUE(consist);
                EXPECT_EQ(consist->members.size(), cars) << "coupled";
                for (Train* car : added) EXPECT_EQ(car->getConsist(), consist);
            }
            placedCars += count;
            EXPECT_EQ(editor->mapFile->trains.size(), placedCars);
            // On the track as placed, and a moment later.
            for (int look = 0; look < 2; ++look) {
                if (look == 1)
                    for (int i = 0; i < 25; ++i) frame();
                for (const auto& entry : editor->mapFile->trains) EXPECT_TRUE(fixtures::standsOnTrack(entry.second));
            }
        }
        std::printf("SEED %u placed %zu consists of %zu cars; refused %zu too long, %zu onto vehicles; %zu clicks off "
                    "the track\n",
                    seed, placedConsists, placedCars, tooLong, taken, offTrack);

        // Saved and loaded into a fresh world: the same network and objects.
        const std::string saving = save();
        EXPECT_TRUE(Platform::shownMessages().empty()) << saving;
        Scene::World fresh(engine.get(), game.get());
        MapFile map(&fresh, game.get());
        const SavedLoad load = loadSaved(map);
        ASSERT_TRUE(load.opened);
        EXPECT_TRUE(load.loaded);
        const std::string& loading = load.printed;
        EXPECT_EQ(loading.find("Cannot"), std::string::npos) << loading;
        EXPECT_EQ(fresh.tracks.size(), tracks);
        EXPECT_EQ(fresh.joints.size(), joints);
        EXPECT_EQ(tileObjects(fresh), objects);
        EXPECT_TRUE(map.trains.empty()) << "placed vehicles are not stored in the map file";
        fresh.clear();
    }
}
