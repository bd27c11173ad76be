#pragma once
// A walk over the block graph: one element of one block, the direction of
// travel and the way the walk came onto the element (0 along the block,
// 1 from the junction's branch 1, 2 from branch 2).
#include <cstdint>

namespace TrafficControl {

class Block;
class BlockElement;
class BlockLink;

struct BlockWalk {
    Block* block;
    int32_t index;
    int8_t direction;
    uint8_t enteredBy = 0;

    enum Step { EndOfLine, Moved, Unchanged };

    // False once a direction other than +1 or -1 from the data has taken the
    // walk off its block; the walk then ends.
    bool valid() const;
    BlockElement* element() const;
    // The block end that the walk leaves through from here, or none.
    const BlockLink* wayOut() const;
    // Follows a link; a missing target or a block without elements is an
    // end of line; kinds above 4 leave the walk where it is.
    Step follow(const BlockLink& link);
    // The junction test of the walks: whether a walk may pass a junction
    // element (locked, and not trailing against its position); for a facing
    // walk at position 1 or 2 `out` becomes that branch.
    bool passJunction(const BlockLink*& out) const;
};

} // namespace TrafficControl
