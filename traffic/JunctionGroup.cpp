#include "traffic/JunctionGroup.h"
#include "traffic/Block.h"
#include "traffic/Control.h"
#include "traffic/RecordIO.h"

namespace TrafficControl {

JunctionGroup::JunctionGroup(Control* control_, const String& name_) : control(control_), name(name_) {
    auto& map = control->junctionGroups;
    auto found = map.find(name);
    if (found != map.end() && found->second != this) {
        // The namesake is no longer reachable by name: without members it
        // goes now, else the system keeps it until it is cleared.
        JunctionGroup* earlier = found->second;
        map.erase(found);
        if (earlier->members.empty()) delete earlier;
        else control->shadowedGroups.push_back(earlier);
    }
    map[name] = this;
}

JunctionGroup::~JunctionGroup() {
    auto& map = control->junctionGroups;
    auto found = map.find(name);
    if (found != map.end() && found->second == this) map.erase(found);
    for (Block* b : members)
        if (b->group == this) b->group = nullptr;
}

void JunctionGroup::update(float) {}

bool JunctionGroup::isTemporaryRoute(const String&, const String&) const { return true; }

JunctionGroup* JunctionGroup::loadData(Stream& stream, Control* control) {
    String name = readName(stream);
    const int32_t label = readNumber<int32_t>(stream);
    JunctionGroup* group = new JunctionGroup(control, name);
    group->labelPoint = label;
    return group;
}

void JunctionGroup::save(Stream& stream) const {
    writeName(stream, name);
    writeNumber<int32_t>(stream, labelPoint);
}

} // namespace TrafficControl
