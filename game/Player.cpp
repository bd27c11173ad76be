/*
 * Turns held walking controls into speeds, which Person::update then turns into movement. The
 * controls are evaluated before the speeds are set, and the speeds before the move. In the air the
 * walking speeds stay as they were at the jump.
 */
#include "game/Player.h"
#include <algorithm>

Player::Player(uint32_t id, Scene::World* world) : Person(id, world), PlayerInputControl() {}

namespace {
// Moves speed towards 0 by step, stopping at 0.
float towardsZero(float speed, float step) {
    // The bound keeps a slow person from being pushed backward: 0.05 less a step of 0.1 gives 0.
    if (speed > 0) return std::max(speed - step, 0.0f);
    if (speed < 0) return std::min(speed + step, 0.0f);
    return 0;
}
}  // namespace

void Player::update(float dt) {
    // The one update of both bases: the control set's evaluation comes first.
    PlayerInputControl::update(dt);
    if (!airborne) {
        const float a = Acceleration * dt;
        // posture indexes tables of three entries, so it must stay within 0 to 2.
        const float topForward = topForwardSpeed[posture], topSideways = topSidewaysSpeed[posture];
        if (controlState(PlayerForward).pressed) forwardSpeed = std::min(forwardSpeed + a, topForward);
        else if (controlState(PlayerBackward).pressed) forwardSpeed = std::max(forwardSpeed - a, -topForward);
        else forwardSpeed = towardsZero(forwardSpeed, a);
        if (controlState(PlayerLeft).pressed) sidewaysSpeed = std::max(sidewaysSpeed - a, -topSideways);
        else if (controlState(PlayerRight).pressed) sidewaysSpeed = std::min(sidewaysSpeed + a, topSideways);
        else sidewaysSpeed = towardsZero(sidewaysSpeed, a);
    }
    Person::update(dt);
}

void Player::onControl(int id, bool pressed) {
    if (pressed && id == PlayerJump) {
        airborne = 1;
        verticalSpeed = JumpSpeed;
    }
}

void Player::addRotation(const Vector3D& delta) {
    angles += delta;
    const float half = 1.5707964f, limit = 1.5607964f;
    // Only a pitch that reaches a quarter turn is set back: 1.6 becomes 1.5607964, while 1.565
    // stays.
    if (angles.x <= -half) angles.x = -limit;
    if (angles.x >= half) angles.x = limit;
}
