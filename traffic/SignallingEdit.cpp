// Building and changing the signalling model on its schematic grid.
#include <algorithm>
#include <cmath>
#include "traffic/Block.h"
#include "traffic/BlockElement.h"
#include "traffic/Control.h"
#include "traffic/Crossing.h"
#include "traffic/GridPoint.h"
#include "traffic/Junction.h"
#include "traffic/JunctionGroup.h"
#include "traffic/SchematicLine.h"
#include "traffic/Signal.h"
#include "traffic/SignalState.h"

using namespace TrafficControl;

// The name is passed by reference so that the caller gets the generated one back: with the counter
// at 4, "#B%d" gives "#B5" and leaves the counter at 5. A name already given leaves the counter
// alone.
void Control::defaultName(String& name, uint32_t& counter, const char* format) {
    if (!name.empty()) return;
    ++counter;
    name = String::format(format, (int)counter);
}

Block* Control::createBlock(String& name, int32_t point) {
    defaultName(name, blockCounter, "#B%d");
    Block* block = new Block(this, name);
    // Both ends lie on the same grid point until addElement() moves the end.
    block->startPoint = point;
    block->endPoint = point;
    Block*& slot = blocks[name];
    // A block that already holds the name is kept in shadowedBlocks; without this the map would
    // drop the only pointer it has to it.
    if (slot && slot != block) shadowedBlocks.push_back(slot);
    slot = block;
    return block;
}

JunctionGroup* Control::createJunctionGroup(String& name) {
    defaultName(name, junctionGroupCounter, "#G%d");
    return new JunctionGroup(this, name); // enters the group map
}

SchematicLine* Control::createSchematicLine(int32_t point) {
    SchematicLine* line = new SchematicLine(this);
    line->points.push_back(point);
    schematicLines.push_back(line);
    return line;
}

void Control::linkBlocks() {
    for (auto& entry : blocks) entry.second->link(this);
}

void Control::unlockAllElements() {
    // Signals count elements of grouped blocks and junctions as set only at lockState 2, so their
    // set counts fall at the next update.
    for (auto& entry : blocks)
        for (BlockElement* e : entry.second->elements) e->lockState = 0;
}

// A block grows at its end only: the new element starts where the last one stopped, which keeps
// the elements a continuous chain.
BlockElement* Block::addElement(int16_t dx, int16_t dy) {
    if (dx == 0 && dy == 0) return nullptr;
    BlockElement* element = new BlockElement(this);
    // The index must equal the position in the list, because signal walks start from it and step
    // by one.
    element->index = (uint32_t)elements.size();
    element->startPoint = endPoint;
    element->endPoint = offsetPoint(endPoint, dx, dy);
    elements.push_back(element);
    endPoint = element->endPoint;
    // Runs after endPoint has moved, since blocks are matched by their end points.
    autoConnect();
    return element;
}

Crossing* Block::createCrossing(String& name) {
    // A block has at most one crossing. Refusing before the default name is made leaves name and
    // counter unchanged.
    if (crossing) return nullptr;
    Control::defaultName(name, control->crossingCounter, "#C%d");
    crossing = new Crossing(this, name);
    return crossing;
}

// Ends are given as -1 for the start and 1 for the end; other values or a null block change
// nothing. Links already present at the two ends are overwritten.
void Block::connectEnd(int8_t ownEnd, Block* other, int8_t otherEnd) {
    if (!other || (ownEnd != -1 && ownEnd != 1) || (otherEnd != -1 && otherEnd != 1)) return;
    BlockLink& own = ownEnd < 0 ? startLink : endLink;
    BlockLink& far = otherEnd < 0 ? other->startLink : other->endLink;
    // A link names how the far block is entered: kind 1 at its start, 2 at its end.
    own.setBlock(otherEnd < 0 ? 1 : 2, other);
    // Joining this block's end (1) to the other's start (-1) gives own kind 1 and far kind 2.
    far.setBlock(ownEnd < 0 ? 1 : 2, this);
}

// Joins each free end to the first free block end found on the same grid point, in the map's
// order. Both links are written together, so the joint can be walked from either side.
void Block::autoConnect() {
    if (elements.empty()) return;
    if (startLink.kind == 0) {
        for (auto& entry : control->blocks) {
            Block* other = entry.second;
            // A block without elements has no track yet, only a point, so it is not joined.
            if (other == this || other->elements.empty()) continue;
            if (other->startPoint == startPoint && other->startLink.kind == 0) {
                startLink.setBlock(1, other);
                other->startLink.setBlock(1, this);
                break;
            }
            if (other->endPoint == startPoint && other->endLink.kind == 0) {
                startLink.setBlock(2, other);
                // The kinds differ because each names the end being entered: this block leads into
                // the other's end (2), the other into this one's start (1).
                other->endLink.setBlock(1, this);
                break;
            }
        }
    }
    if (endLink.kind == 0) {
        for (auto& entry : control->blocks) {
            Block* other = entry.second;
            if (other == this || other->elements.empty()) continue;
            if (other->startPoint == endPoint && other->startLink.kind == 0) {
                endLink.setBlock(1, other);
                other->startLink.setBlock(2, this);
                break;
            }
            if (other->endPoint == endPoint && other->endLink.kind == 0) {
                endLink.setBlock(2, other);
                other->endLink.setBlock(2, this);
                break;
            }
        }
    }
}

void Block::setGroup(JunctionGroup* newGroup) {
    // The old group is left before the new one is entered, so the members sets and the group
    // pointer agree. A null group just takes the block out.
    if (group) group->members.erase(this);
    group = newGroup;
    if (group) group->members.insert(this);
}

namespace {

// The block a link leads to: the block itself, or the block whose element
// carries the junction.
Block* blockBeyond(const BlockLink& link) {
    // Kinds 1 and 2 lead to a block, 3 and 4 to a junction; a free end (kind 0) gives null, which
    // translate() skips.
    if ((link.kind == 1 || link.kind == 2) && link.block) return link.block;
    if ((link.kind == 3 || link.kind == 4) && link.junction && link.junction->element)
        return link.junction->element->block;
    return nullptr;
}

} // namespace

void Block::translate(int16_t dx, int16_t dy, bool follow, std::set<Block*>& visited) {
    // Marked before the neighbours are visited, so a ring of blocks ends the recursion and no
    // block is moved twice.
    visited.insert(this);
    for (int32_t* label : {&trainLabelPoint, &nameLabelPoint, &arrowLabelPoint})
        if (*label != unsetPoint) *label = offsetPoint(*label, dx, dy);
    startPoint = offsetPoint(startPoint, dx, dy);
    endPoint = offsetPoint(endPoint, dx, dy);
    for (BlockElement* e : elements) e->translate(dx, dy);
    // Without follow only this block moves, and its links stay as they are even if the ends no
    // longer meet.
    if (!follow) return;
    auto visit = [&](Block* next) {
        if (next && !visited.count(next)) next->translate(dx, dy, true, visited);
    };
    for (size_t i = 0; i < elements.size(); ++i)
        if (Junction* j = elements[i]->junction) visit(blockBeyond(j->branch1));
    visit(blockBeyond(startLink));
    visit(blockBeyond(endLink));
}

Junction* BlockElement::createJunction(String& name, int8_t direction, uint8_t side, int16_t dx, int16_t dy) {
    if (junction) return nullptr; // an element carries one junction
    Control* control = block->control;
    Control::defaultName(name, control->junctionCounter, "#J%d");
    // The branch leaves at the end that a train running in the junction's direction reaches first:
    // the start for 1, otherwise the end.
    const int32_t branchPoint = direction == 1 ? startPoint : endPoint;
    junction = new Junction(name, this, direction, side, branchPoint, offsetPoint(branchPoint, dx, dy));
    // Comes last because connect() searches for track at the junctionPoint.
    junction->connect();
    return junction;
}

Signal* BlockElement::createSignal(String& name, int8_t direction) {
    Control::defaultName(name, block->control->signalCounter, "#S%d");
    // An element holds one signal for each direction; a taken slot or another direction gives
    // null. The slot set here is the one the signal's destructor clears.
    if (direction == 1 && !forwardSignal) return forwardSignal = new Signal(this, name, 1);
    if (direction == -1 && !backwardSignal) return backwardSignal = new Signal(this, name, -1);
    return nullptr;
}

void BlockElement::translate(int16_t dx, int16_t dy) {
    startPoint = offsetPoint(startPoint, dx, dy);
    endPoint = offsetPoint(endPoint, dx, dy);
    // The junction keeps its points as absolute grid positions, so they have to move along or
    // connect() would look for track at the old place.
    if (junction) {
        junction->branchPoint = offsetPoint(junction->branchPoint, dx, dy);
        junction->junctionPoint = offsetPoint(junction->junctionPoint, dx, dy);
    }
}

float BlockElement::angle() const {
    // Measured from the y axis, as in Signal::symbolOffset(): an element towards +y gives 0, one
    // towards +x gives half of pi.
    return (float)std::atan2((double)(pointX(endPoint) - pointX(startPoint)),
                             (double)(pointY(endPoint) - pointY(startPoint)));
}

// Ties the branch to a free block end at junctionPoint, or to another junction whose open branch
// ends there. When nothing matches, branch1 stays as it was.
void Junction::connect() {
    for (auto& entry : control->blocks) {
        Block* b = entry.second;
        if (b->elements.empty()) continue;
        if (b->startPoint == junctionPoint && b->startLink.kind == 0) {
            branch1.setBlock(1, b);
            // The block's end refers back to the junction, not to a block, so blockBeyond() finds
            // the way through the element that carries it.
            b->startLink.setJunction(3, this);
            return;
        }
        if (b->endPoint == junctionPoint && b->endLink.kind == 0) {
            branch1.setBlock(2, b);
            b->endLink.setJunction(3, this);
            return;
        }
        for (BlockElement* e : b->elements) {
            Junction* other = e->junction;
            // Two branches that meet tip to tip are joined to each other, as in a crossover
            // between two tracks.
            if (!other || other == this || other->branch1.kind != 0 || other->junctionPoint != junctionPoint) continue;
            branch1.setJunction(3, other);
            other->branch1.setJunction(3, this);
        }
    }
}

SignalState* Signal::addState(const String& stateName, int16_t signalCode, int16_t trackCode, uint8_t colour,
                              uint8_t minimumFree, uint8_t minimumSet) {
    SignalState* state = new SignalState(this, stateName, signalCode, trackCode, colour, minimumFree, minimumSet);
    state->flags = 0x12;
    states.push_back(state);
    // Keeps the look-ahead long enough without another link(): a count of 1 with minimums 2 and 0
    // becomes 2. The new state is last in the list, so it is tried after the existing ones.
    lookAheadCount = std::max({lookAheadCount, minimumFree, minimumSet});
    return state;
}

// The template's flags, condition names and segments are not taken over; the new state starts with
// flags 0x12 and no references.
SignalState* Signal::addStateFrom(const SignalState& t) {
    return addState(t.name, t.signalCode, t.trackCode, t.colour, t.minimumFree, t.minimumSet);
}

bool SchematicLine::addPoint(int16_t dx, int16_t dy) {
    // Tested first, so a full line returns false even for a zero delta.
    if (points.size() >= maxPoints) return false;
    // An empty line has no last point to move from, so nothing is added, yet the result is true.
    if ((dx == 0 && dy == 0) || points.empty()) return true;
    points.push_back(offsetPoint(points.back(), dx, dy));
    return true;
}

void SchematicLine::remove() {
    auto& list = control->schematicLines;
    // The list must let go of the line before it is deleted, or it would keep a dangling pointer.
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    // The line must have been made with new, as createSchematicLine() does, and the caller must
    // not touch it afterwards.
    delete this;
}
