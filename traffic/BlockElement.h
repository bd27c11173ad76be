#pragma once
// One straight piece of a block; it may carry a junction and a signal for
// each direction of travel.
#include <cstdint>

class String;

class Control;
class Stream;

namespace TrafficControl {

class Block;
class Junction;
class Signal;

class BlockElement {
public:
    uint32_t index = 0;                // position in the block; set by linking
    Block* block;
    Junction* junction = nullptr;      // owned
    Signal* backwardSignal = nullptr;  // for direction -1; owned
    Signal* forwardSignal = nullptr;   // for direction +1; owned
    int32_t startPoint = 0;
    int32_t endPoint = 0;
    uint8_t lockState = 0;             // 0 free, 1 being set in a route, 2 locked in a set route

    explicit BlockElement(Block* block);
    BlockElement(const BlockElement&) = delete;
    BlockElement& operator=(const BlockElement&) = delete;
    ~BlockElement();

    // Links the junction and the signals; a junction whose branch 1 leads
    // nowhere is then destroyed.
    void link(Control* control);
    // The signal facing the given direction, or none.
    Signal* signalFacing(int8_t direction) const { return direction > 0 ? forwardSignal : backwardSignal; }

    // The first signal met by a train leaving the point (0 start, 1 end,
    // 2 junction point) in the direction; none past an end of line, an
    // unlocked interlocking element, a junction set against the walk or an
    // occupied block. At most 200 elements are looked at.
    Signal* findNextSignal(int8_t direction, uint8_t point);
    // Whether the target block lies ahead through interlocking areas.
    bool reaches(int8_t direction, uint8_t point, Block* target);

    // Editing. A junction whose branch point is the start (direction +1) or
    // the end of the element; null when the element already has one.
    Junction* createJunction(String& name, int8_t direction, uint8_t side, int16_t dx, int16_t dy);
    // The signal for a direction that has none yet, else null (an empty
    // name still takes a number).
    Signal* createSignal(String& name, int8_t direction);
    void translate(int16_t dx, int16_t dy);
    // atan2(dx, dy) of the element, for drawing.
    float angle() const;

    void loadData(Stream& stream, uint32_t version);
    void save(Stream& stream) const;
};

} // namespace TrafficControl
