#pragma once
// What an edit that deletes track did to the line at turnouts and switches,
// for the message line: a place kept vacant where the line is now cut, and
// a turnout that leads onto another piece. Taken before the edit; worded
// after it, once every turnout that no junction throws leads on by its rule
// (track/LineAtTurnout.h).
#include <cstdint>
#include <vector>

#include "foundation/String.h"

namespace Scene {
class World;
}

class LineChanges {
public:
    // Nothing is taken without a world.
    explicit LineChanges(const Scene::World* world);
    // "" when the line leads where it led (or without a world).
    String afterEdit(Scene::World* world) const;

private:
    struct Seen {
        uint32_t joint = 0;
        uint32_t line = 0;  // the selected place's piece (0: vacant)
        bool isSwitch = false, turnout = false;
        std::vector<bool> vacant;
    };
    std::vector<Seen> seen;
};
