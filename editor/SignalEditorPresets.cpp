// Signalling editor: signal presets and aspect state templates read from an
// XML document, listed in the add-signal and signal panels.
#include "editor/SignalEditor.h"
#include "foundation/XMLNode.h"
#include "hud/HUDControl.h"
#include "hud/HUDList.h"

namespace TrafficControl {

namespace {

SignalState stateFrom(const XMLNode* e) {
    return SignalState(nullptr, e->getAttribute("name"), (int16_t)readSigned(e->getAttribute("codesignal")),
                       (int16_t)readSigned(e->getAttribute("codetrack")), signalColorFromName(e->getAttribute("color")),
                       (uint8_t)readUnsigned(e->getAttribute("free")), (uint8_t)readUnsigned(e->getAttribute("path")));
}

// The list the rows go to; without it the rows are dropped (the presets are
// still read).
Scene::HUDList* startList(Scene::HUDControl* root, const char* name, const char* firstRow) {
    auto* list = root ? dynamic_cast<Scene::HUDList*>(root->findByName(name)) : nullptr;
    if (list) {
        list->setSelected(0, true);
        list->addItem(firstRow, 0, 0);
    }
    return list;
}

} // namespace

void SignalEditor::loadPresets(const XMLNode* document) {
    Scene::HUDList* presetList = startList(hudRoot, "addsig_preset", "None");
    for (const XMLNode* signalNode : document->getChildren("signal", "*", true)) {
        SignalPreset preset;
        preset.name = signalNode->getAttribute("name");
        if (presetList) presetList->addItem(preset.name, 0, 0);
        for (const XMLNode* stateNode : signalNode->getChildren("state", "*", true))
            preset.states.push_back(stateFrom(stateNode));
        presets.push_back(preset);
    }
    Scene::HUDList* templateList = startList(hudRoot, "editsig_add_templates", "Empty");
    for (const XMLNode* stateNode : document->getChildren("signalstate", "*", true)) {
        if (templateList) templateList->addItem(stateNode->getAttribute("name"), 0, 0);
        stateTemplates.push_back(stateFrom(stateNode));
    }
}

} // namespace TrafficControl
