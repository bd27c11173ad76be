// The control sets of the modes: name tables, axis smoothing, what each
// control does to its owner, and the command field's hold on the keys.
#include <gtest/gtest.h>
#include <cstdint>
#include <string>
#include <vector>
#include "editor/EditorFeature.h"
#include "fixtures/TempDir.h"
#include "game/ActivityInputControl.h"
#include "editor/EditorInputControl.h"
#include "game/ExploreInputControl.h"
#include "game/MapFile.h"
#include "game/PlayerInputControl.h"
#include "train/VehicleViews.h"
#include "GameTestHelpers.h"
#include "scene/World.h"

namespace {

// Multiplying by 64 gives each n from 1 up its own non-null address, so the results can be stored
// and compared. No vehicle stands behind them, so nothing reached by a test may dereference one.
Train* fakeTrain(uintptr_t n) { return reinterpret_cast<Train*>(n * 64); }

// A mode that owns a control set and records what the set asks of it.
class OwnerMode : public GameType, public ControlSetOwner {
public:
    // Holds the requests in the order they came, as "view N" or "command N". A test compares the
    // whole list, so an extra or missing call fails as surely as a wrong one.
    std::vector<std::string> calls;
    bool fieldActive = false;
    EditorFeature* tool = nullptr;

    // Starting at end() means that no vehicle has been picked yet. Cycling steps on from this
    // place, so it has to be a valid position in the map before the first press.
    explicit OwnerMode(Game* game) : GameType(game, FileKey(0)) { trainPlace = mapFile->trains.end(); }
    void postUpdate(float) override {}
    GameType* ownerMode() override { return this; }
    // The text takes cameraMode at the moment of the call, so "view 9" also proves that the set
    // stored the new mode before asking for it to be applied.
    void applyCameraView() override { calls.push_back("view " + std::to_string(cameraMode)); }
    void onCommand(int command) override { calls.push_back("command " + std::to_string(command)); }
    bool commandFieldActive() const override { return fieldActive; }
    EditorFeature* activeTool() override { return tool; }
};

// Logs each control handed to the tool with its pressed state. The base gets null for both
// arguments, so this tool is fit only for receiving onControl.
class RecordingTool : public EditorFeature {
public:
    std::vector<std::pair<int, bool>> controls;
    RecordingTool() : EditorFeature(nullptr, nullptr) {}
    void onControl(int id, bool pressed) override { controls.push_back({id, pressed}); }
};

class ControlSetsTest : public ::testing::Test {
protected:
    TempDir dir;
    MenuEngine engine;
    Game game;
    std::unique_ptr<OwnerMode> owner;

    // The engine and the world are put into game before the mode is built on it. speed() also
    // reads through game.world, so no test can use it earlier.
    void SetUp() override {
        game.engine = &engine;
        game.world = new Scene::World(&engine, &game);
        owner.reset(new OwnerMode(&game));
    }
    void TearDown() override {
        owner->mapFile->trains.clear();  // stand-ins, not vehicles to delete
        owner.reset();
    }
    // Returns a reference, so a test can set the starting multiplier as well as read the result.
    uint32_t& speed() { return game.world->timeMultiplier; }
};

}  // namespace

// The same name can have a different id in each set: CONTROL_SPEED_UP is 17 for explore and 41 for
// the editor. A name from another set's table, or one in the wrong case, gives -1.
TEST_F(ControlSetsTest, NamesAreLookedUpInTheTablesOfTheirSet) {
    ExploreInputControl explore(owner.get());
    ActivityInputControl activity(owner.get());
    EditorInputControl editor(owner.get());
    PlayerInputControl player;
    struct Case {
        InputControl* set;
        const char* name;
        int id;
    } cases[] = {
        {&explore, "CONTROL_LEFT", 0},           {&explore, "CONTROL_CAM1", 6},
        {&explore, "CONTROL_CAM9", 14},          {&explore, "CONTROL_SPEED_UP", 17},
        {&explore, "CONTROL_CONTROL_CONSOLE", 21}, {&activity, "CONTROL_DEBUG", 19},
        {&editor, "CONTROL_CYCLE_VEHICLES_DOWN", 16}, {&editor, "CONTROL_OBJ_MOVELEFT", 17},
        {&editor, "CONTROL_SPEED_UP", 41},       {&editor, "CONTROL_SHOWTHIRDRAIL", 46},
        {&player, "CONTROL_PLAYER_FORWARD", 0},  {&player, "CONTROL_PLAYER_ACTION", 10},
        {&explore, "CONTROL_TRACK_ADD", -1},     {&player, "CONTROL_LEFT", -1},
        {&explore, "control_left", -1},
    };
    for (const Case& c : cases) {
        // Output is captured anew for each name, so that a known name can be shown to print
        // nothing and an unknown one exactly one line.
        testing::internal::CaptureStdout();
        EXPECT_EQ(c.set->controlIndex(c.name), c.id) << c.name;
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(out, c.id < 0 ? "Unknown control - " + std::string(c.name) + "\n" : "") << c.name;
    }
}

TEST_F(ControlSetsTest, AxesRiseAndFallAtTheirRates) {
    ExploreInputControl set(owner.get());
    set.onControl(ControlLeft, true);
    set.onControl(ControlForward, true);
    set.onControl(ControlUp, true);
    const float dt = 0.01f;
    // 25 steps of 0.01 s make 0.25 s. At 2 per second both the lateral and the longitudinal axis
    // reach 0.5, with left counted as negative.
    for (int i = 0; i < 25; i++) set.update(dt);
    EXPECT_NEAR(set.lateralAxis, -0.5f, 1e-4f);
    EXPECT_NEAR(set.longitudinalAxis, 0.5f, 1e-4f);
    EXPECT_FLOAT_EQ(set.verticalAxis, 0.2f);  // 5 per second, capped at 0.2
    for (int i = 0; i < 25; i++) set.update(dt);
    EXPECT_NEAR(set.lateralAxis, -1.0f, 1e-5f);  // top after 0.5 s
    // With the 50 steps before, this makes 250 steps or 2.5 s, and 2.5 x 2 gives the longitudinal
    // top of 5.
    for (int i = 0; i < 200; i++) set.update(dt);
    EXPECT_NEAR(set.longitudinalAxis, 5.0f, 1e-3f);  // top after 2.5 s
    // One more second with the control held checks that the axis stays at its top.
    for (int i = 0; i < 100; i++) set.update(dt);
    EXPECT_FLOAT_EQ(set.longitudinalAxis, 5.0f);

    set.onControl(ControlLeft, false);
    set.onControl(ControlForward, false);
    set.onControl(ControlUp, false);
    // The fall is faster than the rise: in 0.1 s the longitudinal axis drops from 5 to 4, which is
    // 10 per second. The lateral axis has only 1 to lose and must end on exactly zero.
    for (int i = 0; i < 10; i++) set.update(dt);
    EXPECT_EQ(set.lateralAxis, 0.0f);  // back within 0.1 s, never past 0
    EXPECT_NEAR(set.longitudinalAxis, 4.0f, 1e-3f);
    // The remaining 4 takes 40 steps at 10 per second; the 41st leaves room for float rounding
    // before the exact comparison with zero.
    for (int i = 0; i < 41; i++) set.update(dt);
    EXPECT_EQ(set.longitudinalAxis, 0.0f);  // within 0.5 s
    EXPECT_EQ(set.verticalAxis, 0.0f);
}

// The input is one value and not a count of held keys. Right, pressed last, replaces left with 1,
// and releasing left then clears it to 0 although right is still down.
TEST_F(ControlSetsTest, ReleasingOneOfTwoOpposedControlsStopsTheAxisInput) {
    ExploreInputControl set(owner.get());
    set.onControl(ControlLeft, true);
    set.onControl(ControlRight, true);
    EXPECT_EQ(set.lateralInput, 1);
    set.onControl(ControlLeft, false);
    EXPECT_EQ(set.lateralInput, 0);
}

// Only presses count: the release of camera 1 adds no entry to the log.
TEST_F(ControlSetsTest, CameraKeysSetTheOwnersCameraModeAndApplyIt) {
    ExploreInputControl set(owner.get());
    set.onControl(ControlCam1, true);
    set.onControl(ControlCam1, false);
    set.onControl(ControlCam9, true);
    set.onControl(ControlCam8, true);
    EXPECT_EQ(owner->calls, (std::vector<std::string>{"view 1", "view 9", "view 8"}));
}

namespace {
// A vehicle with cameras 1 to 3 only.
bool threeCameras(Train*, int camera, Vector3D*, Vector3D*, VehicleCameraView*) { return camera >= 1 && camera <= 3; }
}  // namespace

TEST_F(ControlSetsTest, CameraNumbersTheFollowedVehicleDoesNotDefineAreSkipped) {
    // cameraPose is shared by the whole test program, so the old function is kept here and put
    // back at the end. The checks in between are EXPECTs, which do not leave the test early, so
    // the restoring line is reached.
    auto saved = VehicleViews::cameraPose;
    VehicleViews::cameraPose = &threeCameras;
    owner->followedTrain = fakeTrain(1);
    ExploreInputControl set(owner.get());
    // The camera controls have consecutive ids, so camera n is ControlCam1 + n - 1.
    set.onControl(ControlCam1 + 2, true);  // camera 3
    // For cameras 4 to 7 threeCameras returns false, so the mode stays at 3 and no view is
    // applied.
    for (int camera = 4; camera <= 7; camera++) {
        set.onControl(ControlCam1 + camera - 1, true);
        EXPECT_EQ(owner->cameraMode, 3) << camera;
    }
    // Camera 9 is accepted although threeCameras returns false for it too, so the vehicle's own
    // cameras do not limit this number.
    set.onControl(ControlCam9, true);
    EXPECT_EQ(owner->calls, (std::vector<std::string>{"view 3", "view 9"}));
    VehicleViews::cameraPose = saved;
}

// The limit is tested before doubling, not after: 255 is below 256 and becomes 510, while 256
// stays. Halving is integer division, so 3 gives 1, and 1 is kept because it would otherwise drop
// to 0.
TEST_F(ControlSetsTest, GameSpeedDoublesUpTo256AndHalvesDownToOne) {
    ExploreInputControl set(owner.get());
    struct Case {
        uint32_t from;
        int control;
        uint32_t to;
    } cases[] = {{1, ControlSpeedUp, 2},      {128, ControlSpeedUp, 256}, {255, ControlSpeedUp, 510},
                 {256, ControlSpeedUp, 256},  {1, ControlSpeedDown, 1},   {3, ControlSpeedDown, 1},
                 {256, ControlSpeedDown, 128}};
    for (const Case& c : cases) {
        speed() = c.from;
        set.onControl(c.control, true);
        // The release must leave the speed alone; if it acted too, 1 would end at 4 instead of 2.
        set.onControl(c.control, false);
        EXPECT_EQ(speed(), c.to) << c.from << " control " << c.control;
    }
}

TEST_F(ControlSetsTest, DebugLevelStepsAndPanelControlsSendCommands) {
    ActivityInputControl set(owner.get());
    std::vector<int> levels;
    for (int i = 0; i < 4; i++) {
        set.onControl(ControlDebug, true);
        levels.push_back(owner->debugLevel);
    }
    // The level runs through 0, 1 and 2 and starts again, so the third press returns it to 0.
    EXPECT_EQ(levels, (std::vector<int>{1, 2, 0, 1}));
    set.onControl(ControlControlView, true);
    set.onControl(ControlControlConsole, true);
    set.onControl(ControlControlConsole, false);
    // One entry for the console, though it was pressed and released, shows that commands are sent
    // on the press alone.
    EXPECT_EQ(owner->calls, (std::vector<std::string>{"command 602", "command 603"}));
}

TEST_F(ControlSetsTest, CommandFieldLetsOnlySpeedAndPanelControlsThrough) {
    ExploreInputControl set(owner.get());
    set.onControl(ControlForward, true);
    owner->fieldActive = true;
    set.onControl(ControlForward, false);  // ignored: the camera keeps moving
    set.onControl(ControlLeft, true);
    set.onControl(ControlCam1, true);
    set.onControl(ControlDebug, true);
    set.onControl(ControlSpeedUp, true);
    set.onControl(ControlControlView, true);
    set.onControl(ControlControlConsole, true);
    EXPECT_EQ(set.longitudinalInput, 1);
    EXPECT_EQ(set.lateralInput, 0);
    EXPECT_EQ(owner->debugLevel, 0);
    EXPECT_EQ(speed(), 2u);
    // No "view 1" appears in the list, which shows that the camera key was held back while both
    // panel commands went through.
    EXPECT_EQ(owner->calls, (std::vector<std::string>{"command 602", "command 603"}));
}

TEST_F(ControlSetsTest, CyclingWrapsThroughTheMapsVehicles) {
    ExploreInputControl set(owner.get());
    auto& trains = owner->mapFile->trains;
    set.onControl(ControlCycleVehiclesUp, true);  // no vehicle: nothing
    EXPECT_TRUE(owner->calls.empty());
    EXPECT_EQ(owner->followedTrain, nullptr);

    trains[5] = fakeTrain(5);
    // The first press goes from end() to vehicle 5. The second runs off the end and wraps to 5
    // again, and the view is applied both times.
    set.onControl(ControlCycleVehiclesUp, true);
    set.onControl(ControlCycleVehiclesUp, true);
    EXPECT_EQ(owner->followedTrain, fakeTrain(5));  // one vehicle: kept, view re-applied
    EXPECT_EQ(owner->calls.size(), 2u);

    // The current place is still vehicle 5 when 2 and 9 are added around it. Cycling follows key
    // order and not the order of insertion: up gives 9, then wraps to 2; down wraps back to 9,
    // then gives 5 and 2.
    trains[2] = fakeTrain(2);
    trains[9] = fakeTrain(9);
    struct Step {
        int control;
        uintptr_t expected;
    } steps[] = {{ControlCycleVehiclesUp, 9}, {ControlCycleVehiclesUp, 2}, {ControlCycleVehiclesDown, 9},
                 {ControlCycleVehiclesDown, 5}, {ControlCycleVehiclesDown, 2}};
    for (const Step& s : steps) {
        set.onControl(s.control, true);
        EXPECT_EQ(owner->followedTrain, fakeTrain(s.expected));
    }
    owner->trainPlace = trains.end();
    set.onControl(ControlCycleVehiclesDown, true);
    EXPECT_EQ(owner->followedTrain, fakeTrain(9));  // from none, down goes to the last
    owner->trainPlace = trains.end();
    set.onControl(ControlCycleVehiclesUp, true);
    EXPECT_EQ(owner->followedTrain, fakeTrain(2));  // and up to the first
}

TEST_F(ControlSetsTest, EditorSetTogglesDisplayFlagsAndPassesEditingToTheTool) {
    EditorInputControl set(owner.get());
    RecordingTool tool;
    owner->tool = &tool;
    set.onControl(EditorShowDummies, true);
    set.onControl(EditorShowWireHeight, true);
    set.onControl(EditorShowThirdRail, true);
    // The second press turns the flag off again, which tells a toggle from a control that only
    // switches on.
    set.onControl(EditorShowThirdRail, true);
    EXPECT_EQ(game.world->showDummies, 1);
    EXPECT_EQ(game.world->showWireHeights, 1);
    EXPECT_EQ(game.world->showThirdRail, 0);

    set.onControl(EditorTrackAdd, true);
    set.onControl(EditorSpeedUp, true);
    set.onControl(EditorObjTurnLeft, true);
    set.onControl(EditorObjTurnLeft, false);
    set.onControl(EditorSpeedUp, false);
    set.onControl(ControlLeft, true);
    set.onControl(ControlLeft, false);
    EXPECT_EQ(speed(), 2u);
    EXPECT_EQ(owner->calls, (std::vector<std::string>{"command 401"}));
    // The tool gets what the set does not use itself. Adding track became command 401, the camera
    // controls stayed with the set, and the press of EditorSpeedUp changed the speed. Its release
    // still arrives here, so a tool can see a release without the matching press.
    EXPECT_EQ(tool.controls, (std::vector<std::pair<int, bool>>{
                                 {EditorObjTurnLeft, true}, {EditorObjTurnLeft, false}, {EditorSpeedUp, false}}));

    // The command field takes even the game speed.
    owner->fieldActive = true;
    tool.controls.clear();
    set.onControl(EditorSpeedUp, true);
    set.onControl(EditorDelete, true);
    set.onControl(EditorControlConsole, true);
    EXPECT_EQ(speed(), 2u);
    EXPECT_TRUE(tool.controls.empty());
    EXPECT_EQ(owner->calls.back(), "command 603");

    owner->fieldActive = false;
    owner->tool = nullptr;
    set.onControl(EditorDelete, true);  // no tool: nothing
}

TEST_F(ControlSetsTest, BindingFileKeysReachTheOwner) {
    // The file has to exist before the set is built, because the constructor reads the bindings.
    // The key attribute is hexadecimal: "6B" is the key sent below as 0x6B.
    dir.writeFile("Config/Explore.control",
                  "<controls><event key=\"6B\" name=\"CONTROL_SPEED_UP\"/>"
                  "<event key=\"31\" name=\"CONTROL_CAM1\"/><event key=\"99\" name=\"CONTROL_NOPE\"/></controls>");
    testing::internal::CaptureStdout();
    // Built while output is captured, since an unknown name in the file is reported during
    // construction.
    ExploreInputControl set(owner.get());
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Unknown control - CONTROL_NOPE"), std::string::npos);
    set.keyDown(0x6B);
    set.keyDown(0x31);
    set.update(0.02f);
    EXPECT_EQ(speed(), 2u);
    EXPECT_EQ(owner->calls, (std::vector<std::string>{"view 1"}));
}
