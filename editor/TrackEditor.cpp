/*
 * Offers the track pieces found in the catalogues of the data packs and turns editor keys into
 * placement values. The constructor fills the pack and piece lists; choosing a pack narrows the
 * pieces, and choosing a piece loads its mesh, resets the placement and refills the submesh panel.
 * Choices in that panel go to both the stored mesh state and the preview object. The preview is
 * held by a handle and can be absent, so it is looked up anew at each use.
 */
#include "editor/TrackEditor.h"

#include <cstdio>

#include "editor/CatalogReader.h"
#include "editor/Editor.h"
#include "foundation/Color32.h"
#include "foundation/DataFiles.h"
#include "foundation/FileStream.h"
#include "foundation/PackIndex.h"
#include "editor/EditorInputControl.h"
#include "hud/HUDFrame.h"
#include "hud/HUDList.h"
#include "hud/HUDText.h"
#include "render/Mesh.h"
#include "render/RenderEngine.h"
#include "render/SubMesh.h"
#include "scene/TerrainSplineObject.h"
#include "scene/World.h"

namespace {

// The name a track item is listed under: the name with the lowest code.
String itemName(const CatalogItem& item) { return item.names.empty() ? String() : item.names.begin()->second; }

// A list row carries two 32-bit numbers, so the 64-bit key is split between them:
// 0x0000000500000007 becomes 7 and 5. onObjectSelected looks the piece up by the row's data again.
uint32_t low(FileKey key) { return uint32_t(key & 0xFFFFFFFFu); }
uint32_t high(FileKey key) { return uint32_t(key >> 32); }


}  // namespace

TrackEditor::TrackEditor(Editor* editor, Scene::HUDControl* hudRoot, int mode)
    : EditorFeature(editor, hudRoot), mode(mode) {
    if (!hudRoot) return;
    Scene::HUDFrame* frame;
    Scene::HUDList* packList;
    Scene::HUDList* pieceList;
    // getControl throws when a control is missing, so past this block all three pointers are set.
    try {
        frame = hudRoot->getControl<Scene::HUDFrame>("addtrk");
        packList = hudRoot->getControl<Scene::HUDList>("addtrk_packlist");
        pieceList = hudRoot->getControl<Scene::HUDList>("addtrk_objlist");
    } catch (int) {
        return;  // no frame: only CONTROL_CANCEL ends the tool
    }
    frame->visible = true;
    frame->setCloseCallback(this, &TrackEditor::onFrameClosed);
    packList->setSelectCallback(this, &TrackEditor::onPackSelected);
    pieceList->setSelectCallback(this, &TrackEditor::onObjectSelected);
    packList->clear();
    pieceList->clear();
    readCatalogues(packList, pieceList);
    // Sorting changes the row order, so a row number is no index into packItems. The select
    // handlers go by the row's text or data instead.
    packList->sort();
    pieceList->sort();
}

// Closes the frame so that it no longer calls this tool, then uses beforeSave to take the preview
// out of the world.
TrackEditor::~TrackEditor() {
    if (auto* frame = Scene::findControl<Scene::HUDFrame>(hudRoot, "addtrk")) frame->close();
    beforeSave();
}

void TrackEditor::beforeSave() {
    // The preview is a piece in a tile's object list like any other.
    if (Scene::BaseObject* object = preview.get()) object->destroy();
    preview.reset();
}

Scene::World* TrackEditor::world() const { return editor ? editor->getWorld() : nullptr; }

Scene::HUDText* TrackEditor::field(const char* name) const { return Scene::findControl<Scene::HUDText>(hudRoot, name); }

Scene::TerrainSplineObject* TrackEditor::previewObject() const {
    return dynamic_cast<Scene::TerrainSplineObject*>(preview.get());
}

void TrackEditor::readCatalogues(Scene::HUDList* packList, Scene::HUDList* pieceList) {
    std::vector<String> packs;
    listPacks(packs);
    for (const String& pack : packs) {
        // A pack is listed even if it has no catalogue; choosing it then shows an empty piece
        // list.
        packItems.push_back(CatalogPack{pack, {}});
        packList->addItem(pack, 0, 0);
        if (!dataFileExists(pack, "editor.dat")) continue;
        std::unique_ptr<FileStream> file(openDataFile(pack, "editor.dat"));
        if (!file) continue;
        CatalogReader reader(*file, pack + "/editor.dat");
        uint32_t count = 0;
        if (reader.readCount(count)) {
            for (uint32_t i = 0; i < count; ++i) {
                std::unique_ptr<CatalogItem> item(new CatalogItem);
                // A failed record ends this pack, but the pieces read before it stay. Records
                // follow one another in the stream, so each must be read in full before the next
                // line can skip it for not being track.
                if (!reader.readRecord(*item)) break;
                if (!(item->flags & CatalogTrackItem)) continue;
                item->variables.clear();  // the track tool has no variables panel
                // Taken before the move, which leaves item null. ownedItems owns the piece;
                // packItems and itemsById only point to it.
                CatalogItem* held = item.get();
                ownedItems.push_back(std::move(item));
                packItems.back().items.push_back(held);
                // If two records share an id, the later one replaces the earlier here, while both
                // keep their row in the list.
                itemsById[held->id] = held;
                pieceList->addItem(itemName(*held), low(held->id), high(held->id));
            }
        }
        reader.report();
    }
}

void TrackEditor::onFrameClosed(int32_t) { done = true; }

void TrackEditor::onPackSelected(int32_t, int32_t row) {
    auto* packList = Scene::findControl<Scene::HUDList>(hudRoot, "addtrk_packlist");
    auto* pieceList = Scene::findControl<Scene::HUDList>(hudRoot, "addtrk_objlist");
    if (!packList || !pieceList || row < 0 || uint32_t(row) >= packList->size()) return;
    const String name = packList->item(uint32_t(row)).text;
    pieceList->clear();
    for (const CatalogPack& pack : packItems) {
        // Packs are found by name because the list was sorted after packItems was filled.
        if (!(pack.name == name)) continue;
        for (CatalogItem* item : pack.items) pieceList->addItem(itemName(*item), low(item->id), high(item->id));
        break;
    }
    pieceList->sort();
}

void TrackEditor::onObjectSelected(int32_t, int32_t row) {
    auto* pieceList = Scene::findControl<Scene::HUDList>(hudRoot, "addtrk_objlist");
    if (!pieceList || row < 0 || uint32_t(row) >= pieceList->size()) return;
    auto found = itemsById.find(pieceList->itemData(uint32_t(row)));
    if (found == itemsById.end()) return;
    selectedItem = found->second;
    // An index from the previous piece could lie beyond the segments of the new one.
    attachIndex = 0;

    Scene::World* w = world();
    mesh = w && w->engine ? w->engine->getMesh(selectedItem->id) : nullptr;
    if (!mesh) {
        std::printf("Cannot load the mesh of track item %s\n", itemName(*selectedItem).c_str());
        std::fflush(stdout);
    }
    if (Scene::TerrainSplineObject* object = previewObject()) {
        // An existing preview changes to the new mesh in place and keeps its handle.
        if (mesh) {
            object->setMesh(mesh);
            object->rebuildInstances();
        } else {
            // a preview without a mesh could be laid as invisible track
            object->destroy();
            preview.reset();
        }
    }
    trackMode = ModeNone;
    clearAdjustments();

    // Submesh keys and part states belong to one mesh, so the old ones are dropped before the new
    // mesh fills them in. Without a mesh both stay empty.
    meshState.parts.clear();
    meshState.selections.clear();
    if (mesh) {
        mesh->initSubMeshSelection(meshState);
        mesh->initPartStates(meshState.parts);
    }
    fillSubMeshPanel();
}

void TrackEditor::clearAdjustments() {
    offset = offsetRate = adjust = adjustRate = Vector3D(0, 0, 0);
}

void TrackEditor::fillSubMeshPanel() {
    auto* choice = Scene::findControl<Scene::HUDList>(hudRoot, "addtrk_submesh");
    auto* mult = Scene::findControl<Scene::HUDList>(hudRoot, "addtrk_submeshmult");
    auto* part = Scene::findControl<Scene::HUDList>(hudRoot, "addtrk_submeshpart");
    if (!choice || !mult || !part) return;
    choice->setSelectCallback(this, &TrackEditor::onSubMeshSelected);
    part->setSelectCallback(this, &TrackEditor::onSubMeshPartSelected);
    mult->setSelectCallback(this, &TrackEditor::onSubMeshMultSelected);
    mult->clear();
    choice->clear();
    part->clear();
    if (!mesh) return;
    for (Render::SubMesh* sub : mesh->subMeshes) {
        // A submesh with a single variant that is off by default (255) is a plain on or off choice
        // and goes to the list with multiple selection. The others go to the choice list, whose
        // variants appear in the part list.
        const bool single = sub->variants.size() == 1 && sub->defaultVariant() == 255;
        (single ? mult : choice)->addItem(sub->name, sub->key(), 0);
    }
}

// Stores the variant twice: in meshState, which outlives a preview, and in the preview object if
// there is one. The value 255 stands for switched off.
void TrackEditor::setPreviewVariant(uint8_t key, uint8_t variant) {
    meshState.selections[key].variant = variant;
    if (Scene::BaseObject* object = preview.get()) object->subMeshSelection(key).variant = variant;
}

void TrackEditor::onSubMeshSelected(int32_t, int32_t row) {
    auto* choice = Scene::findControl<Scene::HUDList>(hudRoot, "addtrk_submesh");
    auto* part = Scene::findControl<Scene::HUDList>(hudRoot, "addtrk_submeshpart");
    if (!choice || !part || row < 0 || uint32_t(row) >= choice->size()) return;
    const uint8_t key = uint8_t(choice->itemData(uint32_t(row)));
    part->clear();
    part->addItem("disabled", 255, 0);
    // "disabled" is only the starting choice; the loop moves the selection to the variant in use.
    // With ids 0, 1 and 2 and variant 2 stored, the variants take rows 1 to 3 and row 3 ends up
    // selected.
    part->setSelected(0, true);
    if (!mesh) return;
    for (Render::SubMesh* sub : mesh->subMeshes) {
        if (sub->key() != key || sub->variants.empty()) continue;
        for (const Render::SubMeshVariant& variant : sub->variants) {
            const int32_t added = part->addItem(variant.name, variant.id, 0);
            if (meshState.selections[key].variant == variant.id) part->setSelected(added, true);
        }
    }
}

void TrackEditor::onSubMeshPartSelected(int32_t, int32_t row) {
    auto* choice = Scene::findControl<Scene::HUDList>(hudRoot, "addtrk_submesh");
    auto* part = Scene::findControl<Scene::HUDList>(hudRoot, "addtrk_submeshpart");
    if (!choice || !part || row < 0 || uint32_t(row) >= part->size()) return;
    const int32_t chosen = choice->selectedIndex();
    const uint8_t key = chosen >= 0 ? uint8_t(choice->itemData(uint32_t(chosen))) : 0;
    // The row's data is the variant id, or 255 for the "disabled" row.
    setPreviewVariant(key, uint8_t(part->itemData(uint32_t(row))));
}

void TrackEditor::onSubMeshMultSelected(int32_t, int32_t) {
    auto* mult = Scene::findControl<Scene::HUDList>(hudRoot, "addtrk_submeshmult");
    if (!mult) return;
    // The row passed in is ignored and the whole list is applied again: a selected row gets
    // variant 0, an unselected one 255.
    for (uint32_t j = 0; j < mult->size(); ++j)
        setPreviewVariant(uint8_t(mult->itemData(j)), mult->isSelected(int32_t(j)) ? 0 : 255);
}

void TrackEditor::drawOverlay() {
    // The editor starts the tool with mode 3; only mode 0 shows the name.
    if (mode != 0) return;
    Scene::World* w = world();
    if (!w || !w->engine) return;
    const float width = w->engine->settings.width;
    w->engine->drawText(Vector2D(width - 125, 3), Vector2D(width, 16), "Add Track", 14, Color32(0xFFFFFFFFu), -1);
}

void TrackEditor::onControl(int id, bool pressed) {
    // Turning, raising and tilting run at a rate for as long as the key is held, so release sets
    // the rate to 0. Moving left and right is a step of 0.5 per press and needs nothing here.
    if (!pressed) {
        switch (id) {
        case EditorObjTurnLeft:
        case EditorObjTurnRight: adjustRate.y = 0; break;
        case EditorObjMoveUp:
        case EditorObjMoveDown: offsetRate.y = 0; break;
        case EditorObjTurnUp:
        case EditorObjTurnDown: adjustRate.x = 0; break;
        default: break;
        }
        return;
    }
    switch (id) {
    case EditorObjMoveLeft: offset.x -= 0.5f; break;
    case EditorObjMoveRight: offset.x += 0.5f; break;
    case EditorObjTurnLeft: adjustRate.y = -1.0f; break;
    case EditorObjTurnRight: adjustRate.y = 1.0f; break;
    case EditorObjMoveUp: offsetRate.y = 1.0f; break;
    case EditorObjMoveDown: offsetRate.y = -1.0f; break;
    case EditorObjTurnUp: adjustRate.x = 5.0f; break;
    case EditorObjTurnDown: adjustRate.x = -5.0f; break;
    case EditorCancel:
        // Cancel works in two stages: the first press leaves the current track mode, and a press
        // with no mode active ends the tool.
        if (trackMode != ModeNone) trackMode = ModeNone;
        else done = true;
        offset = adjust = Vector3D(0, 0, 0);
        break;
    case EditorTrackAttach:
        // Each segment offers two attach positions: a piece with three segments runs through 0 to
        // 5 and then returns to 0. The selected piece is tested first because there may be none
        // yet.
        if (selectedItem && ++attachIndex >= 2 * selectedItem->segments.size()) attachIndex = 0;
        break;
    case EditorTrackAuto:
    case EditorTrackDynamic:
    case EditorTrackStraight:
    case EditorTrackCurve:
    case EditorTrackSBend:
    case EditorTrackJoin:
        // The key ids and the modes must be numbered in the same order without gaps: the key two
        // after EditorTrackAuto selects ModeAuto + 2.
        trackMode = id - EditorTrackAuto + ModeAuto;
        // An end pointed at under the previous mode is forgotten.
        endPointed = PointedEnd();
        break;
    case EditorTrackNoSlope: noSlope = !noSlope; break;
    default: break;
    }
}
