#pragma once
// Which signals and block boundaries of a traffic-control system the track
// objects of a map stand for: a signal shows on the line through a post bound
// to it, and trains are counted across a boundary between two blocks by a
// block joint or axle counter whose cursor marks it.
#include <vector>

#include "foundation/String.h"

class Control;
namespace Scene {
class World;
}

namespace TrafficControl {

class BlockElement;
class TrackCursor;

// A boundary between two blocks, by the element on either side of it.
struct Boundary {
    BlockElement* one = nullptr;
    BlockElement* other = nullptr;

    // The same boundary whichever side it is seen from.
    bool operator<(const Boundary& b) const;
};

// The boundary a cursor marks; false for an invalid cursor, an end of line
// and a point inside one block.
bool boundaryAt(const TrackCursor& cursor, Boundary* boundary);
// "WG1 | WGA": the names of the two blocks in name order.
String boundaryName(const Boundary& boundary);

// Every boundary between two blocks of the system, each once.
std::vector<Boundary> boundariesOf(const Control& system);

// Sets the `posted` flag of every signal of the system: whether a post (a
// live track object of kind signal) of the world is bound to it.
void markPostedSignals(Control& system, Scene::World& world);

// What of the system the world's track lacks, by name in name order: the
// signals no post is bound to, and the block boundaries no block joint or
// axle counter marks.
struct MissingOnTrack {
    std::vector<String> signals;
    std::vector<String> boundaries;

    bool empty() const { return signals.empty() && boundaries.empty(); }
};
MissingOnTrack missingOnTrack(const Control& system, Scene::World& world);

}  // namespace TrafficControl
