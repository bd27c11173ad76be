#pragma once
// The route editor's tool for editing placed objects: a left click selects
// the object under the mouse (a second click at the same spot the next one
// under it) and fills the frame "editobj" (sub-mesh variants, variables
// completed from the catalogue, triggers and their target objects, offsets
// of track objects, cant of spline objects, bed type, object link). The
// selection is coupled every frame with the signalman's panel: the panel
// shows the object's signal, track cursor or junction (for a piece at a
// switch, the switch's), a left click that picks one there binds the object
// to it (to a junction that throws another switch only after a question),
// and a click that binds nothing says why; a right click's turn-round lasts
// to the next left click there, the end of the tool, a new selection or
// Unbind. "editobj_unbind" clears the link. CONTROL_DELETE removes the
// selection, after a question when it takes an object no catalogue can put
// back (without a box to ask with, when it is given again at once).
#include <cstdint>
#include <set>

#include "editor/ObjectEditor.h"
#include "foundation/ScreenPoint.h"
#include "foundation/Vector3D.h"
#include "scene/ObjectHandle.h"
#include "scene/World.h"

namespace Render {
class RenderEngine;
}
namespace TrafficControl {
class Display;
class Junction;
}
namespace Scene {
class BaseObject;
class HUDFrame;
class TerrainObject;
class TerrainTrackObject;
class TrackJoint;
}
struct TrackObjectTrigger;

class ObjectEditorEdit : public ObjectEditor {
public:
    Scene::HUDFrame* frame = nullptr;  // null when the layout has no "editobj"
    bool linkMode = false;             // the next left press picks the link target
    Scene::ObjectHandle selection;
    std::set<Scene::ObjectHandle, Scene::ObjectHandle::ByAddress> highlighted;  // marked besides the selection
    bool targetMode = false;           // left presses pick trigger targets

    ObjectEditorEdit(Editor* editor, Scene::HUDControl* hudRoot);
    // Hides the frame (clearing its callbacks) and clears the marks it set.
    ~ObjectEditorEdit() override;

    void update(float dt) override;
    void drawOverlay() override;
    void onControl(int id, bool pressed) override;
    void onMouseDown(const ScreenPoint& position, uint16_t button, bool shift, bool ctrl, uint8_t extra) override;

    void onFrameClosed(int32_t id);
    // Selects the object under the mouse (no picking mode on).
    void selectUnderMouse();
    // Fills the frame from the selection. Throws the int 2 (missing) or 1
    // (another kind) when the offset fields of a track object, "editobj_sound"
    // or "editobj_soundtoggle" are not in the layout.
    void fillFrame();
    void onOffsetChanged(int32_t id);
    void onCantChanged(int32_t id);

    // Property panels (ObjectEditorEditPanels.cpp).
    void onSubMeshSelected(int32_t list, int32_t row);
    void onSubMeshPartSelected(int32_t list, int32_t row);
    void onSubMeshMultSelected(int32_t list, int32_t row);
    void onVariableSelected(int32_t list, int32_t row);
    void onVariableChanged(int32_t id);
    void onTriggerSelected(int32_t list, int32_t row);
    void onTriggerFieldsChanged(int32_t id);
    void onAddTrigger(int32_t id);
    void onAddAntiTrigger(int32_t id);
    void onRemoveTrigger(int32_t id);
    void onSelectTargetsClicked(int32_t id);
    void onInvertClicked(int32_t id);
    void onBedTypeClicked(int32_t id);
    void onLinkClicked(int32_t id);
    // Clears the selection's link to traffic control: a post's signal, a
    // block joint's or other track object's block point, the junction of
    // the switch the selection shows on the panel (the switch then stands
    // at its first place, its leg straight on). Says what it cleared.
    void onUnbindClicked(int32_t id);
    // Left presses in the two picking modes.
    void pickTarget();
    void pickLink();

    // The live selection, or null.
    Scene::TerrainObject* selected() const;
    Scene::TerrainTrackObject* selectedTrackObject() const;
    // The panel's tool that shows and binds the object's link: signal for a
    // signal post, track cursor for other track objects, junction for an
    // object with a state sub-mesh or one at a switch (a switch's joint is
    // its own or lies at an end of its track); none for anything else.
    static int panelToolFor(const Scene::TerrainObject* object);
    // The switch's joint whose junction the panel shows for the selection:
    // of the switches at it, the one nearest to where it was clicked. Null
    // for an object with a state sub-mesh (its own link is shown) and for
    // one at no switch.
    Scene::TrackJoint* selectedSwitch() const;
    // The object whose junction link the panel shows: the carrier of the
    // selected switch's joint, else the selection.
    Scene::TerrainObject* junctionHolder() const;

private:
    int panelTool = -1;        // what the tool last asked of a panel it cannot read
    uint32_t panelPicks = 0;   // the panel's picks already taken
    uint32_t panelClicks = 0;  // the panel's left clicks already answered
    uint32_t panelFlips = 0;   // the panel's turning right clicks already answered
    // The display those counts are of: a new one starts them afresh.
    const TrafficControl::Display* panelSeen = nullptr;
    Vector3D selectedAt;       // where the selecting click hit the selection
    // The last selecting click: the mouse and the camera then. A click at
    // the same spot steps to the next object under the mouse.
    bool clickKnown = false;
    ScreenPoint clickMouse;
    Vector3D clickCamera, clickCameraAngles;

    // A pick made on the panel since the last frame, bound into the object
    // when it is one the object can take (a junction that throws another
    // switch only after the user says so); true when the link changed. In
    // `words` what was bound (a switch: which junction, whether inverted,
    // where it leads with the junction at rest), else why nothing was
    // (empty when nothing needs saying).
    bool takePick(TrafficControl::Display* display, Scene::TerrainObject* object, String* words);
    // Where a track object's cursor binds it: a block joint's or axle
    // counter's boundary and the block a train running the way the piece
    // under it was laid enters, another object's block.
    static String boundWords(const Scene::TerrainTrackObject& track);
    // The switches that follow the junction, but those of `except`, by where
    // they lie ("the switch at 402.0, 390.0"); empty when none does. Adds
    // how many to `count`.
    String switchesThrownBy(const TrafficControl::Junction& junction, const Scene::TerrainObject* except,
                            int* count) const;
    // Why a left click on the panel that picked nothing bound nothing.
    String whyNothingPicked(int tool) const;
    // After a right click without moving turned the panel's pick round:
    // what the next left click binds.
    String whatTheNextClickBinds(const TrafficControl::Display* display) const;
    // Whether the object (`track`: one that carries track) may be deleted:
    // a delete that takes an object no catalogue can put back asks first,
    // naming it; a no says on the message line that nothing was deleted.
    // Where no box can ask, the line says what would go, and the same
    // delete given again at once is carried out.
    bool mayDelete(Scene::BaseObject& object, bool track);
    // The object of a delete refused because no box could ask, and the
    // editor's edits and commands then.
    Scene::ObjectHandle deleteRefused;
    uint64_t deleteRefusedAt = 0;
    // Ends a right click's turn-round on the panel: the next left click binds
    // the way the object's link stands.
    void endTurnRound(TrafficControl::Display& display) const;
    // Whether the mouse and the camera are where the last selecting click
    // had them; records them for the next click.
    bool sameSpotAsLastClick();
    // When the selection lies at several switches: which one the panel
    // shows, for the message line; else empty.
    String whichSwitch() const;
    // Pieces of track under the mouse that lie over each other (where the
    // nearest of them is hit) come first among the pieces, the piece laid
    // last first; how many lie there.
    static size_t piecesLaidLastFirst(std::vector<Scene::World::PickedObject>& under);
    static bool carriesTrack(const Scene::World::PickedObject& picked);
    // The row of the variable list for the variable shows its value.
    void showVariable(uint32_t hash);

    Scene::World* world() const;
    Render::RenderEngine* engine() const;
    void couplePanel();
    void clearHighlights();
    void endPickingModes();
    void fillSubMeshPanel();
    void fillVariablePanel();
    void fillTriggerList();
    void fillTriggerFields();
    // The trigger of the selected row of "editobj_triggers"; null when none.
    TrackObjectTrigger* selectedTrigger();
};
