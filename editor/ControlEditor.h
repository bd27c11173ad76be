#pragma once
// The route editor's tool that attaches traffic-control system files
// ("Control/*.ctr" of a pack) to the map and detaches them. Its window
// "controls" lists the attached files, the packs and the chosen pack's files;
// the controls are looked up by name whenever they are needed.
#include <cstdint>

#include "editor/EditorFeature.h"
#include "foundation/String.h"
#include "hud/HUDListener.h"
#include "scene/World.h"

namespace Scene {
class HUDList;
}

class ControlEditor : public EditorFeature, public Scene::HUDListener {
public:
    int mode;

    ControlEditor(Editor* editor, Scene::HUDControl* hudRoot, int mode);
    ~ControlEditor() override;

    void onWindowClosed(int32_t id);
    void onPackChosen(int32_t listId, int32_t row);
    void onAdd(int32_t id);
    // Removing a file unbinds the links into its system and says how many.
    void onRemove(int32_t id);
    // The line that says so.
    static String unbindingText(const String& file, const Scene::World::ControlUnbinding& unbound);

private:
    Scene::World* world() const;
    template <class T>
    T* find(const char* name) const;
    // One row per attached file ("pack.file", its key), in key order.
    void fillAttached(Scene::HUDList* list);
    // The "*.ctr" files of the pack's "Control" folder.
    void listFiles(Scene::HUDList* files, const String& pack);
};
