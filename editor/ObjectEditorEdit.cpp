#include "editor/ObjectEditorEdit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <vector>

#include "editor/Editor.h"
#include "editor/EditorPanel.h"
#include "foundation/Color32.h"
#include "foundation/Vector2D.h"
#include "editor/EditorInputControl.h"
#include "editor/SwitchName.h"
#include "editor/LineChanges.h"
#include "editor/TrackObjectsGone.h"
#include "foundation/FileKey.h"
#include "foundation/ProductName.h"
#include "hud/HUDButton.h"
#include "hud/HUDFrame.h"
#include "hud/HUDLabel.h"
#include "hud/HUDText.h"
#include "platform/window/MessageBox.h"
#include "render/RenderEngine.h"
#include "scene/TerrainObject.h"
#include "scene/TerrainSplineObject.h"
#include "scene/TerrainTile.h"
#include "scene/World.h"
#include "track/SwitchJoint.h"
#include "track/Track.h"
#include "track/TrackDelete.h"
#include "track/TerrainTrackObject.h"
#include "track/TrackJoint.h"
#include "track/TrackObjectKind.h"
#include "traffic/Block.h"
#include "traffic/Junction.h"
#include "traffic/SceneLink.h"
#include "traffic/SchematicDisplay.h"
#include "traffic/Signal.h"
#include "traffic/TrackBindings.h"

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

// Where a cursor binds an object: "boundary WG1 | WGA", "block WG2"; empty
// for an invalid cursor.
String cursorPlace(const TrafficControl::TrackCursor& cursor) {
    TrafficControl::Boundary boundary;
    if (TrafficControl::boundaryAt(cursor, &boundary)) return "boundary " + TrafficControl::boundaryName(boundary);
    return cursor.isValid() && cursor.block ? "block " + cursor.block->name : String();
}

// What a switch (or an object with a moving part) bound to a junction does
// while the junction is at rest (straight on); in the past tense for what it
// did.
String atRest(bool inverted, bool switchJoint, bool past = false) {
    if (switchJoint)
        return String(past ? "it led" : "it leads") + (inverted ? " onto its diverging leg" : " onto its leg straight on");
    return String(past ? "it stood" : "it stands") + (inverted ? " thrown" : " straight on");
}

// The switches the object's state throws, by where they lie: "the switch at
// 402.0, 530.0"; empty for none.
String switchesOf(const Scene::TerrainObject& object, int* count = nullptr) {
    String names;
    for (const Scene::TrackJoint* joint : object.ownJoints) {
        if (!Scene::isSwitchJoint(*joint)) continue;
        names += (names.empty() ? "" : " and ") + switchName(*joint);
        if (count) ++*count;
    }
    return names;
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
    // Escape ends the tool, and with it the panel's picking for the
    // selection (and a right click's turn-round).
    TrafficControl::Display* display = editor && editor->panel ? editor->panel->display() : nullptr;
    if (display && display == panelSeen &&
        (display->tool == TrafficControl::Display::ToolJunction || display->tool == TrafficControl::Display::ToolSignal ||
         display->tool == TrafficControl::Display::ToolTrackCursor))
        editor->panel->setTool(TrafficControl::Display::ToolNone);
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
    // Another key in between: a delete refused without a box asks again.
    if (id != EditorDelete) deleteRefused.reset();
    if (id == EditorDelete) {
        Scene::BaseObject* object = selection.get();
        if (!object) return;
        auto* carrier = dynamic_cast<Scene::TerrainObject*>(object);
        const bool track = carrier && !carrier->ownTracks.empty();
        if (!mayDelete(*object, track)) return;
        selection.reset();
        // Vehicles placed on the track that goes go first.
        if (editor && track) editor->removeVehiclesOn({carrier->ownTracks.begin(), carrier->ownTracks.end()});
        const NamedObjects gone = namedObjectsGoing({object}, false, editor ? editor->placeable : PlaceableObjects());
        Scene::World* w = world();
        const JunctionLinks linked = w ? junctionLinks(*w) : JunctionLinks();
        const LineChanges line(w);
        if (w)
            Scene::deleteWithTrack(*w, {object->handle()});
        else
            object->destroy();
        if (editor) {
            // What the selection said is gone with it.
            editor->withdrawMessage("The piece lies at");
            editor->withdrawMessage("Selected: the piece laid");
        }
        reportObjectsGone(editor, "The deleted track", gone, w ? junctionLinksGone(linked, *w) : String(),
                          line.afterEdit(w));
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

bool ObjectEditorEdit::mayDelete(Scene::BaseObject& object, bool track) {
    // Refused for want of a box and given again at once (no click, key,
    // command or edit between): carried out without a question.
    const bool again = deleteRefused.get() == &object && editor && deleteRefusedAt == editor->editsAndCommands();
    deleteRefused.reset();
    // The selection itself counts: an AI marker deleted is as lost as one
    // that goes with its track.
    const NamedObjects lost = namedObjectsGoing({&object}, true, editor ? editor->placeable : PlaceableObjects());
    if (lost.lost.empty() || again) return true;
    const String what = track ? "the selected track" : "the selected object";
    const String they = lost.lostCount == 1 ? "it cannot" : "they cannot";
    const String cannot = "Objects > Add object offers no such object for " + lost.lost + ": " + they + " be put back.";
    const String text = "Delete " + what + "? " + (track ? "With it go " + lost.names + ". " : String()) + cannot;
    const int answer = Platform::askQuestion(text.c_str(), productName.c_str(), {"Delete", "Cancel"}, 1);
    if (answer == 0) return true;
    if (!editor) return false;
    if (answer == Platform::QuestionNotShown) {
        deleteRefused = selection;
        deleteRefusedAt = editor->editsAndCommands();
        editor->showMessage("Not deleted yet: no message box can ask whether to delete " + what + ". " +
                            (track ? "With it would go " + lost.names + ". " : String()) + cannot +
                            " Press Delete again at once to delete it.");
        return false;
    }
    editor->showMessage("Not deleted: " + what + " stays, and with it " + lost.lost + ".");
    return false;
}

void ObjectEditorEdit::onMouseDown(const ScreenPoint&, uint16_t button, bool, bool, uint8_t) {
    if (button != 1) return;
    deleteRefused.reset();
    if (targetMode)
        pickTarget();
    else if (linkMode)
        pickLink();
    else
        selectUnderMouse();
}

bool ObjectEditorEdit::sameSpotAsLastClick() {
    Render::RenderEngine* e = engine();
    if (!e) return false;
    const ScreenPoint mouse = *e->getMousePosition();
    const Vector3D camera = e->cameraPosition, angles(e->pitch, e->yaw, e->roll);
    const bool same = clickKnown && mouse == clickMouse && camera == clickCamera && angles == clickCameraAngles;
    clickKnown = true;
    clickMouse = mouse;
    clickCamera = camera;
    clickCameraAngles = angles;
    return same;
}

void ObjectEditorEdit::selectUnderMouse() {
    const Scene::BaseObject* before = selection.get();
    mark(selection, 0);
    if (editor && editor->panel) {
        editor->panel->setTool(0);
        panelTool = 0;
    }
    clearHighlights();
    targetMode = false;

    // A click where the last one was steps to the next object under the
    // mouse (a piece laid over another, the one below), round to the first.
    const bool again = sameSpotAsLastClick();
    Scene::World* w = world();
    std::vector<Scene::World::PickedObject> under;
    if (w) under = w->pickObjects();
    const size_t pieces = piecesLaidLastFirst(under);
    size_t next = 0;
    for (size_t i = 0; again && before && i < under.size(); ++i)
        if (under[i].object.get() == before) next = (i + 1) % under.size();
    if (under.empty() || !dynamic_cast<Scene::TerrainObject*>(under[next].object.get())) {
        selection.reset();
        return;
    }
    selection = under[next].object;
    selectedAt = under[next].hit;
    mark(selection, 1);
    fillFrame();
    // Which of the pieces here, and which switch the panel shows.
    String said;
    size_t first = 0;
    while (first < under.size() && !carriesTrack(under[first])) ++first;
    auto inGroup = [&](size_t i) { return i >= first && i < first + pieces; };
    if (pieces > 1 && inGroup(next)) {
        const size_t place = next - first, after = (next + 1) % under.size();
        said = String("Selected: the piece laid ") +
               (place == 0 ? "last" : place + 1 == pieces ? "first" : "in between") +
               String::format(", %u of %u here. A click at the same spot, without moving the mouse or the camera, "
                              "selects ",
                              unsigned(place + 1), unsigned(pieces)) +
               (!inGroup(after) ? "the next object under the mouse."
                : after == first ? "the piece laid last again."
                                 : "the one laid before it.");
    }
    const String which = whichSwitch();
    if (!which.empty()) said += String(said.empty() ? "" : " ") + which;
    if (editor && !said.empty()) editor->showMessage(said);
}

bool ObjectEditorEdit::carriesTrack(const Scene::World::PickedObject& picked) {
    const auto* object = dynamic_cast<const Scene::TerrainObject*>(picked.object.get());
    return object && !object->ownTracks.empty();
}

size_t ObjectEditorEdit::piecesLaidLastFirst(std::vector<Scene::World::PickedObject>& under) {
    size_t first = 0;
    while (first < under.size() && !carriesTrack(under[first])) ++first;
    if (first == under.size()) return 0;
    // Pieces lie over each other where the mouse ray meets them at the same
    // point and their courses pass that point alike (the legs of a switch
    // part there).
    auto course = [&](const Scene::World::PickedObject& picked) {
        float nearest = 1e30f;
        for (const Scene::Track* track : dynamic_cast<const Scene::TerrainObject*>(picked.object.get())->ownTracks)
            nearest = std::min(nearest, track->distanceTo(under[first].hit));
        return nearest;
    };
    const float nearest = course(under[first]);
    auto over = [&](const Scene::World::PickedObject& picked) {
        return carriesTrack(picked) && (picked.hit - under[first].hit).length() < 0.25f &&
               std::fabs(course(picked) - nearest) < 0.1f;
    };
    std::vector<Scene::World::PickedObject> here, rest;
    for (size_t i = first; i < under.size(); ++i) (over(under[i]) ? here : rest).push_back(under[i]);
    // Track ids grow as pieces are laid (and stay so in the map): the piece
    // with the highest is the one laid last.
    auto laid = [](const Scene::World::PickedObject& picked) {
        uint32_t newest = 0;
        for (const Scene::Track* track : dynamic_cast<const Scene::TerrainObject*>(picked.object.get())->ownTracks)
            newest = std::max(newest, track->id);
        return newest;
    };
    std::stable_sort(here.begin(), here.end(), [&](const auto& a, const auto& b) { return laid(a) > laid(b); });
    under.resize(first);
    under.insert(under.end(), here.begin(), here.end());
    under.insert(under.end(), rest.begin(), rest.end());
    return here.size();
}

String ObjectEditorEdit::whichSwitch() const {
    Scene::TerrainObject* object = selected();
    Scene::TrackJoint* shown = selectedSwitch();
    if (!object || !shown || !Scene::isSwitchJoint(*shown)) return String();
    // Only a switch's joint is called a switch: a turnout that no junction
    // throws (where a piece laid over another meets the track) is none.
    size_t count = 0;
    for (Scene::TrackJoint* joint : Scene::switchJointsAt(*object)) count += Scene::isSwitchJoint(*joint) ? 1 : 0;
    if (count < 2) return String();
    return String::format("The piece lies at %u switches: the signalman's panel shows and binds ", unsigned(count)) +
           switchName(*shown) +
           ", the one nearer where it was clicked; click the piece near another end for another.";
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
    } else {
        // An object off the track has no offsets: the fields do not show the
        // last track object's.
        for (const char* name : OffsetFields)
            if (auto* text = Scene::findControl<Scene::HUDText>(hudRoot, name)) text->value = "";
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
    if (auto* b = Scene::findControl<Scene::HUDButton>(hudRoot, "editobj_unbind"))
        b->setCallback(this, &ObjectEditorEdit::onUnbindClicked);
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
    // A piece at a switch binds that switch, wherever its joint sits: on the
    // piece, on another piece at the switch or on a carrier of its own.
    if (object && (object->hasStateSubMesh || !Scene::switchJointsAt(*object).empty())) return Display::ToolJunction;
    return Display::ToolNone;
}

Scene::TrackJoint* ObjectEditorEdit::selectedSwitch() const {
    Scene::TerrainObject* object = selected();
    if (!object || object->hasStateSubMesh || dynamic_cast<Scene::TerrainTrackObject*>(object)) return nullptr;
    Scene::TrackJoint* nearest = nullptr;
    float best = 0.0f;
    for (Scene::TrackJoint* joint : Scene::switchJointsAt(*object)) {
        Vector3D at;
        const float distance = switchPlace(*joint, &at) ? (at - selectedAt).length() : 1e30f;
        if (!nearest || distance < best) {
            nearest = joint;
            best = distance;
        }
    }
    return nearest;
}

Scene::TerrainObject* ObjectEditorEdit::junctionHolder() const {
    Scene::TrackJoint* joint = selectedSwitch();
    return joint && joint->carrier ? joint->carrier : selected();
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
    if (display != panelSeen) {
        // Clicks and picks made before this tool or on another panel are not
        // this selection's.
        panelSeen = display;
        panelClicks = display->clicks;
        panelPicks = display->picks;
        panelFlips = display->flips;
    }
    const bool clicked = display->clicks != panelClicks;
    panelClicks = display->clicks;
    const bool flipped = display->flips != panelFlips;
    panelFlips = display->flips;
    if (wanted == TrafficControl::Display::ToolNone) {
        panel->setTool(wanted);
        panelPicks = display->picks;
        if (clicked) editor->showMessage(whyNothingPicked(wanted));
        return;
    }
    if (display->tool != wanted) {
        // A new selection (or panel): the panel starts from the object's link.
        panel->setTool(wanted);
        if (wanted == TrafficControl::Display::ToolJunction)
            display->previewPosition = junctionHolder()->linkMode == Scene::TerrainObject::LinkInverted ? 1 : 0;
        panelPicks = display->picks;
    } else if (display->picks != panelPicks) {
        panelPicks = display->picks;
        // What was bound, or why nothing was.
        String words;
        if (takePick(display, object, &words)) markEdited();
        if (!words.empty()) editor->showMessage(words);
    } else if (clicked) {
        editor->showMessage(whyNothingPicked(wanted));
    } else if (flipped) {
        editor->showMessage(whatTheNextClickBinds(display));
    }
    // A right click's turn-round lasts to the next left click on the panel,
    // whatever that click did.
    if (clicked) endTurnRound(*display);
    // The panel shows the link the object has: what a click there did not
    // bind is not shown as bound.
    switch (wanted) {
    case TrafficControl::Display::ToolSignal: display->selectedSignal = track->signal; break;
    case TrafficControl::Display::ToolTrackCursor: display->cursor = track->controlCursor; break;
    default: display->selectedJunction = junctionHolder()->junction; break;
    }
    panelTool = wanted;
}

void ObjectEditorEdit::endTurnRound(TrafficControl::Display& display) const {
    display.cursorReversed = 0;
    Scene::TerrainObject* holder = junctionHolder();
    if (display.tool == TrafficControl::Display::ToolJunction && holder)
        display.previewPosition = holder->linkMode == Scene::TerrainObject::LinkInverted ? 1 : 0;
}

String ObjectEditorEdit::whyNothingPicked(int tool) const {
    switch (tool) {
    case TrafficControl::Display::ToolSignal:
        return "No signal there: the post's link is unchanged. Click a signal's mark on the panel (pointing at it "
               "shows the signal's name).";
    case TrafficControl::Display::ToolTrackCursor:
        return "No block point there: the object's link is unchanged. Click within 10 pixels of a point where a "
               "block's line starts, ends or divides (pointing at one marks it with a square).";
    case TrafficControl::Display::ToolJunction:
        return "No junction there: the link is unchanged. Click the block line through a switch on the panel "
               "(pointing at it shows \"Junction\" and its name), not the stroke that leaves it at the switch.";
    default:
        if (selected())
            return "The selected object is bound to nothing on the panel: it binds signal posts, block joints, axle "
                   "counters, other track objects and the pieces at a switch.";
        return "Nothing is selected: click the object to bind in the world first, then on the panel.";
    }
}

bool ObjectEditorEdit::takePick(TrafficControl::Display* display, Scene::TerrainObject* object, String* words) {
    std::shared_ptr<Control> system = editor->controls.empty() ? nullptr : editor->controls.front();
    auto* track = dynamic_cast<Scene::TerrainTrackObject*>(object);
    switch (display->tool) {
    case TrafficControl::Display::ToolSignal: {
        if (!display->selectedSignal) return false;
        if (display->selectedSignal == track->signal) {
            *words = "Already bound: the post shows signal \"" + track->signal->name + "\"; its link is unchanged.";
            return false;
        }
        const TrackObjectLink before = track->link();
        track->setSignal(display->selectedSignal, system);
        showVariable(hashName("signal"));
        *words = "Bound: the post shows signal \"" + display->selectedSignal->name + "\" (it showed " +
                 (before.isSignal() ? "\"" + before.name + "\"" : String("none")) + ").";
        return true;
    }
    case TrafficControl::Display::ToolTrackCursor: {
        const TrafficControl::TrackCursor& picked = display->cursor;
        if (!picked.isValid()) return false;
        if (sameCursor(track->controlCursor, picked)) {
            *words = "Already bound: the object is bound to that point; its link is unchanged.";
            return false;
        }
        if (Scene::kindCountsAxles(track->kind) && picked.block == picked.nextBlock) {
            *words = "A block joint or axle counter counts axles where two blocks meet: click a block "
                     "boundary on the panel (its mark is green). Its link is unchanged.";
            return false;
        }
        const TrackObjectLink before = track->link();
        track->setCursor(picked, system);
        *words = "Bound: " + boundWords(*track) + " (it was bound " +
                 (before.isCursor() ? "in block " + before.name : String("to no block")) + ").";
        return true;
    }
    case TrafficControl::Display::ToolJunction: {
        if (!display->selectedJunction) return false;
        Scene::TrackJoint* joint = selectedSwitch();
        Scene::TerrainObject* holder = junctionHolder();
        const bool inverted = display->previewPosition == Scene::TerrainObject::LinkInverted;
        const bool wasInverted = holder->linkMode == Scene::TerrainObject::LinkInverted;
        const bool sameJunction = display->selectedJunction == holder->junction;
        // The switch by where it lies: the junction it follows is no name of
        // it (a bind can make it follow one named after another switch).
        String what = joint ? bindableJointName(*joint) : switchesOf(*holder);
        if (what.empty()) what = "the object";
        if (sameJunction && wasInverted == inverted) {
            *words = "Already bound: " + what + " follows that junction; its link is unchanged.";
            return false;
        }
        const String before = linkedJunctionName(*holder);
        const String junction = SceneLink::junctionName(*display->selectedJunction);
        // A junction throws one switch: taking one that throws another is
        // asked first.
        int thrown = 0;
        const String others = sameJunction || !(joint || holder->carriesSwitchJoint())
                                  ? String()
                                  : switchesThrownBy(*display->selectedJunction, holder, &thrown);
        if (!others.empty()) {
            const String text = "Junction " + junction + " already throws " + others + ". Bind " + what +
                                " to it as well? Then " + junction + (thrown > 1 ? " throws all of them" : " throws both") +
                                (before.empty() ? String("") : ", and " + what + " no longer follows " + before) +
                                ".";
            const int answer = Platform::askQuestion(text.c_str(), productName.c_str(), {"Bind", "Cancel"}, 1);
            if (answer != 0) {
                *words = "Not bound: " + what +
                         (before.empty() ? String(" follows no junction") : " still follows junction " + before) +
                         ", and junction " + junction + " throws " + others + " alone" +
                         (answer == Platform::QuestionNotShown
                              ? String("; no message box can ask whether to bind it to a junction that throws "
                                       "another switch.")
                              : String("."));
                return false;
            }
        }
        // The junction throws this switch's joint and no other.
        if (joint) holder = Scene::carrierToLink(*joint);
        if (!holder) return false;
        holder->linkJunction(display->selectedJunction, display->previewPosition);
        // The switch stands at once as its junction says, also where its
        // carrier's state already had that number while the joint selected
        // another place (a leg laid again at the switch moves the others).
        const uint8_t position = SceneLink::junctionPosition(*display->selectedJunction);
        holder->setState(inverted ? uint8_t(1 - position) : position);
        // Bound, a turnout is a switch.
        const String bound = joint ? switchName(*joint) : what;
        const String rest = "with " + junction + " at rest " + atRest(inverted, joint != nullptr);
        if (sameJunction)
            *words = "Bound the other way: " + bound + " now follows junction " + junction +
                     (inverted ? " inverted: " : " the normal way: ") + rest + " (" +
                     atRest(wasInverted, joint != nullptr, true) + ").";
        else
            *words = "Bound: " + bound + " follows junction " + junction + (inverted ? " inverted: " : ": ") + rest +
                     (before.empty() ? String(".") : " (it followed " + before + ").");
        if (!others.empty()) *words += " Junction " + junction + " throws " + others + " too.";
        if (inverted)
            *words += " To bind it the normal way, right click the panel without moving, then click " + junction +
                      " again.";
        return true;
    }
    default: return false;
    }
}

String ObjectEditorEdit::switchesThrownBy(const TrafficControl::Junction& junction,
                                          const Scene::TerrainObject* except, int* count) const {
    Scene::World* w = world();
    if (!w) return String();
    const String name = SceneLink::junctionName(junction);
    String names;
    for (const Scene::TerrainTile* tile : w->tiles)
        for (const Scene::TerrainObject* object : tile->objects) {
            if (object == except) continue;
            const String switches = linkedJunctionName(*object) == name ? switchesOf(*object, count) : String();
            if (!switches.empty()) names += (names.empty() ? "" : " and ") + switches;
        }
    return names;
}

String ObjectEditorEdit::boundWords(const Scene::TerrainTrackObject& track) {
    const TrafficControl::TrackCursor& cursor = track.controlCursor;
    TrafficControl::Boundary boundary;
    if (!Scene::kindCountsAxles(track.kind) || !TrafficControl::boundaryAt(cursor, &boundary))
        return "the object is bound to " + cursorPlace(cursor);
    // A wheel running the way the piece under the object was laid passes it
    // in the object's own direction: into the cursor's block when the
    // cursor is not reversed.
    const bool forward = (track.trackPosition.direction == 1) == (cursor.orientation == 1);
    const TrafficControl::Block* entered = forward ? cursor.block : cursor.nextBlock;
    return String(track.kind == Scene::TrackObjectKinds::AxleCounter ? "the axle counter" : "the block joint") +
           " counts at " + cursorPlace(cursor) + ": a train running the way the piece under it was laid enters " +
           (entered ? entered->name : String("no block"));
}

String ObjectEditorEdit::whatTheNextClickBinds(const TrafficControl::Display* display) const {
    if (display->tool == TrafficControl::Display::ToolJunction) {
        const bool inverted = display->previewPosition == Scene::TerrainObject::LinkInverted;
        const String rest = "with the junction at rest " + atRest(inverted, selectedSwitch() != nullptr);
        if (inverted)
            return "Turned round: the next click on a junction binds it inverted (" + rest +
                   "). A right click without moving turns it back.";
        return "Turned back: the next click on a junction binds it the normal way (" + rest + ").";
    }
    if (display->cursorReversed)
        return "Turned round: the next click on a block point binds the object reversed (the colours at the point "
               "under the mouse show which way). A right click without moving turns it back.";
    return "Turned back: the next click on a block point binds the object as the panel offers it (the colours at "
           "the point under the mouse show which way).";
}
