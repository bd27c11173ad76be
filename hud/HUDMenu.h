#pragma once
// A drop-down menu: a column of item labels, 100 wide and 20 pixels per item,
// reporting the id of the chosen item.
#include <vector>
#include "hud/HUDControl.h"

namespace Scene {
class HUDLabel;
}

struct HUDMenuItem {
    int32_t id = 0;
    Scene::HUDLabel* label = nullptr;  // a child of the menu
};

namespace Scene {

class HUDMenu : public HUDControl, public HUDListener {
public:
    uint32_t backgroundColor = 0xd0cccccc;
    std::vector<HUDMenuItem*> items;  // owned records
    HUDCallback callback;             // (item id)

    HUDMenu(Render::RenderEngine* engine, HUDControl* parent, const Vector2D& position);
    ~HUDMenu() override;

    // A label at (2, 2 + 20 n) in the menu, 76 x 16; the menu grows to 20 (n + 1).
    HUDMenuItem* addItem(int32_t id, const String& title);
    void onItemClicked(int32_t id);
    template <class R>
    void setCallback(R* receiver, void (R::*function)(int32_t)) {
        callback.set(receiver, function);
    }

    void draw(float opacity) override;
    // Only the items take presses; the body between them does not.
    bool onMouseDown(const ScreenPoint& pos, uint16_t button, bool shift, bool ctrl, uint8_t reserved) override;
    void clearCallbacks() override;
};

}  // namespace Scene
