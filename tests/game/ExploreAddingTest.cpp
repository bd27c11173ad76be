// The explore mode's add-vehicle frame (building a consist from the vehicle
// catalogue and placing it at a start marker), its overlay-loading frame and
// its tool-dock items.
#include <gtest/gtest.h>
#include <cmath>
#include <memory>
#include <string>
#include <vector>
#include "fixtures/PackageWriter.h"
#include "fixtures/TempDir.h"
#include "fixtures/TrackNetwork.h"
#include "foundation/PackIndex.h"
#include "foundation/VariableValue.h"
#include "game/Explore.h"
#include "game/MapFile.h"
#include "game/ToolDock.h"
#include "GameTestHelpers.h"
#include "hud/HUDButton.h"
#include "hud/HUDFrame.h"
#include "hud/HUDList.h"
#include "hud/HUDText.h"
#include "scene/TerrainTile.h"
#include "scene/World.h"
#include "track/TerrainTrackObject.h"
#include "traffic/Control.h"
#include "train/Train.h"
#include "train/TrainCoupler.h"

namespace {

const char* const Layout =
    "<control><menubar name=\"menu\"><menu title=\"Game\"><item id=\"501\" title=\"Add\"/></menu></menubar>"
    "<frame name=\"addveh\" left=\"100\" top=\"100\" width=\"400\" height=\"300\" title=\"Add\" visible=\"false\">"
    "<list name=\"addveh_packlist\" left=\"0\" top=\"20\" width=\"100\" height=\"100\"/>"
    "<list name=\"addveh_vehlist\" left=\"100\" top=\"20\" width=\"100\" height=\"100\"/>"
    "<list name=\"addveh_conlist\" left=\"200\" top=\"20\" width=\"100\" height=\"100\"/>"
    "<list name=\"addveh_spawnlist\" left=\"300\" top=\"20\" width=\"100\" height=\"100\"/>"
    "<button name=\"addveh_addcon\" left=\"0\" top=\"200\" width=\"50\" height=\"20\" title=\"Add\"/>"
    "<button name=\"addveh_addconrev\" left=\"50\" top=\"200\" width=\"50\" height=\"20\" title=\"Rev\"/>"
    "<button name=\"addveh_remcon\" left=\"100\" top=\"200\" width=\"50\" height=\"20\" title=\"Del\"/>"
    "<button name=\"addveh_ok\" left=\"150\" top=\"200\" width=\"50\" height=\"20\" title=\"OK\"/>"
    "<text name=\"addveh_number\" left=\"200\" top=\"200\" width=\"50\" height=\"20\"/>"
    "</frame>"
    "<frame name=\"loadctd\" left=\"100\" top=\"100\" width=\"300\" height=\"200\" title=\"Load\" visible=\"false\">"
    "<list name=\"loadctd_pack\" left=\"0\" top=\"20\" width=\"100\" height=\"100\"/>"
    "<list name=\"loadctd_file\" left=\"100\" top=\"20\" width=\"100\" height=\"100\"/>"
    "<button name=\"loadctd_load\" left=\"0\" top=\"150\" width=\"50\" height=\"20\" title=\"Load\"/>"
    "</frame></control>";

// Series of the pack "Fleet": Alpha numbers 1-3, Beta only number 1, Ghost
// with a definition that does not exist. Vehicles are 20 m long.
const char* const SeriesFile =
    "<fleet>"
    "<serie name=\"Alpha\" low=\"1\" high=\"3\" number=\"3\"><default pack=\"Fleet\" xml=\"/Trains/a.xml\"/></serie>"
    "<serie name=\"Beta\" low=\"1\" high=\"1\" number=\"1\"><default pack=\"Fleet\" xml=\"/Trains/b.xml\"/></serie>"
    "<serie name=\"Ghost\" low=\"1\" high=\"2\" number=\"2\"><default pack=\"Fleet\" xml=\"/Trains/none.xml\"/>"
    "</serie></fleet>";
const char* const Definition =
    "<train name=\"T\"><vehicle length=\"20\"><friction/><resistance/></vehicle>"
    "<car><coupler id=\"0\"/><coupler id=\"1\"/></car></train>";

class ExploreAddingTest : public ::testing::Test {
protected:
    TempDir dir;
    TrackNetwork net;
    Scene::Track* piece = net.straight(200.0f);
    MenuEngine engine;
    Game game;
    std::unique_ptr<Explore> mode;

    void SetUp() override {
        dir.writeFile("Data/Global/Style/ExploreMenu.xml", Layout);
        PackageWriter archive;
        archive.add("Fleet", "/Vehicles/fleet.xml", SeriesFile);
        archive.add("Fleet", "/Trains/a.xml", Definition);
        archive.add("Fleet", "/Trains/b.xml", Definition);
        archive.vehicles = {hashPackFile("Fleet", "/Vehicles/fleet.xml")};
        archive.save("fleet.000");
        resetPackIndex();
        game.engine = &engine;
        game.world = new Scene::World(&engine, &game);
    }
    void TearDown() override {
        mode.reset();
        resetPackIndex();
    }

    // A track object of the kind standing `distance` metres along the piece,
    // facing +1, turned by `heading`.
    Scene::TerrainTrackObject* marker(uint16_t kind, const char* code, float distance = 100.0f,
                                      float heading = 0.0f) {
        Scene::World* world = game.world;
        const int16_t grid[2] = {0, 0};
        Scene::TerrainTile* tile = world->getTile(grid);
        TrackPosition position = TrackPosition::fromDistance(piece, distance, 1);
        Vector3D zero, rotation(0.0f, heading, 0.0f), one(1.0f, 1.0f, 1.0f);
        auto* o = new Scene::TerrainTrackObject(world->newObjectId(), world, tile, nullptr, &position, &zero,
                                                &rotation, &one);
        tile->objects.push_back(o);
        piece->objects.push_back(o->handle());
        if (code) o->variable("code") = VariableValue(String(code));
        o->setKind(kind);
        return o;
    }
    // The mode on the world as it stands (the map named does not exist).
    void start() {
        testing::internal::CaptureStdout();
        mode.reset(new Explore(&game, "Nowhere", "none.map"));
        testing::internal::GetCapturedStdout();
    }

    Scene::HUDText* numberField() { return mode->menuRoot->getControl<Scene::HUDText>("addveh_number"); }
    void press(const char* button) { mode->menuRoot->getControl<Scene::HUDButton>(button)->clickCallback(0); }
    // Chooses series `row` of all series and adds it with the number typed.
    void add(int row, bool reversed, const char* number = "") {
        mode->vehicleList->selectCallback(0, row);
        numberField()->value = number;
        press(reversed ? "addveh_addconrev" : "addveh_addcon");
    }
    void selectSpawn(const char* code) {
        for (uint32_t i = 0; i < mode->spawnList->size(); ++i)
            if (mode->spawnList->item(i).text == code) mode->spawnList->selected = int32_t(i);
    }
    std::vector<std::string> lines() const {
        std::vector<std::string> out;
        for (const HUDListItem& item : mode->consistLines->items) out.push_back(item.text.c_str());
        return out;
    }
    // The placed vehicles in the order of placing.
    std::vector<Train*> placed() const {
        std::vector<Train*> out;
        for (auto& entry : mode->mapFile->trains) out.push_back(entry.second);
        return out;
    }
};

// What the refusal lines offer besides another marker ("addveh_remcon" does
// nothing, so they do not point at it).
const char* const NewConsistHint = "press \"Add Vehicle\" again to start a new consist.";

// Where a vehicle stands: its end-0 coupler's position (a vehicle without
// wheelsets keeps its couplers at the placing position).
struct Placement {
    float distance;
    int direction;
};
Placement placementOf(Train* vehicle) {
    const TrackPosition& p = vehicle->couplers[0]->trackPosition;
    return {p.distance, p.direction};
}

}  // namespace

TEST_F(ExploreAddingTest, FrameListsPacksSeriesAndCodedMarkersSorted) {
    marker(34, "North");
    marker(82, "Buffer");
    marker(34, "");           // no code: not offered
    marker(34, nullptr);
    marker(33, "Platform");   // another kind
    start();
    ASSERT_NE(mode->addVehicleFrame, nullptr);
    EXPECT_FALSE(mode->addVehicleFrame->visible);
    ASSERT_EQ(mode->packList->size(), 1u);
    EXPECT_STREQ(mode->packList->item(0).text.c_str(), "fleet");  // pack names are lower-cased
    EXPECT_EQ(mode->vehicleList->size(), 3u);
    ASSERT_EQ(mode->spawnList->size(), 2u);
    EXPECT_STREQ(mode->spawnList->item(0).text.c_str(), "Buffer");
    EXPECT_STREQ(mode->spawnList->item(1).text.c_str(), "North");
    EXPECT_EQ(mode->markers.size(), 2u);

    // The dock's "Add Vehicle" icon (the only one without a traffic-control
    // system) opens the frame.
    ASSERT_NE(mode->toolDock, nullptr);
    ASSERT_EQ(mode->toolDock->items.size(), 1u);
    EXPECT_STREQ(mode->toolDock->items[0]->label.c_str(), "Add Vehicle");
    mode->onMouseMove(ScreenPoint(5, 475), ScreenPoint(), 0, false, false, 0);
    EXPECT_TRUE(mode->onMouseDown(ScreenPoint(5, 475), 1, false, false, 0));
    EXPECT_TRUE(mode->addVehicleFrame->visible);
}

TEST_F(ExploreAddingTest, AddsLinesWithTypedOrDrawnNumbers) {
    start();
    numberField()->value = "5";
    press("addveh_addcon");
    EXPECT_STREQ(numberField()->value.c_str(), "5") << "no series chosen: nothing happens";
    EXPECT_TRUE(mode->pendingConsist.empty());

    add(0, false, "7");                 // typed: used as it stands, not reserved
    add(1, true);                       // Beta's only number is drawn
    add(1, false);                      // Beta is full: number 0
    add(1, true, "65537");              // kept in 16 bits
    EXPECT_EQ(lines(), (std::vector<std::string>{"< Alpha 7", "> Beta 1", "< Beta 0", "> Beta 1"}));
    EXPECT_STREQ(numberField()->value.c_str(), "");
    ASSERT_EQ(mode->pendingConsist.size(), 4u);
    EXPECT_TRUE(mode->pendingConsist[1].reversed);
    EXPECT_EQ(mode->pendingConsist[2].number, 0);
    EXPECT_EQ(mode->currentSeries.series->inUse.size(), 1u);
    EXPECT_EQ(mode->vehicleCatalog->series[0]->inUse.size(), 0u);

    press("addveh_remcon");
    EXPECT_EQ(mode->pendingConsist.size(), 4u) << "removing does nothing";
    mode->onCommand(501);
    EXPECT_TRUE(mode->pendingConsist.empty()) << "opening the frame starts a new consist";
    EXPECT_TRUE(lines().empty());
    EXPECT_EQ(mode->vehicleList->size(), 3u) << "the series list keeps its rows";
}

TEST_F(ExploreAddingTest, PackSelectionNarrowsTheSeriesList) {
    start();
    mode->packList->selected = 0;
    mode->packList->selectCallback(0, 0);
    EXPECT_EQ(mode->vehicleList->size(), 3u);
    mode->vehicleList->selectCallback(0, 2);
    EXPECT_STREQ(mode->currentSeries.series->name.c_str(), "Ghost");
    mode->vehicleList->selectCallback(0, 9);  // no such row: the choice stays
    EXPECT_STREQ(mode->currentSeries.series->name.c_str(), "Ghost");
}

TEST_F(ExploreAddingTest, PlacesTheConsistFromTheMarkerWithFlipsAndCouplings) {
    // The marker stands at 100 m facing +1; the consist grows towards -1.
    // A forward then B reversed; with "reverse" set on the marker both turn.
    struct Case {
        uint32_t reverse;
        float heading;
        Placement first, second;
        uint8_t secondEnd;  // the second vehicle's end coupled to the first's free end
    } cases[] = {
        {0, 0.0f, {100, -1}, {60, 1}, 1},
        {1, 0.0f, {80, 1}, {80, -1}, 0},
        {0, 3.0f, {100, 1}, {140, -1}, 1},  // turned marker: its own direction
        {0, -3.0f, {100, 1}, {140, -1}, 1},  // the same turn written negative
        {0, 6.2f, {100, -1}, {60, 1}, 1},    // nearly a whole turn: not turned
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("reverse " + std::to_string(c.reverse) + " heading " + std::to_string(c.heading));
        Scene::TerrainTrackObject* start1 = marker(34, "S", 100.0f, c.heading);
        if (c.reverse) start1->variable("reverse") = VariableValue(uint32_t(1));
        start();
        add(0, false);
        add(0, true);
        selectSpawn("S");
        mode->addVehicleFrame->visible = true;
        press("addveh_ok");
        std::vector<Train*> vehicles = placed();
        ASSERT_EQ(vehicles.size(), 2u);
        EXPECT_FALSE(mode->addVehicleFrame->visible);
        EXPECT_EQ(placementOf(vehicles[0]).distance, c.first.distance);
        EXPECT_EQ(placementOf(vehicles[0]).direction, c.first.direction);
        EXPECT_EQ(placementOf(vehicles[1]).distance, c.second.distance);
        EXPECT_EQ(placementOf(vehicles[1]).direction, c.second.direction);
        const bool firstFlipped = c.reverse != 0;
        TrainCoupler* joined = vehicles[1]->couplers[c.secondEnd];
        EXPECT_EQ(joined->coupledVehicle, vehicles[0]);
        EXPECT_EQ(joined->coupledEnd, firstFlipped ? 0 : 1);
        EXPECT_FALSE(vehicles[0]->couplers[firstFlipped ? 1 : 0]->attachedObject.isAlive()) << "no buffer stop";
        EXPECT_EQ(vehicles[0]->number, mode->pendingConsist[0].number);
        TearDown();
        game.world->clear();
    }
}

TEST_F(ExploreAddingTest, ReversedFirstVehicleHoldsTheBufferStopByEndOne) {
    Scene::TerrainTrackObject* buffer = marker(82, "End");
    marker(82, "Other", 150.0f);
    start();
    add(0, true);
    selectSpawn("End");
    press("addveh_ok");
    std::vector<Train*> vehicles = placed();
    ASSERT_EQ(vehicles.size(), 1u);
    EXPECT_EQ(vehicles[0]->couplers[1]->attachedObject.get(), buffer);
    EXPECT_FALSE(vehicles[0]->couplers[0]->attachedObject.isAlive());
    // Pressing OK again places the same consist again, at a marker where no
    // vehicle stands; at the same one it places nothing and says why.
    testing::internal::CaptureStdout();
    press("addveh_ok");
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(placed().size(), 1u);
    EXPECT_NE(printed.find("Cannot place the consist at End"), std::string::npos) << printed;
    selectSpawn("Other");
    press("addveh_ok");
    EXPECT_EQ(placed().size(), 2u);
}

TEST_F(ExploreAddingTest, ConsistLongerThanTheTrackBehindTheMarkerPlacesNothing) {
    // The piece's start (0 m) ends the network; its end (200 m) leads through
    // a switch to a piece of 100 m (branch 0) or of 10 m (branch 1). A marker
    // turned round takes its consist towards 200 m, else towards 0 m. The
    // vehicles are 20 m long.
    Scene::Track* longBranch = net.straight(100.0f, 0.0f, 200.0f);
    Scene::Track* shortBranch = net.straight(10.0f, 5.0f, 200.0f);
    Scene::TrackJoint* atEnd = net.joint();
    Scene::TrackJoint* fork = net.joint();
    atEnd->addBranch(piece, 1);
    fork->addBranch(longBranch, 0);
    fork->addBranch(shortBranch, 0);
    TrackNetwork::pair(atEnd, fork);
    struct Case {
        const char* name;
        float at;
        bool turned;
        int cars;
        uint16_t stopKind;  // a buffer stop (82) or end stop (81) on the piece, 0 none
        float stopAt;
        bool stopTurned;
        uint8_t branch;
        int room;  // vehicles that fit; all of them are placed when they all fit
    } cases[] = {
        {"one car to 10 m", 30, false, 1, 0, 0, false, 0, 1},
        {"two cars end at the track's end", 40, false, 2, 0, 0, false, 0, 2},
        {"the second car would run off the end", 30, false, 2, 0, 0, false, 0, 1},
        {"marker at the track's end", 0, false, 1, 0, 0, false, 0, 0},
        {"a buffer stop at 15 m", 30, false, 1, 82, 15, false, 0, 0},
        {"a buffer stop at 15 m turned", 30, false, 1, 82, 15, true, 0, 0},
        {"an end stop at 12 m", 50, false, 2, 81, 12, false, 0, 1},
        {"an end stop just behind the consist", 50, false, 2, 81, 10, false, 0, 2},
        {"through the switch to the long branch", 190, true, 3, 0, 0, false, 0, 3},
        {"through the switch to the short branch", 190, true, 2, 0, 0, false, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fork->selected = c.branch;
        marker(34, "S", c.at, c.turned ? 3.0f : 0.0f);
        if (c.stopKind) marker(c.stopKind, nullptr, c.stopAt, c.stopTurned ? 3.0f : 0.0f);
        start();
        for (int i = 0; i < c.cars; ++i) add(0, i % 2 == 1);
        selectSpawn("S");
        mode->addVehicleFrame->visible = true;
        testing::internal::CaptureStdout();
        press("addveh_ok");
        const std::string printed = testing::internal::GetCapturedStdout();
        if (c.room == c.cars) {
            ASSERT_EQ(placed().size(), size_t(c.cars));
            EXPECT_FALSE(mode->addVehicleFrame->visible);
            for (Train* vehicle : placed())
                for (TrainCoupler* coupler : vehicle->couplers) EXPECT_NE(coupler->trackPosition.track, nullptr);
        } else {
            EXPECT_TRUE(placed().empty()) << "no vehicle where the track does not reach, none lost";
            EXPECT_TRUE(mode->addVehicleFrame->visible) << "the frame stays open";
            EXPECT_EQ(mode->pendingConsist.size(), size_t(c.cars)) << "with the consist built";
            EXPECT_EQ(lines().size(), size_t(c.cars));
            const std::string shown = mode->message.c_str();
            const std::string room =
                "room for " + std::to_string(c.room) + " of its " + std::to_string(c.cars) + " vehicle";
            EXPECT_NE(shown.find("Cannot place the consist at S: it is longer than the track behind the marker"),
                      std::string::npos)
                << shown;
            EXPECT_NE(shown.find(room), std::string::npos) << shown;
            EXPECT_NE(shown.find(NewConsistHint), std::string::npos) << "what the window offers: " << shown;
            EXPECT_NE(printed.find(shown), std::string::npos) << printed;
        }
        TearDown();
        game.world->clear();
    }
}

TEST_F(ExploreAddingTest, RoomIsCountedUpToTheVehicleStandingBehindTheMarker) {
    // The marker S stands at 100 m and takes its consist towards 0 m (the
    // network's end); a car placed first at T stands from T towards 0 m.
    // The vehicles are 20 m long.
    struct Case {
        const char* name;
        float standingAt;
        int cars;
        float bufferAt;  // a buffer stop on the piece, 0 none
        int room;        // vehicles that fit; all of them are placed when they all fit
        bool byVehicle;  // the vehicle, not the track, leaves the room
    } cases[] = {
        {"more cars than the track takes", 50, 6, 0, 2, true},
        {"fewer cars than the track takes", 50, 3, 0, 2, true},
        {"the cars end at the standing car", 60, 2, 0, 2, true},
        {"a car across the marker", 110, 1, 0, 0, true},
        {"a buffer stop before the standing car", 50, 3, 70, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        marker(34, "S");
        marker(34, "T", c.standingAt);
        if (c.bufferAt > 0) marker(82, nullptr, c.bufferAt);
        start();
        add(0, false);
        selectSpawn("T");
        press("addveh_ok");
        ASSERT_EQ(placed().size(), 1u) << "the car standing";
        mode->onCommand(501);
        for (int i = 0; i < c.cars; ++i) add(0, false);
        selectSpawn("S");
        testing::internal::CaptureStdout();
        press("addveh_ok");
        const std::string printed = testing::internal::GetCapturedStdout();
        if (c.room == c.cars) {
            EXPECT_EQ(placed().size(), size_t(1 + c.cars));
            EXPECT_FALSE(mode->addVehicleFrame->visible);
        } else {
            EXPECT_EQ(placed().size(), 1u);
            EXPECT_TRUE(mode->addVehicleFrame->visible) << "the frame stays open";
            const std::string shown = mode->message.c_str();
            const std::string why = c.byVehicle ? "Cannot place the consist at S: another vehicle stands on the track "
                                                  "behind the marker (room for "
                                                : "Cannot place the consist at S: it is longer than the track behind "
                                                  "the marker (room for ";
            EXPECT_NE(shown.find(why + std::to_string(c.room) + " of its " + std::to_string(c.cars) + " vehicle"),
                      std::string::npos)
                << shown;
            EXPECT_NE(shown.find(NewConsistHint), std::string::npos) << shown;
            EXPECT_NE(printed.find(shown), std::string::npos) << printed;
        }
        TearDown();
        game.world->clear();
    }
}

TEST_F(ExploreAddingTest, RefusalTooLongForTheWindowIsShownWholeOnSeveralLines) {
    // An engine whose letters are 6 px wide: the line of a refusal does not
    // fit 1000 px and goes on over the lines above, every word shown.
    struct MeasuringEngine : MenuEngine {
        float textWidth(const String& text, unsigned) override { return 6.0f * float(text.length); }
    } measuring;
    marker(34, "S");
    start();
    add(0, false);
    selectSpawn("S");
    press("addveh_ok");
    add(0, false);
    testing::internal::CaptureStdout();
    press("addveh_ok");
    testing::internal::GetCapturedStdout();
    const std::string shown = mode->message.c_str();
    ASSERT_GT(shown.size() * 6, 1000u) << shown;

    game.engine = &measuring;
    mode->drawOverlay();
    game.engine = &engine;
    std::vector<const MenuEngine::Item*> lines;
    for (const MenuEngine::Item& item : measuring.items)
        if (item.kind == 't' && shown.find(item.text) != std::string::npos) lines.push_back(&item);
    ASSERT_GT(lines.size(), 1u);
    std::string joined;
    float top = 0;
    for (const MenuEngine::Item* line : lines) {
        EXPECT_LE(line->text.size() * 6, 1000u - 8u) << line->text;
        EXPECT_GT(line->t, top) << "one below the other";
        top = line->t;
        joined += (joined.empty() ? "" : " ") + line->text;
    }
    EXPECT_EQ(joined, shown);
    EXPECT_LE(lines.back()->b, 950.0f) << "within the window";
}

// A refusal's line goes as soon as the consist is placed at another marker;
// it does not stay up over the placed consist for its ten seconds.
TEST_F(ExploreAddingTest, APlacedConsistTakesDownTheRefusalLine) {
    marker(34, "S");                    // 100 m behind it
    marker(34, "E", 150.0f, 3.14159f);  // 50 m behind it, towards the far end
    start();
    for (int i = 0; i < 3; ++i) add(0, false);
    selectSpawn("E");
    testing::internal::CaptureStdout();
    press("addveh_ok");
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(placed().empty());
    ASSERT_NE(std::string(mode->message.c_str()).find("Cannot place the consist at E"), std::string::npos)
        << mode->message.c_str();
    selectSpawn("S");
    press("addveh_ok");
    EXPECT_EQ(placed().size(), 3u);
    EXPECT_EQ(std::string(mode->message.c_str()), "") << "the refusal taken down";
}

TEST_F(ExploreAddingTest, MissingDefinitionPlacesTheVehiclesBeforeIt) {
    // A series whose definition is missing: the vehicles before it stay and
    // the program carries on.
    marker(34, "Far", 190.0f);
    start();
    add(0, false);
    add(2, false);
    add(0, false);
    selectSpawn("Far");
    testing::internal::CaptureStdout();
    press("addveh_ok");
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed.rfind("Could not open TrainXML ", 0), 0u) << printed;
    EXPECT_EQ(printed.find('\n'), printed.size() - 1) << "one line: " << printed;
    EXPECT_EQ(placed().size(), 1u);
}

TEST_F(ExploreAddingTest, NothingIsPlacedWithoutSeriesMarkerOrEntries) {
    marker(34, "S");
    Scene::TerrainTrackObject* offTrack = marker(34, "Off");
    offTrack->trackPosition.track = nullptr;
    start();
    press("addveh_ok");  // no series chosen
    mode->vehicleList->selectCallback(0, 0);
    press("addveh_ok");  // no marker chosen
    selectSpawn("S");
    mode->addVehicleFrame->visible = true;
    press("addveh_ok");  // empty consist: the frame stays
    EXPECT_TRUE(mode->addVehicleFrame->visible);
    add(0, false);
    selectSpawn("Off");
    press("addveh_ok");
    EXPECT_TRUE(mode->addVehicleFrame->visible);
    EXPECT_TRUE(placed().empty());
}

TEST_F(ExploreAddingTest, MissingWidgetLeavesTheFrameOutButTheModeRuns) {
    std::string layout = Layout;
    layout.replace(layout.find("addveh_ok"), 9, "addveh_xx");
    dir.writeFile("Data/Global/Style/ExploreMenu.xml", layout);
    start();
    EXPECT_EQ(mode->addVehicleFrame, nullptr);
    EXPECT_EQ(mode->spawnList, nullptr);
    mode->onCommand(501);  // nothing to open
    EXPECT_EQ(mode->toolDock->items.size(), 1u);
}

TEST_F(ExploreAddingTest, OverlayFrameLoadsACtdFileIntoTheFirstSystem) {
    dir.writeFile("Data/lines/Activities/extra.ctd",
                  "<control><destinationcode code=\"Q\" id=\"7\"/></control>");
    dir.writeFile("Data/lines/Activities/day.act", "<activity/>");
    game.world->addControlFile("Lines", "none.bin");  // no file: an empty system
    start();
    EXPECT_EQ(mode->toolDock->items.size(), 2u) << "a system adds the traffic-control icon";
    EXPECT_STREQ(mode->toolDock->items[0]->label.c_str(), "Traffic Control");

    mode->onCommand(606);
    auto* frame = mode->menuRoot->getControl<Scene::HUDFrame>("loadctd");
    auto* packs = mode->menuRoot->getControl<Scene::HUDList>("loadctd_pack");
    auto* files = mode->menuRoot->getControl<Scene::HUDList>("loadctd_file");
    EXPECT_TRUE(frame->visible);
    int lines = -1;
    for (uint32_t i = 0; i < packs->size(); ++i)
        if (packs->item(i).text == "lines") lines = int(i);
    ASSERT_GE(lines, 0);
    EXPECT_EQ(mode->packNames.size(), packs->size());

    mode->menuRoot->getControl<Scene::HUDButton>("loadctd_load")->clickCallback(0);
    EXPECT_TRUE(frame->visible) << "no selection: nothing happens";

    packs->selected = lines;
    packs->selectCallback(0, lines);
    ASSERT_EQ(files->size(), 1u) << "only .ctd files";
    EXPECT_STREQ(files->item(0).text.c_str(), "extra.ctd");
    files->selected = 0;
    mode->menuRoot->getControl<Scene::HUDButton>("loadctd_load")->clickCallback(0);
    EXPECT_FALSE(frame->visible);
    EXPECT_EQ(game.world->controls().front()->destinationId("Q"), 7);
}
