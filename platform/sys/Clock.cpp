/*
 * Supplies millisecond time and sleep from the system's monotonic clock, or from an atomic counter
 * while the test clock is on.
 */
#include "platform/sys/Clock.h"

#include <atomic>
#include <cerrno>
#include <ctime>

namespace sys {

namespace {
std::atomic<bool> testClock{false};
std::atomic<uint32_t> testNow{0};
} // namespace

uint32_t milliseconds() {
    if (testClock.load()) return testNow.load();
    timespec now;
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return (uint32_t)((uint64_t)now.tv_sec * 1000u + (uint64_t)now.tv_nsec / 1000000u);
}

void sleepMilliseconds(int ms) {
    if (ms < 0) ms = 0;
    if (testClock.load()) {
        testNow.fetch_add((uint32_t)ms);
        return;
    }
    timespec wait{ms / 1000, (long)(ms % 1000) * 1000000L};
    // nanosleep writes the time left back into wait, so signals do not restart the full sleep.
    while (::nanosleep(&wait, &wait) != 0 && errno == EINTR) {
    }
}

void setTestTime(uint32_t ms) {
    // Stored before the switch, so nobody sees the test clock turned on with an old time.
    testNow.store(ms);
    testClock.store(true);
}

void advanceTestTime(uint32_t ms) { testNow.fetch_add(ms); }

void clearTestTime() { testClock.store(false); }

} // namespace sys
