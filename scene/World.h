#pragma once
// The scene of one map: terrain tiles, the registries of objects, track
// pieces and joints by id, the attached traffic-control systems, the update
// and render lists, the widget root and the sound manager.
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <vector>
#include "foundation/String.h"
#include "foundation/Vector3D.h"
#include "scene/ObjectHandle.h"

class Control;

namespace Render {
class RenderEngine;
}
namespace Sound {
class SoundManager;
}

namespace Scene {

class BaseObject;
class HUDControl;
class SceneListener;
class TerrainObject;
class TerrainTile;
class Track;
class TrackJoint;
struct ControlFile;

class World {
public:
    Render::RenderEngine* engine;   // not owned; the camera is read from it
    HUDControl* hudRoot;            // owned; root of the widget tree
    uint8_t showDummies = 0;
    uint8_t showWireHeights = 0;
    uint8_t showThirdRail = 0;
    uint32_t timeMultiplier = 1;    // game speed; the world does not read it
    SceneListener* listener;        // not owned; kept, never called
    Sound::SoundManager* sound;     // owned
    std::map<uint32_t, ObjectHandle> objects;
    std::map<uint32_t, Track*> tracks;       // not owned
    std::map<uint32_t, TrackJoint*> joints;  // not owned
    std::map<uint32_t, ControlFile*> controlFiles; // owned; key hashName(package + "." + file)
    std::list<ObjectHandle> updateList;
    std::list<ObjectHandle> renderList;
    std::set<ObjectHandle, ObjectHandle::ByAddress> kindSet; // track objects of non-zero kind
    std::list<TerrainTile*> tiles;  // owned
    uint32_t lastObjectId = 0;      // highest object id seen
    uint32_t lastTrackId = 0;       // one past the highest track id registered
    uint32_t lastJointId = 0;       // one past the highest joint id registered

    World(Render::RenderEngine* engine, SceneListener* listener);
    World(const World&) = delete;
    World& operator=(const World&) = delete;
    ~World();

    // Deletes the tiles (and with them their objects), detaches every control
    // file and empties the registries and lists; the widget root, sound,
    // flags and time multiplier stay.
    void clear();

    // Updates the objects of the update list (also those appended during the
    // walk), the attached systems in key order, the widgets, then the sound
    // listener from the camera and the sound manager.
    void update(float dt);

    int addObject(BaseObject* object);
    void addToUpdateList(TerrainObject* object);
    void addTrack(Track* track);
    void addJoint(TrackJoint* joint);
    void removeTrack(Track* track);
    void removeJoint(TrackJoint* joint);
    uint32_t newObjectId() { return ++lastObjectId; }
    uint32_t newTrackId() { return ++lastTrackId; }
    uint32_t newJointId() { return ++lastJointId; }
    // A new reference to the registered handle; empty when the id is unknown.
    ObjectHandle findObject(uint32_t id) const;
    Track* findTrack(uint32_t id) const;
    TrackJoint* findJoint(uint32_t id) const;
    void resolveJoints();

    // The tile at grid (x, z), created and linked to its neighbours when missing.
    TerrainTile* getTile(const int16_t grid[2]);
    // Unlinks the tile from the list without deleting it.
    void removeTile(TerrainTile* tile);
    // The first tile whose square (edges included) contains (x, z).
    TerrainTile* tileAt(const Vector3D& position) const;

    // Returns the key, or 0 when the file is attached already.
    uint32_t addControlFile(const String& package, const String& file);
    void removeControlFile(const String& package, const String& file);
    // The attached systems in ascending key order. Keeping a pointer keeps
    // the system alive after its file is detached.
    std::vector<std::shared_ptr<Control>> controls() const;

    void muteSound();
    void unmuteSound();
};

} // namespace Scene
