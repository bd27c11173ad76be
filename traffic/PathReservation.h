#pragma once
// A set route: the interlocking blocks it holds between two line blocks.
#include <cstdint>
#include <set>
#include "foundation/String.h"

namespace TrafficControl {

class Block;

class PathReservation {
public:
    std::set<Block*> blocks; // each points back with its set-route pointer
    String from;
    String to;
    float lockCountdown = 4.0f; // seconds until the elements are locked
    uint8_t entered = 0;        // a train has entered one of the blocks

    PathReservation() = default;
    PathReservation(const PathReservation&) = delete;
    PathReservation& operator=(const PathReservation&) = delete;
    ~PathReservation() { release(); }

    void addBlock(Block* block);
    // The block's axle count fell to 0: a temporary route gives the block
    // back (result none); a fixed route keeps it (result this route).
    PathReservation* blockCleared(Block* block);
    // The one-second step; true when the route is finished.
    bool update(float dt);
    // Gives every block back; the route is deleted at its next update.
    void release();
};

} // namespace TrafficControl
