#pragma once
// The rules of switches in the track network. A turnout is a joint of several
// places; the object that carries it (TrackJoint::carrier) throws it by its
// state when it follows a junction or has state sub-meshes. One junction
// throws one switch: an object that follows a junction carries no turnout
// but its switch's joint (a catalogue item with state sub-meshes throws all
// of its own). These functions keep it so through deletes and laying, and
// answer for the editor which joint is a switch's and who carries it.
#include <vector>

namespace Scene {

class TerrainObject;
class TrackJoint;

// A joint of several places (a vacant place counts): the branch a position
// from the partner enters is the selected one.
bool isTurnout(const TrackJoint& joint);

// Whether the joint is a switch's joint, the one its carrier's state throws:
// a turnout whose carrier follows a junction or has state sub-meshes. On a
// map an earlier build saved with a switch's place lost, it is also the one
// place joint of a carrier that follows a junction but carries no turnout,
// when that place is vacant or its piece is carried by another object (the
// switch's joint left with one leg).
bool isSwitchJoint(const TrackJoint& joint);

// Whether a junction can throw the joint once its carrier follows one: a
// turnout or a switch's joint.
bool takesJunction(const TrackJoint& joint);

// A carrier of its own: an object without mesh and track that only carries
// joints (a switch's joint whose pieces' carriers each throw a switch of
// their own). It is not drawn and cannot be clicked.
bool isOwnCarrier(const TerrainObject& object);

// The joints a junction can throw at the object: its own, then those at the
// ends of its own pieces (the joint there, or the one across it), each once.
// Through any piece at a switch the editor reaches the switch's carrier.
std::vector<TrackJoint*> switchJointsAt(const TerrainObject& object);

// The object to link to a junction so that the junction throws `joint` and
// no other joint: its carrier, unless that carries another turnout without
// state sub-meshes of its own; then the joint first moves to a carrier of
// its own. Null when the joint has no carrier.
TerrainObject* carrierToLink(TrackJoint& joint);

// The object that keeps a joint of `leaving`, which is being deleted, when
// the joint stays. A switch's joint whose carrier follows a junction keeps
// its junction (link mode and state): it goes to the object that carries its
// partner, else (a turnout) to the carrier of one of its legs, when that
// object already follows that junction, or follows none and carries no
// turnout; else to a new carrier of its own at the joint. Any other joint
// goes to the carrier of one of its pieces. Null when none can be had.
TerrainObject* keeperFor(TrackJoint& joint, TerrainObject& leaving);

// Before a plain joint takes a further branch, `piece`'s (it becomes a
// turnout): when its carrier throws a switch, the joint moves to the carrier
// of one of its pieces, else to `piece`, whichever throws none, else to a
// carrier of its own, so that no junction throws the new turnout.
void leaveSwitchCarrier(TrackJoint& joint, TerrainObject& piece);

// After `piece` was laid at a switch whose joint a carrier of its own holds:
// the joint goes with its junction to `piece`, when `piece` follows no
// junction and carries no turnout, and the carrier of its own goes.
void settleOnPiece(TrackJoint& joint, TerrainObject& piece);

// Moves a joint to another object's own joints. A carrier of its own left
// without joints is destroyed.
void moveJoint(TrackJoint& joint, TerrainObject& to);

}  // namespace Scene
