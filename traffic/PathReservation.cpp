/*
 * Locks a route's elements after a delay and gives its blocks back once trains have passed. A
 * temporary route sheds blocks one at a time through blockCleared and finishes when none are left;
 * a fixed route keeps them and is made ready for the next train.
 */
#include "traffic/PathReservation.h"
#include "traffic/Block.h"
#include "traffic/BlockElement.h"
#include "traffic/JunctionGroup.h"

namespace TrafficControl {

namespace {

void unlock(Block* block) {
    for (BlockElement* e : block->elements) e->lockState = 0;
}

} // namespace

void PathReservation::addBlock(Block* block) {
    blocks.insert(block);
    block->setRoute = this;
}

PathReservation* PathReservation::blockCleared(Block* block) {
    if (block->group && !block->group->isTemporaryRoute(from, to)) return this;
    unlock(block);
    blocks.erase(block);
    block->routeEntered = 0;
    return nullptr;
}

bool PathReservation::update(float dt) {
    // Steps of 1 s from 4.0 reach 0 on the fourth, and only elements in state 1 then go to 2.
    if (lockCountdown > 0.0f) {
        lockCountdown -= dt;
        if (lockCountdown <= 0.0f)
            for (Block* b : blocks)
                for (BlockElement* e : b->elements)
                    if (e->lockState == 1) e->lockState = 2;
    }
    if (blocks.empty()) return true;
    if (!entered) return false;
    for (Block* b : blocks)
        if (b->axleCount != 0) return false;
    Block* first = *blocks.begin();
    if (first->group && !first->group->isTemporaryRoute(from, to)) {
        for (Block* b : blocks) b->routeEntered = 0;
        entered = 0;
        return false;
    }
    release();
    return true;
}

void PathReservation::release() {
    for (Block* b : blocks) {
        unlock(b);
        // A block may already belong to another route, whose pointer must stay.
        if (b->setRoute == this) b->setRoute = nullptr;
        b->routeEntered = 0;
    }
    blocks.clear();
}

} // namespace TrafficControl
