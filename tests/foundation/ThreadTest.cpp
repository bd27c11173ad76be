#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "foundation/Thread.h"

namespace {

// Counts its starts and loops until asked to stop (or returns at once).
class Worker : public Thread {
public:
    explicit Worker(bool loop) : loop(loop) {}
    ~Worker() override { stop(); }

    int run() override {
        ++starts;
        while (loop && !stopRequested) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        sawStopAtEnd = stopRequested.load();
        finished = true;
        return 7;
    }

    bool loop;
    std::atomic<int> starts{0};
    std::atomic<bool> finished{false};
    std::atomic<bool> sawStopAtEnd{false};
};

void waitFor(const std::atomic<bool>& flag) {
    for (int i = 0; i < 5000 && !flag; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

TEST(Thread, NeverStartedThreadWaitsForNothing) {
    Thread plain;
    EXPECT_EQ(plain.handle, nullptr);
    plain.stop();  // no thread: returns at once
    EXPECT_TRUE(plain.stopRequested);
}

TEST(Thread, StopEndsALoopingBody) {
    Worker w(true);
    w.start();
    w.start();  // a second start creates no second thread
    EXPECT_NE(w.handle, nullptr);
    w.stop();
    EXPECT_TRUE(w.finished);
    EXPECT_TRUE(w.sawStopAtEnd);
    EXPECT_EQ(w.starts, 1);
    EXPECT_EQ(w.handle, nullptr);
}

TEST(Thread, BodyThatReturnedKeepsTheHandleUntilStopped) {
    Worker w(false);
    w.start();
    waitFor(w.finished);
    ASSERT_TRUE(w.finished);
    EXPECT_NE(w.handle, nullptr);
    w.start();  // still held: does nothing
    w.stop();   // already ended: returns at once
    EXPECT_EQ(w.starts, 1);
    EXPECT_EQ(w.handle, nullptr);

    // Started again after a stop, the body sees the flag from its first turn.
    w.loop = true;
    w.start();
    w.stop();
    EXPECT_EQ(w.starts, 2);
    EXPECT_TRUE(w.sawStopAtEnd);
}

std::atomic<bool> pollerStarted{false}, pollerEnded{false};

// Uses no members of its own, so the base destructor may stop it.
class Poller : public Thread {
public:
    int run() override {
        pollerStarted = true;
        while (!stopRequested) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        pollerEnded = true;
        return 0;
    }
};

TEST(Thread, DestructorStopsTheBody) {
    Thread* t = new Poller;
    t->start();
    waitFor(pollerStarted);
    delete t;
    EXPECT_TRUE(pollerEnded);
}

}  // namespace
