/*
 * Creates the platform window and turns its messages into calls on the registered children.
 * windowProc looks up the object by window handle and passes the message to handleMessage, which
 * updates the shared key, button and window state before telling the children. Mouse movement
 * comes by another path: produceMouseMove reads the cursor, moveMouseToPress takes the position
 * from a button message, and both end in moveMouse. Positions are relative to clientOrigin, which
 * WM_MOVE keeps up to date.
 */
#include "render/RenderWindow.h"
#include <cstdio>
#include "foundation/ProductName.h"
#include "platform/gpu/GpuSystem.h"
#include "platform/window/KeyMap.h"
#include "platform/window/MessageBox.h"
#include "platform/window/Window.h"
#include "render/RenderWindowChild.h"

namespace Render {

using namespace Platform;

// The map is built on first use, so it exists by the time the first window registers itself.
std::map<Platform::Window*, RenderWindow*>& RenderWindow::windowMap() {
    static std::map<Platform::Window*, RenderWindow*> map;
    return map;
}

RenderWindow::RenderWindow(void* instance, int showCommand) {
    std::string error;
    if (!Platform::Window::initVideo(&error)) {
        // A message box cannot be shown without a display either.
        std::fprintf(stderr, "Orvane cannot open a display (%s). Set DISPLAY, or run it on a virtual display: "
                             "xvfb-run -a ./run.sh\n", error.c_str());
        throw 1;
    }
    Platform::Window* created = Platform::Window::create(productName.c_str(), 0, 0, 1000, 950, true,
                                                         gpu::windowNeedsOpenGL(), &RenderWindow::windowProc, &error);
    if (!created) {
        if (!error.empty()) std::fprintf(stderr, "No window: %s\n", error.c_str());
        showMessageBox("Can't create window!", "Error");
        throw 1;
    }
    window = created;
    // Until this entry exists, windowProc finds no object for the handle and gives its messages to
    // defWindowProc.
    windowMap()[window] = this;
    // Showing the window maximised moves it: its client origin arrives as WM_MOVE.
    int x = 0, y = 0;
    window->clientOrigin(&x, &y);
    Message move;
    move.window = window;
    move.message = WM_MOVE;
    move.lParam = makeLParam(x, y);
    // WM_MOVE is where clientOrigin gets set; without this message clientPoint would go on
    // subtracting the initial origin.
    postMessage(move);
}

RenderWindow::~RenderWindow() {
    delete window;
}

void RenderWindow::addChild(RenderWindowChild* child) {
    children.push_back(child);
    child->setParent(this);
}

int64_t RenderWindow::windowProc(Platform::Window* handle, uint32_t message, uint64_t wParam, int64_t lParam) {
    auto& map = windowMap();
    // Looking up an unknown handle adds a null entry, which the next line sends to the default
    // procedure.
    RenderWindow* object = map[handle];
    if (!object) return defWindowProc(handle, message, wParam, lParam);
    return object->handleMessage(handle, message, wParam, lParam);
}

int RenderWindow::virtualKeyToChar(uint16_t virtualKey) {
    int c = characterOfVirtualKey(virtualKey);
    // Only the low byte is tested: 65 is returned as it is, while 0xE9 (233) gives 0.
    return (c & 0xFF) >= 128 ? 0 : c;
}

int64_t RenderWindow::handleMessage(Platform::Window* handle, uint32_t message, uint64_t wParam, int64_t lParam) {
    // Children may register others while being called: index, re-reading the size.
    switch (message) {
    case WM_CLOSE:
        // Children are asked in the order they registered, and the first refusal ends the round,
        // so later ones are not asked.
        for (size_t i = 0; i < children.size(); i++)
            if (!children[i]->onCloseRequest()) return 0;
        // Without a platform window there is nothing to destroy: it ends at once.
        if (!handle) return handleMessage(handle, WM_DESTROY, 0, 0);
        return defWindowProc(handle, message, wParam, lParam);
    case WM_DESTROY:
        for (size_t i = 0; i < children.size(); i++) children[i]->onClose();
        postQuitMessage(0);
        return 0;
    case WM_PAINT:
        repaint = true;
        return 0;
    case WM_MOVE:
        // The words are signed: a window partly left of the screen origin may send 0xFFF8, which
        // must become -8 and not 65528.
        clientOrigin.x = int16_t(loWord(uint64_t(lParam)));
        clientOrigin.y = int16_t(hiWord(uint64_t(lParam)));
        return 0;
    case WM_ACTIVATE: {
        // The high word tells whether the window is minimised, the low word whether it is gaining
        // or losing activation. Both are handled, since one message can carry both changes.
        uint16_t m = hiWord(wParam), a = loWord(wParam);
        repaint = true;
        if (m != 0) {
            minimised = true;
            // The flag kept in each child makes onMinimize fire once per change, even when the
            // message repeats. Restoring only clears the flags and has no callback.
            for (size_t i = 0; i < children.size(); i++)
                if (!children[i]->minimised) {
                    children[i]->minimised = true;
                    children[i]->onMinimize();
                }
        } else {
            minimised = false;
            for (size_t i = 0; i < children.size(); i++) children[i]->minimised = false;
        }
        // The active flag works the same way in both directions: a child that is already active
        // gets no second onActivate.
        if (a == WA_INACTIVE) {
            for (size_t i = 0; i < children.size(); i++)
                if (children[i]->active) {
                    children[i]->active = false;
                    children[i]->onDeactivate();
                }
        } else {
            for (size_t i = 0; i < children.size(); i++)
                if (!children[i]->active) {
                    children[i]->active = true;
                    children[i]->onActivate();
                }
        }
        return 0;
    }
    case WM_KEYDOWN: {
        uint16_t key = loWord(wParam);
        // Modifiers are updated before the repeat check and before the children are called, so
        // pressing Shift itself already reports shift as true.
        if (key == VK_SHIFT) shift = true;
        else if (key == VK_CONTROL) ctrl = true;
        // Auto-repeat stops here, so children get one onKeyDown for a held key. WM_CHAR has no
        // such filter.
        if (lParam & KeyRepeatBit) return 0;
        for (size_t i = 0; i < children.size(); i++) children[i]->onKeyDown(key, shift, ctrl);
        return 0;
    }
    case WM_KEYUP: {
        uint16_t key = loWord(wParam);
        if (key == VK_SHIFT) shift = false;
        else if (key == VK_CONTROL) ctrl = false;
        for (size_t i = 0; i < children.size(); i++) children[i]->onKeyUp(key);
        return 0;
    }
    case WM_CHAR: {
        char c = char(int8_t(wParam & 0xFF));
        for (size_t i = 0; i < children.size(); i++) children[i]->onChar(c);
        return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_RBUTTONDOWN: {
        // Buttons are single bits so that buttonMask can hold several at once: left and right
        // together give 1 | 4 = 5.
        uint16_t b = message == WM_LBUTTONDOWN ? 1 : message == WM_MBUTTONDOWN ? 2 : 4;
        buttonMask |= b;
        pressPosition = mousePosition;
        for (size_t i = 0; i < children.size(); i++) children[i]->onMouseDown(mousePosition, b, shift, ctrl, 0);
        return 0;
    }
    case WM_LBUTTONUP:
    case WM_MBUTTONUP:
    case WM_RBUTTONUP: {
        uint16_t b = message == WM_LBUTTONUP ? 1 : message == WM_MBUTTONUP ? 2 : 4;
        buttonMask &= uint16_t(~b);
        // The drag runs from the latest press of any button. Subtracting as 16-bit values wraps
        // correctly across zero: from -5 (65531) to 3 gives -65528, which becomes 8.
        ScreenPoint drag(int16_t(uint16_t(mousePosition.x) - uint16_t(pressPosition.x)),
                         int16_t(uint16_t(mousePosition.y) - uint16_t(pressPosition.y)));
        uint8_t r = b == 1 ? 0 : reserved;
        for (size_t i = 0; i < children.size(); i++) children[i]->onMouseUp(mousePosition, drag, b, shift, ctrl, r);
        return 0;
    }
    case WM_MOUSEWHEEL: {
        // The wheel is reported as a press of button 8 or 16 with no matching release, and
        // buttonMask stays as it was. A high word of 0xFF88 is -120 and so gives 16.
        int16_t delta = int16_t(hiWord(wParam));
        uint16_t b = delta > 0 ? 8 : 16;
        for (size_t i = 0; i < children.size(); i++) children[i]->onMouseDown(mousePosition, b, shift, ctrl, 0);
        return 0;
    }
    default:
        return defWindowProc(handle, message, wParam, lParam);
    }
}

void RenderWindow::produceMouseMove() {
    int x = 0, y = 0;
    if (window) window->cursorPosition(&x, &y);
    moveMouse(x, y);
}

void RenderWindow::moveMouseToPress(const Platform::Message& message) {
    switch (message.message) {
    case WM_LBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_MBUTTONUP:
    case WM_RBUTTONUP:
        break;
    default:
        return;
    }
    // The position carried by a message is relative to its own window, so messages for other
    // windows are ignored.
    if (!window || message.window != window) return;
    int x = 0, y = 0;
    // The client position is turned into a screen position because moveMouse expects one. With the
    // origin at (100, 50), a click at (20, 30) becomes (120, 80), and clientPoint takes it back to
    // (20, 30).
    window->clientOrigin(&x, &y);
    x += int16_t(loWord(uint64_t(message.lParam)));
    y += int16_t(hiWord(uint64_t(message.lParam)));
    const ScreenPoint position = clientPoint(x, y);
    // When the mouse is already there, children are spared a move with a zero delta.
    if (position.x != mousePosition.x || position.y != mousePosition.y) moveMouse(x, y);
}

ScreenPoint RenderWindow::clientPoint(int x, int y) const {
    return ScreenPoint(int16_t(uint16_t(x) - uint16_t(clientOrigin.x)), int16_t(uint16_t(y) - uint16_t(clientOrigin.y)));
}

void RenderWindow::moveMouse(int x, int y) {
    const ScreenPoint position = clientPoint(x, y);
    // The delta needs the old position, so it must be taken before mousePosition is overwritten.
    ScreenPoint delta(int16_t(uint16_t(position.x) - uint16_t(mousePosition.x)),
                      int16_t(uint16_t(position.y) - uint16_t(mousePosition.y)));
    mousePosition = position;
    for (size_t i = 0; i < children.size(); i++)
        children[i]->onMouseMove(mousePosition, delta, buttonMask, shift, ctrl, 0);
}

}  // namespace Render
