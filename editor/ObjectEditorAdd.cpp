/*
 * Lets the user choose a catalogue item, adjusts its offset, turn and scale, shows a preview at
 * the mouse position and places copies in the world. Selecting an item resets the adjustment and
 * loads its mesh; keys set rates that update adds up each frame, while typed fields set offset and
 * angles directly. Mouse moves only store the picked pose, and update applies it to the preview. A
 * click makes its own pick and hands it to place, which creates the object and copies mesh state
 * and variables to it. The preview belongs to the world, so its handle is checked before the
 * pointer is used.
 */
#include "editor/ObjectEditorAdd.h"

#include <cstdio>
#include <cstdlib>

#include "editor/Editor.h"
#include "foundation/Color32.h"
#include "foundation/Matrix4x4.h"
#include "foundation/Vector2D.h"
#include "editor/EditorInputControl.h"
#include "hud/HUDFrame.h"
#include "hud/HUDList.h"
#include "hud/HUDText.h"
#include "render/Mesh.h"
#include "render/RenderEngine.h"
#include "scene/DynamicObject.h"
#include "scene/TerrainSingleObject.h"
#include "scene/TerrainTile.h"
#include "scene/World.h"
#include "track/TerrainTrackObject.h"

namespace {

const float Pi = 3.14159265f;
const float TwoPi = 6.2831853f;
const char* const PlacementFields[6] = {"addobj_px", "addobj_py", "addobj_pz",
                                        "addobj_rx", "addobj_ry", "addobj_rz"};

Vector3D rotated(const Vector3D& v, const Vector3D& angles) { return v * Matrix4x4::rotation(angles); }

Scene::HUDText* field(Scene::HUDControl* root, const char* name) {
    // Null without a root, for an unknown name and for a control that is not a text, so callers
    // test the result.
    return root ? dynamic_cast<Scene::HUDText*>(root->findByName(name)) : nullptr;
}

// Appends the item's boxes, turned from item space into the object's pose.
void addBoxes(Scene::TerrainObject& object, const std::vector<PickBox>& boxes, const Vector3D& position,
              const Vector3D& angles) {
    for (const PickBox& box : boxes) {
        PickBox placed;
        // The box centre is turned about the object's origin before it is moved. For an unturned
        // object at (10, 0, 5), a box at (1, 2, 0) ends up at (11, 2, 5).
        placed.position = position + rotated(box.position, angles);
        placed.angles = angles + box.angles;
        object.pickBoxes.push_back(placed);
    }
}

}  // namespace

// The base constructor has already read the catalogues. When the layout is unusable the tool only
// marks itself done, and the empty pointers make the other methods skip their work.
ObjectEditorAdd::ObjectEditorAdd(Editor* editor, Scene::HUDControl* hudRoot) : ObjectEditor(editor, hudRoot) {
    if (!hudRoot) {
        done = true;
        return;
    }
    try {
        frame = hudRoot->getControl<Scene::HUDFrame>("addobj");
        packList = hudRoot->getControl<Scene::HUDList>("addobj_packlist");
        categoryList = hudRoot->getControl<Scene::HUDList>("addobj_catlist");
        objectList = hudRoot->getControl<Scene::HUDList>("addobj_objlist");
        // The results are dropped on purpose: a missing field has to fail here, inside the try,
        // and not in the later loop that sets the callbacks.
        for (const char* name : PlacementFields) hudRoot->getControl<Scene::HUDText>(name);
    } catch (int) {
        std::printf("The editor layout lacks the controls of the object placing tool\n");
        std::fflush(stdout);
        // Some lookups may have succeeded before the failure; clearing them all keeps the
        // destructor from closing a frame that was never shown.
        frame = nullptr;
        packList = categoryList = objectList = nullptr;
        done = true;
        return;
    }
    frame->visible = true;
    frame->setCloseCallback(this, &ObjectEditorAdd::onFrameClosed);
    packList->setSelectCallback(this, &ObjectEditorAdd::onPackSelected);
    objectList->setSelectCallback(this, &ObjectEditorAdd::onObjectSelected);
    for (const char* name : PlacementFields)
        hudRoot->getControl<Scene::HUDText>(name)->setChangeCallback(this, &ObjectEditorAdd::onPlacementChanged);

    packList->clear();
    objectList->clear();
    for (const CatalogPack& pack : packs) packList->addItem(pack.name, 0, 0);
    // At first the items of all packs are listed, once per id. The 64-bit key is split into its
    // low and high halves: 0x1111111122222222 is stored as 0x22222222 and 0x11111111, and
    // onObjectSelected gets the key back through itemData.
    for (const auto& entry : itemsById)
        objectList->addItem(entry.second->name, uint32_t(entry.first), uint32_t(entry.first >> 32));
    packList->sort();
    objectList->sort();
}

ObjectEditorAdd::~ObjectEditorAdd() {
    if (frame) frame->close();
    // Goes through the handle because the world may already have removed the preview, which would
    // leave the plain pointer stale.
    if (Scene::BaseObject* shown = previewHandle.get()) shown->destroy();
    preview = nullptr;
    previewHandle.reset();
    variables.clear();
}

Scene::World* ObjectEditorAdd::world() const { return editor ? editor->getWorld() : nullptr; }

Render::RenderEngine* ObjectEditorAdd::engine() const {
    Scene::World* w = world();
    return w ? w->engine : nullptr;
}

// The call comes from the frame itself, so the tool is only marked and gets deleted later.
void ObjectEditorAdd::onFrameClosed(int32_t) { done = true; }

void ObjectEditorAdd::onPackSelected(int32_t, int32_t row) {
    if (!objectList || !packList || row < 0 || uint32_t(row) >= packList->size()) return;
    // The list is sorted, so a row number is no index into packs; the pack is found by its text
    // instead. The current selection and preview stay as they are.
    const String& name = packList->item(uint32_t(row)).text;
    objectList->clear();
    for (const CatalogPack& pack : packs) {
        if (pack.name != name) continue;
        for (CatalogItem* item : pack.items)
            objectList->addItem(item->name, uint32_t(item->id), uint32_t(item->id >> 32));
        break;
    }
    objectList->sort();
}

void ObjectEditorAdd::onObjectSelected(int32_t, int32_t row) {
    if (!objectList || row < 0) return;
    // The lookup goes by id, so when two packs share an id, either row selects the item held in
    // the index.
    CatalogItem* item = findItem(objectList->itemData(uint32_t(row)));
    if (!item) return;
    selectedItem = item;
    Render::RenderEngine* e = engine();
    mesh = e ? e->getMesh(item->id) : nullptr;
    if (!mesh) {
        std::printf("Cannot load the mesh of the catalogue item \"%s\"\n", item->name.c_str());
        std::fflush(stdout);
    }
    // Clearing the rates as well keeps a key still held down from moving the newly chosen item.
    offset = moveRate = angles = turnRate = Vector3D(0, 0, 0);
    scale = Vector3D(1, 1, 1);
    scaleRate = Vector3D(0, 0, 0);
    for (const char* name : PlacementFields) {
        Scene::HUDText* text = field(hudRoot, name);
        if (!text) break;
        // An empty field reads as 0 in onPlacementChanged, which matches the reset values.
        text->value = "";
    }

    Scene::World* w = world();
    // A living preview is kept and only gets the new mesh; otherwise a new one is made, provided
    // there is a world. The handle decides, not the pointer.
    if (!previewHandle.isAlive()) {
        preview = nullptr;
        if (w) {
            preview = new Scene::DynamicObject(w->newObjectId(), w, mesh);
            w->addObject(preview);
            previewHandle = preview->handle();
        }
    } else {
        preview->setMesh(mesh);
    }

    // The state chosen for the previous mesh does not fit the new one. It is rebuilt before the
    // panels are filled, and place later copies it to each object.
    meshState.parts.clear();
    if (mesh) {
        mesh->initSubMeshSelection(meshState);
        mesh->initPartStates(meshState.parts);
    } else {
        meshState.selections.clear();
    }
    fillSubMeshPanel();
    fillVariablesPanel();
}

// A change in one field reads all six. strtod takes the leading number, so "1.5m" gives 1.5 and
// "abc" or an empty text gives 0. The rates are stopped so that movement does not carry on from
// the typed value.
void ObjectEditorAdd::onPlacementChanged(int32_t) {
    float values[6];
    for (int i = 0; i < 6; ++i) {
        Scene::HUDText* text = field(hudRoot, PlacementFields[i]);
        values[i] = text ? float(std::strtod(text->value.c_str(), nullptr)) : 0.0f;
    }
    offset = Vector3D(values[0], values[1], values[2]);
    angles = Vector3D(values[3], values[4], values[5]);
    moveRate = turnRate = Vector3D(0, 0, 0);
}

void ObjectEditorAdd::onControl(int id, bool pressed) {
    // The base handles cancel. The keys below set a rate when pressed and clear it when released,
    // so letting go of one direction also stops the opposite one on the same axis.
    ObjectEditor::onControl(id, pressed);
    switch (id) {
    case EditorObjMoveLeft: moveRate.x = pressed ? -1.0f : 0.0f; break;
    case EditorObjMoveRight: moveRate.x = pressed ? 1.0f : 0.0f; break;
    case EditorObjTurnLeft: turnRate.y = pressed ? -1.0f : 0.0f; break;
    case EditorObjTurnRight: turnRate.y = pressed ? 1.0f : 0.0f; break;
    case EditorObjScaleUp: scaleRate = pressed ? Vector3D(0.2f, 0.2f, 0.2f) : Vector3D(0, 0, 0); break;
    case EditorObjScaleDown: scaleRate = pressed ? Vector3D(-0.2f, -0.2f, -0.2f) : Vector3D(0, 0, 0); break;
    case EditorTrackAttach:
        if (pressed) {
            // Turns the object by half a circle on the press only, since acting on the release too
            // would turn it back. An angle of 4.0 becomes about 7.14 and is wrapped to about 0.86.
            angles.y += Pi;
            if (angles.y >= TwoPi) angles.y -= TwoPi;
        }
        break;
    default: break;
    }
}

void ObjectEditorAdd::update(float dt) {
    // Rates are per unit of dt: with a rate of 1 and dt of 0.5 the offset grows by 0.5, while the
    // scale rate of 0.2 takes 1.0 to 1.1.
    offset += moveRate * dt;
    angles += turnRate * dt;
    scale += scaleRate * dt;
    // The field is rewritten only while a key moves the object, so text being typed is left alone.
    // It shows two decimals, but the offset keeps its full precision.
    if (moveRate.x != 0.0f) {
        Scene::HUDText* text = field(hudRoot, "addobj_px");
        if (!text) return;
        text->value = String::format("%.2f", offset.x);
    }
    if (turnRate.y != 0.0f) {
        Scene::HUDText* text = field(hudRoot, "addobj_ry");
        if (!text) return;
        text->value = String::format("%.2f", angles.y);
    }
    if (preview && previewHandle.isAlive()) {
        // The offset is turned into the axes of the picked pose before it is added, so on a track
        // it follows the track's direction.
        preview->position = pickPoint + rotated(offset, pickAngles);
        preview->angles = pickAngles + angles;
        preview->scale = scale;
    }
}

void ObjectEditorAdd::drawOverlay() {
    Render::RenderEngine* e = engine();
    if (!e) return;
    // The label fills the last 125 pixels of the top edge: at a width of 1280 it runs from 1155 to
    // 1280.
    const float w = float(e->settings.width);
    e->drawText(Vector2D(w - 125.0f, 3.0f), Vector2D(w, 16.0f), "Add Object", 14, Color32(0xFFFFFFFFu), -1);
}

TrackPosition ObjectEditorAdd::snapToFiveMetres(const TrackPosition& position) {
    // Adding half a step before the fraction is cut off rounds to the nearest multiple: 12.4 gives
    // 14.9 / 5, cut to 2, so 10 metres; 12.5 gives exactly 3, so 15 metres.
    const uint16_t n = uint16_t(int32_t((position.distance + 2.5f) / 5.0f));
    return TrackPosition::fromDistance(position.track, float(n) * 5.0f, position.direction);
}

bool ObjectEditorAdd::pickUnderMouse(bool shift, Pick& out) {
    Scene::World* w = world();
    // Cleared first, so a failed pick leaves no track or tile from an earlier one.
    out = Pick();
    if (!w || !w->pick(&out.point, &out.angles, &out.tile, &out.position)) return false;
    if (out.position.track) {
        // Snapping has to come before getPose, which replaces the point and angles under the mouse
        // with those of the final track position. Away from a track, shift has no effect.
        if (shift) out.position = snapToFiveMetres(out.position);
        out.position.getPose(&out.point, &out.angles, true);
    }
    return true;
}

void ObjectEditorAdd::onMouseMove(const ScreenPoint&, const ScreenPoint&, uint16_t, bool shift, bool, uint8_t) {
    if (!preview || !previewHandle.isAlive()) return;
    Pick pick;
    // When nothing is hit, the last pose stays and the preview waits there.
    if (!pickUnderMouse(shift, pick)) return;
    pickPoint = pick.point;
    pickAngles = pick.angles;
}

void ObjectEditorAdd::onMouseDown(const ScreenPoint&, uint16_t button, bool shift, bool, uint8_t) {
    if (button != 1 || !selectedItem) return;
    Pick pick;
    if (!pickUnderMouse(shift, pick)) return;
    // The click's own pick is where the copy goes, also when no mouse move
    // came before it.
    pickPoint = pick.point;
    pickAngles = pick.angles;
    place(pick);
}

void ObjectEditorAdd::place(const Pick& pick) {
    Scene::World* w = world();
    // Without a tile there is nothing to own the new object, so the click is ignored.
    if (!selectedItem || !w || !pick.tile) return;
    Scene::ObjectHandle made;
    if (pick.position.track) {
        // On a track the offset, angles and scale are passed on separately from the track
        // position; the boxes then use the world pose that the finished object reports.
        made = pick.tile->createTrackObject(w->newObjectId(), mesh, &pick.position, &offset, &angles, &scale);
        if (auto* object = dynamic_cast<Scene::TerrainTrackObject*>(made.get())) {
            object->setKind(selectedItem->kind);
            addBoxes(*object, selectedItem->boxes, object->getWorldPosition(), object->getWorldRotation());
        }
    } else {
        const Vector3D position = pick.point + offset;
        const Vector3D turned = pick.angles + angles;
        made = pick.tile->createSingleObject(w->newObjectId(), mesh, &position, &turned, &scale);
        if (auto* object = dynamic_cast<Scene::TerrainSingleObject*>(made.get()))
            addBoxes(*object, selectedItem->boxes, object->position, object->angles);
    }
    auto* object = dynamic_cast<Scene::TerrainObject*>(made.get());
    // A failed creation ends here, before the map is marked as edited.
    if (!object) return;
    markEdited();
    if (selectedItem->flags & CatalogDummyItem) object->dummy = 1;
    // The assignment below replaces the object's whole mesh state, so the lowest draw mode bit it
    // was created with has to be carried over first.
    if (object->meshState.drawMode & 1) meshState.drawMode |= 1;
    object->meshState = meshState;
    // The variables must be in place before connectControl runs, since the signal it connects is
    // named by one of them.
    for (const auto& entry : variables) object->variable(entry.first) = entry.second;
    // A post placed with its "signal" variable shows that signal at once.
    if (auto* track = dynamic_cast<Scene::TerrainTrackObject*>(object)) track->connectControl();
}
