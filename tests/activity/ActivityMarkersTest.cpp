/*
 * Checks how markers are collected from a world by code and how a start marker becomes a position
 * on the track. MarkerScene supplies one 100 unit piece and a world with a single tile, and its
 * marker() places test objects in the middle of the piece. The tests then collect from the world
 * or question a marker directly.
 */
#include <gtest/gtest.h>

#include <memory>

#include "activity/ActivityMarkers.h"
#include "fixtures/TrackNetwork.h"
#include "foundation/VariableValue.h"
#include "scene/TerrainTile.h"
#include "scene/World.h"
#include "track/TerrainTrackObject.h"

namespace {

// The piece comes from net, so net has to be declared before it.
struct MarkerScene {
    TrackNetwork net;
    Scene::Track* piece = net.straight(100.0f);
    std::unique_ptr<Scene::World> world{new Scene::World(nullptr, nullptr)};
    Scene::TerrainTile* tile;
    uint32_t nextId = 1;

    MarkerScene() {
        const int16_t grid[2] = {0, 0};
        tile = world->getTile(grid);
    }
    // Runs before the members are destroyed, so the world is cleared while the track network still
    // exists.
    ~MarkerScene() { world->clear(); }

    // A null code leaves the variable unset, which differs from an empty code. Without a track the
    // marker stands in the tile but on no piece.
    Scene::TerrainTrackObject* marker(uint16_t kind, const char* code, Scene::Track* track = nullptr,
                                      float heading = 0.0f) {
        TrackPosition position = TrackPosition::fromParameter(track, 0.5f, 1);
        Vector3D zero, rotation(0.0f, heading, 0.0f), one(1.0f, 1.0f, 1.0f);
        auto* o = new Scene::TerrainTrackObject(nextId++, world.get(), tile, nullptr, &position, &zero, &rotation, &one);
        tile->objects.push_back(o);
        if (track) track->objects.push_back(o->handle());
        if (code) o->variable("code") = VariableValue(String(code));
        o->setKind(kind);
        return o;
    }
};

}  // namespace

TEST(ActivityMarkers, CollectsStartAndAIMarkersByCode) {
    MarkerScene s;
    auto* start = s.marker(34, "S1", s.piece);
    auto* buffer = s.marker(82, "B1", s.piece);
    auto* ai = s.marker(35, "A1", s.piece);
    ai->variable("range") = VariableValue(String("250.5"));
    s.marker(35, "", s.piece);           // empty code: not a marker
    auto* uncoded = s.marker(34, nullptr, s.piece);
    s.marker(17, "SIG", s.piece);        // a signal with a code is no marker
    auto* offTrack = s.marker(34, "S2");

    ActivityMarkers m = ActivityMarkers::collect(*s.world);
    // S1, B1 and S2 are counted: kinds 34 and 82 both give start markers. S2 is collected although
    // it is off the track, and only the lookup by code refuses it.
    EXPECT_EQ(m.startMarkers.size(), 3u);
    EXPECT_EQ(m.aiMarkers.size(), 1u);
    EXPECT_EQ(m.startMarker("S1"), start);
    EXPECT_EQ(m.startMarker("B1"), buffer);
    EXPECT_EQ(m.startMarker("S2"), nullptr) << "a marker off the track places nothing";
    EXPECT_EQ(m.startMarker("none"), nullptr);
    EXPECT_EQ(m.aiMarkers.at("A1").get(), ai);
    EXPECT_FLOAT_EQ(ActivityMarkers::range(*ai), 250.5f);
    EXPECT_EQ(m.startMarkers.count("SIG"), 0u);
    EXPECT_EQ(uncoded->variables.size(), 0u) << "looking at markers adds no variables to map objects";
    (void)offTrack;
}

TEST(ActivityMarkers, LaterMarkerOfTheSameCodeWins) {
    MarkerScene s;
    auto* a = s.marker(34, "S", s.piece);
    auto* b = s.marker(82, "S", s.piece);
    ActivityMarkers m = ActivityMarkers::collect(*s.world);
    // The order of kindSet decides which marker is later. The test reads it from the set instead
    // of assuming the order of creation.
    Scene::BaseObject* later = s.world->kindSet.rbegin()->get();
    EXPECT_EQ(m.startMarker("S"), later);
    EXPECT_TRUE(later == a || later == b);
}

TEST(ActivityMarkers, TurnedAndRange) {
    MarkerScene s;
    auto* o = s.marker(34, "S", s.piece);
    // Unset, zero and non-numeric text mean not turned; a number other than zero does, also when
    // given as text.
    struct Case {
        VariableValue value;
        bool turned;
    } cases[] = {{VariableValue(), false},          {VariableValue(int32_t(0)), false},
                 {VariableValue(int32_t(1)), true}, {VariableValue(String("2")), true},
                 {VariableValue(String("no")), false}};
    for (const Case& c : cases) {
        o->variable("reverse") = c.value;
        EXPECT_EQ(ActivityMarkers::isTurned(*o), c.turned) << c.value.toString().c_str();
    }
    EXPECT_FLOAT_EQ(ActivityMarkers::range(*o), 0.0f);
}

// The marker stands at 50 on the piece. Unturned, the cursor runs backwards: position 10 gives 50
// - 10 = 40, while 60 would pass the start and leaves no track. Turned by half a circle it runs
// forwards, to 50 + 10 = 60. A quarter turn still counts as unturned.
TEST(ActivityMarkers, StartCursorLeavesTheMarkerBackwardsUnlessItsHeadingIsTurned) {
    MarkerScene s;
    struct Case {
        float heading, position;
        int8_t direction;
        float distance;
        bool onTrack;
    } cases[] = {
        {0.0f, 0.0f, -1, 50.0f, true},   {0.0f, 10.0f, -1, 40.0f, true},
        {3.1415927f, 10.0f, 1, 60.0f, true}, {1.5707964f, 10.0f, -1, 40.0f, true},
        {0.0f, 60.0f, -1, 0.0f, false},
        // The heading counts modulo a whole turn.
        {6.2831855f, 10.0f, -1, 40.0f, true}, {-3.1415927f, 10.0f, 1, 60.0f, true},
    };
    for (const Case& c : cases) {
        auto* o = s.marker(34, "S", s.piece, c.heading);
        TrackPosition cursor = ActivityMarkers::startCursor(*o, c.position);
        EXPECT_EQ(cursor.track != nullptr, c.onTrack) << c.heading << " " << c.position;
        // Without a track, direction and distance have no meaning and are not compared.
        if (!c.onTrack) continue;
        EXPECT_EQ(cursor.direction, c.direction) << c.heading << " " << c.position;
        EXPECT_NEAR(cursor.distance, c.distance, 1e-3) << c.heading << " " << c.position;
        EXPECT_EQ(o->trackPosition.direction, 1) << "the marker itself is not changed";
    }
}
