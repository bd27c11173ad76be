#include "editor/ObjectEditorEdit.h"

#include <cstdio>
#include <cstdlib>
#include <set>

#include "editor/Editor.h"
#include "editor/EditorPanel.h"
#include "foundation/Color32.h"
#include "foundation/Vector2D.h"
#include "editor/EditorInputControl.h"
#include "editor/TrackObjectsGone.h"
#include "foundation/FileKey.h"
#include "hud/HUDButton.h"
#include "hud/HUDFrame.h"
#include "hud/HUDLabel.h"
#include "hud/HUDText.h"
#include "render/RenderEngine.h"
#include "scene/TerrainObject.h"
#include "scene/TerrainSplineObject.h"
#include "scene/World.h"
#include "track/TerrainTrackObject.h"
#include "track/TrackObjectKind.h"
#include "traffic/SchematicDisplay.h"

namespace {

const char* const OffsetFields[6] = {"editobj_px", "editobj_py", "editobj_pz",
                                     "editobj_rx", "editobj_ry", "editobj_rz"};


// A control the frame cannot do without: the layout's fault is named before
// the look-up's integer goes on.
template <class T>
T* mandatory(Scene::HUDControl* root, const char* name) {
    try {
        if (!root) throw 2;
        return root->getControl<T>(name);
    } catch (int code) {
        std::printf("The editor layout %s the control \"%s\" of the object editing tool\n",
                    code == 1 ? "has the wrong kind of" : "lacks", name);
        std::fflush(stdout);
        throw;
    }
}

void mark(const Scene::ObjectHandle& handle, uint8_t on) {
    if (auto* object = dynamic_cast<Scene::TerrainObject*>(handle.get())) object->selected = on;
}

// The same boundary point of the block graph, as a map stores it.
bool sameCursor(const TrafficControl::TrackCursor& a, const TrafficControl::TrackCursor& b) {
    return a.element == b.element && a.point == b.point && a.orientation == b.orientation && a.block == b.block;
}

}  // namespace

ObjectEditorEdit::ObjectEditorEdit(Editor* editor, Scene::HUDControl* hudRoot) : ObjectEditor(editor, hudRoot) {
    try {
        frame = hudRoot ? hudRoot->getControl<Scene::HUDFrame>("editobj") : nullptr;
    } catch (int) {
        frame = nullptr;
    }
    if (frame) {
        frame->visible = true;
        frame->setCloseCallback(this, &ObjectEditorEdit::onFrameClosed);
    }
}

ObjectEditorEdit::~ObjectEditorEdit() {
    if (frame) frame->close();
    mark(selection, 0);
    clearHighlights();
    selection.reset();
}

Scene::World* ObjectEditorEdit::world() const { return editor ? editor->getWorld() : nullptr; }

Render::RenderEngine* ObjectEditorEdit::engine() const {
    Scene::World* w = world();
    return w ? w->engine : nullptr;
}

Scene::TerrainObject* ObjectEditorEdit::selected() const {
    return dynamic_cast<Scene::TerrainObject*>(selection.get());
}

Scene::TerrainTrackObject* ObjectEditorEdit::selectedTrackObject() const {
    return dynamic_cast<Scene::TerrainTrackObject*>(selection.get());
}

void ObjectEditorEdit::onFrameClosed(int32_t) { done = true; }

void ObjectEditorEdit::clearHighlights() {
    for (const Scene::ObjectHandle& handle : highlighted) mark(handle, 0);
    highlighted.clear();
}

void ObjectEditorEdit::endPickingModes() {
    targetMode = false;
    linkMode = false;
    if (auto* button = Scene::findControl<Scene::HUDButton>(hudRoot, "editobj_selecttrig")) button->active = false;
    if (auto* button = Scene::findControl<Scene::HUDButton>(hudRoot, "editobj_link")) button->active = false;
}

void ObjectEditorEdit::drawOverlay() {
    Render::RenderEngine* e = engine();
    if (!e) return;
    const float w = float(e->settings.width);
    e->drawText(Vector2D(w - 125.0f, 3.0f), Vector2D(w, 16.0f), "Edit Object", 14, Color32(0xFFFFFFFFu), -1);
}

void ObjectEditorEdit::onControl(int id, bool pressed) {
    ObjectEditor::onControl(id, pressed);
    if (!pressed) return;
    if (id == EditorDelete) {
        Scene::BaseObject* object = selection.get();
        if (!object) return;
        selection.reset();
        // Vehicles placed on the track that goes go first.
        auto* carrier = dynamic_cast<Scene::TerrainObject*>(object);
        if (editor && carrier && !carrier->ownTracks.empty())
            editor->removeVehiclesOn({carrier->ownTracks.begin(), carrier->ownTracks.end()});
        const String gone = namedObjectsGoing({object}, false);
        object->destroy();
        reportObjectsGone(editor, "The deleted track", gone);
        markEdited();
        // Picking for an object that is gone would leave the tool stuck. The
        // frame keeps the deleted object's values; its handlers find no
        // selection and do nothing until the next one.
        clearHighlights();
        endPickingModes();
    } else if (id == EditorToggleCant) {
        if (Scene::TerrainTrackObject* object = selectedTrackObject()) {
            object->toggleFollowCant();
            markEdited();
        }
    }
}

void ObjectEditorEdit::onMouseDown(const ScreenPoint&, uint16_t button, bool, bool, uint8_t) {
    if (button != 1) return;
    if (targetMode)
        pickTarget();
    else if (linkMode)
        pickLink();
    else
        selectUnderMouse();
}

void ObjectEditorEdit::selectUnderMouse() {
    mark(selection, 0);
    if (editor && editor->panel) {
        editor->panel->setTool(0);
        panelTool = 0;
    }
    clearHighlights();
    targetMode = false;

    Scene::World* w = world();
    Scene::ObjectHandle picked;
    Vector3D hit;
    if (!w || !w->pickObject(&hit, &picked) || !dynamic_cast<Scene::TerrainObject*>(picked.get())) {
        selection.reset();
        return;
    }
    selection = picked;
    mark(selection, 1);
    fillFrame();
}

void ObjectEditorEdit::fillFrame() {
    Scene::TerrainObject* object = selected();
    if (!object) return;
    fillSubMeshPanel();
    fillVariablePanel();
    fillTriggerList();

    if (Scene::TerrainTrackObject* track = selectedTrackObject()) {
        const float values[6] = {track->offsetPosition.x, track->offsetPosition.y, track->offsetPosition.z,
                                 track->offsetRotation.x, track->offsetRotation.y, track->offsetRotation.z};
        for (int i = 0; i < 6; ++i) {
            auto* text = mandatory<Scene::HUDText>(hudRoot, OffsetFields[i]);
            text->value = String::format("%f", values[i]);
            text->setChangeCallback(this, &ObjectEditorEdit::onOffsetChanged);
        }
    }

    auto* cant1 = Scene::findControl<Scene::HUDText>(hudRoot, "editobj_cant1");
    auto* cant2 = Scene::findControl<Scene::HUDText>(hudRoot, "editobj_cant2");
    if (cant1 && cant2) {
        if (auto* spline = dynamic_cast<Scene::TerrainSplineObject*>(object)) {
            float start = 0, end = 0;
            spline->getCant(&start, &end);
            cant1->value = String::format("%.3f", start);
            cant2->value = String::format("%.3f", end);
            cant1->setChangeCallback(this, &ObjectEditorEdit::onCantChanged);
            cant2->setChangeCallback(this, &ObjectEditorEdit::onCantChanged);
        } else {
            cant1->value = "";
            cant2->value = "";
        }
    }

    auto* sound = mandatory<Scene::HUDLabel>(hudRoot, "editobj_sound");
    auto* soundToggle = mandatory<Scene::HUDButton>(hudRoot, "editobj_soundtoggle");
    sound->text = object->bedTypeName();
    soundToggle->setCallback(this, &ObjectEditorEdit::onBedTypeClicked);

    if (auto* b = Scene::findControl<Scene::HUDButton>(hudRoot, "editobj_link")) b->setCallback(this, &ObjectEditorEdit::onLinkClicked);
    if (auto* b = Scene::findControl<Scene::HUDButton>(hudRoot, "editobj_addtrig"))
        b->setCallback(this, &ObjectEditorEdit::onAddTrigger);
    if (auto* b = Scene::findControl<Scene::HUDButton>(hudRoot, "editobj_addantitrig"))
        b->setCallback(this, &ObjectEditorEdit::onAddAntiTrigger);
    if (auto* b = Scene::findControl<Scene::HUDButton>(hudRoot, "editobj_removetrig"))
        b->setCallback(this, &ObjectEditorEdit::onRemoveTrigger);
    if (auto* b = Scene::findControl<Scene::HUDButton>(hudRoot, "editobj_selecttrig")) {
        b->setCallback(this, &ObjectEditorEdit::onSelectTargetsClicked);
        b->active = false;
    }
    if (auto* b = Scene::findControl<Scene::HUDButton>(hudRoot, "editobj_inverttrig"))
        b->setCallback(this, &ObjectEditorEdit::onInvertClicked);
    fillTriggerFields();
}

void ObjectEditorEdit::onOffsetChanged(int32_t) {
    Scene::TerrainTrackObject* object = selectedTrackObject();
    if (!object) return;
    float values[6];
    for (int i = 0; i < 6; ++i) {
        auto* text = Scene::findControl<Scene::HUDText>(hudRoot, OffsetFields[i]);
        if (!text) return;
        values[i] = float(std::strtod(text->value.c_str(), nullptr));
    }
    const Vector3D position(values[0], values[1], values[2]), rotation(values[3], values[4], values[5]);
    if (position == object->offsetPosition && rotation == object->offsetRotation) return;
    object->setOffset(&position, &rotation);
    markEdited();
}

void ObjectEditorEdit::onCantChanged(int32_t) {
    auto* cant1 = Scene::findControl<Scene::HUDText>(hudRoot, "editobj_cant1");
    auto* cant2 = Scene::findControl<Scene::HUDText>(hudRoot, "editobj_cant2");
    auto* spline = dynamic_cast<Scene::TerrainSplineObject*>(selected());
    if (!cant1 || !cant2 || !spline) return;
    const float start = float(std::strtod(cant1->value.c_str(), nullptr));
    const float end = float(std::strtod(cant2->value.c_str(), nullptr));
    float oldStart = 0, oldEnd = 0;
    spline->getCant(&oldStart, &oldEnd);
    spline->setCant(start, end);
    if (start != oldStart || end != oldEnd) markEdited();
}

void ObjectEditorEdit::update(float) { couplePanel(); }

int ObjectEditorEdit::panelToolFor(const Scene::TerrainObject* object) {
    using Display = TrafficControl::Display;
    if (auto* track = dynamic_cast<const Scene::TerrainTrackObject*>(object))
        return track->kind == Scene::TrackObjectKinds::Signal ? Display::ToolSignal : Display::ToolTrackCursor;
    // An object that carries a switch's joint can follow a junction though it
    // has no state sub-mesh: the one that carries the joint after the piece
    // that carried it was deleted.
    if (object && (object->hasStateSubMesh || object->carriesSwitchJoint())) return Display::ToolJunction;
    return Display::ToolNone;
}

void ObjectEditorEdit::couplePanel() {
    EditorPanel* panel = editor ? editor->panel : nullptr;
    if (!panel) return;
    TrafficControl::Display* display = panel->display();
    Scene::TerrainObject* object = selected();
    auto* track = dynamic_cast<Scene::TerrainTrackObject*>(object);
    const int wanted = panelToolFor(object);

    if (!display) {
        // A panel without a readable display only gets the tool.
        if (wanted == TrafficControl::Display::ToolNone || panelTool != wanted) panel->setTool(wanted);
        panelTool = wanted;
        return;
    }
    if (wanted == TrafficControl::Display::ToolNone) {
        panel->setTool(wanted);
        return;
    }
    if (display->tool != wanted) {
        // A new selection (or panel): the panel starts from the object's link.
        panel->setTool(wanted);
        if (wanted == TrafficControl::Display::ToolJunction)
            display->previewPosition = object->linkMode == Scene::TerrainObject::LinkInverted ? 1 : 0;
        panelPicks = display->picks;
    } else if (display->picks != panelPicks) {
        panelPicks = display->picks;
        if (takePick(display, object)) markEdited();
    }
    // The panel shows the link the object has: what a click there did not
    // bind is not shown as bound.
    switch (wanted) {
    case TrafficControl::Display::ToolSignal: display->selectedSignal = track->signal; break;
    case TrafficControl::Display::ToolTrackCursor: display->cursor = track->controlCursor; break;
    default: display->selectedJunction = object->junction; break;
    }
    panelTool = wanted;
}

bool ObjectEditorEdit::takePick(TrafficControl::Display* display, Scene::TerrainObject* object) {
    std::shared_ptr<Control> system = editor->controls.empty() ? nullptr : editor->controls.front();
    auto* track = dynamic_cast<Scene::TerrainTrackObject*>(object);
    switch (display->tool) {
    case TrafficControl::Display::ToolSignal:
        if (!display->selectedSignal || display->selectedSignal == track->signal) return false;
        track->setSignal(display->selectedSignal, system);
        showVariable(hashName("signal"));
        return true;
    case TrafficControl::Display::ToolTrackCursor: {
        const TrafficControl::TrackCursor& picked = display->cursor;
        if (!picked.isValid() || sameCursor(track->controlCursor, picked)) return false;
        if (Scene::kindCountsAxles(track->kind) && picked.block == picked.nextBlock) {
            editor->showMessage("A block joint or axle counter counts axles where two blocks meet: click a block "
                                "boundary on the panel (its mark is green). Its link is unchanged.");
            return false;
        }
        track->setCursor(picked, system);
        return true;
    }
    case TrafficControl::Display::ToolJunction:
        if (!display->selectedJunction ||
            (display->selectedJunction == object->junction && object->linkMode == display->previewPosition))
            return false;
        object->linkJunction(display->selectedJunction, display->previewPosition);
        return true;
    default: return false;
    }
}
