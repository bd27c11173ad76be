// The sample car's cab worked through its key bindings ("Train.control"),
// with a step of the game between key events.
#pragma once

#include <cstdint>
#include <functional>

#include "activity/Activity.h"
#include "train/TrainCab.h"

namespace cabkeys {

const uint16_t SwitchOn = 0x45, Forward = 0x46, Reverse = 0x52, PowerUp = 0x51, PowerDown = 0x5A, Ai = 0x41;

// A key pressed and released, a step after each.
inline void press(Activity& mode, uint16_t key, const std::function<void()>& step) {
    mode.onKeyDown(key, false, false);
    step();
    mode.onKeyUp(key);
    step();
}

// Holds Q or Z until the handle stands at the notch.
inline void moveHandleTo(Activity& mode, const TrainCab& cab, int32_t notch, const std::function<void()>& step) {
    if (notch == cab.powerNotch) return;
    const uint16_t key = notch > cab.powerNotch ? PowerUp : PowerDown;
    mode.onKeyDown(key, false, false);
    for (int i = 0; i < 100 && cab.powerNotch != notch; ++i) step();
    mode.onKeyUp(key);
    step();
}

}  // namespace cabkeys
