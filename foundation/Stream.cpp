/*
 * Builds the text helpers of byte streams on the virtual read, write and eof. readLine gathers
 * bytes up to a terminator by a route chosen for the stream's class, then trims once at the end.
 * printf formats into a String and passes it to writeString. All three check the mode bits first
 * and throw before any byte moves.
 */
#include "foundation/Stream.h"
#include "foundation/FileStream.h"

#include <cstdarg>
#include <cstdio>
#include <string>
#include <typeinfo>

#include "foundation/DataStream.h"

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

} // namespace

String Stream::readLine(int lineMode, bool trim) {
    if (!(mode & 1)) throw StreamError{514};
    if (lineMode < 1 || lineMode > 3) throw StreamError{513};

    // Bytes are gathered first and the String is built once.
    std::string text;
    // typeid matches the exact class, so a class derived from DataStream or FileStream takes the
    // general loop with its own read and eof.
    if (typeid(*this) == typeid(DataStream)) {
        // Memory: the line is found in the buffer instead of byte by byte.
        DataStream& memory = static_cast<DataStream&>(*this);
        if (!memory.eof()) {
            const char* start = (const char*)memory.buffer + memory.position;
            size_t left = (size_t)(memory.size_ - memory.position);
            const void* stop = std::memchr(start, lineMode == 3 ? 0 : lineMode == 1 ? '\n' : '\r', left);
            // The terminator is counted, so position lands after it: for "ab\ncd" in mode 1 taken
            // is 3 and the next line starts at 'c'.
            size_t taken = stop ? (size_t)((const char*)stop - start) + 1 : left;
            // The zero ending a mode-3 line is consumed but not kept.
            text.assign(start, lineMode == 3 && stop ? taken - 1 : taken);
            memory.position += (int32_t)taken;
        }
    } else if (typeid(*this) == typeid(FileStream)) {
        static_cast<FileStream&>(*this).scanLine(text, lineMode);
    } else {
        while (!eof()) {
            char c = 0;
            if (read(&c, 1, 1) != 1) break; // nothing more to read, e.g. past the file's physical end
            if (lineMode == 3 && c == 0) break;
            text += c;
            if ((lineMode == 1 && c == '\n') || (lineMode == 2 && c == '\r')) break;
        }
    }

    // Modes 1 and 2 still hold their terminator here; only trim removes it, turning "ab\r\n" into
    // "ab".
    size_t begin = 0, end = text.size();
    if (trim) {
        while (begin < end && isBlank(text[begin])) ++begin;
        while (end > begin && isBlank(text[end - 1])) --end;
    }
    return String(text.data() + begin, (uint32_t)(end - begin));
}

// Line ends are numbered differently from readLine's modes: text ended with 3 (CR) is read back
// with mode 2, text ended with 4 (zero) with mode 3.
void Stream::writeString(const String& text, int lineEnd, int indent) {
    if (!(mode & 2)) throw StreamError{514};
    const char space = ' ';
    for (int i = 0; i < indent; ++i) write(&space, 1, 1);
    if (text.length) write(text.data, 1, text.length);
    const char lf = '\n', cr = '\r', zero = 0;
    switch (lineEnd) {
    case 1: write(&lf, 1, 1); break;
    case 2: write(&cr, 1, 1); write(&lf, 1, 1); break;
    case 3: write(&cr, 1, 1); break;
    case 4: write(&zero, 1, 1); break;
    default: break;
    }
}

void Stream::printf(const String& format, ...) {
    if (!(mode & 2)) throw StreamError{514};
    va_list args;
    va_start(args, format);
    va_list again;
    // The measuring pass uses up args, so the writing pass needs its own copy.
    va_copy(again, args);
    int needed = std::vsnprintf(nullptr, 0, format.data, args);
    va_end(args);
    String text;
    if (needed > 0) {
        text = String::repeat(' ', (unsigned)needed);
        std::vsnprintf(text.data, (size_t)needed + 1, format.data, again);
    }
    va_end(again);
    writeString(text, 0, 0);
}
