#pragma once
// The menu bar across the top of a screen: a row of titles, each opening a
// drop-down menu; choosing an item closes the menu and hands its id to the
// handler. The bar fades out while the pointer is below it and no menu is open.
#include <vector>
#include "hud/HUDControl.h"

namespace Scene {
class HUDLabel;
class HUDMenu;
}  // namespace Scene

struct HUDMenuItem;

struct HUDMenuBarEntry {
    Scene::HUDLabel* title = nullptr;  // a child of the bar
    Scene::HUDMenu* menu = nullptr;    // a child of the bar
    // An item of the entry's menu; null when the entry has no menu.
    HUDMenuItem* addItem(int32_t id, const String& title);
};

namespace Scene {

class HUDMenuBar : public HUDControl, public HUDListener {
public:
    uint32_t borderColor = 0xff000000;  // not drawn
    uint32_t backgroundColor = 0xd0cccccc;
    uint32_t fontColor = 0xff000000;  // given to each menu title when it is added
    std::vector<HUDMenuBarEntry*> entries;  // owned records
    HUDCallback handler;                    // (item id)
    bool pointerBelow = true;  // the pointer's last y was greater than the bar's height
    float visibility = 1.0f;   // fade, 0 invisible to 1
    bool menuOpen = false;

    HUDMenuBar(Render::RenderEngine* engine, HUDControl* parent, const Vector2D& position, const Vector2D& size);
    ~HUDMenuBar() override;

    // A title 85 pixels right of the previous one with its hidden menu below.
    HUDMenuBarEntry* addMenu(const String& title);
    template <class R>
    void setCallback(R* receiver, void (R::*function)(int32_t)) {
        handler.set(receiver, function);
    }
    // Toggles the menu of entry index and hides the others.
    void onTitleClicked(int32_t index);
    // Closes every menu, then hands id to the handler.
    void onMenuItem(int32_t id);

    void update(float dt) override;
    void draw(float opacity) override;
    bool onMouseDown(const ScreenPoint& pos, uint16_t button, bool shift, bool ctrl, uint8_t reserved) override;
    void onMouseMove(const ScreenPoint& pos, const ScreenPoint& delta, uint16_t buttonMask, bool shift, bool ctrl,
                     uint8_t reserved) override;
    void clearCallbacks() override;

private:
    void closeMenus();
};

}  // namespace Scene
