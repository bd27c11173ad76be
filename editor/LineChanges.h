#pragma once
// What an edit that deletes track did to the line at turnouts and switches,
// for the message line: a place kept vacant where the line is now cut, a
// turnout that leads onto another piece, and free ends left where the line
// ran on (track/LineCuts.h). Taken before the edit; worded after it.
#include <cstdint>
#include <vector>

#include "foundation/String.h"
#include "track/LineCuts.h"

namespace Scene {
class World;
}

class LineChanges {
public:
    // Nothing is taken without a world.
    explicit LineChanges(const Scene::World* world);
    // "" when the line leads where it led (or without a world).
    String afterEdit(const Scene::World* world) const;

private:
    struct Seen {
        uint32_t joint = 0;
        uint32_t line = 0;  // the selected place's piece (0: vacant)
        bool isSwitch = false, turnout = false;
        std::vector<bool> vacant;
        std::vector<uint32_t> pieces;  // each place's piece (0: vacant)
    };
    std::vector<Seen> seen;
    std::vector<Scene::LineCut> cuts;
};
