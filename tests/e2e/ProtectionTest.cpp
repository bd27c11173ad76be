// The train protection of the sample car on the sample line, driven as a
// person drives: "Sample Run" loaded through the program's own loaders in
// player mode, the cab worked through its key bindings, a signal held at
// danger by occupying the block beyond it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "activity/Activity.h"
#include "CabKeys.h"
#include "SampleTool.h"
#include "fixtures/ActivitySession.h"
#include "fixtures/BuildPath.h"
#include "fixtures/TempDir.h"
#include "foundation/InputControl.h"
#include "foundation/PackIndex.h"
#include "game/Game.h"
#include "game/MapFile.h"
#include "platform/gpu/GpuSystem.h"
#include "platform/gpu/RecordingDevice.h"
#include "render/DXRenderEngine.h"
#include "render/RenderSettings.h"
#include "scene/Sound2D.h"
#include "scene/World.h"
#include "track/TerrainTrackObject.h"
#include "track/TrackObjectKind.h"
#include "track/TrackSearch.h"
#include "traffic/Block.h"
#include "traffic/Control.h"
#include "traffic/Signal.h"
#include "traffic/SignalState.h"
#include "train/Train.h"
#include "train/TrainCab.h"
#include "train/TrainCabDef.h"
#include "train/TrainWheel.h"

namespace {

namespace Kinds = Scene::TrackObjectKinds;

const float Step = 0.1f;

class Protection : public ::testing::Test {
protected:
    TempDir dir;
    ActivitySession session;
    std::unique_ptr<Activity>& mode = session.mode;
    TrainCab* cab = nullptr;
    Control* system = nullptr;

    void SetUp() override {
        std::string printed;
        ASSERT_TRUE(makeSampleWithTool(dir.path() + "/work", &printed)) << printed;
    }
    void TearDown() override {
        unload();
        resetPackIndex();
    }
    // "Sample Run" in player mode: the unit at Westgate WG1, its cab ours.
    void load() {
        const std::string loading = session.load("Sample", "Sample Run.act", "Sample Line.map", 0);
        EXPECT_EQ(loading.find("Cannot"), std::string::npos) << loading;
        ASSERT_FALSE(mode->controls.empty());
        system = mode->controls.front();
        cab = dynamic_cast<TrainCab*>(mode->cabInput);
        ASSERT_NE(cab, nullptr) << "the player's cab takes the keys";
    }
    void unload() {
        session.unload();
        cab = nullptr;
        system = nullptr;
    }

    // One substep of the frame update, without the game's real-time limit.
    void step() { session.step(Step); }
    void run(float seconds) {
        for (float t = 0; t < seconds; t += Step) step();
    }
    void press(uint16_t key) { cabkeys::press(*mode, key, [this] { step(); }); }
    void moveHandleTo(int32_t notch) { cabkeys::moveHandleTo(*mode, *cab, notch, [this] { step(); }); }
    // E and F, once the signalman's first tick has set the route.
    void switchOnForward() {
        run(3.0f);
        press(cabkeys::SwitchOn);
        press(cabkeys::Forward);
        ASSERT_TRUE(cab->isSwitchedOn());
        ASSERT_EQ(cab->leverDirection(), 1);
    }
    float speed() const { return std::fabs(cab->vehicle->speed); }

    // Metres from the front of the train to the signal's post ahead; -1 once
    // the front has passed it (it is then behind, within 100 m); -2 when it
    // is neither.
    float toSignal(const char* name) const {
        int8_t side = 1;
        TrainCoupler* c = cab->directionCoupler();
        TrainWheel* lead = c ? findAtpWheel(c, 0, side) : nullptr;
        if (!lead) return -2;
        for (int8_t direction : {side, int8_t(-side)}) {
            TrackSearchFilter filter;
            filter.insert(TrackSearchQuery::objects(Kinds::Signal, direction == side ? 600.0f : 100.0f, 0, 1));
            std::vector<TrackSearchResult> results;
            lead->trackPosition.search(direction, filter, results);
            for (const TrackSearchResult& r : results) {
                auto* o = dynamic_cast<Scene::TerrainTrackObject*>(r.trackObject.get());
                if (o && o->signal && o->signal->name == name) return direction == side ? r.distance : -1.0f;
            }
        }
        return -2;
    }
    TrafficControl::Block* block(const char* name) {
        TrafficControl::Block* b = system->findBlock(name);
        EXPECT_NE(b, nullptr) << name;
        return b;
    }
    void holdAtDanger(const char* blockBeyond) {
        if (TrafficControl::Block* b = block(blockBeyond)) b->forceOccupied();
    }
};

// Every eastbound signal of the line held at danger in turn (the block
// beyond it occupied), so that the train meets every block length there is.
// Driven at full power from Westgate and never eased, the train is stopped
// before the signal and held there. The stop board at the Eastgate buffer
// stop has no block beyond it to read: there the protection allows 15 km/h
// and the buffer stop ends the run.
TEST_F(Protection, FullPowerStopsBeforeEverySignalAtDanger) {
    struct Case {
        const char* signal;
        const char* beyond;
        bool lineSpeed;  // the train has room to reach it before
    };
    const Case cases[] = {{"WGAE", "A1", false}, {"A1E", "A2", false}, {"A2E", "MK1", true}, {"MK1E", "A3", true},
                          {"A3E", "A4", true},   {"A4E", "RS1", true}, {"RS1E", "A5", true}, {"A5E", "A6", true},
                          {"A6E", "EGA", true},  {"EGAE", "EG1", true}, {"EG1E", nullptr, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.signal);
        load();
        if (c.beyond) holdAtDanger(c.beyond);
        switchOnForward();
        moveHandleTo(4);
        float fastest = 0, nearest = 1e9f, closing = 0;
        bool passed = false;
        float standing = 0;
        for (int i = 0; i < 4000 && standing < 20.0f; ++i) {
            step();
            fastest = std::fmax(fastest, speed());
            const float to = toSignal(c.signal);
            if (to == -1.0f) passed = true;
            if (to >= 0) nearest = std::fmin(nearest, to);
            if (to >= 0 && to < 30.0f) closing = std::fmax(closing, speed());
            standing = speed() == 0.0f ? standing + Step : 0.0f;
            // A trip for running over the line speed downhill holds the power
            // off until the handle is brought back: the driver does so when
            // the train has come to a stand under a code that lets it run.
            if (standing > 3.0f && cab->atp.currentCode >= 2) {
                moveHandleTo(0);
                moveHandleTo(4);
                standing = 0;
            }
        }
        EXPECT_FALSE(passed) << "at " << fastest << " m/s at most";
        EXPECT_LT(nearest, 600.0f) << "came up to the signal";
        EXPECT_GE(standing, 20.0f) << "held at a stand";
        if (c.lineSpeed) {
            EXPECT_GT(fastest, 16.0f) << "ran at line speed";
        }
        EXPECT_LT(closing, 4.7f) << "over the last 30 m";
        EXPECT_GT(cab->powerNotch, 0) << "the driver kept power on";
        std::printf("%s at danger: stood %.1f m before it, %.1f m/s at most\n", c.signal, double(nearest),
                    double(fastest));
        unload();
    }
}

// A driver who creeps towards a signal at danger, keeping within a speed
// band and starting again whenever the protection has stopped the train,
// never gets past it: from 5 m short of it at Westgate and from the
// platform 100 m short of the next one (each held at danger by the block
// beyond it). At 1 to 2 m/s the protection stops the train at once; under
// its tolerance it holds the train once the stop code has stood for 8 s.
TEST_F(Protection, CreepingCannotPassASignalAtDanger) {
    struct Case {
        const char* signal;
        const char* beyond;
        float low, high;  // m/s
    };
    const Case cases[] = {{"WG1E", "WGA", 1.0f, 2.0f}, {"WGAE", "A1", 1.0f, 2.0f}, {"WG1E", "WGA", 0.3f, 0.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.signal) + " at " + std::to_string(c.low) + " m/s");
        load();
        holdAtDanger(c.beyond);
        switchOnForward();
        bool passed = false, stopped = false;
        float fastest = 0;
        for (int i = 0; i < 1200; ++i) {
            if (speed() == 0.0f && fastest > 0.0f && (cab->atp.autobrakeLatched || cab->powerNotch > 0)) stopped = true;
            if (cab->atp.autobrakeLatched && speed() == 0.0f) moveHandleTo(0);  // that releases the protection's brake
            if (speed() < c.low && cab->powerNotch < 1) moveHandleTo(1);
            if (speed() > c.high && cab->powerNotch > 0) moveHandleTo(0);
            step();
            fastest = std::fmax(fastest, speed());
            passed = passed || toSignal(c.signal) == -1.0f;
        }
        EXPECT_FALSE(passed);
        EXPECT_TRUE(stopped) << "the protection stopped the train";
        EXPECT_GT(fastest, std::fmin(c.low, 0.6f)) << "the train crept";
        EXPECT_LT(fastest, c.high + 0.5f);
        unload();
    }
}

// At full power into a caution code (the signal after next at danger), the
// protection brakes the train back to the caution speed by the caution
// signal, though the driver never eases.
TEST_F(Protection, OverspeedIsBrakedBack) {
    load();
    holdAtDanger("MK1");
    switchOnForward();
    moveHandleTo(4);
    float inCaution = 0, fastest = 0;
    bool intervened = false;
    for (int i = 0; i < 2000 && !(inCaution > 0 && cab->atp.currentCode == 1); ++i) {
        step();
        if (cab->atp.currentCode != 2) continue;
        inCaution += Step;
        fastest = std::fmax(fastest, speed());
        intervened = intervened || cab->atp.autobrakeLatched;
    }
    ASSERT_GT(inCaution, 10.0f) << "ran under the caution code";
    EXPECT_GT(fastest, 15.0f) << "ran over the caution speed";
    EXPECT_TRUE(intervened);
    EXPECT_LT(speed(), 11.1f) << "at the caution signal";
    EXPECT_EQ(cab->powerNotch, 4);
}

// An intervention holds the traction off, with the handle left at full
// power, until the handle is brought back to 0, also while the code changes
// under the hold: to caution and back, to a stop (whose buzzer window also
// runs out, and ends with the code) and back, or not at all. The trip comes
// from running over the line speed at full power.
TEST_F(Protection, AnInterventionHoldsTheTractionOffUntilTheHandleIsAtZero) {
    struct Case {
        const char* name;
        const char* occupied;  // held occupied for a while during the hold
    };
    const Case cases[] = {{"no change", nullptr}, {"caution and back", "MK1"}, {"stop and back", "A2"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        load();
        switchOnForward();
        moveHandleTo(4);
        for (int i = 0; i < 600 && !cab->atp.autobrakeLatched; ++i) step();
        ASSERT_TRUE(cab->atp.autobrakeLatched) << "the protection steps in over the line speed";
        const int16_t tripCode = cab->atp.currentCode;
        auto traction = [&] {
            float force = 0;
            for (Train* t : session.vehicles()) force = std::fmax(force, std::fabs(t->tractionForce));
            return force;
        };
        std::set<int16_t> codes;
        float held = 0, strongest = 0;
        for (float t = 0; t < 35.0f; t += Step) {
            if (c.occupied && t >= 2.0f && t < 14.0f) holdAtDanger(c.occupied);
            if (c.occupied && t >= 14.0f) block(c.occupied)->forceFree();
            step();
            codes.insert(cab->atp.currentCode);
            // The motors' force fades over about a second after the cut.
            if (t >= 2.0f) {
                strongest = std::fmax(strongest, traction());
                held += Step;
            }
        }
        EXPECT_EQ(cab->powerNotch, 4);
        EXPECT_EQ(strongest, 0.0f) << "traction came back while the handle stood at 4";
        EXPECT_GT(held, 30.0f);
        if (c.occupied) {
            EXPECT_GT(codes.size(), 1u) << "the code changed during the hold";
            EXPECT_EQ(cab->atp.currentCode, tripCode) << "and came back";
        }
        moveHandleTo(0);
        EXPECT_FALSE(cab->atp.autobrakeLatched) << "the handle at 0 releases the hold";
        moveHandleTo(4);
        run(3.0f);
        EXPECT_GT(traction(), 0.0f) << "traction again";
        unload();
    }
}

// Standing at a stop code, the driver puts the lever to reverse and back,
// or looks out of another camera and back, while the buzzer sounds: the
// buzzer goes on where it left off and sounds for the rest of its 5 s, then
// the brakes are held and it falls silent.
TEST_F(Protection, TheBuzzerSoundsItsWholeTimeAfterReverseOrAnotherCamera) {
    const uint16_t Camera1 = 0x31, Camera2 = 0x32;
    const struct {
        const char* name;
        std::vector<uint16_t> keys;
    } rows[] = {{"reverse and back", {cabkeys::Reverse, cabkeys::Reverse, cabkeys::Forward, cabkeys::Forward}},
                {"another camera and back", {Camera2, Camera1}}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        load();
        holdAtDanger("WGA");
        switchOnForward();
        Sound::Sound2D* buzzer = cab->cabSounds[TRAINSOUND_CAB_ATPBUZZER];
        ASSERT_NE(buzzer, nullptr);
        ASSERT_EQ(cab->focus, FocusOwnCab);
        auto sounding = [&] { return buzzer->playRequest == Sound::SoundBase::PlayLooping; };
        for (int i = 0; i < 200 && cab->atp.buzzerTime < 1.0f; ++i) step();
        ASSERT_EQ(cab->atp.currentCode, 1) << "a stop code";
        ASSERT_TRUE(sounding());
        for (const uint16_t key : row.keys) press(key);
        ASSERT_EQ(cab->leverDirection(), 1);
        ASSERT_EQ(cab->focus, FocusOwnCab);
        ASSERT_EQ(cab->atp.currentCode, 1);
        const float left = 5.0f - cab->atp.buzzerTime;
        ASSERT_GT(left, 1.0f) << "its window did not start afresh";
        float silent = 0, sounded = 0;
        bool held = false;
        for (int i = 0; i < 200 && !held; ++i) {
            step();
            if (cab->atp.buzzerTime < 5.0f) (sounding() ? sounded : silent) += Step;
            held = cab->atp.buzzerTime >= 5.0f;
        }
        EXPECT_EQ(silent, 0.0f) << "silent for " << silent << " s of its window";
        EXPECT_NEAR(sounded, left, 2 * Step);
        ASSERT_TRUE(held);
        run(1.0f);
        EXPECT_FALSE(sounding()) << "silent once the brakes are held";
        EXPECT_EQ(speed(), 0.0f);
        unload();
    }
}

// Once the signal clears, the driver takes the handle back to 0 and drives on.
TEST_F(Protection, TrainStoppedAtDangerGoesOnWhenTheSignalClears) {
    load();
    holdAtDanger("WGA");
    switchOnForward();
    moveHandleTo(4);
    run(20.0f);
    ASSERT_EQ(speed(), 0.0f);
    ASSERT_GT(toSignal("WG1E"), 0.0f);
    block("WGA")->forceFree();
    run(3.0f);
    EXPECT_EQ(speed(), 0.0f) << "held while the handle stays at power";
    moveHandleTo(0);
    moveHandleTo(4);
    bool passed = false;
    for (int i = 0; i < 150; ++i) {
        step();
        passed = passed || toSignal("WG1E") == -1.0f;
    }
    EXPECT_TRUE(passed) << "passed the cleared signal";
    EXPECT_GT(speed(), 5.0f);
}

}  // namespace
