#pragma once
// The strip that slides up from the bottom edge of the screen and lists the
// vehicles of one consist as icons, with their switched-on cabs, disabled
// equipment, brake state of uncontrolled vehicles and open couplers. Three
// buttons step through the consists; presses on an icon pick a vehicle view
// or open the car menu or a coupler menu.
#include <cstdint>
#include <vector>
#include "foundation/ScreenPoint.h"
#include "foundation/String.h"

class GameType;
class Consist;
class Train;
class TrainCoupler;
namespace Render {
class RenderEngine;
class Texture;
}

// Bits of Train::disabledEquipment.
enum DisabledEquipment : uint8_t {
    DisabledPantograph = 1 << 0,
    DisabledPower = 1 << 1,
    DisabledTraction = 1 << 2,
    DisabledBrakes = 1 << 3,
    DisabledDoors = 1 << 4,
};

class ConsistListPanel {
public:
    static constexpr float StripHeight = 48;
    static constexpr float ClosedZone = 20;      // cursor band that opens a hidden strip
    static constexpr float SlideRate = 4;        // strip heights per second
    static constexpr float FirstIconX = 23;      // right of the button column
    static constexpr float IconHeight = 32;
    static constexpr float BufferWidth = 32;
    static constexpr float StateIconSize = 16;
    static constexpr float MenuWidth = 175;
    static constexpr float MenuRowHeight = 16;

    // One row of a menu, as drawn and applied.
    struct MenuRow {
        enum Kind { Check, Empty, LockPantographs, Decouple } kind;
        String text;
        bool checked;
        uint8_t bit;  // Train::disabledEquipment bit of a car-menu check item
    };

    GameType* gameMode;              // not owned
    Render::RenderEngine* engine;    // not owned
    Render::Texture* bufferIcon = nullptr;   // the engine's cache owns both
    Render::Texture* stateIcons = nullptr;
    bool open = false;
    float slide = 0;                 // 0 hidden .. 1 fully out
    Consist* shownConsist = nullptr;
    Train* shownVehicle = nullptr;
    Train* carMenu = nullptr;
    TrainCoupler* couplerMenu = nullptr;
    float menuX = 0, menuY = 0;      // left and bottom edge of the menu

    ConsistListPanel(GameType* mode, Render::RenderEngine* engine);
    ConsistListPanel(const ConsistListPanel&) = delete;
    ConsistListPanel& operator=(const ConsistListPanel&) = delete;

    void update(float dt);
    void draw();
    bool onMouseMove(const ScreenPoint& position, const ScreenPoint& delta, uint16_t buttonMask, bool shift, bool ctrl,
                     uint8_t reserved);
    bool onMouseDown(const ScreenPoint& position, uint16_t button, bool shift, bool ctrl, uint8_t reserved);

    // Apply a menu row (0 at the bottom); true when the menu stays open.
    bool onCarMenuItem(Train* vehicle, int row);
    bool onCouplerMenuItem(TrainCoupler* coupler, int row);
    // Lists the consist of the mode's followed vehicle; false (and nothing
    // shown) when it follows none or no consist holds it.
    bool showFollowedVehicle();

    // The rows of each menu, bottom first.
    static std::vector<MenuRow> carMenuRows(const Train* vehicle);
    static std::vector<MenuRow> couplerMenuRows(const TrainCoupler* coupler);
    // The vehicle counts as uncontrolled: its consist has exactly one
    // switched-on cab and the cab's control does not reach it.
    static bool isUncontrolled(const Train* vehicle, const Consist* consist);
    // The coupler drawn on the icon's left or right side.
    static TrainCoupler* sideCoupler(const Train* vehicle, int8_t direction, bool left);

private:
    float screenWidth() const;
    float screenHeight() const;
    void chooseConsist();
    void drawVehicle(const Train* vehicle, int8_t direction, const Consist* consist, float x, float y, float w);
    void drawMenu(const std::vector<MenuRow>& rows);
    void step(int by);
    // Closes a menu whose vehicle or coupler no longer belongs to any consist.
    void dropStaleMenus();
};

// The drawn width of a vehicle's icon: the definition's icon size, or the
// texture's width when that is 0; 0 for a vehicle without an icon.
float consistIconWidth(const Train* vehicle);
