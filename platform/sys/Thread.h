#pragma once
// Bare system threads for the worker-thread class.
namespace sys {

struct ThreadHandle;

// Starts entry(argument) on a new thread; null when the thread cannot start.
ThreadHandle* startThread(int (*entry)(void*), void* argument);

// Waits until the thread has ended and frees the handle.
void joinThread(ThreadHandle* handle);

} // namespace sys
