#pragma once
// The scene of one map: terrain tiles, the registries of objects, track
// pieces and joints by id, the attached traffic-control systems, the update
// and render lists, the widget root and the sound manager.
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <unordered_map>
#include <vector>
#include "foundation/String.h"
#include "foundation/Vector3D.h"
#include "scene/ObjectHandle.h"

class Control;
class Matrix4x4;
class Stream;
class TrackPosition;

namespace Render {
class Mesh;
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
    // The systems of detached files, kept until the world is cleared: what
    // ran on them (vehicles placed in the editor) may still point into them.
    std::vector<std::shared_ptr<Control>> detachedControls;
    std::list<ObjectHandle> updateList;
    std::list<ObjectHandle> renderList;
    std::set<ObjectHandle, ObjectHandle::ByAddress> kindSet; // track objects of non-zero kind
    std::list<TerrainTile*> tiles;  // owned
    // Tiles the terrain editor took out (after removeTile): no longer drawn,
    // picked or saved, still the neighbour of the tiles beside them; deleted
    // with the world.
    std::list<TerrainTile*> removedTiles;
    // The courses of deleted pieces that the line ran through, kept while a
    // free end of the line lies on one (a train stops there; the save and
    // the start of the modes say so). Owned by nothing else, not in the
    // registries.
    std::vector<std::shared_ptr<const Track>> deletedCourses;
    // What the reader of the map's kept courses found damaged, until the
    // next save ("" when nothing).
    String keptCoursesDamage;
    // Where a course lost with that damage may have shown the line cut: the
    // free ends a train could reach then, at no buffer stop and no cut by
    // the courses read (until the next save).
    std::vector<Vector3D> keptCoursesLostAt;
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
    // Moves every single, spline and track object into the first tile whose
    // square contains its reference point (WorldRelocation.cpp); objects
    // outside every tile stay where they are. Returns how many moved.
    uint32_t relocateObjects();

    // Returns the key, or 0 when the file is attached already. Links of the
    // objects kept by name bind in the systems attached now.
    uint32_t addControlFile(const String& package, const String& file);
    // The links a detached system bound, by kind: they are kept as the names
    // they bound and bind again when a system with those names is attached.
    struct ControlUnbinding {
        uint32_t switches = 0, signals = 0, blockJoints = 0, others = 0;
        uint32_t total() const { return switches + signals + blockJoints + others; }
    };
    // Detaches the file; the objects' links into its system go back to their
    // names (and bind in the system now first when it has them).
    ControlUnbinding removeControlFile(const String& package, const String& file);
    // Every object binds the links it keeps by name in the first system.
    void bindControls();
    // The attached systems in ascending key order. Keeping a pointer keeps
    // the system alive after its file is detached.
    std::vector<std::shared_ptr<Control>> controls() const;

    void muteSound();
    void unmuteSound();

    // ===== Rendering and editor markers (WorldRendering.cpp) =====
    // Queues the tiles, the live objects of the render list and, while the
    // editor flags are set, the wire-height and third-rail markers of every
    // track piece.
    void render();
    // Marker meshes of the package "Global"; null when they cannot be loaded.
    Render::Mesh* wireMarkerMesh() const;
    // Side 1 left, 2 right, anything else the "none" marker.
    Render::Mesh* thirdRailMarkerMesh(uint8_t side) const;
    // World matrix of the wire marker at end 0 (start) or 1 (end) of the
    // piece: raised by the wire height, the end marker turned back along the
    // piece, pitched and turned like the track but never rolled.
    static Matrix4x4 wireMarkerMatrix(const Track& track, uint8_t end);
    // World matrix of the third-rail marker at the middle of the piece.
    static Matrix4x4 thirdRailMarkerMatrix(const Track& track);
    // ===== end rendering =====

    // ===== Picking (WorldPicking.cpp) =====
    // The terrain object under the mouse; false also when terrain is nearer
    // (hit and object then still name the object).
    bool pickObject(Vector3D* hit, ObjectHandle* object);
    // Every terrain object under the mouse that no terrain hides, nearest
    // first (at equal distance in tile and list order), with the point hit.
    struct PickedObject {
        ObjectHandle object;
        Vector3D hit;
    };
    std::vector<PickedObject> pickObjects();
    // The registered object under the mouse, dynamic ones included; terrain
    // is ignored. hit and object are written only on a hit.
    bool pickAnyObject(Vector3D* hit, ObjectHandle* object);
    // The hit of the segment on the tiles' objects nearest to from.
    bool intersectSegment(const Vector3D& from, const Vector3D& to, Vector3D* hit, ObjectHandle* object);
    // The first tile (list order) whose terrain the mouse ray hits.
    bool pickTile(Vector3D* hit, TerrainTile** tile);
    // The editor's placing pick: the first pick box hit, else the first
    // track piece (id order), else the first terrain. Position and angles
    // are not written for a track piece.
    bool pick(Vector3D* position, Vector3D* angles, TerrainTile** tile, TrackPosition* onTrack);
    // The first wire-height marker hit (id order, start before end).
    bool pickWireMarker(Track** track, uint8_t* end);
    // The first third-rail marker hit (id order).
    bool pickThirdRailMarker(Track** track);
    // ===== end picking =====

    // ===== World body of map files (WorldBody.cpp) =====
    // Writes the body (layout of version 4). False when the stream did not
    // take every byte.
    bool write(Stream& stream);
    // Reads a body of the given map version into the cleared world and
    // resolves the objects' links. A body that is cut short or damaged
    // prints one line, keeps the objects read before the damage and gives
    // false.
    bool read(Stream& stream, uint32_t version);
    // ===== end world body =====

private:
    // The tiles of the list by grid place (x in the high 16 bits, z in the
    // low); kept by getTile, removeTile and clear, the only ways tiles come
    // and go.
    std::unordered_map<uint32_t, TerrainTile*> tileIndex;
};

} // namespace Scene
