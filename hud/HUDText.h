#pragma once
// A one-line text entry. It takes the keyboard focus when clicked, shows a
// blinking bar while focused, edits its value from typed characters and has
// three looks: normal, focused and marked (set by the owner). It keeps its own
// size and flags (bit 0: outline); the base size and flags play no part.
#include "hud/HUDControl.h"

namespace Scene {

class HUDText : public HUDControl {
public:
    Vector2D fieldSize;  // drawn and hit rectangle: position to position + fieldSize
    uint32_t fieldFlags;
    String value;  // never holds the blinking bar
    bool marked = false;
    uint32_t backgroundColor = 0xddffffff;
    uint32_t focusedBackgroundColor = 0xdddddddd;
    uint32_t markedBackgroundColor = 0xdddd0000;
    uint32_t borderColor = 0xff000000;
    uint32_t focusedBorderColor = 0xff000000;
    uint32_t markedBorderColor = 0xffffffff;
    uint32_t fontColor = 0xff000000;
    uint32_t focusedFontColor = 0xff000000;
    uint32_t markedFontColor = 0xff000000;
    HUDCallback clickCallback;
    HUDCallback changeCallback;  // after every character

    // Seconds of the clock the bar blinks with (the program clock; replaceable in tests).
    static double (*clock)();

    HUDText(Render::RenderEngine* engine, HUDControl* parent, const Vector2D& position, const Vector2D& fieldSize,
            uint32_t fieldFlags, const String& value);
    ~HUDText() override;

    template <class R>
    void setClickCallback(R* receiver, void (R::*function)(int32_t)) {
        clickCallback.set(receiver, function);
    }
    template <class R>
    void setChangeCallback(R* receiver, void (R::*function)(int32_t)) {
        changeCallback.set(receiver, function);
    }

    void draw(float opacity) override;
    bool onMouseDown(const ScreenPoint& pos, uint16_t button, bool shift, bool ctrl, uint8_t reserved) override;
    // Backspace removes the last character, space to '}' are appended, other
    // bytes are ignored; the change callback runs either way.
    bool onChar(char c) override;
    void clearCallbacks() override;
};

}  // namespace Scene
