#pragma once
// The game mode for roaming a map: a free-flying camera, the cameras of the
// vehicles (cab views and views orbiting a point), walking on foot, driving
// the followed vehicle through its cab's control set, game speed and debug
// level, with its menu layout and tool-dock items.
#include <cstdint>
#include <memory>
#include <vector>
#include "foundation/Vector3D.h"
#include "game/ControlSetOwner.h"
#include "game/GameType.h"
#include "hud/HUDListener.h"

class Control;
class ExploreInputControl;
class InputControl;
struct VehicleCameraView;
namespace Scene {
class HUDControl;
}

class Explore : public GameType, public Scene::HUDListener, public ControlSetOwner {
public:
    static constexpr float CameraSpeed = 15.0f;  // metres per second per unit of axis
    static constexpr float LookRate = 0.01f;     // radians per pixel

    ExploreInputControl* exploreControls = nullptr;  // owned
    Scene::HUDControl* menuRoot = nullptr;           // in the world's HUD tree
    std::vector<std::shared_ptr<Control>> controls;  // the world's traffic-control systems
    uint8_t panelShown = 0;
    InputControl* focusedControl = nullptr;          // the cab's control set that gets the keys; not owned
    float lookPitch = 0, lookHeading = 0, lookRoll = 0;
    float orbitDistance = 0;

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
    bool onMouseDown(const ScreenPoint& position, uint16_t button, bool shift, bool ctrl, uint8_t reserved) override;
    bool onMouseMove(const ScreenPoint& position, const ScreenPoint& delta, uint16_t buttonMask, bool shift,
                     bool ctrl, uint8_t reserved) override;
    bool onMouseUp(const ScreenPoint& position, const ScreenPoint& dragDelta, uint16_t button, bool shift, bool ctrl,
                   uint8_t reserved) override;
    bool selectVehicleView(Train* vehicle, uint8_t view) override;
    bool requestDecouple(Train* vehicle, int end) override;

    // The menu bar's callback.
    void menuCommand(int32_t command) { onCommand(command); }

private:
    void buildMenus();
    // The camera of a vehicle view; false leaves the camera as it is.
    bool placeVehicleCamera(const Vector3D& position, const Vector3D& angles, const VehicleCameraView& view);
};
