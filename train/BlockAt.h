#pragma once
// Which block of a traffic-control system a point of the track lies in, as
// the block joints and axle counters bound to the system mark the blocks.

class TrackPosition;
namespace TrafficControl {
class Block;
}

// The block on this point's side of the nearest block joint or axle counter
// ahead along the track, or behind when none is ahead; null when the
// nearest one is bound to no boundary, or there is none within 2 km.
TrafficControl::Block* blockAt(const TrackPosition& position);
