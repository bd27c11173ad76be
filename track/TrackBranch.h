#pragma once
// One piece end that meets at a joint.
#include <cstdint>

namespace Scene {
class Track;
}

struct TrackBranch {
    Scene::Track* track = nullptr;  // null until resolved after loading
    uint32_t trackId = 0;           // 0 for an editor branch until first written
    uint8_t end = 0;                // 0: the piece's start (t = 0), 1: its end

    // The place of a deleted piece in a joint that keeps others: no piece
    // and no id (written as track id 0). A position entering it finds the
    // end of the network; a piece laid there again takes the place back.
    bool vacant() const { return !track && trackId == 0; }
};
