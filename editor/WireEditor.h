#pragma once
// The route editor's tool for the traction supply of track pieces: it reads,
// sets and removes the overhead wire height at a clicked end marker and steps
// the third-rail side of a clicked piece. The mode is the one of the four
// buttons of the window "editwire" whose focus flag is set (or none).
#include <cstdint>

#include "editor/EditorFeature.h"
#include "hud/HUDListener.h"

namespace Scene {
class HUDButton;
class HUDText;
class Track;
class World;
}

class WireEditor : public EditorFeature, public Scene::HUDListener {
public:
    int mode;

    WireEditor(Editor* editor, Scene::HUDControl* hudRoot, int mode);
    ~WireEditor() override;

    void onMouseDown(const ScreenPoint& position, uint16_t button, bool shift, bool ctrl, uint8_t extra) override;

    void onWindowClosed(int32_t id);
    void onGet(int32_t id);
    void onApply(int32_t id);
    void onRemove(int32_t id);
    void onToggleThirdRail(int32_t id);

    // The steps of a left press, given what the pointer is over: the wire
    // marker (track and end 0 start / 1 end, track null for none) and the
    // third-rail marker (null for none).
    void applyClick(Scene::Track* wireTrack, uint8_t wireEnd, Scene::Track* railTrack);

private:
    Scene::World* world() const;
    // The four mode buttons: get, apply, remove, third rail; false when one
    // is missing.
    bool buttons(Scene::HUDButton* out[4]) const;
    void selectMode(int index);
};
