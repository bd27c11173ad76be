// The sub-mesh and variables panels of the object placing tool: they edit
// the tool's drawing state and variables, which every placed object copies.
#include <cstdlib>

#include "editor/ObjectEditorAdd.h"
#include "hud/HUDList.h"
#include "hud/HUDText.h"
#include "render/Mesh.h"
#include "render/SubMesh.h"
#include "scene/DynamicObject.h"

namespace {


// One variant and no default: a part that is only switched on or off.
bool onOffPart(const Render::SubMesh& sub) { return sub.variants.size() == 1 && sub.defaultVariant() == 255; }

}  // namespace

void ObjectEditorAdd::fillSubMeshPanel() {
    auto* single = Scene::findControl<Scene::HUDList>(hudRoot, "addobj_submesh");
    auto* multiple = Scene::findControl<Scene::HUDList>(hudRoot, "addobj_submeshmult");
    auto* parts = Scene::findControl<Scene::HUDList>(hudRoot, "addobj_submeshpart");
    if (!single || !multiple || !parts) return;
    single->setSelectCallback(this, &ObjectEditorAdd::onSubMeshSelected);
    parts->setSelectCallback(this, &ObjectEditorAdd::onSubMeshPartSelected);
    multiple->setSelectCallback(this, &ObjectEditorAdd::onSubMeshMultSelected);
    multiple->clear();
    single->clear();
    parts->clear();
    if (!mesh) return;
    for (const Render::SubMesh* sub : mesh->subMeshes)
        (onOffPart(*sub) ? multiple : single)->addItem(sub->name, sub->key(), 0);
}

void ObjectEditorAdd::onSubMeshSelected(int32_t, int32_t row) {
    auto* single = Scene::findControl<Scene::HUDList>(hudRoot, "addobj_submesh");
    auto* parts = Scene::findControl<Scene::HUDList>(hudRoot, "addobj_submeshpart");
    if (!single || !parts || row < 0) return;
    const uint8_t key = uint8_t(single->itemData(uint32_t(row)));
    parts->clear();
    parts->addItem("disabled", 255, 0);
    parts->setSelected(0, true);
    if (!mesh) return;
    for (const Render::SubMesh* sub : mesh->subMeshes) {
        if (sub->key() != key) continue;
        for (const Render::SubMeshVariant& variant : sub->variants) {
            const int32_t at = parts->addItem(variant.name, variant.id, 0);
            if (meshState.selections[key].variant == variant.id) parts->setSelected(at, true);
        }
    }
}

void ObjectEditorAdd::onSubMeshPartSelected(int32_t, int32_t row) {
    auto* single = Scene::findControl<Scene::HUDList>(hudRoot, "addobj_submesh");
    auto* parts = Scene::findControl<Scene::HUDList>(hudRoot, "addobj_submeshpart");
    if (!single || !parts || row < 0) return;
    const int32_t chosen = single->selectedIndex();
    const uint8_t key = chosen < 0 ? 0 : uint8_t(single->itemData(uint32_t(chosen)));
    const uint8_t variant = uint8_t(parts->itemData(uint32_t(row)));
    meshState.selections[key].variant = variant;
    if (preview && previewHandle.isAlive()) preview->subMeshSelection(key).variant = variant;
}

void ObjectEditorAdd::onSubMeshMultSelected(int32_t, int32_t) {
    auto* multiple = Scene::findControl<Scene::HUDList>(hudRoot, "addobj_submeshmult");
    if (!multiple) return;
    for (uint32_t j = 0; j < multiple->size(); ++j) {
        const uint8_t key = uint8_t(multiple->itemData(j));
        const uint8_t variant = multiple->isSelected(int32_t(j)) ? 0 : 255;
        meshState.selections[key].variant = variant;
        if (preview && previewHandle.isAlive()) preview->subMeshSelection(key).variant = variant;
    }
}

void ObjectEditorAdd::fillVariablesPanel() {
    variables.clear();
    auto* list = Scene::findControl<Scene::HUDList>(hudRoot, "addobj_variables");
    if (!list || !selectedItem) return;
    list->setSelectCallback(this, &ObjectEditorAdd::onVariableSelected);
    list->clear();
    for (const auto& entry : selectedItem->variables) {
        const CatalogVariable& variable = entry.second;
        list->addItem(String::format("%s <%s>", variable.name.c_str(), variable.value.toString().c_str()),
                      entry.first, 0);
        variables[entry.first] = variable.value;
    }
}

void ObjectEditorAdd::onVariableSelected(int32_t, int32_t row) {
    auto* list = Scene::findControl<Scene::HUDList>(hudRoot, "addobj_variables");
    Scene::HUDText* text = nullptr;
    try {
        text = hudRoot ? hudRoot->getControl<Scene::HUDText>("addobj_variable") : nullptr;
    } catch (int) {
        return;
    }
    if (!list || !text || !selectedItem || row < 0) return;
    const uint32_t hash = uint32_t(list->itemData(uint32_t(row)));
    text->value = variables[hash].toString();
    text->setFocus();
    text->setChangeCallback(this, &ObjectEditorAdd::onVariableChanged);
}

void ObjectEditorAdd::onVariableChanged(int32_t) {
    auto* list = Scene::findControl<Scene::HUDList>(hudRoot, "addobj_variables");
    auto* text = Scene::findControl<Scene::HUDText>(hudRoot, "addobj_variable");
    if (!list || !text || !selectedItem) return;
    const int32_t row = list->selectedIndex();
    if (row < 0 || uint32_t(row) >= list->size()) return;
    const uint32_t hash = uint32_t(list->itemData(uint32_t(row)));
    VariableValue& value = variables[hash];
    const char* typed = text->value.c_str();
    switch (value.type) {
    case VARIABLE_INT: value.setInt(int32_t(std::strtol(typed, nullptr, 10))); break;
    case VARIABLE_UINT: value.setUInt(uint32_t(std::strtoul(typed, nullptr, 10))); break;
    case VARIABLE_FLOAT: value.setFloat(float(std::strtod(typed, nullptr))); break;
    case VARIABLE_BOOL: value.setBool(text->value == "true"); break;
    case VARIABLE_STRING: value.setString(text->value); break;
    default: break;
    }
    // The row shows the value every placed object takes.
    auto variable = selectedItem->variables.find(hash);
    if (variable != selectedItem->variables.end())
        list->setItemText(uint32_t(row),
                          String::format("%s <%s>", variable->second.name.c_str(), value.toString().c_str()));
}
