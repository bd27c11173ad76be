/*
 * Stacks clickable labels into a drop-down column and passes the chosen label's id on. A press
 * goes through the base class to the label, whose click callback is onItemClicked, which calls the
 * menu's own callback. The menu owns the records in items, while the labels they point to belong
 * to its children.
 */
#include "hud/HUDMenu.h"

#include "foundation/Color32.h"
#include "hud/HUDLabel.h"
#include "hud/HUDPressGuard.h"
#include "render/RenderEngine.h"

namespace Scene {

HUDMenu::HUDMenu(Render::RenderEngine* engine_, HUDControl* parent_, const Vector2D& position_)
    : HUDControl(engine_, parent_) {
    position = position_;
    size = Vector2D(100, 0);
}

HUDMenu::~HUDMenu() {
    HUDPressGuard::destroyed(this);
    for (HUDMenuItem* record : items) delete record;  // the labels go with the children
}

HUDMenuItem* HUDMenu::addItem(int32_t itemId, const String& title) {
    const float n = float(items.size());
    HUDLabel* label = addLabel({2, 2 + 20 * n}, {76, 16}, title);
    label->id = itemId;
    label->setClickCallback(this, &HUDMenu::onItemClicked);
    // The height follows the item count, so the background drawn covers the new row: the third
    // item (n = 2) sits at y 42 and the menu becomes 60 high.
    size.y = 20 * (n + 1);
    HUDMenuItem* record = new HUDMenuItem;
    record->id = itemId;
    record->label = label;
    items.push_back(record);
    return record;
}

void HUDMenu::onItemClicked(int32_t itemId) { callback(itemId); }

void HUDMenu::draw(float opacity) {
    if (!visible) return;
    if (engine)
        engine->drawRect(position, position + size, Color32(backgroundColor, opacity), Color32(0), nullptr, {0, 0},
                         {1, 1});
    HUDControl::draw(opacity);
}

bool HUDMenu::onMouseDown(const ScreenPoint& pos, uint16_t button, bool shift, bool ctrl, uint8_t reserved) {
    // A closed menu must not let its labels take presses.
    if (!visible) return false;
    return HUDControl::onMouseDown(pos, button, shift, ctrl, reserved);
}

void HUDMenu::clearCallbacks() {
    callback.clear();
    HUDControl::clearCallbacks();
}

}  // namespace Scene
