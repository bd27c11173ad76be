/*
 * Keeps a group registered by name in the control and hands its work to the current mode. Modes
 * enter through addMode, and selectMode changes which one is current; update, isTemporaryRoute and
 * allowsCreation then consult that mode, and each copes with a group that has none. The saved
 * record holds only the name and label point, not the modes or members.
 */
#include "traffic/JunctionGroup.h"
#include <cctype>
#include "traffic/Block.h"
#include "traffic/Control.h"
#include "traffic/JunctionGroupMode.h"
#include "traffic/RecordIO.h"

namespace TrafficControl {

JunctionGroup::JunctionGroup(Control* control_, const String& name_) : control(control_), name(name_) {
    auto& map = control->junctionGroups;
    auto found = map.find(name);
    if (found != map.end() && found->second != this) {
        // The namesake is no longer reachable by name: without members it
        // goes now, else the system keeps it until it is cleared.
        JunctionGroup* earlier = found->second;
        // The entry goes before the delete, since the earlier group's destructor would otherwise
        // erase it and leave this iterator dangling.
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
    // A member that already points at another group keeps that pointer.
    for (Block* b : members)
        if (b->group == this) b->group = nullptr;
    for (JunctionGroupMode* m : modes) delete m;
}

void JunctionGroup::update(float dt) {
    if (currentMode) currentMode->update(dt);
}

// Only the ids are upper-cased, so a mode with the id day answers to DAY but not to day.
void JunctionGroup::selectMode(const String& modeName) {
    for (JunctionGroupMode* m : modes) {
        String id = m->id;
        for (uint32_t i = 0; i < id.length; ++i) id.data[i] = (char)std::toupper((unsigned char)id.data[i]);
        if (id == modeName) {
            currentMode = m;
            m->activate();
        }
    }
}

bool JunctionGroup::isTemporaryRoute(const String& from, const String& to) const {
    return !currentMode || !currentMode->hasFixedRoute(from, to);
}

int JunctionGroup::addMode(XMLNode* element) {
    JunctionGroupMode* mode = new JunctionGroupMode(control, this, element);
    modes.push_back(mode);
    if (!currentMode) {
        currentMode = mode;
        mode->activate();
    }
    return 0;
}

bool JunctionGroup::allowsCreation() const { return !currentMode || currentMode->allowCreate != 0; }

JunctionGroup* JunctionGroup::loadData(Stream& stream, Control* control) {
    String name = readName(stream);
    const int32_t label = readNumber<int32_t>(stream);
    // Both fields are read first, so a record cut short throws before a group is created.
    JunctionGroup* group = new JunctionGroup(control, name);
    group->labelPoint = label;
    return group;
}

void JunctionGroup::save(Stream& stream) const {
    writeName(stream, name);
    writeNumber<int32_t>(stream, labelPoint);
}

} // namespace TrafficControl
