/*
 * Draws a window and turns the mouse over it into callbacks, focus and dragging. Presses go to the
 * children first and then to the frame, where the place of the press chooses between the close and
 * the click callback. Moves run the other way: a drag on the title bar is handled by the frame
 * itself, and other moves inside it go on to the children.
 */
#include "hud/HUDFrame.h"

#include "foundation/Color32.h"
#include "hud/HUDPressGuard.h"
#include "render/RenderEngine.h"

namespace Scene {

HUDFrame::HUDFrame(Render::RenderEngine* engine_, HUDControl* parent_, const Vector2D& position_,
                   const Vector2D& size_, uint32_t flags_, const String& title_)
    : HUDControl(engine_, parent_), title(title_) {
    // These members belong to the base class, so the initialiser list cannot set them.
    position = position_;
    size = size_;
    flags = flags_;
}

HUDFrame::~HUDFrame() { HUDPressGuard::destroyed(this); }

HUDFrame* HUDControl::addFrame(const Vector2D& relPos, const Vector2D& extent, uint32_t frameFlags,
                               const String& frameTitle) {
    return adopt(new HUDFrame(engine, this, position + relPos, extent, frameFlags, frameTitle));
}

void HUDFrame::draw(float opacity) {
    if (!visible) return;
    if (engine) {
        const float x = position.x, y = position.y, w = size.x, h = size.y;
        const Color32 none(0);
        const Vector2D uv0(0, 0), uv1(1, 1);
        if (flags & Outline) engine->drawRect({x, y}, {x + w, y + h}, none, Color32(borderColor), nullptr, uv0, uv1);
        // The body starts 2 pixels above the lower edge of the title fill, which is drawn later
        // and covers the overlap: for y = 100, body from 116, title down to 118.
        const float bodyTop = (flags & TitleBar) ? y + 16 : y;
        engine->drawRect({x, bodyTop}, {x + w, y + h}, Color32(backgroundColor), none, nullptr, uv0, uv1);
        if (flags & TitleBar) {
            engine->drawRect({x, y}, {x + w, y + 18}, Color32(titleColor), none, nullptr, uv0, uv1);
            if (flags & Outline) engine->drawLine({x, y + 18}, {x + w, y + 18}, Color32(borderColor), 1.0f);
            engine->drawText({x + 5, y + 1}, {x + w, y + 17}, title, 16, Color32(fontColor), -1);
            const Color32 font(fontColor);
            // The close box is 14 pixels square with its cross inset by 3: for x = 100 and w = 200
            // it spans 284 to 298 and the cross 287 to 295.
            engine->drawRect({x + w - 16, y + 2}, {x + w - 2, y + 16}, none, font, nullptr, uv0, uv1);
            engine->drawLine({x + w - 13, y + 5}, {x + w - 5, y + 13}, font, 1.0f);
            engine->drawLine({x + w - 13, y + 13}, {x + w - 5, y + 5}, font, 1.0f);
        }
    }
    HUDControl::draw(opacity);
}

bool HUDFrame::onMouseDown(const ScreenPoint& pos, uint16_t button, bool shift, bool ctrl, uint8_t reserved) {
    if (!visible) return false;
    if (HUDControl::onMouseDown(pos, button, shift, ctrl, reserved)) return true;
    if (!contains(position, size, pos)) return false;
    // The sensitive corner is larger than the drawn box. With x = 100, y = 50 and width 200 it
    // takes x from 284 to the right edge and y down to 66; contains has already checked the outer
    // edges.
    const bool inCloseBox = (flags & TitleBar) && float(pos.y) <= position.y + 16 && float(pos.x) >= position.x + size.x - 16;
    // Must exist before either callback runs, as both may delete the frame.
    HUDPressGuard guard(this);
    if (inCloseBox)
        closeCallback(id);
    else
        clickCallback(id);
    if (guard.alive()) setFocus();
    return true;
}

void HUDFrame::onMouseMove(const ScreenPoint& pos, const ScreenPoint& delta, uint16_t buttonMask, bool shift,
                           bool ctrl, uint8_t reserved) {
    // Moves outside the rectangle are dropped for the children too.
    if (!visible || !contains(position, size, pos)) return;
    if ((buttonMask & 1) && (flags & TitleBar) && float(pos.y) <= position.y + 16) {
        // Each axis is held on its own: at x = 3 a delta of -5 would reach -2, so dx becomes 0
        // while dy may still apply.
        const float dx = int(pos.x) + int(delta.x) <= 0 ? 0.0f : float(delta.x);
        const float dy = int(pos.y) + int(delta.y) <= 0 ? 0.0f : float(delta.y);
        move(Vector2D(dx, dy));
        // The children have been shifted by move and do not get the event.
        return;
    }
    HUDControl::onMouseMove(pos, delta, buttonMask, shift, ctrl, reserved);
}

void HUDFrame::clearCallbacks() {
    clickCallback.clear();
    closeCallback.clear();
    HUDControl::clearCallbacks();
}

}  // namespace Scene
