/*
 * Runs one signalling system: owns its model, loads and saves it, and moves it on second by
 * second. update() first delivers the game's messages, then lets tick() advance the clock and
 * after it the routes, timetables, blocks, signals, junction groups, platforms, train records and
 * yards, in that order. loadData() empties the model, reads it and turns names into pointers only
 * after reading has ended, since a block may name one read later. Several name maps merely refer
 * to objects owned elsewhere, so the order of teardown matters in clear() and the destructor.
 */
#include "traffic/Control.h"
#include <cstdio>
#include <cstdlib>
#include <memory>
#include "foundation/Stream.h"
#include "traffic/AiService.h"
#include "traffic/Block.h"
#include "traffic/BlockElement.h"
#include "traffic/Crossing.h"
#include "traffic/Junction.h"
#include "traffic/JunctionGroup.h"
#include "traffic/Message.h"
#include "traffic/PathReservation.h"
#include "traffic/Platform.h"
#include "traffic/RecordIO.h"
#include "traffic/Route.h"
#include "traffic/SchematicLine.h"
#include "traffic/Signal.h"
#include "traffic/SignalState.h"
#include "traffic/Station.h"
#include "traffic/Timetable.h"
#include "traffic/TimetableEntry.h"
#include "traffic/TrainRecord.h"
#include "traffic/Yard.h"

using namespace TrafficControl;

namespace {

template <typename T> T* find(const std::map<String, T*>& map, const String& name) {
    auto found = map.find(name);
    return found == map.end() ? nullptr : found->second;
}

} // namespace

Control::~Control() {
    clear();
    // A service still waiting in an order was never handed to a driver.
    for (Message* m : outgoing) {
        if (m->type == Message::aiOrder) {
            AiService* service = static_cast<MessageAIOrder*>(m)->service;
            // The set is searched by address, so a service already deleted is not touched. The
            // service's destructor has to take it out of liveServices, or the loop below would
            // delete it again.
            if (service && liveServices.count(service)) delete service;
        }
        delete m;
    }
    // Drivers may hold services beyond the system; the rest go with it.
    const std::set<AiService*> live = liveServices;
    // Looping over a copy keeps the iteration valid while deleted services leave the set.
    for (AiService* s : live) {
        if (s->holders > 0) {
            // A held service outlives the system, so its way back to it is cut and it is left to
            // its holders.
            s->control = nullptr;
            s->orphaned = true;
        }
        else delete s;
    }
    liveServices.clear();
    aiServices.clear();
    for (Message* m : incoming) delete m;
    for (auto& entry : timetables) delete entry.second; // unbinds the records
    for (TrainRecord* r : trainRecords) delete r;
    for (Yard* y : yards) delete y;
    for (Route* r : allRoutes) delete r;
}

// The while loops delete the first map entry until the map is empty, so each destructor must
// remove its own entry; otherwise the loop would meet the same object again. Shadowed groups and
// blocks have no entry of their own and need separate loops.
void Control::clear() {
    // Set routes go first: deleting one releases it, and the blocks it holds must still exist
    // then.
    for (PathReservation* r : setRoutes) {
        for (Yard* y : yards) y->forgetRoute(r);
        delete r; // releases it first
    }
    setRoutes.clear();
    while (!junctionGroups.empty()) delete junctionGroups.begin()->second;
    for (JunctionGroup* g : shadowedGroups) delete g;
    shadowedGroups.clear();
    while (!blocks.empty()) delete blocks.begin()->second;
    for (Block* b : shadowedBlocks) delete b;
    shadowedBlocks.clear();
    for (auto& entry : stations) delete entry.second;
    stations.clear();
    // The stations owned the platforms, so this map is emptied without deleting.
    platforms.clear();
    for (SchematicLine* l : schematicLines) delete l;
    schematicLines.clear();
    // Junctions made on no element are the system's own.
    while (!junctions.empty()) delete junctions.begin()->second;
    // Routes and timetable runs keep no pointers to what went.
    for (Route* r : allRoutes) {
        r->ends.clear();
        r->aiMarkers.clear();
        // The stop itself stays with its route, which survives a reload of the model.
        for (RouteStop* stop : r->stops) stop->platform = nullptr;
    }
    for (auto& entry : timetables)
        for (TimetableEntry* e : entry.second->entries) {
            e->joinBlocks.clear();
            e->splitBlocks.clear();
        }
    for (Yard* y : yards) y->forgetBlocks();
}

void Control::update(float dt) {
    // Messages are delivered on each call, even when no tick follows. Each is taken off the queue
    // before it is handled.
    while (!incoming.empty()) {
        Message* m = incoming.front();
        incoming.pop_front();
        if (m->type == Message::yardTrackReply) {
            MessageYardTrackReply* reply = static_cast<MessageYardTrackReply*>(m);
            // The yard in the reply is compared with the list before it is used, so a reply for a
            // yard no longer listed is dropped.
            for (Yard* y : yards)
                if (y == reply->yard) {
                    y->onTrackReply(reply);
                    break;
                }
        } else if (m->type == Message::standReply) {
            deliverStandReply(*static_cast<MessageStandReply*>(m));
        }
        delete m;
    }

    // With 0.6 in the accumulator and dt 2.5 the sum is 3.1: one tick runs and 2.1 stays for later
    // calls. With 0.4 and dt 0 the tick is forced and the accumulator becomes -0.6, which later
    // time has to make up.
    double s = (double)dt + accumulator;
    if (s >= 1.0) {
        accumulator = s - 1.0;
    } else {
        accumulator = s;
        if (dt != 0.0f) return;
        accumulator -= 1.0;
    }
    tick();
}

// Answers at most one record; when no train in the platform has the code any more, the reply is
// dropped.
void Control::deliverStandReply(const MessageStandReply& reply) {
    Platform* platform = findPlatform(reply.platform);
    if (!platform) return;
    // The train still in the platform under the code it was asked about,
    // if it is the one nearest the marker in its block; else the question
    // is asked again.
    for (Block* block : platform->blocks)
        for (TrainRecord* record : block->trains)
            if (record->code == reply.train) {
                if (block->firstTrain() == record) platform->trainStood(record);
                else platform->trainNumbered(record);
                return;
            }
}

void Control::tick() {
    // The clock moves first, so everything updated below sees the new second.
    ++clock;
    for (auto it = setRoutes.begin(); it != setRoutes.end();) {
        if ((*it)->update(1.0f)) {
            // A true result means the route is finished; the yards must let go of the pointer
            // before it is deleted.
            for (Yard* y : yards) y->forgetRoute(*it);
            delete *it;
            it = setRoutes.erase(it);
        } else {
            ++it;
        }
    }
    for (auto& entry : timetables) entry.second->update(1.0f);
    for (auto& entry : blocks) entry.second->update(1.0f);
    for (auto& entry : signals) entry.second->update(1.0f);
    for (auto& entry : junctionGroups) entry.second->update(1.0f);
    for (auto& entry : platforms) entry.second->update(1.0f);
    // Looping over a copy means a record added by an update gets its own first update in the next
    // tick.
    const std::list<TrainRecord*> records = trainRecords;
    for (TrainRecord* r : records) r->update(1.0f);
    // Going by index with the size read anew keeps the loop valid if the yard list grows
    // meanwhile.
    for (size_t i = 0; i < yards.size(); ++i) yards[i]->update(1.0f);
}

void Control::setClock(const String& time) {
    if (time.length != 8) return;
    // Reads two digits from the given place: "06:30:15" gives 6 * 3600 + 30 * 60 + 15 = 23415. The
    // separators are not looked at.
    auto field = [&](unsigned at) { return (uint32_t)(std::strtoul(time.substr(at, 2).c_str(), nullptr, 10) & 0xFF); };
    clock = field(0) * 3600 + field(3) * 60 + field(6);
}

Block* Control::findBlock(const String& name) const { return find(blocks, name); }
Signal* Control::findSignal(const String& name) const { return find(signals, name); }
Junction* Control::findJunction(const String& name) const { return find(junctions, name); }
Crossing* Control::findCrossing(const String& name) const { return find(crossings, name); }
JunctionGroup* Control::findJunctionGroup(const String& name) const { return find(junctionGroups, name); }
Platform* Control::findPlatform(const String& name) const { return find(platforms, name); }

int32_t Control::destinationId(const String& code) const {
    auto found = destinationCodes.find(code);
    return found == destinationCodes.end() ? -1 : (int32_t)found->second;
}

Platform* Control::bindPlatform(const String& stationName, const String& platformName, Block* block) {
    if (stationName.empty() || platformName.empty()) return nullptr;
    // A new name gets a null slot in the map, and the reference lets the next line fill that same
    // slot without a second search.
    Station*& station = stations[stationName];
    if (!station) station = new Station(this, stationName);
    return station->platform(platformName, block);
}

int Control::loadData(Stream* stream) { return loadData(*stream); }

int Control::loadData(Stream& stream) {
    clear();
    // Holds the block being read, so an exception halfway through it does not leak it.
    std::unique_ptr<Block> reading;
    uint32_t blockCount = 0, blocksRead = 0;
    bool endsEarly = false;
    try {
        readNumber<uint32_t>(stream); // magic, not looked at
        const uint32_t version = readNumber<uint32_t>(stream);
        blockCounter = readNumber<uint32_t>(stream);
        signalCounter = readNumber<uint32_t>(stream);
        junctionCounter = readNumber<uint32_t>(stream);
        junctionGroupCounter = readNumber<uint32_t>(stream);
        // Files before version 4 have no such field, and reading it would shift all that follows.
        if (version >= 4) crossingCounter = readNumber<uint32_t>(stream);

        const uint32_t groupCount = readNumber<uint32_t>(stream);
        for (uint32_t i = 0; i < groupCount; ++i) JunctionGroup::loadData(stream, this);

        blockCount = readNumber<uint32_t>(stream);
        for (; blocksRead < blockCount; ++blocksRead) {
            reading.reset(new Block(this, String()));
            reading->loadData(stream, version);
            Block* block = reading.release();
            Block*& slot = blocks[block->name];
            // When two blocks share a name, the later one is found by it and the earlier one is
            // kept aside, so that it is still linked and deleted.
            if (slot && slot != block) shadowedBlocks.push_back(slot);
            slot = block;
        }

        const uint32_t lineCount = readNumber<uint32_t>(stream);
        for (uint32_t i = 0; i < lineCount; ++i) {
            std::unique_ptr<SchematicLine> line(new SchematicLine(this));
            line->loadData(stream);
            schematicLines.push_back(line.release());
        }
    } catch (const FileEndsEarly&) {
        endsEarly = true;
    } catch (const StreamError& error) {
        // Any other stream error leaves here with the blocks read so far still unlinked.
        if (error.code != 257) throw; // 257: a memory stream read past its end
        endsEarly = true;
    }
    reading.reset(); // a record cut short is dropped
    linkAll();
    if (endsEarly) {
        std::printf("Traffic-control file ends early: %u of %u blocks read\n", blocksRead, blockCount);
        return 1;
    }
    return 0;
}

void Control::linkAll() {
    for (auto& entry : blocks) entry.second->link(this);
    for (Block* b : shadowedBlocks) b->link(this);
    // A junction removed while linking may have been named by a state
    // linked before it went.
    for (auto& entry : signals)
        for (SignalState* s : entry.second->states) s->link(this);
}

void Control::save(Stream& stream) const {
    // Writes four bytes, the three letters and their terminating zero, which loadData() skips as
    // one 32-bit number. The fields after it must keep the order in which loadData() reads them.
    stream.write("TCD", 1, 4);
    writeNumber<uint32_t>(stream, 5);
    writeNumber<uint32_t>(stream, blockCounter);
    writeNumber<uint32_t>(stream, signalCounter);
    writeNumber<uint32_t>(stream, junctionCounter);
    writeNumber<uint32_t>(stream, junctionGroupCounter);
    writeNumber<uint32_t>(stream, crossingCounter);
    writeNumber<uint32_t>(stream, (uint32_t)junctionGroups.size());
    for (auto& entry : junctionGroups) entry.second->save(stream);
    // The count is that of the map, so shadowed blocks are not written.
    writeNumber<uint32_t>(stream, (uint32_t)blocks.size());
    for (auto& entry : blocks) entry.second->save(stream);
    writeNumber<uint32_t>(stream, (uint32_t)schematicLines.size());
    for (const SchematicLine* l : schematicLines) l->save(stream);
}

uint16_t Control::cancelRouteAt(Block* block) {
    if (!block || !block->setRoute) return 1;
    // Only releases the route; tick() deletes it once its update() reports it finished.
    block->setRoute->release();
    return 0;
}

// The names match in either order, so a route set from A to B is also cancelled by B and A. One
// call releases one route, the oldest live match.
uint16_t Control::cancelRoute(const String& from, const String& to) {
    // A released route stays listed until the next tick; it is passed over
    // so that a live route between the same blocks is the one cancelled.
    for (PathReservation* r : setRoutes)
        if (!r->blocks.empty() && ((r->from == from && r->to == to) || (r->from == to && r->to == from))) {
            r->release();
            return 0;
        }
    return 1;
}
