/*
 * Reads and writes zero-terminated names; reading goes byte by byte, so nothing after the zero is
 * consumed from the stream.
 */
#include "traffic/RecordIO.h"
#include <string>

namespace TrafficControl {

String readName(Stream& stream) {
    std::string text;
    for (;;) {
        char c = 0;
        if (stream.read(&c, 1, 1) != 1) throw FileEndsEarly{};
        if (c == 0) break;
        text += c;
    }
    return String(text.data(), (uint32_t)text.size());
}

void writeName(Stream& stream, const String& name) { stream.writeString(name, 4, 0); }

} // namespace TrafficControl
