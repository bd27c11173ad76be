/*
 * Loads the walking person's bindings on construction and finds a control's id by its name.
 */
#include "game/PlayerInputControl.h"
#include "game/ModeInputControl.h"

namespace {
// The order must match PlayerControlId, as the index is the id: CONTROL_PLAYER_JUMP stands at 9,
// the value of PlayerJump.
const char* const playerControlNames[PlayerControlCount] = {
    "CONTROL_PLAYER_FORWARD", "CONTROL_PLAYER_BACKWARD", "CONTROL_PLAYER_LEFT",  "CONTROL_PLAYER_RIGHT",
    "CONTROL_PLAYER_LEANLEFT", "CONTROL_PLAYER_LEANRIGHT", "CONTROL_PLAYER_PRONE", "CONTROL_PLAYER_KNEEL",
    "CONTROL_PLAYER_STAND", "CONTROL_PLAYER_JUMP", "CONTROL_PLAYER_ACTION"};
}

PlayerInputControl::PlayerInputControl() { loadBindings("Player.control"); }

int PlayerInputControl::controlIndex(const String& name) {
    return ModeInputControl::lookUp(playerControlNames, PlayerControlCount, name);
}
