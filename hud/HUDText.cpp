/*
 * Draws a text entry and turns mouse presses and typed characters into focus, edits and callbacks.
 * A press that no child consumes runs the click callback and then takes the focus, which makes
 * draw() use the focused colours and blink a bar after the value. onChar() edits the value and
 * reports through the change callback. Both callbacks may destroy the widget, so members are not
 * touched after them unless a HUDPressGuard still reports it alive.
 */
#include "hud/HUDText.h"

#include <cmath>

#include "foundation/Clock.h"
#include "foundation/Color32.h"
#include "hud/HUDPressGuard.h"
#include "render/RenderEngine.h"

namespace Scene {

double (*HUDText::clock)() = getTime;

HUDText::HUDText(Render::RenderEngine* engine_, HUDControl* parent_, const Vector2D& position_,
                 const Vector2D& fieldSize_, uint32_t fieldFlags_, const String& value_)
    : HUDControl(engine_, parent_), fieldSize(fieldSize_), fieldFlags(fieldFlags_), value(value_) {
    position = position_;
}

HUDText::~HUDText() { HUDPressGuard::destroyed(this); }

HUDText* HUDControl::addText(const Vector2D& relPos, const Vector2D& extent, uint32_t textFlags,
                             const String& textValue) {
    // Positions are stored absolute: the parent's own position is added once here, so moving the
    // parent later does not by itself change this sum.
    return adopt(new HUDText(engine, this, position + relPos, extent, textFlags, textValue));
}

void HUDText::draw(float opacity) {
    if (!visible || opacity == 0.0f) return;
    if (engine) {
        const bool hasFocus = focused() == this;
        uint32_t background = backgroundColor, border = borderColor, font = fontColor;
        // Marked wins over focused: a marked field with the focus keeps the marked colours but
        // still shows the bar.
        if (marked) {
            background = markedBackgroundColor;
            border = markedBorderColor;
            font = markedFontColor;
        } else if (hasFocus) {
            background = focusedBackgroundColor;
            border = focusedBorderColor;
            font = focusedFontColor;
        }
        const Vector2D bottomRight = position + fieldSize;
        const Color32 none(0);
        const Vector2D uv0(0, 0), uv1(1, 1);
        if (fieldFlags & 1) engine->drawRect(position, bottomRight, none, Color32(border, opacity), nullptr, uv0, uv1);
        engine->drawRect(position, bottomRight, Color32(background), none, nullptr, uv0, uv1);
        bool bar = false;
        if (hasFocus) {
            // Counts half seconds and shows the bar in the odd ones: at 3.2 s floor(6.4) is 6, no
            // bar; at 3.7 s it is 7, bar.
            const double halfSeconds = std::floor(2.0 * clock());
            bar = std::fmod(halfSeconds, 2.0) != 0.0;
        }
        engine->drawText({position.x + 5, position.y}, bottomRight, bar ? value + "|" : value, 14,
                         Color32(font, opacity), -1);
    }
    HUDControl::draw(opacity);
}

bool HUDText::onMouseDown(const ScreenPoint& pos, uint16_t button, bool shift, bool ctrl, uint8_t reserved) {
    if (!visible) return false;
    if (HUDControl::onMouseDown(pos, button, shift, ctrl, reserved)) return true;
    if (!contains(position, fieldSize, pos)) return false;
    HUDPressGuard guard(this);
    clickCallback(id);
    if (guard.alive()) setFocus();
    return true;
}

bool HUDText::onChar(char c) {
    if (!visible) return false;
    const unsigned char byte = static_cast<unsigned char>(c);
    if (byte == 8) {
        // The check keeps length - 1 from being taken on an empty value.
        if (!value.empty()) value = value.substr(0, value.length - 1);
    } else if (byte >= 32 && byte <= 125) {
        value += c;
    }
    changeCallback(id);
    return true;
}

void HUDText::clearCallbacks() {
    clickCallback.clear();
    changeCallback.clear();
    HUDControl::clearCallbacks();
}

}  // namespace Scene
