/*
 * Lets the user read, set or clear the wire height at a track end and step the third-rail side by
 * clicking markers on the map. The window's buttons hold the whole mode state in their active
 * flags, so no copy of it is kept here. Button callbacks go through selectMode; a mouse press
 * picks the markers under the pointer and hands them to applyClick, which acts on the flag that is
 * set. Controls are looked up by name, and when one is missing the step does nothing.
 */
#include "editor/WireEditor.h"

#include <cmath>
#include <cstdlib>

#include "editor/Editor.h"
#include "foundation/String.h"
#include "hud/HUDButton.h"
#include "hud/HUDFrame.h"
#include "hud/HUDText.h"
#include "scene/World.h"
#include "track/Track.h"

namespace {

// The order is the mode index used by selectMode and applyClick: 0 get, 1 apply, 2 remove, 3 third
// rail.
const char* const buttonNames[4] = {"editwire_get", "editwire_apply", "editwire_remove", "editwire_toggletr"};

}  // namespace

Scene::World* WireEditor::world() const { return editor ? editor->getWorld() : nullptr; }

WireEditor::WireEditor(Editor* editor, Scene::HUDControl* hudRoot, int mode)
    : EditorFeature(editor, hudRoot), mode(mode) {
    if (!hudRoot) return;
    Scene::HUDFrame* frame;
    Scene::HUDText* height;
    Scene::HUDButton* modes[4];
    try {
        // All lookups come before the first change, so a layout that lacks a control leaves the
        // window untouched.
        frame = hudRoot->getControl<Scene::HUDFrame>("editwire");
        height = hudRoot->getControl<Scene::HUDText>("editwire_height");
        for (int i = 0; i < 4; ++i) modes[i] = hudRoot->getControl<Scene::HUDButton>(buttonNames[i]);
    } catch (int) {
        return;  // no window: the tool waits to be replaced
    }
    height->value = String();
    height->setFocus();
    frame->visible = true;
    frame->setCloseCallback(this, &WireEditor::onWindowClosed);
    modes[0]->setCallback(this, &WireEditor::onGet);
    modes[1]->setCallback(this, &WireEditor::onApply);
    modes[2]->setCallback(this, &WireEditor::onRemove);
    modes[3]->setCallback(this, &WireEditor::onToggleThirdRail);
    for (Scene::HUDButton* b : modes) b->active = false;
}

WireEditor::~WireEditor() {
    if (!hudRoot) return;
    // Hidden and without callbacks: the window must not call a deleted tool.
    if (auto* frame = dynamic_cast<Scene::HUDFrame*>(hudRoot->findByName("editwire"))) frame->close();
}

bool WireEditor::buttons(Scene::HUDButton* out[4]) const {
    if (!hudRoot) return false;
    for (int i = 0; i < 4; ++i) {
        out[i] = dynamic_cast<Scene::HUDButton*>(hudRoot->findByName(buttonNames[i]));
        if (!out[i]) return false;
    }
    return true;
}

void WireEditor::selectMode(int index) {
    Scene::HUDButton* modes[4];
    if (!buttons(modes)) return;
    for (int i = 0; i < 4; ++i)
        if (i != index) modes[i]->active = false;
    // Pressing the button of the active mode switches it off, which leaves no mode at all; clicks
    // on markers then do nothing.
    modes[index]->active = !modes[index]->active;
}

void WireEditor::onWindowClosed(int32_t) { done = true; }
void WireEditor::onGet(int32_t) { selectMode(0); }
void WireEditor::onApply(int32_t) { selectMode(1); }
void WireEditor::onRemove(int32_t) { selectMode(2); }
void WireEditor::onToggleThirdRail(int32_t) { selectMode(3); }

void WireEditor::onMouseDown(const ScreenPoint&, uint16_t button, bool, bool, uint8_t) {
    if (button != 1) return;
    Scene::World* w = world();
    if (!w) return;
    Scene::Track* wireTrack = nullptr;
    uint8_t end = 0;
    if (!w->pickWireMarker(&wireTrack, &end)) wireTrack = nullptr;
    Scene::Track* railTrack = nullptr;
    if (!w->pickThirdRailMarker(&railTrack)) railTrack = nullptr;
    applyClick(wireTrack, end, railTrack);
}

void WireEditor::applyClick(Scene::Track* wireTrack, uint8_t wireEnd, Scene::Track* railTrack) {
    Scene::HUDButton* modes[4];
    Scene::HUDText* height = hudRoot ? dynamic_cast<Scene::HUDText*>(hudRoot->findByName("editwire_height")) : nullptr;
    if (!height || !buttons(modes)) return;

    // Marks the map as edited only when the height differs from the old one. Call it only when
    // wireTrack isn't null.
    auto setHeight = [&](float h) {
        const float old = wireEnd == 0 ? wireTrack->start.wireHeight : wireTrack->end.wireHeight;
        if (old != h) markEdited();
        if (wireEnd == 0) wireTrack->setStartWireHeight(h);
        else wireTrack->setEndWireHeight(h);
    };
    if (modes[0]->active && wireTrack)
        height->value = String::format("%.2f", wireTrack->wireHeight(wireEnd ? 1.0f : 0.0f, true));
    if (modes[1]->active && wireTrack) {
        // "nan", "inf" and overflowing numbers would end up in the map file
        const float h = float(std::strtod(height->value.c_str(), nullptr));
        // An empty field or text that isn't a number parses as 0, which has the same effect as the
        // remove mode.
        setHeight(std::isfinite(h) ? h : 0.0f);
    }
    if (modes[2]->active && wireTrack) setHeight(0.0f);
    if (modes[3]->active && railTrack) {
        // The side steps 0, 1, 2 and back to 0; a value outside that range also goes to 0.
        railTrack->thirdRailSide = railTrack->thirdRailSide == 0 ? 1 : railTrack->thirdRailSide == 1 ? 2 : 0;
        markEdited();
    }
}
