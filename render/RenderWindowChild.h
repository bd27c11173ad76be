#pragma once
// What the window drives: every registered child receives the frame calls and
// the input of the window. Each default does nothing.
#include <cstdint>
#include "foundation/ScreenPoint.h"

namespace Render {

class RenderWindow;
class RenderEngine;

class RenderWindowChild {
public:
    RenderWindow* window = nullptr;  // null until registered
    RenderEngine* engine = nullptr;  // the window seen as an engine, or null
    bool active = true;              // kept by the window for edge-triggered calls
    bool minimised = false;

    RenderWindowChild() = default;
    virtual ~RenderWindowChild() {}

    virtual void update(float dt) {}
    virtual void render() {}
    virtual void drawOverlay() {}
    virtual void onChar(char c) {}
    virtual void onKeyDown(uint16_t virtualKey, bool shift, bool ctrl) {}
    virtual void onKeyUp(uint16_t virtualKey) {}
    virtual void onMouseDown(const ScreenPoint& position, uint16_t button, bool shift, bool ctrl,
                             uint8_t reserved) {}
    virtual void onMouseMove(const ScreenPoint& position, const ScreenPoint& delta, uint16_t buttonMask,
                             bool shift, bool ctrl, uint8_t reserved) {}
    virtual void onMouseUp(const ScreenPoint& position, const ScreenPoint& dragDelta, uint16_t button,
                           bool shift, bool ctrl, uint8_t reserved) {}
    virtual void onDeviceReady() {}
    virtual void onWindowNotify(int32_t, int32_t) {}
    virtual void onClose() {}
    // The window was asked to close (its close box, or a quit request from
    // the system); false keeps it open. Asked before the window goes.
    virtual bool onCloseRequest() { return true; }
    virtual void onMinimize() {}
    virtual void onDeactivate() {}
    virtual void onActivate() {}
    // Whether the next frame would differ from the last one drawn; when no
    // child needs it, the engine updates but neither draws nor presents, and
    // it waits for input between frames (up to a quarter of a second), so
    // such a child must have nothing to do in time until input arrives.
    virtual bool needsRedraw() { return true; }

    void setParent(RenderWindow* window);
    void setWindowFlag(uint8_t value);
};

}  // namespace Render
