#pragma once
// Whether the runs of a system can be driven over the map: the way of each
// run between two stops it must reach in turn (from the AI marker where it
// takes over its train to its first stop's platform marker, from one
// platform's marker to the next, from a yard track to its target, from a
// target into a yard track) is searched over the track network, once for
// each such way. A switch that a junction throws may lead either way; any
// other joint leads into its selected place; a free end and a vacant place
// end the way, as they stop a train.
#include <cstdint>
#include <vector>

#include "foundation/String.h"
#include "foundation/Vector3D.h"

class Control;
namespace Scene {
class World;
}

namespace TrafficControl {

// What lies where a way ends.
enum class WayEnd {
    Cut,         // a cut of the line (Scene::lineCuts lists it there)
    BufferStop,  // the track ends at a buffer stop
    TrackEnd,    // the track ends free where the line is not cut: a siding's or the line's end
};

// A way between two stops that no setting of the junctions lets a train
// drive, or (`into`) a platform of the stop that route setting may send a
// run into although the way into it ends short of its stop: where the way
// ends (of its ends the nearest where the line is cut, else the nearest)
// and where a unit of its runs stands. A unit leaves its stop only when its
// protection reads a signal through a block joint on the way ahead (within
// TrainAtpSignalReach); then it runs to the end and stands there, and the
// units of later runs stand behind it.
struct UndrivableWay {
    std::vector<String> runs;  // the runs' numbers, each once, in the order met
    String first;              // of the runs the one that leaves `from` first
    uint32_t firstTime = 0;    // when it leaves (clock seconds)
    String from;               // the stop it leaves: "WG1"
    String to;                 // the stop it does not reach: "MK1", "EG1 or EG2"
    String into;               // the platform of `to` whose way ends short; "" when no way reaches `to`
    Vector3D end;              // where the way ends
    WayEnd ending = WayEnd::Cut;
    bool leaves = false;       // a unit leaves `from` and stands at `end`; else it stands at `from`
};

// The ways of the system's timetable runs and yard runs (from the current
// run on, those not yet done) that cannot be driven, in the order met, and
// after each the platforms of its stops that route setting may send a run
// into where the way ends short of the stop. A stop whose markers the map
// lacks is passed over (that is what the map lacks, not where it is cut); a
// way that only leads round a loop is not named.
std::vector<UndrivableWay> undrivableWays(const Control& system, const Scene::World& world);

}  // namespace TrafficControl
