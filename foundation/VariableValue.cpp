/*
 * Holds one value of a kind chosen at run time and converts or compares it by switching on type.
 * Numbers and bools live in payload, whose i and u are read as the same 32 bits, and strings live
 * in text. A setter leaves the field it does not use as it was, so type must be checked before
 * either is read. Integer conversions go through helpers that define a result for input out of
 * range. Numeric comparisons all rest on compareNumbers; strings and bools support only == and !=.
 */
#include "foundation/VariableValue.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// Float to integer conversions: truncation toward zero. Values outside the
// target range saturate at its limits and NaN gives 0, so no conversion is
// ever undefined.
int32_t floatToInt32(float f) {
    if (std::isnan(f)) return 0;
    // 2^31 is the first float too large for the cast. On the low side -2147483904 is the next
    // float below -2^31, so -2^31 itself still goes through the cast.
    if (f >= 2147483648.0f) return INT32_MAX;
    if (f <= -2147483904.0f) return INT32_MIN;
    return (int32_t)f;
}

// Values outside 32 bits wrap: -1.0f gives 4294967295 and 5000000000.0f gives 705032704.
uint32_t floatToUInt32(float f) {
    // Truncated to 64 bits; the low 32 bits are kept.
    if (std::isnan(f)) return 0;
    int64_t wide;
    if (f >= 9223372036854775808.0f) wide = INT64_MAX;
    else if (f < -9223372036854775808.0f) wide = INT64_MIN;
    else wide = (int64_t)f;
    return (uint32_t)(uint64_t)wide;
}

// Text to 32-bit integers as the standard parses do for a 32-bit long: a
// number beyond the range gives the limit value instead of wrapping.
int32_t textToInt32(const char* text) {
    // Text after the number is ignored and a text without a leading number gives 0: "12ab" is 12,
    // "ab" is 0. strtoll itself stops at the 64-bit limits, so the clamps also hold for longer
    // numbers.
    long long v = std::strtoll(text, nullptr, 10);
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return (int32_t)v;
}

// A negative text is negated in unsigned arithmetic ("-5" gives 2^32 - 5);
// a magnitude beyond 32 bits gives the maximum.
uint32_t textToUInt32(const char* text) {
    long long v = std::strtoll(text, nullptr, 10);
    if (v > (long long)UINT32_MAX || v < -(long long)UINT32_MAX) return UINT32_MAX;
    return (uint32_t)(uint64_t)v;
}

// UNORDERED arises from a NaN when the left operand is a float: only != is true then. INCOMPARABLE
// means an operand is not a number, and every comparison resting on it is false, != included.
enum Ordering { LESS, EQUAL, GREATER, UNORDERED, INCOMPARABLE };

// Two values of which neither is less count as EQUAL, so a NaN must be sorted out before the call.
template <typename T> Ordering order(T a, T b) { return a < b ? LESS : (b < a ? GREATER : EQUAL); }

// Compares a float with an exact integer value as real numbers.
Ordering orderFloat(float a, double b) {
    if (std::isnan(a)) return UNORDERED;
    // A double holds every 32-bit integer and every float exactly: 16777216.0f against the int
    // 16777217 is LESS, while in float both would be equal.
    return order<double>((double)a, b);
}

bool numeric(uint8_t t) { return t == VARIABLE_INT || t == VARIABLE_UINT || t == VARIABLE_FLOAT; }

// The ordering of two numeric values: the right operand taken in the left operand's kind.
Ordering compareNumbers(const VariableValue& a, const VariableValue& b) {
    if (!numeric(a.type) || !numeric(b.type)) return INCOMPARABLE;
    switch (a.type) {
    case VARIABLE_INT: {
        // The fraction of a right-hand float is cut: int 2 against 2.5f is EQUAL, but 2.5f against
        // int 2 is GREATER, so swapping operands can change the result. A uint is read by its
        // bits, 4294967295 as -1.
        int32_t right = b.type == VARIABLE_FLOAT ? floatToInt32(b.payload.f) : b.payload.i;
        return order(a.payload.i, right);
    }
    case VARIABLE_UINT: {
        // An int on the right is read by its bits, so -1 compares as 4294967295.
        uint32_t right = b.type == VARIABLE_FLOAT ? floatToUInt32(b.payload.f) : b.payload.u;
        return order(a.payload.u, right);
    }
    default:
        if (b.type == VARIABLE_INT) return orderFloat(a.payload.f, (double)b.payload.i);
        if (b.type == VARIABLE_UINT) return orderFloat(a.payload.f, (double)b.payload.u);
        if (std::isnan(b.payload.f)) return UNORDERED;
        return orderFloat(a.payload.f, (double)b.payload.f);
    }
}

}  // namespace

VariableValue::VariableValue() : type(VARIABLE_NONE) { payload.i = 0; }
VariableValue::VariableValue(int32_t value) : type(VARIABLE_INT) { payload.i = value; }
VariableValue::VariableValue(uint32_t value) : type(VARIABLE_UINT) { payload.u = value; }
VariableValue::VariableValue(float value) : type(VARIABLE_FLOAT) { payload.f = value; }
// Stored as exactly 0 or 1, which == and toString depend on.
VariableValue::VariableValue(bool value) : type(VARIABLE_BOOL) { payload.i = value ? 1 : 0; }
VariableValue::VariableValue(const String& value) : type(VARIABLE_STRING), text(value) { payload.i = 0; }

void VariableValue::setInt(int32_t value) { type = VARIABLE_INT; payload.i = value; }
void VariableValue::setUInt(uint32_t value) { type = VARIABLE_UINT; payload.u = value; }
void VariableValue::setFloat(float value) { type = VARIABLE_FLOAT; payload.f = value; }
void VariableValue::setBool(bool value) { type = VARIABLE_BOOL; payload.i = value ? 1 : 0; }
void VariableValue::setString(const String& value) { type = VARIABLE_STRING; text = value; }

int32_t VariableValue::toInt() const {
    switch (type) {
    case VARIABLE_INT: case VARIABLE_UINT: return payload.i;
    case VARIABLE_FLOAT: return floatToInt32(payload.f);
    case VARIABLE_BOOL: return payload.i != 0 ? 1 : 0;
    case VARIABLE_STRING: return textToInt32(text.data);
    default: return 0;
    }
}

uint32_t VariableValue::toUInt() const {
    switch (type) {
    case VARIABLE_INT: case VARIABLE_UINT: return payload.u;
    case VARIABLE_FLOAT: return floatToUInt32(payload.f);
    case VARIABLE_BOOL: return payload.i != 0 ? 1u : 0u;
    case VARIABLE_STRING: return textToUInt32(text.data);
    default: return 0;
    }
}

float VariableValue::toFloat() const {
    switch (type) {
    case VARIABLE_INT: return (float)payload.i;
    // Rounds where a float has too few digits: 16777217 becomes 16777216.
    case VARIABLE_UINT: return (float)payload.u;
    case VARIABLE_FLOAT: return payload.f;
    case VARIABLE_BOOL: return payload.i != 0 ? 1.0f : 0.0f;
    case VARIABLE_STRING: return (float)std::strtod(text.data, nullptr);
    default: return 0.0f;
    }
}

bool VariableValue::toBool() const {
    switch (type) {
    case VARIABLE_INT: case VARIABLE_UINT: case VARIABLE_BOOL: return payload.i != 0;
    case VARIABLE_FLOAT: return payload.f != 0.0f;  // NaN != 0 is true
    case VARIABLE_STRING: return !text.empty();
    default: return false;
    }
}

String VariableValue::toString() const {
    switch (type) {
    case VARIABLE_INT: return String::format("%i", payload.i);
    case VARIABLE_UINT: return String::format("%u", payload.u);
    case VARIABLE_FLOAT: return String::format("%f", (double)payload.f);
    case VARIABLE_BOOL: return payload.i == 1 ? "true" : "false";
    case VARIABLE_STRING: return text;
    default: return String();
    }
}

bool VariableValue::operator==(const VariableValue& other) const {
    if (type == VARIABLE_STRING || other.type == VARIABLE_STRING)
        return type == other.type && std::strcmp(text.data, other.text.data) == 0;
    if (type == VARIABLE_BOOL || other.type == VARIABLE_BOOL)
        return type == other.type && payload.i == other.payload.i;
    return compareNumbers(*this, other) == EQUAL;
}

bool VariableValue::operator!=(const VariableValue& other) const {
    // Mixed kinds are neither equal nor unequal: the string "1" against the int 1 gives false here
    // and in ==.
    if (type == VARIABLE_STRING || other.type == VARIABLE_STRING)
        return type == other.type && std::strcmp(text.data, other.text.data) != 0;
    if (type == VARIABLE_BOOL || other.type == VARIABLE_BOOL)
        return type == other.type && payload.i != other.payload.i;
    Ordering o = compareNumbers(*this, other);
    // INCOMPARABLE is not in the list, so two values of kind VARIABLE_NONE are neither == nor !=.
    return o == LESS || o == GREATER || o == UNORDERED;
}

bool VariableValue::operator<(const VariableValue& other) const { return compareNumbers(*this, other) == LESS; }
bool VariableValue::operator>(const VariableValue& other) const { return compareNumbers(*this, other) == GREATER; }
bool VariableValue::operator<=(const VariableValue& other) const {
    // Cannot be written as the negation of >, because UNORDERED and INCOMPARABLE must give false
    // here too.
    Ordering o = compareNumbers(*this, other);
    return o == LESS || o == EQUAL;
}
bool VariableValue::operator>=(const VariableValue& other) const {
    Ordering o = compareNumbers(*this, other);
    return o == GREATER || o == EQUAL;
}
