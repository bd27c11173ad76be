/*
 * Does calendar arithmetic on small integer fields, where a Date serves both as a point in time
 * and as an amount of days, months and years. Adding and subtracting settle the days first, then
 * the months, then the years, carrying or borrowing between them. The narrowing casts keep each
 * step at the field's width.
 */
#include "foundation/Date.h"

#include <string>

bool Date::isLeapYear(int16_t year) {
    if (year % 400 == 0) return true;
    if (year % 100 == 0) return false;
    return year % 4 == 0;
}

uint8_t Date::daysInMonth(uint8_t month, int16_t year) {
    switch (month) {
    case 0: case 1: case 3: case 5: case 7: case 8: case 10: case 12: return 31;
    case 4: case 6: case 9: case 11: return 30;
    case 2: return isLeapYear(year) ? 29 : 28;
    default: return 0;
    }
}

Date& Date::operator+=(const Date& amount) {
    day = (uint8_t)(day + amount.day);
    // A month above 12 has 0 days and steps on; the 8-bit month wraps to 0
    // (31 days) and 1, so the loop always ends.
    while (day > daysInMonth(month, year)) {
        day = (uint8_t)(day - daysInMonth(month, year));
        if (month == 12) {
            month = 1;
            year = (int16_t)(year + 1);
        } else {
            month = (uint8_t)(month + 1);
        }
    }
    month = (uint8_t)(month + amount.month);
    // Subtracts 12 per year carried: November plus 3 months is 14, so February of the next year.
    while (month > 12) {
        month = (uint8_t)(month - 12);
        year = (int16_t)(year + 1);
    }
    year = (int16_t)(year + amount.year);
    return *this;
}

Date& Date::operator-=(const Date& amount) {
    // Read as signed so that a shortfall shows as zero or less: day 3 minus 10 is -7.
    int8_t d = (int8_t)(uint8_t)(day - amount.day);
    while (d <= 0) {
        // Before month 1 comes December; months out of range have no days
        // and step down (wrapping at 8 bits) until they reach 12.
        if (month == 1) {
            month = 12;
            year = (int16_t)(year - 1);
        } else {
            month = (uint8_t)(month - 1);
        }
        // Adds the length of the month just entered: from 3 March 2023, -7 + 28 gives 21 February.
        d = (int8_t)(d + daysInMonth(month, year));
    }
    day = (uint8_t)d;
    int8_t m = (int8_t)(uint8_t)(month - amount.month);
    // Zero borrows as well, because months run from 1: January minus one month is 0, which becomes
    // December of the year before.
    while (m <= 0) {
        m = (int8_t)(m + 12);
        year = (int16_t)(year - 1);
    }
    month = (uint8_t)m;
    year = (int16_t)(year - amount.year);
    return *this;
}

Date Date::difference(const Date& later, const Date& earlier) {
    int16_t years = (int16_t)(later.year - earlier.year);
    int8_t months = (int8_t)(uint8_t)(later.month - earlier.month);
    int8_t days = (int8_t)(uint8_t)(later.day - earlier.day);
    if (days < 0) {
        days = (int8_t)(days + daysInMonth(later.month, later.year));
        months = (int8_t)(months - 1);
    }
    // Must follow the day borrow, which can itself push months to -1. From November 2023 to
    // February 2024, 2 - 11 = -9 becomes 3 months and the year count drops from 1 to 0.
    if (months < 0) {
        months = (int8_t)(months + 12);
        years = (int16_t)(years - 1);
    }
    return Date((uint8_t)days, (uint8_t)months, years);
}

bool Date::operator<(const Date& o) const {
    if (year != o.year) return year < o.year;
    if (month != o.month) return month < o.month;
    return day < o.day;
}

bool Date::operator>(const Date& o) const { return o < *this; }

// Replaces a letter after '%' and copies other text: "%D.%N.%Y" for 5 March 2024 gives
// "05.03.2024". Capital D and N pad to two digits, small d and n do not.
String Date::format(const String& pattern) const {
    std::string out;
    bool pending = false;
    for (uint32_t i = 0; i < pattern.length; ++i) {
        char c = pattern.data[i];
        if (c == '%') {
            // The mark stays set until a letter other than '%' follows, so "%%D" prints the same
            // as "%D" and a '%' at the end prints nothing.
            pending = true;
            continue;
        }
        if (!pending) {
            out += c;
            continue;
        }
        pending = false;
        switch (c) {
        case 'D': out += String::format("%.2d", (int)day).data; break;
        case 'N': out += String::format("%.2d", (int)month).data; break;
        case 'Y': out += String::format("%d", (int)year).data; break;
        case 'd': out += String::format("%d", (int)day).data; break;
        case 'n': out += String::format("%d", (int)month).data; break;
        case 'y': out += String::format("%.2d", (int)year % 100).data; break;
        // An unknown letter is dropped together with its '%'.
        default: break;
        }
    }
    return String(out.c_str());
}
