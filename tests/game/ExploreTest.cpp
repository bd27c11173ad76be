// The explore mode: menus, the free camera, walking, vehicle views, key
// routing between the cab, the person and the mode's own controls, and the
// status bar.
#include <gtest/gtest.h>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include "fixtures/TempDir.h"
#include "fixtures/DoubleClickChecks.h"
#include "foundation/PackIndex.h"
#include "game/Explore.h"
#include "game/ExploreInputControl.h"
#include "game/MapFile.h"
#include "game/Player.h"
#include "train/VehicleViews.h"
#include "GameTestHelpers.h"
#include "hud/HUDControl.h"
#include "hud/HUDMenuBar.h"
#include "scene/World.h"

namespace {

// Item 602 is the panel toggle and 106 quits. The bar must be named "menu", since the tests look
// it up under that name in the mode's menu tree.
const char* const MenuLayout =
    "<control><menubar name=\"menu\"><menu title=\"Game\"><item id=\"106\" title=\"Quit\"/>"
    "<item id=\"602\" title=\"Panel\"/></menu></menubar></control>";

// Makes a non-null pointer to nothing, address 64 for n = 1. It serves just as an identity: the
// hooks below ignore their train argument, so nothing may dereference it.
Train* fakeTrain(uintptr_t n) { return reinterpret_cast<Train*>(n * 64); }

// A cab's control set: keeps its keys and shows a status line.
class CabControls : public InputControl {
public:
    int controlIndex(const String&) override { return -1; }
    String getStatusText() override { return "Cab status"; }
};

// Camera n of every vehicle: at (10, 0, 0), pitch 0.1 and heading 0.5, of
// the view type in `viewType`, looking within +-0.3 when fixed.
int viewType = 0;
// Stands in for VehicleViews::cameraPose and answers alike for each train and camera. The view
// type comes from a global so that a test can switch between fixed, orbiting and unknown views
// without another hook.
bool testPose(Train*, int, Vector3D* position, Vector3D* angles, VehicleCameraView* view) {
    *position = Vector3D(10, 0, 0);
    *angles = Vector3D(0.1f, 0.5f, 0.0f);
    view->type = viewType;
    view->minPitch = view->minHeading = -0.3f;
    view->maxPitch = view->maxHeading = 0.3f;
    return true;
}

// The hook is a plain function without a fixture to reach into, so SetUp points this at the
// current test's cabControls.
CabControls* cab = nullptr;
// Cameras 1 and 2 belong to the cab (1 is its own view); others have none.
InputControl* testCameraCab(Train*, int camera, bool* cabView) {
    *cabView = camera == 1;
    // Cameras 3, 8 and 9 therefore get no cab, which the focus test relies on.
    return camera <= 2 ? cab : nullptr;
}

// SetUp prepares the engine, world, menu layout and vehicle hooks, but builds no mode. Each test
// calls start() itself, so it can first delete or replace the layout file that the mode's
// constructor reads.
class ExploreTest : public ::testing::Test {
protected:
    TempDir dir;
    MenuEngine engine;
    Game game;
    CabControls cabControls;

    void SetUp() override {
        resetPackIndex();
        // This pointer is static and outlives a test, so a control of an earlier fixture must not
        // stay focused. TearDown clears it again.
        InputControl::focused = nullptr;
        game.engine = &engine;
        game.world = new Scene::World(&engine, &game);
        dir.writeFile("Data/Global/Style/ExploreMenu.xml", MenuLayout);
        cab = &cabControls;
        viewType = 0;
        VehicleViews::cameraPose = testPose;
        VehicleViews::cameraCab = testCameraCab;
    }
    void TearDown() override {
        // The hooks are static too; putting null back keeps later tests from calling into this
        // fixture's cab.
        VehicleViews::cameraPose = nullptr;
        VehicleViews::cameraCab = nullptr;
        VehicleViews::cabControl = nullptr;
        InputControl::focused = nullptr;
        resetPackIndex();
    }
    // The caller owns the mode, and as a local of the test it is destroyed before the fixture's
    // game and engine.
    std::unique_ptr<Explore> start() { return std::unique_ptr<Explore>(new Explore(&game, FileKey(0))); }
};

void expectVector(const Vector3D& actual, const Vector3D& expected, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-4f) << what;
}

// Packs the angles in the order testPose uses: pitch in x, heading in y, roll in z.
Vector3D cameraAngles(const Render::RenderEngine& e) { return Vector3D(e.pitch, e.yaw, e.roll); }

}  // namespace

TEST_F(ExploreTest, MissingMenuLayoutEndsTheModeWithOne) {
    // The removal must succeed, otherwise the exception below would not be due to the missing
    // file.
    ASSERT_EQ(std::remove("Data/Global/Style/ExploreMenu.xml"), 0);
    testing::internal::CaptureStdout();
    EXPECT_THROW(start(), int);
    testing::internal::GetCapturedStdout();
}

TEST_F(ExploreTest, StartsOnTheFreeCameraWithTheMenuBarWired) {
    std::unique_ptr<Explore> mode = start();
    EXPECT_EQ(mode->cameraMode, 9);
    EXPECT_NE(mode->exploreControls, nullptr);
    EXPECT_EQ(mode->followedTrain, nullptr);
    EXPECT_EQ(mode->focusedControl, nullptr);
    // The end iterator means that no train of the map is chosen, matching the null followedTrain.
    EXPECT_TRUE(mode->trainPlace == mode->mapFile->trains.end());
    ASSERT_NE(mode->menuRoot, nullptr);
    auto* bar = dynamic_cast<Scene::HUDMenuBar*>(mode->menuRoot->findByName("menu"));
    ASSERT_NE(bar, nullptr);
    // The command goes in through the bar, not straight to the mode, so this also proves that the
    // bar's callback is connected.
    bar->onMenuItem(602);
    EXPECT_EQ(mode->panelShown, 1);
    bar->onMenuItem(602);
    EXPECT_EQ(mode->panelShown, 0);
    bar->onMenuItem(106);  // quits (no window here)
    mode->onCommand(603);  // no panel: nothing
    mode->onCommand(777);
}

TEST_F(ExploreTest, MenuControlThatIsNoMenuBarGivesNoCommands) {
    // A control with the right name but the wrong type: the mode must still construct and keep the
    // menu tree.
    dir.writeFile("Data/Global/Style/ExploreMenu.xml", "<control><label name=\"menu\" title=\"x\"/></control>");
    std::unique_ptr<Explore> mode = start();
    EXPECT_NE(mode->menuRoot, nullptr);
}

TEST_F(ExploreTest, TheMainMenuStartsTheExploreModeOnTheChosenMap) {
    MapListEntry entry;
    entry.pack = "metro";
    // No such map exists, yet the factory must still return an explore mode that remembers the
    // entry's pack.
    entry.file = "Missing.map";
    testing::internal::CaptureStdout();
    std::unique_ptr<GameType> mode(Game::makeExplore(&game, entry));
    testing::internal::GetCapturedStdout();
    ASSERT_NE(dynamic_cast<Explore*>(mode.get()), nullptr);
    EXPECT_STREQ(mode->packName.c_str(), "metro");
}

TEST_F(ExploreTest, FreeCameraMovesAtFifteenTimesTheAxes) {
    std::unique_ptr<Explore> mode = start();
    engine.cameraPosition = Vector3D(0, 2, 0);
    engine.yaw = 0;
    engine.pitch = 0;
    // A roll other than zero, so that the check below shows the free camera levelling itself.
    engine.roll = 0.4f;
    mode->exploreControls->lateralAxis = 1;
    mode->exploreControls->verticalAxis = 0.2f;
    mode->exploreControls->longitudinalAxis = -5;
    // With yaw and pitch at 0 the axes line up with the world. In one second x goes to 15 * 1 =
    // 15, y to 2 + 15 * 0.2 = 5 and z to 15 * -5 = -75.
    mode->postUpdate(1.0f);
    expectVector(engine.cameraPosition, Vector3D(15, 5, -75), "free camera");
    EXPECT_EQ(engine.roll, 0.0f);

    // Held keys reach the axes through the mode's update.
    mode->exploreControls->longitudinalAxis = 0;
    mode->exploreControls->onControl(ControlForward, true);
    for (int i = 0; i < 10; i++) mode->update(0.1f);
    EXPECT_GT(mode->exploreControls->longitudinalAxis, 0.0f);
}

TEST_F(ExploreTest, OnFootOnePersonIsMadeAtTheCameraAndTheCameraTakesItsEyes) {
    std::unique_ptr<Explore> mode = start();
    engine.cameraPosition = Vector3D(3, 0, 4);
    engine.pitch = 0.2f;
    engine.yaw = 1.0f;
    engine.roll = 0;
    mode->cameraMode = 8;
    // The first postUpdate in camera mode 8 creates the person from the camera's position and
    // angles, then moves the camera up to the eyes, about 1.65 above the ground point.
    mode->postUpdate(0.1f);
    ASSERT_NE(mode->player, nullptr);
    Player* player = mode->player;
    expectVector(player->position, Vector3D(3, 0, 4), "person");
    EXPECT_TRUE(game.world->findObject(player->Person::id).get() == nullptr);  // not registered
    // The person is in the world's update list although its id cannot be looked up, so the world
    // moves it without knowing it as an object.
    EXPECT_EQ(game.world->updateList.size(), 1u);
    Vector3D eye, angles;
    player->getEyePosition(eye, angles);
    expectVector(engine.cameraPosition, eye, "eye");
    EXPECT_NEAR(engine.cameraPosition.y, 1.65f, 0.011f);
    expectVector(cameraAngles(engine), Vector3D(0.2f, 1.0f, 0), "eye angles");

    game.world->update(0.1f);  // the world walks the person
    mode->postUpdate(0.1f);
    EXPECT_EQ(mode->player, player);
    // One step of 0.1 s and no more: the mode's postUpdate must not walk the person a second time.
    EXPECT_NEAR(player->walkTime, 0.1f, 1e-6f);

    // Mouse look with the right button turns the person.
    mode->onMouseMove(ScreenPoint(500, 500), ScreenPoint(10, 20), 4, false, false, 0);
    // Mouse look is 0.01 per pixel, with downward movement lowering the pitch: 0.2 - 20 * 0.01 = 0
    // and 1.0 + 10 * 0.01 = 1.1.
    EXPECT_NEAR(player->angles.x, 0.0f, 1e-6f);
    EXPECT_NEAR(player->angles.y, 1.1f, 1e-6f);
    // Button state 1 instead of 4 leaves the heading as it was.
    mode->onMouseMove(ScreenPoint(500, 500), ScreenPoint(10, 20), 1, false, false, 0);
    EXPECT_NEAR(player->angles.y, 1.1f, 1e-6f);
}

TEST_F(ExploreTest, KeysGoToTheCabExceptOnFootWhereOnlyThePersonGetsThem) {
    std::unique_ptr<Explore> mode = start();
    mode->focusedControl = &cabControls;
    mode->onKeyDown(0x41, false, false);
    EXPECT_TRUE(cabControls.keyStates[0x41]);
    EXPECT_TRUE(mode->exploreControls->keyStates[0x41]);

    mode->cameraMode = 8;
    mode->postUpdate(0.1f);
    Player* player = mode->player;
    mode->onKeyDown(0x42, false, false);
    // The key was pressed in the cab but is released on foot. The release goes to the person, so
    // the cab still counts it as held.
    mode->onKeyUp(0x41);
    EXPECT_TRUE(player->keyStates[0x42]);
    // count() tells that the key never arrived; reading with [] would add an entry.
    EXPECT_EQ(cabControls.keyStates.count(0x42), 0u);
    EXPECT_TRUE(cabControls.keyStates[0x41]);  // held in the cab when leaving it

    mode->cameraMode = 9;
    mode->onKeyUp(0x42);
    EXPECT_TRUE(player->keyStates[0x42]);  // the person keeps walking
    EXPECT_FALSE(cabControls.keyStates[0x42]);
}

TEST_F(ExploreTest, CameraViewsGiveTheCabTheFocusOfTheirKind) {
    std::unique_ptr<Explore> mode = start();
    mode->followedTrain = fakeTrain(1);
    struct Case {
        uint8_t camera;
        uint8_t focus;
    } cases[] = {{1, FocusOwnCab}, {2, FocusOtherView}, {1, FocusOwnCab}, {9, FocusOtherView}, {8, FocusOtherView}};
    // The order matters: the third row returns the cab to FocusOwnCab, so the step to camera 9
    // shows a real change. Leaving the vehicle views keeps the cab as focused control and just
    // changes its kind of focus.
    for (const Case& c : cases) {
        mode->cameraMode = c.camera;
        mode->applyCameraView();
        EXPECT_EQ(mode->focusedControl, &cabControls);
        EXPECT_EQ(cabControls.focus, c.focus) << int(c.camera);
    }
    // A camera without a cab changes nothing.
    cabControls.setFocus(FocusOwnCab);
    mode->cameraMode = 3;
    mode->applyCameraView();
    EXPECT_EQ(cabControls.focus, FocusOwnCab);
}

TEST_F(ExploreTest, FixedViewAddsTheLookOffsetsWithinTheViewsLimits) {
    std::unique_ptr<Explore> mode = start();
    mode->followedTrain = fakeTrain(1);
    mode->cameraMode = 1;
    mode->postUpdate(0.1f);
    expectVector(engine.cameraPosition, Vector3D(10, 0, 0), "cab");
    expectVector(cameraAngles(engine), Vector3D(0.1f, 0.5f, 0), "cab angles");

    mode->onMouseMove(ScreenPoint(500, 500), ScreenPoint(100, -10), 4, false, false, 0);
    EXPECT_NEAR(mode->lookPitch, 0.1f, 1e-6f);
    // 100 pixels would give 1.0, which is cut to 0.3, while the pitch of 10 * 0.01 = 0.1 fits. The
    // camera then stands at 0.1 + 0.1 and 0.5 + 0.3, without another postUpdate.
    EXPECT_NEAR(mode->lookHeading, 0.3f, 1e-6f);  // limited to the view's +-0.3
    expectVector(cameraAngles(engine), Vector3D(0.2f, 0.8f, 0), "looked");

    // Another view type keeps the camera where it is.
    viewType = 5;
    engine.cameraPosition = Vector3D(1, 2, 3);
    mode->postUpdate(0.1f);
    expectVector(engine.cameraPosition, Vector3D(1, 2, 3), "unknown view");
}

TEST_F(ExploreTest, OrbitingViewComesInToZeroAndGoesOutWithoutLimit) {
    std::unique_ptr<Explore> mode = start();
    viewType = 1;
    mode->followedTrain = fakeTrain(1);
    mode->cameraMode = 4;
    mode->orbitDistance = 10;
    mode->exploreControls->longitudinalAxis = 5;
    mode->postUpdate(0.1f);
    // The axis pulls in at 15 per unit and second: 10 - 15 * 5 * 0.1 = 2.5. The next step would
    // reach -5 and stops at 0.
    EXPECT_NEAR(mode->orbitDistance, 2.5f, 1e-5f);
    const float p = 0.1f, h = 0.5f, d = 2.5f;
    expectVector(engine.cameraPosition,
                 Vector3D(10 + d * std::cos(p) * std::sin(h), -d * std::sin(p), d * std::cos(p) * std::cos(h)),
                 "orbit");
    // The heading is turned by half a circle so that the camera, placed out along the view's
    // heading, looks back at the vehicle.
    expectVector(cameraAngles(engine), Vector3D(p, h + 3.14159265f, 0), "orbit angles");
    mode->postUpdate(0.1f);
    EXPECT_EQ(mode->orbitDistance, 0.0f);
    mode->exploreControls->longitudinalAxis = -5;
    for (int i = 0; i < 100; i++) mode->postUpdate(0.1f);
    // 100 steps of 7.5 each, with a loose tolerance for the summed float error.
    EXPECT_NEAR(mode->orbitDistance, 750.0f, 0.1f);

    mode->lookPitch = 1.5f;
    mode->onMouseMove(ScreenPoint(500, 500), ScreenPoint(0, -20), 4, false, false, 0);
    // 1.5 + 20 * 0.01 = 1.7 is cut to 0.01 short of a quarter turn. The view's limits of 0.3 do
    // not apply while orbiting.
    EXPECT_FLOAT_EQ(mode->lookPitch, 1.5607964f);
}

TEST_F(ExploreTest, SelectingAVehicleViewNeedsACab) {
    std::unique_ptr<Explore> mode = start();
    EXPECT_FALSE(mode->selectVehicleView(nullptr, 1));
    // With a train but no hook there is no cab to find, so the selection must fail and leave the
    // free camera in place.
    VehicleViews::cameraCab = nullptr;
    EXPECT_FALSE(mode->selectVehicleView(fakeTrain(3), 1));
    EXPECT_EQ(mode->cameraMode, 9);
}

TEST_F(ExploreTest, FreeCameraMouseLookTurnsTheCamera) {
    std::unique_ptr<Explore> mode = start();
    engine.pitch = engine.yaw = 0;
    // The move turns the camera and still returns false, so the caller does not see it as
    // consumed.
    EXPECT_FALSE(mode->onMouseMove(ScreenPoint(500, 500), ScreenPoint(30, 10), 4, false, false, 0));
    EXPECT_NEAR(engine.pitch, -0.1f, 1e-6f);
    EXPECT_NEAR(engine.yaw, 0.3f, 1e-6f);
}

TEST_F(ExploreTest, StatusBarShowsTheFocusedCabsLine) {
    std::unique_ptr<Explore> mode = start();
    mode->drawOverlay();
    EXPECT_EQ(engine.findText("Cab status"), nullptr);
    // The overlay draws other things without a cab, so the bar is ruled out by its fill rather
    // than by an empty list.
    for (const MenuEngine::Item& item : engine.items) EXPECT_NE(item.fill, 0x40000000u);
    // Drops the first drawing, so that item 0 below is the bar of the second one.
    engine.items.clear();
    mode->focusedControl = &cabControls;
    mode->drawOverlay();
    ASSERT_GE(engine.items.size(), 2u);  // the bar and its text, then the tool dock
    const MenuEngine::Item& bar = engine.items[0];
    EXPECT_EQ(bar.kind, 'r');
    EXPECT_EQ(bar.fill, 0x40000000u);
    EXPECT_EQ(bar.border, 0u);
    // The bar is 16 pixels high along the bottom of the 1000 by 950 test screen.
    EXPECT_EQ(bar.t, 950 - 16.0f);
    EXPECT_EQ(bar.r, 1000.0f);
    const MenuEngine::Item* text = engine.findText("Cab status");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->height, 14u);
    EXPECT_EQ(text->fill, 0xFFFFFFFFu);
    EXPECT_EQ(text->align, -1);
}

TEST_F(ExploreTest, DoubleClickThrowsTurnoutsAndTogglesObjects) {
    std::unique_ptr<Explore> mode = start();
    expectDoubleClickActions(*mode, game.world, ScreenPoint{400, 300});
}
