/*
 * Translates one SDL event into zero or more window messages in the Win32 style, appended to out
 * in the order they should be handled. Key presses can give a key message followed by a character
 * message, while printable text arrives separately through SDL_TEXTINPUT. Events with no
 * counterpart append nothing. The function keeps no state; it consults the window only for its
 * client origin and minimised state, and accepts null there.
 */
#include "platform/window/EventTranslator.h"
#include <SDL2/SDL.h>
#include "platform/window/KeyMap.h"
#include "platform/window/Window.h"

namespace Platform {

static void push(std::vector<Message>& out, Window* window, uint32_t message, uint64_t wParam, int64_t lParam) {
    Message m;
    m.window = window;
    m.message = message;
    m.wParam = wParam;
    m.lParam = lParam;
    out.push_back(m);
}

void translateEvent(const SDL_Event& e, Window* window, std::vector<Message>& out) {
    switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        const SDL_Keysym& k = e.key.keysym;
        uint16_t vk = virtualKeyFor(k.scancode, k.sym, (k.mod & KMOD_NUM) != 0);
        if (!vk) return;
        bool down = e.type == SDL_KEYDOWN;
        // Alt itself, F10 and keys pressed with Alt are system keys. Ctrl together with Alt is
        // not, because Windows reports AltGr that way.
        bool system = vk == VK_MENU || vk == VK_F1 + 9 || ((k.mod & KMOD_ALT) && !(k.mod & KMOD_CTRL));
        // Bit 0 is a repeat count of 1 and bits 16 to 23 hold the SDL scancode: scancode 4 gives
        // 0x00040001 on press and 0xC0040001 on release.
        int64_t lParam = 1 | (int64_t(k.scancode & 0xFF) << 16);
        if (down && e.key.repeat) lParam |= KeyRepeatBit;
        if (!down) lParam |= (int64_t(1) << 30) | (int64_t(1) << 31);
        uint32_t message = down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
        push(out, window, message, vk, lParam);
        // These four keys produce no SDL_TEXTINPUT, so their control characters are made here.
        if (down && !system && !(k.mod & KMOD_CTRL)) {
            int c = vk == VK_BACK ? 8 : vk == VK_TAB ? 9 : vk == VK_RETURN ? 13 : vk == VK_ESCAPE ? 27 : 0;
            if (c) push(out, window, WM_CHAR, uint64_t(c), lParam);
        }
        return;
    }
    case SDL_TEXTINPUT: {
        // The cast keeps bytes from 0x80 up positive: 0xE9 is sent as 233, not sign-extended.
        for (char c : toWindows1252(e.text.text)) push(out, window, WM_CHAR, uint8_t(c), 1);
        return;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        bool down = e.type == SDL_MOUSEBUTTONDOWN;
        uint32_t message;
        switch (e.button.button) {
        case SDL_BUTTON_LEFT: message = down ? WM_LBUTTONDOWN : WM_LBUTTONUP; break;
        case SDL_BUTTON_MIDDLE: message = down ? WM_MBUTTONDOWN : WM_MBUTTONUP; break;
        case SDL_BUTTON_RIGHT: message = down ? WM_RBUTTONDOWN : WM_RBUTTONUP; break;
        default: return;
        }
        push(out, window, message, 0, makeLParam(e.button.x, e.button.y));
        return;
    }
    case SDL_MOUSEMOTION:
        push(out, window, WM_MOUSEMOVE, 0, makeLParam(e.motion.x, e.motion.y));
        return;
    case SDL_MOUSEWHEEL: {
        int y = e.wheel.y;
        if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) y = -y;
        if (y == 0) return;
        // Only the direction counts: y = 3 gives the same single step as y = 1.
        int16_t delta = int16_t(y > 0 ? WheelDelta : -WheelDelta);
        // The delta goes in the high word. Narrowing to 16 bits first keeps a negative value from
        // filling the bits above: -120 becomes 0xFF880000.
        push(out, window, WM_MOUSEWHEEL, uint64_t(uint16_t(delta)) << 16, 0);
        return;
    }
    case SDL_WINDOWEVENT:
        switch (e.window.event) {
        case SDL_WINDOWEVENT_MOVED: {
            int x = e.window.data1, y = e.window.data2;
            if (window) window->clientOrigin(&x, &y);
            push(out, window, WM_MOVE, 0, makeLParam(x, y));
            return;
        }
        case SDL_WINDOWEVENT_MINIMIZED:
            // The high word of wParam is the minimised flag, the low word the activation state.
            push(out, window, WM_ACTIVATE, uint64_t(WA_INACTIVE) | (uint64_t(1) << 16), 0);
            return;
        case SDL_WINDOWEVENT_RESTORED:
            push(out, window, WM_ACTIVATE, WA_ACTIVE, 0);
            return;
        case SDL_WINDOWEVENT_FOCUS_GAINED: {
            bool minimised = window && window->minimised();
            push(out, window, WM_ACTIVATE, uint64_t(WA_ACTIVE) | (uint64_t(minimised ? 1 : 0) << 16), 0);
            return;
        }
        case SDL_WINDOWEVENT_FOCUS_LOST: {
            bool minimised = window && window->minimised();
            push(out, window, WM_ACTIVATE, uint64_t(WA_INACTIVE) | (uint64_t(minimised ? 1 : 0) << 16), 0);
            return;
        }
        case SDL_WINDOWEVENT_CLOSE:
            push(out, window, WM_CLOSE, 0, 0);
            return;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            push(out, window, WM_PAINT, 0, 0);
            return;
        default:
            return;
        }
    case SDL_QUIT:
        // SDL also posts a quit when the last window is closed, so one closing can give two
        // WM_CLOSE messages.
        push(out, window, WM_CLOSE, 0, 0);
        return;
    default:
        return;
    }
}

}  // namespace Platform
