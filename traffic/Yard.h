#pragma once
// A yard (depot): stabling tracks that the system fills with arriving trains
// and empties with departing ones, run once a second by the system's tick.
#include <cstdint>
#include <list>
#include <map>
#include <utility>
#include <vector>
#include "foundation/String.h"
#include "traffic/YardPlanEffect.h"
#include "traffic/YardRecords.h"

class Control;
class XMLNode;

namespace TrafficControl {

class MessageYardTrackReply;
class PathReservation;
class TrainRecord;

class Yard {
public:
    uint8_t departuresMode = 0; // 0 manual, 1 semi-automatic, 2 automatic
    uint8_t arrivalsMode = 0;
    uint32_t autoDeparturesTime = 0; // 0: nothing pending
    uint32_t autoArrivalsTime = 0;
    float routeTimer = 0.0f;
    Control* control;
    std::map<String, YardTrack*> tracks;   // owned, by code
    std::map<String, YardTarget*> targets; // owned, by name
    // Departures whose train gets its number once it stands in the block; in
    // the order set, one per block.
    std::vector<std::pair<Block*, String>> pendingRenumbers;
    std::vector<YardDeparture*> departures; // live; owned
    std::vector<YardArrival*> arrivals;     // live; owned
    std::list<YardSchedule*> schedules;     // not yet activated; owned
    float queryTimer = 60.0f;
    uint8_t ready = 0; // a track reply has been taken

    // An empty yard: no tracks, targets or schedules.
    explicit Yard(Control* control) : control(control) {}
    // Reads the "yard" element of an activity and its yard file.
    Yard(Control* control, const XMLNode* element, bool allAutomatic);
    Yard(const Yard&) = delete;
    Yard& operator=(const Yard&) = delete;
    virtual ~Yard();

    // The one-second step.
    virtual void update(float dt);
    // Merges what the game reported on a track into its board. The reply
    // stays owned by the system, which deletes it afterwards.
    virtual void onTrackReply(MessageYardTrackReply* reply);

    YardTrack* findTrack(const String& code) const;
    YardTarget* findTarget(const String& name) const;
    YardDeparture* findDeparture(const String& code) const;
    YardArrival* findArrival(const String& code) const;
    // The first entry of the code that has not left (arrived) and is not
    // cancelled, or null: the one a plan for the code takes. An entry done
    // stays in the lists until the next schedule comes.
    YardDeparture* liveDeparture(const String& code) const;
    YardArrival* liveArrival(const String& code) const;

    // Plans a departure onto board slots first..last of the track. Other
    // departures planned on some of those cars give them up and keep the
    // rest of theirs (the part nearer the end they leave by, when the plan
    // cuts theirs in two); one left without cars is planned no more. What
    // each gave up goes to `taken` when given.
    bool assignTrack(const String& train, YardTrack* track, int8_t side, uint32_t first, uint32_t last,
                     std::vector<YardCarsTaken>* taken = nullptr);
    // The reported vehicles a departure is planned on, in board order; empty
    // when its track's board does not show them.
    std::vector<int16_t> plannedCars(const YardDeparture& departure) const;
    // What stands between a planned departure's cars and the end it leaves
    // by; nothing for a departure without direction.
    YardWayOut wayOut(const YardDeparture& departure) const;
    // Finds room for count vehicles from the side's end; false without room.
    bool autoAssign(const String& train, YardTrack* track, int8_t side, uint8_t count);
    // Plans an arrival by adding count slots at one end of the board.
    bool placeTrain(const String& train, YardTrack* track, int8_t side, uint8_t count, uint8_t stop);
    // The system's blocks are gone: tracks lose their start blocks and
    // blocks, targets their paths, pending renumbers are dropped.
    void forgetBlocks();
    // The system deletes a set route: a departure that set it no longer has one.
    void forgetRoute(const PathReservation* route);

private:
    void load(const XMLNode* element, bool allAutomatic);
    void activateSchedule();
    void checkArrivalRoutes();
    void checkDepartureRoutes();
    // The unit standing first on an arrival's path is the one it takes in.
    bool takesIn(const YardArrival& arrival, const TrainRecord& unit) const;
    void renumberDeparture();
    // Cancels a departure: the route out it set, unless the train is already
    // on it (then false, nothing changed), its pending number and its
    // planning marks go.
    bool cancelDeparture(YardDeparture& departure);
    // The record standing at the departure's track (its blocks or the start
    // block) that carries the departure's train number, or null.
    TrainRecord* unitOf(const YardDeparture& departure, Block* start) const;
    // Where a departure's unit stands among the reported vehicles of its
    // track's board, [from, to): slots first to last - 1, the one at named
    // carrying the departure's code.
    struct UnitSlots {
        size_t from, to, named, first, last;
    };
    bool unitSlots(const YardDeparture& departure, UnitSlots& slots) const;
    // No other vehicle stands between the departure's unit and the end it
    // leaves by, where its order goes to the nearest train; true when the
    // board does not show the unit.
    bool firstAtExit(const YardDeparture& departure) const;
    // The reported vehicle on board slot i stands coupled to the one before
    // it: the last report has no free stretch between them.
    bool coupledToPrevious(const YardTrack& track, size_t slot) const;
    // The vehicles standing coupled behind a departure's own, away from the
    // end it leaves by, that leave with it: when some of them are planned
    // for other departures, the whole coupled run (its train is not split
    // between two departures); else none, and the order takes its own.
    size_t carsTakenAlong(const YardDeparture& departure) const;
    // A departure planned on `at` gives up the slots first..last to another
    // plan: it keeps what is left (the part nearer its exit when cut in
    // two), planned on the side it had, or is planned no more.
    YardCarsTaken giveUp(YardDeparture& departure, const UnitSlots& at, int8_t side, uint32_t first, uint32_t last);
    // The planning marks of a departure's slots go.
    static void clearPlan(std::vector<YardSlot>& board, const UnitSlots& slots);
    // Marks slots first..last for a departure, as the yard board plans it.
    static void markPlan(std::vector<YardSlot>& board, const String& train, int8_t side, uint32_t first,
                         uint32_t last);
    // A cancelled departure's unit, at `slots`, takes the live departure
    // planned next behind it by the same end, when that departure has as
    // many vehicles.
    void giveUnitBehind(const YardDeparture& cancelled, const UnitSlots& slots);
    // Cancels an arrival: its planned slots leave the board.
    void cancelArrival(YardArrival& arrival);
    // An arrival that its unit made early, the unit's cars gone from its
    // track again: not arrived, its slots planned on its track once more.
    // False when another live arrival has its code.
    bool reopenArrival(YardArrival& arrival);
    // The departures named on the board's slots from..to - 1 have left with
    // those cars. A departure the yard did not send whose cars went with one
    // it sent did not leave: it loses its plan instead.
    void departGone(const YardTrack& track, size_t from, size_t to);
    // The live entry of the code planned on the track; else the first live
    // one, else the first of the code.
    YardDeparture* plannedDeparture(const String& code, const YardTrack& track) const;
    YardArrival* plannedArrival(const String& code, const YardTrack& track) const;
    // A planned slot takes a reported vehicle for an arrival that is due
    // (its time come, or none), and before that only when the arrival's own
    // unit (a train carrying its number) stands on the track: the cars of
    // any other unit that come onto the track before, such as a departed
    // unit backed in again without its number, stand beside the plan, which
    // waits for its own train.
    bool fillsPlan(const YardTrack& track, const YardSlot& slot) const;
    // A train record in the track's blocks or at its ends matches the
    // arrival's number.
    bool unitOnTrack(const YardTrack& track, const YardArrival& arrival) const;
    // One of the cars that filled the arrival's slots is still reported on
    // the track, whatever number the describer gives it now.
    bool carsOnTrack(const YardTrack& track, const YardArrival& arrival) const;
    // A reported vehicle fills a planned slot: the named slot's arrival
    // arrives, and the unnamed slots behind it take the rest of its cars.
    void fill(YardTrack& track, YardSlot& slot, int16_t vehicle);
    // The arrived arrival whose remaining slots at that end of the track are
    // being filled, or null.
    YardArrival* arrivalFilling(const YardTrack& track, int8_t end) const;
    // A reported vehicle come at an end: it fills the innermost pending
    // slot there, or joins the reported run next to the pending slots.
    void comeAtFirstEnd(YardTrack& track, const YardSlot& reported);
    void comeAtSecondEnd(YardTrack& track, const YardSlot& reported);
    void leaveFirstEnd(YardTrack& track, size_t gone);
    void leaveSecondEnd(YardTrack& track, size_t kept);
};

} // namespace TrafficControl
