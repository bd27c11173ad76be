#pragma once
// Base of worker threads. A subclass puts its body in run(); stopping is
// cooperative: stop() raises stopRequested, which the body polls, and waits
// until the body has returned.
#include <atomic>

namespace sys {
struct ThreadHandle;
}

class Thread {
public:
    std::atomic<bool> stopRequested{false};
    sys::ThreadHandle* handle = nullptr;

    Thread() = default;
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;
    // Stops a running body first. A subclass whose body uses its own members
    // calls stop() in its own destructor.
    virtual ~Thread();

    // Starts the body on a new thread unless a thread is held already (also
    // one whose body has returned by itself).
    void start();
    // Raises the flag and waits without time-out; never call from the body.
    void stop();

    // The body; its result is the thread's exit code.
    virtual int run() { return 0; }

private:
    static int threadEntry(void* self);
};
