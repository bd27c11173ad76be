#pragma once
// Renewing a piece of track by laying another over it and deleting the old
// one: a piece laid over it from end to end takes the old piece's places in
// the joints at both ends, the objects standing on it and its wire; a piece
// over a part of it, from one of its ends, takes its place at that end.
#include <cstdint>
#include <functional>

#include "track/JoiningLimits.h"

namespace Scene {

class Track;
class World;

// Whether `piece` lies where `other` lies (or lay) from end to end: its two
// ends at the other's two ends, either way round, and its course along the
// other's (each within AlongTolerance).
bool liesWhereItLay(const Track& piece, const Track& other);

// Whether the shorter of two pieces that meet at one end lies along the
// longer: its ends and its course within AlongTolerance of the longer's, and
// at each of its ends running in line with the longer there, or lying at an
// end of the longer (where a curve laid as chords bends, a piece laid from
// end to end of a chord runs in line with the line there, not the chord).
bool liesAlong(const Track& a, const Track& b);

// How a piece whose course lies along `course` (its ends and course within
// AlongTolerance) fails to lie along it: the end that runs off it, away
// from its ends, and by how much (radians). `along` false: the course lies
// elsewhere; `end` -1: it lies along.
struct AlongMiss {
    bool along = false;
    int end = -1;
    float angle = 0.0f;
};
AlongMiss alongMiss(const Track& piece, const Track& course);

// Whether `piece`, meeting `other` at one end, lies over it or over a part
// of it: no longer than it and along it, so that it ends on its course.
bool liesOverAPartOf(const Track& piece, const Track& other);

// Whether `piece` at its end `which` runs in line (either way) with
// `course` where that end is nearest it.
bool runsInLineAt(const Track& piece, uint8_t which, const Track& course);

// The piece of the world, other than those `going` names, that lies over
// `piece` from end to end (of several, the one laid last); null without one.
Track* pieceLaidOver(const World& world, const Track& piece, const std::function<bool(const Track*)>& going);

// `over` takes the place of `old`, which is about to go: at each end where
// `over`'s own joint is free (or it has none, or it is a further place of
// the joint there), `over` goes into `old`'s place in the joint there and its
// free joint goes; the track objects standing on `old` move onto `over`
// where they stood; `over` takes `old`'s wire and third rail where it has
// none.
void takeOverPlaces(World& world, Track& old, Track& over);

// The piece of the world, other than those `going` names, that lies over a
// part of `old` from its end `which`: with an end there, no longer than
// `old` and along its course, its own joint there free or a further place
// of the joint there (of several, the longest); null without one. Its end
// there goes to `*end`.
Track* partLaidOver(const World& world, const Track& old, uint8_t which,
                    const std::function<bool(const Track*)>& going, uint8_t* end);

// `part`'s end `partEnd` takes `old`'s place at `old`'s end `which` (the
// line with it, where the joint led onto `old`); its own free joint there
// goes.
void takeOverEnd(World& world, Track& old, uint8_t which, Track& part, uint8_t partEnd);

}  // namespace Scene
