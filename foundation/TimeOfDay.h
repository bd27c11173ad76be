#pragma once
// A time of day in milliseconds since midnight. Not wrapped at midnight;
// arithmetic wraps modulo 2^32.
#include <cstdint>

#include "foundation/String.h"

class TimeOfDay {
public:
    uint32_t milliseconds = 0;

    TimeOfDay() = default;
    TimeOfDay(uint8_t hours, uint8_t minutes, uint8_t seconds, uint16_t milliseconds);
    TimeOfDay(const TimeOfDay& other) = default;
    TimeOfDay& operator=(const TimeOfDay& other) = default;

    uint8_t getHours() const { return (uint8_t)(milliseconds / 3600000u); }
    uint8_t getMinutes() const { return (uint8_t)((milliseconds / 60000u) % 60u); }
    uint8_t getSeconds() const { return (uint8_t)((milliseconds / 1000u) % 60u); }
    unsigned getMilliseconds() const { return milliseconds % 1000u; }

    TimeOfDay& operator+=(const TimeOfDay& other) { milliseconds += other.milliseconds; return *this; }
    TimeOfDay& operator-=(const TimeOfDay& other) { milliseconds -= other.milliseconds; return *this; }
    TimeOfDay operator+(const TimeOfDay& other) const { TimeOfDay t(*this); return t += other; }
    TimeOfDay operator-(const TimeOfDay& other) const { TimeOfDay t(*this); return t -= other; }

    bool operator==(const TimeOfDay& other) const { return milliseconds == other.milliseconds; }
    bool operator!=(const TimeOfDay& other) const { return milliseconds != other.milliseconds; }
    bool operator<(const TimeOfDay& other) const { return milliseconds < other.milliseconds; }
    bool operator>(const TimeOfDay& other) const { return milliseconds > other.milliseconds; }

    // Replaces %H %M %S %T (two or three digits), %h %m %s %t (no padding),
    // %G %g (hours modulo 12) in pattern; other codes vanish with their '%'.
    String format(const String& pattern) const;
};
