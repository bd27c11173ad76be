// The real program, started as a user would from a folder, seen and driven
// from outside: its window on the X display, screenshots of it, its end.
#pragma once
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

namespace program {


// Starts the program in the folder (empty: this one) with the given
// environment changes ("NAME=value", or "NAME" to remove; without message
// boxes unless "ORVANE_NO_MESSAGE_BOX" is removed); its output goes to outputFile.
inline pid_t start(const std::vector<std::string>& environment, const std::string& outputFile,
                   const std::string& folder = std::string()) {
    pid_t pid = fork();
    if (pid != 0) return pid;
    setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
    setenv("ORVANE_NO_MESSAGE_BOX", "1", 1);
    for (const std::string& e : environment) {
        size_t eq = e.find('=');
        if (eq == std::string::npos) unsetenv(e.c_str());
        else setenv(e.substr(0, eq).c_str(), e.substr(eq + 1).c_str(), 1);
    }
    if (!folder.empty() && chdir(folder.c_str()) != 0) _exit(126);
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
inline int waitFor(pid_t pid, double seconds) {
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

inline std::string run(const std::string& command) {
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return out;
    char buffer[512];
    while (std::fgets(buffer, sizeof(buffer), p)) out += buffer;
    pclose(p);
    return out;
}

inline std::string readAll(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// True once the program has ended (it is left to be waited for).
inline bool ended(pid_t pid) {
    siginfo_t info;
    std::memset(&info, 0, sizeof(info));
    return waitid(P_PID, id_t(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid;
}

// The window of the program on the X display, 0 when it does not appear in
// time or the program ends first.
inline unsigned long findWindow(pid_t pid) {
    for (int i = 0; i < 1200 && !ended(pid); i++) {
        // By the process alone: the tests run side by side on one display,
        // and another test's program has a window of the same name.
        const std::string ids = run("xdotool search --onlyvisible --pid " + std::to_string(pid) + " 2>/dev/null");
        unsigned long id = std::strtoul(ids.c_str(), nullptr, 10);
        if (id) return id;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return 0;
}

struct Image {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    const unsigned char* at(int x, int y) const { return &rgb[(size_t(y) * width + x) * 3]; }
};

inline Image screenshot(unsigned long window, const std::string& file) {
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

// Asks the window to close as a window manager does (WM_DELETE_WINDOW).
inline bool sendClose(unsigned long window) {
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

}  // namespace program
