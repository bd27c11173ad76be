#pragma once
// A level crossing of a block: warns, then closes, while a train is near.
#include <cstdint>
#include <vector>
#include "foundation/String.h"

class Control;
class Stream;

namespace TrafficControl {

class Block;

class Crossing {
public:
    Block* block;
    String name;
    float warningTime = 0.0f; // seconds of warning before closing
    float timer = 0.0f;       // seconds spent warning
    uint8_t state = 0;        // 0 open, 1 warning, 2 closed
    std::vector<String> approachNamesUp;   // watched while the block runs +1
    std::vector<String> approachNamesDown; // watched otherwise
    std::vector<Block*> approachBlocksUp;  // one entry per name, none when not found
    std::vector<Block*> approachBlocksDown;

    // Enters the crossing in the system's crossing map under its name.
    Crossing(Block* block, const String& name);
    Crossing(const Crossing&) = delete;
    Crossing& operator=(const Crossing&) = delete;
    ~Crossing();

    // Appends the resolved approach blocks to the block lists.
    void link(Control* control);
    void update(float dt);

    static Crossing* loadData(Stream& stream, Block* block);
    void save(Stream& stream) const;
};

} // namespace TrafficControl
