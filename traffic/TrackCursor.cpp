/*
 * Stands at one point of a block element and works out what lies on the other side. place() fills
 * both sides and their directions, following block links and junctions. The searches then start
 * from one side or the other, chosen by direction and orientation, so they depend on place()
 * having set these fields.
 */
#include "traffic/TrackCursor.h"
#include "traffic/Block.h"
#include "traffic/BlockElement.h"
#include "traffic/Control.h"
#include "traffic/Junction.h"

namespace TrafficControl {

void TrackCursor::place(BlockElement* e, uint8_t p) {
    // A point above 2, or point 2 on an element without a junction, falls back to point 0.
    if (p > 2 || (p == 2 && (!e || !e->junction))) p = 0;
    element = nextElement = e;
    block = nextBlock = e ? e->block : nullptr;
    point = p;
    orientation = 1;
    // Each direction is counted along its own element. Inside a block, point 0 gives -1 here and 1
    // for the neighbour, and point 1 the reverse.
    directionHere = -1;
    directionNext = 1;
    if (!e) return;

    const BlockLink* follow = nullptr;
    const size_t count = e->block->elements.size();
    if (p == 0) {
        if (e->index > 0 && e->index < count) nextElement = e->block->elements[e->index - 1];
        else follow = &e->block->startLink;
    } else if (p == 1) {
        directionHere = 1;
        if (e->index + 1 < count) {
            nextElement = e->block->elements[e->index + 1];
            directionNext = -1;
        } else {
            follow = &e->block->endLink;
        }
    } else {
        directionHere = e->junction->direction;
        // From the junction point only the first branch is followed.
        follow = &e->junction->branch1;
    }
    if (!follow) return;

    switch (follow->kind) {
    case 1:
    case 2:
        if (follow->block && !follow->block->elements.empty()) {
            nextBlock = follow->block;
            // Kind 1 joins the front of the linked block and kind 2 its back, so the neighbour's
            // direction is -1 or 1 accordingly.
            nextElement = follow->kind == 1 ? nextBlock->elements.front() : nextBlock->elements.back();
            directionNext = follow->kind == 1 ? -1 : 1;
            break;
        }
        [[fallthrough]]; // a link without target is an end of line
    case 0:
        nextBlock = nullptr;
        nextElement = nullptr;
        directionNext = 0;
        break;
    case 3:
    case 4:
        if (follow->junction && follow->junction->element) {
            nextElement = follow->junction->element;
            nextBlock = nextElement->block;
            directionNext = follow->junction->direction;
        } else {
            nextBlock = nullptr;
            nextElement = nullptr;
            directionNext = 0;
        }
        break;
    default:
        // An unknown kind leaves the cursor's own element and block as the next ones, which
        // boundaryAt does not take for a boundary.
        break;
    }
}

bool TrackCursor::isValid() const {
    if (!element) return false;
    return point <= 1 || (point == 2 && element->junction);
}

int32_t TrackCursor::position() const {
    // The element is used unchecked, so the cursor must have one; isValid() tells.
    if (point == 0) return element->startPoint;
    if (point == 1) return element->endPoint;
    return element->junction ? element->junction->junctionPoint : element->startPoint;
}

BlockElement* TrackCursor::startFor(int8_t direction, int8_t& walkDirection) const {
    // With orientation 1, direction 1 starts from the next element and -1 from the own one; with
    // orientation -1 the two change places.
    if ((direction == 1) == (orientation == 1)) {
        walkDirection = directionNext;
        return nextElement;
    }
    walkDirection = directionHere;
    return element;
}

Signal* TrackCursor::nextSignal(int8_t direction) const {
    int8_t c = 0;
    BlockElement* start = element ? startFor(direction, c) : nullptr;
    // At an end of line the next side is null with direction 0, so a search starting there finds
    // nothing.
    if (!start || (c != 1 && c != -1)) return nullptr;
    return start->findNextSignal(c, point);
}

bool TrackCursor::reaches(int8_t direction, const String& blockName) const {
    int8_t c = 0;
    BlockElement* start = element ? startFor(direction, c) : nullptr;
    if (!start || (c != 1 && c != -1)) return false;
    Block* target = start->block->control->findBlock(blockName);
    // A block name the control does not know counts as not reached.
    if (!target) return false;
    return start->reaches(c, point, target);
}

} // namespace TrafficControl
