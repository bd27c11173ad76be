// "Morning Service" in player mode, unit 105 driven by a user's hands through
// the real cab keys along part of its duty (stopping at the markers, short
// of them, past them and backing up, through stations, at the buffer stop,
// standing for up to 40 minutes), then handed to the automatic driver (E and
// A, standing or running, or the cab switched off after the duty; sometimes
// taken back and handed over again). Each seed's schedule is run to the last
// arrival in the depot with the line watcher on: every unit comes home, no
// train is led into a block another train stands in, no two units couple,
// nothing passes a signal at danger or stands with the way clear.
//
// CI runs the rows below: the schedules of the issues users met, the seeds
// that found faults, and seeds that cover every kind of stop and hand-over.
// Any other seeds, one line each:
//   ORVANE_HANDS_SEEDS=1-300 build-test/tests/test_e2e --gtest_filter='PlayerHands.Seeds'
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "HandsSchedule.h"
#include "MorningService.h"
#include "PlayerHands.h"

namespace {

using hands::Goal;
using hands::Schedule;
using hands::StopPlan;

class PlayerHands : public morning::PlayerBesideAi {
protected:
    std::unique_ptr<hands::Hands> user;

    void SetUp() override {
        morning::PlayerBesideAi::SetUp();
        if (HasFatalFailure()) return;
        user.reset(new hands::Hands(*mode, morning::Step, [this] { step(); }));
        // Unit 105 is the user's while a cab of it is on without its
        // automatic driver.
        watch->recordByHand = [this](const TrafficControl::TrainRecord* r) {
            return r->matchesCode("105") && linewatch::byHand(cab->vehicle);
        };
    }

    // The goal of a stop on leg i.
    static Goal goalOf(int leg, const StopPlan& stop) {
        const char* platforms = hands::Duty[leg].platforms;
        switch (stop.how) {
        case StopPlan::Short: return Goal{Goal::Marker, platforms, -stop.metres};
        case StopPlan::Past:
        case StopPlan::PastAndBack: return Goal{Goal::Marker, platforms, stop.metres};
        // 0 m: up against it, the coupler touching it.
        case StopPlan::AtBuffer: return Goal{Goal::Buffer, "", stop.metres > 0.0f ? stop.metres : -1.5f};
        default: return Goal{Goal::Marker, platforms, 0.0f};
        }
    }

    // Plays the schedule, then runs the service to its end.
    void play(const Schedule& s) {
        std::printf("%s\n", s.text().c_str());
        user->standUntil(s.start);
        user->switchOn();
        bool running = false;
        for (int i = 0; i < s.legs; ++i) {
            const StopPlan& stop = s.stops[size_t(i)];
            if (stop.how == StopPlan::Skip) continue;
            const bool last = i + 1 == s.legs;
            const Goal goal = goalOf(i, stop);
            if (last && s.aiRunning) {
                // A after a while on the way, the unit running.
                user->driveTo(goal, system->clock + s.runningFor);
                running = true;
                break;
            }
            user->driveTo(goal, system->clock + 40 * 60);
            if (stop.how == StopPlan::PastAndBack)
                user->driveTo(Goal{Goal::Marker, hands::Duty[i].platforms, 0.0f}, system->clock + 10 * 60, true);
            if (last) break;
            user->standUntil(system->clock + stop.stand);
            if (i == hands::EastgateLeg) {
                ASSERT_TRUE(user->changeEnds()) << "the user walks to the other cab";
            }
        }
        if (!running) {
            if (s.switchOff) {
                user->switchOff();
            } else {
                if (s.changeEndsFirst) {
                    ASSERT_TRUE(user->changeEnds());
                }
                user->standUntil(system->clock + s.standBeforeA);
            }
        }
        if (!s.switchOff) {
            user->switchOn();
            user->ai();
            // At a terminus it may change ends at once.
            EXPECT_NE(drivingCabOfTheUnit(), nullptr) << "A hands the unit to the automatic driver";
        }
        std::printf("handed over at %s\n", linewatch::clockText(system->clock).c_str());
        if (s.takeBack) {
            user->standUntil(system->clock + s.takeBackAfter);
            TrainCab* driving = drivingCabOfTheUnit();
            if (driving && user->takeCab(driving)) {
                user->ai();
                EXPECT_FALSE(driving->driver.isActive()) << "A takes the cab back";
                user->standUntil(system->clock + s.holdTaken);
                // The next run's order may have taken the standing unit on
                // meanwhile ("<AI>" on the status line), and switched the cab
                // off at the end of the run: E and A only when nothing drives.
                if (!drivingCabOfTheUnit()) {
                    user->switchOn();
                    user->ai();
                }
                EXPECT_NE(drivingCabOfTheUnit(), nullptr) << "and hands it over again";
                std::printf("taken back and handed over again at %s\n",
                            linewatch::clockText(system->clock).c_str());
            }
        }
        runToTheEnd(true);
    }
};

// The schedules users met, and seeds that found faults or cover the rest.
struct Row {
    const char* name;
    uint32_t seed;  // 0: the schedule below
    Schedule schedule;
};

void PrintTo(const Row& r, std::ostream* out) { *out << r.name; }

// Through Westgate, Market and Riverside without stopping to 1 m short of
// the buffer stop at Eastgate, A at the cab facing it (08:07:53, before the
// unit's 08:09 departure; the other row after it).
Schedule toTheBufferStop(uint32_t standBeforeA, float metres = 1.0f) {
    Schedule s;
    s.start = 8 * 3600 + 90;
    s.legs = hands::EastgateLeg + 1;
    s.stops.assign(size_t(s.legs), StopPlan{StopPlan::Skip, 0.0f, 0});
    s.stops.back() = StopPlan{StopPlan::AtBuffer, metres, 0};
    s.standBeforeA = standBeforeA;
    return s;
}

class HandsRows : public PlayerHands, public ::testing::WithParamInterface<Row> {};

TEST_P(HandsRows, TheServiceEndsWithEveryUnitInTheDepot) {
    const Row& row = GetParam();
    play(row.seed ? Schedule::make(row.seed) : row.schedule);
}

// The first case (A before and after the unit's departure from
// Eastgate, and with the unit run up against the buffer stop, which holds it
// until let go); then seeds that found faults: A at Eastgate with the cab
// facing the buffer stop, at the marker, short of it, running into the
// platform (15, 20, 23: the unit never changed ends and the line stood); the
// depot taking a late unit in by its service number while it still had a
// run to make (17, 72); backing into Westgate in front of the next unit out
// of the depot (24, 34); and A while running, taken back and handed over
// again (30); run up against the buffer stop at Eastgate, ends changed and
// driven back by hand, the cab switched off at the end of the duty (919).
// Seeds 8, 32, 33, 344, 389 and 626 found faults of the watcher and of the
// hands themselves, and pass with the others outside CI.
INSTANTIATE_TEST_SUITE_P(
    Rows, HandsRows,
    ::testing::Values(Row{"BufferStopAtEastgateThenA", 0, toTheBufferStop(150)},
                      Row{"BufferStopAtEastgateThenALate", 0, toTheBufferStop(420)},
                      Row{"UpAgainstTheBufferStopAtEastgateThenA", 0, toTheBufferStop(150, 0.0f)},
                      Row{"Seed15", 15, {}}, Row{"Seed17", 17, {}}, Row{"Seed20", 20, {}}, Row{"Seed23", 23, {}},
                      Row{"Seed24", 24, {}}, Row{"Seed30", 30, {}}, Row{"Seed34", 34, {}}, Row{"Seed72", 72, {}},
                      Row{"Seed919", 919, {}}),
    [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

// The second case: out of the depot, through Westgate into the
// interlocking beyond (08:03), standing there while the next unit comes out
// of the depot to WG1, backing into WG1 at 08:06:43 when no train comes,
// holding there and E and A at 08:43. The unit behind waits at its signal,
// no unit comes into the platform 105 stands in or couples to it, and the
// service ends with every unit in the depot.
TEST_F(PlayerHands, OverrunPastWestgateBackedInAndHeld) {
    user->standUntil(8 * 3600 + 90);
    user->switchOn();
    user->driveTo(Goal{Goal::Marker, "WG1", 90.0f}, 8 * 3600 + 10 * 60);
    EXPECT_FALSE(unitIn("WG1")) << "past Westgate";
    user->standUntil(8 * 3600 + 6 * 60 + 43);
    user->driveTo(Goal{Goal::Marker, "WG1", 0.0f}, 8 * 3600 + 20 * 60, true);
    user->standUntil(8 * 3600 + 43 * 60);
    user->switchOn();
    user->ai();
    EXPECT_NE(drivingCabOfTheUnit(), nullptr);
    runToTheEnd(true);
}

// The same backed carelessly into the next unit coming out of the depot:
// they couple (the user's doing). The depot unit's automatic driver hands
// over, so that A in 105's cab takes the joined train on; before, both cabs
// stayed on and the brakes held it for good.
TEST_F(PlayerHands, BackedIntoTheNextUnitTheJoinedTrainGoesOnAfterA) {
    user->standUntil(8 * 3600 + 90);
    user->switchOn();
    user->driveTo(Goal{Goal::Marker, "WG1", 90.0f}, 8 * 3600 + 10 * 60);
    user->lookBack = false;
    user->standUntil(8 * 3600 + 4 * 60 + 5);
    user->driveTo(Goal{Goal::Marker, "WG1", 0.0f}, 8 * 3600 + 8 * 60, true);
    Consist* joined = cab->vehicle->getConsist();
    ASSERT_EQ(joined->members.size(), 4u) << "105 backed into 101";
    EXPECT_EQ(joined->countActiveCabs(), 1) << "only the user's cab stays on";
    user->switchOn();
    user->ai();
    bool moved = false;
    while (system->clock < 8 * 3600 + 20 * 60 && !moved) {
        step();
        moved = cab->vehicle->speed != 0.0f;
    }
    EXPECT_TRUE(moved) << "the joined train goes on after A";
    EXPECT_EQ(cab->vehicle->getConsist()->countActiveCabs(), 1);
}

// Seeds from ORVANE_HANDS_SEEDS ("1-300" or "7,12,40"), a line each.
TEST_F(PlayerHands, Seeds) {
    const char* spec = std::getenv("ORVANE_HANDS_SEEDS");
    if (!spec) GTEST_SKIP() << "set ORVANE_HANDS_SEEDS";
    std::vector<uint32_t> seeds;
    for (const char* p = spec; *p;) {
        char* end = nullptr;
        const uint32_t a = uint32_t(std::strtoul(p, &end, 10));
        uint32_t b = a;
        if (*end == '-') b = uint32_t(std::strtoul(end + 1, &end, 10));
        for (uint32_t k = a; k <= b; ++k) seeds.push_back(k);
        p = *end ? end + 1 : end;
    }
    const ::testing::TestResult* result = ::testing::UnitTest::GetInstance()->current_test_info()->result();
    for (uint32_t seed : seeds) {
        if (seed != seeds.front()) {
            TearDown();
            SetUp();
        }
        const int before = result->total_part_count();
        play(Schedule::make(seed));
        std::printf("SEED %u %s\n", seed, result->total_part_count() > before ? "FAILED" : "ok");
    }
}

}  // namespace
