// The train describer's operations of a system: renumbering, splitting,
// joining and the permission to pass a signal towards a partner.
#include <algorithm>
#include "traffic/Block.h"
#include "traffic/BlockElement.h"
#include "traffic/BlockLink.h"
#include "traffic/Control.h"
#include "traffic/Junction.h"
#include "traffic/Platform.h"
#include "traffic/Timetable.h"
#include "traffic/TimetableEntry.h"
#include "traffic/TrainRecord.h"

using namespace TrafficControl;

// The other record is left out of the search, so a train being renumbered does not compete with
// itself.
TrainRecord* Control::findRecord(const String& code, const TrainRecord* other) const {
    for (TrainRecord* r : trainRecords)
        if (r != other && r->matchesCode(code)) return r;
    return nullptr;
}

// The record leaves its block before the platform is told, and gives up its run before it is
// deleted, so none of them keeps a pointer to it.
void Control::discardRecord(TrainRecord* record) {
    if (record->block) {
        record->block->trains.remove(record);
        if (record->block->platform) record->block->platform->trainLeft(record, true);
    }
    record->bind(nullptr);
    trainRecords.remove(record);
    delete record;
}

bool Control::bindToTimetable(TrainRecord* record, const String& timetableCode) {
    if (timetableCode.empty()) return false;
    auto found = timetables.find(timetableCode);
    if (found == timetables.end()) return false;
    // A timetable without entries still gives true: nothing is bound, but the caller looks no
    // further for a run.
    if (!found->second->entries.empty()) record->bind(found->second->entries.front());
    return true;
}

TimetableEntry* Control::nextRun(const String& code, uint32_t at, bool anyTime) const {
    for (const auto& t : timetables) {
        const Timetable* tt = t.second;
        // Passes over timetables that have run out and those whose current run already has a
        // train.
        if (tt->currentIndex >= tt->entries.size() || tt->entries[tt->currentIndex]->train) continue;
        for (size_t i = tt->currentIndex; i < tt->entries.size(); ++i) {
            TimetableEntry* e = tt->entries[i];
            // The current run is tried whatever its start. For later ones, at 36000 a run starting
            // at 36300 is still tried and one at 36301 ends the search of this timetable, which
            // relies on the runs being in order of time.
            if (!anyTime && i > tt->currentIndex && e->time > at + 300u) break;
            if (e->endTime >= at && TrainRecord::codeMatches(code, e->trainCode, true)) return e;
        }
    }
    return nullptr;
}

Control::RunsFor Control::runsFor(const String& code, uint32_t at, const TrainRecord* unit, bool anyHolder) const {
    RunsFor found = RunsFor::None;
    for (const auto& t : timetables) {
        const Timetable* tt = t.second;
        const TimetableEntry* current = tt->current();
        const TrainRecord* holder = current ? current->train : nullptr;
        // A timetable is open when its current run is free, held by the asking train, or held by
        // anyone while anyHolder is set.
        const bool open = !holder || holder == unit || anyHolder;
        for (size_t i = 0; i < tt->entries.size(); ++i) {
            const TimetableEntry* e = tt->entries[i];
            if (!TrainRecord::codeMatches(code, e->trainCode, true)) continue;
            // The end time counts only for a free run; with a holder, the runs from the current
            // one on are left however late it is. A run that fits but fails this test is
            // remembered as over while the search goes on, as a later timetable may still offer
            // one.
            if (open && i >= tt->currentIndex && (holder || e->endTime >= at)) return RunsFor::Left;
            found = RunsFor::Over;
        }
    }
    return found;
}

uint16_t Control::renumberTrain(const String& oldCode, const String& newCode, bool replace,
                                const String& timetableCode, TimetableEntry* entry) {
    TrainRecord* subject = findRecord(oldCode, nullptr);
    if (!subject) return 1;
    return renumberRecord(subject, newCode, replace, timetableCode, entry);
}

uint16_t Control::renumberRecord(TrainRecord* subject, const String& newCode, bool replace,
                                 const String& timetableCode, TimetableEntry* entry) {
    // The platform is told that the train left before its code changes and that it arrived once
    // code and run are settled. Each way out after this point must report the arrival again, the
    // refusal included.
    Platform* platform = subject->block ? subject->block->platform : nullptr;
    if (platform) platform->trainLeft(subject, true);

    if (TrainRecord* competitor = findRecord(newCode, subject)) {
        if (!replace) {
            if (platform) platform->trainArrived(subject, true); // back as it stood
            return 2;
        }
        // The displaced record's run passes to this train in place of the entry given by the
        // caller. It has to be read before the record is deleted.
        if (competitor->entry) entry = competitor->entry;
        discardRecord(competitor);
    }

    if (!subject->setCode(newCode) && subject->entry) {
        // The arrivals are withdrawn while the entry still leads to its timetable; unbinding comes
        // after.
        if (subject->entry->timetable) subject->entry->timetable->withdrawArrivals(nullptr, nullptr);
        subject->bind(nullptr);
    }

    // The named timetable comes first, then the given or taken-over entry, then the run the train
    // already has; only a train with none of these searches for one.
    if (!bindToTimetable(subject, timetableCode)) {
        if (entry) {
            subject->bind(entry);
        } else if (!subject->entry) {
            // The runs starting within five minutes first; a train that comes
            // too late for them (its runs until then are over or start
            // elsewhere) takes the next run it fits, or no binding would ever
            // come and it would stand or run without a duty for good.
            TimetableEntry* next = nextRun(subject->code, clock, false);
            if (!next) next = nextRun(subject->code, clock, true);
            if (next) subject->bind(next);
        }
    }
    if (platform) platform->trainArrived(subject, true);
    return 0;
}

uint16_t Control::splitTrain(const String& code, const String& newCode1, const String& newCode2, bool replace,
                             const String& timetable1, const String& timetable2) {
    TrainRecord* subject = findRecord(code, nullptr);
    if (!subject) return 1;
    return splitRecord(subject, newCode1, newCode2, replace, timetable1, timetable2);
}

uint16_t Control::splitRecord(TrainRecord* subject, const String& newCode1, const String& newCode2, bool replace,
                              const String& timetable1, const String& timetable2) {
    Block* block = subject->block;
    Platform* platform = block ? block->platform : nullptr;
    if (platform) platform->trainLeft(subject, true);

    // Without replace the first clash returns before anything is discarded or renumbered. The
    // subject is left out of the search, so one half may keep the old code.
    for (const String* newCode : {&newCode1, &newCode2})
        if (TrainRecord* competitor = findRecord(*newCode, subject)) {
            if (!replace) {
                if (platform) platform->trainArrived(subject, true); // back as it stood
                return 2;
            }
            discardRecord(competitor);
        }

    subject->setCode(newCode1);
    TrainRecord* second = new TrainRecord(this, block, newCode2, 0, String());
    // The new record goes to the back of the block's train list, so the subject keeps its place.
    if (block) block->trains.push_back(second);

    if (!bindToTimetable(subject, timetable1)) {
        for (auto& t : timetables) {
            Timetable* tt = t.second;
            if (tt->currentIndex >= tt->entries.size()) continue;
            TimetableEntry* e = tt->entries[tt->currentIndex];
            // Only the current run of each timetable is tried, whatever the clock. The subject may
            // also take the run it already holds.
            if ((!e->train || e->train == subject) && subject->matchesEntry(e->trainCode)) {
                subject->bind(e);
                break;
            }
        }
    }
    if (!bindToTimetable(second, timetable2)) {
        for (auto& t : timetables) {
            Timetable* tt = t.second;
            if (tt->currentIndex >= tt->entries.size()) continue;
            TimetableEntry* e = tt->entries[tt->currentIndex];
            // The second train chooses after the subject and takes only a run without a train.
            if (!e->train && second->matchesEntry(e->trainCode)) {
                second->bind(e);
                break;
            }
        }
    }
    if (platform) {
        platform->trainArrived(subject, true);
        platform->trainArrived(second, true);
    }
    return 0;
}

uint16_t Control::applyJoinSplit(TimetableEntry* entry, TrainRecord* standing, TrainRecord* arriving) {
    if (!entry || !entry->joinSplit || !standing || !arriving) return 0;
    // Nothing happens unless the train already standing there is the partner named by the run.
    if (!standing->matchesCode(entry->partnerCode)) return 0;
    if (entry->split) {
        // The two records themselves: trains of one service match each
        // other's codes.
        renumberRecord(standing, entry->splitCodes[0], false, String(), nullptr);
        renumberRecord(arriving, entry->splitCodes[1], false, String(), nullptr);
        // The standing train takes the first split code and the arriving one the second, whichever
        // way round; reverse only changes the answer.
        return entry->reverse ? 2 : 1;
    }
    // In reverse the arriving train takes the joined code and 3 is returned; otherwise the
    // standing one takes it and the result is 0. Replace is false, so a code held by another
    // record is not taken from it.
    if (entry->reverse) {
        renumberRecord(arriving, entry->joinedCode, false, String(), nullptr);
        return 3;
    }
    renumberRecord(standing, entry->joinedCode, false, String(), nullptr);
    return 0;
}

// Follows the line from the front end of the train's block until it meets the partner in one of
// the run's join blocks (1), or something that bars the way (0). Its junction rules are those of
// BlockWalk, with d in the part of enteredBy.
int Control::permissionToPass(const String& code) {
    TrainRecord* subject = findRecord(code, nullptr);
    if (!subject || !subject->entry || !subject->block || subject->block->firstTrain() != subject) return 0;
    const TimetableEntry* entry = subject->entry;
    Block* b = subject->block;
    if (b->elements.empty()) return 0;
    int8_t c = b->direction;
    // Starts on the last element the block's direction leads to: for 5 elements, index 4 with
    // direction 1 and index 0 with -1.
    size_t i = c == 1 ? b->elements.size() - 1 : 0;
    if (c != 1 && c != -1) return 0;
    uint8_t d = 0;
    // The limit ends the walk on a line that closes into a ring; steps within a block count as
    // well.
    for (int step = 0; step < 200; ++step) {
        // Each block on the way must be set to the direction in which it is being crossed.
        if (b->direction != c) return 0;
        BlockElement* e = b->elements[i];
        const BlockLink* exit = nullptr;
        if (c == 1 && i + 1 == b->elements.size()) exit = &b->endLink;
        else if (c == -1 && i == 0) exit = &b->startLink;
        if (e->junction || b->group) {
            if (e->lockState != 2) return 0;
            if (Junction* j = e->junction) {
                // A junction run from behind must be set to the side the walk came from: position
                // 2 with d 1 bars the way.
                if (j->position != d && j->direction != c) return 0;
                // A branch takes the place of the block's own end; at position 0 the way found
                // above stays.
                if (j->direction == c && j->position == 1) exit = &j->branch1;
                else if (j->direction == c && j->position == 2) exit = &j->branch2;
            }
        }
        if (!exit) {
            // The index is unsigned, but adding -1 wraps to the right value: 3 becomes 2. At index
            // 0 going down an exit is already set, so this line is not reached.
            i += c;
            d = 0;
            if (i >= b->elements.size()) return 0;
            // Skips the tests at the bottom, which apply only to an element just reached through a
            // link.
            continue;
        }
        switch (exit->kind) {
        case 1:
        case 2:
            if (!exit->block || exit->block->elements.empty()) return 0;
            b = exit->block;
            c = exit->kind == 1 ? 1 : -1;
            i = c == 1 ? 0 : b->elements.size() - 1;
            d = 0;
            break;
        case 3:
        case 4:
            if (!exit->junction || !exit->junction->element || !exit->junction->element->block) return 0;
            b = exit->junction->element->block;
            i = exit->junction->element->index;
            if (i >= b->elements.size()) return 0;
            c = (int8_t)-exit->junction->direction;
            d = exit->kind == 3 ? 1 : 2;
            break;
        default:
            return 0;
        }
        // The partner is looked for before occupation is tested, because its own block is occupied
        // and would otherwise bar the way.
        const TrainRecord* first = b->firstTrain();
        if (first && entry->joinSplit && first->matchesCode(entry->partnerCode) &&
            std::find(entry->joinBlocks.begin(), entry->joinBlocks.end(), b) != entry->joinBlocks.end())
            return 1;
        // Any other occupied block, or a signal facing the walk on the element just entered, ends
        // the search.
        if (b->occupiedWithLinked() || b->elements[i]->signalFacing(c)) return 0;
    }
    return 0;
}
