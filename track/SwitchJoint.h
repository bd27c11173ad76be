#pragma once
// The rules of switches in the track network. A turnout is a joint of several
// places; the object that carries it (TrackJoint::carrier) throws it by its
// state when it follows a junction or has state sub-meshes. One junction
// throws one switch: an object that follows a junction carries no turnout
// but its switch's joint (a catalogue item with state sub-meshes throws all
// of its own). A turnout that no junction throws leads where it led: a
// piece laid at it takes a further place and leaves the selection alone;
// when the piece it leads onto is deleted its place stays, vacant and
// selected, until a piece is laid again along where that one lay (or one
// laid over it takes its place, track/LaidOver.h); where what it leads onto
// ends free, a piece that leads on along that way takes the line
// (track/LineAtTurnout.h).
//
// Every move of a joint from one object to another goes through
// rehomeJoint, which keeps these rules; deletes, laying, binding and loading
// all call it.
#include <functional>
#include <vector>

#include <cstdint>

struct TrackBranch;

namespace Scene {

class TerrainObject;
class Track;
class TrackJoint;
class World;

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
// their own, or a plain joint no other object may carry). It is not drawn
// and cannot be clicked.
bool isOwnCarrier(const TerrainObject& object);

// The joints a junction can throw at the object: its own, then those at the
// ends of its own pieces (the joint there, or the one across it), each once.
// Through any piece at a switch the editor reaches the switch's carrier.
std::vector<TrackJoint*> switchJointsAt(const TerrainObject& object);

// The place of a joint whose piece runs on in line with the partner: of the
// places on a piece (or a vacant place's deleted piece), the one whose
// course keeps nearest the line of the partner's piece continued across the
// joint (of several alike, the first). -1 without a partner (or its pose) or
// such a place.
int inLinePlace(const TrackJoint& joint);

// How far a place's piece (or a vacant place's deleted piece) runs off the
// line of the partner's piece continued across the joint: the angle at the
// joint to its point 10 m on (radians). A piece that meets the joint in line
// and curves away runs off it; the next chord of a curve hardly does.
// Negative without a piece or the partner's pose.
float offLine(const TrackJoint& joint, const TrackBranch& place);

// Whether no junction throws the turnout: its carrier follows none and has
// no state sub-meshes.
bool isThrownByNothing(const TrackJoint& joint);

// A turnout that no junction throws selects its place in line with the
// partner; nothing changes for any other joint. Only for joints that lost
// the junction that threw them when a map saved by an earlier build is
// mended (mendCarriers): anywhere else such a turnout leads where it led.
void leadStraightOn(TrackJoint& joint);

// When the pieces `gone` names go from a turnout that no junction throws,
// its selected place's piece among them, and the joint keeps a piece: the
// place that stays, vacant and selected, so that a train stops there rather
// than turn onto another piece, and a piece laid again along that one's way
// takes it back (track/LineAtTurnout.h, which also says where the line goes
// when the piece that went was a stray). -1 otherwise.
int lineAfterDelete(const TrackJoint& joint, const std::function<bool(const TrackBranch&)>& gone);

// Whether `object` may carry `joint` after a move. With `link` (a switch's
// joint that keeps the junction of `link`): the object follows that junction
// already or none (nor state sub-meshes), and carries no other turnout.
// Without: the object throws no switch, or the joint is a plain end of a
// piece the object carries itself (one place), which no state selects.
bool mayCarry(const TerrainObject& object, const TrackJoint& joint, const TerrainObject* link);

// Moves the joint to the first of `candidates` that is in the world and may
// carry it; else, with `ownCarrier`, to a new carrier of its own at the
// joint. With `link` the new carrier takes that switch link (junction, link
// mode and state) unless it follows it already. A carrier of its own left
// without joints goes. The new carrier, or null when the joint could not
// move (it stays where it is).
TerrainObject* rehomeJoint(TrackJoint& joint, const std::vector<TerrainObject*>& candidates,
                           const TerrainObject* link, bool ownCarrier);

// The object to link to a junction so that the junction throws `joint` and
// no other joint: its carrier, unless that carries another turnout without
// state sub-meshes of its own; then the joint first moves to a carrier of
// its own. Null when the joint has no carrier.
TerrainObject* carrierToLink(TrackJoint& joint);

// Who keeps a joint of an object that is being deleted, decided from what
// the object held before anything of it moves.
struct JointKeeping {
    TrackJoint* joint = nullptr;
    // A switch's joint whose carrier follows a junction: it keeps the
    // junction (link mode and state).
    bool keepsJunction = false;
    // The objects that may keep it, in order: for a switch's joint the
    // carrier of its partner, then of its legs; for any other joint the
    // carriers of its pieces.
    std::vector<TerrainObject*> candidates;
};
JointKeeping keepingOf(TrackJoint& joint, const TerrainObject& leaving);

// Before a plain joint takes a further branch, `piece`'s (it becomes a
// turnout): when its carrier throws a switch, the joint moves to the carrier
// of one of its pieces, else to `piece`, whichever may carry it, else to a
// carrier of its own, so that no junction throws the new turnout.
void leaveSwitchCarrier(TrackJoint& joint, TerrainObject& piece);

// After `piece` was laid at a switch whose joint a carrier of its own holds:
// the joint goes with its junction to `piece`, when `piece` may carry it,
// and the carrier of its own goes.
void settleOnPiece(TrackJoint& joint, TerrainObject& piece);

// After a map is read: an object that follows a junction and carries more
// than one turnout (maps an earlier build saved) keeps the first as its
// switch's joint; every other moves to an object that may carry it and
// leads straight on. The number of joints moved.
int mendCarriers(World& world);

}  // namespace Scene
