#pragma once
// Base of the route editor's tools. The editor holds at most one tool, hands
// it its share of updates, overlay draws, named controls and mouse events,
// and deletes it once the tool has set `done` (or when another tool replaces
// it). Concrete tools also derive from Scene::HUDListener for the callbacks
// of their frames, which they find under the HUD root they are given.
#include <cstdint>

#include "foundation/ScreenPoint.h"

class Editor;
namespace Scene {
class HUDControl;
}

class EditorFeature {
public:
    bool done = false;                  // set by the tool when it has finished
    Editor* editor;                     // not owned
    Scene::HUDControl* hudRoot;         // the editor's HUD root; not owned

    EditorFeature(Editor* editor, Scene::HUDControl* hudRoot) : editor(editor), hudRoot(hudRoot) {}
    EditorFeature(const EditorFeature&) = delete;
    EditorFeature& operator=(const EditorFeature&) = delete;
    // A tool deleted without having finished leaves the world and the HUD in
    // order (frames hidden, previews removed).
    virtual ~EditorFeature() {}

    virtual void update(float dt) {}
    virtual void drawOverlay() {}
    // A named control of the editor's input control (EditorControlId).
    virtual void onControl(int id, bool pressed) {}
    // Buttons: 1 left, 2 middle, 4 right, 8 wheel forward, 16 wheel back;
    // the move handler gets the held buttons as a mask of those bits.
    virtual void onMouseDown(const ScreenPoint& position, uint16_t button, bool shift, bool ctrl, uint8_t extra) {}
    virtual void onMouseMove(const ScreenPoint& position, const ScreenPoint& delta, uint16_t buttonMask, bool shift,
                             bool ctrl, uint8_t extra) {}
    virtual void onMouseUp(const ScreenPoint& position, const ScreenPoint& drag, uint16_t button, bool shift,
                           bool ctrl, uint8_t extra) {}
    // The map is about to be written: what the tool only shows in the world
    // (a preview) goes, so that it is not saved; the tool may show it again
    // in its next update.
    virtual void beforeSave() {}

protected:
    // Every change a tool makes to the map calls this, so that the editor
    // asks before the change is dropped (Editor::markEdited).
    void markEdited();
};
