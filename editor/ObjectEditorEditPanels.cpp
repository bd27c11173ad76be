// The property panels of the object editing tool: sub-mesh variants,
// variables, triggers with their target objects, bed type and object link.
// Every handler works on the live selection and does nothing without it.
#include <cstdlib>

#include "editor/ObjectEditorEdit.h"
#include "editor/Editor.h"
#include "editor/EditorPanel.h"
#include "foundation/FileKey.h"
#include "hud/HUDButton.h"
#include "hud/HUDLabel.h"
#include "hud/HUDList.h"
#include "hud/HUDText.h"
#include "render/Mesh.h"
#include "render/SubMesh.h"
#include "scene/TerrainObject.h"
#include "scene/World.h"
#include "editor/SwitchName.h"
#include "track/TerrainTrackObject.h"
#include "track/TrackJoint.h"
#include "track/TrackObjectKind.h"
#include "traffic/SchematicDisplay.h"

namespace {


// The flag lives on the object itself, apart from the `highlighted` set, so callers change both
// together. A handle that yields null, or an object that is no TerrainObject, fails the cast and
// is passed over.
void mark(const Scene::ObjectHandle& handle, uint8_t on) {
    if (auto* object = dynamic_cast<Scene::TerrainObject*>(handle.get())) object->selected = on;
}

// The number is the trigger's place counted from one, so callers pass index + 1: index 0 of an
// anti trigger reads "AntiTrigger 1". It is not stored in the trigger.
String triggerLabel(const TrackObjectTrigger& trigger, uint32_t number) {
    return String::format(trigger.isAnti ? "AntiTrigger %d" : "Trigger %d", int(number));
}

String variableText(const Scene::TerrainTrackObject& object, const char* name) {
    return object.findVariable(String(name)).toString();
}

// The type the value already has decides how the text is read. The number parsers stop at the
// first character that does not fit: for an int "12abc" gives 12, "3.7" gives 3 and "abc" gives 0.
// A bool is true for exactly "true"; "True" and "1" give false. A value without a type stays as it
// is.
void setFromText(VariableValue& value, const String& text) {
    switch (value.type) {
    case VARIABLE_INT: value.setInt(int32_t(std::strtol(text.c_str(), nullptr, 10))); break;
    case VARIABLE_UINT: value.setUInt(uint32_t(std::strtoul(text.c_str(), nullptr, 10))); break;
    case VARIABLE_FLOAT: value.setFloat(float(std::strtod(text.c_str(), nullptr))); break;
    case VARIABLE_BOOL: value.setBool(text == "true"); break;
    case VARIABLE_STRING: value.setString(text); break;
    default: break;
    }
}

}  // namespace

// ----- sub-meshes ----------------------------------------------------------------

void ObjectEditorEdit::fillSubMeshPanel() {
    // Splits the mesh's sub-meshes over two lists, with the sub-mesh key as item data, by which
    // the select handlers find the sub-mesh again. The third list, the parts, stays empty until
    // onSubMeshSelected fills it for a clicked row.
    auto* single = Scene::findControl<Scene::HUDList>(hudRoot, "editobj_submesh");
    auto* parts = Scene::findControl<Scene::HUDList>(hudRoot, "editobj_submeshpart");
    auto* multiple = Scene::findControl<Scene::HUDList>(hudRoot, "editobj_submeshmult");
    Scene::TerrainObject* object = selected();
    if (!single || !parts || !multiple || !object || !object->mesh) return;
    single->setSelectCallback(this, &ObjectEditorEdit::onSubMeshSelected);
    parts->setSelectCallback(this, &ObjectEditorEdit::onSubMeshPartSelected);
    multiple->setSelectCallback(this, &ObjectEditorEdit::onSubMeshMultSelected);
    single->clear();
    parts->clear();
    multiple->clear();
    for (const Render::SubMesh* sub : object->mesh->subMeshes) {
        // A sub-mesh with one variant and the default 255 can only be switched on or off, so it
        // goes into the list that allows several selected rows. One with two variants, or with one
        // variant and the default 0, goes into the single list and gets its variants offered in
        // the parts list.
        if (sub->variants.size() == 1 && sub->defaultVariant() == 255) {
            const int32_t row = multiple->addItem(sub->name, sub->key(), 0);
            // A selected row stands for variant 0, an unselected one for 255;
            // onSubMeshMultSelected writes the same coding back.
            if (object->subMeshSelection(sub->key()).variant == 0) multiple->setSelected(row, true);
        } else {
            single->addItem(sub->name, sub->key(), 0);
        }
    }
}

void ObjectEditorEdit::onSubMeshSelected(int32_t, int32_t row) {
    auto* single = Scene::findControl<Scene::HUDList>(hudRoot, "editobj_submesh");
    auto* parts = Scene::findControl<Scene::HUDList>(hudRoot, "editobj_submeshpart");
    Scene::TerrainObject* object = selected();
    if (!single || !parts || !object || !object->mesh || row < 0) return;
    const uint8_t key = uint8_t(single->itemData(uint32_t(row)));
    parts->clear();
    // Row 0 carries 255, the value for a sub-mesh switched off. It is selected ahead of the loop,
    // so it remains the choice when the object's current variant is 255 or matches none of the
    // sub-mesh's variants.
    parts->addItem("disabled", 255, 0);
    parts->setSelected(0, true);
    const uint8_t current = object->subMeshSelection(key).variant;
    for (const Render::SubMesh* sub : object->mesh->subMeshes) {
        if (sub->key() != key) continue;
        for (const Render::SubMeshVariant& variant : sub->variants) {
            const int32_t at = parts->addItem(variant.name, variant.id, 0);
            if (variant.id == current) parts->setSelected(at, true);
        }
        // Keys are taken as unique within a mesh: the first sub-mesh that has the key ends the
        // search.
        break;
    }
}

void ObjectEditorEdit::onSubMeshPartSelected(int32_t, int32_t row) {
    auto* single = Scene::findControl<Scene::HUDList>(hudRoot, "editobj_submesh");
    auto* parts = Scene::findControl<Scene::HUDList>(hudRoot, "editobj_submeshpart");
    Scene::TerrainObject* object = selected();
    if (!single || !parts || !object || row < 0) return;
    const int32_t chosen = single->selectedIndex();
    const uint8_t key = chosen < 0 ? 0 : uint8_t(single->itemData(uint32_t(chosen)));
    // This is a reference into the object, so the assignment below changes the object directly.
    // The comparison before it keeps a click on the variant already in force from counting as an
    // edit.
    uint8_t& variant = object->subMeshSelection(key).variant;
    const uint8_t chosenVariant = uint8_t(parts->itemData(uint32_t(row)));
    if (variant == chosenVariant) return;
    variant = chosenVariant;
    markEdited();
}

void ObjectEditorEdit::onSubMeshMultSelected(int32_t, int32_t) {
    auto* multiple = Scene::findControl<Scene::HUDList>(hudRoot, "editobj_submeshmult");
    Scene::TerrainObject* object = selected();
    if (!multiple || !object) return;
    // Several rows can be selected at once, so the clicked row alone does not tell the new state:
    // the whole list is read back. With the first row selected and the second not, their
    // sub-meshes get 0 and 255, and only those whose variant differs from that are written and
    // marked as edited.
    for (uint32_t j = 0; j < multiple->size(); ++j) {
        uint8_t& variant = object->subMeshSelection(uint8_t(multiple->itemData(j))).variant;
        const uint8_t chosen = multiple->isSelected(int32_t(j)) ? 0 : 255;
        if (variant == chosen) continue;
        variant = chosen;
        markEdited();
    }
}

// ----- variables -----------------------------------------------------------------

void ObjectEditorEdit::fillVariablePanel() {
    auto* list = Scene::findControl<Scene::HUDList>(hudRoot, "editobj_variables");
    Scene::TerrainObject* object = selected();
    if (!list || !object) return;
    // The field below the list shows a row's value only once a row of this
    // selection is clicked; a selection without catalogue variables shows
    // none of the last one's.
    if (auto* field = Scene::findControl<Scene::HUDText>(hudRoot, "editobj_variable")) field->value = "";
    list->setSelectCallback(this, &ObjectEditorEdit::onVariableSelected);
    list->clear();
    // The rows follow the catalogue item of the object's mesh, not the variables the object
    // happens to hold. Without an item the list stays empty.
    CatalogItem* item = findItem(object->meshKey());
    if (!item) return;
    for (const auto& entry : item->variables) {
        // Filling the list also completes the object: a variable still without a type takes the
        // catalogue's value through this reference, and with it the type that setFromText needs to
        // read typed text. Values the object already has are left alone.
        VariableValue& value = object->variable(entry.first);
        if (value.type == VARIABLE_NONE) value = entry.second.value;
        // The hash goes along as item data, since the label holds the value too and changes with
        // it. showVariable must build the label in this same form.
        list->addItem(String::format("%s <%s>", entry.second.name.c_str(), value.toString().c_str()), entry.first,
                      0);
    }
}

void ObjectEditorEdit::onVariableSelected(int32_t, int32_t row) {
    auto* list = Scene::findControl<Scene::HUDList>(hudRoot, "editobj_variables");
    auto* text = Scene::findControl<Scene::HUDText>(hudRoot, "editobj_variable");
    Scene::TerrainObject* object = selected();
    if (!list || !text || !object || row < 0) return;
    text->value = object->variable(uint32_t(list->itemData(uint32_t(row)))).toString();
    text->setFocus();
    // The callback is attached once a row is clicked, as until then the field belongs to no
    // variable. onVariableChanged does not rely on this row and asks the list again which one is
    // chosen.
    text->setChangeCallback(this, &ObjectEditorEdit::onVariableChanged);
}

void ObjectEditorEdit::onVariableChanged(int32_t) {
    auto* list = Scene::findControl<Scene::HUDList>(hudRoot, "editobj_variables");
    auto* text = Scene::findControl<Scene::HUDText>(hudRoot, "editobj_variable");
    Scene::TerrainObject* object = selected();
    if (!list || !text || !object) return;
    const int32_t row = list->selectedIndex();
    if (row < 0 || uint32_t(row) >= list->size()) return;
    const uint32_t hash = uint32_t(list->itemData(uint32_t(row)));
    VariableValue& value = object->variable(hash);
    if (value.type == VARIABLE_NONE) return;
    // A copy is needed because `value` refers into the object and is overwritten next. Text that
    // reads as the same value, such as "5" turned into "5.0" for a float, ends here: no edit is
    // marked and the field keeps the text as typed.
    const VariableValue before = value;
    setFromText(value, text->value);
    if (value == before) return;
    markEdited();
    showVariable(hash);
    // A post's signal has one name: the variable's. The link follows it; the
    // panel shows the link.
    auto* track = dynamic_cast<Scene::TerrainTrackObject*>(object);
    // Both conditions must hold. Another variable of a post, or a variable called "signal" on an
    // object whose kind binds no signal, goes to connectControl instead.
    if (track && Scene::kindBindsSignal(track->kind) && hash == hashName("signal"))
        track->followSignalName(value.toString());
    else
        object->connectControl();
}

void ObjectEditorEdit::showVariable(uint32_t hash) {
    auto* list = Scene::findControl<Scene::HUDList>(hudRoot, "editobj_variables");
    Scene::TerrainObject* object = selected();
    CatalogItem* item = object ? findItem(object->meshKey()) : nullptr;
    if (!list || !item) return;
    auto variable = item->variables.find(hash);
    if (variable == item->variables.end()) return;
    const String value = object->variable(hash).toString();
    // Rows are found by hash, as the variable shown need not be the chosen one: onUnbindClicked
    // calls this for "signal" whichever row is selected.
    for (uint32_t i = 0; i < list->size(); ++i)
        if (uint32_t(list->itemData(i)) == hash)
            list->setItemText(i, String::format("%s <%s>", variable->second.name.c_str(), value.c_str()));
    // The field below shows the chosen row's value, also after a pick on the
    // signalman's panel changed it.
    auto* field = Scene::findControl<Scene::HUDText>(hudRoot, "editobj_variable");
    // If another variable's row is chosen, the field must keep that one's value; otherwise the
    // next change in the field would write this variable's text into the other.
    const int32_t row = list->selectedIndex();
    if (field && row >= 0 && uint32_t(row) < list->size() && uint32_t(list->itemData(uint32_t(row))) == hash &&
        !(field->value == value))
        field->value = value;
}

// ----- triggers ------------------------------------------------------------------

void ObjectEditorEdit::fillTriggerList() {
    // Rebuilds the list so that row i stands for trigger i. selectedTrigger depends on that match,
    // which is why the item data can stay 0.
    Scene::TerrainTrackObject* object = selectedTrackObject();
    auto* list = Scene::findControl<Scene::HUDList>(hudRoot, "editobj_triggers");
    if (!object || !list) return;
    list->setSelectCallback(this, &ObjectEditorEdit::onTriggerSelected);
    list->clear();
    for (uint32_t i = 0; i < object->getTriggerCount(); ++i)
        list->addItem(triggerLabel(object->getTrigger(i), i + 1), 0, 0);
}

void ObjectEditorEdit::fillTriggerFields() {
    // Empties the four fields and gives them one shared callback, which reads all of them again on
    // a change. A field the layout lacks is skipped. The values come in with onTriggerSelected,
    // when a row is clicked.
    for (const char* name : {"editobj_trigtimeout", "editobj_trigtime", "editobj_trigdelay", "editobj_trigtarget"}) {
        auto* text = Scene::findControl<Scene::HUDText>(hudRoot, name);
        if (!text) continue;
        text->setChangeCallback(this, &ObjectEditorEdit::onTriggerFieldsChanged);
        text->value = "";
    }
}

// The list row is used directly as the trigger's index, and the check against the object's trigger
// count turns away a row that has no trigger. Handlers ask for the pointer afresh on each call and
// do not keep it.
TrackObjectTrigger* ObjectEditorEdit::selectedTrigger() {
    Scene::TerrainTrackObject* object = selectedTrackObject();
    auto* list = Scene::findControl<Scene::HUDList>(hudRoot, "editobj_triggers");
    if (!object || !list) return nullptr;
    const int32_t row = list->selectedIndex();
    if (row < 0 || uint32_t(row) >= object->getTriggerCount()) return nullptr;
    return &object->getTrigger(uint32_t(row));
}

void ObjectEditorEdit::onTriggerSelected(int32_t, int32_t row) {
    Scene::TerrainTrackObject* object = selectedTrackObject();
    if (!object || row < 0 || uint32_t(row) >= object->getTriggerCount()) return;
    // The three times are shown with two decimals, so 1.256 appears as 1.26.
    const TrackObjectTrigger& trigger = object->getTrigger(uint32_t(row));
    if (auto* t = Scene::findControl<Scene::HUDText>(hudRoot, "editobj_trigtimeout")) t->value = String::format("%.2f", trigger.timeout);
    if (auto* t = Scene::findControl<Scene::HUDText>(hudRoot, "editobj_trigtime")) t->value = String::format("%.2f", trigger.time);
    if (auto* t = Scene::findControl<Scene::HUDText>(hudRoot, "editobj_trigdelay")) t->value = String::format("%.2f", trigger.delay);
    if (auto* t = Scene::findControl<Scene::HUDText>(hudRoot, "editobj_trigtarget")) t->value = trigger.target;
}

void ObjectEditorEdit::onTriggerFieldsChanged(int32_t) {
    TrackObjectTrigger* trigger = selectedTrigger();
    if (!trigger) return;
    // A field missing from the layout leaves its number unchanged, while text that does not start
    // with a number gives 0.
    auto number = [&](const char* name, float& out) {
        if (auto* t = Scene::findControl<Scene::HUDText>(hudRoot, name)) out = float(std::strtod(t->value.c_str(), nullptr));
    };
    // The fields are written straight into the trigger, so the old values are kept to tell
    // afterwards whether anything changed.
    const float timeout = trigger->timeout, time = trigger->time, delay = trigger->delay;
    const String target = trigger->target;
    number("editobj_trigtimeout", trigger->timeout);
    number("editobj_trigtime", trigger->time);
    number("editobj_trigdelay", trigger->delay);
    if (auto* t = Scene::findControl<Scene::HUDText>(hudRoot, "editobj_trigtarget")) trigger->target = t->value;
    if (trigger->timeout != timeout || trigger->time != time || trigger->delay != delay || !(trigger->target == target))
        markEdited();
}

void ObjectEditorEdit::onAddTrigger(int32_t) {
    Scene::TerrainTrackObject* object = selectedTrackObject();
    if (!object) return;
    // The new row goes to the end of the list without a rebuild. Its label and the rule that row
    // equals index hold as long as addTrigger returns the last index. The first trigger gets index
    // 0 and reads "Trigger 1".
    const int32_t index = object->addTrigger(false);
    markEdited();
    if (auto* list = Scene::findControl<Scene::HUDList>(hudRoot, "editobj_triggers"))
        list->addItem(triggerLabel(object->getTrigger(uint32_t(index)), uint32_t(index) + 1), 0, 0);
}

void ObjectEditorEdit::onAddAntiTrigger(int32_t) {
    Scene::TerrainTrackObject* object = selectedTrackObject();
    if (!object) return;
    // The flag makes it an anti trigger, and triggerLabel reads it back from the new trigger for
    // the row's text.
    const int32_t index = object->addTrigger(true);
    markEdited();
    if (auto* list = Scene::findControl<Scene::HUDList>(hudRoot, "editobj_triggers"))
        list->addItem(triggerLabel(object->getTrigger(uint32_t(index)), uint32_t(index) + 1), 0, 0);
}

void ObjectEditorEdit::onRemoveTrigger(int32_t) {
    Scene::TerrainTrackObject* object = selectedTrackObject();
    auto* list = Scene::findControl<Scene::HUDList>(hudRoot, "editobj_triggers");
    // selectedTrigger serves as the range check here: once it is not null, the list's selected
    // index is a valid trigger index for removeTrigger.
    if (!object || !list || !selectedTrigger()) return;
    object->removeTrigger(list->selectedIndex());
    markEdited();
    // Labels are positions, so the ones behind the removed trigger change too: with the second of
    // three gone, the former "Trigger 3" becomes "Trigger 2".
    fillTriggerList();
}

void ObjectEditorEdit::onSelectTargetsClicked(int32_t) {
    auto* button = Scene::findControl<Scene::HUDButton>(hudRoot, "editobj_selecttrig");
    TrackObjectTrigger* trigger = selectedTrigger();
    if (!button || !trigger) return;
    // The button switches the mode on and off, and the loop below marks the selected trigger's
    // targets on the way in and unmarks them on the way out. Without a selected trigger the mode
    // stays as it was.
    targetMode = !targetMode;
    button->active = targetMode;
    for (const Scene::ObjectHandle& target : trigger->objects) {
        if (!target.isAlive()) continue;
        if (targetMode) {
            highlighted.insert(target);
            mark(target, 1);
        } else {
            highlighted.erase(target);
            mark(target, 0);
        }
    }
}

void ObjectEditorEdit::pickTarget() {
    TrackObjectTrigger* trigger = selectedTrigger();
    Scene::World* w = editor ? editor->getWorld() : nullptr;
    if (!trigger || !w) return;
    Scene::ObjectHandle picked;
    Vector3D hit;
    // A press that hits nothing, or something that is no TerrainObject, leaves the targets as they
    // are.
    if (!w->pickObject(&hit, &picked) || !dynamic_cast<Scene::TerrainObject*>(picked.get())) return;
    auto known = trigger->objects.find(picked);
    // Each press toggles: an object that is already a target is taken out, another is added.
    // `picked` is a handle of its own, so it can still be used for the mark after the set's entry
    // is erased.
    if (known != trigger->objects.end()) {
        trigger->objects.erase(known);
        highlighted.erase(picked);
        mark(picked, 0);
    } else {
        trigger->objects.insert(picked);
        highlighted.insert(picked);
        mark(picked, 1);
    }
    markEdited();
}

void ObjectEditorEdit::onInvertClicked(int32_t) {
    if (Scene::TerrainTrackObject* object = selectedTrackObject()) {
        object->reverseDirection();
        markEdited();
    }
}

// ----- bed type and link -----------------------------------------------------------

void ObjectEditorEdit::onBedTypeClicked(int32_t) {
    Scene::TerrainObject* object = selected();
    if (!object) return;
    object->cycleBedType();
    // The bed type is cycled and its name shown for any selected object, but it counts as an edit
    // only for one with tracks of its own.
    if (!object->ownTracks.empty()) markEdited();
    if (auto* label = Scene::findControl<Scene::HUDLabel>(hudRoot, "editobj_sound")) label->text = object->bedTypeName();
}

void ObjectEditorEdit::onLinkClicked(int32_t) {
    Scene::TerrainObject* object = selected();
    if (!object) return;
    linkMode = !linkMode;
    if (auto* button = Scene::findControl<Scene::HUDButton>(hudRoot, "editobj_link")) button->active = linkMode;
    // The mode and the button have already switched by now, so an object without a live link can
    // still be given one. Only the marking of the present target is left out.
    if (!object->linkedObject.isAlive()) return;
    if (linkMode) {
        highlighted.insert(object->linkedObject);
        mark(object->linkedObject, 1);
    } else {
        highlighted.erase(object->linkedObject);
        mark(object->linkedObject, 0);
    }
}

void ObjectEditorEdit::onUnbindClicked(int32_t) {
    Scene::TerrainObject* object = selected();
    if (!object || !editor) return;
    String unbound;
    if (Scene::TerrainTrackObject* track = selectedTrackObject()) {
        // Link and name are read before anything is cleared, because the message at the end says
        // what the object was bound to.
        const TrackObjectLink link = track->link();
        const String signalName = variableText(*track, "signal");
        // Either one is enough: a post whose variable names a signal but whose link is empty is
        // still unbound, and the message then takes the name from the variable.
        if (Scene::kindBindsSignal(track->kind) && (!link.empty() || !signalName.empty())) {
            // The post's signal is its variable's name: both go.
            unbound = "the post shows no signal (it showed \"" + (link.empty() ? signalName : link.name) + "\")";
            // Only a variable the object already has is emptied. followSignalName then clears the
            // link to match, and showVariable updates the panel, since this change does not pass
            // through onVariableChanged.
            if (track->findVariable(String("signal")).type != VARIABLE_NONE)
                track->variable(String("signal")) = VariableValue(String());
            track->followSignalName(String());
            showVariable(hashName("signal"));
        } else if (link.isCursor()) {
            const bool counter = track->kind == Scene::TrackObjectKinds::AxleCounter;
            unbound = String(!Scene::kindCountsAxles(track->kind) ? "the object is bound to no block"
                             : counter                            ? "the axle counter counts at no block boundary"
                                                                  : "the block joint counts at no block boundary") +
                      " (it was bound in block " + link.name + ")";
            track->setCursor(TrafficControl::TrackCursor(), nullptr);
        }
        // The control system is let go only when neither a signal nor a valid cursor is left that
        // belongs to it.
        if (!track->signal && !track->controlCursor.isValid()) track->controlSystem.reset();
    } else if (panelToolFor(object) == TrafficControl::Display::ToolJunction) {
        // The object changed here need not be the selected one: for a piece of track at a switch
        // it is the carrier of the switch's joint. `joint` is null when the selection's own link
        // is meant, and the message is worded accordingly.
        Scene::TerrainObject* holder = junctionHolder();
        Scene::TrackJoint* joint = selectedSwitch();
        if (holder && holder->hasJunctionLink()) {
            // Left to itself, a switch stands at its leg straight on (its
            // first place), whatever its junction last set.
            unbound = (joint ? bindableJointName(*joint) : String("the object")) + " follows no junction" +
                      (joint ? " and stands at its leg straight on" : " and stands straight on");
            holder->linkJunction(nullptr, 0);
            holder->setState(0);
        }
    }
    // Unbind ends a right click's turn-round on the panel, whatever it
    // cleared: the next click binds the way the link stands (once cleared,
    // the normal way).
    if (TrafficControl::Display* display = editor->panel ? editor->panel->display() : nullptr) endTurnRound(*display);
    // The text doubles as the sign that something was cleared. If it is empty, the object is
    // unchanged and no edit is marked, though the turn-round on the panel has been ended all the
    // same.
    if (unbound.empty()) {
        editor->showMessage("The selected object is bound to nothing: nothing to unbind.");
        return;
    }
    markEdited();
    editor->showMessage("Unbound: " + unbound + ". Bind it again with a click on the signalman's panel (F8).");
}

void ObjectEditorEdit::pickLink() {
    Scene::TerrainObject* object = selected();
    Scene::World* w = editor ? editor->getWorld() : nullptr;
    if (!object || !w) return;
    Scene::ObjectHandle picked;
    Vector3D hit;
    // Kept for the comparison below and not dereferenced, so it does not matter what becomes of
    // the former target.
    const Scene::BaseObject* before = object->linkedObject.get();
    if (w->pickObject(&hit, &picked) && dynamic_cast<Scene::TerrainObject*>(picked.get())) {
        // Handle and id name the same target and must change together, here and when the link is
        // cleared. The cast in the condition has already shown that `picked` is not null.
        object->linkedObject = picked;
        object->linkedId = picked.get()->id;
    } else {
        // A press on empty ground or on something that is no TerrainObject removes the link; this
        // is how an object is unlinked.
        object->linkedObject.reset();
        object->linkedId = 0;
    }
    // Picking the target already linked, or nothing when there was no link, is not an edit.
    if (object->linkedObject.get() != before) markEdited();
    // One press ends the mode, whatever it hit, unlike pickTarget, which leaves its mode on for
    // further targets.
    linkMode = false;
    if (auto* button = Scene::findControl<Scene::HUDButton>(hudRoot, "editobj_link")) button->active = false;
}
