/*
 * Works out which object carries a track joint and moves joints between objects, so that an object
 * following a junction throws no turnout besides its switch's. The tests look at the joint's
 * places and its carrier's own joints whenever they are asked, so their answers change as soon as
 * a joint moves. A move runs through rehomeJoint: mayCarry picks the target, a switch link is
 * copied if wanted, and moveJoint hands the joint over and removes a carrier left empty. The rest
 * measures how far a place runs off the partner's line.
 */
#include "track/SwitchJoint.h"

#include <algorithm>
#include <cmath>

#include "foundation/Matrix4x4.h"
#include "scene/TerrainSingleObject.h"
#include "scene/TerrainTile.h"
#include "scene/World.h"
#include "track/JoiningLimits.h"
#include "track/Track.h"
#include "track/TrackJoint.h"

namespace Scene {

namespace {

// How far along a piece its course is compared with a line (metres).
const float CourseReach = 10.0f;

TerrainObject* carrierOf(const Track* track) {
    return track ? dynamic_cast<TerrainObject*>(track->owner.get()) : nullptr;
}

bool carriesTurnout(const TerrainObject& object, const TrackJoint* except = nullptr) {
    // `except` leaves out the joint that is about to move, so an object is not refused because it
    // already carries that very joint.
    for (const TrackJoint* j : object.ownJoints)
        if (j != except && isTurnout(*j)) return true;
    return false;
}

bool inWorld(const TerrainObject& object) {
    const World* world = object.world;
    return world && object.tile &&
           std::find(world->tiles.begin(), world->tiles.end(), object.tile) != world->tiles.end();
}

bool sameLink(const TerrainObject& a, const TerrainObject& b) {
    // Two objects without any link do not count as linked alike, even though their fields may be
    // equal.
    return a.hasJunctionLink() && b.hasJunctionLink() && a.junction == b.junction &&
           a.junctionName == b.junctionName && a.linkMode == b.linkMode;
}

// A new carrier of its own for a joint, on the tile at the joint's place
// (its pose, or its partner's); null when there is no such tile.
TerrainObject* newOwnCarrier(World* world, const TrackJoint& joint) {
    Vector3D at;
    // The partner's pose stands in when the joint has none of its own; without either there is no
    // place to look for a tile.
    if (!world || (!joint.pose(&at, nullptr) && !(joint.partner && joint.partner->pose(&at, nullptr))))
        return nullptr;
    TerrainTile* tile = world->tileAt(at);
    if (!tile) return nullptr;
    const Vector3D level(0, 0, 0), unit(1, 1, 1);
    auto* carrier = new TerrainSingleObject(world->newObjectId(), world, tile, nullptr, &at, &level, &unit);
    tile->objects.push_back(carrier);
    return carrier;
}

// Takes the joint from its carrier to `to`. A carrier of its own left
// without joints goes, unless it is being taken apart already.
void moveJoint(TrackJoint& joint, TerrainObject& to) {
    TerrainObject* from = joint.carrier;
    if (from == &to) return;
    if (from) from->releaseJoint(&joint);
    to.addJoint(&joint);
    // Tested after the release, since the joint counts among `from`'s own until then. `from` may
    // be destroyed here and must not be used afterwards.
    if (from && !from->detaching && !from->mesh && from->ownTracks.empty() && from->ownJoints.empty())
        from->destroy();
}

}  // namespace

bool isTurnout(const TrackJoint& joint) { return joint.branches.size() > 1; }

float offLine(const TrackJoint& joint, const TrackBranch& place) {
    // A vacant place is measured by the deleted piece it remembers in `was`.
    const Track* piece = place.track ? place.track : place.was.get();
    Vector3D P, A;
    if (!piece || !joint.partner || !joint.partner->pose(&P, &A)) return -1.0f;
    const Vector3D ahead = Vector3D(0, 0, 1) * Matrix4x4::rotation(A);
    // A piece shorter than the reach is measured to its far end.
    const float reach = std::min(CourseReach, piece->length);
    Vector3D at, on;
    piece->getPose(float(place.end), &at, nullptr);
    // Distance runs from end 0, so from end 1 the point is counted backwards: on a 50 m piece the
    // point 10 m on lies at 40 m.
    piece->getPoseAtDistance(place.end ? piece->length - reach : reach, &on, nullptr);
    const Vector3D span = on - at;
    const float along = span.x * ahead.x + span.y * ahead.y + span.z * ahead.z;
    // What is left of the span after its forward part is the sideways part. A point 10 m ahead and
    // 1 m aside gives about 0.1 rad; one lying behind the joint gives more than a quarter turn.
    // The result lies between 0 and pi, which keeps -1 free to mean that nothing could be
    // measured.
    return std::atan2((span - ahead * along).length(), along);
}

bool isSwitchJoint(const TrackJoint& joint) {
    const TerrainObject* carrier = joint.carrier;
    if (!carrier || !carrier->drivesSwitches()) return false;
    if (isTurnout(joint)) return true;
    // The joint has a single place here, so carriesTurnout can find nothing but another joint, and
    // that one is then the switch's.
    if (joint.branches.size() != 1 || !carrier->hasJunctionLink() || carriesTurnout(*carrier)) return false;
    const TrackBranch& only = joint.branches.front();
    return only.vacant() || (only.track && carrierOf(only.track) != carrier);
}

bool takesJunction(const TrackJoint& joint) { return isTurnout(joint) || isSwitchJoint(joint); }

bool isOwnCarrier(const TerrainObject& object) {
    return !object.mesh && object.ownTracks.empty() && !object.ownJoints.empty();
}

std::vector<TrackJoint*> switchJointsAt(const TerrainObject& object) {
    std::vector<TrackJoint*> found;
    auto add = [&](TrackJoint* j) {
        if (j && takesJunction(*j) && std::find(found.begin(), found.end(), j) == found.end()) found.push_back(j);
    };
    for (TrackJoint* j : object.ownJoints) add(j);
    for (const Track* track : object.ownTracks)
        for (TrackJoint* j : {track->startJoint, track->endJoint}) {
            if (!j) continue;
            // The piece's end may be the single side of a switch, in which case the turnout is its
            // partner. `add` tests the partner again and drops repeats, as two pieces can lead to
            // the same joint.
            if (takesJunction(*j))
                add(j);
            else if (j->partner)
                add(j->partner);
        }
    return found;
}

// The first pass measures every place and finds the smallest angle, the second takes the first
// place within InLineAngle of it. With -1, 0.3 and 0.1 the smallest is 0.1, so place 2 is returned
// unless 0.3 is within that tolerance; the place that could not be measured is passed over.
int inLinePlace(const TrackJoint& joint) {
    std::vector<float> off;
    float nearest = -1.0f;
    for (const TrackBranch& b : joint.branches) {
        off.push_back(offLine(joint, b));
        if (off.back() >= 0 && (nearest < 0 || off.back() < nearest)) nearest = off.back();
    }
    // Of pieces that run on alike (one laid over another), the first.
    for (size_t k = 0; nearest >= 0 && k < off.size(); ++k)
        if (off[k] >= 0 && off[k] <= nearest + InLineAngle) return int(k);
    return -1;
}

bool isThrownByNothing(const TrackJoint& joint) {
    return isTurnout(joint) && !(joint.carrier && joint.carrier->drivesSwitches());
}

void leadStraightOn(TrackJoint& joint) {
    if (!isThrownByNothing(joint)) return;
    const int straight = inLinePlace(joint);
    if (straight < 0) return;
    // A vacant place whose piece is not known (read from a map) may be the
    // place in line: it stays selected unless a piece lies in line.
    if (joint.selected < joint.branches.size()) {
        const TrackBranch& chosen = joint.branches[joint.selected];
        if (chosen.vacant() && !chosen.was && offLine(joint, joint.branches[size_t(straight)]) > InLineAngle) return;
    }
    joint.selected = uint8_t(straight);
}

int lineAfterDelete(const TrackJoint& joint, const std::function<bool(const TrackBranch&)>& gone) {
    if (!isThrownByNothing(joint) || joint.selected >= joint.branches.size()) return -1;
    const TrackBranch& line = joint.branches[joint.selected];
    if (line.vacant() || !gone(line)) return -1;
    // Another piece has to remain for the vacant place to matter. With places A (selected) and B,
    // deleting A returns 0; deleting both returns -1.
    for (const TrackBranch& b : joint.branches)
        if (!b.vacant() && !gone(b)) return joint.selected;
    return -1;
}

bool mayCarry(const TerrainObject& object, const TrackJoint& joint, const TerrainObject* link) {
    if (link) return (sameLink(object, *link) || !object.drivesSwitches()) && !carriesTurnout(object, &joint);
    if (!object.drivesSwitches()) return true;
    // A joint with one place offers no choice, so the state of the object that carries its piece
    // cannot change where it leads.
    return joint.branches.size() == 1 && carrierOf(joint.branches.front().track) == &object;
}

TerrainObject* rehomeJoint(TrackJoint& joint, const std::vector<TerrainObject*>& candidates,
                           const TerrainObject* link, bool ownCarrier) {
    TerrainObject* from = joint.carrier;
    TerrainObject* to = nullptr;
    for (TerrainObject* candidate : candidates)
        if (candidate && candidate != from && inWorld(*candidate) && mayCarry(*candidate, joint, link)) {
            to = candidate;
            break;
        }
    if (!to && ownCarrier) {
        // A new carrier needs a world: the old carrier's, else the link's when there is no old
        // carrier, else that of the first candidate that has one.
        World* world = from ? from->world : link ? link->world : nullptr;
        for (size_t k = 0; !world && k < candidates.size(); ++k)
            if (candidates[k]) world = candidates[k]->world;
        to = newOwnCarrier(world, joint);
    }
    if (!to) return nullptr;
    // The link is copied before the move, because `link` may be the old carrier itself, as in
    // settleOnPiece, and moveJoint may destroy it.
    if (link && !sameLink(*to, *link)) to->takeSwitchLink(*link);
    moveJoint(joint, *to);
    return to;
}

TerrainObject* carrierToLink(TrackJoint& joint) {
    TerrainObject* carrier = joint.carrier;
    if (!carrier || carrier->hasStateSubMesh || !carriesTurnout(*carrier, &joint)) return carrier;
    TerrainObject* own = rehomeJoint(joint, {}, nullptr, true);
    // When no carrier can be made, for want of a pose or a tile, the joint stays put and its
    // present carrier is returned.
    return own ? own : carrier;
}

JointKeeping keepingOf(TrackJoint& joint, const TerrainObject& leaving) {
    JointKeeping keeping;
    keeping.joint = &joint;
    // Has to be asked while the joint still has its carrier and places, since isSwitchJoint
    // depends on both.
    keeping.keepsJunction = leaving.hasJunctionLink() && isSwitchJoint(joint);
    auto add = [&](TerrainObject* candidate) {
        if (candidate && candidate != &leaving) keeping.candidates.push_back(candidate);
    };
    if (keeping.keepsJunction) {
        if (joint.partner) add(joint.partner->carrier);
        // A switch's joint left with one leg stays a switch's only where
        // another object than its carrier carries that leg.
        if (isTurnout(joint))
            for (const TrackBranch& b : joint.branches) add(carrierOf(b.track));
    } else {
        for (const TrackBranch& b : joint.branches) add(carrierOf(b.track));
    }
    return keeping;
}

void leaveSwitchCarrier(TrackJoint& joint, TerrainObject& piece) {
    TerrainObject* carrier = joint.carrier;
    if (!carrier || !carrier->drivesSwitches() || isSwitchJoint(joint)) return;
    // The joint becomes a turnout: only an object that throws no switch
    // carries it.
    std::vector<TerrainObject*> candidates;
    for (const TrackBranch& b : joint.branches) candidates.push_back(carrierOf(b.track));
    candidates.push_back(&piece);
    // The joint still has one place at this point, so mayCarry would accept an object that throws
    // a switch if it carries that piece. Such objects are taken out beforehand.
    candidates.erase(std::remove_if(candidates.begin(), candidates.end(),
                                    [](const TerrainObject* o) { return !o || o->drivesSwitches(); }),
                     candidates.end());
    rehomeJoint(joint, candidates, nullptr, true);
}

void settleOnPiece(TrackJoint& joint, TerrainObject& piece) {
    TerrainObject* own = joint.carrier;
    if (!own || own == &piece || !isOwnCarrier(*own) || !isSwitchJoint(joint)) return;
    // The old carrier serves as the link to copy. Without leave to make a new carrier, a refusal
    // by `piece` changes nothing.
    rehomeJoint(joint, {&piece}, own, false);
}

int mendCarriers(World& world) {
    // Joints are gathered first and moved afterwards, because a move changes ownJoints and may add
    // or remove objects in the tiles walked here.
    std::vector<TrackJoint*> extra;
    for (const TerrainTile* tile : world.tiles)
        for (const TerrainObject* object : tile->objects) {
            if (!object->hasJunctionLink() || object->hasStateSubMesh) continue;
            bool first = true;
            for (TrackJoint* joint : object->ownJoints) {
                if (!isTurnout(*joint)) continue;
                // Of own joints turnout A, plain B and turnout C, A stays as the switch's joint, B
                // is passed over and C is gathered.
                if (!first) extra.push_back(joint);
                first = false;
            }
        }
    int moved = 0;
    for (TrackJoint* joint : extra) {
        std::vector<TerrainObject*> candidates;
        for (const TrackBranch& b : joint->branches) candidates.push_back(carrierOf(b.track));
        if (!rehomeJoint(*joint, candidates, nullptr, true)) continue;
        // Runs after the move, since leadStraightOn leaves a turnout alone as long as its carrier
        // throws switches.
        leadStraightOn(*joint);
        ++moved;
    }
    return moved;
}

}  // namespace Scene
