#pragma once
// SDL events to window messages, as Windows would deliver them:
//  - key down/up: WM_KEYDOWN/WM_KEYUP with the virtual key (bit 30 of lParam
//    set on an auto-repeat); with Alt held, and for Alt and F10 themselves,
//    WM_SYSKEYDOWN/WM_SYSKEYUP. Backspace, Tab, Enter and Escape also give WM_CHAR 8, 9, 13, 27.
//  - typed text: one WM_CHAR per Windows-1252 byte.
//  - mouse buttons left, middle, right: WM_xBUTTONDOWN/UP with the client position.
//  - wheel: WM_MOUSEWHEEL, +120 away from the user, -120 towards.
//  - window moved: WM_MOVE with the client origin; focus and minimising:
//    WM_ACTIVATE (low word active state, high word minimised); close: WM_CLOSE.
#include <vector>
#include "platform/window/Messages.h"

union SDL_Event;

namespace Platform {

void translateEvent(const SDL_Event& event, Window* window, std::vector<Message>& out);

}  // namespace Platform
