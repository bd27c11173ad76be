/*
 * Ties a set of points into the system's junction map, its element and its two branch links, and
 * undoes these ties on destruction. Loading registers the junction first, then fills in branches
 * and points; link is a later step that hands the control to both branches.
 */
#include "traffic/Junction.h"
#include <memory>
#include "traffic/Block.h"
#include "traffic/BlockElement.h"
#include "traffic/Control.h"
#include "traffic/RecordIO.h"

namespace TrafficControl {

// The element must exist and have a block, since the control is taken from there.
Junction::Junction(const String& name_, BlockElement* element_, int8_t direction_, uint8_t side_,
                   int32_t branchPoint_, int32_t junctionPoint_)
    : name(name_), element(element_), direction(direction_), side(side_), branchPoint(branchPoint_),
      junctionPoint(junctionPoint_), control(element_->block->control) {
    control->junctions[name] = this;
}

Junction::Junction(Control* control_, const String& name_) : name(name_), control(control_) {
    control->junctions[name] = this;
}

Junction::~Junction() {
    // Set before the branches go, because their destruction can lead back to destroy on this
    // junction, which would otherwise delete it twice.
    destroying = true;
    auto found = control->junctions.find(name);
    if (found != control->junctions.end() && found->second == this) control->junctions.erase(found);
    if (element && element->junction == this) element->junction = nullptr;
    branch2.destroy();
    branch1.destroy();
    cutReferrers();
}

void Junction::destroy() {
    if (!destroying) delete this;
}

void Junction::link(Control* c) {
    branch1.link(c);
    branch2.link(c);
}

Junction* Junction::loadData(Stream& stream, BlockElement* element) {
    String name = readName(stream);
    const int8_t direction = readNumber<int8_t>(stream);
    const uint8_t side = readNumber<uint8_t>(stream);
    // The two zero points are filled in after the branches, following the order in which save
    // writes them.
    std::unique_ptr<Junction> junction(new Junction(name, element, direction, side, 0, 0));
    junction->branch1.loadData(stream);
    junction->branch2.loadData(stream);
    junction->branchPoint = readNumber<int32_t>(stream);
    junction->junctionPoint = readNumber<int32_t>(stream);
    return junction.release();
}

void Junction::save(Stream& stream) const {
    writeName(stream, name);
    writeNumber<int8_t>(stream, direction);
    writeNumber<uint8_t>(stream, side);
    branch1.save(stream);
    branch2.save(stream);
    writeNumber<int32_t>(stream, branchPoint);
    writeNumber<int32_t>(stream, junctionPoint);
}

} // namespace TrafficControl
