// What the program costs while the user does nothing: the real engine, window
// and OpenGL device with the real Game run their main loop on a data folder,
// in the main menu or in a mode started through the menu's own input (a click
// on its button), and the CPU time of the whole process (every thread) over a
// fixed window is set beside the CPU time of the frames drawn in it.
//
//   bench_idle_cpu <data folder> [--modes menu,explore,editor,activity]
//                  [--map NAME] [--settle S] [--seconds S]
//
// Each mode runs in a process of its own (a mode, once started, runs until the
// program ends). Run it under a display: with its own Xvfb,
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/bench/bench_idle_cpu /tmp/sample
// and ALSOFT_DRIVERS=null where there is no sound card.
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/Clock.h"
#include "game/Game.h"
#include "platform/gpu/GpuSystem.h"
#include "platform/window/Window.h"
#include "render/DXRenderEngine.h"
#include "render/RenderWindowChild.h"
#include <SDL2/SDL.h>

namespace {

using WallClock = std::chrono::steady_clock;

double cpuSeconds(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}
double processCpuSeconds() { return cpuSeconds(CLOCK_PROCESS_CPUTIME_ID); }
double loopThreadCpuSeconds() { return cpuSeconds(CLOCK_THREAD_CPUTIME_ID); }

double secondsSince(WallClock::time_point start) {
    return std::chrono::duration<double>(WallClock::now() - start).count();
}

// Registered after the Game: counts the frames updated and drawn, and never
// asks for a redraw itself.
struct FrameMeter : Render::RenderWindowChild {
    long updates = 0, drawn = 0;
    void update(float) override { updates++; }
    void drawOverlay() override { drawn++; }
    bool needsRedraw() override { return false; }
};

struct Options {
    std::string folder, map = "Sample Line";
    std::vector<std::string> modes = {"menu", "explore", "editor"};
    double settle = 5.0, seconds = 20.0;
};

struct Run {
    Render::DXRenderEngine* engine;
    Game* game;
    FrameMeter* meter;
    int code = 0;

    void pass() { engine->loopPass(&code); }
    void passesFor(double seconds) {
        auto start = WallClock::now();
        while (secondsSince(start) < seconds) pass();
    }
    void click(int x, int y) {
        // The mouse goes there and rests a moment, then a press and a release,
        // as SDL reports them.
        SDL_WarpMouseInWindow(engine->window->handle(), x, y);
        passesFor(0.2);
        for (uint32_t type : {uint32_t(SDL_MOUSEBUTTONDOWN), uint32_t(SDL_MOUSEBUTTONUP)}) {
            SDL_Event e;
            SDL_zero(e);
            e.type = type;
            e.button.windowID = engine->window->id();
            e.button.button = SDL_BUTTON_LEFT;
            e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
            e.button.clicks = 1;
            e.button.x = x;
            e.button.y = y;
            SDL_PushEvent(&e);
        }
        passesFor(0.3);
    }
};

// Starts the mode through the menu: the map's row is scrolled to the top,
// then its button is clicked. False when the map or the mode's
// button is not there.
bool startMode(Run& run, const Options& o, const std::string& mode) {
    if (mode == "menu") return true;
    Game& game = *run.game;
    size_t row = game.mapList.size();
    for (size_t i = 0; i < game.mapList.size(); i++)
        if (o.map == game.mapList[i].name.c_str()) row = i;
    if (row == game.mapList.size()) {
        std::fprintf(stderr, "no map \"%s\" in the menu\n", o.map.c_str());
        return false;
    }
    game.firstRow = uint32_t(row);
    const int T = 50;  // top of the first row shown
    const MapListEntry& map = game.mapList[row];
    if (mode == "explore") run.click(450, T + 80);
    else if (mode == "editor" && map.key == 0) run.click(650, T + 80);
    else if (mode == "activity" && !map.activities.empty()) {
        run.click(500, T + 102);  // the first activity's cell
        run.click(900, T + 80);
    }
    if (!game.mode) std::fprintf(stderr, "the %s mode did not start\n", mode.c_str());
    return game.mode != nullptr;
}

// Prints the figures to resultFd.
int measure(const Options& o, const std::string& mode, int resultFd) {
    gpu::selectBackend(gpu::Backend::OpenGL);
    RenderSettings settings;
    settings.fullscreen = 0;
    Run run;
    run.engine = new Render::DXRenderEngine(nullptr, 0, &settings);
    run.game = new Game();
    run.meter = new FrameMeter();
    run.engine->addChild(run.game);
    run.engine->addChild(run.meter);
    run.engine->setUpDevice();
    run.engine->lastFrameTime = getTime();
    run.passesFor(1.0);
    if (!startMode(run, o, mode)) return 1;
    run.passesFor(o.settle);

    long updates0 = run.meter->updates, drawn0 = run.meter->drawn, passes = 0;
    double frameCpu = 0, frameWall = 0;
    double cpu0 = processCpuSeconds(), loop0 = loopThreadCpuSeconds();
    auto start = WallClock::now();
    while (secondsSince(start) < o.seconds) {
        long before = run.meter->drawn;
        double c = processCpuSeconds();
        auto w = WallClock::now();
        run.pass();
        passes++;
        if (run.meter->drawn != before) {
            frameCpu += processCpuSeconds() - c;
            frameWall += secondsSince(w);
        }
    }
    double wall = secondsSince(start), cpu = processCpuSeconds() - cpu0, loop = loopThreadCpuSeconds() - loop0;
    long drawn = run.meter->drawn - drawn0, updates = run.meter->updates - updates0;
    auto percent = [wall](double seconds) { return 100.0 * seconds / wall; };
    dprintf(resultFd,
            "%-9s %6.2f %% of a core over %.0f s (main loop's thread %.2f %%, the others %.2f %%): %ld passes, "
            "%ld frames updated, %ld drawn (%.2f ms CPU, %.2f ms wall each); drawn frames %.2f %%, the rest %.2f %%\n",
            mode.c_str(), percent(cpu), wall, percent(loop), percent(cpu - loop), passes, updates, drawn,
            drawn ? 1000.0 * frameCpu / drawn : 0.0, drawn ? 1000.0 * frameWall / drawn : 0.0, percent(frameCpu),
            percent(cpu - frameCpu));
    // The program ends here; its teardown is not measured.
    _exit(0);
}

bool parse(int argc, char** argv, Options& o) {
    if (argc < 2) return false;
    o.folder = argv[1];
    for (int i = 2; i < argc; i++) {
        std::string a = argv[i];
        if (i + 1 >= argc) return false;
        std::string v = argv[++i];
        if (a == "--map") o.map = v;
        else if (a == "--settle") o.settle = std::atof(v.c_str());
        else if (a == "--seconds") o.seconds = std::atof(v.c_str());
        else if (a == "--modes") {
            o.modes.clear();
            size_t from = 0;
            while (from <= v.size()) {
                size_t comma = v.find(',', from);
                if (comma == std::string::npos) comma = v.size();
                if (comma > from) o.modes.push_back(v.substr(from, comma - from));
                from = comma + 1;
            }
        } else
            return false;
    }
    for (const std::string& m : o.modes)
        if (m != "menu" && m != "explore" && m != "editor" && m != "activity") return false;
    return o.seconds > 0 && o.settle >= 0 && !o.modes.empty();
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (!parse(argc, argv, o)) {
        std::fprintf(stderr,
                     "usage: %s <data folder> [--modes menu,explore,editor,activity] [--map NAME] [--settle S] "
                     "[--seconds S]\n",
                     argv[0]);
        return 2;
    }
    if (chdir(o.folder.c_str()) != 0) {
        std::fprintf(stderr, "cannot enter %s\n", o.folder.c_str());
        return 1;
    }
    std::printf("CPU time of the whole process while nothing happens, beside that of the frames drawn\n");
    std::fflush(stdout);
    int failed = 0;
    for (const std::string& mode : o.modes) {
        pid_t pid = fork();
        if (pid == 0) {
            // The modes print what they load; only the figures go to the output.
            int result = dup(1);
            if (result < 0 || !std::freopen("/dev/null", "w", stdout)) _exit(1);
            _exit(measure(o, mode, result));
        }
        int status = 0;
        waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) failed++;
    }
    return failed ? 1 : 0;
}
