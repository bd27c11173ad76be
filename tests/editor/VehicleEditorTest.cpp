// The vehicle tool: the spawn-point list, building a consist with typed or
// drawn numbers, placing it by a click or at a marker with its orientation
// and couplings, and numbers given back when the tool goes.
#include <cstring>

#include "ObjectToolScene.h"
#include "editor/VehicleEditor.h"
#include "fixtures/PackageWriter.h"
#include "fixtures/StandsOnTrack.h"
#include "foundation/VariableValue.h"
#include "editor/EditorInputControl.h"
#include "game/MapFile.h"
#include "train/Train.h"
#include "train/TrainCoupler.h"

using namespace editortest;

namespace {

// Alpha numbers 1-3, Beta only number 1; vehicles are 20 m long.
const char* const SeriesFile =
    "<fleet>"
    "<serie name=\"Alpha\" low=\"1\" high=\"3\" number=\"3\"><default pack=\"Fleet\" xml=\"/Trains/a.xml\"/></serie>"
    "<serie name=\"Beta\" low=\"1\" high=\"1\" number=\"1\"><default pack=\"Fleet\" xml=\"/Trains/a.xml\"/></serie>"
    "<serie name=\"Ghost\" low=\"1\" high=\"2\" number=\"2\"><default pack=\"Fleet\" xml=\"/Trains/none.xml\"/>"
    "</serie></fleet>";
const char* const Definition =
    "<train name=\"T\"><vehicle length=\"20\"><friction/><resistance/></vehicle>"
    "<car><coupler id=\"0\"/><coupler id=\"1\"/></car></train>";

class VehicleEditorTest : public ObjectToolScene {
protected:
    VehicleEditor* tool = nullptr;
    Scene::Track* line = nullptr;

    void SetUp() override {
        PackageWriter archive;
        archive.add("Fleet", "/Vehicles/fleet.xml", SeriesFile);
        archive.add("Fleet", "/Trains/a.xml", Definition);
        archive.vehicles = {hashPackFile("Fleet", "/Vehicles/fleet.xml")};
        archive.save("fleet.000");
        ObjectToolScene::SetUp();
        tile();
        // Under the mouse ray's ground point (64, 0, 10), 100 m from its start.
        line = piece(Vector3D(-36, 0, 10), Vector3D(164, 0, 10));
    }
    void TearDown() override {
        if (editor) {
            for (auto& entry : editor->mapFile->trains) delete entry.second;
            editor->mapFile->trains.clear();
        }
        ObjectToolScene::TearDown();
    }
    void start() {
        openEditor();
        editor->onCommand(501);
        tool = dynamic_cast<VehicleEditor*>(editor->activeTool());
        ASSERT_NE(tool, nullptr);
        EXPECT_EQ(tool->mode, 12);
    }
    Scene::TerrainTrackObject* marker(uint16_t kind, const char* code, float distance = 100.0f,
                                      float heading = 0.0f) {
        TrackPosition position = TrackPosition::fromDistance(line, distance, 1);
        Vector3D zero, rotation(0.0f, heading, 0.0f), one(1.0f, 1.0f, 1.0f);
        auto* o = new Scene::TerrainTrackObject(world()->newObjectId(), world(), tile(), nullptr, &position, &zero,
                                                &rotation, &one);
        tile()->objects.push_back(o);
        line->objects.push_back(o->handle());  // found by searches along the track
        if (code) o->variable("code") = VariableValue(String(code));
        o->setKind(kind);
        return o;
    }
    // Chooses series `row` of all series and adds it with the number typed.
    void add(int row, bool reversed, const char* number = "") {
        click("addveh_vehlist", row);
        control<Scene::HUDText>("addveh_number")->value = number;
        press(reversed ? "addveh_addconrev" : "addveh_addcon");
    }
    std::vector<Train*> placed() {
        std::vector<Train*> out;
        for (auto& entry : editor->mapFile->trains) out.push_back(entry.second);
        return out;
    }
    static int directionOf(Train* vehicle) { return vehicle->couplers[0]->trackPosition.direction; }
    static float distanceOf(Train* vehicle) { return vehicle->couplers[0]->trackPosition.distance; }
    // The mouse ray meets the piece `distance` metres from its start.
    void aim(float distance) {
        engine->cameraPosition = Vector3D(distance - 36.0f, 10, 0);
        engine->updateView();
    }
    void clickAt(float distance) {
        aim(distance);
        editor->onMouseDown(ScreenPoint{400, 300}, 1, false, false, 0);
    }
    void build(const char* cars) {
        for (const char* c = cars; *c; ++c) add(0, *c == 'R', "1");  // typed: Alpha has three numbers
    }
};

}  // namespace

TEST_F(VehicleEditorTest, ListsCodedStartMarkersAndBufferStopsSorted) {
    marker(34, "North");
    marker(82, "Buffer");
    marker(34, "");
    marker(33, "Platform");
    start();
    EXPECT_TRUE(control<Scene::HUDFrame>("addveh")->visible);
    EXPECT_EQ(rows("addveh_spawnlist"), (std::vector<std::string>{"Buffer", "North"}));
    EXPECT_EQ(rows("addveh_vehlist"), (std::vector<std::string>{"Alpha", "Beta", "Ghost"}));
    EXPECT_EQ(tool->spawnPoints.size(), 2u);
    tool->onControl(EditorCancel, true);
    EXPECT_FALSE(tool->done) << "only the close box ends this tool";
}

TEST_F(VehicleEditorTest, NumbersAreTypedOrDrawnAndGivenBack) {
    start();
    add(0, false, "2");
    add(1, true, "0");     // Beta's only number is drawn
    add(1, false);         // Beta is full: nothing added
    add(0, false, "65538"); // 16 bits: 2 again, available though in use
    EXPECT_EQ(rows("addveh_conlist"), (std::vector<std::string>{"< Alpha 2", "> Beta 1", "< Alpha 2"}));
    EXPECT_EQ(control<Scene::HUDText>("addveh_number")->value, "");
    VehicleSeries* alpha = editor->vehicleCatalog->series[0].get();
    VehicleSeries* beta = editor->vehicleCatalog->series[1].get();
    EXPECT_EQ(beta->inUse.count(1), 1u);

    control<Scene::HUDList>("addveh_conlist")->setSelected(1, true);
    press("addveh_remcon");
    EXPECT_EQ(rows("addveh_conlist"), (std::vector<std::string>{"< Alpha 2", "< Alpha 2"}));
    EXPECT_EQ(beta->inUse.count(1), 0u);

    editor->onCommand(302);  // leaving the tool gives the numbers back
    EXPECT_TRUE(alpha->inUse.empty());
    EXPECT_FALSE(control<Scene::HUDFrame>("addveh")->visible);
}

TEST_F(VehicleEditorTest, ClickPlacesTheConsistCoupledAlongTheTrack) {
    start();
    add(0, false);
    add(0, true);
    add(0, false);
    tool->onMouseDown(ScreenPoint{400, 300}, 4, false, false, 0);
    EXPECT_TRUE(placed().empty()) << "right button";
    EXPECT_FALSE(editor->hasUnsavedEdits()) << "composing is no edit";
    tool->onMouseDown(ScreenPoint{400, 300}, 1, false, false, 0);
    std::vector<Train*> vehicles = placed();
    ASSERT_EQ(vehicles.size(), 3u);
    EXPECT_TRUE(editor->hasUnsavedEdits());
    EXPECT_TRUE(rows("addveh_conlist").empty());
    EXPECT_TRUE(tool->consistEntries.empty());
    // First at the click facing +1; the reversed second couples end 1 to the
    // first's end 1; the third couples end 0 to the second's end 0.
    EXPECT_EQ(directionOf(vehicles[0]), 1);
    EXPECT_EQ(directionOf(vehicles[1]), -1);
    EXPECT_EQ(vehicles[1]->couplers[1]->coupledVehicle, vehicles[0]);
    EXPECT_EQ(vehicles[1]->couplers[1]->coupledEnd, 1);
    EXPECT_EQ(vehicles[2]->couplers[0]->coupledVehicle, vehicles[1]);
    EXPECT_EQ(vehicles[2]->couplers[0]->coupledEnd, 0);
}

TEST_F(VehicleEditorTest, BufferStopWithReverseTurnsEveryVehicleAndHoldsTheFirst) {
    Scene::TerrainTrackObject* buffer = marker(82, "End");
    buffer->variable("reverse") = VariableValue(String("1"));
    start();
    add(0, false);
    add(0, true);
    click("addveh_spawnlist", 0);
    press("addveh_ok");
    std::vector<Train*> vehicles = placed();
    ASSERT_EQ(vehicles.size(), 2u);
    // From the marker against its direction (-1); flipped, the first stands
    // reversed and holds the buffer stop with its end 1.
    EXPECT_EQ(directionOf(vehicles[0]), 1);
    EXPECT_EQ(vehicles[0]->couplers[1]->attachedObject.get(), buffer);
    EXPECT_EQ(directionOf(vehicles[1]), -1);
    EXPECT_EQ(vehicles[1]->couplers[0]->coupledVehicle, vehicles[0]);
}

namespace {

// A consist goes on the track whole or not at all. The piece runs from 0 to
// 200 m; a click puts the first vehicle at the point and the rest towards
// 200 m, a marker turned 0 puts them towards 0. Refused, the consist stays
// built and a click at 40 m places it whole (the tile under the piece
// spans 36 m to 164 m: only there does a click find it).
struct PlaceRow {
    const char* name;
    float click;         // metres along the piece; < 0: press "Place" at a start marker here instead
    float marker;        // the start marker, consist towards 0 m
    const char* cars;    // F forward, R reversed
    float bufferStop;    // < 0: none
    float standing;      // a one-vehicle consist placed here first; < 0: none
    bool placed;
    const char* said;    // in the line when refused
};

void PrintTo(const PlaceRow& row, std::ostream* out) { *out << row.name; }

class VehicleEditorPlaceTest : public VehicleEditorTest, public ::testing::WithParamInterface<PlaceRow> {};

using fixtures::standsOnTrack;

}  // namespace

TEST_P(VehicleEditorPlaceTest, WholeConsistOrNoneWithTheReason) {
    const PlaceRow& row = GetParam();
    if (row.click < 0) marker(34, "Near", row.marker);
    if (row.bufferStop >= 0) marker(82, nullptr, row.bufferStop);
    start();
    if (row.standing >= 0) {
        build("F");
        clickAt(row.standing);
        ASSERT_EQ(placed().size(), 1u);
    }
    const size_t before = placed().size();
    const bool editedBefore = editor->hasUnsavedEdits();
    const size_t cars = std::strlen(row.cars);
    build(row.cars);
    editor->message = "";
    testing::internal::CaptureStdout();
    if (row.click >= 0) {
        clickAt(row.click);
    } else {
        click("addveh_spawnlist", 0);
        press("addveh_ok");
    }
    const std::string printed = testing::internal::GetCapturedStdout();
    const std::string shown = editor->message.c_str();
    if (row.placed) {
        EXPECT_EQ(placed().size() - before, cars);
        EXPECT_TRUE(tool->consistEntries.empty());
        EXPECT_TRUE(shown.empty()) << shown;
    } else {
        EXPECT_EQ(placed().size(), before) << "nothing placed";
        EXPECT_EQ(editor->hasUnsavedEdits(), editedBefore);
        EXPECT_EQ(shown.rfind("Cannot place the consist ", 0), 0u) << shown;
        EXPECT_NE(shown.find(row.said), std::string::npos) << shown;
        EXPECT_EQ(printed, shown + "\n") << "the line on the terminal too";
        EXPECT_EQ(tool->consistEntries.size(), cars) << "the consist stays built";
        EXPECT_EQ(rows("addveh_conlist").size(), cars);
        clickAt(40.0f);
        EXPECT_EQ(placed().size() - before, cars) << "placed whole elsewhere";
        EXPECT_FALSE(editor->messageShown()) << "the placement takes the red line down: " << editor->message.c_str();
    }
    for (Train* car : placed()) EXPECT_TRUE(standsOnTrack(car));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, VehicleEditorPlaceTest,
    ::testing::Values(PlaceRow{"FitsToTheEnd", 100, 0, "FFFFF", -1, -1, true, ""},
                      PlaceRow{"PastTheEnd", 150, 0, "FFF", -1, -1, false, "room for 2 of its 3 vehicles"},
                      PlaceRow{"ReversedPastTheEnd", 150, 0, "FFR", -1, -1, false, "room for 2 of its 3 vehicles"},
                      PlaceRow{"MarkerNearTheStart", -1, 30, "FFF", -1, -1, false, "room for 1 of its 3 vehicles"},
                      PlaceRow{"BufferStopAhead", 100, 0, "FF", 130, -1, false, "room for 1 of its 2 vehicles"},
                      PlaceRow{"BufferStopAtTheLastEnd", 100, 0, "FF", 140, -1, true, ""},
                      PlaceRow{"VehicleStandingThere", 100, 0, "FFF", -1, 130, false, "already stands"},
                      PlaceRow{"VehicleEndToEnd", 100, 0, "RFF", -1, 160, true, ""}),
    [](const ::testing::TestParamInfo<PlaceRow>& info) { return std::string(info.param.name); });

TEST_F(VehicleEditorTest, ConsistWithAMissingDefinitionIsNotPlacedAndSaysWhich) {
    start();
    add(0, false);
    add(2, false);  // no definition file
    add(0, false);
    testing::internal::CaptureStdout();
    editor->onMouseDown(ScreenPoint{400, 300}, 1, false, false, 0);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed.rfind("Could not open TrainXML ", 0), 0u) << printed;
    const std::string shown = editor->message.c_str();
    EXPECT_NE(shown.find("Ghost"), std::string::npos) << shown;
    EXPECT_NE(shown.find("none.xml"), std::string::npos) << shown;
    EXPECT_TRUE(placed().empty());
    EXPECT_FALSE(editor->hasUnsavedEdits());
    EXPECT_EQ(tool->consistEntries.size(), 3u);

    control<Scene::HUDList>("addveh_conlist")->setSelected(1, true);
    press("addveh_remcon");
    editor->onMouseDown(ScreenPoint{400, 300}, 1, false, false, 0);
    EXPECT_EQ(placed().size(), 2u);
    EXPECT_FALSE(editor->messageShown()) << editor->message.c_str();
}

// A placement takes down a refusal's line, also one that the tool before this
// one gave; any other line stays for its time.
TEST_F(VehicleEditorTest, APlacementTakesDownTheRefusalLineOnly) {
    const char* const other = "Save as: type a name for the map. Nothing was saved.";
    start();
    testing::internal::CaptureStdout();
    editor->showMessage(other);
    build("F");
    clickAt(100.0f);
    ASSERT_EQ(placed().size(), 1u);
    EXPECT_TRUE(editor->messageShown());
    EXPECT_EQ(editor->message, other);

    build("FFF");
    clickAt(150.0f);  // room for 2 of the 3
    ASSERT_EQ(placed().size(), 1u);
    ASSERT_EQ(editor->message.c_str(), std::string("Cannot place the consist here: room for 2 of its 3 vehicles before "
                                                   "the track ends or meets a buffer stop. Click elsewhere, or "
                                                   "remove vehicles."));
    editor->onCommand(501);  // a new tool, the consist started again: the line stays
    tool = dynamic_cast<VehicleEditor*>(editor->activeTool());
    ASSERT_NE(tool, nullptr);
    EXPECT_TRUE(editor->messageShown());
    build("F");
    clickAt(40.0f);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(placed().size(), 2u);
    EXPECT_FALSE(editor->messageShown()) << editor->message.c_str();
}

// A start marker's heading is read modulo a whole turn: turned by -pi it
// stands turned (the consist runs its own way), turned by nearly 2pi it
// does not (the consist runs away from it, against its direction).
class VehicleEditorHeadingTest : public VehicleEditorTest,
                                 public ::testing::WithParamInterface<std::pair<float, int>> {};

TEST_P(VehicleEditorHeadingTest, StartMarkerHeadingIsReadModuloAWholeTurn) {
    marker(34, "Start", 100.0f, GetParam().first);
    start();
    add(0, false);
    click("addveh_spawnlist", 0);
    press("addveh_ok");
    std::vector<Train*> vehicles = placed();
    ASSERT_EQ(vehicles.size(), 1u);
    EXPECT_EQ(directionOf(vehicles[0]), GetParam().second);
}

INSTANTIATE_TEST_SUITE_P(Headings, VehicleEditorHeadingTest,
                         ::testing::Values(std::make_pair(0.0f, -1), std::make_pair(3.1415927f, 1),
                                           std::make_pair(-3.1415927f, 1), std::make_pair(6.2f, -1),
                                           std::make_pair(-6.2f, -1)));
