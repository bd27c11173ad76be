#include "platform/sys/TerminationSignal.h"
#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>
#include <cstdio>

namespace sys {

namespace {

volatile sig_atomic_t noted = 0;
volatile sig_atomic_t boxShown = 0;
// One word shared with forked processes: the process that shows the box.
volatile sig_atomic_t* boxProcess = nullptr;

// Only async-signal-safe calls: getpid and kill.
void onSignal(int signal) {
    noted = signal;
    if (!boxShown || !boxProcess) return;
    const pid_t box = pid_t(*boxProcess);
    if (box > 0 && box != getpid()) kill(box, SIGKILL);
}

// In the child of a fork while a box is shown: the box's helper process.
void afterForkInChild() {
    if (boxShown && boxProcess) *boxProcess = sig_atomic_t(getpid());
}

}  // namespace

void catchTerminationSignals() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    void* page = mmap(nullptr, sizeof(sig_atomic_t), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (page != MAP_FAILED) {
        boxProcess = static_cast<volatile sig_atomic_t*>(page);
        *boxProcess = 0;
        pthread_atfork(nullptr, nullptr, afterForkInChild);
    }
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

int terminationSignal() { return noted; }

const char* terminationSignalName(int signal) {
    if (signal == SIGINT) return "SIGINT";
    if (signal == SIGTERM) return "SIGTERM";
    static char name[32];
    std::snprintf(name, sizeof(name), "signal %d", signal);
    return name;
}

void modalBoxShown(bool shown) {
    if (boxProcess) *boxProcess = 0;
    boxShown = shown ? 1 : 0;
}

void setTerminationSignal(int signal) { noted = signal; }

}  // namespace sys
