#pragma once
// A line of text, optionally on a background and in a border, that can
// report clicks. Colours of 0 are not drawn; all alphas follow the opacity.
#include "hud/HUDControl.h"

namespace Scene {

class HUDLabel : public HUDControl {
public:
    String text;
    uint32_t borderColor = 0;      // none
    uint32_t backgroundColor = 0;  // none
    uint32_t fontColor = 0xff000000;
    HUDCallback clickCallback;

    HUDLabel(Render::RenderEngine* engine, HUDControl* parent, const Vector2D& position, const Vector2D& size,
             const String& text);
    ~HUDLabel() override;

    template <class R>
    void setClickCallback(R* receiver, void (R::*function)(int32_t)) {
        clickCallback.set(receiver, function);
    }

    void draw(float opacity) override;
    bool onMouseDown(const ScreenPoint& pos, uint16_t button, bool shift, bool ctrl, uint8_t reserved) override;
    void clearCallbacks() override;
};

}  // namespace Scene
