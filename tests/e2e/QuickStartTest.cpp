// "Morning Service" in player mode, unit 105 started by a quick hand wherever
// it stands before a red signal: on Y1 at the start of the activity (E, P, F
// and Q four times at once), and at each terminus platform it waits at for
// its run under the automatic driver (the cab taken back with A, then Q to
// full power), WG1 while the signalman holds its departures. The protection holds it before the signal each time, and the
// line watch, told to watch the user's unit too, sees no signal passed at
// danger. Handed back to the automatic driver (the handle at 0, A), the unit
// runs on, and the service ends with every unit in the depot.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <set>
#include <string>

#include "FrontToSignal.h"
#include "MorningService.h"

namespace {

using morning::PlayerBesideAi;

class QuickStart : public PlayerBesideAi {
protected:
    void SetUp() override {
        PlayerBesideAi::SetUp();
        if (HasFatalFailure()) return;
        watch->signalsByHand = true;
    }
    // Substeps of a quick hand's pace.
    void run(float seconds) {
        for (float t = 0; t < seconds; t += 0.1f) {
            session.step(0.1f);
            watch->check(0.1f);
        }
    }
    // A key held 0.15 s, the next 0.15 s later.
    void quickKey(uint16_t key) {
        mode->onKeyDown(key, false, false);
        run(0.15f);
        mode->onKeyUp(key);
        run(0.15f);
    }
    // Q pressed until the handle of the cab stands at full power.
    void quickFullPower(const TrainCab* driving) {
        for (int i = 0; i < 10 && driving->powerNotch < 4; ++i) quickKey(cabkeys::PowerUp);
        ASSERT_EQ(driving->powerNotch, 4);
    }
    // The red signal ahead of the cab's end, or null.
    static const TrafficControl::Signal* redAhead(const TrainCab* driving) {
        const TrainCoupler* front = driving->directionCoupler();
        if (!front) return nullptr;
        const TrafficControl::Signal* s = linewatch::signalAhead(front->trackPosition, front->end() == 1 ? 1 : -1);
        return s && linewatch::atDanger(s) ? s : nullptr;
    }
    // With the handle at full power, 20 s while the signal stays red: the
    // front stands before it with the brakes held.
    void heldBefore(const TrainCab* driving, const TrafficControl::Signal* signal, const char* where) {
        const std::string name = signal->name.c_str();
        float nearest = frontToSignal(driving, name.c_str()), fastest = 0, standing = 0;
        ASSERT_GT(nearest, 0.0f) << where << ": before " << name;
        for (float t = 0; t < 20.0f && linewatch::atDanger(signal); t += 0.1f) {
            run(0.1f);
            nearest = std::fmin(nearest, frontToSignal(driving, name.c_str()));
            fastest = std::fmax(fastest, std::fabs(driving->vehicle->speed));
            standing = driving->vehicle->speed == 0.0f ? standing + 0.1f : 0.0f;
        }
        std::printf("%s: held %.2f m before %s (%.2f m/s at most, standing %.1f s)\n", where, double(nearest),
                    name.c_str(), double(fastest), double(standing));
        EXPECT_GT(nearest, 0.0f) << where << ": front past " << name << " at " << fastest << " m/s at most";
        EXPECT_LT(fastest, 1.5f) << where;
        EXPECT_TRUE(standing > 5.0f || !linewatch::atDanger(signal)) << where << ": stands";
    }
    bool atTerminusPlatform(std::string* platform) const {
        const TrafficControl::TrainRecord* r = unitRecord();
        if (!r || !r->block) return false;
        *platform = r->block->name.c_str();
        return *platform == "WG1" || *platform == "WG2" || *platform == "EG1" || *platform == "EG2";
    }
};

TEST_F(QuickStart, HeldBeforeTheRedSignalOnY1AndAtEveryTerminusPlatform) {
    for (uint16_t key : {cabkeys::SwitchOn, uint16_t(0x50), cabkeys::Forward}) quickKey(key);
    quickFullPower(cab);
    const TrafficControl::Signal* y1e = system->findSignal("Y1E");
    ASSERT_NE(y1e, nullptr);
    ASSERT_TRUE(linewatch::atDanger(y1e));
    heldBefore(cab, y1e, "Y1 at the start");
    cabkeys::moveHandleTo(*mode, *cab, 0, [this] { step(); });
    runUntil(8 * 3600 + 90);
    press(cabkeys::Ai);
    ASSERT_TRUE(cab->driver.isActive());
    // Its run leaves WG1 at once: the signalman holds WG1's departures, so
    // that it waits there before the red exit signal.
    command("WG1 VVI");

    std::set<std::string> tried;
    float stood = 0;
    std::string platform;
    while (system->clock < 11 * 3600 && tried.size() < 4) {
        step();
        TrainCab* driving = drivingCabOfTheUnit();
        const bool waits = driving && cab->vehicle->speed == 0.0f && atTerminusPlatform(&platform) &&
                           !tried.count(platform) && redAhead(driving);
        stood = waits ? stood + morning::Step : 0.0f;
        if (stood < 20.0f) continue;
        stood = 0;
        tried.insert(platform);
        const TrafficControl::Signal* signal = redAhead(driving);
        takeCab(driving);
        if (HasFatalFailure()) return;
        press(cabkeys::Ai);
        ASSERT_FALSE(driving->driver.isActive()) << "taken back in " << platform;
        quickFullPower(driving);
        heldBefore(driving, signal, platform.c_str());
        cabkeys::moveHandleTo(*mode, *driving, 0, [this] { step(); });
        if (platform == "WG1") command("WG1 VVO");
        press(cabkeys::Ai);
        ASSERT_TRUE(driving->driver.isActive()) << "handed back in " << platform;
    }
    std::string seen;
    for (const std::string& p : tried) seen += " " + p;
    std::printf("held at%s by %s\n", seen.c_str(), linewatch::clockText(system->clock).c_str());
    EXPECT_EQ(tried.size(), 4u) << "105 waited at" << seen;
    runToTheEnd();
}

}  // namespace
