#pragma once
// The program's one top-level window: keeps the input state the messages carry
// and turns every message into calls on the registered children.
#include <cstdint>
#include <map>
#include <vector>
#include "foundation/ScreenPoint.h"
#include "platform/window/Messages.h"

namespace Platform {
class Window;
}

namespace Render {

class RenderWindowChild;

class RenderWindow {
public:
    Platform::Window* window = nullptr;
    std::vector<RenderWindowChild*> children;  // not owned
    uint8_t windowFlag = 0;
    ScreenPoint mousePosition;
    ScreenPoint clientOrigin;
    ScreenPoint pressPosition;
    uint16_t buttonMask = 0;
    bool shift = false;
    bool ctrl = false;
    uint8_t reserved = 0;
    bool minimised = false;
    // Set when the window's contents were lost or resized (WM_PAINT): the next
    // frame is drawn even when no child has anything new to show.
    bool repaint = true;

    // Creates and shows the window (maximised). Throws the integer 1 after the
    // message box "Can't create window!" when no window can be made.
    RenderWindow(void* instance, int showCommand);
    virtual ~RenderWindow();

    virtual int run() = 0;
    virtual void quit() {}
    virtual const ScreenPoint* getMousePosition() { return &mousePosition; }

    void addChild(RenderWindowChild* child);
    int64_t handleMessage(Platform::Window* handle, uint32_t message, uint64_t wParam, int64_t lParam);
    void setFlag(uint8_t value) { windowFlag = value; }

    // The window procedure: finds the object of the handle and lets it answer.
    static int64_t windowProc(Platform::Window* handle, uint32_t message, uint64_t wParam, int64_t lParam);
    // The character a virtual key produces unshifted, 0 for none.
    static int virtualKeyToChar(uint16_t virtualKey);

    // The mouse movement of one idle pass of the main loop: reads the cursor,
    // updates mousePosition and calls onMouseMove on every child.
    void produceMouseMove();
    // The mouse movement to a cursor at the given screen position (as
    // produceMouseMove does with the cursor it reads).
    void moveMouse(int screenX, int screenY);
    // Before a button message is dispatched: the mouse is moved to the client
    // position the message carries, when it is elsewhere. Events read together
    // (a move and a click at once) leave no idle pass between them, and the
    // press would otherwise act where the mouse was before the move.
    void moveMouseToPress(const Platform::Message& message);
    // A screen position in client coordinates, wrapping as 16-bit values.
    ScreenPoint clientPoint(int screenX, int screenY) const;

    // Window handle -> object; entries are never removed.
    static std::map<Platform::Window*, RenderWindow*>& windowMap();

protected:
    // For tests and derived windows that make their window themselves.
    struct NoWindow {};
    explicit RenderWindow(NoWindow) {}
};

}  // namespace Render
