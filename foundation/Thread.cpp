/*
 * Runs a subclass body on one thread; stop() and the destructor raise the flag before joining,
 * then clear the handle so it is joined once.
 */
#include "foundation/Thread.h"

#include "platform/sys/Thread.h"

Thread::~Thread() {
    if (handle) {
        stopRequested = true;
        sys::joinThread(handle);
        handle = nullptr;
    }
}

int Thread::threadEntry(void* self) { return static_cast<Thread*>(self)->run(); }

void Thread::start() {
    if (handle) return;
    handle = sys::startThread(&Thread::threadEntry, this);
}

void Thread::stop() {
    stopRequested = true;
    if (handle) {
        sys::joinThread(handle);
        handle = nullptr;
    }
}
