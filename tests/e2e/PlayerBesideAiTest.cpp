// "Morning Service" in player mode: the user drives unit 105 out of the
// depot by its keys, crawls, then stops it on the line for half an hour.
// The automatic trains behind wait at the signals, nothing runs into
// anything or past a signal at danger. Then the user hands the cab to the
// automatic driver (A): the unit moves on, the service carries on and at its
// end all five units, the player's too, are taken into the depot.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "LineWatch.h"
#include "CabKeys.h"
#include "SampleTool.h"
#include "activity/Activity.h"
#include "fixtures/ActivitySession.h"
#include "fixtures/TempDir.h"
#include "foundation/DataFiles.h"
#include "foundation/FileStream.h"
#include "foundation/PackIndex.h"
#include "game/MapFile.h"
#include "train/TrainCab.h"
#include "train/Consist.h"
#include "train/TrainCabDef.h"
#include "train/TrainDriver.h"

namespace {

const float Step = 0.25f;

class PlayerBesideAi : public ::testing::Test {
protected:
    TempDir dir;
    ActivitySession session;
    std::unique_ptr<Activity>& mode = session.mode;
    TrainCab* cab = nullptr;
    Control* system = nullptr;
    std::unique_ptr<linewatch::LineWatch> watch;

    void SetUp() override {
        std::string printed;
        ASSERT_TRUE(makeSampleWithTool(dir.path() + "/work", &printed)) << printed;
        std::string loading;
        ASSERT_TRUE(session.loadActivity("Sample", "Morning Service.act", 0, &loading));
        EXPECT_EQ(loading.find("Cannot"), std::string::npos) << loading;
        ASSERT_FALSE(mode->controls.empty());
        system = mode->controls.front();
        cab = dynamic_cast<TrainCab*>(mode->cabInput);
        ASSERT_NE(cab, nullptr) << "the player's cab takes the keys";
        watch.reset(new linewatch::LineWatch(system, session.vehicles()));
    }
    void TearDown() override {
        session.unload();
        resetPackIndex();
    }

    void step() {
        session.step(Step);
        watch->check(Step);
    }
    void runUntil(uint32_t clock) {
        while (system->clock < clock) step();
    }
    void press(uint16_t key) { cabkeys::press(*mode, key, [this] { step(); }); }
    void moveHandleTo(int32_t notch) { cabkeys::moveHandleTo(*mode, *cab, notch, [this] { step(); }); }
    // A key pressed with Shift held.
    void pressShifted(uint16_t key) {
        mode->onKeyDown(0x10, true, false);
        step();
        press(key);
        mode->onKeyUp(0x10);
        step();
    }
    // The cab of unit 105 whose automatic driver runs, or null.
    TrainCab* drivingCabOfTheUnit() const {
        for (Consist* c : Consist::all()) {
            bool ours = false;
            for (ConsistMember* m : c->members) ours = ours || m->vehicle == cab->vehicle;
            if (!ours) continue;
            for (TrainCab* k : c->cabs)
                if (k->driver.isActive()) return k;
        }
        return nullptr;
    }
    // The user goes to a cab: Tab to its vehicle, then its camera.
    void takeCab(TrainCab* target) {
        for (int i = 0; i < 20 && mode->followedTrain != target->vehicle; ++i) press(0x09);
        ASSERT_EQ(mode->followedTrain, target->vehicle);
        const auto& cabs = target->vehicle->cabs;
        const size_t n = size_t(std::find(cabs.begin(), cabs.end(), target) - cabs.begin());
        press(uint16_t('1' + n));
        ASSERT_EQ(mode->cabInput, static_cast<InputControl*>(target)) << "the camera of the cab takes its keys";
    }
    // The runs each automatic timetable has done.
    std::map<std::string, uint32_t> runsDone() const {
        std::map<std::string, uint32_t> done;
        for (const auto& entry : system->timetables)
            if (entry.second->code != "T105") done[entry.second->code.c_str()] = entry.second->currentIndex;
        return done;
    }
    std::string faults() const {
        std::ostringstream out;
        for (const std::string& f : watch->faults) out << f << "\n";
        return out.str();
    }
};

TEST_F(PlayerBesideAi, TrainsWaitBehindAUnitStoppedOnTheLineAndGoOnWhenItMoves) {
    // Out of the depot once its signal has cleared, at the first notch: the
    // unit rolls through Westgate without stopping and comes to a stand on
    // the line beyond it.
    runUntil(8 * 3600 + 90);
    press(cabkeys::SwitchOn);
    press(cabkeys::Forward);
    ASSERT_TRUE(cab->isSwitchedOn());
    moveHandleTo(1);
    runUntil(8 * 3600 + 10 * 60);
    moveHandleTo(0);

    // Left standing for half an hour: the automatic trains leave the depot
    // and come up behind it, each waiting at its signal.
    const std::map<std::string, uint32_t> atStop = runsDone();
    runUntil(8 * 3600 + 40 * 60);
    EXPECT_EQ(cab->vehicle->speed, 0.0f) << "the unit stands";
    EXPECT_TRUE(watch->faults.empty()) << faults();
    size_t waiting = 0;
    for (const auto& entry : runsDone()) waiting += entry.second == atStop.at(entry.first) ? 1 : 0;
    EXPECT_GT(waiting, 0u) << "a train waits behind the unit";

    // The automatic driver takes the cab: the unit moves on, and within half
    // an hour every automatic timetable has done more runs.
    press(cabkeys::Ai);
    EXPECT_TRUE(cab->driver.isActive()) << "the A key hands the cab to the automatic driver";
    const std::map<std::string, uint32_t> atMove = runsDone();
    runUntil(8 * 3600 + 70 * 60);
    EXPECT_NE(cab->vehicle->speed, 0.0f) << "the unit runs";
    for (const auto& entry : runsDone())
        EXPECT_GE(entry.second, atMove.at(entry.first) + 2) << entry.first << " carries on";

    // After the player's duty the timetable's runs are automatic, the unit's
    // too: at the end of the service every unit is taken into the depot.
    size_t planned = 0, arrived = 0;
    while (system->clock < 12 * 3600 && !linewatch::arrivalsDone(system, &planned, &arrived)) step();
    EXPECT_TRUE(linewatch::arrivalsDone(system, &planned, &arrived))
        << "by " << linewatch::clockText(system->clock) << " " << arrived << " of " << planned
        << " planned arrivals were in the depot";
    for (const auto& entry : system->timetables)
        EXPECT_EQ(entry.second->currentIndex, entry.second->entries.size())
            << entry.second->code.c_str() << " ran all its runs";
    EXPECT_TRUE(watch->faults.empty()) << faults();
}

// The user's duty, driven by the automatic driver without a run of its
// own, ends when unit 105 stands in Westgate on its third run: the user goes
// to the driving cab, takes it back (A) and switches it off (Shift+E). The
// timetable's automatic driver takes the unit on at 08:18, and at the end of
// the service it goes into the depot with the others.
TEST_F(PlayerBesideAi, AfterTheDutyTheUnitIsTakenOnAndIntoTheDepot) {
    runUntil(8 * 3600 + 90);
    press(cabkeys::SwitchOn);
    press(cabkeys::Forward);
    press(cabkeys::Ai);
    ASSERT_TRUE(cab->driver.isActive());

    TrafficControl::Timetable* own = system->timetables.at(String("T105"));
    auto standsInWestgate = [&] {
        const TrafficControl::TimetableEntry* e = own->current();
        return own->currentIndex == 2 && e && e->train && e->train->block &&
               std::string(e->train->block->name.c_str()).rfind("WG", 0) == 0 && cab->vehicle->speed == 0.0f;
    };
    while (system->clock < 8 * 3600 + 17 * 60 && !standsInWestgate()) step();
    ASSERT_TRUE(standsInWestgate()) << "105 back in Westgate before its third run, at "
                                    << linewatch::clockText(system->clock);
    TrainCab* driving = drivingCabOfTheUnit();
    ASSERT_NE(driving, nullptr);
    takeCab(driving);
    press(cabkeys::Ai);
    EXPECT_FALSE(driving->driver.isActive()) << "the A key takes the cab back";
    pressShifted(cabkeys::SwitchOn);
    EXPECT_FALSE(driving->isSwitchedOn());

    runUntil(8 * 3600 + 25 * 60);
    EXPECT_GT(own->currentIndex, 2u) << "the automatic driver took 105 on";
    size_t planned = 0, arrived = 0;
    while (system->clock < 12 * 3600 && !linewatch::arrivalsDone(system, &planned, &arrived)) step();
    EXPECT_TRUE(linewatch::arrivalsDone(system, &planned, &arrived))
        << "by " << linewatch::clockText(system->clock) << " " << arrived << " of " << planned
        << " planned arrivals were in the depot";
    EXPECT_TRUE(watch->faults.empty()) << faults();
}

}  // namespace
