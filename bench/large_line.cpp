// The costs of a whole line on the recording device (no GPU), each beside a
// baseline measured in the same run:
//   load       the map (explore) or the activity with its map, beside a raw
//              read of the files the load opened (each once); its CPU time
//              and the time its page faults take by themselves (as many
//              fresh pages touched), both beside the load; its peak and
//              remaining resident memory beside the bytes of those files
//   first      the first frame after the load (it builds the ground of the
//              tiles in view), beside the frames that follow
//   frame      one frame's CPU (update, queueing, 3D and 2D pass recorded),
//              beside the frame of an empty engine
//   ways       the activity start's search of the ways its runs take between
//              their stops (traffic/RunWays.h), beside one look at every
//              piece's track objects
//   kept       reading a block of long courses of deleted track kept after
//              the map's body (--courses N, 10 km each: one from each free
//              end of the line on where it pointed, the rest across the line
//              where no free end lies), beside reading it into an empty world
//   cuts       the search for every place where the line stops short
//              (track/LineCuts.h) over the courses kept, beside the same
//              search without them
//   tick       one traffic-control update at the highest game speed (5.12 s
//              of game time per 20 ms frame), beside an empty system's update
//   route      setting and releasing the routes of the interlockings'
//              automatic rules and fixed routes (the routes the timetabled
//              trains take; for an interlocking without them, those between
//              the line blocks at its edge), beside a look-up of the two names
//   consists   one 20 ms step of every consist (per vehicle beside it)
//
//   bench_large_line <data folder> <pack> <map file> [<activity file>] [--frames N] [--courses N]
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "activity/Activity.h"
#include "foundation/DataFiles.h"
#include "foundation/DataStream.h"
#include "game/Explore.h"
#include "game/Game.h"
#include "game/MapFile.h"
#include "platform/gpu/RecordingDevice.h"
#include "render/DXRenderEngine.h"
#include "scene/World.h"
#include "track/LineCuts.h"
#include "track/TerrainTrackObject.h"
#include "track/Track.h"
#include "track/TrackJoint.h"
#include "track/VacantCourses.h"
#include "traffic/AutoBlockRule.h"
#include "traffic/Block.h"
#include "traffic/BlockElement.h"
#include "traffic/BlockLink.h"
#include "traffic/Control.h"
#include "traffic/Junction.h"
#include "traffic/JunctionGroup.h"
#include "traffic/JunctionGroupMode.h"
#include "traffic/PathReservation.h"
#include "traffic/RunWays.h"
#include "train/Consist.h"
#include "train/Train.h"

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Files opened for reading while recording is on (the program's own opens
// reach fopen through the link's --wrap).
bool recordingOpens = false;
std::set<std::string> openedFiles;

// A value of /proc/self/status ("VmRSS", "VmHWM") in MiB.
double statusMiB(const char* key) {
    double kib = 0;
    if (FILE* f = std::fopen("/proc/self/status", "r")) {
        char line[256];
        const size_t n = std::strlen(key);
        while (std::fgets(line, sizeof line, f))
            if (!std::strncmp(line, key, n) && line[n] == ':') kib = std::atof(line + n + 1);
        std::fclose(f);
    }
    return kib / 1024.0;
}

// Sets the peak resident size back to the present one.
void resetPeak() {
    if (FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", f);
        std::fclose(f);
    }
}

// CPU time of the process (user, system) in ms and its page faults.
struct Usage {
    double user, system;
    long faults;
};
Usage usage() {
    rusage use{};
    getrusage(RUSAGE_SELF, &use);
    return {double(use.ru_utime.tv_sec) * 1e3 + double(use.ru_utime.tv_usec) * 1e-3,
            double(use.ru_stime.tv_sec) * 1e3 + double(use.ru_stime.tv_usec) * 1e-3, use.ru_minflt + use.ru_majflt};
}

// Milliseconds to bring in the given number of fresh pages: what the page
// faults of a load cost by themselves on this machine.
double faultMs(long pages) {
    const size_t page = size_t(sysconf(_SC_PAGESIZE)), bytes = size_t(pages > 0 ? pages : 1) * page;
    void* memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) return 0;
    auto start = Clock::now();
    for (size_t at = 0; at < bytes; at += page) static_cast<volatile char*>(memory)[at] = 1;
    const double ms = msSince(start);
    munmap(memory, bytes);
    return ms;
}

// Reads the files into memory; returns the bytes read.
size_t readFiles(const std::set<std::string>& files) {
    size_t total = 0;
    std::vector<char> buffer;
    for (const std::string& path : files) {
        struct stat st;
        if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        if (FILE* f = std::fopen(path.c_str(), "rb")) {
            buffer.resize(size_t(st.st_size));
            total += std::fread(buffer.data(), 1, buffer.size(), f);
            std::fclose(f);
        }
    }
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

// An arc of `length` metres from `at` with heading `heading`, turning by
// `turn` radians (a straight for 0).
std::shared_ptr<const Scene::Track> longCourse(const Vector3D& at, float heading, float length, float turn) {
    TrackFrame a, b;
    a.position = at;
    a.angles = Vector3D(0, heading, 0);
    const float s = std::sin(heading), c = std::cos(heading);
    if (turn == 0.0f) {
        b.position = at + Vector3D(s, 0, c) * length;
        b.angles = a.angles;
        return std::make_shared<Scene::Track>(nullptr, Scene::Track::Blend, &a, &b, 0);
    }
    const float r = length / turn, along = r * std::sin(turn), aside = r * (1.0f - std::cos(turn));
    b.position = at + Vector3D(along * s + aside * c, 0, along * c - aside * s);
    b.angles = Vector3D(0, heading + turn, 0);
    auto course = std::make_shared<Scene::Track>(nullptr, Scene::Track::Curve, &a, &b, 0);
    return course;
}

// The bytes of a block of `count` long courses for the world's line: half
// from the free ends on where they pointed, the rest straight past them, 10
// to 300 m aside, where no free end lies.
std::string keptCoursesBlock(const Scene::World& world, size_t count) {
    Scene::World holder(nullptr, nullptr);
    struct FreeEnd {
        Vector3D at;
        float heading;
    };
    std::vector<FreeEnd> ends;
    for (const auto& entry : world.tracks)
        if (const Scene::Track* t = entry.second)
            for (uint8_t which = 0; which < 2; ++which) {
                const Scene::TrackJoint* joint = which ? t->endJoint : t->startJoint;
                if (t->length < 1.0f || (joint && joint->partner)) continue;
                Vector3D at, angles;
                t->getPose(float(which), &at, &angles);
                ends.push_back({at, which ? angles.y : angles.y + 3.14159265f});
            }
    for (size_t i = 0; i < count && !ends.empty(); ++i) {
        const FreeEnd& end = ends[i % ends.size()];
        const float turn = 0.1f * float(int(i % 9) - 4);
        if (i % 2 == 0) {
            holder.deletedCourses.push_back(longCourse(end.at, end.heading + turn, 9990.0f, turn));
        } else {
            const float heading = end.heading + 0.7f + turn;
            const Vector3D along(std::sin(heading), 0, std::cos(heading)), aside(along.z, 0, -along.x);
            const Vector3D by = end.at + aside * (10.0f + float((i * 37) % 290));
            holder.deletedCourses.push_back(longCourse(by - along * 4995.0f, heading, 9990.0f, 0.0f));
        }
    }
    DataStream out(true);
    out.mode = 3;
    Scene::writeVacantCourses(out, holder);
    return out.buffer ? std::string(reinterpret_cast<const char*>(out.buffer), size_t(out.size_)) : std::string();
}

}  // namespace

extern "C" FILE* __real_fopen(const char* path, const char* mode);
extern "C" FILE* __wrap_fopen(const char* path, const char* mode) {
    FILE* file = __real_fopen(path, mode);
    if (file && recordingOpens && mode && mode[0] == 'r') openedFiles.insert(path);
    return file;
}

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s <data folder> <pack> <map file> [<activity file>] [--frames N]\n", argv[0]);
        return 2;
    }
    std::string pack = argv[2], map = argv[3], activity;
    int frames = 100;
    size_t courses = 200;
    for (int i = 4; i < argc; i++) {
        if (!std::strcmp(argv[i], "--frames") && i + 1 < argc) frames = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--courses") && i + 1 < argc) courses = size_t(std::atol(argv[++i]));
        else activity = argv[i];
    }
    if (chdir(argv[1]) != 0) {
        std::fprintf(stderr, "cannot enter %s\n", argv[1]);
        return 1;
    }
    setenv("ALSOFT_DRIVERS", "null", 0);
    std::vector<Row> rows;

    RenderSettings settings;
    settings.fullscreen = 0;
    auto* device = new gpu::RecordingDevice(1280, 1024);
    Game game;
    std::unique_ptr<Render::DXRenderEngine> engine(Render::DXRenderEngine::createHeadless(&settings, device, &game));
    const double before = statusMiB("VmRSS");
    resetPeak();
    recordingOpens = true;
    const Usage usageStart = usage();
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
    const double load = msSince(loadStart);
    const Usage usageEnd = usage();
    recordingOpens = false;
    const double peak = statusMiB("VmHWM") - before, kept = statusMiB("VmRSS") - before;

    // The same files read raw, twice, the faster read counting.
    auto rawStart = Clock::now();
    const size_t bytes = readFiles(openedFiles);
    double raw = msSince(rawStart);
    rawStart = Clock::now();
    readFiles(openedFiles);
    raw = std::min(raw, msSince(rawStart));
    rows.push_back({"load", load, raw, "ms"});
    rows.push_back({"load cpu", usageEnd.user + usageEnd.system - usageStart.user - usageStart.system, load, "ms"});
    rows.push_back({"faults", faultMs(usageEnd.faults - usageStart.faults), load, "ms"});

    Scene::World* world = game.world;
    size_t vehicles = game.mode->mapFile ? game.mode->mapFile->trains.size() : 0;
    size_t controls = world ? world->controls().size() : 0;
    std::printf("%s/%s%s%s: %zu vehicles, %zu traffic-control systems\n", pack.c_str(), map.c_str(),
                activity.empty() ? "" : ", activity ", activity.c_str(), vehicles, controls);
    std::printf("files read by the load: %zu, %.2f MiB; resident memory: peak +%.1f MiB, after +%.1f MiB\n",
                openedFiles.size(), double(bytes) / (1024.0 * 1024.0), peak, kept);
    std::printf("load: %.1f ms user, %.1f ms system, %ld page faults\n", usageEnd.user - usageStart.user,
                usageEnd.system - usageStart.system, usageEnd.faults - usageStart.faults);

    // The ways of the activity's runs, before the clock moves them on.
    if (world && controls && !activity.empty()) {
        std::vector<std::shared_ptr<Control>> systems = world->controls();
        size_t undrivable = 0;
        const double ways = timeEach(5, [&](int) {
            undrivable = 0;
            for (auto& c : systems) undrivable += TrafficControl::undrivableWays(*c, *world).size();
        });
        const double baseline = timeEach(5, [&](int) {
            size_t objects = 0;
            for (const auto& entry : world->tracks)
                for (const Scene::ObjectHandle& h : entry.second->objects)
                    if (dynamic_cast<const Scene::TerrainTrackObject*>(h.get())) ++objects;
            volatile size_t seen = objects;
            (void)seen;
        });
        std::printf("ways: %zu pieces, %zu ways cannot be driven\n", world->tracks.size(), undrivable);
        rows.push_back({"ways", ways, baseline, "ms"});
    }

    // The kept courses of deleted track: read after the body, then the
    // search for the places where the line stops short.
    if (world && courses) {
        const size_t before = Scene::lineCuts(*world).size();
        const double bare = timeEach(3, [&](int) { Scene::lineCuts(*world); });
        std::string block = keptCoursesBlock(*world, courses);
        auto readInto = [&](Scene::World& into) {
            into.deletedCourses.clear();
            DataStream in(reinterpret_cast<uint8_t*>(&block[0]), int(block.size()), false);
            Scene::readVacantCourses(in, into, "bench.map");
        };
        Scene::World empty(nullptr, nullptr);
        const double parse = timeEach(3, [&](int) { readInto(empty); });
        const double kept = timeEach(3, [&](int) { readInto(*world); });
        size_t cuts = 0;
        auto start = Clock::now();
        int rounds = 0;
        do {
            cuts = Scene::lineCuts(*world).size();
            ++rounds;
        } while (msSince(start) < 200.0 && rounds < 20);
        const double search = msSince(start) / double(rounds);
        std::printf("kept courses: %zu of 10 km in a block of %.2f MiB, %zu kept; cuts: %zu without them, %zu "
                    "with them\n",
                    courses, double(block.size()) / (1024.0 * 1024.0), world->deletedCourses.size(), before, cuts);
        rows.push_back({"kept", kept, parse, "ms"});
        rows.push_back({"cuts", search, bare, "ms"});
        world->deletedCourses.clear();
    }

    // Frame: the camera at the first train, the recording device keeping nothing.
    device->recording = false;
    if (vehicles) {
        Train* first = game.mode->mapFile->trains.begin()->second;
        engine->cameraPosition = first->position + Vector3D(0, 3, 0);
        engine->yaw = first->angles.y;
    }
    const double first = timeEach(1, [&](int) { engine->frame(0.02f); });
    for (int i = 0; i < 5; i++) engine->frame(0.02f);
    double frame = timeEach(frames, [&](int) { engine->frame(0.02f); });
    rows.push_back({"first", first, frame, "ms"});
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

        // The routes of the interlockings: every start and end of the
        // automatic rules and the fixed routes of every mode, those that can
        // be set now (the automatic routing may hold some).
        struct RoutePair {
            Control* control;
            String from, to;
        };
        std::vector<RoutePair> candidates, routes;
        std::set<std::pair<std::string, std::string>> seen;
        size_t groups = 0;
        auto add = [&](Control* c, TrafficControl::Block* from, TrafficControl::Block* to) {
            if (from && to && seen.insert({from->name.c_str(), to->name.c_str()}).second)
                candidates.push_back({c, from->name, to->name});
        };
        // The group a link leads into, or null.
        auto groupBeyond = [](const TrafficControl::BlockLink& link) -> TrafficControl::JunctionGroup* {
            if ((link.kind == 1 || link.kind == 2) && link.block) return link.block->group;
            if ((link.kind == 3 || link.kind == 4) && link.junction && link.junction->element)
                return link.junction->element->block->group;
            return nullptr;
        };
        for (auto& c : systems) {
            for (auto& g : c->junctionGroups) {
                ++groups;
                const size_t before = candidates.size();
                for (TrafficControl::JunctionGroupMode* mode : g.second->modes) {
                    for (TrafficControl::AutoBlockRule* rule : mode->rules)
                        for (TrafficControl::AutoBlockStart* start : rule->starts)
                            for (TrafficControl::AutoBlockEnd* end : rule->ends) add(c.get(), start->block, end->block);
                    for (TrafficControl::FixedRoute* fixed : mode->fixedRoutes) add(c.get(), fixed->start, fixed->end);
                }
                if (candidates.size() > before) continue;
                // An interlocking without rules: every way between the line
                // blocks at its edge.
                std::vector<TrafficControl::Block*> edge;
                for (auto& b : c->blocks)
                    if (!b.second->group &&
                        (groupBeyond(b.second->startLink) == g.second || groupBeyond(b.second->endLink) == g.second))
                        edge.push_back(b.second);
                for (TrafficControl::Block* from : edge)
                    for (TrafficControl::Block* to : edge)
                        if (from != to) add(c.get(), from, to);
            }
        }
        // Released routes wait for the next tick to be deleted; the bench
        // deletes them outside the timing instead.
        auto dropReleased = [&] {
            for (auto& c : systems)
                for (auto it = c->setRoutes.begin(); it != c->setRoutes.end();) {
                    if ((*it)->blocks.empty()) {
                        delete *it;
                        it = c->setRoutes.erase(it);
                    } else {
                        ++it;
                    }
                }
        };
        for (const RoutePair& r : candidates)
            if (r.control->setRoute(r.from, r.to) == 0) {
                r.control->cancelRoute(r.from, r.to);
                routes.push_back(r);
            }
        dropReleased();
        std::printf("routes: %zu interlockings, %zu routes of their rules (or between their edge blocks), "
                    "%zu can be set now\n", groups, candidates.size(), routes.size());
        if (!routes.empty()) {
            const int n = int(routes.size()), rounds = std::max(1, 2000 / n);
            int failed = 0;
            double total = 0;
            for (int k = 0; k < rounds; k++) {
                auto start = Clock::now();
                for (const RoutePair& r : routes) {
                    if (r.control->setRoute(r.from, r.to) != 0) failed++;
                    r.control->cancelRoute(r.from, r.to);
                }
                total += msSince(start);
                dropReleased();
            }
            const double route = total / double(n * rounds);
            double baseline = timeEach(n * rounds, [&](int i) {
                const RoutePair& r = routes[size_t(i % n)];
                volatile bool found = r.control->blocks.count(r.from) && r.control->blocks.count(r.to);
                (void)found;
            });
            if (failed) std::printf("routes: %d of %d settings refused\n", failed, n * rounds);
            rows.push_back({"route", route * 1000.0, baseline * 1000.0, "us"});
        }
    }

    // Consist steps of all trains.
    double consists = timeEach(frames, [&](int) { updateAllConsists(0.02f); });
    rows.push_back({"consists", consists, vehicles ? consists / double(vehicles) : 0.0, "ms"});

    for (const Row& r : rows) print(r);
    delete game.mode;
    game.mode = nullptr;
    delete game.world;
    game.world = nullptr;
    engine.reset();
    return 0;
}
