#pragma once
// A window: a filled rectangle with an optional title bar that carries a
// close box and drags the frame. Flags: bit 0 outline, bit 16 title bar.
#include "hud/HUDControl.h"

namespace Scene {

class HUDFrame : public HUDControl {
public:
    enum : uint32_t { Outline = 0x1, TitleBar = 0x10000 };

    String title;
    uint32_t borderColor = 0xff000000;      // outline, line under the title bar
    uint32_t backgroundColor = 0xddccddee;  // body
    uint32_t titleColor = 0xdd1177dd;       // title bar
    uint32_t fontColor = 0xff000000;        // title text and close box
    HUDCallback clickCallback;              // a press anywhere but the close box
    HUDCallback closeCallback;              // a press in the close box

    HUDFrame(Render::RenderEngine* engine, HUDControl* parent, const Vector2D& position, const Vector2D& size,
             uint32_t flags, const String& title);
    ~HUDFrame() override;

    template <class R>
    void setClickCallback(R* receiver, void (R::*function)(int32_t)) {
        clickCallback.set(receiver, function);
    }
    template <class R>
    void setCloseCallback(R* receiver, void (R::*function)(int32_t)) {
        closeCallback.set(receiver, function);
    }

    void draw(float opacity) override;
    bool onMouseDown(const ScreenPoint& pos, uint16_t button, bool shift, bool ctrl, uint8_t reserved) override;
    void onMouseMove(const ScreenPoint& pos, const ScreenPoint& delta, uint16_t buttonMask, bool shift, bool ctrl,
                     uint8_t reserved) override;
    void clearCallbacks() override;
};

}  // namespace Scene
