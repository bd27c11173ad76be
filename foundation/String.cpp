/*
 * Keeps text inline or on the heap and tells the two apart by one test: data equal to local means
 * inline. With a heap buffer the first bytes of local hold its capacity, so they are not text
 * then, and a move has to copy local as well. Strings built from text, repeat and join fill a
 * fresh object through prepare, while assignment and appendBytes manage a buffer that already
 * exists. The byte at data[length] is kept zero, which the strlen and strcmp calls rely on.
 */
#include "foundation/String.h"

#include <cstdarg>
#include <cstdio>

uint32_t String::capacity() const {
    if (data == local) return localCapacity;
    uint32_t c;
    std::memcpy(&c, local, sizeof c);
    return c;
}

// Leaves setting data and freeing an old heap buffer to the caller. Recording the capacity
// destroys any inline text.
char* String::allocate(uint32_t size) {
    char* buffer = new char[(size_t)size + 1];
    std::memcpy(local, &size, sizeof size);
    return buffer;
}

char* String::prepare(uint32_t size) {
    if (size > localCapacity) data = allocate(size);
    data[size] = 0;
    length = size;
    return data;
}

String::String(const char* text) : String() {
    if (!text) return;
    uint32_t size = (uint32_t)std::strlen(text);
    std::memcpy(prepare(size), text, size);
}

String::String(const char* text, uint32_t size) : String() {
    if (size) std::memcpy(prepare(size), text, size);
}

String::String(String&& other) noexcept : length(other.length) {
    std::memcpy(local, other.local, sizeof local);  // the text, or the heap buffer's capacity
    // An inline source keeps its text and length after this move; only a heap source is emptied.
    if (other.data == other.local) {
        data = local;
    } else {
        data = other.data;
        // The source stays a valid empty string.
        other.data = other.local;
        other.local[0] = 0;
        other.length = 0;
    }
}

String String::repeat(const char& character, const unsigned& count) {
    String result;
    std::memset(result.prepare(count), character, count);
    return result;
}

String String::format(const String& format, ...) {
    va_list args;
    va_start(args, format);
    // The first pass uses up args. A result of 20 bytes or more is cut to 19 by it and is
    // formatted again from this copy into a heap buffer.
    va_list again;
    va_copy(again, args);
    // Short results are written straight into the new string.
    String result;
    int needed = std::vsnprintf(result.local, sizeof result.local, format.data, args);
    va_end(args);
    if (needed > (int)localCapacity) {
        std::vsnprintf(result.prepare((uint32_t)needed), (size_t)needed + 1, format.data, again);
    } else if (needed > 0) {
        result.length = (uint32_t)needed;
    } else {
        result.local[0] = 0;
    }
    va_end(again);
    return result;
}

String& String::operator=(const String& other) {
    if (this == &other) return *this;
    // A heap buffer is reused when large enough, so capacity 40 takes 30 bytes without allocating,
    // but a text of 19 bytes or fewer frees it and goes back inline.
    if (other.length <= localCapacity) {
        if (data != local) delete[] data;
        data = local;
    } else if (data == local || capacity() < other.length) {
        if (data != local) delete[] data;
        data = allocate(other.length);
    }
    std::memcpy(data, other.data, other.length);
    data[other.length] = 0;
    length = other.length;
    return *this;
}

String& String::operator=(String&& other) noexcept {
    if (this == &other) return *this;
    if (data != local) delete[] data;
    length = other.length;
    std::memcpy(local, other.local, sizeof local);  // the text, or the heap buffer's capacity
    if (other.data == other.local) {
        data = local;
    } else {
        data = other.data;
        other.data = other.local;
    }
    other.local[0] = 0;
    other.length = 0;
    return *this;
}

// `bytes` may point into this string's own text: it is read before the old
// buffer goes.
void String::appendBytes(const char* bytes, uint32_t count) {
    uint32_t total = length + count;
    if (total <= capacity()) {
        std::memmove(data + length, bytes, count);
    } else {
        // Grow geometrically so appending byte by byte stays linear.
        uint64_t grown = (uint64_t)capacity() * 2;
        // Doubling 19 gives 38; when 50 bytes are appended to 10, the total of 60 is used instead.
        if (grown < total) grown = total;
        if (grown > 0xFFFFFFFEu) grown = 0xFFFFFFFEu;
        char* old = data;
        char* buffer = new char[(size_t)grown + 1];
        std::memcpy(buffer, old, length);
        std::memmove(buffer + length, bytes, count);
        if (old != local) delete[] old;
        uint32_t room = (uint32_t)grown;
        // Must follow both copies: when the old text is inline, this overwrites its first bytes,
        // and the appended bytes may lie there too.
        std::memcpy(local, &room, sizeof room);
        data = buffer;
    }
    data[total] = 0;
    length = total;
}

String& String::operator+=(const char* text) {
    if (text) appendBytes(text, (uint32_t)std::strlen(text));
    return *this;
}

String& String::operator+=(char character) {
    appendBytes(&character, 1);
    return *this;
}

String String::substr(unsigned position, unsigned count) const {
    // A position equal to length is valid and gives an empty string.
    if (position > length) return String("err");
    // Comparing with what is left avoids the overflow of position + count under the huge default
    // count. "hello" from 3 leaves 2 bytes, "lo".
    if (count > length - position) count = length - position;
    return String(data + position, count);
}

std::vector<String> String::split(const char& separator, unsigned start) const {
    std::vector<String> pieces;
    if (start > length) return pieces;
    unsigned pieceStart = start;
    for (unsigned p = start; p < length; ++p) {
        if (data[p] == separator) {
            pieces.push_back(substr(pieceStart, p - pieceStart));
            pieceStart = p + 1;
        }
    }
    // An empty last piece is dropped while inner ones are kept: "a,,b," gives "a", "" and "b", and
    // an empty text gives no pieces.
    if (pieceStart != length) pieces.push_back(substr(pieceStart, length - pieceStart));
    return pieces;
}

String String::join(const char* left, uint32_t leftLength, const char* right, uint32_t rightLength) {
    String result;
    char* out = result.prepare(leftLength + rightLength);
    std::memcpy(out, left, leftLength);
    std::memcpy(out + leftLength, right, rightLength);
    return result;
}

// The left side counts with its full length, the right side only up to its first zero byte.
String operator+(const String& left, const String& right) {
    return String::join(left.data, left.length, right.data, (uint32_t)std::strlen(right.data));
}

String operator+(const String& left, const char* right) {
    if (!right) right = "";
    return String::join(left.data, left.length, right, (uint32_t)std::strlen(right));
}

String operator+(const char* left, const String& right) {
    if (!left) left = "";
    return String::join(left, (uint32_t)std::strlen(left), right.data, (uint32_t)std::strlen(right.data));
}
