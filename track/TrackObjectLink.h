#pragma once
// A track object's link to traffic control as its map record holds it: a
// signal by name (tag 254), a point of a block element (tags 0, 1 and 2: the
// element's start, end or junction point, with the element's index in its
// block, the orientation and the block's name), or none (255).
#include <cstdint>

#include "foundation/String.h"

struct TrackObjectLink {
    enum : uint8_t { SignalTag = 254, NoTag = 255 };

    uint8_t tag = NoTag;
    String name;               // the signal's, or the block's
    uint8_t elementIndex = 0;  // cursor points only
    uint8_t orientation = 0;   // cursor points only

    bool empty() const { return tag == NoTag; }
    bool isSignal() const { return tag == SignalTag; }
    bool isCursor() const { return tag <= 2; }
    static TrackObjectLink signalNamed(const String& name) {
        TrackObjectLink link;
        link.tag = SignalTag;
        link.name = name;
        return link;
    }
};
