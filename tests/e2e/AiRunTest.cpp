// The sample line's busy activity in AI mode, loaded through the program's
// own loaders and activity mode and run headless at the highest game speed
// for two game hours: no collision, no signal passed at danger, no vehicle
// off the track, every timetabled run completed, and every platform stop
// close to its stop marker.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "activity/Activity.h"
#include "LineWatch.h"
#include "SampleTool.h"
#include "fixtures/ActivitySession.h"
#include "fixtures/TempDir.h"
#include "foundation/DataFiles.h"
#include "foundation/DirectoryEntry.h"
#include "foundation/FileStream.h"
#include "foundation/PackIndex.h"
#include "game/Game.h"
#include "game/MapFile.h"
#include "platform/gpu/GpuSystem.h"
#include "platform/gpu/RecordingDevice.h"
#include "render/DXRenderEngine.h"
#include "render/RenderSettings.h"
#include "scene/World.h"
#include "track/TerrainTrackObject.h"
#include "track/TrackObjectKind.h"
#include "track/TrackSearch.h"
#include "traffic/Control.h"
#include "traffic/Signal.h"
#include "traffic/SignalState.h"
#include "traffic/Timetable.h"
#include "traffic/TimetableEntry.h"
#include "train/Consist.h"
#include "train/Train.h"
#include "train/TrainBogie.h"
#include "train/TrainCab.h"
#include "train/TrainCoupler.h"
#include "train/TrainStateStop.h"
#include "train/TrainWheel.h"

namespace {

namespace Kinds = Scene::TrackObjectKinds;
using linewatch::atDanger;
using linewatch::leadingCoupler;
using linewatch::signalAhead;

const char* const SamplePack = "Sample";
const float GameSeconds = 2.0f * 3600.0f;
const uint32_t HighestSpeed = 256;      // the game speed keys stop here
const float SubstepSeconds = 0.39f;     // the longest substep the frame update makes (under 0.4 s)
const float FrameSeconds = SubstepSeconds / float(HighestSpeed);
const float RunSampleSeconds = 5.0f;    // how often the timetables' trains are looked at
const float StopTolerance = 5.0f;       // metres from the stop marker
const float MarkerReach = 25.0f;        // a stop this near a marker is a platform stop

// The activity with the most timetables ("train" elements) in the pack.
std::string busiestActivity() {
    std::list<DirectoryEntry> files;
    if (!listDataFiles(SamplePack, "Activities", files, "*.act")) return std::string();
    std::string best;
    size_t bestCount = 0;
    for (const DirectoryEntry& f : files) {
        if (f.isDirectory) continue;
        std::unique_ptr<FileStream> stream(openDataFile(SamplePack, "Activities/" + f.name));
        if (!stream) continue;
        std::string text(size_t(stream->size()), '\0');
        if (!text.empty()) stream->read(&text[0], 1, unsigned(text.size()));
        size_t count = 0;
        for (size_t at = text.find("<train code="); at != std::string::npos; at = text.find("<train code=", at + 1)) count++;
        if (best.empty() || count > bestCount) {
            best = f.name.c_str();
            bestCount = count;
        }
    }
    return best;
}

// Metres from a position to the nearest platform stop marker on either side, -1 when none is near.
float nearestStopMarker(const TrackPosition& from) {
    float best = -1.0f;
    for (int8_t side : {int8_t(1), int8_t(-1)}) {
        TrackSearchQuery q = TrackSearchQuery::objects(Kinds::PlatformStop, MarkerReach);
        q.direction = side;
        TrackSearchResult hit = from.findNext(q);
        if (hit.trackObject.get() && hit.distance <= MarkerReach && (best < 0 || hit.distance < best))
            best = hit.distance;
    }
    return best;
}

// The signal ahead of a leading vehicle end and its aspect, as last seen before the end moved on.
struct SignalAhead {
    TrafficControl::Signal* signal = nullptr;
    bool danger = false;
};

struct Watch {
    std::vector<std::string> faults;
    std::map<std::pair<const Train*, int>, SignalAhead> ahead;  // by leading vehicle end
    std::map<const TrainCab*, const TrainState*> states;
    std::map<const TrafficControl::TimetableEntry*, bool> ran;
    std::vector<float> stopErrors;
    size_t platformStops = 0;
    size_t signalsPassed = 0;
    uint32_t clock = 0;

    void fault(const std::string& text) {
        if (faults.size() < 20) faults.push_back("at " + std::to_string(clock) + " s: " + text);
    }
};

}  // namespace

TEST(AiRun, BusyActivityRunsTwoHoursWithoutFault) {
    const auto started = std::chrono::steady_clock::now();
    setenv("ALSOFT_DRIVERS", "null", 1);
    TempDir dir;
    const std::string work = dir.path() + "/work";
    std::string printed;
    ASSERT_TRUE(makeSampleWithTool(work, &printed)) << printed;

    const std::string activity = busiestActivity();
    ASSERT_FALSE(activity.empty()) << "the sample pack has activities";

    ActivitySession session;
    Game& game = session.game;
    std::unique_ptr<Activity>& mode = session.mode;
    std::string loading;
    ASSERT_TRUE(session.loadActivity(SamplePack, activity.c_str(), 1, &loading)) << activity;
    EXPECT_EQ(loading.find("Cannot"), std::string::npos) << loading;
    EXPECT_EQ(loading.find("Could not"), std::string::npos) << loading;
    ASSERT_FALSE(mode->controls.empty()) << "the activity's traffic-control system";

    const std::vector<Train*> vehicles = session.vehicles();
    ASSERT_FALSE(vehicles.empty());
    Control* system = mode->controls.front();
    const uint32_t startClock = system->clock;

    Watch watch;
    game.world->timeMultiplier = HighestSpeed;
    unsigned count = 1;
    float step = 0.0f;
    float sinceRunSample = 0.0f;
    Game::planSubsteps(float(HighestSpeed) * FrameSeconds, &count, &step);
    const size_t frames = size_t(std::ceil(GameSeconds / (float(HighestSpeed) * FrameSeconds)));
    testing::internal::CaptureStdout();
    for (size_t frame = 0; frame < frames; frame++) {
        // Game::update without its wall-clock limit, so every run is the same.
        for (unsigned i = 0; i < count; i++) {
            mode->update(step);
            updateAllConsistSounds(step);
            game.world->update(step);
            mode->postUpdate(step);
            watch.clock = system->clock - startClock;

            for (Consist* c : Consist::all())
                if (c->impactState != 0) watch.fault("a consist collided (impact)");
            for (Train* t : vehicles) {
                for (TrainCoupler* c : t->couplers)
                    if (c && !c->trackPosition.track) watch.fault("a coupler is off the track");
                for (TrainBogie* b : t->bogies)
                    for (TrainWheel* w : b->wheels)
                        if (!w->trackPosition.track) watch.fault("a wheel is off the track");

                // The signal ahead of a leading end changes only when the end passes it. Its
                // aspect counts as it was in the step before: the substep that carries the
                // head past it also carries the first axles into the block beyond, and the
                // system's tick in that substep puts the signal to "Stop" behind the head.
                const TrainCoupler* lead = leadingCoupler(t);
                const std::pair<const Train*, int> key(t, lead ? lead->end() : -1);
                if (lead) {
                    TrafficControl::Signal* now = signalAhead(lead->trackPosition, t->speed > 0.0f ? 1 : -1);
                    SignalAhead& before = watch.ahead[key];
                    if (before.signal && before.signal != now) watch.signalsPassed++;
                    if (before.signal && before.signal != now && before.danger)
                        watch.fault(std::string("signal ") + before.signal->name.c_str() +
                                    " passed at danger by vehicle " + std::to_string(t->number) + " at " +
                                    std::to_string(t->speed) + " m/s");
                    before.signal = now;
                    before.danger = now && atDanger(now);
                } else {
                    for (int end = 0; end < 2; end++) watch.ahead.erase({t, end});
                }

                for (TrainCab* cab : t->cabs) {
                    if (!cab) continue;
                    const TrainState* state = cab->driver.state;
                    const TrainState*& last = watch.states[cab];
                    if (state != last && dynamic_cast<const TrainStateStop*>(state)) {
                        const int end = cab->autoCoupler();
                        const TrainCoupler* c = end >= 0 && end < 2 ? t->couplers[end] : nullptr;
                        const float error = c ? nearestStopMarker(c->trackPosition) : -1.0f;
                        if (error >= 0.0f) {
                            watch.platformStops++;
                            watch.stopErrors.push_back(error);
                            if (error > StopTolerance)
                                watch.fault("a train stopped " + std::to_string(error) + " m from the stop marker");
                        }
                    }
                    last = state;
                }
            }
            sinceRunSample += step;
            if (sinceRunSample >= RunSampleSeconds) {
                sinceRunSample = 0.0f;
                for (Control* c : mode->controls)
                    for (const auto& entry : c->timetables)
                        for (const TrafficControl::TimetableEntry* e : entry.second->entries)
                            if (e->train) watch.ran[e] = true;
            }
        }
    }
    const std::string running = testing::internal::GetCapturedStdout();

    // Every run that was due to end well inside the two hours ran and is over.
    size_t runs = 0, due = 0;
    for (Control* c : mode->controls)
        for (const auto& entry : c->timetables) {
            const TrafficControl::Timetable* timetable = entry.second;
            for (const TrafficControl::TimetableEntry* e : timetable->entries) {
                runs++;
                if (e->endTime + 600u > startClock + uint32_t(GameSeconds)) continue;
                due++;
                EXPECT_TRUE(watch.ran[e]) << "run " << e->index << " of " << timetable->code.c_str() << " ("
                                          << e->trainCode.c_str() << ") never had a train";
                EXPECT_GT(timetable->currentIndex, e->index)
                    << "run " << e->index << " of " << timetable->code.c_str() << " (" << e->trainCode.c_str()
                    << ") did not complete";
            }
        }
    EXPECT_GT(due, 0u) << "the activity " << activity << " has timetabled runs within two hours (" << runs
                       << " runs in all)";
    EXPECT_GT(watch.platformStops, 0u) << "automatic trains stopped at platforms";
    EXPECT_GT(watch.signalsPassed, 0u) << "automatic trains passed signals";
    std::ostringstream faults;
    for (const std::string& f : watch.faults) faults << f << "\n";
    EXPECT_TRUE(watch.faults.empty()) << faults.str() << running.substr(0, 4000);
    EXPECT_GE(system->clock - startClock, uint32_t(GameSeconds) - 2u) << "two game hours ran";

    float worst = 0.0f;
    for (float e : watch.stopErrors) worst = std::fmax(worst, e);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("AI run of %s: %zu timetabled runs (%zu due), %zu platform stops, worst %.2f m from the marker, "
                "%zu signals passed, %.1f s\n",
                activity.c_str(), runs, due, watch.platformStops, double(worst), watch.signalsPassed, seconds);
}
