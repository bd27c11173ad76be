#pragma once
// Little-endian numbers and zero-terminated strings of the system file.
#include "foundation/Stream.h"
#include "foundation/String.h"

namespace TrafficControl {

// Thrown when the stream ends inside a record.
struct FileEndsEarly {};

template <typename T> T readNumber(Stream& stream) {
    T value{};
    if (stream.read(&value, sizeof(T), 1) != 1) throw FileEndsEarly{};
    return value;
}

template <typename T> void writeNumber(Stream& stream, T value) { stream.write(&value, sizeof(T), 1); }

// The bytes up to a zero byte, which is consumed and not kept.
String readName(Stream& stream);
void writeName(Stream& stream, const String& name);

} // namespace TrafficControl
