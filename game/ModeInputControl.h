#pragma once
// The common part of the control sets of the game modes: the three camera
// inputs and their smoothed axes, vehicle cycling, game speed and debug level.
#include "game/ControlSetOwner.h"
#include "foundation/InputControl.h"

class ModeInputControl : public InputControl {
public:
    ControlSetOwner* owner;  // not owned
    int16_t lateralInput = 0;       // -1 left, +1 right
    int16_t verticalInput = 0;      // +1 up, -1 down
    int16_t longitudinalInput = 0;  // +1 forward, -1 back
    float lateralAxis = 0;          // -1 .. +1
    float verticalAxis = 0;         // -0.2 .. +0.2
    float longitudinalAxis = 0;     // -5 .. +5

    explicit ModeInputControl(ControlSetOwner* owner) : owner(owner) {}

    // Evaluates the bindings, then moves each axis towards its input.
    void update(float dt) override;

    // Ids 0 to 16 of every mode set: the inputs, the camera modes, cycling.
    // False for another id.
    bool cameraControl(int id, bool pressed);
    // Up: the next vehicle (from none: the first), down: the previous (from
    // none: the last), wrapping; then the owner's camera view is applied.
    void cycleVehicles(bool up);
    void speedUp();
    void speedDown();
    void stepDebugLevel();

    // The index of name in a table, or -1 after "Unknown control - %s\n".
    static int lookUp(const char* const* table, int count, const String& name);
};
