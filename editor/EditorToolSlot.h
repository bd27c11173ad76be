#pragma once
// The editor's one active tool and its lifecycle: a new tool replaces (and
// deletes) the old one; a tool that has set `done` is deleted at the start of
// the next update instead of being updated, but until then still gets
// overlay, control and mouse calls.
#include <cstdint>

#include "editor/EditorFeature.h"

class EditorToolSlot {
public:
    EditorToolSlot() = default;
    EditorToolSlot(const EditorToolSlot&) = delete;
    EditorToolSlot& operator=(const EditorToolSlot&) = delete;
    ~EditorToolSlot() { replace(nullptr); }

    EditorFeature* tool() const { return active; }
    // Deletes the current tool, then takes ownership of the new one (may be null).
    void replace(EditorFeature* tool);

    void update(float dt);
    void drawOverlay();
    void onControl(int id, bool pressed);
    // The mouse handlers never take the event: they always give false.
    bool onMouseDown(const ScreenPoint& position, uint16_t button, bool shift, bool ctrl, uint8_t extra);
    bool onMouseMove(const ScreenPoint& position, const ScreenPoint& delta, uint16_t buttonMask, bool shift,
                     bool ctrl, uint8_t extra);
    bool onMouseUp(const ScreenPoint& position, const ScreenPoint& drag, uint16_t button, bool shift, bool ctrl,
                   uint8_t extra);

private:
    EditorFeature* active = nullptr;
};
