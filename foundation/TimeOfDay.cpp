/*
 * Packs a time into one millisecond count and expands patterns from it. The constructor adds its
 * parts without range checks, so 90 minutes count as 1 hour 30. format splits the count once, then
 * walks the pattern with the flag pending, which marks a '%' whose code letter is still to come.
 */
#include "foundation/TimeOfDay.h"

TimeOfDay::TimeOfDay(uint8_t hours, uint8_t minutes, uint8_t seconds, uint16_t ms)
    : milliseconds(hours * 3600000u + minutes * 60000u + seconds * 1000u + ms) {}

String TimeOfDay::format(const String& pattern) const {
    const unsigned hours = milliseconds / 3600000u;
    const unsigned minutes = (milliseconds / 60000u) % 60u;
    const unsigned seconds = (milliseconds / 1000u) % 60u;
    const unsigned millis = milliseconds % 1000u;

    String result;
    bool pending = false;
    for (uint32_t i = 0; i < pattern.length; ++i) {
        char c = pattern.data[i];
        // A repeated '%' leaves pending set, so "%%H" gives the hours, and a '%' ending the
        // pattern adds nothing.
        if (c == '%') {
            pending = true;
            continue;
        }
        if (!pending) {
            result += c;
            continue;
        }
        pending = false;
        switch (c) {
        // Hours 0 and 12 both give "00", and 13 gives "01".
        case 'G': result += String::format("%.2d", (int)(hours % 12u)); break;
        case 'H': result += String::format("%.2d", (int)hours); break;
        case 'M': result += String::format("%.2d", (int)minutes); break;
        case 'S': result += String::format("%.2d", (int)seconds); break;
        case 'T': result += String::format("%.3d", (int)millis); break;
        case 'g': result += String::format("%d", (int)(hours % 12u)); break;
        case 'h': result += String::format("%d", (int)hours); break;
        case 'm': result += String::format("%d", (int)minutes); break;
        case 's': result += String::format("%d", (int)seconds); break;
        case 't': result += String::format("%d", (int)millis); break;
        default: break;
        }
    }
    return result;
}
