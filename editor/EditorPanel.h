#pragma once
// The signalman's panel as the route editor sees it: a schematic of one
// traffic-control system across the bottom of the window, with its own tools
// (0 none, 1 route setting, 2 route cancelling, 32 the command console).
// The panel itself lives with the traffic-control displays; the editor asks
// for one through Editor::makePanel.
#include <cstdint>

#include "foundation/ScreenPoint.h"

namespace TrafficControl {
class Display;
}

class EditorPanel {
public:
    virtual ~EditorPanel() = default;
    virtual void setTool(int tool) = 0;
    // The schematic display behind the panel, whose tool, track cursor,
    // selected signal and junction the object editing tool reads and sets;
    // null when the panel has none.
    virtual TrafficControl::Display* display() { return nullptr; }
    // The command console is the active tool.
    virtual bool consoleActive() const = 0;
    virtual void update(float dt) = 0;
    virtual void render(int pass) = 0;
    virtual bool onChar(char c) = 0;
    virtual bool onMouseDown(const ScreenPoint& position, uint16_t button, bool shift, bool ctrl, uint8_t extra) = 0;
    virtual bool onMouseMove(const ScreenPoint& position, const ScreenPoint& delta, uint16_t buttonMask, bool shift,
                             bool ctrl, uint8_t extra) = 0;
    virtual bool onMouseUp(const ScreenPoint& position, const ScreenPoint& drag, uint16_t button, bool shift,
                           bool ctrl, uint8_t extra) = 0;
};
