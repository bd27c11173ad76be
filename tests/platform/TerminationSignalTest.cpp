// A termination signal and a modal box: the box never keeps the program from
// ending, whether its helper process is up, starts just after the signal, or
// the box is shown in the program's own process. Each case runs in a process
// of its own (the handlers are the process's), started here by fork, with the
// box's helper standing in for SDL's: a process that waits until it is ended.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <thread>

#include "platform/sys/TerminationSignal.h"

namespace {

// A process of its own group, so that a helper left over is ended with it.
pid_t forkGroup() {
    const pid_t pid = fork();
    if (pid >= 0) setpgid(pid == 0 ? 0 : pid, 0);
    return pid;
}

// The process's exit code (128 + n when signal n ended it), or -1 when it was
// still running after the seconds (it is then killed). Whatever is left of
// its group is killed.
int endOf(pid_t pid, double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    int code = -1;
    while (code < 0 && std::chrono::steady_clock::now() < end) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid)
            code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    kill(-pid, SIGKILL);
    if (code < 0) waitpid(pid, nullptr, 0);
    return code;
}

// The box's helper: stays until it is ended.
[[noreturn]] void helper() {
    for (;;) pause();
}

constexpr int HelperEnded = 3;  // the program came back from the box

// The program with a box up: the handlers installed, the box shown, "ready"
// written to the pipe, then the helper forked and waited for as SDL does. It
// returns from the box once the helper has ended.
pid_t programWithBox(int ready, double inProcessSeconds) {
    const pid_t pid = forkGroup();
    if (pid != 0) return pid;
    sys::catchTerminationSignals();
    sys::setInProcessBoxSeconds(inProcessSeconds);
    sys::modalBoxShown(true);
    if (write(ready, "r", 1) != 1) _exit(20);
    const pid_t box = fork();
    if (box == 0) helper();
    int status = 0;
    while (waitpid(box, &status, 0) < 0) {
    }
    sys::modalBoxShown(false);
    _exit(sys::terminationSignal() == SIGTERM ? HelperEnded : 21);
}

bool waitReady(int fd) {
    char c = 0;
    return read(fd, &c, 1) == 1;
}

}  // namespace

// The signal comes after the question looked for one but before the box's
// helper starts: the helper does not stay up, and the program goes on from the
// box. It ends itself when it sees the signal (code 1), or the watcher kills
// it when it looks first; which of the two wins depends on the scheduler.
TEST(TerminationSignal, AHelperStartedAfterTheSignalEndsAtOnce) {
    constexpr int EndedOtherwise = 21, NoSignal = 22;
    const pid_t pid = forkGroup();
    if (pid == 0) {
        sys::catchTerminationSignals();
        sys::setInProcessBoxSeconds(1e9);
        sys::modalBoxShown(true);
        raise(SIGTERM);
        const pid_t box = fork();
        if (box == 0) helper();
        int status = 0;
        while (waitpid(box, &status, 0) < 0) {
        }
        sys::modalBoxShown(false);
        const bool itself = WIFEXITED(status) && WEXITSTATUS(status) == 1;
        const bool killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
        if (!itself && !killed) _exit(EndedOtherwise);
        _exit(sys::terminationSignal() == SIGTERM ? HelperEnded : NoSignal);
    }
    // -1: the helper stayed up, and the program with it.
    EXPECT_EQ(endOf(pid, 60), HelperEnded);
}

// The signal at any moment around the helper's start (the handler may see no
// helper yet, and the helper may not have seen the signal): one of the two
// ends it. Seeded delays between the box coming up and the signal.
TEST(TerminationSignal, ASignalAroundTheHelpersStartEndsIt) {
    std::mt19937 random(37);
    for (int seed = 0; seed < 200; seed++) {
        SCOPED_TRACE("try " + std::to_string(seed));
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t pid = programWithBox(fds[1], 1e9);
        close(fds[1]);
        ASSERT_TRUE(waitReady(fds[0]));
        close(fds[0]);
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 400));
        kill(pid, SIGTERM);
        ASSERT_EQ(endOf(pid, 60), HelperEnded);
    }
}

// A box that no helper shows (SDL shows it in the program's own process when
// it cannot fork) cannot be closed: the program says its last words and ends.
TEST(TerminationSignal, ABoxInTheProgramsOwnProcessEndsItWithItsLastWords) {
    int ready[2], said[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(said), 0);
    const pid_t pid = forkGroup();
    if (pid == 0) {
        close(ready[0]);
        close(said[0]);
        dup2(said[1], 1);
        signal(SIGHUP, SIG_DFL);  // caught whatever the test run inherited
        sys::catchTerminationSignals();
        sys::setInProcessBoxSeconds(0.05);
        sys::setLastWords(
            [](int signal, void*) { std::printf("%s: the last words\n", sys::terminationSignalName(signal)); },
            nullptr);
        sys::modalBoxShown(true);
        if (write(ready[1], "r", 1) != 1) _exit(20);
        helper();  // the box's own event loop, which never returns
    }
    close(ready[1]);
    close(said[1]);
    ASSERT_TRUE(waitReady(ready[0]));
    kill(pid, SIGHUP);
    EXPECT_EQ(endOf(pid, 60), 0);
    std::string printed;
    char buffer[256];
    for (ssize_t n; (n = read(said[0], buffer, sizeof(buffer))) > 0;) printed.append(buffer, size_t(n));
    EXPECT_EQ(printed, "SIGHUP: the last words\n");
    close(ready[0]);
    close(said[0]);
}

// Started with SIGHUP ignored (nohup): the hang-up stays ignored and the
// program lives on; SIGINT and SIGTERM are still caught. Started without, a
// hang-up is caught as before.
TEST(TerminationSignal, AHangUpIgnoredAtStartStaysIgnored) {
    constexpr int LivedOn = 4, Caught = 5;
    for (const bool ignored : {true, false}) {
        SCOPED_TRACE(ignored ? "ignored at start" : "default at start");
        const pid_t pid = forkGroup();
        if (pid == 0) {
            signal(SIGHUP, ignored ? SIG_IGN : SIG_DFL);
            sys::catchTerminationSignals();
            raise(SIGHUP);
            const int hangUp = sys::terminationSignal();
            for (const int other : {SIGINT, SIGTERM}) {
                sys::setTerminationSignal(0);
                raise(other);
                if (sys::terminationSignal() != other) _exit(22);
            }
            if (hangUp == SIGHUP) _exit(Caught);
            _exit(hangUp == 0 ? LivedOn : 23);
        }
        EXPECT_EQ(endOf(pid, 60), ignored ? LivedOn : Caught);
    }
}
