#pragma once
// Renewing a piece of track by laying another over it from end to end and
// deleting the old one: the piece laid over takes the old piece's places in
// the joints at both ends, the objects standing on it and its wire.
#include <functional>

namespace Scene {

class Track;
class World;

// Whether `piece` lies where `other` lies (or lay) from end to end: its two
// ends at the other's two ends, either way round, and its course along the
// other's (each within 0.15 m).
bool liesWhereItLay(const Track& piece, const Track& other);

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

}  // namespace Scene
