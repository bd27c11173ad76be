// Merging the game's report of what stands on a yard track into its board.
#include <algorithm>
#include <cmath>
#include "traffic/Block.h"
#include "traffic/Control.h"
#include "traffic/Message.h"
#include "traffic/TrainRecord.h"
#include "traffic/Yard.h"

namespace TrafficControl {

namespace {

// A free length rounded down to whole multiples of the rounding step.
uint32_t rounded(float length, uint32_t step) {
    // The negated comparison also turns a NaN length into 0, and a zero step returns before the
    // division.
    if (!step || !(length > 0.0f)) return 0;
    // A length of 137.5 with a step of 25 gives floor(5.5) * 25 = 125; the remaining 12.5 is
    // dropped.
    const double whole = std::floor((double)length / step) * step;
    // Converting a double beyond the 32-bit range is undefined behaviour, so such a value is
    // capped first.
    return whole >= 4294967295.0 ? 4294967295u : (uint32_t)whole;
}

// Order counts but couplings do not: a report that differs only in its joined flags passes as
// unchanged, and the last loop of onTrackReply deals with those flags.
bool sameVehicles(const std::vector<YardSlot>& a, const std::vector<YardSlot>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].vehicle != b[i].vehicle) return false;
    return true;
}

YardSlot vehicleSlot(const YardSlot& reported) {
    YardSlot slot;
    slot.vehicle = reported.vehicle;
    slot.joined = reported.joined;
    return slot;
}

// Clears the planning marks of a partly gone train: over the gone slots and
// on past them as long as the slots belong to the same plan.
template <typename Step>
void clearMarks(std::vector<YardSlot>& board, size_t from, size_t gone, size_t limit, Step step) {
    // The side of the plan the walk is in, 0 for none. A slot with a train code opens a plan, and
    // the codeless slots after it belong to it while they have the same side.
    int8_t side = 0;
    size_t i = from;
    for (size_t n = 0; n < gone; ++n, i = step(i)) {
        YardSlot& s = board[i];
        if (!s.train.empty()) {
            side = s.side;
            s.side = 0;
        } else if (s.side == side) {
            s.side = 0;
        } else {
            side = 0;
        }
    }
    // If A's coded slot and one codeless slot have gone, A's third slot is cleared here too, and
    // the walk stops at the next coded slot. The limit keeps it within the reported vehicles, off
    // the slots of pending arrivals.
    for (size_t n = 0; side != 0 && n < limit; ++n, i = step(i)) {
        YardSlot& s = board[i];
        if (!s.train.empty() || s.side != side) break;
        s.side = 0;
    }
}

} // namespace

// Settles the departures named in board slots [from, to). The slots must still be in place, so
// callers erase them afterwards.
void Yard::departGone(const YardTrack& track, size_t from, size_t to) {
    std::vector<YardDeparture*> gone;
    bool sent = false;
    for (size_t i = from; i < to; ++i) {
        const String& code = track.board[i].train;
        if (code.empty()) continue;
        YardDeparture* d = plannedDeparture(code, track);
        // Several slots can lead to the same departure; it is settled once.
        if (!d || std::find(gone.begin(), gone.end(), d) != gone.end()) continue;
        gone.push_back(d);
        sent = sent || d->sent;
    }
    // Without a departure the yard sent (the player drove them out, say),
    // every one named there has left.
    for (YardDeparture* d : gone) {
        // If A was sent and B was not, A has departed and B merely loses its track, unless B had
        // already departed or been cancelled. If neither was sent, both have departed.
        if (!sent || d->sent)
            d->departed = 1;
        else if (!d->departed && !d->cancelled)
            d->assignedTrack = nullptr;
    }
}

bool Yard::fillsPlan(const YardTrack& track, const YardSlot& slot) const {
    if (slot.train.empty()) return true; // the rest of an arrival whose first vehicle has come
    const YardArrival* a = plannedArrival(slot.train, track);
    // Only an arrival that is still expected at a later time has to prove itself. In the other
    // cases the vehicle takes the slot without a check.
    if (!a || a->arrived || a->cancelled || !a->time || a->time <= control->clock) return true;
    // Before its time, the arrival gets the slot only if a train with its code is on the track's
    // blocks; otherwise the caller inserts the vehicle as an extra one.
    return unitOnTrack(track, *a);
}

bool Yard::unitOnTrack(const YardTrack& track, const YardArrival& a) const {
    // A copy, so that the two start blocks can be searched as well without changing the track's
    // own list. Null entries are skipped below.
    std::vector<Block*> blocks = track.blocks;
    blocks.push_back(track.start1);
    blocks.push_back(track.start2);
    for (const Block* b : blocks)
        if (b)
            for (const TrainRecord* r : b->trains)
                if (r->matchesCode(a.train)) return true;
    return false;
}

bool Yard::carsOnTrack(const YardTrack& track, const YardArrival& a) const {
    for (const YardSlot& s : track.lastReport)
        if (std::find(a.cars.begin(), a.cars.end(), s.vehicle) != a.cars.end()) return true;
    return false;
}

// Finds the arrival that codeless slots at this end continue: its first vehicle has come, but
// fewer cars than its units are recorded. The first match in the list wins.
YardArrival* Yard::arrivalFilling(const YardTrack& track, int8_t end) const {
    for (YardArrival* a : arrivals)
        if (a->assignedTrack == &track && a->arrived && !a->cancelled && a->carsEnd == end && !a->cars.empty() &&
            a->cars.size() < a->units)
            return a;
    return nullptr;
}

// Turns a pending slot into a standing vehicle. The coded slot starts the arrival's car list and
// codeless ones extend it: with 3 units, the third call completes the list and arrivalFilling no
// longer returns that arrival. The caller adjusts the pending count.
void Yard::fill(YardTrack& track, YardSlot& slot, int16_t vehicle) {
    YardArrival* a = nullptr;
    if (slot.train.empty()) {
        a = arrivalFilling(track, slot.side);
    } else if ((a = plannedArrival(slot.train, track))) {
        if (!a->arrived && a->time > control->clock) a->early = 1;
        a->arrived = 1;
        a->cars.clear();
        a->carsEnd = slot.side;
    }
    if (a) a->cars.push_back(vehicle);
    slot.vehicle = vehicle;
    // Cleared last, because the side and the code were needed above to find the arrival.
    slot.side = 0;
    slot.train = String();
}

// Pending front slots lie before the reported vehicles, so the nearest one is at pendingFront - 1.
// Filling it moves the border by one; an insertion lengthens the board instead. Either way the
// board stays pendingFront + lastReport + pendingBack slots long.
void Yard::comeAtFirstEnd(YardTrack& track, const YardSlot& reported) {
    std::vector<YardSlot>& board = track.board;
    if (track.pendingFront > 0 && fillsPlan(track, board[track.pendingFront - 1]))
        fill(track, board[--track.pendingFront], reported.vehicle);
    else
        board.insert(board.begin() + (long)track.pendingFront, vehicleSlot(reported));
    track.lastReport.insert(track.lastReport.begin(), vehicleSlot(reported));
}

void Yard::comeAtSecondEnd(YardTrack& track, const YardSlot& reported) {
    std::vector<YardSlot>& board = track.board;
    const size_t first = board.size() - track.pendingBack; // the first pending back slot
    if (track.pendingBack > 0 && fillsPlan(track, board[first])) {
        fill(track, board[first], reported.vehicle);
        --track.pendingBack;
    } else {
        board.insert(board.begin() + (long)first, vehicleSlot(reported));
    }
    track.lastReport.push_back(vehicleSlot(reported));
}

void Yard::leaveFirstEnd(YardTrack& track, size_t gone) {
    std::vector<YardSlot>& board = track.board;
    const size_t from = track.pendingFront;
    const size_t reportedEnd = board.size() - track.pendingBack;
    // Marks first, then departures, then the erase: clearMarks leaves the train codes that
    // departGone reads, and both need the slots at their old indices.
    clearMarks(board, from, gone, reportedEnd - from - gone, [](size_t i) { return i + 1; });
    departGone(track, from, from + gone);
    board.erase(board.begin() + (long)from, board.begin() + (long)(from + gone));
    track.lastReport.erase(track.lastReport.begin(), track.lastReport.begin() + (long)gone);
}

void Yard::leaveSecondEnd(YardTrack& track, size_t kept) {
    std::vector<YardSlot>& board = track.board;
    const size_t from = track.pendingFront + kept;
    const size_t to = board.size() - track.pendingBack; // one past the last gone slot
    // Walks inwards from the last slot. The index may wrap below zero after the final step, but
    // the two counts end the walk before it is used.
    clearMarks(board, to - 1, to - from, kept, [](size_t i) { return i - 1; });
    departGone(track, from, to);
    board.erase(board.begin() + (long)from, board.begin() + (long)to);
    track.lastReport.resize(kept);
}

void Yard::onTrackReply(MessageYardTrackReply* reply) {
    if (!reply) return;
    YardTrack* found = findTrack(reply->trackCode);
    if (!found) return;
    YardTrack& track = *found;

    std::vector<YardSlot> report;
    uint32_t front = 0, back = 0;
    uint8_t joined = 1;
    const size_t count = reply->contents.size();
    for (size_t i = 0; i < count; ++i) {
        const MessageYardTrackReply::Entry& e = reply->contents[i];
        // Read as unsigned so that the two special values can be compared; 65534 is skipped
        // without touching the joined flag.
        const uint16_t number = (uint16_t)e.vehicle;
        if (number == 65534) continue;
        if (number != 65535) {
            YardSlot slot;
            slot.vehicle = e.vehicle;
            slot.joined = joined;
            report.push_back(slot);
            joined = 1;
            continue;
        }
        // Only a gap at either end of the list can count as free length. With spaceMin 50 and
        // spaceRound 25, the entries gap 80, vehicle, vehicle, gap 30 give front 75 and back 0,
        // and the first vehicle is not joined.
        const bool wide = e.length > (float)track.spaceMin;
        if (i == 0 && wide) {
            front = rounded(e.length, track.spaceRound);
            // A lone gap means an empty track, which is equally free from both ends.
            if (count == 1) back = front;
        } else if (i + 1 == count && wide) {
            back = rounded(e.length, track.spaceRound);
        }
        joined = 0;
    }

    std::vector<YardSlot>& board = track.board;
    std::vector<YardSlot>& last = track.lastReport;
    if (board.size() != track.pendingFront + last.size() + track.pendingBack) {
        // The board was changed from outside: take its middle run as the
        // last report so that the merge stays within it.
        track.pendingFront = std::min<uint32_t>(track.pendingFront, (uint32_t)board.size());
        // Uses the front count already cut down, so the subtraction cannot wrap: 5 slots with
        // counts 2 and 4 become 2 and 3, with an empty middle.
        track.pendingBack = std::min<uint32_t>(track.pendingBack, (uint32_t)board.size() - track.pendingFront);
        last.clear();
        for (size_t i = track.pendingFront; i < board.size() - track.pendingBack; ++i) last.push_back(vehicleSlot(board[i]));
    }
    if (sameVehicles(report, last)) {
        // nothing has moved
    } else if (board.empty()) {
        board = report;
        last = report;
    } else if (last.empty()) {
        // The board holds only pending slots, so there is no earlier vehicle to compare with; the
        // free lengths choose the end, and a tie goes to the second.
        if (back > front) {
            // Backwards, because each vehicle is placed before the previous one: 3, 2, 1 ends up
            // as 1, 2, 3.
            for (size_t i = report.size(); i-- > 0;) comeAtFirstEnd(track, report[i]);
        } else {
            for (const YardSlot& r : report) comeAtSecondEnd(track, r);
        }
    } else if (report.empty()) {
        // Every vehicle has gone; planned arrival slots stay with their counts.
        const size_t from = track.pendingFront;
        const size_t to = from + last.size();
        departGone(track, from, to);
        board.erase(board.begin() + (long)from, board.begin() + (long)to);
        last.clear();
    } else {
        // From 1 2 3 to 2 3, the new front is found at k = 1 and one vehicle leaves. From 1 2 3 to
        // 8 9 1 2 3, the old front is found at k = 2, and 9 then 8 come in.
        if (report.front().vehicle != last.front().vehicle) {
            size_t k = 1;
            while (k < last.size() && last[k].vehicle != report.front().vehicle) ++k;
            if (k < last.size()) {
                leaveFirstEnd(track, k);
            } else {
                k = 1;
                while (k < report.size() && report[k].vehicle != last.front().vehicle) ++k;
                if (k < report.size()) {
                    for (size_t i = k; i-- > 0;) comeAtFirstEnd(track, report[i]);
                }
            }
        }
        if (report.back().vehicle != last.back().vehicle) {
            // The first end may just have changed the last report, so its size is read anew. The
            // search runs backwards, and an index wrapped to (size_t)-1 means not found.
            size_t i = last.size() - 1;
            while (i-- > 0 && last[i].vehicle != report.back().vehicle) {
            }
            if (i != (size_t)-1) {
                leaveSecondEnd(track, i + 1);
            } else {
                size_t j = report.size() - 1;
                while (j-- > 0 && report[j].vehicle != last.back().vehicle) {
                }
                if (j != (size_t)-1) {
                    for (size_t n = j + 1; n < report.size(); ++n) comeAtSecondEnd(track, report[n]);
                }
            }
        }
    }

    track.frontFree = front;
    track.backFree = back;

    if (!report.empty() && report.size() == last.size()) {
        const size_t pf = track.pendingFront;
        for (size_t i = 0; i < report.size() && pf + i < board.size(); ++i) {
            YardSlot& slot = board[pf + i];
            // Slots with a planning mark keep their joined flag. Elsewhere a reported cut is
            // always taken over, but a join only if the slot before has no mark either.
            if (slot.side != 0 || slot.joined == report[i].joined) continue;
            if (!report[i].joined)
                slot.joined = 0;
            else if (pf + i == 0 || board[pf + i - 1].side == 0)
                slot.joined = 1;
        }
    }
    ready = 1;
}

} // namespace TrafficControl
