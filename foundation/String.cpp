#include "foundation/String.h"

#include <cstdarg>
#include <cstdio>

namespace {

char* allocateText(const char* text, uint32_t length) {
    char* buffer = new char[length + 1];
    if (length) std::memcpy(buffer, text, length);
    buffer[length] = 0;
    return buffer;
}

} // namespace

String::String() : data(new char[1]), length(0) { data[0] = 0; }

String::String(const char* text) {
    if (!text) text = "";
    length = (uint32_t)std::strlen(text);
    data = allocateText(text, length);
}

String::String(const String& other) : data(allocateText(other.data, other.length)), length(other.length) {}

String::String(String&& other) noexcept : data(other.data), length(other.length) {
    // The source stays a valid empty string.
    other.data = new char[1];
    other.data[0] = 0;
    other.length = 0;
}

String::~String() { delete[] data; }

String String::repeat(const char& character, const unsigned& count) {
    String result;
    delete[] result.data;
    result.data = new char[count + 1];
    std::memset(result.data, character, count);
    result.data[count] = 0;
    result.length = count;
    return result;
}

String String::format(const String& format, ...) {
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    int needed = std::vsnprintf(nullptr, 0, format.data, args);
    va_end(args);
    String result;
    if (needed > 0) {
        delete[] result.data;
        result.data = new char[(size_t)needed + 1];
        std::vsnprintf(result.data, (size_t)needed + 1, format.data, again);
        result.length = (uint32_t)needed;
    }
    va_end(again);
    return result;
}

String& String::operator=(const String& other) {
    if (this == &other) return *this;
    char* copy = allocateText(other.data, other.length);
    delete[] data;
    data = copy;
    length = other.length;
    return *this;
}

String& String::operator=(String&& other) noexcept {
    if (this != &other) {
        std::swap(data, other.data);
        std::swap(length, other.length);
    }
    return *this;
}

String& String::operator+=(const char* text) {
    // text may point into this string's own buffer: read it before freeing.
    if (!text) return *this;
    uint32_t added = (uint32_t)std::strlen(text);
    char* buffer = new char[length + added + 1];
    std::memcpy(buffer, data, length);
    std::memcpy(buffer + length, text, added);
    buffer[length + added] = 0;
    delete[] data;
    data = buffer;
    length += added;
    return *this;
}

String& String::operator+=(char character) {
    char* buffer = new char[length + 2];
    std::memcpy(buffer, data, length);
    buffer[length] = character;
    buffer[length + 1] = 0;
    delete[] data;
    data = buffer;
    length += 1;
    return *this;
}

String String::substr(unsigned position, unsigned count) const {
    if (position > length) return String("err");
    if (count > length - position) count = length - position;
    String result;
    delete[] result.data;
    result.data = allocateText(data + position, count);
    result.length = count;
    return result;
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
    if (pieceStart != length) pieces.push_back(substr(pieceStart, length - pieceStart));
    return pieces;
}

namespace {

// One allocation for the joined text.
String join(const char* left, uint32_t leftLength, const char* right) {
    if (!right) right = "";
    uint32_t rightLength = (uint32_t)std::strlen(right);
    String result;
    delete[] result.data;
    result.data = new char[leftLength + rightLength + 1];
    std::memcpy(result.data, left, leftLength);
    std::memcpy(result.data + leftLength, right, rightLength);
    result.data[leftLength + rightLength] = 0;
    result.length = leftLength + rightLength;
    return result;
}

} // namespace

String operator+(const String& left, const String& right) { return join(left.data, left.length, right.data); }

String operator+(const String& left, const char* right) { return join(left.data, left.length, right); }

String operator+(const char* left, const String& right) {
    if (!left) left = "";
    return join(left, (uint32_t)std::strlen(left), right.data);
}
