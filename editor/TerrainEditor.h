#pragma once
// The route editor's terrain tile tool. Its mode decides what a left click
// does: Add (6) creates the missing neighbour tile at an edge within 8 m of
// the click, Edit (7) only shows the terrain cursor and the frame "terrain",
// Remove (10) takes the clicked tile out of the map, Cut (11) cuts a hole
// into the ground at the clicked point.
#include <cstdint>
#include <vector>

#include "editor/EditorFeature.h"
#include "editor/TrackObjectsGone.h"
#include "foundation/String.h"
#include "foundation/Vector3D.h"
#include "hud/HUDListener.h"

namespace Scene {
class HUDFrame;
class TerrainTile;
class World;
}

// One texture of a data folder's "textures.xml".
struct TerrainTextureEntry {
    String file;
    String name;
};

class TerrainEditor : public EditorFeature, public Scene::HUDListener {
public:
    enum Mode { Add = 6, Edit = 7, Remove = 10, Cut = 11 };
    // A click closer than this to a free edge adds the tile beyond it.
    static constexpr float EdgeReach = 8.0f;

    int mode;
    Scene::HUDFrame* frame = nullptr;  // "terrain"; null when the layout has none
    std::vector<std::vector<TerrainTextureEntry>> textureFolders;  // per folder of "Data"

    TerrainEditor(Editor* editor, Scene::HUDControl* hudRoot, int mode);
    ~TerrainEditor() override;

    void update(float dt) override;
    void drawOverlay() override;
    void onControl(int id, bool pressed) override;
    void onMouseDown(const ScreenPoint& position, uint16_t button, bool shift, bool ctrl, uint8_t extra) override;
    void onFrameClosed(int32_t id);

    // What a left click does with the tile hit and the hit point.
    void clickAt(Scene::TerrainTile* tile, const Vector3D& point);
    // Remove mode: a tile that carries objects goes only when the user says
    // so, asked what goes with it; false (nothing removed) on Cancel or
    // when no box can ask.
    bool mayRemove(Scene::TerrainTile* tile);
    // Deletes the tile's objects, with what stands on their track and the
    // placed vehicles on it, once the tile is out of the world; names on the
    // message line what went, and the switch links of `linked` (counted
    // before) that went with them.
    void removeObjects(Scene::TerrainTile* tile, const JunctionLinks& linked);
    // Add mode: prints the distance to each free edge in turn (north, east,
    // south, west) and creates the neighbour of the first one nearer than
    // EdgeReach; returns it, or null.
    static Scene::TerrainTile* addNeighbour(Scene::World* world, Scene::TerrainTile* tile, const Vector3D& point);
    // The name shown at the top right; "" for an unknown mode.
    static const char* modeName(int mode);

private:
    Scene::World* world() const;
    void readTextureLists();
};
