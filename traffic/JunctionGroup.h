#pragma once
// An interlocking area: the blocks whose routes are set as a whole, worked
// in one of its operating modes.
#include <cstdint>
#include <set>
#include <vector>
#include "foundation/String.h"
#include "traffic/GridPoint.h"

class Control;
class Stream;
class XMLNode;

namespace TrafficControl {

class Block;
class JunctionGroupMode;

class JunctionGroup {
public:
    Control* control;
    String name;
    std::set<Block*> members; // agrees with the members' group pointers
    int32_t labelPoint = 0;
    std::vector<JunctionGroupMode*> modes; // in the order added; owned
    JunctionGroupMode* currentMode = nullptr;

    // Enters the group in the system's group map under its name.
    JunctionGroup(Control* control, const String& name);
    JunctionGroup(const JunctionGroup&) = delete;
    JunctionGroup& operator=(const JunctionGroup&) = delete;
    // Leaves the map (when the entry points at it), detaches the members and
    // deletes the modes.
    ~JunctionGroup();

    // Runs the current mode's automatic routing.
    void update(float dt);
    // Every mode whose upper-cased id equals the name becomes current and is
    // activated in turn; no match changes nothing.
    void selectMode(const String& name);
    // False only for a fixed route of the current mode, in either order.
    bool isTemporaryRoute(const String& from, const String& to) const;
    // A mode from a "mode" element; the group's first mode becomes current
    // and sets its fixed routes at once.
    int addMode(XMLNode* element);
    bool allowsCreation() const;

    // Reads a group record (name and label point) into a new group.
    static JunctionGroup* loadData(Stream& stream, Control* control);
    void save(Stream& stream) const;
};

} // namespace TrafficControl
