#pragma once
// The route editor's game mode: a map opened from a loose file, a free camera
// and the cameras of the vehicles on the map, at most one editing tool, the
// signalman's panel of the map's first traffic-control system, and the menu
// commands and dialogs that load, save, reset and export the map.
#include <cstdint>
#include <memory>
#include <set>
#include <vector>

#include "editor/EditorCatalogDefaults.h"
#include "editor/EditorToolSlot.h"
#include "foundation/Vector2D.h"
#include "foundation/Vector3D.h"
#include "game/ControlSetOwner.h"
#include "game/GameType.h"
#include "hud/HUDListener.h"

class Control;
class EditorInputControl;
class EditorPanel;
enum class EditorTool;
class InputControl;
class XMLNode;
struct VehicleCameraView;
namespace Render {
class RenderEngine;
}
namespace Scene {
class HUDControl;
class Track;
}

class Editor : public GameType, public Scene::HUDListener, public ControlSetOwner {
public:
    static constexpr float CameraSpeed = 15.0f;  // metres per second per unit of axis
    static constexpr float LookRate = 0.01f;     // radians per pixel

    std::vector<String> packNames;                   // scratch list of the dialogs' pack lists
    EditorInputControl* inputControl = nullptr;      // owned
    EditorToolSlot tool;                             // the active tool, owned
    Scene::HUDControl* hudRoot = nullptr;            // in the world's HUD tree
    std::vector<std::shared_ptr<Control>> controls;  // the systems attached to the map
    EditorPanel* panel = nullptr;                    // owned; the first system's panel
    bool panelShown = false;
    InputControl* cabInput = nullptr;                // the followed vehicle's cab controls; not owned
    Vector3D lookOffset;                             // pitch, heading, roll
    PlaceableObjects placeable;                      // what Objects > Add object can place
    float orbitDistance = 0;

    // The panel of a system (style: the "skindefault" element, or null);
    // null when panels cannot be made. Default: no panels in this build.
    static EditorPanel* (*makePanel)(const std::shared_ptr<Control>& system, Render::RenderEngine* engine,
                                     const Vector2D& topLeft, const Vector2D& bottomRight, XMLNode* style);

    // Loads "Maps/" + mapFile of the pack. Throws the int 1 when the layout
    // "Style/EditorMenu.xml" of "Global" cannot be opened.
    Editor(Game* game, const String& pack, const String& mapFile);
    // Key 0 makes a new map.
    Editor(Game* game, FileKey map);
    ~Editor() override;

    void onCommand(int command) override;
    void applyCameraView() override;
    GameType* ownerMode() override { return this; }
    bool commandFieldActive() const override;
    EditorFeature* activeTool() override { return tool.tool(); }
    // Follows the map's first vehicle when none is followed.
    void followFirstVehicle();
    // The world's systems were attached or detached (or the map replaced):
    // `controls` becomes the world's, and the panel shows the first system,
    // or goes when there is none.
    void controlsChanged();
    // Writes the file list of everything loaded as <name>.xml.
    bool exportFileList(const String& name);
    // Deletes the placed vehicles of every consist that has a wheel or a
    // coupler on one of the pieces (before the pieces go) and forgets them.
    void removeVehiclesOn(const std::set<const Scene::Track*>& pieces);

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
    bool drawsOver(const ScreenPoint& position) const override;
    bool selectVehicleView(Train* vehicle, uint8_t view) override;
    bool requestDecouple(Train* vehicle, int end) override;

    // The dialogs' callbacks (EditorCommands.cpp).
    void menuCommand(int32_t command) { onCommand(command); }
    void onLoaderClosed(int32_t id);
    void onLoaderPackSelected(int32_t id, int32_t row);
    void onLoaderLoad(int32_t id);
    void onSaverClosed(int32_t id);
    void onSaverPackSelected(int32_t id, int32_t row);
    void onSaverFileSelected(int32_t id, int32_t row);
    void onSaverSave(int32_t id);
    void onSettingsClosed(int32_t id);
    void onLoadCtdClosed(int32_t id);
    void onLoadCtdPackSelected(int32_t id, int32_t row);
    void onLoadCtdLoad(int32_t id);

    // Writes the map to "Maps/" + file of the pack through a temporary file
    // that replaces the old one only once it is complete; false (with a
    // message on screen) when nothing was written. A map that was damaged
    // when it was loaded is never written over the file it came from.
    // A map file that exists and may be written replaces the old one with its
    // owner and permission bits; one the user may not write is not replaced.
    // On success *written (when given) is the file's name as it is on disk.
    bool saveMap(const String& pack, const String& file, String* written = nullptr);
    static constexpr float MessageSeconds = 10.0f;
    String message;           // the editor's message line; empty when none
    float messageTime = 0;    // seconds the line is still shown
    // The time the updates passed since the line was last drawn: it counts
    // against the line as it is drawn, at most MessageFrameSeconds a frame,
    // so that a frame that spans a question box (or another stall) does not
    // take the line down unseen.
    float messageElapsed = 0;
    static constexpr float MessageFrameSeconds = 0.25f;

    // A line on the terminal, a message box and the editor's message line
    // (shown above the bottom of the window, also where no box can open).
    void tellUser(const String& text);
    // A line on the terminal and on the editor's message line, without a box.
    void showMessage(const String& text);
    // The message line is on the screen.
    bool messageShown() const { return messageTime > 0 && !message.empty(); }
    // Takes the message line down when it begins with `lead`: a line that the
    // user's next success made untrue. Any other line stays for its time.
    void withdrawMessage(const String& lead);

    // Every change of the map by a tool or a dialog (objects, terrain tiles and
    // holes, track, wire and third rail, vehicles, control files, settings)
    // calls this. What the running world changes by itself (object variables
    // such as "#frametime", signal states, previews) is no edit.
    void markEdited() { ++edits; }
    // Rises with every edit and every command given (a menu item or its
    // key): a tool that refused an action it could not ask about carries it
    // out when it is given again with nothing of these between.
    uint64_t editsAndCommands() const { return edits + commands; }
    // The map was changed since it was last loaded, made new or saved.
    bool hasUnsavedEdits() const { return edits != savedEdits; }
    // Map > Save writes to the pack and file of the GameType part. A new map
    // has none until Save as names one; loading a map makes it the target.
    bool hasSaveTarget() const { return !mapName.empty(); }

    // The commands that drop the map.
    enum DropCommand { DropNone = 0, NewMap, LoadMap, QuitEditor, CloseWindow };
    // Whether the map may be dropped by the command: true without unsaved
    // edits; otherwise the user is asked to save, discard or cancel. Save
    // writes to the save target; a map without one (or a damaged one) opens
    // Save as instead, and the command is carried out once that has saved.
    // A question that cannot be shown keeps the map and says so in a line.
    bool mayDropMap(DropCommand command);
    enum DropAnswer { SaveEdits = 0, DiscardEdits = 1, KeepEditing = 2 };
    // The window's close box: asks like Map > Quit.
    bool mayClose() override;
    // SIGINT, SIGTERM or SIGHUP: nothing is saved; a line says when edits are dropped.
    void onTerminationSignal(int signal) override;
    // Tells the user that the map just loaded is damaged and only Save as writes it.
    void reportDamagedMap(const String& pack, const String& file);
    // Says on the message line that the map's kept courses of deleted track
    // were damaged when it was read, and what Map > Save does with them.
    void reportKeptCoursesDamage(const String& pack, const String& file);

private:
    uint64_t edits = 0;           // raised by markEdited
    uint64_t savedEdits = 0;      // edits when last loaded, made new or saved
    uint64_t commands = 0;        // raised by onCommand
    DropCommand afterSaveAs = DropNone;  // carried out once Save as has written the map
    // The command last refused because no question could be shown; given
    // again at once (no other command, no edit between), it is carried out
    // without saving.
    DropCommand refusedWithoutBox = DropNone;
    uint64_t refusedAtEdits = 0;
    String loadAfterSave[2];             // pack and file chosen in the loader

    void init();
    void markSaved();
    // Map > Save: the map to the save target; false (the user told) when not written.
    bool quickSave();
    Render::RenderEngine* engine() const;
    void buildPanel();
    // Puts the camera at a vehicle camera's pose; the zoom view orbits it.
    void placeVehicleCamera(const Vector3D& position, const Vector3D& angles, const VehicleCameraView& view);
    // Forgets the vehicles of a map that was replaced.
    void dropVehicles();
    // Deletes the vehicles placed on the map (and their consists), then forgets them.
    void removeVehicles();
    void startTool(EditorTool tool, int mode);
    void openLoader();
    // Replaces the map by "Maps/" + file of the pack, which becomes the save
    // target; a file that cannot be opened leaves everything as it was.
    void loadMap(const String& pack, const String& file);
    // False (nothing opened) when the layout lacks one of its controls.
    bool openSaver();
    // The commands as the lines and questions name them.
    static const char* commandName(DropCommand command);
    static const char* commandAction(DropCommand command);
    // How to carry the command out without saving, when no question can be shown.
    static const char* commandAgain(DropCommand command);
    // Save as onto an existing map other than the save target asks first;
    // false (nothing to write) on Cancel, or without a box (a line says why).
    bool mayReplace(const String& pack, const String& file);
    void openSettings();
    void openLoadCtd();
    // After a save as: the map's preview picture copied under the new name
    // and both listed in the pack's "files.dat", so the main menu shows them.
    // What could not be written ("" when all was).
    String carryPreview(const String& pack, const String& file);
    // True, after telling the user, when the map file at path exists and may
    // not be written by the user (write-protected): it is not replaced.
    bool refuseProtectedMap(const String& pack, const String& file, const String& path);
    // True, after telling the user, when the pack's folder in "Data/" is gone
    // since the program started: nothing is written into the user's
    // documents instead, where the lists stop looking once it is back.
    bool refuseLostPack(const String& pack, const String& file);
};
