#pragma once
// Base of the objects placed in the landscape. Each belongs to one tile,
// which owns it; it carries its mesh, the 3D sounds the mesh declares, the
// track pieces and joints it owns, a state that drives switchable sub-meshes
// and turnout joints, an optional switch link and object link, an
// activation count, the editor's pick boxes, and its record in map files.
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <vector>
#include "foundation/FileKey.h"
#include "foundation/PickBox.h"
#include "foundation/String.h"
#include "scene/BaseObject.h"

class Control;
struct MeshSound;
namespace Render {
class Mesh;
}
namespace Sound {
class Sound3D;
}
namespace TrafficControl {
class Junction;
}

namespace Scene {

class AnimationPlayer;
class TerrainTile;
class Track;
class TrackJoint;

class TerrainObject : public BaseObject {
public:
    // One sound record of the mesh and the sound made for it (null when its
    // file could not be loaded).
    struct SoundEntry {
        const MeshSound* definition;  // owned by the mesh
        Sound::Sound3D* sound;        // registered with the world's sound manager; destroyed with the object
    };

    // Link mode written for an object without a switch link.
    enum : uint8_t { LinkDirect = 0, LinkInverted = 1, NoLink = 255 };
    // The links to traffic control an object unbinds, as bits.
    enum : uint8_t { BoundSwitch = 1, BoundSignal = 2, BoundBlockJoint = 4, BoundOther = 8 };

    uint8_t selected = 0;                  // set by the editor; drawn unbatched
    Render::Mesh* mesh = nullptr;          // owned by the engine's mesh cache
    uint8_t dummy = 0;                     // marker drawn only while the world shows dummies
    AnimationPlayer* animationPlayer = nullptr;  // owned; made by subclasses
    std::list<Track*> ownTracks;           // owned
    std::list<TrackJoint*> ownJoints;      // owned
    std::vector<PickBox> pickBoxes;        // editor only; not saved
    std::vector<SoundEntry> sounds;        // one per sound record of the mesh
    TerrainTile* tile;                     // the tile whose list holds the object
    uint8_t hasStateSubMesh = 0;           // a selection has flags 3
    uint8_t state = 0;
    // The switch link is junctionName and linkMode, which the map records;
    // junction (with junctionSystem, which keeps its system alive) is the
    // switch of that name in an attached system while the link is bound.
    // Without a system that has it the link is kept by its name alone and
    // saved as it was read. An object that takes over another's switch link
    // copies all four fields.
    TrafficControl::Junction* junction = nullptr;  // not owned
    uint8_t linkMode = 0;                  // 1 inverted, other values direct
    int32_t activationCount = 0;
    ObjectHandle linkedObject;
    uint32_t linkedId = 0;
    std::shared_ptr<Control> junctionSystem;
    String junctionName;                   // empty: no switch link
    // Set while detachFromNetwork takes the object apart: a joint moved off
    // it does not destroy it again.
    bool detaching = false;

    TerrainObject(uint32_t id, World* world, TerrainTile* tile, Render::Mesh* mesh = nullptr);
    // Reads the terrain-object record (after the type byte). A StreamError
    // leaves no object behind (tracks and joints read so far are removed
    // from the world and deleted) and reaches the caller.
    TerrainObject(Stream& stream, uint32_t version, World* world, TerrainTile* tile);
    // Unregisters and deletes the own joints and tracks and the animation
    // player; the sounds stay with the sound manager.
    ~TerrainObject() override;

    // Follows the linked junction: its position becomes the object's state.
    void update(float dt) override;
    void render() override = 0;
    // The terrain-object record, without a type byte (layout of version 2).
    void save(Stream& stream) override;
    // Resolves the linked id into a handle of a terrain object.
    void resolveLinks() override;
    // Hands each own track's places and objects to a piece laid over it from
    // end to end (track/LaidOver.h), destroys the track objects still
    // standing on the own tracks, takes the own tracks and joints out of the
    // network (below), leaves the tile and deletes the object.
    void destroy() override;
    virtual bool intersectSegment(const Vector3D* from, const Vector3D* to, Vector3D* hit) { return false; }
    // New mesh: lamp parts and sub-mesh selections made afresh; sounds kept.
    virtual void setMesh(Render::Mesh* mesh);
    // Reference-counted activation: the first starts the animation state 1
    // and the activation sounds, the last release stops them.
    virtual void activate(bool release, float time);

    void addTrack(Track* track) { ownTracks.push_back(track); }
    // Appends to the own joints; the joint names this object as its carrier.
    void addJoint(TrackJoint* joint);
    // Takes a joint out of the own joints (it stays registered with the
    // world); it is then carried by nothing until another object adds it.
    void releaseJoint(TrackJoint* joint);
    // Sets the variant of the state sub-meshes and the branch of the joints
    // that have more than s branches.
    void setState(uint8_t s);
    // Mirrors the switch from now on (none: no switch link); puts the
    // object on the update list.
    void linkJunction(TrafficControl::Junction* junction, uint8_t mode);
    bool hasJunctionLink() const { return junction || !junctionName.empty(); }
    // The links bound into the system (a detached one) go back to their
    // names; returns the Bound* bits of those links.
    virtual uint8_t unbindControl(const Control* system);
    // Links kept by name are bound in the world's first system when it has
    // what they name.
    virtual void bindControl();
    // Whether the state selects the branches of the own joints of several
    // places: the object follows a junction (bound or kept by name) or has
    // state sub-meshes.
    bool drivesSwitches() const { return hasJunctionLink() || hasStateSubMesh != 0; }
    // Whether a junction can throw an own joint once this object follows
    // one: it carries a turnout or a switch's joint (track/SwitchJoint.h).
    bool carriesSwitchJoint() const;
    // Takes over another object's switch link: its junction (bound or kept
    // by name), link mode and state.
    void takeSwitchLink(const TerrainObject& from);
    void requestAnimationState(uint16_t s);
    uint16_t animationState() const;
    FileKey meshKey() const;
    // "Ballast", "Concrete" or "Steel" for the first own track; "" otherwise.
    String bedTypeName() const;
    // Next bed type of the first own track, given to every own track.
    void cycleBedType();

protected:
    // Lamp-part states and the sound entries of the mesh.
    void addSoundEntries();
    // Stops and destroys the sounds of the entries and empties the list.
    void releaseSounds();
    void updateHasStateSubMesh();

private:
    void readBody(Stream& stream, uint32_t version);
    // Binds the switch link kept by name to the first system's switch of
    // that name.
    void bindJunction(bool reading);
    void deleteTrackPieces();
    // Before the own tracks and joints go (below): the joints that stay keep
    // what they must (track/SwitchJoint.h) and go to their keepers.
    void detachFromNetwork();
};

} // namespace Scene
