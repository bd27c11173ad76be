// The costs of a whole line on the recording device (no GPU), each beside a
// baseline measured in the same run:
//   load       the map (explore) or the activity with its map, time and
//              resident memory, beside a raw read of every file of the pack
//   frame      one frame's CPU (update, queueing, 3D and 2D pass recorded),
//              beside the frame of an empty engine
//   tick       one traffic-control update at the highest game speed (5.12 s
//              of game time per 20 ms frame), beside an empty system's update
//   route      setting and cancelling a route between neighbouring signals
//              of each system, beside a look-up of the two names
//   consists   one 20 ms step of every consist (per consist beside it)
//
//   bench_large_line <data folder> <pack> <map file> [<activity file>] [--frames N]
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <memory>
#include <string>
#include <vector>

#include "activity/Activity.h"
#include "foundation/DataFiles.h"
#include "game/Explore.h"
#include "game/Game.h"
#include "game/MapFile.h"
#include "platform/gpu/RecordingDevice.h"
#include "render/DXRenderEngine.h"
#include "scene/World.h"
#include "traffic/Control.h"
#include "train/Consist.h"
#include "train/Train.h"

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Resident memory of the process in MiB.
double residentMiB() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Reads every file below folder into memory; returns the bytes read.
size_t readAll(const std::string& folder) {
    size_t total = 0;
    DIR* dir = opendir(folder.c_str());
    if (!dir) return 0;
    std::vector<char> buffer;
    while (dirent* e = readdir(dir)) {
        std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        std::string path = folder + "/" + name;
        struct stat st;
        if (stat(path.c_str(), &st) != 0) continue;
        if (S_ISDIR(st.st_mode)) {
            total += readAll(path);
            continue;
        }
        if (FILE* f = std::fopen(path.c_str(), "rb")) {
            buffer.resize(size_t(st.st_size));
            total += std::fread(buffer.data(), 1, buffer.size(), f);
            std::fclose(f);
        }
    }
    closedir(dir);
    return total;
}

struct Row {
    const char* what;
    double value, baseline;
    const char* unit;
};

void print(const Row& r) {
    std::printf("%-10s %12.4f %-3s  beside %12.4f %-3s  ratio %8.2f\n", r.what, r.value, r.unit, r.baseline, r.unit,
                r.baseline > 0 ? r.value / r.baseline : 0.0);
}

// Mean milliseconds of one call of f over n calls.
template <class F>
double timeEach(int n, F f) {
    auto start = Clock::now();
    for (int i = 0; i < n; i++) f(i);
    return msSince(start) / double(n);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s <data folder> <pack> <map file> [<activity file>] [--frames N]\n", argv[0]);
        return 2;
    }
    std::string pack = argv[2], map = argv[3], activity;
    int frames = 100;
    for (int i = 4; i < argc; i++) {
        if (!std::strcmp(argv[i], "--frames") && i + 1 < argc) frames = std::atoi(argv[++i]);
        else activity = argv[i];
    }
    if (chdir(argv[1]) != 0) {
        std::fprintf(stderr, "cannot enter %s\n", argv[1]);
        return 1;
    }
    setenv("ALSOFT_DRIVERS", "null", 0);
    std::vector<Row> rows;

    // Raw read first and again after the load, the faster of the two: the
    // files are then in the page cache for both.
    auto rawStart = Clock::now();
    size_t bytes = readAll("Data/" + pack);
    double raw = msSince(rawStart);

    RenderSettings settings;
    settings.fullscreen = 0;
    auto* device = new gpu::RecordingDevice(1280, 1024);
    Game game;
    std::unique_ptr<Render::DXRenderEngine> engine(Render::DXRenderEngine::createHeadless(&settings, device, &game));
    double before = residentMiB();
    auto loadStart = Clock::now();
    try {
        if (activity.empty()) game.mode = new Explore(&game, String(pack.c_str()), String(map.c_str()));
        else
            game.mode = new Activity(&game, String(pack.c_str()), String(activity.c_str()), String(pack.c_str()),
                                     String(map.c_str()), 1);
    } catch (int code) {
        std::fprintf(stderr, "the %s did not load (%d)\n", activity.empty() ? "map" : "activity", code);
        return 1;
    }
    double load = msSince(loadStart);
    double memory = residentMiB() - before;
    rawStart = Clock::now();
    readAll("Data/" + pack);
    raw = std::min(raw, msSince(rawStart));
    rows.push_back({"load", load, raw, "ms"});

    Scene::World* world = game.world;
    size_t trains = game.mode->mapFile ? game.mode->mapFile->trains.size() : 0;
    size_t controls = world ? world->controls().size() : 0;
    std::printf("%s/%s%s%s: %zu bytes in the pack, %zu trains, %zu traffic-control systems, +%.1f MiB resident\n",
                pack.c_str(), map.c_str(), activity.empty() ? "" : ", activity ", activity.c_str(), bytes, trains,
                controls, memory);

    // Frame: the camera at the first train, the recording device keeping nothing.
    device->recording = false;
    if (trains) {
        Train* first = game.mode->mapFile->trains.begin()->second;
        engine->cameraPosition = first->position + Vector3D(0, 3, 0);
        engine->yaw = first->angles.y;
    }
    for (int i = 0; i < 5; i++) engine->frame(0.02f);
    double frame = timeEach(frames, [&](int) { engine->frame(0.02f); });
    {
        Game empty;
        std::unique_ptr<Render::DXRenderEngine> bare(
            Render::DXRenderEngine::createHeadless(&settings, new gpu::RecordingDevice(1280, 1024), &empty));
        empty.mode = nullptr;
        double baseline = timeEach(frames, [&](int) { bare->frame(0.02f); });
        rows.push_back({"frame", frame, baseline, "ms"});
        delete empty.world;
        empty.world = nullptr;
    }

    // Traffic control at 256x: 20 ms frames are 5.12 s of game time.
    if (controls) {
        std::vector<std::shared_ptr<Control>> systems = world->controls();
        double tick = timeEach(frames, [&](int) {
            for (auto& c : systems) c->update(5.12f);
        });
        Control none;
        double baseline = timeEach(frames, [&](int) { none.update(5.12f); });
        rows.push_back({"tick", tick, baseline, "ms"});

        // Routes between neighbouring signals (name order), set and cancelled.
        std::vector<std::pair<Control*, std::pair<String, String>>> pairs;
        for (auto& c : systems) {
            const String* last = nullptr;
            for (auto& s : c->signals) {
                if (last) pairs.push_back({c.get(), {*last, s.first}});
                last = &s.first;
            }
        }
        if (!pairs.empty()) {
            int set = 0, n = int(pairs.size());
            int repeat = n < 2000 ? 2000 / n + 1 : 1;
            double route = timeEach(n * repeat, [&](int i) {
                auto& p = pairs[size_t(i % n)];
                if (p.first->setRoute(p.second.first, p.second.second) == 0) {
                    set++;
                    p.first->cancelRoute(p.second.first, p.second.second);
                }
            });
            double baseline = timeEach(n * repeat, [&](int i) {
                auto& p = pairs[size_t(i % n)];
                volatile bool found = p.first->signals.count(p.second.first) && p.first->signals.count(p.second.second);
                (void)found;
            });
            std::printf("routes: %zu signal pairs, %d of %d attempts set\n", pairs.size(), set, n * repeat);
            rows.push_back({"route", route * 1000.0, baseline * 1000.0, "us"});
        }
    }

    // Consist steps of all trains.
    double consists = timeEach(frames, [&](int) { updateAllConsists(0.02f); });
    rows.push_back({"consists", consists, trains ? consists / double(trains) : 0.0, "ms"});

    for (const Row& r : rows) print(r);
    delete game.mode;
    game.mode = nullptr;
    delete game.world;
    game.world = nullptr;
    engine.reset();
    return 0;
}
