#pragma once
// The base of the game modes (explore, activity, editor): the loaded map, the
// panels every mode has, the debug level and the double-click timer, with the
// common part of each frame and of the input handling. Modes override the
// operations and call the base behaviour from their own.
#include <cstdint>
#include "foundation/FileKey.h"
#include "foundation/ScreenPoint.h"
#include "foundation/String.h"

class Game;
class MapFile;
class ToolDock;
class Player;
class Train;
class VehicleCatalog;
class ConsistListPanel;
class CameraInfoPanel;
class StatisticsPanel;
class CommunicatorPanel;
namespace Scene {
class World;
}
namespace Render {
class RenderEngine;
}

class GameType {
public:
    // The signalman's panel of every mode lies along the window's bottom.
    static constexpr float PanelHeight = 300.0f;
    // Seconds of the program clock a mode shows what it says at its start
    // (what the map lacks, where the line is cut) above the status line.
    static constexpr double StartMessageSeconds = 30.0;

    Game* game;                              // not owned
    MapFile* mapFile = nullptr;              // owned
    ToolDock* toolDock = nullptr;            // owned
    String packName;                         // set when made from names
    String mapName;
    Player* player = nullptr;                // not owned
    Train* followedTrain = nullptr;          // not owned
    VehicleCatalog* vehicleCatalog = nullptr;    // owned
    ConsistListPanel* consistList = nullptr;     // owned
    CameraInfoPanel* cameraInfo = nullptr;       // owned
    StatisticsPanel* statistics = nullptr;       // owned
    CommunicatorPanel* communicator = nullptr;   // owned
    uint8_t debugLevel = 0;                  // 0 nothing, 1 camera bar, 2 statistics graphs
    float doubleClickTimer = 0;              // game seconds since the last tested press

    // Loads "Maps/" + map of the pack; a map that cannot be opened prints
    // "Cannot load map %s::%s" and the mode runs on an empty world.
    GameType(Game* game, const String& pack, const String& map);
    // Key 0 makes a new map with one tile; another key loads that map.
    GameType(Game* game, FileKey key);
    GameType(const GameType&) = delete;
    GameType& operator=(const GameType&) = delete;
    virtual ~GameType();

    virtual void update(float dt);
    virtual void postUpdate(float dt) = 0;
    virtual void drawOverlay();
    // The debug panels of the debug level (F3): the camera bar or the
    // statistics graphs. Drawn before the HUD's widgets and the mode's
    // overlay, so that they cover neither open windows nor the mode's panels.
    void drawDebugPanels();
    // Counts a drawn frame and halves the game speed while frames are slow.
    void watchFrameRate();
    virtual bool onChar(char c);
    virtual bool onKeyDown(uint16_t key, bool shift, bool ctrl);
    virtual bool onKeyUp(uint16_t key);
    virtual bool onMouseDown(const ScreenPoint& position, uint16_t button, bool shift, bool ctrl, uint8_t reserved);
    virtual bool onMouseMove(const ScreenPoint& position, const ScreenPoint& delta, uint16_t buttonMask, bool shift,
                             bool ctrl, uint8_t reserved);
    virtual bool onMouseUp(const ScreenPoint& position, const ScreenPoint& dragDelta, uint16_t button, bool shift,
                           bool ctrl, uint8_t reserved);
    // What the mode draws over the widgets of the HUD (its panels and
    // windows) covers the point: a press there is the mode's, not that of a
    // widget hidden under it. The base: the communicator while it is shown.
    virtual bool drawsOver(const ScreenPoint& position) const;
    virtual bool selectVehicleView(Train* vehicle, uint8_t view);
    virtual bool requestDecouple(Train* vehicle, int end);
    // The window is about to close and end the program; false keeps it open.
    virtual bool mayClose() { return true; }
    // SIGINT, SIGTERM or SIGHUP ends the program now, without asking: the mode says
    // on the terminal what is dropped (the editor: unsaved edits).
    virtual void onTerminationSignal(int signal) { (void)signal; }

    Scene::World* getWorld() const;
    // The application object's render engine; null without one.
    Render::RenderEngine* engine() const;

    // The frame rate below which each drawn frame halves the game speed.
    static constexpr float SlowFrameRate = 2.5f;
    static constexpr float DoubleClickSeconds = 0.3f;

protected:
    // Deletes the vehicles placed on the map (their consists go with them)
    // and forgets them; the mode's destructor does it before the map's track
    // goes, so that no wheel or coupler is left on freed track.
    void deleteVehicles();

    // The statistics panel's frame sample (frames per second); a negative
    // value when there is no panel to sample.
    virtual float sampleFrameRate();

    // The double click at the end of the press dispatch.
    bool doubleClick(uint16_t button);

private:
    void build();
    void buildPanels();  // the vehicle catalogue and the statistics panel
};
