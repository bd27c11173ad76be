#pragma once
// One run of a timetable: a route started at a time of day under a train code.
#include <cstdint>
#include <list>
#include <set>
#include <vector>
#include "foundation/String.h"
#include "traffic/TimetableStation.h"

class XMLNode;

namespace TrafficControl {

class Block;
class ExpectedArrival;
class Route;
class Station;
class Timetable;
class TrainRecord;

class TimetableEntry {
public:
    Timetable* timetable = nullptr;
    uint32_t index = 0;
    TrainRecord* train = nullptr; // the record running this entry
    String dutyCode;
    String trainCode;
    Route* route = nullptr;
    uint32_t delay = 0;
    uint8_t late = 0;
    uint8_t automatic = 0;
    uint32_t time = 0;            // start of the run
    uint32_t endTime = 0;
    int32_t layover = -1;         // next duty's start minus endTime; -1 for the last
    uint8_t nextMarked = 0;
    std::set<ExpectedArrival*> arrivals;
    std::list<TimetableStation> stations; // overrides of the route's stops
    uint8_t joinSplit = 0;        // the run joins or splits with a partner
    String joinInfo;
    std::vector<Block*> joinBlocks;
    String junctionGroup;         // the group that routes the train to its partner
    String partnerCode;
    String joinedCode;
    uint16_t joinSignNumber = 0;
    uint8_t split = 0;
    String splitInfo;
    std::vector<Block*> splitBlocks;
    int16_t splitCab = 0;
    int16_t splitMove = 0;
    String splitCodes[2];
    uint8_t reverse = 0;
    String signDestinations[2];
    uint16_t signNumbers[2] = {0, 0};

    TimetableEntry() = default;
    // nextTime all ones: no next duty.
    TimetableEntry(Timetable* timetable, uint32_t index, const String& dutyCode, const String& trainCode, Route* route,
                   uint32_t time, uint32_t nextTime);
    TimetableEntry(const TimetableEntry&) = delete;
    TimetableEntry& operator=(const TimetableEntry&) = delete;

    // Reads "ai", the station overrides and the join or split of a duty
    // element (automatic makes every run automatic).
    void readDuty(const XMLNode* duty, bool automatic);
    // The entry after this one in its timetable, or null.
    TimetableEntry* next() const;

    // The run, and a follow-on run, show as late.
    void markLate();
    // The entry's train left a platform of the station; time is the planned
    // time of the call there, 0 without one.
    void trainDeparted(Station* station, uint32_t time);
    // The entry's train entered a block coming from another (from may be
    // null); quiet reports no platform arrival (a train running onto
    // another). In an end block of the route the run is over and the train
    // goes on with the next run of the timetable, or is split.
    void trainEnteredBlock(Block* entered, Block* from, bool quiet);

private:
    // The platforms of the entry's calls sort their lists again.
    void resortCalls() const;
};

} // namespace TrafficControl
