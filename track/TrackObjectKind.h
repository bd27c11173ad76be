#pragma once
// Role codes of track objects, as the route editor's catalogue gives them
// per mesh. Codes not listed are kept and saved but nothing reacts to them.
#include <cstdint>

namespace Scene {

using TrackObjectKind = uint16_t;

namespace TrackObjectKinds {
enum : uint16_t {
    None = 0,
    BlockJoint = 1,
    RailJoint = 3,
    Frog = 5,
    NoiseLevelMarker = 6,
    CodeMarker = 7,
    Signal = 17,
    HaltMarker = 18,
    PointMarker = 20,
    SignalMarker = 21,
    LinkedSignalForward = 22,
    LinkedSignalBackward = 23,
    AxleCounter = 24,
    OccupancyIndicator = 25,
    PlatformStop = 33,        // '!'
    StartPosition = 34,       // '"'
    AutoTrainMarker = 35,     // '#'
    SignMarker = 36,          // '$'
    Trigger = 49,             // '1'
    Gate = 50,                // '2'
    LevelCrossing = 51,       // '3'
    NoThirdRailMarker = 65,   // 'A'
    NoWireMarker = 66,        // 'B'
    PantographDownMarker = 67, // 'C'
    PantographUpMarker = 68,  // 'D'
    HeightLimitMarker = 69,   // 'E'
    EndStop = 81,             // 'Q'
    BufferStop = 82,          // 'R'
    SwitchIndicator = 83,     // 'S'
    Barrier = 97,             // 'a'
};
}  // namespace TrackObjectKinds

// Kinds that need the per-frame update of their object.
inline bool kindNeedsUpdate(TrackObjectKind kind) {
    using namespace TrackObjectKinds;
    return kind == Trigger || kind == Gate || kind == SwitchIndicator || kind == Barrier;
}

// Kinds bound to a traffic-control signal by their variable "signal".
inline bool kindBindsSignal(TrackObjectKind kind) {
    using namespace TrackObjectKinds;
    return kind == Signal || (kind >= PointMarker && kind <= LinkedSignalBackward);
}

// Kinds that count axles across the block boundary of their track cursor.
inline bool kindCountsAxles(TrackObjectKind kind) {
    using namespace TrackObjectKinds;
    return kind == BlockJoint || kind == AxleCounter;
}

}  // namespace Scene
