// The real program: started as a user would, seen and closed from outside.
#include <gtest/gtest.h>
#include <X11/Xlib.h>
#include <dlfcn.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>
#include "fixtures/BuildPath.h"
#include "fixtures/TempDir.h"

namespace {

// Starts the program with the given environment changes ("NAME=value", or
// "NAME" to remove); its output goes to outputFile.
pid_t start(const std::vector<std::string>& environment, const std::string& outputFile) {
    pid_t pid = fork();
    if (pid != 0) return pid;
    for (const std::string& e : environment) {
        size_t eq = e.find('=');
        if (eq == std::string::npos) unsetenv(e.c_str());
        else setenv(e.substr(0, eq).c_str(), e.substr(eq + 1).c_str(), 1);
    }
    setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
    setenv("ORVANE_NO_MESSAGE_BOX", "1", 1);
    FILE* out = std::fopen(outputFile.c_str(), "w");
    if (out) {
        dup2(fileno(out), 1);
        dup2(fileno(out), 2);
    }
    std::string program = buildPath("orvane");
    execl(program.c_str(), program.c_str(), (char*)nullptr);
    _exit(127);
}

// The exit code, or -1 when the program is still running after the timeout (it is then killed).
int waitFor(pid_t pid, double seconds) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return -1;
}

std::string run(const std::string& command) {
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return out;
    char buffer[512];
    while (std::fgets(buffer, sizeof(buffer), p)) out += buffer;
    pclose(p);
    return out;
}

std::string readAll(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// True once the program has ended (it is left to be waited for).
bool ended(pid_t pid) {
    siginfo_t info;
    std::memset(&info, 0, sizeof(info));
    return waitid(P_PID, id_t(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid;
}

// The window of the program on the X display, 0 when it does not appear in
// time or the program ends first.
unsigned long findWindow(pid_t pid) {
    for (int i = 0; i < 1200 && !ended(pid); i++) {
        std::string ids = run("xdotool search --onlyvisible --pid " + std::to_string(pid) + " 2>/dev/null");
        if (ids.empty()) ids = run("xdotool search --onlyvisible --name '^Orvane$' 2>/dev/null");
        unsigned long id = std::strtoul(ids.c_str(), nullptr, 10);
        if (id) return id;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return 0;
}

// Asks the window to close as a window manager does (WM_DELETE_WINDOW).
bool sendClose(unsigned long window) {
    void* x11 = dlopen("libX11.so.6", RTLD_NOW);
    if (!x11) return false;
    auto open = reinterpret_cast<Display* (*)(const char*)>(dlsym(x11, "XOpenDisplay"));
    auto atom = reinterpret_cast<Atom (*)(Display*, const char*, Bool)>(dlsym(x11, "XInternAtom"));
    auto send = reinterpret_cast<Status (*)(Display*, Window, Bool, long, XEvent*)>(dlsym(x11, "XSendEvent"));
    auto flush = reinterpret_cast<int (*)(Display*)>(dlsym(x11, "XFlush"));
    auto close = reinterpret_cast<int (*)(Display*)>(dlsym(x11, "XCloseDisplay"));
    Display* display = open ? open(nullptr) : nullptr;
    if (!display) return false;
    XEvent e;
    std::memset(&e, 0, sizeof(e));
    e.xclient.type = ClientMessage;
    e.xclient.window = window;
    e.xclient.message_type = atom(display, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = long(atom(display, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    Status ok = send(display, window, False, NoEventMask, &e);
    flush(display);
    close(display);
    return ok != 0;
}

struct Image {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    const unsigned char* at(int x, int y) const { return &rgb[(size_t(y) * width + x) * 3]; }
};

Image screenshot(unsigned long window, const std::string& file) {
    Image image;
    run("import -silent -window " + std::to_string(window) + " -depth 8 ppm:" + file + " 2>/dev/null");
    std::ifstream in(file, std::ios::binary);
    std::string magic;
    int maxValue = 0;
    in >> magic >> image.width >> image.height >> maxValue;
    in.get();
    if (magic != "P6" || image.width <= 0 || image.height <= 0) return Image();
    image.rgb.resize(size_t(image.width) * image.height * 3);
    in.read(reinterpret_cast<char*>(image.rgb.data()), std::streamsize(image.rgb.size()));
    return image;
}

bool haveDisplay() { return std::getenv("DISPLAY") && *std::getenv("DISPLAY"); }

}  // namespace

TEST(Program, ShowsTheMainMenuAndClosesWithExitCodeZero) {
    if (!haveDisplay()) GTEST_SKIP() << "needs an X display (the suite runs under xvfb-run)";
    TempDir dir;
    pid_t pid = start({"SDL_VIDEODRIVER=x11"}, dir.path() + "/output.txt");
    unsigned long window = findWindow(pid);
    ASSERT_NE(window, 0u) << readAll(dir.path() + "/output.txt");
    // The first frames can take a while on a loaded machine: look until the
    // frame shows up (at most two minutes).
    Image frame;
    for (int attempt = 0; attempt < 240; attempt++) {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        frame = screenshot(window, dir.path() + "/frame.ppm");
        if (frame.width > 100 && frame.height > 100) {
            const unsigned char* c = frame.at(frame.width / 2, frame.height / 2);
            if (std::abs(c[0] - 238) <= 4 && std::abs(c[1] - 238) <= 4 && std::abs(c[2] - 224) <= 4) break;
        }
    }
    ASSERT_GT(frame.width, 100);
    ASSERT_GT(frame.height, 100);
    // The program starts on the main menu, whose background (238, 238, 224)
    // covers the whole window; with no packs it lists no map.
    const unsigned char* c = frame.at(frame.width / 2, frame.height / 2);
    EXPECT_NEAR(c[0], 238, 4);
    EXPECT_NEAR(c[1], 238, 4);
    EXPECT_NEAR(c[2], 224, 4);
    // Nothing is left black: the whole client area was drawn.
    for (auto p : {std::make_pair(5, 5), std::make_pair(frame.width - 5, frame.height - 5)}) {
        const unsigned char* q = frame.at(p.first, p.second);
        EXPECT_GT(q[0] + q[1] + q[2], 100) << p.first << "," << p.second;
    }
    ASSERT_TRUE(sendClose(window));
    EXPECT_EQ(waitFor(pid, 120), 0) << readAll(dir.path() + "/output.txt");
}

TEST(Program, HeadlessRunEndsWithExitCodeZeroWhenAskedToQuit) {
    TempDir dir;
    pid_t pid = start({"SDL_VIDEODRIVER=offscreen"}, dir.path() + "/output.txt");
    // The settings are stored once the video system (and with it the handler
    // that turns SIGTERM into a quit request) is up; a loaded machine may take
    // a while to get there.
    const std::string settings = dir.path() + "/home/.local/share/Orvane/render.cfg";
    for (int i = 0; i < 1200 && readAll(settings).empty() && waitpid(pid, nullptr, WNOHANG) == 0; i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ASSERT_EQ(waitpid(pid, nullptr, WNOHANG), 0) << "ended early: " << readAll(dir.path() + "/output.txt");
    kill(pid, SIGTERM);  // arrives as a quit request, like closing the window
    EXPECT_EQ(waitFor(pid, 120), 0) << readAll(dir.path() + "/output.txt");
}

TEST(Program, WithoutADisplayItSaysSoInOneLine) {
    TempDir dir;
    pid_t pid = start({"SDL_VIDEODRIVER", "DISPLAY", "WAYLAND_DISPLAY"}, dir.path() + "/output.txt");
    EXPECT_EQ(waitFor(pid, 120), 1);
    std::string output = readAll(dir.path() + "/output.txt");
    EXPECT_NE(output.find("cannot open a display"), std::string::npos) << output;
    EXPECT_NE(output.find("xvfb-run"), std::string::npos) << output;
    EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << output;
}
