/*
 * Draws a push button and reports presses on it through a callback. A press is offered to the
 * button's children first, then tested against its own rectangle. The callback may destroy the
 * button, so the destructor notifies the press guard, and the guard tells whether the object may
 * still be touched.
 */
#include "hud/HUDButton.h"

#include "foundation/Color32.h"
#include "hud/HUDPressGuard.h"
#include "render/RenderEngine.h"

namespace Scene {

HUDButton::HUDButton(Render::RenderEngine* engine_, HUDControl* parent_, const Vector2D& position_,
                     const Vector2D& buttonSize_, uint32_t buttonFlags_, const String& title_)
    : HUDControl(engine_, parent_), buttonSize(buttonSize_), buttonFlags(buttonFlags_), title(title_) {
    position = position_;
}

HUDButton::~HUDButton() { HUDPressGuard::destroyed(this); }

HUDButton* HUDControl::addButton(const Vector2D& relPos, const Vector2D& extent, uint32_t buttonFlags,
                                 const String& buttonTitle) {
    // The stored position is absolute; the parent's position is added once, here.
    return adopt(new HUDButton(engine, this, position + relPos, extent, buttonFlags, buttonTitle));
}

void HUDButton::draw(float opacity) {
    if (!visible) return;
    if (engine) {
        const Vector2D bottomRight = position + buttonSize;
        const Color32 none(0);
        const Vector2D uv0(0, 0), uv1(1, 1);
        // The outline and the fill are separate rectangles with the same corners, each passing a
        // zero colour for the part it leaves out.
        if (buttonFlags & 1)
            engine->drawRect(position, bottomRight, none, Color32(active ? activeBorderColor : borderColor), nullptr,
                             uv0, uv1);
        engine->drawRect(position, bottomRight, Color32(active ? activeBackgroundColor : backgroundColor), none,
                         nullptr, uv0, uv1);
        engine->drawText({position.x + 5, position.y}, bottomRight, title, 14,
                         Color32(active ? activeFontColor : fontColor), -1);
    }
    // Children come last and so lie over the button; they are drawn even when the button has no
    // engine.
    HUDControl::draw(opacity);
}

bool HUDButton::onMouseDown(const ScreenPoint& pos, uint16_t button, bool shift, bool ctrl, uint8_t reserved) {
    if (!visible) return false;
    if (HUDControl::onMouseDown(pos, button, shift, ctrl, reserved)) return true;
    if (!contains(position, buttonSize, pos)) return false;
    HUDPressGuard guard(this);
    clickCallback(id);
    // No member may be used after the callback unless the guard is alive. The press counts as
    // taken either way.
    if (guard.alive()) setFocus();
    return true;
}

void HUDButton::clearCallbacks() {
    clickCallback.clear();
    HUDControl::clearCallbacks();
}

}  // namespace Scene
