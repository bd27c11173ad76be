#pragma once
// A push button. It keeps its own size and flags (bit 0: outline); the base
// size and flags play no part. The active flag selects the second colour of
// each pair, to show a selected tool or mode.
#include "hud/HUDControl.h"

namespace Scene {

class HUDButton : public HUDControl {
public:
    Vector2D buttonSize;  // drawn and hit rectangle: position to position + buttonSize
    uint32_t buttonFlags;
    String title;
    bool active = false;
    uint32_t borderColor = 0xff000000;
    uint32_t activeBorderColor = 0xff000000;
    uint32_t backgroundColor = 0xddcccccc;
    uint32_t activeBackgroundColor = 0xdd445566;
    uint32_t fontColor = 0xff000000;
    uint32_t activeFontColor = 0xffffffff;
    HUDCallback clickCallback;

    HUDButton(Render::RenderEngine* engine, HUDControl* parent, const Vector2D& position, const Vector2D& buttonSize,
              uint32_t buttonFlags, const String& title);
    ~HUDButton() override;

    template <class R>
    void setCallback(R* receiver, void (R::*function)(int32_t)) {
        clickCallback.set(receiver, function);
    }

    void draw(float opacity) override;
    bool onMouseDown(const ScreenPoint& pos, uint16_t button, bool shift, bool ctrl, uint8_t reserved) override;
    void clearCallbacks() override;
};

}  // namespace Scene
