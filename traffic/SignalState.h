#pragma once
// One aspect of a signal: its conditions and what the signal shows.
#include <cstdint>
#include <vector>
#include "foundation/String.h"
#include "traffic/SpeedSegment.h"

class Control;
class Stream;

namespace TrafficControl {

class Block;
class Junction;
class Platform;
class Signal;

class SignalState {
public:
    // Condition flags.
    static const uint16_t sameDirection = 0x10;     // the block must run in the signal's direction
    static const uint16_t oppositeDirection = 0x20; // it must run against it
    static const uint16_t crossingsClosed = 0x40;   // crossing-clear must reach the minimum set count

    Signal* signal = nullptr;
    String name;
    uint16_t flags = 0x12;
    int16_t signalCode = 0;
    int16_t trackCode = 0;
    uint8_t colour = 0; // 0 black, 1 white, 2 red, 3 red blinking, 4 yellow, 5 blinking, 6 green, 7 blinking
    uint8_t minimumFree = 0;
    uint8_t minimumSet = 0;
    String platformName;
    String blockName;
    String junctionName; // a leading "!" asks for position 0
    String targetName;
    Block* block = nullptr;
    Junction* junction = nullptr;
    uint8_t requiredPosition = 0;
    Block* target = nullptr;
    Platform* platform = nullptr;
    std::vector<SpeedSegment> segments;

    SignalState() = default;
    SignalState(Signal* signal, const String& name, int16_t signalCode, int16_t trackCode, uint8_t colour,
                uint8_t minimumFree, uint8_t minimumSet);
    // Copies leave the resolved references empty until linked.
    SignalState(const SignalState& other);
    SignalState& operator=(const SignalState& other);

    void link(Control* control);
    void loadData(Stream& stream, uint32_t version);
    void save(Stream& stream) const;
};

// Shown for a signal without a current state.
extern const SignalState emptySignalState;

// "black" 0 ... "greenblink" 7; any other text (compared exactly) gives 0.
uint8_t signalColorFromName(const String& name);

} // namespace TrafficControl
