/*
 * Checks the seconds clock, the millisecond sleep and the time-of-day value. A clock test either
 * puts a chosen millisecond count in place of the real clock, through a guard object that removes
 * it again, or measures the real clock across a short sleep. The time-of-day tests need no clock:
 * they build values from fields and check formatting, wrapping 32-bit arithmetic and the field
 * getters.
 */
#include <gtest/gtest.h>

#include "foundation/Clock.h"
#include "foundation/TimeOfDay.h"
#include "platform/sys/Clock.h"

namespace {

// Holds the test time for one scope. The destructor clears it, so a later test such as
// RealClockRises reads the real clock again.
struct TestClock {
    explicit TestClock(uint32_t ms) { sys::setTestTime(ms); }
    ~TestClock() { sys::clearTestTime(); }
};

} // namespace

TEST(Clock, SecondsFromTheMillisecondCount) {
    TestClock clock(4294967295u);
    EXPECT_DOUBLE_EQ(getTime(), 4294967.295); // converted without sign
    sys::advanceTestTime(1);
    EXPECT_DOUBLE_EQ(getTime(), 0.0); // wraps with the 32-bit count
    sleepMs(20); // the test clock moves instead of the thread sleeping
    EXPECT_DOUBLE_EQ(getTime(), 0.02);
}

TEST(Clock, RealClockRises) {
    double before = getTime();
    sleepMs(5);
    double after = getTime();
    // Checks a lower bound alone, since a sleep may last longer than asked.
    EXPECT_GE(after - before, 0.004);
}

TEST(TimeOfDay, Format) {
    struct Case { TimeOfDay time; const char* pattern; const char* expected; };
    // Capital letters pad with zeros and small ones do not. %G runs from 0 to 11, so 12:30 gives
    // 00. Unknown letters and a lone % at the end vanish, and in %%H the second % still starts a
    // field.
    const Case cases[] = {
        {TimeOfDay(9, 5, 3, 7), "%H:%M:%S.%T", "09:05:03.007"},
        {TimeOfDay(9, 5, 3, 7), "%h:%m:%s.%t", "9:5:3.7"},
        {TimeOfDay(12, 30, 0, 0), "%G:%M", "00:30"},
        {TimeOfDay(13, 30, 0, 0), "%G:%M", "01:30"},
        {TimeOfDay(13, 30, 0, 0), "%g", "1"},
        {TimeOfDay(9, 0, 0, 0), "100%", "100"},
        {TimeOfDay(9, 0, 0, 0), "a%xb%D", "ab"},
        {TimeOfDay(9, 0, 0, 0), "%%H", "09"},
        {TimeOfDay(9, 0, 0, 0), "", ""},
        {TimeOfDay(23, 0, 0, 0) + TimeOfDay(2, 0, 0, 0), "%H", "25"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.time.format(c.pattern), c.expected) << c.pattern;
}

TEST(TimeOfDay, ArithmeticAndFields) {
    TimeOfDay late = TimeOfDay(23, 0, 0, 0) + TimeOfDay(2, 0, 0, 0);
    EXPECT_EQ(late.milliseconds, 90000000u);
    EXPECT_EQ(late.getHours(), 25);

    // One hour minus two is -3600000 ms, which wraps to 4291367296. The comparison is unsigned, so
    // this ranks after 23:59:59.999.
    TimeOfDay wrapped = TimeOfDay(1, 0, 0, 0) - TimeOfDay(2, 0, 0, 0);
    EXPECT_EQ(wrapped.milliseconds, 4294967296u - 3600000u);
    EXPECT_TRUE(TimeOfDay(23, 59, 59, 999) < wrapped);
    EXPECT_FALSE(wrapped < TimeOfDay(23, 59, 59, 999));

    EXPECT_EQ(TimeOfDay(0, 0, 0, 65535).milliseconds, 65535u);
    TimeOfDay ninety(0, 90, 0, 0);
    EXPECT_EQ(ninety.milliseconds, 5400000u);
    EXPECT_EQ(ninety.getHours(), 1);
    EXPECT_EQ(ninety.getMinutes(), 30);

    TimeOfDay t(1, 2, 3, 4);
    EXPECT_EQ(t.getSeconds(), 3);
    EXPECT_EQ(t.getMilliseconds(), 4u);
    t += TimeOfDay(0, 0, 57, 0);
    EXPECT_EQ(t.format("%H:%M:%S"), "01:03:00");
    t -= TimeOfDay(0, 3, 0, 0);
    EXPECT_TRUE(t == TimeOfDay(1, 0, 0, 4));
    EXPECT_TRUE(t != TimeOfDay(1, 0, 0, 5));
}
