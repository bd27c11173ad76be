// The editor mode: start-up, the tool's lifecycle, where keys, characters and
// mouse events go, the cameras and the overlay.
#include <cmath>

#include "EditorModeFixture.h"
#include "fixtures/DoubleClickChecks.h"
#include "foundation/InputControl.h"
#include "hud/HUDControl.h"

using namespace editortest;

namespace {

// Made-up addresses that serve only as distinct identities. The hooks below ignore their Train
// argument, and nothing may dereference or delete these pointers.
Train* const FirstVehicle = reinterpret_cast<Train*>(0x1000);
Train* const SecondVehicle = reinterpret_cast<Train*>(0x2000);
// Global because cabOf is installed as a plain function pointer; SetUp points it at the fixture's
// cab.
InputControl* cab0 = nullptr;

class CabControls : public InputControl {
public:
    int controlIndex(const String&) override { return -1; }
    String getStatusText() override { return "cab status"; }
};

InputControl* cabOf(Train*, int cab) { return cab == 0 ? cab0 : nullptr; }

struct ViewStub {
    static VehicleCameraView view;
    static Vector3D position, angles;
    // Succeeds for whatever vehicle and cab is asked, handing out the values useView stored.
    static bool pose(Train*, int, Vector3D* p, Vector3D* a, VehicleCameraView* v) {
        *p = position;
        *a = angles;
        *v = view;
        return true;
    }
};
VehicleCameraView ViewStub::view;
Vector3D ViewStub::position, ViewStub::angles;

class EditorModeTest : public EditorFixture {
protected:
    // Destroyed before the base fixture's members, so the editor, which may point to it, must
    // already be gone. TearDown sees to that.
    CabControls cab;

    void SetUp() override {
        EditorFixture::SetUp();
        cab0 = &cab;
        VehicleViews::cabControl = cabOf;
    }
    void TearDown() override {
        // The check is needed because some tests build their own editor and never call open().
        // Clearing must precede the base TearDown, which destroys the editor with its map.
        if (editor) editor->mapFile->trains.clear();  // stand-ins, not vehicles to delete
        EditorFixture::TearDown();
    }
    // The editor follows the map's first of two vehicles.
    void followVehicles() {
        editor->mapFile->trains[7] = FirstVehicle;
        editor->mapFile->trains[9] = SecondVehicle;
        // Starts from the end position, so that following picks key 7 from the map instead of
        // continuing from an earlier place.
        editor->trainPlace = editor->mapFile->trains.end();
        editor->followFirstVehicle();
    }
    // Needs an open editor, since it sets the followed vehicle and camera mode directly. The pose
    // is fixed at (10, 2, 30) without rotation, so expected angles come from the look offset
    // alone.
    void useView(int type, float minPitch = -1, float maxPitch = 1) {
        ViewStub::view = VehicleCameraView();
        ViewStub::view.type = type;
        ViewStub::view.minPitch = minPitch;
        ViewStub::view.maxPitch = maxPitch;
        ViewStub::view.minHeading = -1;
        ViewStub::view.maxHeading = 1;
        ViewStub::position = Vector3D(10, 2, 30);
        ViewStub::angles = Vector3D(0, 0, 0);
        VehicleViews::cameraPose = ViewStub::pose;
        editor->followedTrain = FirstVehicle;
        editor->cameraMode = 3;
    }
};

}  // namespace

TEST_F(EditorModeTest, StartsWithTheFreeCameraTheLayoutAndNoPanel) {
    testing::internal::CaptureStdout();
    // Built here instead of through open(), which would swallow the message this test looks for. A
    // missing map is reported but does not stop the editor.
    Editor fresh(&game, "metro", "Missing.map");
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Cannot load map metro::Missing.map"), std::string::npos);
    EXPECT_EQ(fresh.cameraMode, 9);
    ASSERT_NE(fresh.hudRoot, nullptr);
    EXPECT_NE(fresh.hudRoot->findByName("saver"), nullptr);
    EXPECT_EQ(fresh.followedTrain, nullptr);
    EXPECT_EQ(fresh.cabInput, nullptr);
    EXPECT_EQ(fresh.panel, nullptr);
    EXPECT_FALSE(fresh.panelShown);
    EXPECT_EQ(fresh.activeTool(), nullptr);
}

TEST_F(EditorModeTest, MissingMenuLayoutEndsWithOne) {
    std::remove((dir.path() + "/work/Data/Global/Style/EditorMenu.xml").c_str());
    testing::internal::CaptureStdout();
    // Stays 0 if nothing is thrown, so a constructor that succeeds fails the test too. Catching
    // here also lets the output capture be closed.
    int code = 0;
    try {
        Editor fresh(&game, "metro", "Line.map");
    } catch (int thrown) {
        code = thrown;
    }
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(code, 1);
}

TEST_F(EditorModeTest, FollowsTheFirstVehicleWithItsCabUnfocused) {
    open();
    followVehicles();
    EXPECT_EQ(editor->followedTrain, FirstVehicle);
    EXPECT_EQ(editor->trainPlace->first, 7u);
    EXPECT_EQ(editor->cabInput, &cab);
    EXPECT_FALSE(cab.isFocused());
    // A new map forgets the vehicles of the old one (the stand-ins are taken
    // out of the list first: placed vehicles are deleted with their map).
    editor->mapFile->trains.clear();
    editor->onCommand(101);
    EXPECT_EQ(editor->followedTrain, nullptr);
    EXPECT_EQ(editor->cabInput, nullptr);
}

TEST_F(EditorModeTest, KeysReachTheCabOnlyWhileNoToolIsActive) {
    open();
    followVehicles();
    // Each step uses a new key, because keyStates still holds the entries of earlier ones.
    editor->onKeyDown(0x41, false, false);
    EXPECT_EQ(cab.keyStates.count(0x41), 1u);
    EXPECT_EQ(editor->inputControl->keyStates.count(0x41), 1u);

    editor->onCommand(301);
    ASSERT_NE(editor->activeTool(), nullptr);
    editor->onKeyDown(0x42, false, false);
    EXPECT_EQ(cab.keyStates.count(0x42), 0u);
    EXPECT_EQ(editor->inputControl->keyStates.count(0x42), 1u);

    // Cancel only marks the tool as done; it stays active until the update below removes it.
    editor->inputControl->onControl(EditorCancel, true);  // the tool finishes
    editor->update(0.01f);
    EXPECT_EQ(editor->activeTool(), nullptr);
    editor->onKeyDown(0x43, false, false);
    EXPECT_EQ(cab.keyStates.count(0x43), 1u);
}

TEST_F(EditorModeTest, AFinishedToolIsDeletedBeforeAnyFurtherUpdate) {
    open();
    editor->onCommand(401);
    editor->update(0.01f);
    editor->inputControl->onControl(EditorCancel, true);
    editor->update(0.01f);
    editor->update(0.01f);
    // 27 is EditorCancel. The second update deletes the tool without updating it, and the third
    // finds no tool, so neither adds an "update".
    EXPECT_EQ(tools.events,
              (std::vector<std::string>{"new TrackEditor 3", "update", "control 27", "delete"}));
}

TEST_F(EditorModeTest, PanelWithConsoleTakesKeysAndCharacters) {
    open();
    followVehicles();
    auto* panel = new RecordingPanel;
    editor->panel = panel;
    // A tool is started first, so that the log would show any control leaking past the console.
    editor->onCommand(301);
    editor->onCommand(603);
    ASSERT_TRUE(editor->commandFieldActive());
    EXPECT_TRUE(editor->onKeyDown(0x44, false, false));
    EXPECT_EQ(cab.keyStates.count(0x44), 0u);
    // Only the view and console controls act; the tool hears nothing.
    editor->inputControl->onControl(EditorObjMoveLeft, true);
    EXPECT_EQ(tools.events, (std::vector<std::string>{"new ObjectEditorAdd 0"}));
    editor->onChar('x');
    EXPECT_EQ(panel->typed, "x");
    // Closes the console but leaves the panel on screen.
    editor->inputControl->onControl(EditorControlConsole, true);
    EXPECT_FALSE(editor->commandFieldActive());
    EXPECT_TRUE(editor->panelShown);
}

TEST_F(EditorModeTest, MousePassesThePanelFirstAndTheToolLast) {
    open();
    auto* panel = new RecordingPanel;
    editor->panel = panel;
    editor->onCommand(302);
    editor->onMouseDown(ScreenPoint(5, 5), 1, false, false, 0);
    panel->takesMouse = true;
    editor->onMouseDown(ScreenPoint(5, 5), 1, false, false, 0);  // hidden panel: still the tool
    // The third click is the only one made with the panel both shown and claiming the mouse, so
    // the tool logs two of the three.
    editor->panelShown = true;
    EXPECT_TRUE(editor->onMouseDown(ScreenPoint(5, 5), 1, false, false, 0));
    EXPECT_EQ(tools.events, (std::vector<std::string>{"new ObjectEditorEdit 0", "mouse", "mouse"}));
}

TEST_F(EditorModeTest, RightButtonTurnsTheFreeCamera) {
    open();
    engine.pitch = engine.yaw = 0;
    // Button mask 1 is not the right button, so this move must change nothing; 4 is. At 0.01
    // radians per pixel, (10, -5) then gives yaw 0.1 and pitch 0.05, moving up being negative on
    // screen. X 400 keeps clear of the left edge, where the dock opens.
    editor->onMouseMove(ScreenPoint(400, 100), ScreenPoint(10, 0), 1, false, false, 0);
    EXPECT_FLOAT_EQ(engine.yaw, 0.0f);
    editor->onMouseMove(ScreenPoint(400, 100), ScreenPoint(10, -5), 4, false, false, 0);
    EXPECT_NEAR(engine.yaw, 0.1f, 1e-6);
    EXPECT_NEAR(engine.pitch, 0.05f, 1e-6);
}

TEST_F(EditorModeTest, VehicleCameras) {
    open();
    // Fixed view: the pitch offset stays within the look limits.
    useView(0, -0.5f, 0.5f);
    // The moves are far larger than the range, so each one ends on a limit. The engine's pitch
    // follows at once, without a postUpdate: pose 0 plus offset -0.5.
    editor->onMouseMove(ScreenPoint(400, 100), ScreenPoint(0, -500), 4, false, false, 0);
    EXPECT_FLOAT_EQ(editor->lookOffset.x, 0.5f);
    editor->onMouseMove(ScreenPoint(400, 100), ScreenPoint(0, 900), 4, false, false, 0);
    EXPECT_FLOAT_EQ(editor->lookOffset.x, -0.5f);
    EXPECT_FLOAT_EQ(engine.pitch, -0.5f);

    // Zoom view: pitch stops short of straight up or down; the distance never goes below 0.
    useView(1);
    editor->lookOffset = Vector3D(0, 0, 0);
    editor->onMouseMove(ScreenPoint(400, 100), ScreenPoint(0, -1000), 4, false, false, 0);
    EXPECT_FLOAT_EQ(editor->lookOffset.x, 1.5607964f);
    editor->onMouseMove(ScreenPoint(400, 100), ScreenPoint(0, 2000), 4, false, false, 0);
    EXPECT_FLOAT_EQ(editor->lookOffset.x, -1.5607964f);
    // Clears the steep pitch left by the moves above, so that the distance acts along z alone.
    editor->lookOffset = Vector3D(0, 0, 0);
    editor->orbitDistance = 10;
    editor->inputControl->longitudinalAxis = 5;
    // 75 * 0.1 = 7.5, so the distance drops from 10 to 2.5 and the camera stands at z 30 + 2.5.
    // The same step again would give -5 and is held at 0.
    editor->postUpdate(0.1f);  // 75 m/s
    EXPECT_FLOAT_EQ(editor->orbitDistance, 2.5f);
    EXPECT_NEAR(engine.cameraPosition.z, 32.5f, 1e-4);  // behind the point, looking back at it
    EXPECT_NEAR(engine.yaw, 3.14159265f, 1e-6);
    editor->postUpdate(0.1f);
    EXPECT_FLOAT_EQ(editor->orbitDistance, 0.0f);

    // Any other view type puts the camera at the origin.
    useView(4);
    editor->postUpdate(0.1f);
    EXPECT_FLOAT_EQ(engine.cameraPosition.x, 0.0f);
    EXPECT_FLOAT_EQ(engine.cameraPosition.y, 0.0f);
    EXPECT_FLOAT_EQ(engine.cameraPosition.z, 0.0f);
}

TEST_F(EditorModeTest, FreeCameraMovesWithTheAxesAndLosesItsRoll) {
    open();
    engine.cameraPosition = Vector3D(0, 0, 0);
    engine.pitch = engine.yaw = 0;
    engine.roll = 0.3f;
    editor->inputControl->longitudinalAxis = 5;
    // With yaw and pitch 0 forward is +z, and 75 m/s over 0.1 s gives 7.5. The same call removes
    // the roll set above.
    editor->postUpdate(0.1f);
    EXPECT_NEAR(engine.cameraPosition.z, 7.5f, 1e-4);
    EXPECT_FLOAT_EQ(engine.roll, 0.0f);
}

TEST_F(EditorModeTest, OverlayDrawsTheCabStatusBar) {
    open();
    editor->drawOverlay();
    // Without a followed vehicle nothing may be drawn in the bar's colour.
    for (const OverlayEngine::Item& item : engine.items) EXPECT_NE(item.colour, 0x40000000u);
    engine.items.clear();
    followVehicles();
    editor->drawOverlay();
    ASSERT_FALSE(engine.items.empty());
    // The bar has to be drawn first, with the status text straight after it, so that the text lies
    // on top.
    const OverlayEngine::Item& bar = engine.items.front();
    EXPECT_EQ(bar.kind, 'r');
    EXPECT_EQ(bar.colour, 0x40000000u);
    EXPECT_FLOAT_EQ(bar.t, 584.0f);
    EXPECT_FLOAT_EQ(bar.r, 800.0f);
    EXPECT_EQ(engine.items[1].text, "cab status");
}

TEST_F(EditorModeTest, DoubleClickThrowsTurnoutsAndTogglesObjects) {
    open();
    // The checks are shared and work on any editor and world passed in; the point is the centre of
    // the 800 by 600 screen.
    expectDoubleClickActions(*editor, game.world, ScreenPoint{400, 300});
}
