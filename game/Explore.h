#pragma once
// The game mode for roaming a map: a free-flying camera, the cameras of the
// vehicles (cab views and views orbiting a point), walking on foot, driving
// the followed vehicle through its cab's control set, the signalman's panel
// of the map's first traffic-control system, game speed and debug level,
// with its menu layout and tool-dock items.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>
#include "foundation/Vector3D.h"
#include "game/ControlSetOwner.h"
#include "game/GameType.h"
#include "game/VehicleCatalog.h"
#include "hud/HUDListener.h"
#include "scene/ObjectHandle.h"

class Control;
class ExploreInputControl;
class TrackPosition;
class InputControl;
struct VehicleCameraView;
namespace Scene {
class HUDControl;
class HUDFrame;
class HUDList;
class TerrainTrackObject;
}  // namespace Scene
namespace TrafficControl {
class Display;
}

// A start marker or buffer stop at which consists can be placed.
struct SpawnMarker {
    Scene::TerrainTrackObject* marker = nullptr;
    Scene::ObjectHandle handle;
};

class Explore : public GameType, public Scene::HUDListener, public ControlSetOwner {
public:
    static constexpr float CameraSpeed = 15.0f;  // metres per second per unit of axis
    static constexpr float LookRate = 0.01f;     // radians per pixel

    // Adding vehicles (the "addveh" frame) and loading overlays ("loadctd").
    std::map<uint32_t, SpawnMarker> markers;         // by object id
    ConsistEntry currentSeries;                      // the series chosen in the vehicle list
    std::vector<ConsistEntry> pendingConsist;        // the consist being built
    Scene::HUDFrame* addVehicleFrame = nullptr;      // widgets under menuRoot; not owned
    Scene::HUDList* packList = nullptr;
    Scene::HUDList* vehicleList = nullptr;
    Scene::HUDList* consistLines = nullptr;
    Scene::HUDList* spawnList = nullptr;
    std::vector<String> packNames;                   // rows of the overlay frame's pack list

    ExploreInputControl* exploreControls = nullptr;  // owned
    Scene::HUDControl* menuRoot = nullptr;           // in the world's HUD tree
    std::vector<std::shared_ptr<Control>> controls;  // the world's traffic-control systems
    TrafficControl::Display* panel = nullptr;        // owned; the first system's panel, or null
    uint8_t panelShown = 0;
    InputControl* focusedControl = nullptr;          // the cab's control set that gets the keys; not owned
    float lookPitch = 0, lookHeading = 0, lookRoll = 0;
    float orbitDistance = 0;
    // A line that tells the user why something was not done, shown above the
    // status line for MessageSeconds of the program clock, whatever the game
    // speed (and printed); what it says at the start stays as long as an
    // activity's (StartMessageSeconds).
    static constexpr double MessageSeconds = 10.0;
    String message;
    double messageUntil = 0;  // program clock

    Explore(Game* game, FileKey map);
    Explore(Game* game, const String& pack, const String& map);
    ~Explore() override;

    void onCommand(int command) override;
    void applyCameraView() override;
    GameType* ownerMode() override { return this; }
    bool commandFieldActive() const override;
    // Follows the map's first vehicle when none is followed.
    void followFirstVehicle();

    void update(float dt) override;
    void postUpdate(float dt) override;
    void drawOverlay() override;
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

    // The menu bar's and the tool dock's callback.
    void menuCommand(int32_t command) { onCommand(command); }

    // Widget callbacks of the add-vehicle frame.
    void closeAddVehicleFrame(int32_t id);
    void selectVehiclePack(int32_t listId, int32_t row);
    void selectVehicleSeries(int32_t listId, int32_t row);
    void addVehicleForward(int32_t id) { addVehicle(false); }
    void addVehicleReversed(int32_t id) { addVehicle(true); }
    void removeVehicle(int32_t) {}  // "addveh_remcon" has no action
    void placeConsist(int32_t id);
    // Widget callbacks of the overlay frame.
    void closeOverlayFrame(int32_t id);
    void selectOverlayPack(int32_t listId, int32_t row);
    void loadOverlay(int32_t id);

    // Appends the chosen series to the consist being built.
    void addVehicle(bool reversed);
    // Command 501 / 606.
    void openAddVehicleFrame();
    void openOverlayFrame();
    // Prints the line and shows it on the screen for `seconds`.
    void showMessage(const String& text, double seconds = MessageSeconds);
    // At the start: where the map's line is cut at a place kept vacant for
    // deleted track.
    void reportCuts();

private:
    void buildMenus();
    // The panel of the first system across the bottom of the window.
    void buildPanel();
    // The add-vehicle frame's widgets, lists and the start markers.
    void setUpAddVehicleFrame();
    // The camera of a vehicle view; false leaves the camera as it is.
    bool placeVehicleCamera(const Vector3D& position, const Vector3D& angles, const VehicleCameraView& view);
};
