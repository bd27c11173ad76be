#pragma once
// A 512 x 256 window, hidden at start, that the user drags by its title strip
// (the top 20 rows of its picture) and closes with the box at the strip's
// right end. It draws its pack's picture with a fixed placeholder over it.
// The owning mode offers it every event first and draws it last.
#include <cstdint>
#include "foundation/ScreenPoint.h"

namespace Render {
class RenderEngine;
class Texture;
}

class CommunicatorPanel {
public:
    static constexpr int Width = 512;
    static constexpr int Height = 256;
    static constexpr int TitleHeight = 20;
    static constexpr int CloseBoxLeft = 492;  // the close box is the strip's last 20 pixels

    uint8_t visible = 0;
    Render::RenderEngine* engine;       // not owned
    Render::Texture* background = nullptr;  // the engine's cache owns it
    int16_t x = 0, y = 0;               // top-left corner
    uint8_t dragging = 0;

    // Centred on the screen of the engine's render settings.
    explicit CommunicatorPanel(Render::RenderEngine* engine);
    CommunicatorPanel(const CommunicatorPanel&) = delete;
    CommunicatorPanel& operator=(const CommunicatorPanel&) = delete;

    // Edges included.
    bool contains(const ScreenPoint& position) const;

    void draw();
    bool onChar(char c);
    bool onKeyDown(uint16_t key, bool shift, bool ctrl);
    bool onKeyUp(uint16_t key);
    bool onMouseDown(const ScreenPoint& position, uint16_t button, bool shift, bool ctrl, uint8_t reserved);
    bool onMouseMove(const ScreenPoint& position, const ScreenPoint& delta, uint16_t buttonMask, bool shift, bool ctrl,
                     uint8_t reserved);
    bool onMouseUp(const ScreenPoint& position, const ScreenPoint& dragDelta, uint16_t button, bool shift, bool ctrl,
                   uint8_t reserved);
};
