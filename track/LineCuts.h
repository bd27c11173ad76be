#pragma once
// Where a train stops short on the line: at a place a joint keeps vacant for
// a deleted piece, and at a free end of track that a train can reach where
// the line plainly goes on (the end lies on another piece in line with it
// that it does not join, stops short of a track end ahead of it that faces
// it, on its line or a little beside it, or lies where a deleted piece of
// the line lay), and at a switch that lost both legs while the piece on its
// single side stays. The line's own ends (an end at a buffer stop, the end
// of a siding, one shortened by a delete) are none of these, nor is an end
// that track crosses before or passes beside. The route editor says each at the
// edit that makes it and at the save; Explore and activities say them at
// their start.
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "foundation/String.h"
#include "foundation/Vector3D.h"

namespace Scene {

class Track;
class TrackJoint;
class World;

struct LineCut {
    enum Kind {
        TurnoutVacant,  // a turnout that no junction throws leads into a vacant place
        SwitchVacant,   // a switch set to `places` leads into a vacant place
        OverTrack,      // a free end lies on another piece, not joined to it
        ShortOfTrack,   // a free end stops `gap` metres short of track ahead
        WhereTrackLay,  // a free end lies where a deleted piece lay
    };
    Kind kind = TurnoutVacant;
    Vector3D at;
    std::vector<size_t> places;  // the vacant places
    float gap = 0.0f;
    bool vacant() const { return kind == TurnoutVacant || kind == SwitchVacant; }
};

// Whether a buffer stop stands on the piece in its half at its end `which`:
// the line ends there by design.
bool bufferStopAt(const Track& t, uint8_t which);

// The courses of deleted pieces the world keeps, where the line ran on: the
// deleted courses and the vacant places' pieces.
std::vector<const Track*> keptCourses(const World& world);

// Whether the joint is a switch's that lost both legs while the piece on its
// single side stays: a train from that piece stops at the switch.
bool switchLeftBare(const TrackJoint& joint);

// Whether the end `which` of `t` is a cut: it ends free where a train can
// reach it, and the line plainly went or goes on there.
bool endIsCut(const World& world, const Track& t, uint8_t which);

// Every cut of the world, by place (x, then z).
std::vector<LineCut> lineCuts(const World& world);
// The cuts of `after` that `before` did not have (the same kind within
// 0.1 m); with `freeEndsOnly`, of the free ends only.
std::vector<LineCut> newCuts(const std::vector<LineCut>& before, const std::vector<LineCut>& after,
                             bool freeEndsOnly);
// "at 402.0, 600.0, where ..." for the cuts, those of one kind together, or
// "" without one.
String describeCuts(const std::vector<LineCut>& cuts);
// What mends the cuts: "lay the track again along where the deleted track
// lay", "join the track there", or both.
String whatMendsCuts(const std::vector<LineCut>& cuts);
// "The line is cut ...: a train stops there." for the free ends among the
// cuts (an edit's words for what it left), or "" without one.
String freeEndsSaid(const std::vector<LineCut>& cuts);
// What a mode that starts on the world says of its cuts, or "" without one.
String cutsSaidAtStart(const World& world);
// The free ends of track that a train can reach, cuts or not: each piece
// with its end (0 start, 1 end).
std::vector<std::pair<const Track*, uint8_t>> reachedFreeEnds(const World& world);

// The world's kept courses of deleted pieces go where no free end of track
// lies on them (the line there was laid again or taken up further) or track
// lies all along them again.
void forgetMendedCourses(World& world);

}  // namespace Scene
