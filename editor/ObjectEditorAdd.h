#pragma once
// The route editor's tool for adding objects: the frame "addobj" lists the
// packs and the catalogue's object items; a preview of the chosen item
// follows the mouse (on a pick box, on a track piece's centre line, snapped
// to 5 m with Shift, or on the terrain), keys move, turn and scale it, and a
// left click places a copy: a track object on a track piece, else a single
// object. Two panels prepare the sub-mesh variants and the variables that
// every placed object gets.
#include <cstdint>
#include <map>

#include "editor/ObjectEditor.h"
#include "foundation/VariableValue.h"
#include "foundation/Vector3D.h"
#include "render/MeshState.h"
#include "scene/ObjectHandle.h"
#include "track/TrackPosition.h"

namespace Render {
class Mesh;
class RenderEngine;
}
namespace Scene {
class DynamicObject;
class HUDFrame;
class HUDList;
class TerrainTile;
class World;
}

class ObjectEditorAdd : public ObjectEditor {
public:
    // What the editor's pick found under the mouse.
    struct Pick {
        Vector3D point;
        Vector3D angles;
        Scene::TerrainTile* tile = nullptr;
        TrackPosition position;  // with a track piece when a piece was hit
    };

    Scene::HUDFrame* frame = nullptr;
    CatalogItem* selectedItem = nullptr;
    Render::Mesh* mesh = nullptr;
    Scene::DynamicObject* preview = nullptr;  // owned through previewHandle
    Scene::ObjectHandle previewHandle;
    MeshState meshState;                      // copied onto every placed object
    std::map<uint32_t, VariableValue> variables;  // written into every placed object
    Vector3D offset, moveRate;
    Vector3D angles, turnRate;
    Vector3D scale, scaleRate;
    Vector3D pickPoint, pickAngles;
    Scene::HUDList* packList = nullptr;
    Scene::HUDList* categoryList = nullptr;
    Scene::HUDList* objectList = nullptr;

    // Shows "addobj" and fills its lists. When the layout lacks one of the
    // frame's controls the tool says so and finishes at once.
    ObjectEditorAdd(Editor* editor, Scene::HUDControl* hudRoot);
    // Hides the frame (clearing its callbacks) and removes the preview.
    ~ObjectEditorAdd() override;

    void update(float dt) override;
    void drawOverlay() override;
    void onControl(int id, bool pressed) override;
    void onMouseDown(const ScreenPoint& position, uint16_t button, bool shift, bool ctrl, uint8_t extra) override;
    void onMouseMove(const ScreenPoint& position, const ScreenPoint& delta, uint16_t buttonMask, bool shift,
                     bool ctrl, uint8_t extra) override;

    // Callbacks of the frame.
    void onFrameClosed(int32_t id);
    void onPackSelected(int32_t list, int32_t row);
    void onObjectSelected(int32_t list, int32_t row);
    void onPlacementChanged(int32_t id);
    // The sub-mesh and variables panels (ObjectEditorAddPanels.cpp).
    void onSubMeshSelected(int32_t list, int32_t row);
    void onSubMeshPartSelected(int32_t list, int32_t row);
    void onSubMeshMultSelected(int32_t list, int32_t row);
    void onVariableSelected(int32_t list, int32_t row);
    void onVariableChanged(int32_t id);

    // The editor's pick under the mouse with the Shift snapping; false when
    // nothing is hit.
    bool pickUnderMouse(bool shift, Pick& out);
    // The position at the nearest whole multiple of 5 m along its piece
    // (not limited to the piece's length).
    static TrackPosition snapToFiveMetres(const TrackPosition& position);
    // Places a copy of the chosen item at the pick.
    void place(const Pick& pick);

private:
    Scene::World* world() const;
    Render::RenderEngine* engine() const;
    void fillSubMeshPanel();
    void fillVariablesPanel();
};
