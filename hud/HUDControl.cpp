/*
 * Carries the widget tree: ownership, the focus, and the passing of updates, drawing, input and
 * searches from a control to its children. A mouse press stops at the first child that takes it,
 * while mouse moves go to each child. The controls share one focus pointer, which the destructor
 * clears so that it cannot dangle.
 */
#include "hud/HUDControl.h"

#include <algorithm>

namespace Scene {

HUDControl* HUDControl::focusedControl = nullptr;

HUDControl::HUDControl(Render::RenderEngine* engine_, HUDControl* parent_) : engine(engine_), parent(parent_) {}

HUDControl::~HUDControl() {
    if (focusedControl == this) focusedControl = nullptr;
    // Each child removes itself from children as it goes.
    while (!children.empty()) {
        // Fetched anew each round, since the deletion changes the vector and would invalidate an
        // iterator.
        HUDControl* child = children.front();
        if (child->parent != this) {
            children.erase(children.begin());  // adopted elsewhere; not ours to delete
            continue;
        }
        delete child;
    }
    // A control that no factory inserted is not found in the list, and nothing is erased.
    if (parent) {
        auto it = std::find(parent->children.begin(), parent->children.end(), this);
        if (it != parent->children.end()) parent->children.erase(it);
    }
}

bool HUDControl::setFocus() {
    focusedControl = this;
    return true;
}

void HUDControl::update(float dt) {
    // An index checked against the current size stays usable when an update adds or removes
    // children; an iterator might not.
    for (size_t i = 0; i < children.size(); ++i) children[i]->update(dt);
}

void HUDControl::draw(float opacity) {
    if (!visible) return;
    for (size_t i = 0; i < children.size(); ++i) children[i]->draw(opacity);
}

bool HUDControl::onMouseDown(const ScreenPoint& pos, uint16_t button, bool shift, bool ctrl, uint8_t reserved) {
    for (size_t i = 0; i < children.size(); ++i)
        if (children[i]->onMouseDown(pos, button, shift, ctrl, reserved)) return true;
    return false;
}

void HUDControl::onMouseMove(const ScreenPoint& pos, const ScreenPoint& delta, uint16_t buttonMask, bool shift,
                             bool ctrl, uint8_t reserved) {
    for (size_t i = 0; i < children.size(); ++i) children[i]->onMouseMove(pos, delta, buttonMask, shift, ctrl, reserved);
}

bool HUDControl::onChar(char) { return false; }

void HUDControl::clearCallbacks() {
    for (HUDControl* child : children) child->clearCallbacks();
}

// The control stays in the tree and owned by its parent; nothing is deleted here.
void HUDControl::close() {
    visible = false;
    clearCallbacks();
}

HUDControl* HUDControl::findByName(const String& wanted) {
    if (name == wanted) return this;
    for (HUDControl* child : children)
        if (HUDControl* found = child->findByName(wanted)) return found;
    return nullptr;
}

// Ids start at 0, so a search for 0 stops at the first control whose id was not set.
HUDControl* HUDControl::findById(int32_t wanted) {
    if (id == wanted) return this;
    for (HUDControl* child : children)
        if (HUDControl* found = child->findById(wanted)) return found;
    return nullptr;
}

// Positions are absolute, so the whole subtree must shift: a parent at x 100 and its child at x
// 110, moved by 5, end at 105 and 115.
void HUDControl::move(const Vector2D& delta) {
    position += delta;
    for (HUDControl* child : children) child->move(delta);
}

HUDControl* HUDControl::addControl(const Vector2D& relPos, const Vector2D& extent) {
    HUDControl* child = new HUDControl(engine, this);
    child->position = position + relPos;
    child->size = extent;
    return adopt(child);
}

bool HUDControl::contains(const Vector2D& topLeft, const Vector2D& extent, const ScreenPoint& pos) {
    float x = float(pos.x), y = float(pos.y);
    // Both edges count: left 100 and width 20 accept x from 100 to 120. Where two siblings touch,
    // the one asked first gets the press.
    return topLeft.x <= x && x <= topLeft.x + extent.x && topLeft.y <= y && y <= topLeft.y + extent.y;
}

}  // namespace Scene
