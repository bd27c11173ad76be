#pragma once
// A set of points on a block element, found by name.
#include <cstdint>
#include "foundation/String.h"
#include "traffic/BlockLink.h"

class Control;
class Stream;

namespace TrafficControl {

class BlockElement;

class Junction : public LinkTarget {
public:
    String name;                      // key in the system's junction map
    BlockElement* element = nullptr;  // carries and owns the junction; none for a loose one
    int8_t direction = 1;             // direction along the block in which it is taken facing
    uint8_t side = 0;                 // kept for the file only
    uint8_t position = 0;             // 0 straight on, 1 diverging to branch 1, 2 to branch 2
    BlockLink branch1;
    BlockLink branch2;
    int32_t branchPoint = 0;          // where the diverging stroke leaves the element
    int32_t junctionPoint = 0;        // far end of the diverging stroke
    Control* control;

    // A junction on an element; enters the system's junction map under its
    // name (an existing entry of that name is pointed at the new junction).
    Junction(const String& name, BlockElement* element, int8_t direction, uint8_t side, int32_t branchPoint,
             int32_t junctionPoint);
    // A junction on no element, owned by the system until it is cleared.
    Junction(Control* control, const String& name);
    Junction(const Junction&) = delete;
    Junction& operator=(const Junction&) = delete;
    // Leaves the map (when the entry points at it) and its element, then
    // destroys branch 2 and branch 1, which cuts them back and destroys a
    // junction at their far end.
    ~Junction();

    // Deletes the junction unless it is already being destroyed.
    void destroy();
    void link(Control* control);
    void setPosition(uint8_t value) { position = value; }
    // Joins branch 1 to a free block end or junction at the junction point.
    void connect();

    // Reads a junction record for the element (position 0, branches unlinked).
    static Junction* loadData(Stream& stream, BlockElement* element);
    void save(Stream& stream) const;

private:
    bool destroying = false;
};

} // namespace TrafficControl
