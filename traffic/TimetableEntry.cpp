/*
 * Holds one run's times, delay and join or split data, and takes a train record through the run.
 * readDuty fills in the duty's details after construction. From then on trainDeparted measures the
 * delay and passes to the next entry what the layover cannot absorb, while trainEnteredBlock ends
 * the run in an end block of the route. There the record is bound to the next entry, split or let
 * go, and the timetable's current index moves past this run. An entry and its successor keep in
 * step through delay, late and nextMarked.
 */
#include "traffic/TimetableEntry.h"
#include <algorithm>
#include <cstdlib>
#include <set>
#include "foundation/XMLNode.h"
#include "traffic/Block.h"
#include "traffic/Control.h"
#include "traffic/ExpectedArrival.h"
#include "traffic/Platform.h"
#include "traffic/Route.h"
#include "traffic/Timetable.h"
#include "traffic/TrainRecord.h"

namespace TrafficControl {

namespace {

uint16_t unsigned16(const XMLNode* e, const char* name) {
    return (uint16_t)std::strtoul(e->getAttribute(name).c_str(), nullptr, 10);
}

int16_t signed16(const XMLNode* e, const char* name) {
    return (int16_t)std::strtol(e->getAttribute(name).c_str(), nullptr, 10);
}

std::vector<Block*> blockList(Control* control, const String& names) {
    std::vector<Block*> blocks;
    if (!control) return blocks;
    // Names the control does not find are dropped, so the result can be shorter than the list of
    // names, or empty.
    for (const String& n : names.split(','))
        if (Block* b = control->findBlock(n)) blocks.push_back(b);
    return blocks;
}

bool contains(const std::vector<Block*>& blocks, const Block* b) {
    return std::find(blocks.begin(), blocks.end(), b) != blocks.end();
}

} // namespace

TimetableEntry::TimetableEntry(Timetable* timetable_, uint32_t index_, const String& dutyCode_,
                               const String& trainCode_, Route* route_, uint32_t time_, uint32_t nextTime)
    : timetable(timetable_), index(index_), dutyCode(dutyCode_), trainCode(trainCode_), route(route_), time(time_) {
    const uint32_t total = route ? route->totalTime : 0;
    endTime = time + total;
    // The subtraction wraps in unsigned arithmetic and the cast restores the sign. A run at 36000
    // lasting 600 seconds has a layover of 300 when the next starts at 36900, and of -100 when it
    // starts at 36500.
    layover = nextTime == 0xFFFFFFFFu ? -1 : (int32_t)(nextTime - time - total);
}

void TimetableEntry::readDuty(const XMLNode* duty, bool automaticRun) {
    automatic = (automaticRun || duty->getAttribute("ai") == "true") ? 1 : 0;

    for (const XMLNode* s : duty->getChildren("station", "*", true)) {
        TimetableStation station;
        station.code = s->getAttribute("code");
        for (const XMLNode* child : s->children) {
            if (child->type != XMLNODE_ELEMENT) continue;
            if (child->qualifiedName == "stop") {
                // The flag tells a given value of 0 from a missing one; createService applies only
                // what is flagged.
                station.flags |= TimetableStation::hasStopValue;
                station.stopValue = (uint16_t)std::strtoul(child->text.c_str(), nullptr, 10);
            } else if (child->qualifiedName == "scrollsign") {
                station.flags |= TimetableStation::hasScrollSign;
                station.scrollSign = child->text;
            }
        }
        stations.push_back(station);
    }

    Control* control = timetable ? timetable->control : nullptr;
    // One element at most is used, in the order split, joinsplit, join; the others are then
    // ignored.
    const XMLNode* e = duty->getChild("split", "*", true);
    const bool plainSplit = e != nullptr;
    if (!e) e = duty->getChild("joinsplit", "*", true);
    const bool joinAndSplit = !plainSplit && e;
    if (!e) e = duty->getChild("join", "*", true);
    if (!e) return;

    if (plainSplit || joinAndSplit) {
        split = 1;
        splitInfo = e->getAttribute("info");
        splitCab = signed16(e, "cab");
        splitMove = signed16(e, "move");
        splitCodes[0] = e->getAttribute("newcode1");
        splitCodes[1] = e->getAttribute("newcode2");
        signDestinations[0] = e->getAttribute("signdest1");
        signDestinations[1] = e->getAttribute("signdest2");
        signNumbers[0] = unsigned16(e, "signnumber1");
        signNumbers[1] = unsigned16(e, "signnumber2");
    }
    if (plainSplit) {
        splitBlocks = blockList(control, e->getAttribute("blocks"));
        reverse = 0;
        return;
    }
    // For a joinsplit the blocks are those of the join, and splitBlocks stays empty.
    joinBlocks = blockList(control, e->getAttribute("blocks"));
    joinSplit = 1;
    joinInfo = e->getAttribute("info");
    junctionGroup = e->getAttribute("junctiongroup");
    partnerCode = e->getAttribute("train");
    reverse = e->getAttribute("reverseorder") == "true" ? 1 : 0;
    if (joinAndSplit) return; // no joined code, no join sign
    joinedCode = e->getAttribute("newcode");
    // Holds only whether the attribute is filled in, not its number; createService passes it on as
    // a flag.
    joinSignNumber = e->getAttribute("signnumber").empty() ? 0 : 1;
}

TimetableEntry* TimetableEntry::next() const {
    if (!timetable || index + 1 >= timetable->entries.size()) return nullptr;
    return timetable->entries[index + 1];
}

void TimetableEntry::markLate() {
    late = 1;
    if (layover == -1) return;
    if (TimetableEntry* following = next()) {
        following->late = 1;
        // Remembers that the successor was marked from here, so that trainDeparted can take the
        // mark back.
        nextMarked = 1;
    }
}

void TimetableEntry::resortCalls() const {
    // A route may call more than once at a platform; the set has each one sorted a single time.
    std::set<Platform*> platforms;
    for (ExpectedArrival* a : arrivals)
        if (a->platform) platforms.insert(a->platform);
    for (Platform* p : platforms) {
        p->sortExpected();
        p->sortPresent();
    }
}

void TimetableEntry::trainDeparted(Station* station, uint32_t plannedTime) {
    // The calls were withdrawn, for instance because the run was more than 300 seconds behind.
    // They are entered again now, and the planned time found on the way replaces the caller's
    // unless it is 0.
    if (timetable && !timetable->prepared) {
        const uint32_t replanned = timetable->reprepare(station);
        if (station && replanned != 0) plannedTime = replanned;
    }
    const uint32_t clock = timetable && timetable->control ? timetable->control->clock : 0;
    TimetableEntry* following = next();

    if (plannedTime != 0 && clock > plannedTime) {
        // The delay is rounded down to steps of 15 seconds, so 100 seconds count as 90 and less
        // than 15 as 0. The lists are therefore sorted again only when the step changes.
        const uint32_t observed = (clock - plannedTime) / 15 * 15;
        if (observed != delay) {
            delay = observed;
            resortCalls();
            // A negative layover (the next run starts before this one
            // ends) passes the whole overrun on.
            if (layover != -1 && following) {
                // The layover absorbs the whole delay and the successor was never marked, so there
                // is nothing to pass on or take back. Once it is marked, the calculation below
                // must run even for a small delay, to lower what was passed on before.
                if (nextMarked == 0 && (int64_t)layover >= (int64_t)delay) {
                    late = 0;
                    return;
                }
                // With a layover of 60, a delay of 90 carries 30 and one of 45 carries nothing;
                // with a layover of -100, a delay of 30 carries 130. The 64-bit signed types keep
                // the negative results that unsigned arithmetic would wrap.
                const int64_t carried = (int64_t)delay - (int64_t)layover;
                following->delay = carried > 0 ? (uint32_t)carried : 0;
                following->resortCalls();
                if (following->delay == 0) {
                    nextMarked = 0;
                    late = 0;
                    return;
                }
                nextMarked = 1;
            }
        }
    }

    // The train is running, so neither run counts as late for not having started. nextMarked stays
    // set while the successor still has a delay, so that a later departure can reduce it.
    late = 0;
    if (nextMarked == 1 && following) {
        following->late = 0;
        if (following->delay == 0) nextMarked = 0;
    }
}

void TimetableEntry::trainEnteredBlock(Block* entered, Block* from, bool quiet) {
    TrainRecord* record = train;
    if (!record || !entered) return;
    Platform* platform = entered->platform;
    // Moving between two blocks of the same platform is not a new arrival.
    const bool arrives = !quiet && platform && (!from || from->platform != platform);

    if (!route || !contains(route->ends, entered)) {
        if (arrives && entered->axleCount == 1) platform->trainArrived(record, false);
        return;
    }

    // The run is over.
    Control* control = timetable ? timetable->control : nullptr;
    // The calls at the platform just entered are kept, since the train is only now arriving there;
    // the rest of this run's calls go.
    if (timetable) timetable->withdrawArrivals(this, platform);
    // Cleared before the record may be bound to the following run below; a record already bound
    // elsewhere is left as it is.
    if (record->entry == this) record->entry = nullptr;
    // The run that follows this one, also when the train ran an entry
    // ahead of the timetable's current one. Runs passed over that no train
    // runs are never looked at again: their calls leave the boards.
    const uint32_t n = index + 1;
    if (timetable && timetable->currentIndex < n) {
        // This loop needs the old currentIndex as its start, so the index moves on only
        // afterwards, and the passed orders are taken back last because they are compared with the
        // new index.
        for (uint32_t i = timetable->currentIndex; i < index && i < timetable->entries.size(); ++i)
            if (!timetable->entries[i]->train) timetable->withdrawArrivals(timetable->entries[i], nullptr);
        timetable->currentIndex = n;
        timetable->withdrawPassedOrders();
    }
    TimetableEntry* following = timetable && n < timetable->entries.size() ? timetable->entries[n] : nullptr;

    if (joinSplit) {
        // The train describer joins the train with its partner.
    } else if (split) {
        if (contains(splitBlocks, entered)) {
            // The entry lets go of the record before splitRecord works on it. In an end block
            // outside splitBlocks no split takes place, and the run ends through the common lines
            // below.
            train = nullptr;
            if (control) control->splitRecord(record, splitCodes[0], splitCodes[1], true, String(), String());
            return;
        }
    } else if (following) {
        // The record takes the next run's code and entry, and may not depart before the route's
        // reversing time has passed: at clock 36600 with 120 seconds, that is 36720.
        record->setCode(following->trainCode);
        record->bind(following);
        if (control) record->earliestDeparture = control->clock + route->reverseTime;
    } else {
        if (arrives) platform->trainArrived(record, false);
        train = nullptr;
        return;
    }
    if (arrives && entered->axleCount == 1) platform->trainArrived(record, true);
    train = nullptr;
}

} // namespace TrafficControl
