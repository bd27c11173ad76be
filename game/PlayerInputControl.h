#pragma once
// The controls of the walking person ("Player.control"); the person reads
// their states and handles the jump.
#include "foundation/InputControl.h"

enum PlayerControlId : int {
    PlayerForward, PlayerBackward, PlayerLeft, PlayerRight, PlayerLeanLeft, PlayerLeanRight, PlayerProne,
    PlayerKneel, PlayerStand, PlayerJump, PlayerAction, PlayerControlCount
};

class PlayerInputControl : public InputControl {
public:
    // Loads "Player.control".
    PlayerInputControl();
    ~PlayerInputControl() override = default;

    int controlIndex(const String& name) override;
};
