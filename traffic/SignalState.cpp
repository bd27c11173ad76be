/*
 * Handles the data of aspect states: colour names, copying, resolving references and the file
 * records. A state keeps the names of the block, junction, target and platform it depends on, and
 * link() turns them into pointers. Loading and copying supply only the names, so link() must
 * follow before those conditions take effect. save() writes the layout that loadData() expects for
 * version 3 and above.
 */
#include "traffic/SignalState.h"
#include "traffic/Control.h"
#include "traffic/RecordIO.h"

namespace TrafficControl {

const SignalState emptySignalState;

uint8_t signalColorFromName(const String& name) {
    static const char* const names[] = {"black", "white", "red", "redblink", "yellow", "yellowblink", "green", "greenblink"};
    for (uint8_t i = 0; i < 8; ++i)
        if (name == names[i]) return i;
    return 0;
}

void SpeedSegment::loadData(Stream& stream) {
    speed = readNumber<float>(stream);
    start = readNumber<float>(stream);
    end = readNumber<float>(stream);
    flags = readNumber<uint16_t>(stream);
}

void SpeedSegment::save(Stream& stream) const {
    writeNumber<float>(stream, speed);
    writeNumber<float>(stream, start);
    writeNumber<float>(stream, end);
    writeNumber<uint16_t>(stream, flags);
}

SignalState::SignalState(Signal* signal_, const String& name_, int16_t signalCode_, int16_t trackCode_,
                         uint8_t colour_, uint8_t minimumFree_, uint8_t minimumSet_)
    : signal(signal_), name(name_), signalCode(signalCode_), trackCode(trackCode_), colour(colour_),
      minimumFree(minimumFree_), minimumSet(minimumSet_) {}

// Goes through the assignment so that the rule for the resolved references is kept in one place.
SignalState::SignalState(const SignalState& other) { *this = other; }

SignalState& SignalState::operator=(const SignalState& other) {
    if (this == &other) return *this;
    signal = other.signal;
    name = other.name;
    flags = other.flags;
    signalCode = other.signalCode;
    trackCode = other.trackCode;
    colour = other.colour;
    minimumFree = other.minimumFree;
    minimumSet = other.minimumSet;
    platformName = other.platformName;
    blockName = other.blockName;
    junctionName = other.junctionName;
    targetName = other.targetName;
    segments = other.segments;
    // Signal::update() reads a null reference as no condition, so a copy that is not linked again
    // can hold where its original would not.
    block = nullptr;
    junction = nullptr;
    requiredPosition = 0;
    target = nullptr;
    platform = nullptr;
    return *this;
}

void SignalState::link(Control* control) {
    block = control->findBlock(blockName);
    // "!J5" asks for junction J5 in position 0, plain "J5" for position 1. The length is tested
    // first because an empty name has no first character.
    if (junctionName.length && junctionName[0] == '!') {
        junction = control->findJunction(junctionName.substr(1));
        requiredPosition = 0;
    } else {
        junction = control->findJunction(junctionName);
        requiredPosition = 1;
    }
    target = control->findBlock(targetName);
    platform = control->findPlatform(platformName);
}

void SignalState::loadData(Stream& stream, uint32_t version) {
    name = readName(stream);
    signalCode = readNumber<int16_t>(stream);
    trackCode = readNumber<int16_t>(stream);
    colour = readNumber<uint8_t>(stream);
    minimumFree = readNumber<uint8_t>(stream);
    minimumSet = readNumber<uint8_t>(stream);
    platformName = readName(stream);
    blockName = readName(stream);
    junctionName = readName(stream);
    targetName = readName(stream);
    segments.clear();
    // Records before version 2 have neither segments nor the reserved word, so the list stays
    // empty and the flags rule below applies directly after the names.
    if (version >= 2) {
        const uint16_t count = readNumber<uint16_t>(stream);
        for (uint16_t i = 0; i < count; ++i) {
            SpeedSegment segment;
            segment.loadData(stream);
            segments.push_back(segment);
        }
        // Has to be read although it is dropped, or the flags would be taken from the wrong bytes;
        // save() writes a 0 here.
        readNumber<uint16_t>(stream); // reserved
    }
    // The default contains sameDirection (0x10), so states from older files hold only while the
    // block runs in the signal's direction.
    flags = version >= 3 ? readNumber<uint16_t>(stream) : 0x12;
}

void SignalState::save(Stream& stream) const {
    writeName(stream, name);
    writeNumber<int16_t>(stream, signalCode);
    writeNumber<int16_t>(stream, trackCode);
    writeNumber<uint8_t>(stream, colour);
    writeNumber<uint8_t>(stream, minimumFree);
    writeNumber<uint8_t>(stream, minimumSet);
    writeName(stream, platformName);
    writeName(stream, blockName);
    writeName(stream, junctionName);
    writeName(stream, targetName);
    writeNumber<uint16_t>(stream, (uint16_t)segments.size());
    for (const SpeedSegment& s : segments) s.save(stream);
    writeNumber<uint16_t>(stream, 0);
    writeNumber<uint16_t>(stream, flags);
}

} // namespace TrafficControl
