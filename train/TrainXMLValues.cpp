/*
 * Turns the texts of an XML tree into numbers, vectors, flags and hash keys, and prints messages
 * about them. The attr functions fetch an attribute and pass its text to the matching conversion,
 * and all number parsing uses one fixed locale. Bad text raises no error, so a reader that must
 * tell missing from 0 has to test the attribute itself. ReportSource objects form a stack for each
 * thread, linked through their previous pointers, and report names the file at its top.
 */
#include "train/TrainXMLValues.h"

#include <cerrno>
#include <clocale>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale.h>

#include "foundation/FileKey.h"
#include "foundation/XMLNode.h"
#include "train/TrainXML.h"

namespace TrainXMLValues {

namespace {

// Created on first use and kept for the whole run. Without it, a process locale with a decimal
// comma would make "1.5" read as 1.
locale_t classicLocale() {
    static locale_t locale = ::newlocale(LC_ALL_MASK, "C", (locale_t)0);
    return locale;
}

bool isElement(const XMLNode* node, const char* localName) {
    return node->type == XMLNODE_ELEMENT && node->localName == localName;
}

// A child is tested before its own descendants, and the starting node itself is never a match.
const XMLNode* searchFirst(const XMLNode& node, const char* localName) {
    for (const XMLNode* child : node.children) {
        if (isElement(child, localName)) return child;
        if (const XMLNode* found = searchFirst(*child, localName)) return found;
    }
    return nullptr;
}

void searchAll(const XMLNode& node, const char* localName, std::vector<const XMLNode*>& out) {
    for (const XMLNode* child : node.children) {
        if (isElement(child, localName)) out.push_back(child);
        searchAll(*child, localName, out);
    }
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

const XMLNode* findFirst(const XMLNode& node, const char* localName) { return searchFirst(node, localName); }

std::vector<const XMLNode*> findAll(const XMLNode& node, const char* localName) {
    std::vector<const XMLNode*> out;
    searchAll(node, localName, out);
    return out;
}

std::vector<const XMLNode*> childElements(const XMLNode& node) {
    std::vector<const XMLNode*> out;
    for (const XMLNode* child : node.children)
        if (child->type == XMLNODE_ELEMENT) out.push_back(child);
    return out;
}

const XMLNode* rootElement(const XMLNode& document) {
    for (const XMLNode* child : document.children)
        if (child->type == XMLNODE_ELEMENT) return child;
    return nullptr;
}

String text(const XMLNode& element, bool trim) {
    if (!trim) return element.text;
    const char* begin = element.text.data;
    const char* end = begin + element.text.length;
    while (begin < end && isBlank(*begin)) ++begin;
    while (end > begin && isBlank(end[-1])) --end;
    // Text made only of blanks ends with begin equal to end and gives an empty string.
    return String(begin, (uint32_t)(end - begin));
}

float toFloat(const String& text) { return (float)::strtod_l(text.data, nullptr, classicLocale()); }

float toAngle(const String& text) { return toFloat(text) / 180.0f * 3.1415927f; }

Vector3D toAngles(const Vector3D& d) {
    return Vector3D(d.x / 180.0f * 3.1415927f, d.y / 180.0f * 3.1415927f, d.z / 180.0f * 3.1415927f);
}

// Needed because unsigned long long is wider than 32 bits, so the narrower limit has to be applied
// by hand.
uint32_t toUInt(const String& text) {
    errno = 0;
    unsigned long long value = ::strtoull_l(text.data, nullptr, 10, classicLocale());
    // A 32-bit strtoul: beyond its range (either sign) it gives ULONG_MAX.
    if (errno == ERANGE) return 0xFFFFFFFFu;
    // Skips the same white space as strtoull does, to reach the sign it saw.
    const char* p = text.data;
    while (isBlank(*p) || *p == '\f' || *p == '\v') ++p;
    // strtoull accepts a minus and negates in 64 bits, so the range test needs the magnitude. "-1"
    // gives magnitude 1 and returns 0xFFFFFFFF by wrapping; "4294967296" is too large and
    // saturates to the same value.
    bool negative = *p == '-';
    unsigned long long magnitude = negative ? (unsigned long long)(-(long long)value) : value;
    if (magnitude > 0xFFFFFFFFull) return 0xFFFFFFFFu;
    return (uint32_t)value;
}

int32_t toInt(const String& text) {
    // strtoll saturates at the 64-bit limits, so the two tests below also catch numbers too long
    // for it.
    long long value = ::strtoll_l(text.data, nullptr, 10, classicLocale());
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return (int32_t)value;
}

uint32_t toHex(const String& text) {
    unsigned long long value = ::strtoull_l(text.data, nullptr, 16, classicLocale());
    return value > 0xFFFFFFFFull ? 0xFFFFFFFFu : (uint32_t)value;
}

uint8_t toFlag(const String& text) { return text == "true" ? 1 : 0; }

float attrFloat(const XMLNode& e, const char* name) { return toFloat(e.getAttribute(name)); }
float attrAngle(const XMLNode& e, const char* name) { return toAngle(e.getAttribute(name)); }
uint32_t attrUInt(const XMLNode& e, const char* name) { return toUInt(e.getAttribute(name)); }
int32_t attrInt(const XMLNode& e, const char* name) { return toInt(e.getAttribute(name)); }
uint8_t attrFlag(const XMLNode& e, const char* name) { return toFlag(e.getAttribute(name)); }

Vector3D attrVector(const XMLNode& e, const char* x, const char* y, const char* z) {
    return Vector3D(attrFloat(e, x), attrFloat(e, y), attrFloat(e, z));
}

namespace {
// One per thread, so files read in parallel do not label each other's messages.
thread_local const String* reportSource = nullptr;
}

// Points to the member, not the argument, so the pointer stays valid as long as the object does.
// Objects must end in reverse order of creation and on the same thread, as scoped locals do.
ReportSource::ReportSource(const String& name_) : name(name_), previous(reportSource) { reportSource = &name; }

ReportSource::~ReportSource() { reportSource = previous; }

void report(const char* format, ...) {
    // Longer messages are cut at 1023 characters.
    char line[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    size_t length = std::strlen(line);
    // The newline is taken off and printed again after the source name, so "bad id\n" from a.xml
    // comes out as "bad id (a.xml)" on one line.
    const bool newline = length && line[length - 1] == '\n';
    if (newline) line[--length] = 0;
    if (reportSource && !reportSource->empty()) std::printf("%s (%s)%s", line, reportSource->c_str(), newline ? "\n" : "");
    else std::printf("%s%s", line, newline ? "\n" : "");
    // Flushed at once, so the line is not lost in a buffer if the program stops abruptly.
    std::fflush(stdout);
}

}  // namespace TrainXMLValues

// Splits at the first slash and leaves that slash on the file part: "pack/dir/a" becomes "pack"
// and "/dir/a". Text without a slash names no file and gives 0.
FileKey parsePackFileText(const String& text) {
    const char* slash = std::strchr(text.data, '/');
    if (!slash) return 0;
    return hashPackFile(String(text.data, (uint32_t)(slash - text.data)), String(slash));
}

// FNV-1a over the bytes of the name; empty text returns the start value, not 0.
uint32_t hashTypeName(const String& text) {
    uint32_t hash = 0x811C9DC5u;
    for (uint32_t i = 0; i < text.length; ++i) {
        // The byte is sign-extended, so 0xE9 enters as 0xFFFFFFE9. Dropping the signed cast would
        // change the hash of every name with non-ASCII characters.
        hash ^= (uint32_t)(int32_t)(signed char)text.data[i];
        hash *= 0x01000193u;
    }
    return hash;
}
