/*
 * Moves a walker over the graph of blocks and junctions, one link at a time. wayOut() gives the
 * link at a block end, passJunction() may replace it with a branch, and follow() then sets block,
 * index, direction and entry side together from the link's target. element() indexes without a
 * check, so valid() has to hold first.
 */
#include "traffic/BlockWalk.h"
#include "traffic/Block.h"
#include "traffic/BlockElement.h"
#include "traffic/Junction.h"

namespace TrafficControl {

bool BlockWalk::valid() const { return index >= 0 && index < (int32_t)block->elements.size(); }

BlockElement* BlockWalk::element() const { return block->elements[(size_t)index]; }

const BlockLink* BlockWalk::wayOut() const {
    if (direction > 0 && index == (int32_t)block->elements.size() - 1) return &block->endLink;
    if (direction < 0 && index == 0) return &block->startLink;
    return nullptr;
}

BlockWalk::Step BlockWalk::follow(const BlockLink& link) {
    switch (link.kind) {
    case 0:
        return EndOfLine;
    case 1:
    case 2:
        if (!link.block || link.block->elements.empty()) return EndOfLine;
        block = link.block;
        index = link.kind == 1 ? 0 : (int32_t)block->elements.size() - 1;
        direction = link.kind == 1 ? 1 : -1;
        enteredBy = 0;
        return Moved;
    case 3:
    case 4:
        if (!link.junction || !link.junction->element) return EndOfLine;
        block = link.junction->element->block;
        index = (int32_t)link.junction->element->index;
        // Coming in by a branch means running against the junction: with its direction 1 the walk
        // goes on with -1.
        direction = (int8_t)-link.junction->direction;
        enteredBy = link.kind == 3 ? 1 : 2;
        return Moved;
    default:
        return Unchanged;
    }
}

bool BlockWalk::passJunction(const BlockLink*& out) const {
    const BlockElement* e = element();
    const Junction* j = e->junction;
    if (e->lockState != 2) return false;
    // Against the junction's direction the walk must come from the side it is set to: position 1
    // entered by 2 is refused, position 1 entered by 1 passes.
    if (j->position != enteredBy && direction != j->direction) return false;
    if (direction == j->direction) {
        if (j->position == 1) out = &j->branch1;
        else if (j->position == 2) out = &j->branch2;
    }
    return true;
}

} // namespace TrafficControl
