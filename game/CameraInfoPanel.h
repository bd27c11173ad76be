#pragma once
// A translucent bar across the top of the screen with the camera's position
// and angles, shown at debug level 1.
#include <cstdint>
#include "foundation/ScreenPoint.h"
#include "foundation/String.h"

namespace Render {
class RenderEngine;
}

class CameraInfoPanel {
public:
    Render::RenderEngine* engine;  // not owned

    explicit CameraInfoPanel(Render::RenderEngine* engine) : engine(engine) {}

    // "Camera: (x, y, z)::(pitch, heading, roll)" of the engine's camera.
    String text() const;

    void update(float) {}
    void draw();
    bool onMouseDown(const ScreenPoint&, uint16_t, bool, bool, uint8_t) { return false; }
    bool onMouseMove(const ScreenPoint&, const ScreenPoint&, uint16_t, bool, bool, uint8_t) { return false; }
    bool onMouseUp(const ScreenPoint&, const ScreenPoint&, uint16_t, bool, bool, uint8_t) { return false; }
};
