/*
 * Keeps a scenery object together with the track joints, tracks and sounds it owns, and makes it
 * follow a junction. An object is built from a mesh or read from a stream, after which
 * resolveLinks and bindControl turn stored ids and names into live references. While linked,
 * update polls the junction and setState carries its position to the mesh variants and the own
 * joints. Removal goes through destroy, which first untangles the own pieces from the rest of the
 * network and then deletes the object; the destructor itself just frees what is still owned.
 */
#include "scene/TerrainObject.h"

#include <algorithm>
#include <map>
#include <set>

#include "foundation/Stream.h"
#include "render/Mesh.h"
#include "render/RenderEngine.h"
#include "scene/AnimationPlayer.h"
#include "scene/SoundManager.h"
#include "scene/Sound3D.h"
#include "scene/TerrainTile.h"
#include "scene/World.h"
#include "track/SwitchJoint.h"
#include "track/Track.h"
#include "track/TrackJoint.h"
#include "traffic/SceneLink.h"

namespace Scene {

TerrainObject::TerrainObject(uint32_t id, World* world, TerrainTile* tile_, Render::Mesh* mesh_)
    : BaseObject(id, world), mesh(mesh_), tile(tile_) {
    if (mesh) {
        mesh->initSubMeshSelection(meshState);
        mesh->initPartStates(meshState.parts);
        addSoundEntries();
    }
    // Runs last because it reads the selections that initSubMeshSelection fills.
    updateHasStateSubMesh();
}

TerrainObject::TerrainObject(Stream& stream, uint32_t version, World* world, TerrainTile* tile_)
    : BaseObject(stream, version, world), tile(tile_) {
    try {
        readBody(stream, version);
    } catch (...) {
        // The destructor does not run for an object whose constructor fails.
        deleteTrackPieces();
        delete animationPlayer;
        animationPlayer = nullptr;
        throw;
    }
}

// Reads the fields in the order save writes them after the base part. Joints and tracks are
// entered in the world as they arrive, so an error part-way leaves registered pieces behind, which
// the constructor's catch block takes back through deleteTrackPieces.
void TerrainObject::readBody(Stream& stream, uint32_t version) {
    FileKey key = stream.readValue<uint64_t>();
    Render::RenderEngine* engine = world ? world->engine : nullptr;
    mesh = key != 0 && engine ? engine->getMesh(key) : nullptr;
    if (mesh) {
        mesh->initPartStates(meshState.parts);
        addSoundEntries();
    }
    state = stream.readValue<uint8_t>();
    dummy = stream.readValue<uint8_t>() != 0 ? 1 : 0;
    linkMode = stream.readValue<uint8_t>();
    if (linkMode == NoLink) {
        junction = nullptr;
        linkMode = 0;
    } else {
        junctionName = stream.readLine(3, false);
        bindJunction(true);
    }
    uint16_t jointCount = stream.readValue<uint16_t>();
    for (uint16_t k = 0; k < jointCount; ++k) {
        TrackJoint* joint = TrackJoint::read(stream, version);
        addJoint(joint);
        if (world) world->addJoint(joint);
    }
    uint16_t trackCount = stream.readValue<uint16_t>();
    ObjectHandle self = handle();
    for (uint16_t k = 0; k < trackCount; ++k) {
        Track* track = new Track(stream, version, &self, world);
        ownTracks.push_back(track);
        if (world) world->addTrack(track);
    }
    if (version >= 2) {
        // Just the id is kept here, since the object it names may come later in the stream;
        // resolveLinks looks it up.
        linkedId = stream.readValue<uint32_t>();
        stream.readValue<uint64_t>();  // reserved
    }
    updateHasStateSubMesh();
    activationCount = 0;
}

TerrainObject::~TerrainObject() {
    releaseSounds();
    deleteTrackPieces();
    delete animationPlayer;
    animationPlayer = nullptr;
    linkedObject.reset();
}

// Each piece leaves the world before it is deleted, so the world is not left with a pointer to
// freed memory. Clearing the lists makes a second call harmless.
void TerrainObject::deleteTrackPieces() {
    for (TrackJoint* joint : ownJoints) {
        if (world) world->removeJoint(joint);
        delete joint;
    }
    ownJoints.clear();
    for (Track* track : ownTracks) {
        if (world) world->removeTrack(track);
        delete track;
    }
    ownTracks.clear();
}

void TerrainObject::releaseSounds() {
    for (SoundEntry& entry : sounds)
        if (entry.sound) entry.sound->destroy();
    sounds.clear();
}

// Old entries are released first, so a repeated call does not double them. Without a sound manager
// the entries are still made, with a null sound, which is why users of the list test entry.sound.
// Each entry points into mesh->sounds and is valid only as long as that element stays in place.
void TerrainObject::addSoundEntries() {
    releaseSounds();
    if (!mesh) return;
    Sound::SoundManager* manager = world ? world->sound : nullptr;
    for (const MeshSound& definition : mesh->sounds)
        sounds.push_back({&definition, manager ? manager->createSound3D(definition.sound) : nullptr});
}

// Flags equal to 3 mark the sub-meshes whose variant follows the object's state; setState tests
// for the same value.
void TerrainObject::updateHasStateSubMesh() {
    hasStateSubMesh = 0;
    for (const auto& entry : meshState.selections)
        if (entry.second.flags == 3) hasStateSubMesh = 1;
}

void TerrainObject::save(Stream& stream) {
    BaseObject::save(stream);
    stream.writeValue<uint64_t>(meshKey());
    stream.writeValue<uint8_t>(state);
    stream.writeValue<uint8_t>(dummy);
    // A link bound or kept by name is written alike: its mode and name.
    if (hasJunctionLink() && linkMode != NoLink) {
        stream.writeValue<uint8_t>(linkMode);
        // A bound junction is asked for its present name; the stored one serves while the link is
        // unbound.
        stream.writeString(junction ? SceneLink::junctionName(*junction) : junctionName, 4, 0);
    } else {
        stream.writeValue<uint8_t>(NoLink);
        linkMode = NoLink;
    }
    stream.writeValue<uint16_t>((uint16_t)ownJoints.size());
    for (TrackJoint* joint : ownJoints) joint->write(stream);
    stream.writeValue<uint16_t>((uint16_t)ownTracks.size());
    for (Track* track : ownTracks) track->write(stream);
    BaseObject* linked = linkedObject.get();
    // The id is derived from the handle again, so a link to an object that is gone is written as
    // 0. For the same reason resolveLinks has to run between reading and saving, or the id that
    // was read is lost.
    linkedId = linked ? linked->id : 0;
    stream.writeValue<uint32_t>(linkedId);
    // Two zero words fill the eight reserved bytes that readBody skips.
    stream.writeValue<uint32_t>(0);
    stream.writeValue<uint32_t>(0);
}

// Needs the target to be in the world already, so it belongs after all objects are read. An
// unknown id, or one of an object that is not a TerrainObject, leaves the link empty.
void TerrainObject::resolveLinks() {
    if (linkedId == 0) return;
    ObjectHandle found = world ? world->findObject(linkedId) : ObjectHandle();
    if (dynamic_cast<TerrainObject*>(found.get()))
        linkedObject = found;
    else
        linkedObject.reset();
}

// The order matters: objects standing on the own tracks go first, while those tracks still exist,
// then the network lets go of the pieces, and the tile drops its pointer before the memory is
// freed. The caller must not touch the object afterwards.
void TerrainObject::destroy() {
    for (Track* track : ownTracks) {
        // A copy is walked because destroying an object may change the track's list; the handles
        // let an entry that has meanwhile gone be skipped.
        std::vector<ObjectHandle> standing = track->objects;
        for (const ObjectHandle& entry : standing)
            if (BaseObject* object = entry.get()) object->destroy();
    }
    detachFromNetwork();
    if (tile) {
        for (auto it = tile->objects.begin(); it != tile->objects.end(); ++it)
            if (*it == this) {
                tile->objects.erase(it);
                break;
            }
    }
    delete this;
}

void TerrainObject::addJoint(TrackJoint* joint) {
    ownJoints.push_back(joint);
    joint->carrier = this;
}

// Gives up ownership without deleting, so the caller must free or rehome the joint. The carrier is
// cleared only if it is still this object, as another object's addJoint may have set it already.
void TerrainObject::releaseJoint(TrackJoint* joint) {
    ownJoints.remove(joint);
    if (joint->carrier == this) joint->carrier = nullptr;
}

void TerrainObject::detachFromNetwork() {
    if (ownTracks.empty() && ownJoints.empty()) return;
    detaching = true;
    const std::set<Track*> goneTracks(ownTracks.begin(), ownTracks.end());
    std::set<uint32_t> goneIds;
    for (Track* track : ownTracks) goneIds.insert(track->id);
    // A branch without a track pointer names its piece by id, so both forms have to be matched.
    auto isGone = [&](const TrackBranch& b) {
        return b.track ? goneTracks.count(b.track) != 0 : goneIds.count(b.trackId) != 0;
    };

    // Every joint that may name an own piece: the world's, the own ones and
    // those at the own pieces' ends.
    std::set<TrackJoint*> joints(ownJoints.begin(), ownJoints.end());
    if (world)
        for (const auto& entry : world->joints)
            if (entry.second) joints.insert(entry.second);
    for (Track* track : ownTracks) {
        if (track->startJoint) joints.insert(track->startJoint);
        if (track->endJoint) joints.insert(track->endJoint);
    }

    // Decided from what the object holds before anything moves: which joints
    // are switches' and who may keep the own ones (the switches' first, so
    // that the order of the own joints does not matter).
    std::set<TrackJoint*> switches;
    for (TrackJoint* joint : joints)
        if (isSwitchJoint(*joint)) switches.insert(joint);
    std::vector<JointKeeping> keeping;
    for (TrackJoint* joint : ownJoints) keeping.push_back(keepingOf(*joint, *this));
    std::stable_partition(keeping.begin(), keeping.end(), [](const JointKeeping& k) { return k.keepsJunction; });

    // A switch's joint keeps the places of the pieces that go, so that its
    // state still selects by place; any other place goes (the route
    // editor's delete first makes the place a turnout leads into vacant,
    // track/TrackDelete.h).
    std::set<TrackJoint*> changed;
    for (TrackJoint* joint : joints) {
        // Say a switch joint holds pieces A and B and selects place 1. Removing A outright would
        // shift B to place 0 while the selection still said 1; a vacant place keeps B where it is.
        if (switches.count(joint)) {
            if (joint->vacateBranches(isGone)) changed.insert(joint);
            continue;
        }
        if (joint->removeBranches(isGone)) changed.insert(joint);
    }

    // A joint stays while it joins a piece; one with vacant places only,
    // while its partner does (a leg laid again finds it), unless it is no
    // switch's and lost its last piece now.
    std::set<TrackJoint*> dying;
    // Needs its own pass, since a partner's pieces can be judged only after the loop above has
    // handled every joint. A joint with no branches at all dies whatever its partner holds.
    for (TrackJoint* joint : joints)
        if (!joint->hasPiece() && !(!joint->branches.empty() && joint->partner && joint->partner->hasPiece() &&
                                    (switches.count(joint) || !changed.count(joint))))
            dying.insert(joint);

    // The own joints that stay go to their keepers.
    for (const JointKeeping& k : keeping) {
        if (dying.count(k.joint)) continue;
        // A joint that finds no keeper joins the dying ones, so the steps below also clear the
        // pointers to it.
        if (!rehomeJoint(*k.joint, k.candidates, k.keepsJunction ? this : nullptr, true)) dying.insert(k.joint);
    }

    // Other objects' joints that go are taken from their carriers; one that
    // no object carries is only parted from its partner and emptied, as a
    // joint without branches is nobody's partner. A carrier of its own goes
    // with its last joint.
    std::vector<TrackJoint*> carriedElsewhere;
    std::vector<ObjectHandle> bare;
    for (TrackJoint* joint : dying) {
        TerrainObject* object = joint->carrier;
        // Own joints that go stay in ownJoints and are freed by deleteTrackPieces when the object
        // is deleted.
        if (object == this) continue;
        if (!object) {
            joint->unlink();
            joint->empty();
            continue;
        }
        object->releaseJoint(joint);
        carriedElsewhere.push_back(joint);
        if (!object->mesh && object->ownTracks.empty() && object->ownJoints.empty()) bare.push_back(object->handle());
    }

    // Nothing that stays keeps a pointer to a joint that goes.
    if (world)
        for (const auto& entry : world->tracks) {
            Track* track = entry.second;
            if (!track || goneTracks.count(track)) continue;
            if (dying.count(track->startJoint)) track->startJoint = nullptr;
            if (dying.count(track->endJoint)) track->endJoint = nullptr;
        }
    for (TrackJoint* joint : carriedElsewhere) {
        world->removeJoint(joint);
        delete joint;
    }
    // Left until the joints are gone and held by handle, so a carrier that has already vanished is
    // skipped. Having no pieces, such a carrier returns at once from its own detachFromNetwork,
    // which ends the recursion.
    for (const ObjectHandle& handle : bare)
        if (BaseObject* object = handle.get()) object->destroy();
}

void TerrainObject::setMesh(Render::Mesh* mesh_) {
    mesh = mesh_;
    if (!mesh) return;
    // Emptied before the new mesh fills them, so no part state of the former mesh remains.
    meshState.parts.clear();
    mesh->initSubMeshSelection(meshState);
    mesh->initPartStates(meshState.parts);
}

// Activations are counted, so overlapping ones act as one: the first starts the animation and the
// looping sounds, and the last release ends them. After two activations, one release lowers the
// count to 1 and changes nothing.
void TerrainObject::activate(bool release, float) {
    if (!release) {
        if (activationCount++ != 0) return;
        if (animationPlayer) animationPlayer->requestedState = 1;
        for (SoundEntry& entry : sounds)
            if (entry.definition->mode == MeshSound::LoopWhileActivated && entry.sound) entry.sound->play(true);
        return;
    }
    // A release without a matching activation is ignored, which keeps the count from dropping
    // below zero.
    if (activationCount == 0) return;
    if (--activationCount != 0) return;
    if (animationPlayer) animationPlayer->requestedState = 0;
    for (SoundEntry& entry : sounds)
        if (entry.definition->mode == MeshSound::LoopWhileActivated && entry.sound) entry.sound->stop();
}

void TerrainObject::setState(uint8_t s) {
    state = s;
    for (auto& entry : meshState.selections)
        if (entry.second.flags == 3) entry.second.variant = s;
    for (TrackJoint* joint : ownJoints)
        if (joint->branches.size() > s) joint->selected = s;
}

void TerrainObject::update(float dt) {
    BaseObject::update(dt);
    if (!junction) return;
    uint8_t s = SceneLink::junctionPosition(*junction);
    // Swaps 0 and 1. The formula fits these two positions only; a 2 would wrap to 255.
    if (linkMode == LinkInverted) s = uint8_t(1 - s);
    if (s != state) setState(s);
}

bool TerrainObject::carriesSwitchJoint() const {
    for (const TrackJoint* joint : ownJoints)
        if (takesJunction(*joint)) return true;
    return false;
}

// The state is applied last and reaches only the joints owned at this moment, so joints to be
// taken over must be added before the call. Joining the update list is what makes update poll the
// copied junction.
void TerrainObject::takeSwitchLink(const TerrainObject& from) {
    junction = from.junction;
    junctionName = from.junctionName;
    linkMode = from.linkMode;
    junctionSystem = from.junctionSystem;
    if (hasJunctionLink() && world) world->addToUpdateList(this);
    setState(from.state);
}

void TerrainObject::linkJunction(TrafficControl::Junction* junction_, uint8_t mode) {
    junction = junction_;
    linkMode = mode;
    junctionName = junction ? SceneLink::junctionName(*junction) : String();
    junctionSystem.reset();
    if (world) {
        std::vector<std::shared_ptr<Control>> systems = world->controls();
        // Remembers which system the junction pointer belongs to, as unbindControl compares
        // against it before dropping the link.
        if (!systems.empty() && junction) junctionSystem = systems[0];
        world->addToUpdateList(this);
    }
}

// Looks the stored name up in the first control system. Nothing happens if a junction is already
// bound, no name is stored or no system exists; the name is kept in that last case, so bindControl
// can try again later.
void TerrainObject::bindJunction(bool reading) {
    if (junction || junctionName.empty() || !world) return;
    std::vector<std::shared_ptr<Control>> systems = world->controls();
    if (systems.empty()) return;
    junction = SceneLink::findJunction(*systems[0], junctionName);
    if (junction) junctionSystem = systems[0];
    // A map read with a system follows it, also when the name is unknown there.
    if (junction || reading) world->addToUpdateList(this);
}

// Falls back from the pointer to the name, so that a later bindControl can find the junction
// again. The name must be fetched before the pointer is cleared. linkMode is kept, and the result
// is 0 if the object was not bound to this system.
uint8_t TerrainObject::unbindControl(const Control* system) {
    if (!junction || junctionSystem.get() != system) return 0;
    junctionName = SceneLink::junctionName(*junction);
    junction = nullptr;
    junctionSystem.reset();
    return BoundSwitch;
}

void TerrainObject::bindControl() { bindJunction(false); }

void TerrainObject::requestAnimationState(uint16_t s) {
    if (animationPlayer) animationPlayer->requestedState = s;
}

uint16_t TerrainObject::animationState() const { return animationPlayer ? animationPlayer->currentState() : 0; }

FileKey TerrainObject::meshKey() const { return mesh ? mesh->key : 0; }

// The first track speaks for all of them, which fits cycleBedType giving every own track the same
// value.
String TerrainObject::bedTypeName() const {
    if (ownTracks.empty()) return String("");
    switch (ownTracks.front()->bedType) {
    case 0: return String("Ballast");
    case 1: return String("Concrete");
    case 2: return String("Steel");
    default: return String("");
    }
}

void TerrainObject::cycleBedType() {
    if (ownTracks.empty()) return;
    uint8_t b = (uint8_t)(ownTracks.front()->bedType + 1);
    // Steps through 0, 1, 2 and back to 0; a stored value above 2 also lands on 0.
    if (b > 2) b = 0;
    for (Track* track : ownTracks) track->bedType = b;
}

} // namespace Scene
