#pragma once
// Where a turnout that no junction throws leads when the line stops short
// there: into a vacant place kept for a deleted piece, or onto a piece whose
// far end is free (a stray). A piece laid again along the deleted piece's
// way takes its place and the line (in any number of pieces, from either
// end), as does one already lying over a part of it. A piece that leads on
// from its own far end takes the line from the stray where it runs on along
// the stray and past its end, or on straighter than the stray from the
// track across the joint. Anywhere else the turnout leads where it led.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "foundation/String.h"
#include "foundation/Vector3D.h"

struct TrackBranch;

namespace Scene {

class Track;
class TrackJoint;
class World;

// How far a line is followed to tell whether it ends free (metres).
constexpr float LineReach = 1000.0f;

// A train's run from a joint into one of its places and on along the
// selected places of the joints it passes.
struct LineRun {
    // The pieces passed, each with the end it is entered at.
    std::vector<std::pair<const Track*, uint8_t>> pieces;
    float metres = 0.0f;  // up to LineReach; a loop ends it
    Vector3D stop;        // where it stops
};
// `gone` names pieces that count as not there (a delete under way).
LineRun runFrom(const TrackBranch& place, const std::function<bool(const Track*)>& gone = nullptr);

// Whether the place's piece is joined at its far end.
bool leadsOn(const TrackBranch& place);

// The place of a turnout that no junction throws that takes the line from
// the selected one, by the rule above; -1 where the turnout leads where it
// led.
int lineTakenOver(const TrackJoint& joint);

// The turnout's line moves to `place`: a piece in a further place moves
// into a vacant selected place; else the selection goes to it.
void takeLine(TrackJoint& joint, size_t place);

// Every turnout of the world that no junction throws leads on by the rule;
// the joints whose line moved, each with the piece it led onto before (null:
// a vacant place).
struct LineMove {
    TrackJoint* joint = nullptr;
    const Track* before = nullptr;
};
std::vector<LineMove> settleLines(World& world);

// Where a train stops at a place kept vacant for a deleted piece: at a
// turnout that no junction throws that leads into one, and at a switch
// whose state selects one, or that has one (it stops there when the switch
// is set that way).
struct LineCut {
    Vector3D at;
    bool isSwitch = false;
    std::vector<size_t> places;  // the vacant places
};
std::vector<LineCut> lineCuts(const World& world);
// "at 402.0, 600.0, where ..." for each cut, or "" without one.
String describeCuts(const std::vector<LineCut>& cuts);
// What a mode that starts on the world says of its cuts, or "" without one.
String cutsSaidAtStart(const World& world);

}  // namespace Scene
