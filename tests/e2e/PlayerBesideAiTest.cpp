// "Morning Service" in player mode, unit 105 handed to the automatic driver
// (A) by the real keys: after standing on the line for half an hour; after
// its duty; and at any moment of the service in a table of hand-overs, from
// the depot (also late, after the unit's first runs are over, and so late
// that it or a unit waiting behind it can make no run any more), on the line
// and at a platform. The automatic trains wait behind it where they must,
// nothing runs into anything or past a signal at danger, and at the end of
// the service all five units, the player's too, are in the depot. In AI
// mode, E and A in a cab of 105 while the automatic drivers run it leave
// the service running.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <set>
#include <ostream>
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
#include "traffic/TrainRecord.h"
#include "traffic/Yard.h"
#include "traffic/YardRecords.h"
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
        ASSERT_TRUE(session.loadActivity("Sample", "Morning Service.act", aiMode(), &loading));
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
    // "Player mode" (0) or "AI mode" (1).
    virtual uint8_t aiMode() const { return 0; }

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
    // The duty driven by the automatic driver without a run of its own (E, F
    // and A at the depot) until 105 stands in Westgate on its third run and
    // the driver has changed ends; the user then goes to the driving cab and
    // takes it back (A). Returns that cab, or null on a failure.
    TrainCab* dutyDoneAndCabTakenBack() {
        runUntil(8 * 3600 + 90);
        press(cabkeys::SwitchOn);
        press(cabkeys::Forward);
        press(cabkeys::Ai);
        EXPECT_TRUE(cab->driver.isActive());
        TrafficControl::Timetable* own = system->timetables.at(String("T105"));
        auto standsInWestgate = [&] {
            const TrafficControl::TimetableEntry* e = own->current();
            return own->currentIndex == 2 && e && e->train && e->train->block &&
                   std::string(e->train->block->name.c_str()).rfind("WG", 0) == 0 && cab->vehicle->speed == 0.0f;
        };
        float stood = 0;
        while (system->clock < 8 * 3600 + 17 * 60 && stood < 10.0f) {
            step();
            stood = standsInWestgate() ? stood + Step : 0.0f;
        }
        EXPECT_GE(stood, 10.0f) << "105 back in Westgate before its third run, at "
                                << linewatch::clockText(system->clock);
        TrainCab* driving = stood >= 10.0f ? drivingCabOfTheUnit() : nullptr;
        if (!driving) return nullptr;
        takeCab(driving);
        if (mode->cabInput != static_cast<InputControl*>(driving)) return nullptr;
        EXPECT_TRUE(driving->driver.isActive()) << "the cab at the head of the next run drives";
        press(cabkeys::Ai);
        EXPECT_FALSE(driving->driver.isActive()) << "the A key takes the cab back";
        return driving->driver.isActive() ? nullptr : driving;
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
    // The describer's record of unit 105: numbered 105… once out of the depot.
    const TrafficControl::TrainRecord* unitRecord() const {
        for (const TrafficControl::TrainRecord* r : system->trainRecords)
            if (r->matchesCode("105")) return r;
        return nullptr;
    }
    bool unitIn(const char* block) const {
        const TrafficControl::TrainRecord* r = unitRecord();
        return r && r->block && r->block->name == block;
    }
    // The depot's departure that takes a timetable's unit out: its number
    // fits the timetable's runs.
    const TrafficControl::YardDeparture* departureOf(const TrafficControl::Timetable* t) const {
        for (const TrafficControl::Yard* y : system->yards)
            for (const TrafficControl::YardDeparture* d : y->departures)
                for (const TrafficControl::TimetableEntry* e : t->entries)
                    if (TrafficControl::TrainRecord::codeMatches(d->train, e->trainCode, true)) return d;
        return nullptr;
    }
    // Runs to the last arrival in the depot and checks the end of the
    // service: every unit in the depot, every timetable through all its runs,
    // every run that had no train accounted for, and nothing the watcher saw.
    // A unit too late for every run stays in the depot: its departure and
    // its arrival are cancelled and its timetable ran none.
    void runToTheEnd() {
        size_t planned = 0, arrived = 0, cancelled = 0;
        auto over = [&] { return linewatch::arrivalsDone(system, &planned, &arrived, &cancelled); };
        while (system->clock < 12 * 3600 && !over()) step();
        EXPECT_TRUE(over()) << "by " << linewatch::clockText(system->clock) << " " << arrived << " of " << planned
                            << " planned arrivals were in the depot, " << cancelled << " cancelled";
        std::set<const TrafficControl::Block*> depot;
        for (const TrafficControl::Yard* y : system->yards)
            for (const auto& track : y->tracks) depot.insert(track.second->blocks.begin(), track.second->blocks.end());
        EXPECT_EQ(system->trainRecords.size(), 5u) << "one record a unit";
        for (const TrafficControl::TrainRecord* r : system->trainRecords)
            EXPECT_TRUE(r->block && depot.count(r->block))
                << r->code.c_str() << " stands in " << (r->block ? r->block->name.c_str() : "no block");
        for (const auto& entry : system->timetables) {
            const TrafficControl::Timetable* t = entry.second;
            EXPECT_EQ(t->currentIndex, t->entries.size()) << t->code.c_str() << " ran all its runs";
            const TrafficControl::YardDeparture* out = departureOf(t);
            const bool stayed = out && out->cancelled;
            // A run nobody ran is one its unit came too late for: it lies
            // before the unit's first run, and from then on it ran them all.
            size_t first = t->entries.size();
            for (size_t i = 0; i < t->entries.size() && first == t->entries.size(); ++i)
                if (watch->ran.count(t->entries[i])) first = i;
            std::string missed;
            for (size_t i = 0; i < t->entries.size(); ++i) {
                const TrafficControl::TimetableEntry* e = t->entries[i];
                if (watch->ran.count(e)) continue;
                EXPECT_LT(i, first) << t->code.c_str() << " " << e->trainCode.c_str() << " at "
                                    << linewatch::clockText(e->time) << " had no train after its unit came";
                missed += std::string(" ") + e->trainCode.c_str() + "@" + linewatch::clockText(e->time);
            }
            if (stayed) {
                EXPECT_EQ(first, t->entries.size()) << t->code.c_str() << " ran a run, its departure cancelled";
                std::printf("%s: its unit stayed in the depot\n", t->code.c_str());
            } else {
                EXPECT_LT(first, t->entries.size()) << t->code.c_str() << " ran none of its runs";
                if (!missed.empty())
                    std::printf("%s: its unit came too late for%s\n", t->code.c_str(), missed.c_str());
            }
        }
        // An arrival cancelled is the unit's that stayed in.
        for (const TrafficControl::Yard* y : system->yards)
            for (const TrafficControl::YardArrival* a : y->arrivals) {
                if (!a->cancelled) continue;
                bool stayed = false;
                for (const TrafficControl::YardDeparture* d : y->departures)
                    stayed = stayed || (d->cancelled && TrafficControl::TrainRecord::codeMatches(d->train, a->train, false));
                EXPECT_TRUE(stayed) << "arrival " << a->code.c_str() << " cancelled, its unit left";
            }
        EXPECT_TRUE(watch->faults.empty()) << faults();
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
    TrainCab* driving = dutyDoneAndCabTakenBack();
    ASSERT_NE(driving, nullptr);
    pressShifted(cabkeys::SwitchOn);
    EXPECT_FALSE(driving->isSwitchedOn());

    runUntil(8 * 3600 + 25 * 60);
    EXPECT_GT(system->timetables.at(String("T105"))->currentIndex, 2u) << "the automatic driver took 105 on";
    size_t planned = 0, arrived = 0;
    while (system->clock < 12 * 3600 && !linewatch::arrivalsDone(system, &planned, &arrived)) step();
    EXPECT_TRUE(linewatch::arrivalsDone(system, &planned, &arrived))
        << "by " << linewatch::clockText(system->clock) << " " << arrived << " of " << planned
        << " planned arrivals were in the depot";
    EXPECT_TRUE(watch->faults.empty()) << faults();
}

// The moment the user hands unit 105 to the automatic driver.
struct HandOver {
    enum Where {
        OffThenOn,    // A with the cab still off (refused, and the status line says why), later E and A
        FromTheDepot, // E and A on Y1
        OnTheLine,    // driven out by the keys, stopped between Westgate and Market, A
        AtWestgate,   // driven out of the depot by the keys, stopped in WG1, A
        AfterTheDuty, // the duty driven by the automatic driver, taken back in Westgate (A), then A again
    } where;
    uint32_t at;  // clock of the hand-over from the depot; 0 none
    const char* name;
};

void PrintTo(const HandOver& h, std::ostream* out) { *out << h.name; }

class HandOverAtAnyTime : public PlayerBesideAi, public ::testing::WithParamInterface<HandOver> {
protected:
    // E, F and the first notch once the depot's signal has cleared; then on
    // until the unit is in the block, where the brake stops it.
    void driveOutAndStopIn(const char* const blocks[], size_t count) {
        runUntil(8 * 3600 + 90);
        press(cabkeys::SwitchOn);
        press(cabkeys::Forward);
        moveHandleTo(1);
        auto arrived = [&] {
            for (size_t i = 0; i < count; ++i)
                if (unitIn(blocks[i])) return true;
            return false;
        };
        while (system->clock < 8 * 3600 + 15 * 60 && !arrived()) step();
        ASSERT_TRUE(arrived()) << "105 driven out by " << linewatch::clockText(system->clock);
        moveHandleTo(-4);
        for (int i = 0; i < 400 && cab->vehicle->speed != 0.0f; ++i) step();
        ASSERT_EQ(cab->vehicle->speed, 0.0f) << "105 stopped by its brake";
        moveHandleTo(0);
    }
};

TEST_P(HandOverAtAnyTime, TheServiceEndsWithEveryUnitInTheDepot) {
    const HandOver& h = GetParam();
    switch (h.where) {
    case HandOver::OffThenOn:
        runUntil(7 * 3600 + 59 * 60 + 5);
        press(cabkeys::Ai);
        EXPECT_FALSE(cab->driver.isActive()) << "the automatic driver takes only a switched-on cab";
        EXPECT_NE(std::string(cab->getStatusText().c_str()).find("switch the cab on"), std::string::npos)
            << cab->getStatusText().c_str();
        [[fallthrough]];
    case HandOver::FromTheDepot:
        runUntil(h.at);
        press(cabkeys::SwitchOn);
        press(cabkeys::Ai);
        EXPECT_EQ(std::string(cab->getStatusText().c_str()).find("Controls off"), std::string::npos);
        break;
    case HandOver::OnTheLine: {
        const char* const line[] = {"A1", "A2"};
        driveOutAndStopIn(line, 2);
        if (HasFatalFailure()) return;
        press(cabkeys::Ai);
        break;
    }
    case HandOver::AtWestgate: {
        const char* const platform[] = {"WG1"};
        driveOutAndStopIn(platform, 1);
        if (HasFatalFailure()) return;
        press(cabkeys::Ai);
        break;
    }
    case HandOver::AfterTheDuty: {
        TrainCab* driving = dutyDoneAndCabTakenBack();
        ASSERT_NE(driving, nullptr);
        runUntil(system->clock + 5);
        press(cabkeys::Ai);
        EXPECT_TRUE(driving->driver.isActive()) << "and hands it over again";
        break;
    }
    }
    EXPECT_NE(drivingCabOfTheUnit(), nullptr) << "the automatic driver has the unit";
    std::printf("%s: handed over at %s\n", h.name, linewatch::clockText(system->clock).c_str());
    runToTheEnd();
}

// The issue's two runs first: E and A at 08:09:30 (the same after a refused A
// at 07:59) and at 08:10, after the unit's first run was over; on the code
// before the fix 105 never had a run again, and the second also stalled the
// whole line. Then the late ones:
// - 10:00: 105 runs its last runs without an order of its own and changes
//   ends in WG1 at the end; the depot's order at its other cab must take it
//   in (before, it was refused and WG1 stood blocked for good);
// - 10:20: 105 runs; 104, waiting behind it, can make no run any more and
//   stays in the depot (before, it came out and stood in WG1 for good);
// - 10:45: 105 itself can make no run any more: its departure is cancelled,
//   the others go while they can (before, none of the five came home).
INSTANTIATE_TEST_SUITE_P(
    Rows, HandOverAtAnyTime,
    ::testing::Values(HandOver{HandOver::OffThenOn, 8 * 3600 + 9 * 60 + 30, "AOffAt0759ThenEAndAAt080930"},
                      HandOver{HandOver::FromTheDepot, 8 * 3600 + 10 * 60 + 30, "FromTheDepotAt081030"},
                      HandOver{HandOver::FromTheDepot, 8 * 3600 + 5 * 60, "FromTheDepotAt0805"},
                      HandOver{HandOver::FromTheDepot, 8 * 3600 + 10 * 60, "FromTheDepotAt0810"},
                      HandOver{HandOver::FromTheDepot, 8 * 3600 + 20 * 60, "FromTheDepotAt0820"},
                      HandOver{HandOver::FromTheDepot, 10 * 3600, "FromTheDepotAt1000"},
                      HandOver{HandOver::FromTheDepot, 10 * 3600 + 20 * 60, "FromTheDepotAt1020"},
                      HandOver{HandOver::FromTheDepot, 10 * 3600 + 45 * 60, "FromTheDepotAt1045"},
                      HandOver{HandOver::OnTheLine, 0, "OnTheLineBetweenStations"},
                      HandOver{HandOver::AtWestgate, 0, "AtWestgateAfterTheFirstLeg"},
                      HandOver{HandOver::AfterTheDuty, 0, "AfterTheWholeDuty"}),
    [](const ::testing::TestParamInfo<HandOver>& info) { return std::string(info.param.name); });

// "AI mode": the camera in unit 105's own cab, which the automatic drivers
// use like any other. E and A there while the unit runs from its other cab:
// the cab stays off (a second cab on would hold the brakes and the whole line
// would stand behind it) and the status line says why. E and A while the
// unit stands at Eastgate between runs: the cab's driver starts, and the
// order for the next run, at the other cab, takes the unit on.
class UserInAiMode : public PlayerBesideAi {
protected:
    uint8_t aiMode() const override { return 1; }
};

TEST_F(UserInAiMode, EAndAInTheUnitsCabLeaveTheServiceRunning) {
    auto runningFromTheOtherCab = [&] {
        const TrainCab* driving = drivingCabOfTheUnit();
        return driving && driving != cab && cab->vehicle->speed != 0.0f;
    };
    while (system->clock < 8 * 3600 + 40 * 60 && !runningFromTheOtherCab()) step();
    ASSERT_TRUE(runningFromTheOtherCab()) << "105 running from its other cab by 08:40";
    for (uint16_t key : {cabkeys::SwitchOn, cabkeys::Ai}) {
        press(key);
        EXPECT_FALSE(cab->isSwitchedOn());
        EXPECT_FALSE(cab->driver.isActive());
        EXPECT_EQ(std::string(cab->getStatusText().c_str()),
                  "Controls off: the automatic driver drives this train from another cab");
    }

    auto standsAtEastgate = [&] {
        return (unitIn("EG1") || unitIn("EG2")) && cab->vehicle->speed == 0.0f && !drivingCabOfTheUnit();
    };
    while (system->clock < 9 * 3600 && !standsAtEastgate()) step();
    ASSERT_TRUE(standsAtEastgate()) << "105 between runs at Eastgate by 09:00";
    press(cabkeys::SwitchOn);
    press(cabkeys::Ai);
    ASSERT_TRUE(cab->driver.isActive()) << "E, then A with no other cab on";
    const uint32_t at = system->clock;
    while (system->clock < at + 15 * 60 && !runningFromTheOtherCab()) step();
    EXPECT_TRUE(runningFromTheOtherCab()) << "the next run taken from the other cab by "
                                          << linewatch::clockText(system->clock);
    EXPECT_FALSE(cab->isSwitchedOn()) << "the cab handed over";
    runToTheEnd();
}

}  // namespace
