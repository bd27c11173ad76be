#pragma once
// The person the user walks in the explore mode: it is also the control set
// of the player's controls, turning held walking controls into walking
// speeds and jumping on its jump control.
#include "game/Person.h"
#include "game/PlayerInputControl.h"

class Player : public Person, public PlayerInputControl {
public:
    static constexpr float Acceleration = 10.0f;  // m/s per second
    static constexpr float JumpSpeed = 5.0f;

    Player(uint32_t id, Scene::World* world);
    ~Player() override = default;

    // Evaluates the controls, sets the walking speeds (not in the air), then moves.
    void update(float dt) override;
    // Jump on the press of CONTROL_PLAYER_JUMP, also in the air.
    void onControl(int id, bool pressed) override;
    // Turns the person; the pitch stays 0.01 short of straight up or down.
    void addRotation(const Vector3D& delta);
};
