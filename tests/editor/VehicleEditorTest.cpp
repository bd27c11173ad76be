// The vehicle tool: the spawn-point list, building a consist with typed or
// drawn numbers, placing it by a click or at a marker with its orientation
// and couplings, and numbers given back when the tool goes.
#include "ObjectToolScene.h"
#include "editor/VehicleEditor.h"
#include "fixtures/PackageWriter.h"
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

TEST_F(VehicleEditorTest, PlacingStopsAtTheEndOfTrackOrAMissingDefinition) {
    marker(34, "Near", 30.0f);
    start();
    add(0, false);
    add(0, false);
    add(0, false);  // would stand beyond the start of the piece
    click("addveh_spawnlist", 0);
    press("addveh_ok");
    EXPECT_EQ(placed().size(), 2u);

    add(0, false, "1");  // the range is used up: typed numbers still go
    add(2, false);       // no definition file
    add(0, false, "1");
    testing::internal::CaptureStdout();
    tool->onMouseDown(ScreenPoint{400, 300}, 1, false, false, 0);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed.rfind("Could not open TrainXML ", 0), 0u) << printed;
    EXPECT_EQ(printed.find('\n'), printed.size() - 1) << "one line: " << printed;
    EXPECT_EQ(placed().size(), 3u);
    EXPECT_TRUE(tool->consistEntries.empty());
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
