/*
 * Chooses the aspect each signal shows and stores signals in the system file. update() first has
 * lookAhead() count the sections ahead, then tries the states in list order and keeps the first
 * whose conditions all hold; reaches() serves the states that name a target block. Loaded states
 * need link() before the first update, because it resolves their names and raises lookAheadCount;
 * with that at zero, lookAhead() returns at once and the counts stay zero.
 */
#include "traffic/Signal.h"
#include <cmath>
#include <cstdio>
#include <memory>
#include "traffic/Block.h"
#include "traffic/BlockElement.h"
#include "traffic/BlockWalk.h"
#include "traffic/Control.h"
#include "traffic/Crossing.h"
#include "traffic/GridPoint.h"
#include "traffic/Junction.h"
#include "traffic/Platform.h"
#include "traffic/RecordIO.h"
#include "traffic/SignalState.h"

namespace TrafficControl {

Signal::Signal(BlockElement* element_, const String& name_, int8_t direction_)
    : element(element_), name(name_), direction(direction_) {
    control()->signals[name] = this;
}

Signal::~Signal() {
    auto& map = control()->signals;
    auto found = map.find(name);
    // A later signal of the same name takes over the map entry, so the entry is erased only while
    // it still points to this signal.
    if (found != map.end() && found->second == this) map.erase(found);
    if (element->backwardSignal == this) element->backwardSignal = nullptr;
    if (element->forwardSignal == this) element->forwardSignal = nullptr;
    for (SignalState* s : states) delete s;
}

Block* Signal::block() const { return element->block; }
Control* Signal::control() const { return element->block->control; }

int16_t Signal::signalCode() const { return currentState ? currentState->signalCode : (int16_t)-1; }
int16_t Signal::trackCode() const { return currentState ? currentState->trackCode : (int16_t)-1; }

void Signal::link(Control* c) {
    for (SignalState* s : states) {
        s->link(c);
        // The largest minimum of all states decides how far to look: minimums of 2 free and 3 set
        // give 3.
        if (s->minimumFree > lookAheadCount) lookAheadCount = s->minimumFree;
        if (s->minimumSet > lookAheadCount) lookAheadCount = s->minimumSet;
    }
}

// The counters are added to, never reset, so the caller must zero them. A section counts only once
// a signal facing the same way ends it; track that runs out before such a signal adds nothing.
void Signal::lookAhead(uint8_t count, uint8_t& free, uint8_t& set, uint8_t& crossingClear) {
    if (count == 0 || block()->direction != direction) return;
    BlockWalk w{block(), (int32_t)element->index, direction, 0};
    bool stillSet = true, stillFree = true, crossingMet = false;
    unsigned met = 0;
    int budget = 201;
    while (w.valid()) {
        const BlockLink* out = w.wayOut();
        BlockElement* e = w.element();
        if (w.block->group || e->junction) {
            // Once a route has been entered its elements no longer count as set, except the
            // element that carries this signal.
            const bool counts = e->lockState == 2 && (w.block->routeEntered == 0 || e == element);
            if (!counts) {
                // Past an unlocked junction the way is not fixed, so the walk ends. Plain track in
                // a group only ends the run of set sections, and free ones can still be counted.
                if (e->junction) return;
                stillSet = false;
            } else if (Junction* j = e->junction) {
                // Against the junction's direction the walk joins from a leg, so the position must
                // match the leg it came by. Along that direction the position picks the leg to
                // follow.
                if (j->position != w.enteredBy && w.direction != j->direction) return;
                if (w.direction == j->direction) {
                    if (j->position == 1) out = &j->branch1;
                    else if (j->position == 2) out = &j->branch2;
                }
            }
        }
        if (!out) {
            w.index += w.direction;
            w.enteredBy = 0;
        } else {
            if (w.follow(*out) == BlockWalk::EndOfLine) return;
            // Occupation and crossings are looked at only when a link leads into a block, so a
            // train in the signal's own block does not count at the start.
            if (w.block->occupiedWithLinked()) stillFree = false;
            if (w.block->crossing && w.block->crossing->state != 2) crossingMet = true;
        }
        if (!w.valid()) return;
        e = w.element();
        if (e->signalFacing(w.direction)) {
            // The flags never recover, so only unbroken runs count. With three set sections and a
            // train in a block entered during the second, set grows by 3 and free by 1.
            ++met;
            if (stillSet) ++set;
            if (stillFree) ++free;
            if (!crossingMet) ++crossingClear;
        }
        // A ring without a facing signal would never end the walk; it is given up at the 201st
        // step, keeping the counts so far.
        if (--budget == 0) {
            std::printf("Possible deadlock detected at signal %s\n\t%d %i\n", name.c_str(), (int)w.index, (int)w.direction);
            return;
        }
        if (met >= count || w.direction != w.block->direction) return;
    }
}

bool Signal::reaches(Block* target) {
    BlockWalk w{block(), (int32_t)element->index, direction, 0};
    for (int step = 0; step < 200 && w.valid(); ++step) {
        if (w.block->direction != w.direction) return false;
        const BlockLink* out = w.wayOut();
        BlockElement* e = w.element();
        if (w.block->group || e->junction) {
            if (e->lockState != 2) return false;
            if (e->junction && !w.passJunction(out)) return false;
        }
        if (!out) {
            w.index += w.direction;
            w.enteredBy = 0;
            continue;
        }
        if (w.follow(*out) == BlockWalk::EndOfLine) return false;
        // Tested before occupation, so an occupied target still counts as reached. The signal's
        // own block is not compared at the start.
        if (w.block == target) return true;
        if (w.block->occupiedWithLinked()) return false;
    }
    return false;
}

void Signal::update(float) {
    const bool same = direction == block()->direction;
    uint8_t free = 0, set = 0, crossingClear = 0;
    lookAhead(lookAheadCount, free, set, crossingClear);
    SignalState* previous = currentState;
    // Stays null when no state holds, and signalCode() and trackCode() then give -1.
    currentState = nullptr;
    for (SignalState* s : states) {
        const bool wantSame = s->flags & SignalState::sameDirection;
        const bool wantOpposite = s->flags & SignalState::oppositeDirection;
        if (wantSame && wantOpposite) continue;
        if (wantSame && !same) continue;
        if (wantOpposite && same) continue;
        if ((s->flags & SignalState::crossingsClosed) && crossingClear < s->minimumSet) continue;
        if (free < s->minimumFree || set < s->minimumSet) continue;
        // A null reference sets no condition; this holds for junction, block, target and platform
        // alike.
        if (s->junction && (s->junction->position != s->requiredPosition || !s->junction->element ||
                            s->junction->element->lockState != 2))
            continue;
        // A state that names a block holds only while that block is occupied.
        if (s->block && !s->block->occupiedWithLinked()) continue;
        if (s->target && !reaches(s->target)) continue;
        if (s->platform && s->platform->departureAllowed != 0 && s->platform->released != 0) continue;
        currentState = s;
        // A pending departure request ends when a different state is taken; it survives while the
        // same state is chosen again.
        if (s != previous) departureRequest = 0;
        break;
    }
}

Vector2D Signal::symbolOffset(ScreenPoint scale) const {
    const int32_t p = direction == 1 ? element->endPoint : element->startPoint;
    // The x difference comes first, so the angle is measured from the y axis: an element running
    // towards +x gives 90 degrees.
    const double a = std::atan2((double)(pointX(element->endPoint) - pointX(element->startPoint)),
                                (double)(pointY(element->endPoint) - pointY(element->startPoint)));
    const double k = direction == 1 ? -5.0 : 5.0;
    const int16_t px = (int16_t)(pointX(p) * scale.x);
    const int16_t py = (int16_t)(pointY(p) * scale.y);
    // The symbol's centre lies 5 back along the element and 5 to its side; the last 5 leads from
    // centre to corner. For an element towards +x, a forward signal gets (px - 10, py) and a
    // backward one (px, py - 10).
    return Vector2D((float)(px + k * std::cos(a) + k * std::sin(a) - 5.0),
                    (float)(py + k * std::cos(a) - k * std::sin(a) - 5.0));
}

Signal* Signal::loadData(Stream& stream, BlockElement* element, uint32_t version) {
    String name = readName(stream);
    const int8_t direction = readNumber<int8_t>(stream);
    // The constructor enters the signal in the map, so if a read throws, the destructor takes it
    // out again and frees the states read so far. On success the caller owns the signal, which is
    // not yet set in the element's signal slots.
    std::unique_ptr<Signal> signal(new Signal(element, name, direction));
    const uint16_t count = readNumber<uint16_t>(stream);
    for (uint16_t i = 0; i < count; ++i) {
        signal->states.push_back(new SignalState());
        signal->states.back()->signal = signal.get();
        signal->states.back()->loadData(stream, version);
    }
    if (version >= 3) signal->fileValue = readNumber<uint16_t>(stream);
    return signal.release();
}

void Signal::save(Stream& stream) const {
    writeName(stream, name);
    writeNumber<int8_t>(stream, direction);
    writeNumber<uint16_t>(stream, (uint16_t)states.size());
    for (const SignalState* s : states) s->save(stream);
    writeNumber<uint16_t>(stream, fileValue);
}

} // namespace TrafficControl
