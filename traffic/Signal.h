#pragma once
// A signal on a block element facing one direction of travel; once a second
// it takes the first of its aspect states whose conditions hold.
#include <cstdint>
#include <vector>
#include "foundation/ScreenPoint.h"
#include "foundation/String.h"
#include "foundation/Vector2D.h"

class Control;
class Stream;

namespace TrafficControl {

class Block;
class BlockElement;
class SignalState;

class Signal {
public:
    BlockElement* element;
    uint8_t lookAheadCount = 0; // sections examined ahead; set by linking
    String name;
    uint16_t fileValue = 0;
    int8_t direction;           // +1 forward signal, -1 backward signal
    std::vector<SignalState*> states; // priority order; owned
    SignalState* currentState = nullptr;
    uint8_t departureRequest = 0;
    // A post on the map shows the signal. The map's owner clears it for a
    // signal that no post is bound to (markPostedSignals); the panel then
    // shows the signal without an aspect.
    uint8_t posted = 1;

    // Enters the signal in the system's signal map under its name.
    Signal(BlockElement* element, const String& name, int8_t direction);
    Signal(const Signal&) = delete;
    Signal& operator=(const Signal&) = delete;
    ~Signal();

    void link(Control* control);
    void update(float dt);
    // Adds the numbers of consecutive sections ahead that are free, locked in
    // routes not yet used, and before the first crossing that is not closed.
    void lookAhead(uint8_t count, uint8_t& free, uint8_t& set, uint8_t& crossingClear);
    // Whether the target block is reached ahead along a set and free way.
    bool reaches(Block* target);
    int16_t signalCode() const;
    int16_t trackCode() const;
    Control* control() const;
    Block* block() const;
    // Corner of the symbol on the display for a grid scale.
    Vector2D symbolOffset(ScreenPoint scale) const;

    // Appends an aspect state (flags 0x12) and raises the look-ahead count
    // to its minimums.
    SignalState* addState(const String& name, int16_t signalCode, int16_t trackCode, uint8_t colour,
                          uint8_t minimumFree, uint8_t minimumSet);
    // The same from a template's name, codes, colour and minimums.
    SignalState* addStateFrom(const SignalState& state);

    // Reads a signal record for the element.
    static Signal* loadData(Stream& stream, BlockElement* element, uint32_t version);
    void save(Stream& stream) const;
};

} // namespace TrafficControl
