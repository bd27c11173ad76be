// The real program's start without a user: the settings dialog is answered
// with its defaults and "render.cfg" is written before the main window opens.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include "fixtures/BuildPath.h"
#include "fixtures/PrivateDisplay.h"
#include "fixtures/ProgramRun.h"
#include "fixtures/TempDir.h"

namespace {

using program::readAll;
using program::run;
using program::waitFor;

std::string display;  // of the running test

pid_t startProgram(const std::string& output, const char* argument, bool headless) {
    pid_t pid = fork();
    if (pid != 0) return pid;
    if (headless) {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("ORVANE_NO_MESSAGE_BOX", "1", 1);
    } else {
        setenv("SDL_VIDEODRIVER", "x11", 1);
        setenv("DISPLAY", display.c_str(), 1);
        unsetenv("ORVANE_NO_MESSAGE_BOX");
    }
    setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
    setenv("ALSOFT_DRIVERS", "null", 1);
    FILE* out = std::fopen(output.c_str(), "w");
    if (out) {
        dup2(fileno(out), 1);
        dup2(fileno(out), 2);
    }
    std::string program = buildPath("orvane");
    execl(program.c_str(), program.c_str(), argument, (char*)nullptr);
    _exit(127);
}

int stopAndWait(pid_t pid) {
    kill(pid, SIGTERM);
    return waitFor(pid, 120);
}

// The settings dialog's window as the display lists it now, 0 while there is none.
unsigned long dialogWindow() {
    return std::strtoul(
        run("DISPLAY=" + display + " xdotool search --onlyvisible --name '^Orvane 0.5$' 2>/dev/null").c_str(), nullptr,
        10);
}

// The colour of one pixel of the window as "#RRGGBB"; empty when it cannot be
// read. Bounded: import waits for ever on a window that has gone.
std::string pixelAt(unsigned long window, int x, int y) {
    std::string out = run("DISPLAY=" + display + " timeout 10 import -silent -window " + std::to_string(window) +
                          " -crop 1x1+" + std::to_string(x) + "+" + std::to_string(y) + " -depth 8 txt:- 2>/dev/null");
    size_t hash = out.find(" #");  // after the header line "# ImageMagick ..."
    return hash == std::string::npos ? std::string() : out.substr(hash + 1, 7);
}

// Polls the condition every 50 ms for up to the given time.
template <class Condition>
bool waitUntil(Condition condition, int milliseconds) {
    for (int waited = 0;; waited += 50) {
        if (condition()) return true;
        if (waited >= milliseconds) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

// The dialog's face is #ECE9D8 (a window not yet drawn reads black); the
// Windowed box's mark covers (124..131, 48..55).
bool dialogDrawn(unsigned long dialog) { return pixelAt(dialog, 2, 2) == "#ECE9D8"; }
// 1 when the box is marked, 0 when not, -1 when the pixel cannot be read.
int windowedMark(unsigned long dialog) {
    const std::string colour = pixelAt(dialog, 127, 51);
    return colour.empty() ? -1 : colour == "#000000";
}
bool windowedMarked(unsigned long dialog) { return windowedMark(dialog) == 1; }

// The dialog of a program started on the display, once it is drawn; one
// more try when it does not appear. The window listed first can go away
// and another of the same name take its place, so it is looked for again
// until the one found is drawn.
unsigned long startWithDialog(const std::string& output, pid_t* pid) {
    for (int attempt = 0; attempt < 2; attempt++) {
        *pid = startProgram(output, nullptr, false);
        unsigned long dialog = 0;
        bool drawn = false;
        waitUntil([&] { return program::ended(*pid) || (drawn = (dialog = dialogWindow()) && dialogDrawn(dialog)); },
                  120000);
        if (drawn) return dialog;
        kill(*pid, SIGKILL);
        waitpid(*pid, nullptr, 0);
    }
    return 0;
}

void clickIn(unsigned long window, int x, int y) {
    run("DISPLAY=" + display + " xdotool mousemove --window " + std::to_string(window) + " " + std::to_string(x) + " " + std::to_string(y) +
        " click 1");
}

// Clicks Windowed until the dialog shows the box in the wanted state; a click
// can be lost while a loaded machine is still mapping the window.
bool setWindowed(unsigned long dialog, bool marked) {
    for (int attempt = 0; attempt < 5; attempt++) {
        int mark = -1;
        if (!waitUntil([&] { return (mark = windowedMark(dialog)) >= 0; }, 30000)) return false;
        if (mark == int(marked)) return true;
        clickIn(dialog, 125, 52);
        if (waitUntil([&] { return windowedMark(dialog) == int(marked); }, 30000)) return true;
    }
    return false;
}

// The exit status once the program has ended, -1 while it runs.
int exitStatus(pid_t pid) {
    int raw = 0;
    if (waitpid(pid, &raw, WNOHANG) != pid) return -1;
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
}

uint32_t versionOf(const std::string& bytes) {
    uint32_t v = 0;
    if (bytes.size() >= 4) std::memcpy(&v, bytes.data(), 4);
    return v;
}

}  // namespace

TEST(ProgramStart, SettingsAreChosenAndStoredWhenMissingOrOutdated) {
    const char* cfg = "/home/.local/share/Orvane/render.cfg";
    struct Case {
        const char* what;
        std::string stored;  // empty: no file
        const char* argument;
    } cases[] = {{"first start", "", nullptr},
                 {"old version", std::string("\x2F\x02\0\0", 4) + std::string(25, '\0'), nullptr},
                 {"setup asked for", "", "/setup"}};
    for (const Case& c : cases) {
        TempDir dir;
        if (!c.stored.empty()) {
            std::system(("mkdir -p " + dir.path() + "/home/.local/share/Orvane").c_str());
            std::ofstream(dir.path() + cfg, std::ios::binary) << c.stored;
        }
        std::string output = dir.path() + "/output.txt";
        pid_t pid = startProgram(output, c.argument, true);
        std::string written;
        for (int i = 0; i < 1200 && versionOf(written) != 560; i++) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            written = readAll(dir.path() + cfg);
        }
        EXPECT_EQ(versionOf(written), 560u) << c.what << ": " << readAll(output);
        EXPECT_EQ(written.size(), 25u) << c.what;
        ASSERT_EQ(waitpid(pid, nullptr, WNOHANG), 0) << c.what << " ended early: " << readAll(output);
        EXPECT_EQ(stopAndWait(pid), 0) << c.what << ": " << readAll(output);
    }
}

// On a display the user answers the dialog: Enter and Escape do nothing,
// Cancel ends the program, Ok stores the choice and the program runs on.
// Every input is repeated until the dialog shows or does what it asks.
TEST(ProgramStart, TheUserAnswersTheDialog) {
    if (run("command -v xdotool").empty() || run("command -v Xvfb").empty() || run("command -v import").empty())
        GTEST_SKIP() << "needs Xvfb, xdotool and import";
    PrivateDisplay screen;
    ASSERT_TRUE(screen.start());
    display = screen.name;
    const char* cfg = "/home/.local/share/Orvane/render.cfg";
    {
        TempDir dir;
        pid_t pid = 0;
        unsigned long dialog = startWithDialog(dir.path() + "/output.txt", &pid);
        ASSERT_NE(dialog, 0u) << readAll(dir.path() + "/output.txt");
        int marked = -1;
        ASSERT_TRUE(waitUntil([&] { return (marked = windowedMark(dialog)) >= 0; }, 30000));
        run("DISPLAY=" + display + " xdotool key --window " + std::to_string(dialog) + " Return Escape");
        // The dialog takes its events in order: once a later click shows, the
        // keys have been handled.
        ASSERT_TRUE(setWindowed(dialog, !marked)) << readAll(dir.path() + "/output.txt");
        EXPECT_EQ(exitStatus(pid), -1) << "keys do not end the dialog";
        int status = -1;
        for (int attempt = 0; attempt < 5 && status < 0; attempt++) {
            clickIn(dialog, 300, 385);  // Cancel
            waitUntil([&] { return (status = exitStatus(pid)) >= 0; }, 5000);
        }
        if (status < 0) stopAndWait(pid);
        EXPECT_EQ(status, 0) << readAll(dir.path() + "/output.txt");
        EXPECT_TRUE(readAll(dir.path() + cfg).empty());
    }
    TempDir dir;
    pid_t pid = 0;
    unsigned long dialog = startWithDialog(dir.path() + "/output.txt", &pid);
    ASSERT_NE(dialog, 0u) << readAll(dir.path() + "/output.txt");
    ASSERT_TRUE(setWindowed(dialog, true)) << readAll(dir.path() + "/output.txt");
    // Hidden and shown again, the dialog's contents are lost and drawn anew.
    run("DISPLAY=" + display + " xdotool windowunmap --sync " + std::to_string(dialog) + " windowmap --sync " +
        std::to_string(dialog));
    EXPECT_TRUE(waitUntil([&] { return dialogDrawn(dialog) && windowedMarked(dialog); }, 30000));
    std::string written;
    for (int attempt = 0; attempt < 5 && written.size() != 25; attempt++) {
        if (exitStatus(pid) >= 0) break;
        clickIn(dialog, 20, 385);  // Ok
        waitUntil([&] { return (written = readAll(dir.path() + cfg)).size() == 25; }, 5000);
    }
    std::string output = readAll(dir.path() + "/output.txt");
    ASSERT_EQ(written.size(), 25u) << output;
    EXPECT_EQ(versionOf(written), 560u);
    EXPECT_EQ(written[12], 0) << "windowed";
    EXPECT_EQ(exitStatus(pid), -1) << output;
    EXPECT_EQ(stopAndWait(pid), 0) << output;
}
