/*
 * Adds, removes and cuts terrain tiles on a left click, and moves a brush cursor over the ground
 * in Edit mode. A click picks a tile and a point from the world, and clickAt acts on them by the
 * mode given at construction. Removing runs in a fixed order: mayRemove asks the user, the world
 * lets go of the tile, and removeObjects then destroys what stood on it and reports it. Setting
 * done is how the tool asks to be ended.
 */
#include "editor/TerrainEditor.h"

#include <cstdio>
#include <set>
#include <vector>

#include "editor/Editor.h"
#include "editor/LineChanges.h"
#include "editor/TrackObjectsGone.h"
#include "render/TerrainBrush.h"
#include "foundation/Color32.h"
#include "foundation/DirectoryEntry.h"
#include "foundation/Folders.h"
#include "foundation/ReportOnce.h"
#include "foundation/ProductName.h"
#include "foundation/Stream.h"
#include "foundation/XMLNode.h"
#include "editor/EditorInputControl.h"
#include "hud/HUDFrame.h"
#include "platform/window/MessageBox.h"
#include "render/RenderEngine.h"
#include "render/TerrainMesh.h"
#include "scene/TerrainObject.h"
#include "scene/TerrainTile.h"
#include "scene/World.h"
#include "track/SwitchJoint.h"
#include "track/TerrainTrackObject.h"
#include "track/Track.h"
#include "track/TrackDelete.h"
#include "track/TrackObjectKind.h"

TerrainEditor::TerrainEditor(Editor* editor, Scene::HUDControl* hudRoot, int mode)
    : EditorFeature(editor, hudRoot), mode(mode) {
    // Set before the frame is looked up, so the cursor also shows in a layout without the frame.
    if (mode == Edit) terrainBrushVisible = 1;
    frame = hudRoot ? dynamic_cast<Scene::HUDFrame*>(hudRoot->findByName("terrain")) : nullptr;
    if (!frame) return;
    if (mode == Edit) frame->visible = true;
    // The callback is bound in each mode, although only Edit makes the frame visible. Without a
    // frame the texture lists are not read either.
    frame->setCloseCallback(this, &TerrainEditor::onFrameClosed);
    readTextureLists();
}

TerrainEditor::~TerrainEditor() {
    // Hidden and without callbacks: the frame must not call a deleted tool.
    if (frame) frame->close();
    // This flag lives outside the tool, so it would keep the cursor on screen after the tool is
    // gone.
    terrainBrushVisible = 0;
}

Scene::World* TerrainEditor::world() const { return editor ? editor->getWorld() : nullptr; }

void TerrainEditor::readTextureLists() {
    for (const DirectoryEntry& entry : listDirectory("Data", "*")) {
        if (!entry.isDirectory) continue;
        // Added before the checks below, so a folder without a readable list still takes up its
        // own index, with an empty list.
        textureFolders.emplace_back();
        std::vector<TerrainTextureEntry>& list = textureFolders.back();
        // A folder without a list has no textures; a list that cannot be read
        // is named once.
        const String path = String("Data/") + entry.name + "/textures.xml";
        if (!fileExists(path)) continue;
        XMLNode* document = nullptr;
        try {
            document = XMLNode::fromFile(path, true, 0);
        } catch (const XMLError& error) {
            // Only a parse error carries a line and column worth showing; other XML errors are
            // reported like a failed read.
            if (error.code == XMLERROR_PARSE)
                reportOnce("Texture list %s is not valid XML (line %d, column %d)", path.c_str(), error.line,
                           error.column);
            else
                reportOnce("Texture list %s cannot be read", path.c_str());
        } catch (const StreamError&) {
            reportOnce("Texture list %s cannot be read", path.c_str());
        }
        // Still null after either catch; the loop goes on with the next folder.
        if (!document) continue;
        for (XMLNode* texture : document->getChildren("texture", "*", true))
            list.push_back({texture->getAttribute("file"), texture->getAttribute("nl:name")});
        delete document;
    }
}

void TerrainEditor::update(float) {
    if (mode != Edit) return;
    Scene::World* w = world();
    if (!w) return;
    Vector3D point(0, 0, 0);
    Scene::TerrainTile* tile = nullptr;
    // When the pick finds no ground, the cursor stays at its last position.
    if (w->pickTile(&point, &tile)) terrainBrushPosition = point;
}

const char* TerrainEditor::modeName(int mode) {
    switch (mode) {
    case Add: return "Add Terrain";
    case Edit: return "Edit Terrain";
    case Remove: return "Remove Terrain";
    case Cut: return "Cut Terrain";
    }
    return "";
}

void TerrainEditor::drawOverlay() {
    const char* name = modeName(mode);
    Scene::World* w = world();
    if (!*name || !w || !w->engine) return;
    // The text box is the rightmost 125 units of the screen: at a width of 1280 it runs from 1155
    // to 1280.
    const float width = w->engine->settings.width;
    w->engine->drawText(Vector2D(width - 125, 3), Vector2D(width, 16), name, 14, Color32(0xFFFFFFFFu), -1);
}

void TerrainEditor::onControl(int id, bool pressed) {
    if (pressed && id == EditorCancel) done = true;
}

void TerrainEditor::onFrameClosed(int32_t) { done = true; }

void TerrainEditor::onMouseDown(const ScreenPoint&, uint16_t button, bool, bool, uint8_t) {
    if (button != 1) return;
    Scene::World* w = world();
    if (!w) return;
    Vector3D point(0, 0, 0);
    Scene::TerrainTile* tile = nullptr;
    // Both tests are needed, since clickAt uses the tile without checking it.
    if (!w->pickTile(&point, &tile) || !tile) return;
    clickAt(tile, point);
}

void TerrainEditor::clickAt(Scene::TerrainTile* tile, const Vector3D& point) {
    Scene::World* w = world();
    switch (mode) {
    case Add:
        // addNeighbour returns null when no free edge is near enough; the map then does not count
        // as edited.
        if (w && addNeighbour(w, tile, point)) markEdited();
        break;
    case Remove:
        if (w && mayRemove(tile)) {
            // Taken while the tile's objects and their junctions still exist, so that
            // removeObjects can compare it with what is left.
            const JunctionLinks linked = junctionLinks(*w);
            // Out of the world first, so that what its objects leave behind
            // (a switch's joint and junction) goes to objects that stay.
            w->removeTile(tile);
            w->removedTiles.push_back(tile); // its neighbours keep it; the world deletes it
            removeObjects(tile, linked);
            markEdited();
        }
        break;
    case Cut:
        // Only x and z of the hit point are kept; its height plays no part in the cut.
        tile->addTerrainPoint(Render::TerrainPoint{point.x, point.z});
        markEdited();
        break;
    default: break;
    }
}

bool TerrainEditor::mayRemove(Scene::TerrainTile* tile) {
    if (tile->objects.empty()) return true;
    // What goes: the tile's objects and what stands on their track.
    std::set<Scene::TerrainObject*> going(tile->objects.begin(), tile->objects.end());
    size_t pieces = 0;
    for (Scene::TerrainObject* object : tile->objects) {
        pieces += object->ownTracks.size();
        for (const Scene::Track* track : object->ownTracks)
            for (const Scene::ObjectHandle& standing : track->objects)
                if (auto* on = dynamic_cast<Scene::TerrainObject*>(standing.get())) going.insert(on);
    }
    // A carrier of its own (a switch's joint, not drawn) is no object the
    // user sees; the switch link it holds is counted.
    size_t objects = 0, switches = 0, signals = 0, joints = 0, boards = 0;
    for (Scene::TerrainObject* object : going) {
        if (!Scene::isOwnCarrier(*object)) ++objects;
        auto* onTrack = dynamic_cast<Scene::TerrainTrackObject*>(object);
        const TrackObjectLink link = onTrack ? onTrack->link() : TrackObjectLink();
        // Each object falls into one group at most, and a junction link comes first: an object
        // with such a link counts as a switch whatever its track link says.
        if (object->hasJunctionLink()) ++switches;
        else if (link.isSignal()) ++signals;
        else if (link.isCursor()) ++(Scene::kindCountsAxles(onTrack->kind) ? joints : boards);
    }
    const size_t named = switches + signals + joints + boards;
    if (objects == 0 && named == 0) return true;
    auto count = [](size_t n, const char* one, const char* many) {
        return String::format("%u %s", unsigned(n), n == 1 ? one : many);
    };
    String kinds;
    // Groups with a count of zero are left out. The first one is led in by a colon and the rest by
    // commas, so two signals and one switch give ": 2 signals, 1 switch".
    auto kind = [&](size_t n, const char* one, const char* many) {
        if (n == 0) return;
        kinds += (kinds.empty() ? ": " : ", ") + count(n, one, many);
    };
    kind(signals, "signal", "signals");
    kind(joints, "block joint", "block joints");
    kind(switches, "switch", "switches");
    kind(boards, "board or other bound object", "boards or other bound objects");
    const String where = String::format("the tile at (%d, %d)", int(tile->x), int(tile->z));
    const String what = count(objects, "object", "objects") + " (" +
                        count(pieces, "piece of track", "pieces of track") + ", " +
                        count(named, "named signalling object", "named signalling objects") + kinds + ")";
    // With five objects on tile (3, -1) this reads "Remove the tile at (3, -1)? 5 objects (2
    // pieces of track, 3 named signalling objects: 2 signals, 1 switch) go with it."
    const String text = "Remove " + where + "? " + what + " go with it.";
    const int answer = Platform::askQuestion(text.c_str(), productName.c_str(), {"Remove", "Cancel"}, 1);
    if (answer == 0) return true;
    // The question could not be put to the user, so the tile stays and the reason goes to the
    // editor's message instead.
    if (answer == Platform::QuestionNotShown && editor)
        editor->showMessage("Remove tile: " + where + " was not removed; no message box can ask about the " +
                            count(objects, "object", "objects") +
                            " that would go with it. Delete them with Edit Object first.");
    return false;
}

void TerrainEditor::removeObjects(Scene::TerrainTile* tile, const JunctionLinks& linked) {
    // A removed tile's objects are neither drawn nor saved; their track must
    // not stay in the network that the rest of the map runs on and saves.
    std::set<const Scene::Track*> pieces;
    // Handles rather than pointers: when destroying one object takes another with it, the other's
    // handle yields null instead of a freed address.
    std::vector<Scene::ObjectHandle> objects;
    for (Scene::TerrainObject* object : tile->objects) {
        pieces.insert(object->ownTracks.begin(), object->ownTracks.end());
        object->tile = tile;  // destroy leaves the list of its own tile
        objects.push_back(object->handle());
    }
    // Vehicles leave first, while the track they stand on still exists.
    if (editor && !pieces.empty()) editor->removeVehiclesOn(pieces);
    // The names and, below, the state of the line are gathered before the deletion; the report at
    // the end needs both from before it.
    const NamedObjects gone = namedObjectsGoing({tile->objects.begin(), tile->objects.end()}, true,
                                                editor ? editor->placeable : PlaceableObjects());
    Scene::World* w = world();
    const LineChanges line(w);
    // Destroying one may take others along (those standing on its track).
    if (w) {
        Scene::deleteWithTrack(*w, objects);
    } else {
        for (const Scene::ObjectHandle& handle : objects)
            if (Scene::BaseObject* object = handle.get()) object->destroy();
    }
    reportObjectsGone(editor, "The removed tile", gone, w ? junctionLinksGone(linked, *w) : String(),
                      line.afterEdit(w));
}

// Works on the tile's square in world units. With a tile size of 100, tile (2, 1) spans x 200 to
// 300 and z 100 to 200. A click at (295, 150) is 50 from the north edge and 5 from the east edge,
// so the tile at grid (3, 1) is fetched.
Scene::TerrainTile* TerrainEditor::addNeighbour(Scene::World* world, Scene::TerrainTile* tile, const Vector3D& p) {
    const float size = Scene::TerrainTile::size();
    const float left = size * tile->x, bottom = size * tile->z;
    struct Side {
        const char* label;
        float distance;
        int16_t dx, dz;
    };
    const Side sides[4] = {
        {"North edge: %.2f\n", bottom + size - p.z, 0, 1},
        {"East edge: %.2f\n", left + size - p.x, 1, 0},
        {"South edge: %.2f\n", p.z - bottom, 0, -1},
        {"West edge: %.2f\n", p.x - left, -1, 0},
    };
    // The index serves both the table and hasNeighbour, so the order of the sides must match the
    // tile's. The first free edge in reach wins, and a click near a corner adds one tile only.
    for (uint8_t i = 0; i < 4; ++i) {
        if (tile->hasNeighbour(i)) continue;
        std::printf(sides[i].label, sides[i].distance);
        std::fflush(stdout);
        if (sides[i].distance < EdgeReach) {
            const int16_t grid[2] = {int16_t(tile->x + sides[i].dx), int16_t(tile->z + sides[i].dz)};
            return world->getTile(grid);
        }
    }
    return nullptr;
}
