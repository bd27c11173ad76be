/*
 * Searches the track ahead of an element, and loads, links and saves the junction and signals the
 * element owns. Both searches move a BlockWalk from element to element and follow its way out into
 * the next block. They depend on the index set by Block::link and on the lock states at the moment
 * of the call.
 */
#include "traffic/BlockElement.h"
#include <memory>
#include "traffic/Block.h"
#include "traffic/BlockWalk.h"
#include "traffic/Control.h"
#include "traffic/Junction.h"
#include "traffic/RecordIO.h"
#include "traffic/Signal.h"

namespace TrafficControl {

namespace {

// Ends a walk that would otherwise circle without end on a ring of track.
const int walkLimit = 200;

// Which way a walk starting at a point of the element came onto it.
uint8_t startEnteredBy(const BlockElement* e, int8_t direction, uint8_t point) {
    // Point 2 gives 1. From points 0 and 1, a walk against the junction's direction is taken to
    // come in by the way the junction lies now, and any other walk gets 0.
    if (point >= 2) return (uint8_t)(point - 1);
    if (e->junction && direction != e->junction->direction) return e->junction->position;
    return 0;
}

} // namespace

BlockElement::BlockElement(Block* block_) : block(block_) {}

BlockElement::~BlockElement() {
    delete junction; // clears the pointer itself
    junction = nullptr;
    delete backwardSignal;
    backwardSignal = nullptr;
    delete forwardSignal;
    forwardSignal = nullptr;
}

void BlockElement::link(Control* control) {
    if (junction) junction->link(control);
    if (backwardSignal) backwardSignal->link(control);
    if (forwardSignal) forwardSignal->link(control);
    if (junction && junction->branch1.kind == 0) junction->destroy();
}

Signal* BlockElement::findNextSignal(int8_t c, uint8_t point) {
    Block* const start = block;
    BlockWalk w{block, (int32_t)index, c, startEnteredBy(this, c, point)};
    for (int step = 0; step < walkLimit && w.valid(); ++step) {
        BlockElement* e = w.element();
        // The signal is tested before the junction and the lock, so one standing on an unlocked
        // element is still found.
        if (Signal* s = e->signalFacing(w.direction)) return s;
        const BlockLink* out = w.wayOut();
        if (e->junction) {
            if (!w.passJunction(out)) return nullptr;
        } else if (w.block->group && e->lockState != 2) {
            return nullptr;
        }
        if (!out) {
            w.index += w.direction;
            w.enteredBy = 0;
            continue;
        }
        if (w.follow(*out) == BlockWalk::EndOfLine) return nullptr;
        // The start block is exempt because the train asking may itself occupy it.
        if (w.block != start && w.block->axleCount != 0) return nullptr;
    }
    return nullptr;
}

// Unlike findNextSignal, this ignores signals and occupancy.
bool BlockElement::reaches(int8_t c, uint8_t point, Block* target) {
    BlockWalk w{block, (int32_t)index, c, startEnteredBy(this, c, point)};
    for (int step = 0; step < walkLimit && w.valid(); ++step) {
        BlockElement* e = w.element();
        const BlockLink* out = w.wayOut();
        if (e->junction) {
            if (!w.passJunction(out)) return false;
        } else if (w.block->group && e->lockState != 2) {
            return false;
        }
        if (!out) {
            w.index += w.direction;
            w.enteredBy = 0;
            continue;
        }
        if (w.follow(*out) == BlockWalk::EndOfLine) return false;
        // Tested before the group, so the target may be an ordinary block just beyond the
        // interlocking. The starting block matches only if the walk comes round to it again.
        if (w.block == target) return true;
        if (!w.block->group) return false;
    }
    return false;
}

void BlockElement::loadData(Stream& stream, uint32_t version) {
    // A bit mask of the records that follow, in this order: 1 junction, 4 backward signal, 8
    // forward signal. A value of 9 means a junction and then a forward signal.
    const uint8_t parts = readNumber<uint8_t>(stream);
    if (parts & 1) junction = Junction::loadData(stream, this);
    if (parts & 4) backwardSignal = Signal::loadData(stream, this, version);
    if (parts & 8) forwardSignal = Signal::loadData(stream, this, version);
    startPoint = readNumber<int32_t>(stream);
    endPoint = readNumber<int32_t>(stream);
}

void BlockElement::save(Stream& stream) const {
    // A junction or signal whose name a later namesake took over is left out.
    Control* control = block->control;
    const Junction* j = junction && control->findJunction(junction->name) == junction ? junction : nullptr;
    const Signal* backward =
        backwardSignal && control->findSignal(backwardSignal->name) == backwardSignal ? backwardSignal : nullptr;
    const Signal* forward =
        forwardSignal && control->findSignal(forwardSignal->name) == forwardSignal ? forwardSignal : nullptr;
    // The bits are set from the filtered pointers, so the mask always agrees with the records
    // written after it.
    uint8_t parts = 0;
    if (j) parts |= 1;
    if (backward) parts |= 4;
    if (forward) parts |= 8;
    writeNumber<uint8_t>(stream, parts);
    if (j) j->save(stream);
    if (backward) backward->save(stream);
    if (forward) forward->save(stream);
    writeNumber<int32_t>(stream, startPoint);
    writeNumber<int32_t>(stream, endPoint);
}

} // namespace TrafficControl
