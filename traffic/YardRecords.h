#pragma once
// The records of a yard: its stabling tracks with their boards, the targets
// outside it and the ways to them, the schedules and the live runs.
#include <cstdint>
#include <list>
#include <set>
#include <vector>
#include "foundation/String.h"

namespace TrafficControl {

class Block;
class PathReservation;

// One vehicle position on a track's board.
struct YardSlot {
    int16_t vehicle = 0;  // reported number; 0 in a planned slot not yet filled
    uint8_t joined = 0;   // same train as the slot before it
    String train;         // the planned run's code, in the one slot that carries it
    int8_t side = 0;      // 0 unplanned, else the side the plan was made for
};

struct YardTrack {
    String code;
    std::vector<Block*> blocks; // for the yard board
    String marker1;             // first end: the board starts here
    String marker2;
    Block* start1 = nullptr;    // routes of direction -1 begin / end here
    Block* start2 = nullptr;    // routes of direction +1
    int16_t positionX = 0;
    int16_t positionY = 0;
    uint32_t length = 0;
    int32_t direction = 0;
    uint32_t frontFree = 0;     // rounded free metres at the first end
    // Pending front slots, then the reported vehicles (as in lastReport),
    // then pending back slots.
    std::vector<YardSlot> board;
    std::vector<YardSlot> lastReport;
    uint32_t pendingFront = 0;
    uint32_t pendingBack = 0;
    uint32_t backFree = 0;
    uint32_t spaceMin = 0;
    uint32_t spaceRound = 0;

    // The vehicles on the board's slots from `from` up to before `to`.
    std::vector<int16_t> carsIn(size_t from, size_t to) const {
        std::vector<int16_t> cars;
        for (size_t k = from; k < to && k < board.size(); ++k)
            if (board[k].vehicle != 0) cars.push_back(board[k].vehicle);
        return cars;
    }
};

struct YardDepartPath {
    Block* block = nullptr;      // where the route out leads
    std::vector<Block*> free;    // must hold no axles first
};

struct YardArrivePath {
    Block* block = nullptr;      // where the arriving train waits
    Block* start = nullptr;      // the route into the yard starts here
    String marker;
};

struct YardTarget {
    String name;
    std::vector<YardDepartPath> departs;
    std::vector<YardArrivePath> arrives;
    std::set<String> stops;
    uint16_t actionFlags = 0;
};

struct YardDeparture {
    String code;
    String train;                     // describer number on leaving
    YardTarget* target = nullptr;
    String timeText;
    uint32_t time = 0;                // 0: never automatically
    uint8_t ai = 0;
    uint8_t departed = 0;
    uint8_t cancelled = 0;            // shown as "Cancelled" on the yard board
    uint8_t sent = 0;                 // the yard set its route out
    YardTrack* scheduledTrack = nullptr;
    YardTrack* assignedTrack = nullptr;
    int8_t direction = 0;
    uint8_t units = 0;
    uint8_t stop = 0;
    uint8_t orderCount = 0;
    uint16_t signNumber = 0;
    String signDestination;
    PathReservation* route = nullptr; // the route out it set, while the system holds it; not owned
};

struct YardArrival {
    String code;
    String train;                     // describer number it is expected under
    YardTarget* target = nullptr;
    String timeText;
    uint32_t time = 0;
    uint8_t ai = 0;
    uint8_t arrived = 0;
    uint8_t early = 0;                // arrived before its time: its own unit came home early
    // The reported vehicles that filled its slots, the named slot's first,
    // and the end of the track they came in at.
    std::vector<int16_t> cars;
    int8_t carsEnd = 0;
    uint8_t cancelled = 0;            // shown as "Cancelled" on the yard board
    YardTrack* scheduledTrack = nullptr;
    YardTrack* assignedTrack = nullptr;
    int8_t direction = 0;
    uint8_t units = 0;
    uint8_t stop = 0;                 // 1-253, 254 "S", 255 "C"
    uint8_t serviceStop = 254;
};

struct YardSchedule {
    String name;
    uint32_t time = 0;
    uint32_t autoDeparturesTime = 0;
    uint32_t autoArrivalsTime = 0;
    std::vector<YardDeparture> departures;
    std::vector<YardArrival> arrivals;
};

// Seconds since midnight of an "HH:MM:SS" text; 0 unless exactly 8 characters.
uint32_t parseYardTime(const String& text);
// Pieces between separators; a final empty piece is dropped.
std::vector<String> splitYardList(const String& text, char separator);

} // namespace TrafficControl
