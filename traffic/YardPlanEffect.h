#pragma once
// What planning a departure onto a track's cars does to the other plans
// there, and what stands between a planned departure's cars and the end of
// the track it leaves by: what the yard board says of a plan.
#include <cstdint>
#include <vector>

namespace TrafficControl {

struct YardDeparture;

// A departure that gave up cars to another's plan.
struct YardCarsTaken {
    const YardDeparture* departure = nullptr;
    std::vector<int16_t> taken;    // its cars the plan took
    std::vector<int16_t> kept;     // the cars it holds now; empty: it is planned no more
    std::vector<int16_t> dropped;  // its cars cut off from those it kept: no departure takes them now
};

// What stands on the track between a departure's cars and the end it
// leaves by. Departures nearest that end first; cars in board order.
struct YardWayOut {
    bool shown = false;                        // the departure's cars are on the board
    std::vector<const YardDeparture*> before;  // departures planned there
    std::vector<std::vector<int16_t>> beforeCars;  // their cars there, by departure
    std::vector<int16_t> unplanned;            // cars there that no departure takes
    // The cars its own stand coupled behind (no free stretch between), and
    // the departure planned on the first of them, nearest that end: its
    // train takes them all out. Null when no departure takes that car.
    std::vector<int16_t> coupled;
    const YardDeparture* with = nullptr;
};

} // namespace TrafficControl
