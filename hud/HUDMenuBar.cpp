/*
 * Keeps a row of titles with one drop-down menu under each, and fades the bar with the pointer.
 * Pressing a title reaches onTitleClicked, which toggles its menu; choosing an item reaches
 * onMenuItem, which closes the menus and calls the handler. The flag menuOpen ties the parts
 * together: it keeps the bar visible in update and tells onMouseDown whether a press elsewhere has
 * something to close.
 */
#include "hud/HUDMenuBar.h"

#include <algorithm>

#include "foundation/Color32.h"
#include "hud/HUDLabel.h"
#include "hud/HUDMenu.h"
#include "hud/HUDPressGuard.h"
#include "render/RenderEngine.h"

HUDMenuItem* HUDMenuBarEntry::addItem(int32_t id, const String& title) {
    return menu ? menu->addItem(id, title) : nullptr;
}

namespace Scene {

HUDMenuBar::HUDMenuBar(Render::RenderEngine* engine_, HUDControl* parent_, const Vector2D& position_,
                       const Vector2D& size_)
    : HUDControl(engine_, parent_) {
    position = position_;
    size = size_;
}

HUDMenuBar::~HUDMenuBar() {
    HUDPressGuard::destroyed(this);
    for (HUDMenuBarEntry* entry : entries) delete entry;  // titles and menus go with the children
}

HUDMenuBar* HUDControl::addMenuBar() {
    const float width = engine ? float(engine->settings.width) : 0.0f;
    return adopt(new HUDMenuBar(engine, this, position, Vector2D(width, 20)));
}

HUDMenuBarEntry* HUDMenuBar::addMenu(const String& titleText) {
    const int32_t index = int32_t(entries.size());
    // Absolute, because the constructors below are called directly instead of through addLabel.
    // The third title (index 2) starts at position.x + 172, and a width of 81 leaves a gap of 4
    // before the next.
    const float left = position.x + 85 * float(index) + 2;
    HUDLabel* title = new HUDLabel(engine, this, {left, position.y + 2}, {81, 16}, titleText);
    title->fontColor = fontColor;
    // The id is the title's place in entries, which onTitleClicked compares with its loop index;
    // reordering entries would break the match.
    title->id = index;
    title->setClickCallback(this, &HUDMenuBar::onTitleClicked);
    HUDMenu* menu = new HUDMenu(engine, this, {left, position.y + 20});
    menu->visible = false;
    menu->setCallback(this, &HUDMenuBar::onMenuItem);
    adopt(title);
    adopt(menu);
    HUDMenuBarEntry* entry = new HUDMenuBarEntry;
    entry->title = title;
    entry->menu = menu;
    entries.push_back(entry);
    return entry;
}

void HUDMenuBar::onTitleClicked(int32_t index) {
    for (size_t j = 0; j < entries.size(); ++j) {
        HUDMenu* menu = entries[j]->menu;
        if (!menu) continue;
        if (int32_t(j) == index) {
            // Pressing the title of an open menu closes it, and the others are hidden, so one menu
            // at most stays open.
            menu->visible = !menu->visible;
            menuOpen = menu->visible;
        } else {
            menu->visible = false;
        }
    }
}

void HUDMenuBar::closeMenus() {
    menuOpen = false;
    for (HUDMenuBarEntry* entry : entries)
        if (entry->menu) entry->menu->visible = false;
}

void HUDMenuBar::onMenuItem(int32_t itemId) {
    // Closing comes first so that no member of the bar is used after the handler returns.
    closeMenus();
    handler(itemId);
}

void HUDMenuBar::update(float dt) {
    if (!pointerBelow || menuOpen) {
        // The fade moves by 4 per unit of dt, a full change in 0.25, and is held between 0 and 1:
        // from 0.9 a dt of 0.1 gives 1, not 1.3.
        if (visibility < 1.0f) visibility = std::min(1.0f, visibility + 4 * dt);
    } else {
        if (visibility > 0.0f) visibility = std::max(0.0f, visibility - 4 * dt);
    }
    HUDControl::update(dt);
}

void HUDMenuBar::draw(float) {
    if (!visible) return;
    if (engine)
        engine->drawRect(position, position + size, Color32(backgroundColor, visibility), Color32(0), nullptr, {0, 0},
                         {1, 1});
    // The opacity passed in is ignored; the bar's own fade applies to it and its children.
    HUDControl::draw(visibility);
}

bool HUDMenuBar::onMouseDown(const ScreenPoint& pos, uint16_t button, bool shift, bool ctrl, uint8_t reserved) {
    if (!visible) return false;
    if (HUDControl::onMouseDown(pos, button, shift, ctrl, reserved)) return true;
    // A press no child took closes the open menu but is still reported as unhandled, so the caller
    // can offer it elsewhere.
    if (menuOpen) closeMenus();
    return false;
}

void HUDMenuBar::onMouseMove(const ScreenPoint& pos, const ScreenPoint& delta, uint16_t buttonMask, bool shift,
                             bool ctrl, uint8_t reserved) {
    if (!visible) return;
    HUDControl::onMouseMove(pos, delta, buttonMask, shift, ctrl, reserved);
    pointerBelow = float(pos.y) > size.y;
}

void HUDMenuBar::clearCallbacks() {
    handler.clear();
    HUDControl::clearCallbacks();
}

}  // namespace Scene
