#include "platform/sys/TerminationSignal.h"
#include <pthread.h>
#include <semaphore.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <system_error>
#include <thread>

namespace sys {

namespace {

using Clock = std::chrono::steady_clock;

volatile sig_atomic_t noted = 0;
volatile sig_atomic_t boxShown = 0;
// One page shared with forked processes. The handler writes the signal and
// then reads the helper; a helper writes itself and then reads the signal.
// Both in sequentially consistent order, so at least one of them sees the
// other: either the handler kills the helper or the helper ends itself.
struct Shared {
    int signal;
    int boxProcess;  // the process that shows the box, 0 while none
};
Shared* shared = nullptr;

// Wakes the watcher; posted by the handler (sem_post is async-signal-safe).
sem_t wake;
volatile sig_atomic_t watcherStarted = 0;
// Held by the watcher while it decides, and by modalBoxShown: the box cannot
// close (and the main thread go on) in the middle of that decision.
std::mutex boxMutex;
Clock::time_point boxShownAt;
double inProcessBoxSeconds = 1.0;
void (*lastWords)(int, void*) = nullptr;
void* lastWordsContext = nullptr;

int loadShared(int* word) { return __atomic_load_n(word, __ATOMIC_SEQ_CST); }
void storeShared(int* word, int value) { __atomic_store_n(word, value, __ATOMIC_SEQ_CST); }

// Only async-signal-safe calls: getpid, kill, _exit and sem_post.
void onSignal(int signal) {
    noted = signal;
    if (!shared) return;
    storeShared(&shared->signal, signal);
    if (boxShown) {
        const pid_t box = pid_t(loadShared(&shared->boxProcess));
        // In the helper itself (a terminal's Ctrl+C reaches the whole group).
        if (box == getpid()) _exit(1);
        if (box > 0) kill(box, SIGKILL);
    }
    if (watcherStarted) sem_post(&wake);
}

// In the child of a fork while a box is shown: the box's helper process.
void afterForkInChild() {
    if (!boxShown || !shared) return;
    storeShared(&shared->boxProcess, int(getpid()));
    if (loadShared(&shared->signal)) _exit(1);
}

// After a signal, while the program ends: a helper that came up after the
// handler ran is killed; a box without a helper ends the program.
void watch() {
    while (sem_wait(&wake) != 0) {
    }
    const Clock::time_point signalled = Clock::now();
    pid_t killed = 0;
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(boxMutex);
            const auto grace = std::chrono::duration<double>(inProcessBoxSeconds);
            if (boxShown) {
                const pid_t box = pid_t(loadShared(&shared->boxProcess));
                if (box > 0 && box != killed) {
                    kill(box, SIGKILL);  // once: after it is reaped the number may be another's
                    killed = box;
                } else if (box <= 0 && Clock::now() - std::max(signalled, boxShownAt) > grace) {
                    if (lastWords) lastWords(noted, lastWordsContext);
                    std::fflush(stdout);
                    std::fflush(stderr);
                    _exit(0);
                }
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

}  // namespace

void catchTerminationSignals() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    void* page = mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (page != MAP_FAILED && sem_init(&wake, 0, 0) == 0) {
        shared = static_cast<Shared*>(page);
        storeShared(&shared->signal, 0);
        storeShared(&shared->boxProcess, 0);
        pthread_atfork(nullptr, nullptr, afterForkInChild);
        // Started now: when a box cannot fork its helper, the process limit
        // that stopped the fork would stop a new thread as well.
        try {
            std::thread(watch).detach();
            watcherStarted = 1;
        } catch (const std::system_error&) {
        }
    }
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    // Started with hang-ups ignored (nohup), the program outlives its terminal.
    struct sigaction inherited = {};
    if (sigaction(SIGHUP, nullptr, &inherited) != 0 || inherited.sa_handler != SIG_IGN)
        sigaction(SIGHUP, &action, nullptr);
}

int terminationSignal() { return noted; }

const char* terminationSignalName(int signal) {
    if (signal == SIGINT) return "SIGINT";
    if (signal == SIGTERM) return "SIGTERM";
    if (signal == SIGHUP) return "SIGHUP";
    static char name[32];
    std::snprintf(name, sizeof(name), "signal %d", signal);
    return name;
}

void modalBoxShown(bool shown) {
    std::lock_guard<std::mutex> lock(boxMutex);
    if (shared) storeShared(&shared->boxProcess, 0);
    boxShownAt = Clock::now();
    boxShown = shown ? 1 : 0;
}

void setLastWords(void (*words)(int, void*), void* context) {
    std::lock_guard<std::mutex> lock(boxMutex);
    lastWords = words;
    lastWordsContext = context;
}

void setTerminationSignal(int signal) { noted = signal; }

void setInProcessBoxSeconds(double seconds) {
    std::lock_guard<std::mutex> lock(boxMutex);
    inProcessBoxSeconds = seconds;
}

}  // namespace sys
