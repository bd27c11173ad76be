/*
 * Checks the calendar rules of a date made of day, month and year. Sums and differences run from a
 * table in which the second date is an amount of days, months and years. Results are compared as
 * text through show, so a failure prints both dates in readable form. The other tests cover odd
 * months, the span between two dates, ordering and format patterns.
 */
#include <gtest/gtest.h>

#include "foundation/Date.h"

namespace {

std::string show(const Date& d) {
    return std::to_string(d.day) + "." + std::to_string(d.month) + "." + std::to_string(d.year);
}

TEST(Date, LeapYearsAndMonthLengths) {
    EXPECT_FALSE(Date::isLeapYear(1900));
    EXPECT_TRUE(Date::isLeapYear(2000));
    EXPECT_TRUE(Date::isLeapYear(2024));
    EXPECT_FALSE(Date::isLeapYear(2023));
    // Indexed by month number, with one value outside the year at each end: month 0 has 31 days
    // and month 13 has none.
    const int lengths2023[] = {31, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31, 0};
    for (int m = 0; m <= 13; ++m) EXPECT_EQ(Date::daysInMonth((uint8_t)m, 2023), lengths2023[m]) << m;
    EXPECT_EQ(Date::daysInMonth(2, 2024), 29);
}

// amount is a count and not a calendar date, so its fields may be zero or exceed a month or a
// year.
struct ArithmeticCase {
    Date start;
    Date amount;
    bool add;
    Date result;
};

TEST(Date, AddingAndSubtracting) {
    // Surplus days carry over month by month: 1 January 2024 plus 60 gives 61, less 31 is 30, less
    // February's 29 is 1 March.
    const ArithmeticCase cases[] = {
        {{30, 1, 2023}, {5, 0, 0}, true, {4, 2, 2023}},
        {{15, 12, 2023}, {20, 0, 0}, true, {4, 1, 2024}},
        {{1, 1, 2024}, {60, 0, 0}, true, {1, 3, 2024}},
        {{28, 2, 2023}, {1, 0, 0}, true, {1, 3, 2023}},
        {{28, 2, 2024}, {1, 0, 0}, true, {29, 2, 2024}},
        {{10, 11, 2023}, {0, 3, 1}, true, {10, 2, 2025}},
        {{31, 1, 2024}, {0, 1, 0}, true, {31, 2, 2024}},  // the day is not checked again
        {{31, 3, 2024}, {0, 1, 0}, false, {31, 2, 2024}},
        {{5, 3, 2024}, {10, 0, 0}, false, {24, 2, 2024}},
        {{5, 1, 2024}, {5, 0, 0}, false, {31, 12, 2023}},
        {{15, 3, 2024}, {0, 15, 0}, false, {15, 12, 2022}},
    };
    for (const ArithmeticCase& c : cases) {
        Date got = c.add ? c.start + c.amount : c.start - c.amount;
        EXPECT_EQ(show(got), show(c.result)) << show(c.start) << (c.add ? " + " : " - ") << show(c.amount);
    }
}

TEST(Date, OutOfRangeMonthsStillEnd) {
    // Months without days step on (wrapping at 8 bits) instead of looping forever.
    Date a = Date(40, 13, 2020) + Date(0, 0, 0);
    EXPECT_LE(a.day, 31);
    Date b = Date(1, 0, 2020) - Date(5, 0, 0);
    // 1 - 5 = -4, and December's 31 days make that 27. The year stays 2020.
    EXPECT_EQ(show(b), "27.12.2020");
}

TEST(Date, Difference) {
    EXPECT_EQ(show(Date::difference({5, 3, 2024}, {20, 2, 2024})), "16.0.0");  // March's 31 days borrowed
    EXPECT_EQ(show(Date::difference({1, 1, 2024}, {31, 12, 2023})), "1.0.0");
    // With the earlier date first, just the year turns negative: 20 - 5 = 15 days, and 2 - 3
    // borrows a year to give 11 months.
    EXPECT_EQ(show(Date::difference({20, 2, 2024}, {5, 3, 2024})), "15.11.-1");
}

TEST(Date, Comparison) {
    EXPECT_TRUE(Date(1, 1, 2024) > Date(31, 12, 2023));
    EXPECT_TRUE(Date(1, 2, 2024) > Date(31, 1, 2024));
    EXPECT_TRUE(Date(1, 1, -5) < Date(1, 1, 3));  // the year compares signed
    EXPECT_FALSE(Date(2, 2, 2) < Date(2, 2, 2));
    EXPECT_TRUE(Date(2, 2, 2) == Date(2, 2, 2));
    EXPECT_TRUE(Date(2, 2, 2) != Date(3, 2, 2));
}

TEST(Date, Format) {
    // %y keeps the last two digits and the sign. Unknown fields vanish, and the second % of %%Y
    // starts a field.
    const struct {
        Date date;
        const char* pattern;
        const char* out;
    } cases[] = {
        {{14, 7, 2024}, "%D.%N.%Y", "14.07.2024"}, {{14, 7, 2024}, "%d/%n/%y", "14/7/24"},
        {{1, 1, 2005}, "%y", "05"},                {{1, 1, -2005}, "%y", "-05"},
        {{1, 1, 2005}, "100% %x%%Y", "1002005"},  {{1, 1, 2005}, "", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(std::string(c.date.format(c.pattern).c_str()), c.out) << c.pattern;
}

}  // namespace
