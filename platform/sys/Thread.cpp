/*
 * Runs a plain function on a pthread: the heap-allocated handle carries the entry and its argument
 * into run, so it must stay allocated until joinThread has waited for the thread.
 */
#include "platform/sys/Thread.h"

#include <pthread.h>

namespace sys {

struct ThreadHandle {
    pthread_t thread;
    int (*entry)(void*);
    void* argument;
};

namespace {
void* run(void* raw) {
    ThreadHandle* handle = static_cast<ThreadHandle*>(raw);
    // The entry's int result is dropped.
    handle->entry(handle->argument);
    return nullptr;
}
} // namespace

ThreadHandle* startThread(int (*entry)(void*), void* argument) {
    ThreadHandle* handle = new ThreadHandle{pthread_t(), entry, argument};
    if (::pthread_create(&handle->thread, nullptr, run, handle) != 0) {
        delete handle;
        return nullptr;
    }
    return handle;
}

void joinThread(ThreadHandle* handle) {
    if (!handle) return;
    ::pthread_join(handle->thread, nullptr);
    delete handle;
}

} // namespace sys
