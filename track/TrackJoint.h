#pragma once
// Where piece ends meet. A position leaving a piece through this joint goes
// to the partner joint and enters the partner's selected branch.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "foundation/Vector3D.h"
#include "track/TrackBranch.h"

class Stream;

namespace Scene {

class World;
class Track;
class TerrainObject;

class TrackJoint {
public:
    std::vector<TrackBranch> branches;  // the first branch defines the pose
    uint8_t selected = 0;               // branch entered from the partner
    uint32_t partnerId = 0;             // 0 = none
    TrackJoint* partner = nullptr;      // not owned
    uint32_t id = 0;
    // The object whose own joints hold this one (not owned; null while no
    // object carries it). Set and cleared by TerrainObject::addJoint and
    // TerrainObject::releaseJoint.
    TerrainObject* carrier = nullptr;

    TrackJoint(uint32_t id, uint32_t partnerId);
    TrackJoint(const TrackJoint&) = delete;
    TrackJoint& operator=(const TrackJoint&) = delete;
    // Clears the partner's pointer to this joint.
    ~TrackJoint();

    // Partners this joint and other both ways, first parting each from a
    // previous partner; a link is always two-way.
    void link(TrackJoint* other);
    void unlink();

    // Reads one map record into a new joint; stream errors propagate.
    static TrackJoint* read(Stream& stream, uint32_t version);
    void write(Stream& stream);

    // Appends {track, end} and points the piece's joint at this one.
    void addBranch(Track* track, uint8_t end);
    // {track, end} as a further branch at `index`: into that place when it
    // is vacant, else in front of it (the branches from there on move up,
    // the selection stays with its branch); past the last, appended.
    void takeBranch(Track* track, uint8_t end, size_t index = SIZE_MAX);
    // Every branch that gone() names becomes vacant, so that the others keep
    // their places and the selection its branch (a switch's state selects by
    // place). True when any went.
    bool vacateBranches(const std::function<bool(const TrackBranch&)>& gone);
    // Every branch that gone() names is taken out; the selection stays with
    // its branch, or goes to the first when that went. True when any went.
    bool removeBranches(const std::function<bool(const TrackBranch&)>& gone);
    // No branches, the first selected.
    void empty();
    bool hasVacancy() const;
    // Whether a branch lies on a piece (not a vacant place).
    bool hasPiece() const;

    // Binds the partner and the branches' pieces by id after loading. The
    // partner is bound only when it names this joint back.
    void resolve(World* world);
    void resolve(const std::function<TrackJoint*(uint32_t)>& findJoint,
                 const std::function<Track*(uint32_t)>& findTrack);

    // Pose out of the first branch's piece (vacant places skipped); false
    // without one.
    bool pose(Vector3D* position, Vector3D* angles) const;
    // Whether a pose coincides with this joint's (0.1 m, 0.015 rad; roll
    // ignored, pitch compared by size). outward false turns the joint's
    // pose into its first piece.
    bool matches(const Vector3D& position, const Vector3D& angles, bool outward) const;

    // Connects to the first other joint (ascending id) that faces this one
    // and has no partner yet.
    void autoConnect(World* world);
    void autoConnect(const std::map<uint32_t, TrackJoint*>& joints);

    // The branch a position coming from the partner enters, or null when
    // the selection is out of range or its piece is not known.
    const TrackBranch* selectedBranch() const {
        return selected < branches.size() && branches[selected].track ? &branches[selected] : nullptr;
    }
};

}  // namespace Scene
