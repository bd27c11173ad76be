#include "track/SwitchJoint.h"

#include <algorithm>

#include "scene/TerrainSingleObject.h"
#include "scene/TerrainTile.h"
#include "scene/World.h"
#include "track/Track.h"
#include "track/TrackJoint.h"

namespace Scene {

namespace {

TerrainObject* carrierOf(const Track* track) {
    return track ? dynamic_cast<TerrainObject*>(track->owner.get()) : nullptr;
}

bool carriesTurnout(const TerrainObject& object, const TrackJoint* except = nullptr) {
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
    return a.hasJunctionLink() && b.hasJunctionLink() && a.junction == b.junction &&
           a.junctionName == b.junctionName && a.linkMode == b.linkMode;
}

// A new carrier of its own for a joint, on the tile at the joint's place
// (its pose, or its partner's); null when there is no such tile.
TerrainObject* newOwnCarrier(World* world, const TrackJoint& joint) {
    Vector3D at;
    if (!world || (!joint.pose(&at, nullptr) && !(joint.partner && joint.partner->pose(&at, nullptr))))
        return nullptr;
    TerrainTile* tile = world->tileAt(at);
    if (!tile) return nullptr;
    const Vector3D level(0, 0, 0), unit(1, 1, 1);
    auto* carrier = new TerrainSingleObject(world->newObjectId(), world, tile, nullptr, &at, &level, &unit);
    tile->objects.push_back(carrier);
    return carrier;
}

}  // namespace

bool isTurnout(const TrackJoint& joint) { return joint.branches.size() > 1; }

bool isSwitchJoint(const TrackJoint& joint) {
    const TerrainObject* carrier = joint.carrier;
    if (!carrier || !carrier->drivesSwitches()) return false;
    if (isTurnout(joint)) return true;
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
            if (takesJunction(*j))
                add(j);
            else if (j->partner)
                add(j->partner);
        }
    return found;
}

void moveJoint(TrackJoint& joint, TerrainObject& to) {
    TerrainObject* from = joint.carrier;
    if (from == &to) return;
    if (from) from->releaseJoint(&joint);
    to.addJoint(&joint);
    if (from && !from->mesh && from->ownTracks.empty() && from->ownJoints.empty()) from->destroy();
}

TerrainObject* carrierToLink(TrackJoint& joint) {
    TerrainObject* carrier = joint.carrier;
    if (!carrier || carrier->hasStateSubMesh || !carriesTurnout(*carrier, &joint)) return carrier;
    TerrainObject* own = newOwnCarrier(carrier->world, joint);
    if (!own) return carrier;
    moveJoint(joint, *own);
    return own;
}

TerrainObject* keeperFor(TrackJoint& joint, TerrainObject& leaving) {
    if (!isSwitchJoint(joint) || !leaving.hasJunctionLink()) {
        for (const TrackBranch& b : joint.branches) {
            TerrainObject* keeper = carrierOf(b.track);
            if (keeper && keeper != &leaving) return keeper;
        }
        return nullptr;
    }
    std::vector<TerrainObject*> candidates;
    if (joint.partner && joint.partner->carrier != &leaving) candidates.push_back(joint.partner->carrier);
    // A switch's joint left with one leg stays a switch's only where another
    // object than its carrier carries that leg.
    if (isTurnout(joint))
        for (const TrackBranch& b : joint.branches) candidates.push_back(carrierOf(b.track));
    for (TerrainObject* candidate : candidates) {
        if (!candidate || candidate == &leaving || !inWorld(*candidate)) continue;
        if (sameLink(*candidate, leaving)) return candidate;
        if (candidate->drivesSwitches() || carriesTurnout(*candidate)) continue;
        candidate->takeSwitchLink(leaving);
        return candidate;
    }
    TerrainObject* own = newOwnCarrier(leaving.world, joint);
    if (own) own->takeSwitchLink(leaving);
    return own;
}

void leaveSwitchCarrier(TrackJoint& joint, TerrainObject& piece) {
    TerrainObject* carrier = joint.carrier;
    if (!carrier || !carrier->drivesSwitches() || isSwitchJoint(joint)) return;
    std::vector<TerrainObject*> candidates;
    for (const TrackBranch& b : joint.branches) candidates.push_back(carrierOf(b.track));
    candidates.push_back(&piece);
    for (TerrainObject* other : candidates)
        if (other && other != carrier && !other->drivesSwitches() && inWorld(*other)) return moveJoint(joint, *other);
    if (TerrainObject* own = newOwnCarrier(carrier->world, joint)) moveJoint(joint, *own);
}

void settleOnPiece(TrackJoint& joint, TerrainObject& piece) {
    TerrainObject* own = joint.carrier;
    if (!own || own == &piece || !isOwnCarrier(*own) || !isSwitchJoint(joint)) return;
    if (piece.drivesSwitches() || carriesTurnout(piece) || !inWorld(piece)) return;
    piece.takeSwitchLink(*own);
    moveJoint(joint, piece);
}

}  // namespace Scene
