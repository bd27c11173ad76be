#pragma once
// A marker on a boundary point of the block graph naming the element on
// each side of the point. Refers to the model without owning anything.
#include <cstdint>
#include "foundation/String.h"

namespace TrafficControl {

class Block;
class BlockElement;
class Signal;

class TrackCursor {
public:
    // 1: travel in the owner's +1 direction crosses the point from the next
    // element's side into the element's side; any other value the opposite.
    uint8_t orientation = 1;
    BlockElement* element = nullptr;
    BlockElement* nextElement = nullptr; // none at an end of line
    Block* block = nullptr;
    Block* nextBlock = nullptr;
    int8_t directionHere = -1; // along the element's block, from the element to the point
    int8_t directionNext = 1;  // along the next element's block, towards the point; 0 at an end of line
    uint8_t point = 0;         // 0 start, 1 end, 2 junction point of the element

    TrackCursor() = default;

    // Point 2 on an element without a junction is taken as point 0.
    void place(BlockElement* element, uint8_t point);
    bool isValid() const;
    // Packed schematic point marked by the cursor (valid cursors only).
    int32_t position() const;
    // The first signal a train crossing the point in the owner's direction
    // (+1 or -1) meets, or none.
    Signal* nextSignal(int8_t direction) const;
    // Whether the named block lies ahead in that direction within the
    // interlocking.
    bool reaches(int8_t direction, const String& blockName) const;

private:
    // The element and direction a walk in the owner's direction starts from.
    BlockElement* startFor(int8_t direction, int8_t& walkDirection) const;
};

} // namespace TrafficControl
