/*
 * Attaches traffic-control files to the world and detaches them, driven by a window with three
 * lists and two buttons. The constructor wires the callbacks and fills the lists; choosing a pack
 * refills the file list. Adding and removing go through the World, then mark the map edited and
 * tell the Editor, which may rebuild its panel. Rows of the attached list carry the keys of the
 * world's controlFiles map, which is how a selected row leads back to its file.
 */
#include "editor/ControlEditor.h"

#include <cstdio>
#include <list>
#include <vector>

#include "editor/Editor.h"
#include "foundation/DataFiles.h"
#include "foundation/DirectoryEntry.h"
#include "foundation/FileKey.h"
#include "foundation/PackIndex.h"
#include "foundation/Stream.h"
#include "hud/HUDButton.h"
#include "hud/HUDFrame.h"
#include "hud/HUDList.h"
#include "scene/ControlFile.h"
#include "scene/World.h"

namespace {

// Rejects both a negative index and one past the end, so the unsigned casts in onAdd and onRemove
// get a valid row.
bool hasSelection(Scene::HUDList* list) {
    const int32_t row = list->selectedIndex();
    return row >= 0 && uint32_t(row) < list->size();
}

}  // namespace

template <class T>
T* ControlEditor::find(const char* name) const {
    return Scene::findControl<T>(hudRoot, name);
}

// Null without an editor; the callers test for that before they touch controlFiles.
Scene::World* ControlEditor::world() const { return editor ? editor->getWorld() : nullptr; }

ControlEditor::ControlEditor(Editor* editor, Scene::HUDControl* hudRoot, int mode)
    : EditorFeature(editor, hudRoot), mode(mode) {
    auto* frame = find<Scene::HUDFrame>("controls");
    auto* attached = find<Scene::HUDList>("controls_list");
    auto* packs = find<Scene::HUDList>("controls_packs");
    auto* files = find<Scene::HUDList>("controls_files");
    auto* add = find<Scene::HUDButton>("controls_add");
    auto* del = find<Scene::HUDButton>("controls_del");
    // All six controls or nothing: with one missing, the window is not shown and no callback is
    // set.
    if (!frame || !attached || !packs || !files || !add || !del) return;

    frame->visible = true;
    frame->setCloseCallback(this, &ControlEditor::onWindowClosed);
    packs->setSelectCallback(this, &ControlEditor::onPackChosen);
    add->setCallback(this, &ControlEditor::onAdd);
    del->setCallback(this, &ControlEditor::onRemove);

    fillAttached(attached);

    // Without an editor the name is empty, and it is still used below for the selection and the
    // file list.
    const String mapPack = editor ? editor->packName : String();
    std::vector<String> names;
    listPacks(names);
    packs->clear();
    for (const String& name : names) {
        const int32_t row = packs->addItem(name, 0, 0);
        if (name == mapPack) packs->setSelected(row, true);
    }
    // Lists the map's own pack directly, so the file list is filled before the user has chosen a
    // pack.
    listFiles(files, mapPack);
}

ControlEditor::~ControlEditor() {
    // Hidden and without callbacks: the window must not call a deleted tool.
    if (auto* frame = find<Scene::HUDFrame>("controls")) frame->close();
}

void ControlEditor::fillAttached(Scene::HUDList* list) {
    list->clear();
    Scene::World* w = world();
    if (!w) return;
    // The map key travels as the row's data; onRemove reads it back to find the entry, so the
    // displayed text never has to be parsed.
    for (const auto& entry : w->controlFiles)
        list->addItem(String::format("%s.%s", entry.second->package.c_str(), entry.second->fileName.c_str()),
                      entry.first, 0);
}

// Clears first, so a pack whose folder cannot be listed shows an empty list and not the files of
// the pack chosen before.
void ControlEditor::listFiles(Scene::HUDList* files, const String& pack) {
    files->clear();
    std::list<DirectoryEntry> entries;
    if (!listDataFiles(pack, "Control", entries, "*.ctr")) return;
    for (const DirectoryEntry& entry : entries) files->addItem(entry.name, 0, 0);
}

// Just raises the flag; the tool is not destroyed inside the window's callback.
void ControlEditor::onWindowClosed(int32_t) { done = true; }

void ControlEditor::onPackChosen(int32_t, int32_t row) {
    auto* packs = find<Scene::HUDList>("controls_packs");
    auto* files = find<Scene::HUDList>("controls_files");
    if (!packs || !files || row < 0 || uint32_t(row) >= packs->size()) return;
    listFiles(files, packs->item(uint32_t(row)).text);
}

// Has three outcomes: an unreadable file is reported on the console, a file attached before gets a
// message, and a new one gets a row. Only the last marks the map edited.
void ControlEditor::onAdd(int32_t) {
    auto* attached = find<Scene::HUDList>("controls_list");
    auto* packs = find<Scene::HUDList>("controls_packs");
    auto* files = find<Scene::HUDList>("controls_files");
    Scene::World* w = world();
    if (!attached || !packs || !files || !w || !hasSelection(packs) || !hasSelection(files)) return;
    const String pack = packs->item(uint32_t(packs->selectedIndex())).text;
    const String file = files->item(uint32_t(files->selectedIndex())).text;
    uint32_t key = 0;
    try {
        key = w->addControlFile(pack, file);
    } catch (const StreamError& e) {
        std::printf("Cannot read traffic-control file %s.%s (error %d); it is not attached\n", pack.c_str(),
                    file.c_str(), e.code);
        std::fflush(stdout);
        return;
    }
    if (key == 0) {
        // The world keys its files by pack and file name the way the pack
        // look-up finds them (ASCII case ignored): the file is attached already.
        String text = String::format("%s.%s is already attached", pack.c_str(), file.c_str());
        // The key is computed from the chosen spelling, and the entry found supplies the spelling
        // it was attached under. Choosing "Demo.Main.ctr" when "demo.main.ctr" is attached
        // therefore names both in the message.
        auto held = w->controlFiles.find(hashName(pack + "." + file));
        if (held != w->controlFiles.end())
            text = text + String::format(" as %s.%s", held->second->package.c_str(), held->second->fileName.c_str());
        if (editor)
            editor->showMessage(text);
        else
            std::printf("%s\n", text.c_str());
        return;
    }
    attached->addItem(String::format("%s.%s", pack.c_str(), file.c_str()), key, 0);
    markEdited();
    // Comes after the world has the new file, because the editor fetches its list of controls anew
    // in this call.
    if (editor) editor->controlsChanged();
}

void ControlEditor::onRemove(int32_t) {
    auto* attached = find<Scene::HUDList>("controls_list");
    Scene::World* w = world();
    if (!attached || !w || !hasSelection(attached)) return;
    const uint32_t key = uint32_t(attached->itemData(uint32_t(attached->selectedIndex())));
    auto found = w->controlFiles.find(key);
    if (found != w->controlFiles.end()) {
        // Copies, taken before the removal: the entry they come from belongs to the map that
        // removeControlFile changes, and the message below still needs both names.
        const String pack = found->second->package, file = found->second->fileName;
        const Scene::World::ControlUnbinding unbound = w->removeControlFile(pack, file);
        markEdited();
        if (editor) {
            editor->controlsChanged();
            editor->showMessage(unbindingText(pack + "." + file, unbound));
        }
    }
    // Runs even when the key was not found, so a row whose file has already gone disappears from
    // the list.
    fillAttached(attached);
}

String ControlEditor::unbindingText(const String& file, const Scene::World::ControlUnbinding& unbound) {
    if (unbound.total() == 0) return "Removed " + file + ": no object was bound to it.";
    std::vector<String> parts;
    // Leaves out kinds with a count of zero and picks the singular for exactly one. One switch, no
    // signals and three block joints give "1 switch, 3 block joints".
    auto count = [&](uint32_t n, const char* one, const char* many) {
        if (n) parts.push_back(String::format("%u %s", unsigned(n), n == 1 ? one : many));
    };
    count(unbound.switches, "switch", "switches");
    count(unbound.signals, "signal", "signals");
    count(unbound.blockJoints, "block joint", "block joints");
    count(unbound.others, "other track object", "other track objects");
    String list;
    for (size_t i = 0; i < parts.size(); ++i) list = list + (i == 0 ? "" : ", ") + parts[i];
    // One line of the editor's message line.
    return "Removed " + file + ": " + list +
           " unbound (their names are kept and bound again when the file is added back).";
}
