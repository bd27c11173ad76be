#pragma once
// The plan of a double-track line: its alignment (curves, gradients), the
// stations, the tracks ("rows"), the blocks of the signalling on them, the
// switches and crossovers, and the depot. The map geometry and the
// traffic-control system are both built from one plan, so their chainages
// agree. Chainage s runs from the western terminus (0) to the eastern one;
// the depot lies west of 0.
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/Vector3D.h"

namespace sample {

// A piece of the centre line: straight (curvature 0) or a circular arc
// (curvature 1/R, positive turning right).
struct AlignmentSection {
    float length;
    float curvature;
};

struct StationPlan {
    std::string name;  // "Westgate"
    std::string code;  // two letters, the stem of its block names
    float start, end;  // platform chainage
};

// One physical track: a lateral offset from the centre line over a range of
// chainage, drawn at row y of the signalman's panel.
struct RowPlan {
    float offset;
    float from, to;
    int16_t y;
    bool bufferAtFrom, bufferAtTo;
};

// A block on a row from s0 to s1, cut into elements at cuts.
struct BlockPlan {
    std::string name;
    int row;
    float s0, s1;
    std::vector<float> cuts;
    int8_t direction;               // starting direction of travel
    std::string station, platform;  // platform blocks only
    std::string group;              // interlocking, or empty
    bool forwardSignal = false;     // at s1, for trains running +1
    bool backwardSignal = false;    // at s0, for trains running -1
};

// A switch on a row at s; its diverging leg runs to row other at otherS.
// Crossovers pair two switches (partner); a ladder switch leads to the end
// of another row.
struct SwitchPlan {
    std::string name;
    std::string block;  // the block whose element carries it
    int row;
    float s;
    int otherRow;
    float otherS;
    std::string partner;  // the other junction of a crossover
};

struct LinePlan {
    std::string mapName;
    float length = 0;  // chainage of the eastern buffer stops
    Vector3D origin;   // centre line at s = 0
    float heading = 0; // at s = 0, radians
    std::vector<AlignmentSection> alignment;
    std::vector<std::pair<float, float>> profile;  // (s, height) knots
    std::vector<StationPlan> stations;             // termini first and last
    std::vector<float> crossings;                  // level crossings
    float thirdRailFrom = 0, thirdRailTo = 0;      // no wire; a third rail from 20 m before to 20 m after
    std::vector<RowPlan> rows;                     // 0: A (eastbound), 1: B (westbound), then depot
    std::vector<BlockPlan> blocks;
    std::vector<SwitchPlan> switches;
    bool lineStartMarkers = false;  // a start marker in every block of the plain line
    int depotTracks = 0;
    float depotFan = 0;  // the western end of the depot's ladder; its tracks lie west of it

    // Centre line at s: position (y = height of the rail top) and heading.
    void pose(float s, Vector3D* position, float* heading) const;
    float height(float s) const;
    float curvature(float s) const;
    // A point of a row at s.
    Vector3D rowPoint(int row, float s) const;
    const BlockPlan* findBlock(const std::string& name) const;
    // The block of a row that holds s (s0 <= s < s1), or null.
    const BlockPlan* blockAt(int row, float s) const;
};

// The AI marker at the western end of the platform that the depot is
// reached from: trains going into the depot take their orders there.
inline std::string depotArrivalMarker(const std::string& platform) { return platform + "D"; }

// Rows of every plan.
enum : int { RowA = 0, RowB = 1, RowDepot = 2 };
// Schematic grid: 10 m to a unit, the depot's western end at x 0.
int16_t gridX(float s);

// The sample line: four stations on about 2.4 km, a depot of four tracks.
LinePlan samplePlan();
// A line of about the given length for benchmarks: a station every
// kilometre, curves and gradients repeating, the same termini and depot.
LinePlan largePlan(float kilometres);

}  // namespace sample
