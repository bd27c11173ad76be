/*
 * Counts the axles in a section and hands train records from block to block as axles cross.
 * changeOccupancy drives this: it moves the count, tells the set route, then creates, takes, joins
 * or releases records, and platforms and timetable entries hear of the moves. update later creates
 * a record that could not be made at once. loadData leaves the linked block as a name, which link
 * resolves afterwards while it numbers the elements.
 */
#include "traffic/Block.h"
#include "traffic/BlockElement.h"
#include "traffic/Control.h"
#include "traffic/Crossing.h"
#include "traffic/JunctionGroup.h"
#include "traffic/PathReservation.h"
#include "traffic/Platform.h"
#include "traffic/RecordIO.h"
#include "traffic/TimetableEntry.h"
#include "traffic/TrainRecord.h"

namespace TrafficControl {

Block::Block(Control* control_, const String& name_) : control(control_), name(name_) {}

Block::~Block() {
    for (BlockElement* e : elements) delete e;
    elements.clear();
    delete crossing;
    crossing = nullptr;
    // The group and the route hold plain pointers to this block, so both must drop them before it
    // is gone.
    if (group) group->members.erase(this);
    if (setRoute) setRoute->blocks.erase(this);
    auto found = control->blocks.find(name);
    if (found != control->blocks.end() && found->second == this) control->blocks.erase(found);
    for (TrainRecord* r : trains)
        if (r->block == this) r->block = nullptr;
    startLink.destroy();
    endLink.destroy();
    cutReferrers();
}

void Block::link(Control* c) {
    for (size_t i = 0; i < elements.size(); ++i) {
        elements[i]->link(c);
        // The searches in BlockElement start from this index, so it has to equal the position in
        // the list.
        elements[i]->index = (uint32_t)i;
    }
    startLink.link(c);
    endLink.link(c);
    if (crossing) crossing->link(c);
    if (!linkedBlockName.empty()) linkedBlock = c->findBlock(linkedBlockName);
}

bool Block::occupiedWithLinked() const { return axleCount != 0 || (linkedBlock && linkedBlock->axleCount != 0); }

// Tells whether a train found here can be new rather than one reaching over from next door. An end
// of kind 0 has no neighbour to ask, while a kind above 2 or membership in a group gives false
// whatever the counts are.
bool Block::freeOfNeighbours() const {
    if (group) return false;
    for (const BlockLink* l : {&startLink, &endLink}) {
        if (l->kind == 0) continue;
        if (l->kind > 2) return false;
        if (l->block && l->block->axleCount != 0) return false;
    }
    return true;
}

TrainRecord* Block::newRecord() {
    TrainRecord* record = new TrainRecord(control, this, String(), 0, String());
    trains.push_back(record);
    return record;
}

void Block::changeOccupancy(int8_t delta, Block* from, bool placed) {
    if (delta < 0 && axleCount == 0) return;
    int count = (int)axleCount + delta;
    // Clamping keeps one more axle at 65535 from wrapping the count to 0, which would read as a
    // free block.
    axleCount = (uint16_t)(count < 0 ? 0 : count > 0xFFFF ? 0xFFFF : count);

    if (axleCount == 1 && setRoute) {
        setRoute->entered = 1;
        routeEntered = 1;
    } else if (axleCount == 0 && setRoute) {
        // What the route returns becomes the block's route, so it must not be assumed to be the
        // same one afterwards.
        setRoute = setRoute->blockCleared(this);
    }

    if (!from || placed) {
        if (delta == 1 && axleCount == 1 && mode != 13) {
            // A train put down across a border may already have its record in the occupied
            // neighbour, so none is made here yet.
            if (!placed || freeOfNeighbours()) {
                TrainRecord* record = newRecord();
                if (platform) platform->trainArrived(record, false);
            }
        } else if (delta == -1 && axleCount == 0) {
            std::list<TrainRecord*> leaving;
            // The list is emptied first, so none of the records is still in it while they are
            // released.
            leaving.swap(trains);
            for (TrainRecord* r : leaving) r->release();
        }
        return;
    }

    // The first axle in, 0 to 1, brings the neighbour's front record along. A train running into
    // an occupied block never passes that step, so its record follows when from is down to 1 axle:
    // at 4 to 5 here, with one record on each side, the two are joined.
    if (axleCount == 1) {
        if (from->trains.empty()) {
            if (mode != 13) newRecord();
        } else {
            takeRecordFrom(from);
        }
    } else if (axleCount > 1 && from->axleCount == 1) {
        if (trains.empty()) {
            if (!from->trains.empty()) takeRecordFrom(from);
        } else if (trains.size() == 1 && from->trains.size() == 1) {
            joinRecordFrom(from);
        }
    }
}

// Needs a record in from, which changeOccupancy checks before the call.
void Block::takeRecordFrom(Block* from) {
    TrainRecord* g = from->trains.front();
    from->trains.pop_front();
    if (mode == 13) {
        g->release();
        return;
    }
    trains.push_back(g);
    g->block = this;
    g->age = 0.0f;
    // Between two blocks of the same platform neither a departure nor an arrival is reported, so
    // the train stays the one that arrived.
    if (from->platform && from->platform != platform) from->platform->trainLeft(g, false);
    if (g->entry) g->entry->trainEnteredBlock(this, from, false);
    else if (platform && platform != from->platform) platform->trainArrived(g, false);
}

void Block::joinRecordFrom(Block* from) {
    TrainRecord* s = trains.front();
    TrainRecord* g = from->trains.front();
    from->trains.pop_front();
    if (from->platform && from->platform != platform) from->platform->trainLeft(g, false);
    // Without a timetable entry there is nothing to join by, so the standing record goes on for
    // both trains.
    if (!g->entry) {
        g->release();
        return;
    }
    TimetableEntry* entry = g->entry;
    entry->trainEnteredBlock(this, from, true);
    // The answer settles which records stay: 3 puts the arriving g in place of the standing s, 0
    // keeps s alone, 2 keeps both with g in front, and the others keep both with g at the back.
    // Only a g that stays is bound to this block and reported to the platform.
    switch (control->applyJoinSplit(entry, s, g)) {
    case 3:
        if (platform) platform->trainLeft(s, false);
        g->block = this;
        g->age = 0.0f;
        trains.remove(s);
        s->release();
        trains.push_front(g);
        if (platform) platform->trainArrived(g, true);
        break;
    case 0:
        g->release();
        break;
    case 2:
        trains.push_front(g);
        g->block = this;
        g->age = 0.0f;
        if (platform) platform->trainArrived(g, true);
        break;
    default:
        trains.push_back(g);
        g->block = this;
        g->age = 0.0f;
        if (platform) platform->trainArrived(g, true);
        break;
    }
}

void Block::update(float dt) {
    // Catches a block that is occupied without a record, as after forceOccupied or a train placed
    // beside an occupied neighbour, once the neighbours are clear.
    if (axleCount != 0 && trains.empty() && mode != 13 && freeOfNeighbours()) {
        TrainRecord* record = newRecord();
        if (platform) platform->trainArrived(record, false);
    }
    if (crossing) crossing->update(dt);
}

void Block::loadData(Stream& stream, uint32_t version) {
    name = readName(stream);
    stationName = readName(stream);
    platformName = readName(stream);
    // Fields are read in the order save writes them. save writes this name and the crossing flag
    // unconditionally, so its output has to be read back with version 5 or higher.
    if (version >= 5) linkedBlockName = readName(stream);
    trainLabelPoint = readNumber<int32_t>(stream);
    nameLabelPoint = readNumber<int32_t>(stream);
    arrowLabelPoint = readNumber<int32_t>(stream);
    const uint16_t count = readNumber<uint16_t>(stream);
    for (uint16_t i = 0; i < count; ++i) {
        elements.push_back(new BlockElement(this));
        elements.back()->loadData(stream, version);
    }
    // A block without elements has its points at the origin.
    startPoint = elements.empty() ? 0 : elements.front()->startPoint;
    endPoint = elements.empty() ? 0 : elements.back()->endPoint;
    startLink.loadData(stream);
    endLink.loadData(stream);
    mode = readNumber<uint8_t>(stream);
    direction = readNumber<int8_t>(stream);
    const String groupName = readName(stream);
    if (!groupName.empty()) {
        // The group must be known to the control by now. If it is not found the block stays
        // without one, and a later save writes an empty group name.
        group = control->findJunctionGroup(groupName);
        if (group) group->members.insert(this);
    }
    if (version >= 4 && readNumber<uint8_t>(stream) == 1) crossing = Crossing::loadData(stream, this);
    platform = control->bindPlatform(stationName, platformName, this);
}

void Block::save(Stream& stream) const {
    writeName(stream, name);
    writeName(stream, stationName);
    writeName(stream, platformName);
    writeName(stream, linkedBlockName);
    writeNumber<int32_t>(stream, trainLabelPoint);
    writeNumber<int32_t>(stream, nameLabelPoint);
    writeNumber<int32_t>(stream, arrowLabelPoint);
    writeNumber<uint16_t>(stream, (uint16_t)elements.size());
    for (const BlockElement* e : elements) e->save(stream);
    startLink.save(stream);
    endLink.save(stream);
    writeNumber<uint8_t>(stream, mode);
    writeNumber<int8_t>(stream, direction);
    writeName(stream, group ? group->name : String());
    // A crossing that the control no longer finds under its own name is left out, and the flag 0
    // tells loadData to read none.
    const bool ownCrossing = crossing && control->findCrossing(crossing->name) == crossing;
    writeNumber<uint8_t>(stream, ownCrossing ? 1 : 0);
    if (ownCrossing) crossing->save(stream);
}

} // namespace TrafficControl
