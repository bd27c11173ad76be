/*
 * Runs a level crossing's open, warning and closed states from the occupancy of its own block and
 * of the approach blocks for the current direction. Approaches are loaded as names and turned into
 * blocks by link, which has to run before update can watch them. The crossing stays registered in
 * the system's map until its destructor, unless another takes over the name.
 */
#include "traffic/Crossing.h"
#include <memory>
#include "traffic/Block.h"
#include "traffic/Control.h"
#include "traffic/RecordIO.h"

namespace TrafficControl {

Crossing::Crossing(Block* block_, const String& name_) : block(block_), name(name_) {
    block->control->crossings[name] = this;
}

Crossing::~Crossing() {
    auto& map = block->control->crossings;
    auto found = map.find(name);
    // A later crossing of the same name may have taken the entry, which then stays.
    if (found != map.end() && found->second == this) map.erase(found);
}

void Crossing::link(Control* control) {
    for (const String& n : approachNamesUp) approachBlocksUp.push_back(control->findBlock(n));
    for (const String& n : approachNamesDown) approachBlocksDown.push_back(control->findBlock(n));
}

void Crossing::update(float dt) {
    const Block* linked = block->linkedBlock;
    bool wanted = block->occupiedWithLinked();
    const bool interlockingAtRest = block->group && !block->setRoute && (!linked || !linked->setRoute);
    // With no route set through a grouped block, trains on the approaches are ignored and only
    // occupation of the block itself counts.
    if (interlockingAtRest && !wanted) {
        state = 0;
        timer = 0.0f;
        return;
    }
    for (const Block* b : block->direction == 1 ? approachBlocksUp : approachBlocksDown)
        if (b && b->occupiedWithLinked()) wanted = true;
    if (!wanted) {
        state = 0;
        timer = 0.0f;
    } else if (state == 0) {
        state = 1;
        timer = 0.0f;
    } else if (state == 1) {
        timer += dt;
        // The comparison is strict: with warningTime 5 and dt 1, the crossing still warns at timer
        // 5 and closes at 6.
        if (timer > warningTime) state = 2;
    }
}

namespace {

std::vector<String> readNames(Stream& stream) {
    std::vector<String> names;
    const uint16_t count = readNumber<uint16_t>(stream);
    for (uint16_t i = 0; i < count; ++i) names.push_back(readName(stream));
    return names;
}

void writeNames(Stream& stream, const std::vector<String>& names) {
    writeNumber<uint16_t>(stream, (uint16_t)names.size());
    for (const String& n : names) writeName(stream, n);
}

} // namespace

Crossing* Crossing::loadData(Stream& stream, Block* block) {
    String name = readName(stream);
    // Held by unique_ptr so that a throwing read also removes the map entry.
    std::unique_ptr<Crossing> crossing(new Crossing(block, name));
    crossing->warningTime = readNumber<float>(stream);
    crossing->approachNamesUp = readNames(stream);
    crossing->approachNamesDown = readNames(stream);
    return crossing.release();
}

void Crossing::save(Stream& stream) const {
    writeName(stream, name);
    writeNumber<float>(stream, warningTime);
    writeNames(stream, approachNamesUp);
    writeNames(stream, approachNamesDown);
}

} // namespace TrafficControl
