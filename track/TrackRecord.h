#pragma once
// Byte-level helpers of the track and joint map records.
#include "foundation/Stream.h"
#include "track/TrackFrame.h"

namespace TrackRecord {

// Frame block flag bits.
enum : uint8_t { HasPosition = 1, HasAngles = 2, HasExtra = 4, HasWireHeight = 8 };

// Reads one value; a short read raises StreamError 257 like a memory stream.
template <typename T>
T readExact(Stream& stream) {
    T value{};
    if (stream.read(&value, sizeof(T), 1) != 1) throw StreamError{257};
    return value;
}

// Flags byte, then the fields that differ from their defaults.
void writeFrame(Stream& stream, const TrackFrame& frame);
// Starts from the defaults and replaces the fields whose bit is set.
void readFrame(Stream& stream, TrackFrame* frame);

}  // namespace TrackRecord
