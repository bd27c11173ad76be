#pragma once
// Whether the runs of a system can be driven over the map: the way of each
// run between two stops it must reach in turn (from the AI marker where it
// takes over its train to its first stop's platform marker, from one
// platform's marker to the next, from a yard track to its target, from a
// target into a yard track) is searched over the track network, once for
// each such way. A switch that a junction throws may lead either way; any
// other joint leads into its selected place; a free end and a vacant place
// end the way, as they stop a train.
#include <vector>

#include "foundation/String.h"
#include "foundation/Vector3D.h"

class Control;
namespace Scene {
class World;
}

namespace TrafficControl {

// A way between two stops that no setting of the junctions lets a train
// drive: where it ends (of its ends the nearest where the line is cut,
// else the nearest buffer stop) and where a unit of its runs stands. A unit
// leaves its stop only when its protection reads a signal through a block
// joint on the way ahead (within its reach of 500 m); then it runs to the
// end and stands there.
struct UndrivableWay {
    std::vector<String> runs;  // the runs' numbers, each once, in the order met
    String from;               // the stop it leaves: "WG1"
    String to;                 // the stop it does not reach: "MK1", "EG1 or EG2"
    Vector3D end;              // where the way ends
    bool cut = true;           // at a free end or a vacant place (else at a buffer stop)
    bool leaves = false;       // a unit leaves `from` and stands at `end`; else it stands at `from`
};

// The ways of the system's timetable runs and yard runs (from the current
// run on, those not yet done) that cannot be driven, in the order met. A
// stop whose markers the map lacks is passed over (that is what the map
// lacks, not where it is cut); a way that only leads round a loop is not
// named.
std::vector<UndrivableWay> undrivableWays(const Control& system, const Scene::World& world);

}  // namespace TrafficControl
