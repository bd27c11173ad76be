// "Morning Service" in AI mode from its start to the last arrival in the
// depot, played as a user plays it: a seeded schedule, the same on every
// run, changes the game speed with the speed keys between x1 and x16, steps
// frames of 5 to 500 ms of real time, follows each train in turn through all its
// cameras and back to the free camera, and opens and closes the signalman's
// panel, the timetable sheets and the debug window, drawing every few frames
// on the recording device. Every substep is watched: no collision, no signal
// passed at danger, no train standing with the way clear, every run done.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "LineWatch.h"
#include "SampleTool.h"
#include "activity/Activity.h"
#include "fixtures/ActivitySession.h"
#include "fixtures/TempDir.h"
#include "foundation/DataFiles.h"
#include "foundation/FileStream.h"
#include "foundation/PackIndex.h"
#include "game/Game.h"
#include "game/MapFile.h"
#include "platform/gpu/RecordingDevice.h"
#include "platform/sys/Clock.h"
#include "platform/window/KeyMap.h"
#include "render/DXRenderEngine.h"
#include "scene/World.h"

namespace {

using linewatch::arrivalsDone;
using linewatch::clockText;

const uint32_t Deadline = 12 * 3600;  // the last arrival in the depot is planned for 10:39
const uint32_t RenderEvery = 400;     // frames; and the frame after each thing the user does

double testClock() { return double(sys::milliseconds()) / 1000.0; }

// A number in [lo, hi] from the generator's raw output (the standard
// distributions may differ between libraries).
uint32_t pick(std::mt19937& rng, uint32_t lo, uint32_t hi) { return lo + rng() % (hi - lo + 1); }

class Soak {
public:
    ActivitySession& session;
    Activity& mode;
    std::mt19937 rng;
    uint32_t frames = 0;
    uint64_t substeps = 0;
    std::vector<std::string> log;  // what the user did, for a failure's message

    Soak(ActivitySession& s, uint32_t seed) : session(s), mode(*s.mode), rng(seed) {}

    uint32_t speed() const { return session.game.world->timeMultiplier; }
    Control* system() const { return mode.controls.front(); }

    void key(uint16_t vk, bool shift = false) {
        session.game.onKeyDown(vk, shift, false);
        frame(pick(rng, 5, 40));
        session.game.onKeyUp(vk);
    }
    // The speed keys until the game runs at `target`.
    void setSpeed(uint32_t target) {
        for (int i = 0; i < 10 && speed() < target; ++i) key(Platform::VK_ADD);
        for (int i = 0; i < 10 && speed() > target; ++i) key(Platform::VK_SUBTRACT);
    }

    // One frame of `ms` real milliseconds: the frame update's substeps, each
    // watched, and every few frames a drawn frame.
    void frame(uint32_t ms) {
        sys::advanceTestTime(ms);
        const float seconds = float(ms) / 1000.0f;
        unsigned count = 1;
        float step = 0.0f;
        Game::planSubsteps(float(speed()) * seconds, &count, &step);
        for (unsigned i = 0; i < count; ++i) {
            mode.update(step);
            updateAllConsistSounds(step);
            session.game.world->update(step);
            mode.postUpdate(step);
            watch->check(step);
            ++substeps;
        }
        if (++frames % RenderEvery == 0 || drawNext) {
            drawNext = false;
            // Update and draw as the engine's frame does; the update is a
            // few microseconds of game time.
            session.engine->frame(1e-6f);
            if (auto* device = dynamic_cast<gpu::RecordingDevice*>(session.engine->device)) device->clearCalls();
        } else {
            // A frame not drawn here still counts for the frame rate.
            mode.watchFrameRate();
        }
    }

    // Frames of between lo and hi milliseconds until `cover` game seconds
    // have passed, with the user's hands at work now and then. Slow frames
    // halve the game speed; the user then picks the speed again.
    void stretch(uint32_t cover, uint32_t lo, uint32_t hi) {
        const uint32_t until = system()->clock + cover;
        const uint32_t chosen = speed();
        while (system()->clock < until && speed() == chosen && !over()) {
            frame(pick(rng, lo, hi));
            if (rng() % 50 == 0) act();
        }
    }

    // One thing a user does between frames.
    void act() {
        drawNext = true;
        switch (rng() % 6) {
        case 0:
        case 1: followNextTrain(); break;
        case 2:
            key(uint16_t(Platform::VK_F1 + 7));
            note("panel");
            break;
        case 3:
            if (mode.shownTimetables) {
                mode.hideTimetables();
                note("timetables closed");
            } else if (!mode.timetablesScreens.empty()) {
                mode.showTimetables(int32_t(rng() % mode.timetablesScreens.size()));
                note("timetables shown");
            }
            break;
        case 4:
            if (debugShown) {
                mode.closeDebugWindow(0);
                note("debug window closed");
            } else {
                mode.onCommand(Activity::CommandDebugWindow);
                note("debug window shown");
            }
            debugShown = !debugShown;
            break;
        default:
            key(uint16_t(Platform::VK_F1 + 2));
            note("debug display");
            break;
        }
    }

    // Tab to the next vehicle, its cameras 1 to 7 in turn, and back to the
    // free camera.
    void followNextTrain() {
        key(Platform::VK_TAB);
        note("next vehicle");
        for (uint16_t camera = '1'; camera <= '7'; ++camera) {
            key(camera);
            drawNext = true;
            for (uint32_t i = 0, n = pick(rng, 3, 30); i < n; ++i) frame(pick(rng, 5, 100));
        }
        key('9');
    }

    void note(const std::string& what) {
        if (log.size() < 4000) log.push_back(clockText(system()->clock) + " x" + std::to_string(speed()) + " " + what);
    }

    bool over() const {
        size_t planned = 0, arrived = 0;
        return system()->clock >= Deadline || arrivalsDone(system(), &planned, &arrived);
    }

    std::unique_ptr<linewatch::LineWatch> watch;
    bool debugShown = false;
    bool drawNext = false;
};

}  // namespace

TEST(AiSoak, MorningServiceToTheDepotWithAUsersHands) {
    TempDir dir;
    std::string printed;
    ASSERT_TRUE(makeSampleWithTool(dir.path() + "/work", &printed)) << printed;

    sys::setTestTime(1000);
    double (*savedClock)() = Game::clock;
    Game::clock = testClock;
    {
        ActivitySession session;
        std::string loading;
        ASSERT_TRUE(session.loadActivity("Sample", "Morning Service.act", 1, &loading))
            << "the sample has \"Morning Service\"";
        EXPECT_EQ(loading.find("Cannot"), std::string::npos) << loading;
        ASSERT_FALSE(session.mode->controls.empty());
        session.engine->children.push_back(&session.game);

        Soak soak(session, 20261215u);
        soak.watch.reset(new linewatch::LineWatch(soak.system(), session.vehicles()));
        Control* system = soak.system();

        testing::internal::CaptureStdout();
        const uint32_t speeds[] = {1, 2, 4, 8, 8, 16, 16};  // x8 and x16 twice as often as the others
        while (!soak.over()) {
            const uint32_t target = speeds[pick(soak.rng, 0, 6)];
            soak.setSpeed(target);
            soak.note("speed");
            // Slow speeds cover little game time: small steps are many.
            const uint32_t cover = target <= 2 ? pick(soak.rng, 5, 15)
                                   : target <= 4 ? pick(soak.rng, 10, 40)
                                                : pick(soak.rng, 90, 600);
            // Most frames carry one substep, as on a machine keeping up with
            // the chosen speed; some are many small ones, some long ones.
            const uint32_t even = 200 / target + 1;  // ms per 0.2 game seconds
            switch (soak.rng() % 4) {
            case 0: soak.stretch(cover, 5, 40); break;                           // a fast machine
            case 1: soak.stretch(cover, 150, 500); break;                        // a slow one
            default: soak.stretch(cover, even, std::max(2 * even - 1, 5u)); break;  // one that keeps up
            }
        }
        const std::string running = testing::internal::GetCapturedStdout();
        session.engine->children.clear();

        size_t planned = 0, arrived = 0;
        const bool done = arrivalsDone(system, &planned, &arrived);
        std::ostringstream actions;
        for (size_t i = soak.log.size() > 40 ? soak.log.size() - 40 : 0; i < soak.log.size(); ++i)
            actions << soak.log[i] << "\n";
        EXPECT_TRUE(done) << "by " << clockText(system->clock) << " " << arrived << " of " << planned
                          << " planned arrivals were in the depot; the user's last actions:\n"
                          << actions.str();

        // Every run of every timetable had its train and is over.
        for (const auto& entry : system->timetables) {
            const TrafficControl::Timetable* timetable = entry.second;
            for (const TrafficControl::TimetableEntry* e : timetable->entries) {
                EXPECT_TRUE(soak.watch->ran[e]) << "run " << e->trainCode.c_str() << " at " << clockText(e->time)
                                                << " of " << timetable->code.c_str() << " never had a train";
                EXPECT_GT(timetable->currentIndex, e->index)
                    << "run " << e->trainCode.c_str() << " at " << clockText(e->time) << " of "
                    << timetable->code.c_str() << " did not complete";
            }
        }
        // Every planned arrival is in its depot track.
        for (TrafficControl::Yard* y : system->yards) {
            for (const TrafficControl::YardArrival* a : y->arrivals) {
                EXPECT_TRUE(a->arrived) << a->code.c_str() << " (" << a->train.c_str() << ") to "
                                        << (a->scheduledTrack ? a->scheduledTrack->code.c_str() : "?");
            }
        }

        std::ostringstream faults;
        for (const std::string& f : soak.watch->faults) faults << f << "\n";
        EXPECT_TRUE(soak.watch->faults.empty()) << faults.str() << "the user's last actions:\n"
                                                << actions.str() << running.substr(0, 3000);
        EXPECT_GT(soak.watch->signalsPassed, 0u);
        std::printf("Soak: %u frames, %llu substeps, to %s; %zu of %zu arrivals in the depot\n", soak.frames,
                    (unsigned long long)soak.substeps, clockText(system->clock).c_str(), arrived, planned);
    }
    Game::clock = savedClock;
    sys::clearTestTime();
    resetPackIndex();
}
