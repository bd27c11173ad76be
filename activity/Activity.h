#pragma once
// The game mode that plays an activity: consists placed at start markers, the
// player's cab or the automatic drivers, the traffic-control systems of the
// map with the activity's data, triggered command sequences, the systems'
// messages to the game, and the duty, timetables and yard-board screens.
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "activity/ActivityHeader.h"
#include "activity/ActivitySequence.h"
#include "foundation/FileKey.h"
#include "foundation/String.h"
#include "foundation/Vector3D.h"
#include "game/ControlSetOwner.h"
#include "game/GameType.h"
#include "hud/HUDListener.h"
#include "scene/ObjectHandle.h"

class ActivityFile;
class ActivityInputControl;
class Control;
class FileStream;
class InputControl;
class Stream;
class Train;
class TrainCab;
class TrainCoupler;
class PlayerDutyScreen;
class TimetablesScreen;
class YardControlScreen;
struct VehicleCameraView;
namespace Render {
class RenderEngine;
}
namespace Scene {
class HUDControl;
class HUDList;
class TerrainTrackObject;
}  // namespace Scene
namespace TrafficControl {
class AiService;
class Display;
class MessageAIOrder;
class MessageYardTrackQuery;
class MessageStandQuery;
}  // namespace TrafficControl

class Activity : public GameType, public Scene::HUDListener, public ControlSetOwner {
public:
    // Commands of the menu bar, the tool dock and the control set.
    enum Command : int {
        CommandQuit = 106,
        CommandControlView = 602,
        CommandConsole = 603,
        CommandDebugWindow = 607,
    };
    static constexpr float CameraSpeed = 15.0f;  // metres per second per unit of axis
    static constexpr float LookRate = 0.01f;     // radians per pixel
    static constexpr float ZoomRate = 15.0f;     // metres per second per unit of forward axis

    // Hand a service to the automatic driver of a cab (activity file) or of
    // the cab driving from a coupler (AI orders); true when the driver took
    // it. The vehicles' drivers by default; tests put stand-ins here.
    static bool (*cabTakesOrder)(TrainCab* cab, TrafficControl::AiService* service);
    static bool (*couplerTakesOrder)(TrainCoupler* coupler, TrafficControl::AiService* service);

    ActivityInputControl* inputControl = nullptr;   // owned
    Scene::HUDControl* hudRoot = nullptr;           // the menu layout; the world's widget tree keeps it
    std::vector<Control*> controls;                 // the world's systems; index = system number
    std::vector<ActivitySequence> sequences;
    TrafficControl::Display* panel = nullptr;       // owned; null without a traffic-control system
    std::map<String, Scene::ObjectHandle> aiMarkers;
    uint8_t panelShown = 0;
    InputControl* cabInput = nullptr;               // the followed cab's control set; not owned
    // currentTrain is ControlSetOwner::trainPlace; cameraMode is ControlSetOwner::cameraMode.
    Vector3D lookOffset;                            // pitch, heading, roll (radians) of mouse look
    float orbitDistance = 0.0f;                     // metres of a zoom camera from its point
    PlayerDutyScreen* dutyScreen = nullptr;         // owned; null when the activity has none
    std::vector<TimetablesScreen*> timetablesScreens;  // owned
    TimetablesScreen* shownTimetables = nullptr;
    std::vector<YardControlScreen*> yardBoards;     // owned
    YardControlScreen* shownYardBoard = nullptr;
    // A line that tells the user what is wrong with the activity's map (and
    // is printed), shown above the status line until `messageUntil` of the
    // program clock, whatever the game speed.
    static constexpr double MessageSeconds = StartMessageSeconds;
    String message;
    double messageUntil = 0;

    // A packaged activity, opened by key. Throws the integer 1 when the
    // activity (or the menu layout) cannot be opened.
    Activity(Game* game, FileKey activity, const String& mapPack, const String& mapFile, uint8_t aiMode);
    // A loose activity: "Activities/" + file of the pack.
    Activity(Game* game, const String& pack, const String& file, const String& mapPack, const String& mapFile,
             uint8_t aiMode);
    ~Activity() override;

    // Reads the activity into the mode (once, from the constructors).
    void loadXmlData(Stream* stream, uint8_t aiMode);
    // The main menu's reader; the caller deletes the stream.
    static ActivityHeader readHeader(FileStream* stream);

    // ===== Frame =====
    void update(float dt) override;
    void postUpdate(float dt) override;
    void drawOverlay() override;
    // Used up (delivered or dropped, and deleted): true; stays queued: false.
    bool handleAIOrder(Control* system, TrafficControl::MessageAIOrder* order);
    // Always true: answered or dropped, and deleted.
    bool handleYardTrackQuery(Control* system, TrafficControl::MessageYardTrackQuery* query);
    // Answered, and deleted: true, once the train asked about, nearest the
    // marker, stands or runs driven by hand, and at once when the map has
    // no such marker. Stays queued otherwise: false.
    bool handleStandQuery(Control* system, TrafficControl::MessageStandQuery* query);
    // Whether a trigger condition holds on the system.
    static bool conditionHolds(const Control& system, const String& condition);

    // ===== Input =====
    bool onChar(char c) override;
    bool onKeyDown(uint16_t key, bool shift, bool ctrl) override;
    bool onKeyUp(uint16_t key) override;
    bool drawsOver(const ScreenPoint& position) const override;
    bool onMouseDown(const ScreenPoint& position, uint16_t button, bool shift, bool ctrl, uint8_t reserved) override;
    bool onMouseMove(const ScreenPoint& position, const ScreenPoint& delta, uint16_t buttonMask, bool shift,
                     bool ctrl, uint8_t reserved) override;
    bool onMouseUp(const ScreenPoint& position, const ScreenPoint& dragDelta, uint16_t button, bool shift, bool ctrl,
                   uint8_t reserved) override;
    bool selectVehicleView(Train* vehicle, uint8_t view) override;
    bool requestDecouple(Train* vehicle, int end) override;

    void showMessage(const String& text);
    // Says what the first traffic-control system names that the map's track
    // lacks: signals without a post, block boundaries without a block joint
    // or axle counter; and the AI markers that the systems' automatic runs
    // name and the map lacks (nothing when the track has them all).
    void reportMissingOnTrack();

    // ===== Commands, screens, debug window =====
    void onCommand(int command) override;
    void menuCommand(int32_t command) { onCommand(command); }
    void showTimetables(int32_t index);
    void hideTimetables();
    void showYardBoard(int32_t index);
    void hideYardBoard();
    void followFirstVehicle();
    void closeDebugWindow(int32_t frameId);
    void showDebugSystem(int32_t listId, int32_t row);
    void showDebugTimetable(int32_t listId, int32_t row);
    void selectDebugTrain(int32_t listId, int32_t row);
    void selectDebugDuty(int32_t listId, int32_t row);

    // ===== Camera =====
    void applyCameraView() override;
    GameType* ownerMode() override { return this; }
    // The panel exists, is shown and its command field has the keys.
    bool commandFieldActive() const override;
    // The panel exists and is shown.
    bool panelActive() const { return panel && panelShown; }

private:
    std::vector<std::shared_ptr<Control>> keptControls;  // keeps the world's systems alive

    void open(Stream* stream, uint8_t aiMode);
    void releaseOwned();
    void placeConsists(const ActivityFile& file, const std::map<String, Scene::ObjectHandle>& startMarkers,
                       bool aiMode, std::map<TrainCab*, String>& cabDrivers);
    void applyControlData(const ActivityFile& file, bool aiMode, const std::map<TrainCab*, String>& cabDrivers);
    void buildMenuAndPanel();
    void runSequences();
    void drainMessages();
    // Tells the shown yard board how much of the window's bottom the panel covers.
    void placeShownYardBoard();
    // Camera of a vehicle view; false leaves the camera as it is.
    bool placeVehicleCamera(const Vector3D& position, const Vector3D& angles, const VehicleCameraView& view);
    bool debugLists(Scene::HUDList** systems, Scene::HUDList** timetables, Scene::HUDList** trains,
                    Scene::HUDList** duties);
    Control* debugSystem(uint32_t key) const;
};
