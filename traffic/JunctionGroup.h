#pragma once
// An interlocking area: the blocks whose routes are set as a whole.
#include <cstdint>
#include <set>
#include "foundation/String.h"
#include "traffic/GridPoint.h"

class Control;
class Stream;

namespace TrafficControl {

class Block;

class JunctionGroup {
public:
    Control* control;
    String name;
    std::set<Block*> members; // agrees with the members' group pointers
    int32_t labelPoint = 0;

    // Enters the group in the system's group map under its name.
    JunctionGroup(Control* control, const String& name);
    JunctionGroup(const JunctionGroup&) = delete;
    JunctionGroup& operator=(const JunctionGroup&) = delete;
    // Leaves the map (when the entry points at it) and detaches the members.
    ~JunctionGroup();

    // The group's modes run here; a group without modes does nothing.
    void update(float dt);
    // False only for a fixed route of the current mode; a group without
    // modes has only temporary routes.
    bool isTemporaryRoute(const String& from, const String& to) const;

    // Reads a group record (name and label point) into a new group.
    static JunctionGroup* loadData(Stream& stream, Control* control);
    void save(Stream& stream) const;
};

} // namespace TrafficControl
