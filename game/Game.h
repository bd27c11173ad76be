#pragma once
// The application object: the engine's only window child. It owns the scene
// world and the game mode; until a mode is chosen it shows the main menu of
// all maps with their activities. It cuts each frame into simulation
// substeps and routes the input to the widgets, the mode or the menu.
#include <cstdint>
#include <vector>
#include "foundation/FileKey.h"
#include "foundation/String.h"
#include "hud/HUDListener.h"
#include "render/RenderWindowChild.h"
#include "scene/SceneListener.h"
#include "train/DrivingMode.h"

class FileStream;
class GameType;
namespace Render {
class Texture;
}
namespace Scene {
class World;
}


struct ActivityListEntry {
    FileKey key = 0;     // packaged activity; 0 for a loose file
    String pack, file;   // a loose activity's pack and file in "Activities"
    String mapPack, mapFile;
    String name;
};

struct MapListEntry {
    FileKey key = 0;     // packaged map; 0 for a loose file
    String pack, file;   // a loose map's pack and file in "Maps"
    String name, creator, description;
    Render::Texture* preview = nullptr;  // the engine's texture cache owns it
    std::vector<ActivityListEntry> activities;
};

class Game : public Render::RenderWindowChild, public Scene::SceneListener, public Scene::HUDListener {
public:
    static constexpr uint32_t None = 0xFFFF;
    static constexpr float MaxStep = 0.2f;   // seconds of game time per substep

    Scene::World* world = nullptr;  // owned; made when the device is ready
    GameType* mode = nullptr;       // owned; null while the menu is shown
    std::vector<MapListEntry> mapList;
    uint32_t selectedRow = None;
    uint32_t firstRow = 0;
    uint32_t selectedActivity = None;
    uint8_t aiMode = 0;
    double lastUpdateEnd;  // clock at the end of the previous frame update
    bool menuChanged = true;  // the menu may look different since it was last drawn
    bool quitting = false;    // quit was called: the run loop ends

    // The header of an activity file as the menu needs it.
    struct ActivityHeader {
        String mapPack, mapFile, name;
        bool valid = false;
    };
    // Reads an activity's header; set by the activity mode, replaced by tests.
    static ActivityHeader (*readActivityHeader)(FileStream* stream);
    // Make the modes the menu starts; each mode sets its own, tests replace them.
    static GameType* (*makeExplore)(Game* game, const MapListEntry& map);
    static GameType* (*makeEditor)(Game* game, const MapListEntry& map);
    static GameType* (*makeActivity)(Game* game, const ActivityListEntry& activity, uint8_t aiMode);
    // The program clock (getTime); tests replace it.
    static double (*clock)();

    Game();
    ~Game() override;

    void update(float frameSeconds) override;
    void render() override;
    void drawOverlay() override;
    void onChar(char c) override;
    void onKeyDown(uint16_t key, bool shift, bool ctrl) override;
    void onKeyUp(uint16_t key) override;
    void onMouseDown(const ScreenPoint& position, uint16_t button, bool shift, bool ctrl, uint8_t reserved) override;
    void onMouseMove(const ScreenPoint& position, const ScreenPoint& delta, uint16_t buttonMask, bool shift, bool ctrl,
                     uint8_t reserved) override;
    void onMouseUp(const ScreenPoint& position, const ScreenPoint& dragDelta, uint16_t button, bool shift, bool ctrl,
                   uint8_t reserved) override;
    void onDeviceReady() override;
    void onClose() override;
    // The window closes only when the mode agrees (the editor asks about
    // unsaved edits).
    bool onCloseRequest() override;
    void onDeactivate() override;
    void onActivate() override;
    // The menu is drawn again only after input or a window change; a mode
    // redraws every frame.
    bool needsRedraw() override;

    // Ends the run loop (quit code 0); sets quitting.
    void quit();
    // After SIGINT, SIGTERM or SIGHUP (sys::terminationSignal): the mode is
    // told (lastWords), then the program quits, asking nothing. Called every
    // frame update.
    void endOnTerminationSignal();
    // What the mode says when the program ends on the signal without saving.
    void lastWords(int signal);
    // The menu's rows: every valid map of every pack, with the activities
    // whose header names it.
    void buildMapList();
    // The substeps of a frame of dt game seconds: their count and length.
    static void planSubsteps(float dt, unsigned* count, float* step);

private:
    void drawMenu();
    bool hudShowsWidgets() const;
    void menuClick(int x, int y);
    void startMode(GameType* newMode);
    int screenWidth() const;
    int screenHeight() const;
    // The width of the menu's three columns right of the preview: "Explore",
    // "Editor" and "Activity" and the activity list, from x 400.
    int menuColumn() const;
};
