#pragma once
// A day of the Gregorian calendar; also an amount of days, months and years
// when added to or subtracted from another date. Nothing is checked: day and
// month arithmetic wraps at 8 bits, year arithmetic at 16 bits.
#include <cstdint>

#include "foundation/String.h"

class Date {
public:
    uint8_t day = 0;
    uint8_t month = 0;
    int16_t year = 0;

    Date() = default;
    Date(uint8_t day, uint8_t month, int16_t year) : day(day), month(month), year(year) {}

    static bool isLeapYear(int16_t year);
    // 0 for months above 12; month 0 counts 31.
    static uint8_t daysInMonth(uint8_t month, int16_t year);
    // Elapsed years, months and days from earlier to later.
    static Date difference(const Date& later, const Date& earlier);

    Date& operator+=(const Date& amount);
    Date& operator-=(const Date& amount);
    Date operator+(const Date& amount) const { Date d(*this); return d += amount; }
    Date operator-(const Date& amount) const { Date d(*this); return d -= amount; }

    bool operator==(const Date& o) const { return day == o.day && month == o.month && year == o.year; }
    bool operator!=(const Date& o) const { return !(*this == o); }
    bool operator<(const Date& o) const;
    bool operator>(const Date& o) const;

    // Replaces %D %N (two digits), %d %n, %Y and %y (year mod 100, two digits);
    // other codes vanish with their '%'.
    String format(const String& pattern) const;
};
