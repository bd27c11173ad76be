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
// led. Into a vacant place whose deleted piece ended free at its far end
// (no track end lies there: a stray was deleted), the piece that leads on
// from its own far end and runs on farthest takes the line.
int lineTakenOver(const World& world, const TrackJoint& joint);

// The turnout's line moves to `place`: a piece in a further place moves
// into a vacant selected place; else the selection goes to it.
void takeLine(TrackJoint& joint, size_t place);

// Every turnout that no junction throws among the joints `at` names (by
// id: those an edit laid or deleted at) leads on by the rule; the joints
// whose line moved, each with the piece it led onto before (null: a vacant
// place). Any other turnout leads where it led.
struct LineMove {
    TrackJoint* joint = nullptr;
    const Track* before = nullptr;
};
std::vector<LineMove> settleLines(World& world, const std::vector<uint32_t>& at);

}  // namespace Scene
