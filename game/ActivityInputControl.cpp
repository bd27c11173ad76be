/*
 * Borrows the explore mode's bindings, name table and handler, so a change to any of the three
 * also changes the activity mode's controls.
 */
#include "game/ActivityInputControl.h"
#include "game/ExploreControlId.h"
#include "game/ExploreInputControl.h"

ActivityInputControl::ActivityInputControl(ControlSetOwner* owner) : ModeInputControl(owner) {
    loadBindings("Explore.control");
}

int ActivityInputControl::controlIndex(const String& name) {
    return lookUp(exploreControlNames, ExploreControlCount, name);
}

void ActivityInputControl::onControl(int id, bool pressed) { ExploreInputControl::handle(*this, id, pressed); }
