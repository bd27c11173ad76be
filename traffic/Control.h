#pragma once
// One traffic-control system: its junctions, its clock and the one-second tick.
#include <cstdint>
#include <map>
#include "foundation/String.h"

class Stream;

namespace TrafficControl {
class Junction;
}

class Control {
public:
    // Keys compare as C strings.
    std::map<String, TrafficControl::Junction*> junctions;
    uint32_t clock = 43200;   // whole seconds since midnight; never wraps
    double accumulator = 0.0; // seconds not yet turned into clock seconds; may be negative

    Control() = default;
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;
    ~Control();

    // Reads the system file from the stream (replacing the model). Stream
    // errors reach the caller.
    void loadData(Stream* stream);
    // At most one tick per call; dt of exactly 0 forces one, borrowing the
    // second from the accumulator.
    void update(float dt);
    // Exact, case-sensitive look-up; null when unknown.
    TrafficControl::Junction* findJunction(const String& name) const;
    // Deletes the signalling model.
    void clear();

private:
    void tick();
};
