#pragma once
// The route editor's track-laying tool. It reads the track items of every
// pack's editor catalogue into the lists of its frame "addtrk", previews the
// chosen item under the mouse as a spline object between a start and an end
// frame, and lays it with a left click: the piece object, one track per
// segment and the joints that connect the new ends to each other and to the
// existing track (TrackEditorLaying.cpp). In TrackMode none the preview runs
// straight from the mouse; the mode keys freeze the start and let the end
// follow the mouse by the mode's rule (TrackEditorGeometry.cpp).
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "editor/CatalogItem.h"
#include "editor/EditorFeature.h"
#include "foundation/FileKey.h"
#include "foundation/String.h"
#include "foundation/Vector3D.h"
#include "hud/HUDListener.h"
#include "render/MeshState.h"
#include "scene/ObjectHandle.h"
#include "track/TrackFrame.h"

class TrackPosition;
namespace Render {
class Mesh;
}
namespace Scene {
class HUDList;
class HUDText;
class TerrainSplineObject;
class Track;
class TerrainTile;
class World;
}

class TrackEditor : public EditorFeature, public Scene::HUDListener {
public:
    enum TrackMode : int32_t { ModeNone = 0, ModeAuto, ModeDynamic, ModeStraight, ModeCurve, ModeSBend, ModeJoin };
    enum AdjustState : uint8_t { AdjustIdle = 0, AdjustSlope = 1, AdjustHeight = 2 };
    static constexpr float DetentTime = 0.25f;

    // One pack's track items, in file order.
    struct CatalogPack {
        String name;
        std::vector<CatalogItem*> items;
    };

    int mode;
    std::vector<CatalogPack> packItems;          // one per pack, listPacks order
    std::map<FileKey, CatalogItem*> itemsById;   // a later pack's item replaces an earlier one
    CatalogItem* selectedItem = nullptr;
    uint8_t noSlope = 0;
    uint32_t attachIndex = 0;  // even k: start of segment k/2; odd k: end of segment (k-1)/2
    MeshState meshState;
    Render::Mesh* mesh = nullptr;
    Scene::ObjectHandle preview;
    int32_t trackMode = ModeNone;
    TrackFrame startFrame;
    TrackFrame endFrame;
    float verticalRadius = 0.0f;
    Vector3D offset;       // x sideways, y height
    Vector3D offsetRate;
    Vector3D adjust;       // x slope value, y heading, z roll
    Vector3D adjustRate;
    uint8_t adjustState = AdjustIdle;
    float detentTimer = 0.0f;
    // A track end the pick put a frame on (track id 0: none): the start's
    // while the mode is none, the end's in the other modes. Join mode joins
    // the piece to the ends it was pointed at, also at an angle; elsewhere an
    // end left free there is said on the message line.
    struct PointedEnd {
        uint32_t track = 0;
        uint8_t which = 0;
    };
    PointedEnd startPointed, endPointed;

    TrackEditor(Editor* editor, Scene::HUDControl* hudRoot, int mode);
    ~TrackEditor() override;

    void update(float dt) override;
    void beforeSave() override;
    void drawOverlay() override;
    void onControl(int id, bool pressed) override;
    void onMouseDown(const ScreenPoint& position, uint16_t button, bool shift, bool ctrl, uint8_t extra) override;

    // Callbacks of the frame "addtrk" and its lists.
    void onFrameClosed(int32_t id);
    void onPackSelected(int32_t listId, int32_t row);
    void onObjectSelected(int32_t listId, int32_t row);
    void onSubMeshSelected(int32_t listId, int32_t row);
    void onSubMeshPartSelected(int32_t listId, int32_t row);
    void onSubMeshMultSelected(int32_t listId, int32_t row);

    // One update after a successful pick: adjustments, pick frame, the mode's
    // end frame, the preview and the texts. False when a text field is missing.
    bool step(float dt, const Vector3D& point, const Vector3D& angles, Scene::TerrainTile* tile,
              const TrackPosition& onTrack);
    // Turns the preview into track (the left click). False when nothing was laid.
    bool layPiece();

    // The leading decimal number of a text; 0 when it does not begin with one.
    static float leadingNumber(const String& text);
    // The live preview, or null.
    Scene::TerrainSplineObject* previewObject() const;

private:
    std::vector<std::unique_ptr<CatalogItem>> ownedItems;

    Scene::World* world() const;
    Scene::HUDText* field(const char* name) const;
    void readCatalogues(Scene::HUDList* packList, Scene::HUDList* pieceList);
    void fillSubMeshPanel();
    void setPreviewVariant(uint8_t key, uint8_t variant);
    void clearAdjustments();
    // Steps 5 to 9 of the update: slope and height, the pick frame, the mode.
    void adjustSlopeAndHeight(float dt, Scene::HUDText* slope, Scene::HUDText* height);
    void pickFrame(const Vector3D& point, const Vector3D& angles, const TrackPosition& onTrack, Vector3D* position,
                   Vector3D* frameAngles, PointedEnd* pointed) const;
    // The free track end (no partner) nearest the point across the ground,
    // within Scene::EndReach; for the end of a piece being laid, not the one
    // it starts at, and one that faces its start before any nearer that
    // faces away.
    Scene::Track* freeEndNear(const Vector3D& point, uint8_t* which) const;
    // Whether a track end opens towards the start of the piece being laid
    // (a joined end always does: the piece takes a place beside its piece).
    bool facesStart(const Scene::Track& t, uint8_t which) const;
    void modeStep(const Vector3D& position, const Vector3D& angles, Scene::HUDText* length, Scene::HUDText* curve,
                  uint8_t* type, float* run);
};
