/*
 * Draws a line of text over an optional background and border, and turns a press inside its
 * rectangle into a clickCallback carrying the label's id. Children are offered the press first,
 * and a hidden label takes none. The destructor reports to HUDPressGuard, which is how a press
 * still in progress learns that its own callback deleted the label.
 */
#include "hud/HUDLabel.h"

#include "foundation/Color32.h"
#include "hud/HUDPressGuard.h"
#include "render/RenderEngine.h"

namespace Scene {

HUDLabel::HUDLabel(Render::RenderEngine* engine_, HUDControl* parent_, const Vector2D& position_,
                   const Vector2D& size_, const String& text_)
    : HUDControl(engine_, parent_), text(text_) {
    position = position_;
    size = size_;
}

HUDLabel::~HUDLabel() { HUDPressGuard::destroyed(this); }

HUDLabel* HUDControl::addLabel(const Vector2D& relPos, const Vector2D& extent, const String& labelText) {
    // Widgets store absolute positions, so the parent's corner is added here: parent (10, 20) and
    // relPos (2, 3) give (12, 23).
    return adopt(new HUDLabel(engine, this, position + relPos, extent, labelText));
}

void HUDLabel::draw(float opacity) {
    // At opacity 0 the children are skipped too.
    if (!visible || opacity == 0.0f) return;
    if (engine) {
        const Vector2D bottomRight = position + size;
        const Color32 none(0);
        const Vector2D uv0(0, 0), uv1(1, 1);
        if (backgroundColor != 0)
            engine->drawRect(position, bottomRight, Color32(backgroundColor, opacity), none, nullptr, uv0, uv1);
        if (borderColor != 0)
            engine->drawRect(position, bottomRight, none, Color32(borderColor, opacity), nullptr, uv0, uv1);
        engine->drawText(position, bottomRight, text, 14, Color32(fontColor, opacity), -1);
    }
    HUDControl::draw(opacity);
}

bool HUDLabel::onMouseDown(const ScreenPoint& pos, uint16_t button, bool shift, bool ctrl, uint8_t reserved) {
    if (!visible) return false;
    if (HUDControl::onMouseDown(pos, button, shift, ctrl, reserved)) return true;
    if (!contains(position, size, pos)) return false;
    HUDPressGuard guard(this);
    clickCallback(id);
    // The callback may have deleted this label, and setFocus would then run on a dead object.
    if (guard.alive()) setFocus();
    return true;
}

void HUDLabel::clearCallbacks() {
    clickCallback.clear();
    HUDControl::clearCallbacks();
}

}  // namespace Scene
