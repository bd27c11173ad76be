/*
 * Holds at most one tool and passes frame updates, overlay drawing, controls and mouse events on
 * to it; an empty slot ignores them. A tool ends by setting its done flag, which update turns into
 * a deletion, so no tool has to be deleted from inside one of its own handlers.
 */
#include "editor/EditorToolSlot.h"

// The new tool must not be the one already held, because that one is deleted before the new
// pointer is stored.
void EditorToolSlot::replace(EditorFeature* tool) {
    EditorFeature* old = active;
    active = nullptr;  // a destructor that looks back at the slot sees no tool
    delete old;
    active = tool;
}

void EditorToolSlot::update(float dt) {
    if (!active) return;
    if (active->done) {
        replace(nullptr);
        return;
    }
    active->update(dt);
}

void EditorToolSlot::drawOverlay() {
    if (active) active->drawOverlay();
}

void EditorToolSlot::onControl(int id, bool pressed) {
    if (active) active->onControl(id, pressed);
}

bool EditorToolSlot::onMouseDown(const ScreenPoint& position, uint16_t button, bool shift, bool ctrl,
                                 uint8_t extra) {
    if (active) active->onMouseDown(position, button, shift, ctrl, extra);
    return false;
}

bool EditorToolSlot::onMouseMove(const ScreenPoint& position, const ScreenPoint& delta, uint16_t buttonMask,
                                 bool shift, bool ctrl, uint8_t extra) {
    if (active) active->onMouseMove(position, delta, buttonMask, shift, ctrl, extra);
    return false;
}

bool EditorToolSlot::onMouseUp(const ScreenPoint& position, const ScreenPoint& drag, uint16_t button, bool shift,
                               bool ctrl, uint8_t extra) {
    if (active) active->onMouseUp(position, drag, button, shift, ctrl, extra);
    return false;
}
