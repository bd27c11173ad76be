#pragma once
// One traffic-control system: the signalling model of a part of a map, the
// operating data laid over it, its clock and its message queues.
#include <cstdint>
#include <list>
#include <map>
#include <set>
#include <vector>
#include "foundation/String.h"

class Stream;

namespace TrafficControl {
class AiService;
class Block;
class Crossing;
class Junction;
class JunctionGroup;
class Message;
class MessageStandReply;
class PathReservation;
class Platform;
class Route;
class SchematicLine;
class Signal;
class Station;
class Timetable;
class TimetableEntry;
class TrainRecord;
class Yard;
} // namespace TrafficControl

class XMLNode;

class Control {
public:
    // Every map compares its keys as C strings.
    std::list<TrafficControl::Message*> outgoing; // to the game, which removes and deletes them
    std::list<TrafficControl::Message*> incoming; // from the game; delivered and deleted by update
    std::map<String, TrafficControl::Block*> blocks;            // owned
    std::map<String, TrafficControl::Signal*> signals;          // owned by their elements
    std::map<String, TrafficControl::Junction*> junctions;      // owned by their elements
    std::map<String, TrafficControl::Crossing*> crossings;      // owned by their blocks
    std::map<String, TrafficControl::Station*> stations;        // owned
    std::map<String, TrafficControl::Platform*> platforms;      // owned by their stations
    std::map<String, TrafficControl::JunctionGroup*> junctionGroups; // owned
    std::list<TrafficControl::TrainRecord*> trainRecords;
    std::list<TrafficControl::PathReservation*> setRoutes;      // oldest first; owned
    std::vector<TrafficControl::SchematicLine*> schematicLines; // owned
    std::vector<TrafficControl::Yard*> yards;                   // in the order added
    uint32_t blockCounter = 0;
    uint32_t signalCounter = 0;
    uint32_t junctionCounter = 0;
    uint32_t junctionGroupCounter = 0;
    uint32_t crossingCounter = 0;
    uint32_t clock = 43200;   // whole seconds since midnight; never wraps
    double accumulator = 0.0; // seconds not yet turned into clock seconds; may be negative
    std::map<String, TrafficControl::Timetable*> timetables; // by code; owned
    std::map<String, TrafficControl::Route*> routes;         // the last route read under a code
    std::map<String, uint32_t> destinationCodes;
    std::map<String, TrafficControl::AiService*> aiServices; // registry by name; not owned
    // Every service made for this system and not yet deleted (also those a
    // later namesake displaced from the registry); not owned.
    std::set<TrafficControl::AiService*> liveServices;
    // Blocks and groups whose names a later namesake took over: no longer
    // found by name, still owned until the system is cleared.
    std::vector<TrafficControl::Block*> shadowedBlocks;
    std::vector<TrafficControl::JunctionGroup*> shadowedGroups;
    // Every route read, also those a later namesake displaced from the map
    // (timetables may still run them); owned.
    std::vector<TrafficControl::Route*> allRoutes;

    Control() = default;
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;
    ~Control();

    // Delivers the incoming messages, then runs at most one one-second tick:
    // a remainder of a second or more carries over; dt of exactly 0 forces a
    // tick, borrowing the second from the accumulator.
    void update(float dt);
    // "HH:MM:SS"; a text of any other length leaves the clock unchanged.
    void setClock(const String& time);

    // Exact look-ups; null when unknown.
    TrafficControl::Block* findBlock(const String& name) const;
    TrafficControl::Signal* findSignal(const String& name) const;
    TrafficControl::Junction* findJunction(const String& name) const;
    TrafficControl::Crossing* findCrossing(const String& name) const;
    TrafficControl::JunctionGroup* findJunctionGroup(const String& name) const;
    TrafficControl::Platform* findPlatform(const String& name) const;
    // The overlay's id of a destination code, or -1.
    int32_t destinationId(const String& code) const;

    // Null when either name is empty; else finds or makes the station and
    // its platform and binds the block to it.
    TrafficControl::Platform* bindPlatform(const String& stationName, const String& platformName,
                                           TrafficControl::Block* block);
    // How a timetabled train running into an occupied block is joined or
    // split: 0 nothing, 1 split behind, 2 split in front, 3 joined.
    uint16_t applyJoinSplit(TrafficControl::TimetableEntry* entry, TrafficControl::TrainRecord* standing,
                            TrafficControl::TrainRecord* arriving);
    // Train describer: 0 done, 1 no record matches the code, 2 a new code is
    // taken by another record and replace is false.
    uint16_t renumberTrain(const String& oldCode, const String& newCode, bool replace, const String& timetableCode,
                           TrafficControl::TimetableEntry* entry);
    uint16_t splitTrain(const String& code, const String& newCode1, const String& newCode2, bool replace,
                        const String& timetable1, const String& timetable2);
    // As splitTrain, for the record itself (0 or 2).
    uint16_t splitRecord(TrafficControl::TrainRecord* subject, const String& newCode1, const String& newCode2,
                         bool replace, const String& timetable1, const String& timetable2);
    // 1 when the train standing first in its block may pass the signal ahead
    // to join its partner, else 0.
    int permissionToPass(const String& code);
    // What the timetables hold for a train numbered `code`: no run it fits
    // at all (None); a run it fits and can still make (Left); only runs over
    // or taken (Over). A timetable whose current run has no train offers its
    // runs not over at `at`, as the describer binds them. One whose current
    // run a train holds is taken, unless that train is `unit`, or any train
    // counts (anyHolder): then its runs from the current one on are left
    // whatever the clock, as the describer runs the train on into them and
    // a held run is never passed over.
    enum class RunsFor { None, Left, Over };
    RunsFor runsFor(const String& code, uint32_t at, const TrafficControl::TrainRecord* unit, bool anyHolder) const;

    // Reads a timetable ("train" element of an activity) and enters it
    // under its code; null, leaving nothing behind, when the code is empty
    // or taken. Automatic makes every run automatic.
    TrafficControl::Timetable* addTimetable(const XMLNode* element, bool automatic);
    // Reads a "yard" element of an activity (with its yard file) into a new
    // yard appended to the yard list. All-automatic makes every run automatic.
    TrafficControl::Yard* addYard(const XMLNode* element, bool allAutomatic);

    // Applies an XML overlay read from the stream's current position; a
    // document that does not parse changes nothing.
    void loadXmlData(Stream* stream);
    // One signalman's command line; true when it was carried out.
    bool executeCommand(const String& line);

    // Reads a system file (replacing the model): 0 after a whole file, 1
    // when the file ends early (what was read is kept and linked, and a
    // message says so). Other stream errors reach the caller.
    int loadData(Stream* stream);
    int loadData(Stream& stream);
    void save(Stream& stream) const;

    // 0 set; 1 unknown name or an end inside a junction group; 2 the line
    // beyond cannot take the route's direction; 3 no way found.
    uint16_t setRoute(const String& from, const String& to);
    // 1 when the block holds no set route, else releases it and returns 0.
    uint16_t cancelRouteAt(TrafficControl::Block* block);
    uint16_t cancelRoute(const String& from, const String& to);

    // Editing. An empty name is replaced by the next default name of its
    // kind ("#B1", "#G1" ...); a given name leaves the counter alone.
    TrafficControl::Block* createBlock(String& name, int32_t point);
    TrafficControl::JunctionGroup* createJunctionGroup(String& name);
    TrafficControl::SchematicLine* createSchematicLine(int32_t point);
    // Links every block of the map in name order.
    void linkBlocks();
    void unlockAllElements();
    // Fills an empty name from the counter and the format.
    static void defaultName(String& name, uint32_t& counter, const char* format);

    // Deletes the set routes, junction groups, blocks, stations and
    // schematic lines; routes and timetable runs forget the blocks and
    // platforms that went.
    void clear();

private:
    friend class TrafficControl::Yard; // renumbers the train standing in a block
    void tick();
    // The game tells that the train a platform asked about is to be held
    // at its marker: the platform holds it if it is still the train
    // numbered there, first in its block.
    void deliverStandReply(const TrafficControl::MessageStandReply& reply);
    void linkAll();
    uint16_t renumberRecord(TrafficControl::TrainRecord* subject, const String& newCode, bool replace,
                            const String& timetableCode, TrafficControl::TimetableEntry* entry);
    TrafficControl::TrainRecord* findRecord(const String& code, const TrafficControl::TrainRecord* other) const;
    // Takes a record off its block and platform, unbinds and deletes it.
    void discardRecord(TrafficControl::TrainRecord* record);
    // Binds the record to the first entry of the named timetable; false when
    // the system has no timetable of that name.
    bool bindToTimetable(TrafficControl::TrainRecord* record, const String& timetableCode);
    // The first run a train numbered `code` fits, of a timetable whose
    // current run has no train, that is not over at `at`: among the runs
    // starting within five minutes of it, or (anyTime) among all later ones.
    TrafficControl::TimetableEntry* nextRun(const String& code, uint32_t at, bool anyTime) const;
};
