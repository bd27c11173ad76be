/*
 * Turns the route editor's named controls into actions. Binding names are looked up in one table,
 * whose index is the control id. A press is offered to the camera first, then to the editor's own
 * commands and display switches, and what remains goes to the active tool. While the command field
 * is active, this path is cut short and just two panel commands get through.
 */
#include "editor/EditorInputControl.h"
#include "editor/EditorFeature.h"
#include "game/ExploreControlId.h"
#include "game/GameType.h"
#include "scene/World.h"

namespace {

// The order must follow the ids from EditorObjMoveLeft on, since the id minus that value is the
// index here; an entry missing at the end would still compile and leave a null name.
const char* const editorOwnNames[EditorControlCount - EditorObjMoveLeft] = {
    "CONTROL_OBJ_MOVELEFT", "CONTROL_OBJ_MOVERIGHT", "CONTROL_OBJ_TURNLEFT", "CONTROL_OBJ_TURNRIGHT",
    "CONTROL_OBJ_SCALEUP", "CONTROL_OBJ_SCALEDOWN", "CONTROL_OBJ_MOVEUP", "CONTROL_OBJ_MOVEDOWN",
    "CONTROL_OBJ_TURNUP", "CONTROL_OBJ_TURNDOWN", "CONTROL_CANCEL", "CONTROL_DELETE", "CONTROL_TRACK_ADD",
    "CONTROL_TRACK_ATTACH", "CONTROL_TRACK_AUTO", "CONTROL_TRACK_DYNAMIC", "CONTROL_TRACK_STRAIGHT",
    "CONTROL_TRACK_CURVE", "CONTROL_TRACK_SBEND", "CONTROL_TRACK_JOIN", "CONTROL_TRACK_NOSLOPE",
    "CONTROL_TOGGLE_CANT", "CONTROL_CONTROL_VIEW", "CONTROL_CONTROL_CONSOLE", "CONTROL_SPEED_UP",
    "CONTROL_SPEED_DOWN", "CONTROL_DEBUG", "CONTROL_SHOWDUMMIES", "CONTROL_SHOWWIREHEIGHT", "CONTROL_SHOWTHIRDRAIL"};

struct EditorNames {
    const char* names[EditorControlCount];
    EditorNames() {
        for (int i = 0; i < EditorObjMoveLeft; i++) names[i] = exploreControlNames[i];
        for (int i = EditorObjMoveLeft; i < EditorControlCount; i++) names[i] = editorOwnNames[i - EditorObjMoveLeft];
    }
};

void toggle(uint8_t& flag) { flag = flag ? 0 : 1; }

}  // namespace

EditorInputControl::EditorInputControl(ControlSetOwner* owner) : ModeInputControl(owner) {
    loadBindings("Editor.control");
}

int EditorInputControl::controlIndex(const String& name) {
    // Built once, on the first lookup.
    static const EditorNames table;
    return lookUp(table.names, EditorControlCount, name);
}

void EditorInputControl::onControl(int id, bool pressed) {
    if (!owner) return;
    // The panel's command field takes everything but the panel's own controls.
    if (owner->commandFieldActive()) {
        if (pressed && id == EditorControlView) owner->onCommand(602);
        else if (pressed && id == EditorControlConsole) owner->onCommand(603);
        return;
    }
    if (!pressed) {
        // Ids 0 to 5 go back to the camera; other releases reach the tool, even one such as
        // EditorSpeedUp whose press is handled below.
        if (id >= 0 && id <= 5) cameraControl(id, false);
        else if (EditorFeature* tool = owner->activeTool()) tool->onControl(id, false);
        return;
    }
    // A press the camera takes ends here, so no case below sees it.
    if (cameraControl(id, true)) return;
    GameType* mode = owner->ownerMode();
    // Null without a mode, so each display switch tests it.
    Scene::World* world = mode ? mode->getWorld() : nullptr;
    switch (id) {
    case EditorTrackAdd: owner->onCommand(401); return;
    case EditorControlView: owner->onCommand(602); return;
    case EditorControlConsole: owner->onCommand(603); return;
    case EditorSpeedUp: speedUp(); return;
    case EditorSpeedDown: speedDown(); return;
    case EditorDebug: stepDebugLevel(); return;
    case EditorShowDummies:
        if (world) toggle(world->showDummies);
        return;
    case EditorShowWireHeight:
        if (world) toggle(world->showWireHeights);
        return;
    case EditorShowThirdRail:
        if (world) toggle(world->showThirdRail);
        return;
    default:
        if (EditorFeature* tool = owner->activeTool()) tool->onControl(id, true);
        return;
    }
}
