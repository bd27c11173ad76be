#pragma once
// A platform of a station: the blocks bound to it, the calls planned at it,
// the trains standing at it, its departure hold and its departure board.
#include <cstdint>
#include <list>
#include <vector>
#include "foundation/String.h"
#include "traffic/DepartureRow.h"

class Control;

namespace TrafficControl {

class Block;
class ExpectedArrival;
class RouteStop;
class Station;
class TimetableEntry;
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
    std::list<ExpectedArrival*> expected; // in delayed-time order
    std::list<TrainRecord*> unmatchedTrains;
    std::list<ExpectedArrival*> present;  // calls whose trains stand here, in delayed-time order

    Platform(Control* control, Station* station, const String& name);
    Platform(const Platform&) = delete;
    Platform& operator=(const Platform&) = delete;
    // Deletes the calls planned here and leaves the lists of the others.
    ~Platform();

    void addBlock(Block* block) { blocks.push_back(block); }
    // Holds departures while a countdown runs or the signalman holds them.
    bool holdsDepartures() const { return departureAllowed == 0 || released == 0; }
    void update(float dt);
    // A train came to stand at the platform; a quiet arrival starts no
    // countdown.
    void trainArrived(TrainRecord* record, bool quiet);
    // A train that came in without a run was numbered for one here (the yard
    // numbers the trains it sends out where they arrive): early for its
    // call, it is held until the call's time as if it had come in numbered,
    // from when it stands at the marker where its run is handed over (the
    // game is asked to tell, and tells at once for a train driven by hand;
    // trainStood).
    void trainNumbered(TrainRecord* record);
    // The train numbered here is to be held at its run's marker.
    void trainStood(TrainRecord* record);
    // The train left, or (quiet) is taken off for a renumbering, split or
    // release.
    void trainLeft(TrainRecord* record, bool quiet);
    void removeTrain(TrainRecord* record, bool unmatched);

    // A call planned here, also entered in the entry's set of calls; the
    // caller sorts the expected list afterwards.
    ExpectedArrival* addExpectedArrival(TimetableEntry* entry, RouteStop* stop, uint32_t time, bool stops);
    void sortExpected();
    void sortPresent();
    // Row n of the board, counted from 1; beyond the board the empty row.
    DepartureRow departureRow(int n) const;

private:
    // A stopping call more than 30 s ahead holds departures until its time.
    void holdFor(const ExpectedArrival* call);
    // The system's question whether the train coded so stands here goes.
    void withdrawStandQuery(const String& train);
    // The first call of the record's entry in the expected list within the
    // hour ahead.
    ExpectedArrival* findCall(TrainRecord* record) const;
};

} // namespace TrafficControl
