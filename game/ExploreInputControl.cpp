/*
 * Turns the bindings of "Explore.control" into actions. The constructor loads them, controlIndex
 * looks a control's name up in the name table, and onControl hands a press or release to the
 * static handle, which works on any ModeInputControl and so can serve another control set too.
 */
#include "game/ExploreInputControl.h"
#include "game/ExploreControlId.h"

// controlIndex looks names up in this table, so their order has to stay that of ExploreControlId.
const char* const exploreControlNames[ExploreControlCount] = {
    "CONTROL_LEFT", "CONTROL_FORWARD", "CONTROL_RIGHT", "CONTROL_BACK", "CONTROL_UP", "CONTROL_DOWN",
    "CONTROL_CAM1", "CONTROL_CAM2", "CONTROL_CAM3", "CONTROL_CAM4", "CONTROL_CAM5", "CONTROL_CAM6",
    "CONTROL_CAM7", "CONTROL_CAM8", "CONTROL_CAM9", "CONTROL_CYCLE_VEHICLES_UP", "CONTROL_CYCLE_VEHICLES_DOWN",
    "CONTROL_SPEED_UP", "CONTROL_SPEED_DOWN", "CONTROL_DEBUG", "CONTROL_CONTROL_VIEW", "CONTROL_CONTROL_CONSOLE"};

ExploreInputControl::ExploreInputControl(ControlSetOwner* owner) : ModeInputControl(owner) {
    // A virtual call made from here reaches this class's controlIndex; from the base constructor
    // it could not.
    loadBindings("Explore.control");
}

int ExploreInputControl::controlIndex(const String& name) {
    return lookUp(exploreControlNames, ExploreControlCount, name);
}

void ExploreInputControl::onControl(int id, bool pressed) { handle(*this, id, pressed); }

void ExploreInputControl::handle(ModeInputControl& set, int id, bool pressed) {
    // While the panel's command field takes the keys only the game speed and
    // the panel's own controls act.
    if (set.owner && set.owner->commandFieldActive()) {
        if (!pressed) return;
        if (id == ControlSpeedUp) set.speedUp();
        else if (id == ControlSpeedDown) set.speedDown();
        else if (id == ControlControlView) set.owner->onCommand(602);
        else if (id == ControlControlConsole) set.owner->onCommand(603);
        return;
    }
    // cameraControl is asked before the test of pressed because it is given releases as well; the
    // controls below act on the press alone.
    if (set.cameraControl(id, pressed) || !pressed) return;
    switch (id) {
    case ControlSpeedUp: set.speedUp(); break;
    case ControlSpeedDown: set.speedDown(); break;
    case ControlDebug: set.stepDebugLevel(); break;
    case ControlControlView:
        if (set.owner) set.owner->onCommand(602);
        break;
    case ControlControlConsole:
        if (set.owner) set.owner->onCommand(603);
        break;
    default: break;
    }
}
