#pragma once
// A platform of a station: the blocks bound to it, the trains standing at it
// and its departure hold.
#include <cstdint>
#include <list>
#include <vector>
#include "foundation/String.h"

class Control;

namespace TrafficControl {

class Block;
class Station;
class TrainRecord;

class Platform {
public:
    uint8_t departureAllowed = 1; // 0: departures held by the signalman
    uint8_t released = 1;         // 0: a countdown is running
    float countdown = 0.0f;
    Control* control;
    Station* station;
    String name;
    uint32_t number;              // last character of the name as a digit, else 0
    std::vector<Block*> blocks;
    std::list<TrainRecord*> unmatchedTrains;

    Platform(Control* control, Station* station, const String& name);
    Platform(const Platform&) = delete;
    Platform& operator=(const Platform&) = delete;
    ~Platform();

    void addBlock(Block* block) { blocks.push_back(block); }
    // Holds departures while a countdown runs or the signalman holds them.
    bool holdsDepartures() const { return departureAllowed == 0 || released == 0; }
    void update(float dt);
    // A train came to stand at the platform (a train without a timetable
    // call joins the unmatched trains).
    void trainArrived(TrainRecord* record, bool quiet);
    void trainLeft(TrainRecord* record, bool quiet);
};

} // namespace TrafficControl
