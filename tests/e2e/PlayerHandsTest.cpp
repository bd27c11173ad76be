// "Morning Service" in player mode, unit 105 driven by a user's hands through
// the real cab keys along part of its duty (stopping at the markers, short
// of them, past them and backing up, through stations, at the buffer stop,
// standing for up to 40 minutes; pressing the cab keys standing, on the way
// and before a hand-over), then handed to the automatic driver (E and A,
// standing or running, or the cab switched off after the duty; sometimes
// taken back and handed over again). Each seed's schedule is run to the last
// arrival in the depot with the line watcher on: every unit comes home, no
// train is led into a block another train stands in, no two units couple,
// nothing passes a signal at danger or stands with the way clear.
//
// CI runs the rows below: the schedules of the faults users met and the
// seeds that found faults. Any other seeds, one line each, or one line of
// a schedule:
//   ORVANE_HANDS_SEEDS=1-300 build-test/tests/test_e2e --gtest_filter='PlayerHands.Seeds'
//   ORVANE_HANDS_SCHEDULE='schedule: E at 08:01:30; ...' build-test/tests/test_e2e --gtest_filter='PlayerHands.Seeds'
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "HandsFixture.h"
#include "HandsSchedule.h"

namespace {

using hands::Goal;
using hands::Press;
using hands::Schedule;
using hands::StopPlan;

class PlayerHands : public hands::HandsFixture {
protected:
    // Game seconds after a hand-over of a moving unit in which a collision
    // is the hands' doing.
    static constexpr uint32_t HandedOverMovingGrace = 5;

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
        if (s.backIn.done) backIntoTheDepot(s.backIn, s.legs == 0);
        bool running = false;
        for (int i = 0; i < s.legs; ++i) {
            const StopPlan& stop = s.stops[size_t(i)];
            // Too late for the runs of the duty, the unit is taken on by its
            // next automatic run's order where it stands at the marker.
            if (takenOn()) break;
            if (stop.how == StopPlan::Skip) continue;
            const bool last = i + 1 == s.legs;
            const Goal goal = goalOf(i, stop);
            user->ready();
            if (last && s.aiRunning) {
                // A after a while on the way, the unit running, the keys
                // pressed on the way left as they are.
                user->driveTo(goal, system->clock + s.runningFor, false, 17.5f, &s.handOverKeys, 0, false);
                running = true;
                break;
            }
            user->driveTo(goal, system->clock + 40 * 60, false, 17.5f, &stop.running, stop.putRight);
            if (stop.how == StopPlan::PastAndBack) {
                user->ready();
                user->driveTo(Goal{Goal::Marker, hands::Duty[i].platforms, 0.0f}, system->clock + 10 * 60, true);
            }
            if (last) {
                // Keys at the last stop come before changing ends to hand over.
                if (!stop.keys.empty()) user->stand(system->clock, stop.stand, stop.keys);
                break;
            }
            user->stand(system->clock, stop.stand, stop.keys);
            if (takenOn()) break;
            if (i == hands::EastgateLeg) {
                ASSERT_TRUE(user->changeEnds()) << "the user walks to the other cab";
            }
        }
        if (!running && !takenOn()) {
            if (s.changeEndsFirst && !s.switchOff) {
                ASSERT_TRUE(user->changeEnds());
            }
            user->stand(system->clock, s.standBeforeA, s.handOverKeys);
            if (s.switchOff) user->switchOff();
        }
        // A unit too late for the runs of the duty has automatic runs only:
        // the next one's order may have taken it on already ("<AI>" on the
        // status line), and A would take it back.
        if (!s.switchOff && !drivingCabOfTheUnit()) {
            user->switchOn();
            // Handed over moving, the unit may strike what it was driven
            // at before it can stand: a buffer stop a metre ahead, say.
            if (user->speed() != 0.0f) {
                const uint32_t until = system->clock + HandedOverMovingGrace;
                watch->collisionByHand = [this, until](const Consist* c) {
                    return system->clock <= until && cab->vehicle->getConsist() == c;
                };
            }
            user->ai();
            // At a terminus it may change ends at once.
            EXPECT_NE(drivingCabOfTheUnit(), nullptr) << "A hands the unit to the automatic driver";
        }
        std::printf("handed over at %s\n", linewatch::clockText(system->clock).c_str());
        if (s.takeBack) {
            user->standUntil(system->clock + s.takeBackAfter);
            TrainCab* driving = drivingCabOfTheUnit();
            if (driving && user->takeCab(driving)) {
                const TrafficControl::AiService* before = driving->driver.order;
                user->takeBack();
                // The run's order may take the unit on again while the hands
                // bring the handle to 0 ("<AI>" on the status line): it drives
                // on as when an order takes a standing unit on.
                if (driving->driver.isActive() && driving->driver.order != before) {
                    takenOn();
                    runToTheEnd(true);
                    return;
                }
                EXPECT_FALSE(driving->driver.isActive()) << "A takes the cab back";
                const uint32_t taken = system->clock;
                std::printf("taken back at %s, %.1f m/s\n", linewatch::clockText(taken).c_str(), user->speed());
                // Running, the unit is braked to a stand, or driven on to
                // the next platform when one is in sight.
                const Goal platform{Goal::Marker, "*", -s.takenMetres};
                const bool toPlatform = s.taken == Schedule::ToPlatform && user->speed() > 1.0f &&
                                        user->read(platform, false).goalAt < hands::Inf;
                if (s.taken == Schedule::HardBrake) user->brakeToStand(-4);
                if (s.taken == Schedule::EmergencyBrake) user->brakeToStand(-5);
                if (toPlatform) user->driveTo(platform, system->clock + 10 * 60);
                user->stand(taken, s.holdTaken, s.takenKeys);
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
    // Whether an order of the timetable has taken the unit on from the
    // user ("<AI>" on the status line); said once.
    bool takenOn() {
        if (!user->automatic()) return false;
        if (!saidTakenOn) std::printf("taken on by its run's order at %s\n", linewatch::clockText(system->clock).c_str());
        saidTakenOn = true;
        return true;
    }
    bool saidTakenOn = false;
    // Out of the depot to the point of the schedule, back into the depot
    // track, standing there as long as the schedule says before the way
    // out is set (by the fixture's hands, when the depot does not set it).
    // Handing over in the depot, the user waits for the route out first.
    void backIntoTheDepot(const hands::BackIn& b, bool handOverThere) {
        wayOutFrom = std::numeric_limits<uint32_t>::max();
        user->ready();
        user->driveTo(Goal{Goal::Marker, "WG1", float(b.from)}, system->clock + 20 * 60);
        user->standUntil(system->clock + b.stand);
        user->ready();
        user->driveTo(Goal{Goal::Buffer, "", float(b.buffer)}, system->clock + 20 * 60, true);
        wayOutFrom = system->clock + b.wayOut;
        std::printf("backed into the depot at %s\n", linewatch::clockText(system->clock).c_str());
        user->standUntil(wayOutFrom);
        if (handOverThere)
            while (!wayOutSet() && system->clock < wayOutFrom + 20 * 60) user->waitUntil(system->clock + 1);
    }
    // `Y1 WG1 RWI` at 07:59:50, before the depot's own departures, and 105
    // driven out to the marker in WG1.
    void routeOutOfTheDepotByHand() {
        user->standUntil(7 * 3600 + 59 * 60 + 50);
        command("Y1 WG1 RWI");
        user->switchOn();
        EXPECT_TRUE(user->driveTo(Goal{Goal::Marker, "WG1", 0.0f}, 8 * 3600 + 10 * 60));
    }
};

// The schedules users met and the seeds that found faults: a seed of the
// generator, or a fixed schedule written as its line (`Schedule::text`).
struct Row {
    const char* name;
    uint32_t seed;     // 0: the line below
    const char* line;  // "schedule: E at ..."
};

void PrintTo(const Row& r, std::ostream* out) { *out << r.name; }

class HandsRows : public PlayerHands, public ::testing::WithParamInterface<Row> {};

TEST_P(HandsRows, TheServiceEndsWithEveryUnitInTheDepot) {
    const Row& row = GetParam();
    Schedule s;
    std::string error;
    if (row.seed) s = Schedule::make(row.seed);
    else ASSERT_TRUE(Schedule::parse(row.line, s, &error)) << error << ": " << row.line;
    play(s);
}

// Rows of earlier faults, fixed where the generator's schedules for their
// seeds have changed:
// - A at Eastgate with the cab facing the buffer stop, before and after the
//   unit's 08:09 departure from there, and run up against the buffer stop,
//   which holds it until let go; at the marker, short of it, running into
//   the platform (seeds 15, 20 and 23 of the first generator): the unit
//   never changed ends and the line stood.
// - The depot taking a late unit in by its service number while it still
//   had a run to make (17, 72); backing into Westgate in front of the next
//   unit out of the depot (24, 34); A while running, taken back and handed
//   over again (30); run up against the buffer stop at Eastgate, ends
//   changed and driven back by hand, the cab switched off (919).
INSTANTIATE_TEST_SUITE_P(
    Earlier, HandsRows,
    ::testing::Values(
        Row{"BufferStopAtEastgateThenA", 0,
            "schedule: E at 08:01:30; WG1 through; MK1 through; RS1 through; EG1,EG2 at the buffer 1 m; "
            "E and A after 150 s"},
        Row{"BufferStopAtEastgateThenALate", 0,
            "schedule: E at 08:01:30; WG1 through; MK1 through; RS1 through; EG1,EG2 at the buffer 1 m; "
            "E and A after 420 s"},
        Row{"UpAgainstTheBufferStopAtEastgateThenA", 0,
            "schedule: E at 08:01:30; WG1 through; MK1 through; RS1 through; EG1,EG2 at the buffer 0 m; "
            "E and A after 150 s"},
        Row{"Seed15", 0,
            "schedule: E at 08:01:41; WG1 short 42 m, stand 49 s; MK1 at the marker, stand 949 s; RS1 at the "
            "marker, stand 29 s; EG1,EG2 at the marker, stand 58 s; E and A after 2 s; taken back after 1783 s, "
            "A again after 394 s"},
        Row{"Seed17", 0,
            "schedule: E at 08:02:09; WG1 past 24 m, stand 1154 s; MK1 at the marker, stand 622 s; RS1 past 22 m, "
            "stand 57 s; EG1,EG2 at the marker, stand 52 s, change ends; RS2 at the marker, stand 1527 s; MK2 at "
            "the marker, stand 27 s; WG1,WG2 at the marker, stand 2189 s; cab off"},
        Row{"Seed20", 0,
            "schedule: E at 08:03:18; WG1 at the marker, stand 1278 s; MK1 past 3 m, stand 28 s; RS1 past and "
            "back 30 m, stand 25 s; EG1,EG2 at the buffer 2 m, stand 461 s; A running after 68 s"},
        Row{"Seed23", 0,
            "schedule: E at 08:02:14; WG1 at the marker, stand 45 s; MK1 at the marker, stand 28 s; RS1 at the "
            "marker, stand 56 s; EG1,EG2 short 6 m, stand 35 s; E and A after 5 s"},
        Row{"Seed24", 0,
            "schedule: E at 08:02:47; WG1 past and back 78 m, stand 16 s; MK1 at the marker, stand 30 s; RS1 "
            "through, stand 34 s; EG1,EG2 short 13 m, stand 52 s, change ends; RS2 short 456 m, stand 40 s (on "
            "the line); E and A after 11 s"},
        Row{"Seed30", 0,
            "schedule: E at 08:02:18; WG1 at the marker, stand 33 s; MK1 through, stand 55 s; RS1 past and back "
            "72 m, stand 37 s; A running after 32 s; taken back after 1560 s, A again after 390 s"},
        Row{"Seed34", 0,
            "schedule: E at 08:03:04; WG1 past and back 66 m, stand 2217 s; MK1 through, stand 44 s; RS1 at the "
            "marker, stand 19 s; EG1,EG2 short 33 m, stand 56 s; change ends, E and A after 19 s"},
        Row{"Seed72", 0,
            "schedule: E at 08:01:44; WG1 at the marker, stand 48 s; MK1 at the marker, stand 2045 s; RS1 at the "
            "marker, stand 844 s; EG1,EG2 past 15 m, stand 27 s, change ends; RS2 at the marker, stand 57 s; E "
            "and A after 27 s; taken back after 141 s, A again after 512 s"},
        Row{"Seed919", 0,
            "schedule: E at 08:02:48; WG1 at the marker, stand 16 s; MK1 at the marker, stand 37 s; RS1 short "
            "41 m, stand 17 s; EG1,EG2 at the buffer 0 m, stand 21 s, change ends; RS2 past and back 79 m, stand "
            "57 s; MK2 through, stand 52 s; WG1,WG2 at the marker, stand 37 s; cab off"}),
    [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

// Hand-overs after cab keys, as users met them (the first generator's
// schedules of the seeds named, with the keys pressed between E and A; the
// doors opened short of the Eastgate marker is `HandOverKeys`' row):
// - The pantograph lowered (Shift+P) short of a terminus marker and A: the
//   draw-up in the drive state never raised it, and the unit stood with
//   full power for good, the line behind it (23 at Eastgate; 135 at
//   Westgate after the duty, the lever at neutral too).
// - A while running without current: the unit coasted to a stand and stood
//   in the drive state with power demanded (5: the lever to reverse, 28 s
//   after leaving Eastgate; 179: the shoes lifted too, 39 s out of the
//   depot); after the stop state drove off with one car's current (640:
//   doors opened both sides, the lever at neutral, 153 m short of Market).
// - The shoes lifted on the third rail between the crossing and Riverside
//   (9 with the lever to reverse, 275, 298 taken back and handed over
//   again): "Power failure", the unit stood for good.
// - Rolled back: the pantograph down, the shoes lifted, the doors open, the
//   lever to neutral and reverse at Riverside, taken back and handed over
//   again in Westgate; the driver ran up the climb onto the third rail,
//   lost its current and rolled back into 101 behind it (762).
// - Taken back running into Eastgate, braked by hand to a stand short of
//   the marker, A again: the driver waited in its stop state for a signal
//   that never cleared (639).
INSTANTIATE_TEST_SUITE_P(
    CabKeys, HandsRows,
    ::testing::Values(
        Row{"Seed23PantographDownShortOfEastgate", 0,
            "schedule: E at 08:02:14; WG1 at the marker, stand 45 s; MK1 at the marker, stand 28 s; RS1 at the "
            "marker, stand 56 s; EG1,EG2 short 6 m, stand 35 s; E and A after 7 s (Shift+P at 1 s)"},
        Row{"Seed135PantographDownLeverNeutralShortOfWestgate", 0,
            "schedule: E at 08:01:41; WG1 short 14 m, stand 52 s; MK1 at the marker, stand 48 s; RS1 short 17 m, "
            "stand 21 s; EG1,EG2 at the marker, stand 38 s, change ends; RS2 through, stand 52 s; MK2 at the "
            "marker, stand 22 s; WG1,WG2 short 4 m, stand 56 s; E and A after 14 s (Shift+P at 1 s, neutral at "
            "3 s)"},
        Row{"Seed5PantographDownLeverReverseARunning", 0,
            "schedule: E at 08:01:51; WG1 past and back 78 m, stand 2213 s; MK1 through, stand 25 s; RS1 at the "
            "marker, stand 33 s; EG1,EG2 at the marker, stand 71 s, change ends; RS2 at the marker; A running "
            "after 28 s (Shift+P at 4 s, reverse at 6 s)"},
        Row{"Seed179PantographDownShoesOffARunning", 0,
            "schedule: E at 08:02:48; WG1 past and back 53 m, stand 27 s; A running after 39 s (Shift+P at 29 s, "
            "Shift+T at 31 s)"},
        Row{"Seed640DoorsBothSidesLeverNeutralOnTheLine", 0,
            "schedule: E at 08:01:57; WG1 past 24 m, stand 35 s; MK1 through, stand 37 s; RS1 past 7 m, stand "
            "29 s; EG1,EG2 at the buffer 3 m, stand 38 s, change ends; RS2 short 46 m, stand 40 s; MK2 short "
            "153 m, stand 47 s (on the line); E and A after 13 s (Shift+P at 1 s, L at 3 s, K at 5 s, neutral "
            "at 7 s)"},
        Row{"Seed9ShoesOffLeverReverseOnTheThirdRail", 0,
            "schedule: E at 08:03:14; WG1 past and back 28 m, stand 329 s; MK1 past and back 23 m, stand 56 s; "
            "RS1 past 6 m, stand 41 s; EG1,EG2 at the marker, stand 2163 s, change ends; RS2 through, stand "
            "26 s; MK2 short 383 m, stand 29 s (on the line); E and A after 9 s (Shift+T at 1 s, reverse at "
            "3 s)"},
        Row{"Seed275ShoesOffOnTheThirdRail", 0,
            "schedule: E at 08:01:22; WG1 short 8 m, stand 49 s; MK1 short 3 m, stand 46 s; RS1 short 33 m, "
            "stand 645 s; EG1,EG2 at the marker, stand 54 s, change ends; RS2 past 20 m, stand 1827 s; MK2 "
            "short 482 m, stand 46 s (on the line); E and A after 24 s (Shift+T at 1 s)"},
        Row{"Seed298ShoesOffOnTheThirdRailTakenBack", 0,
            "schedule: E at 08:02:23; WG1 past and back 23 m, stand 57 s; MK1 at the marker, stand 25 s; RS1 "
            "short 297 m, stand 54 s (on the line); E and A after 7 s (Shift+T at 1 s); taken back after "
            "869 s, A again after 161 s"},
        Row{"Seed762RolledBackIntoTheUnitBehind", 0,
            "schedule: E at 08:02:22; WG1 past and back 23 m, stand 904 s; MK1 past and back 7 m, stand 21 s; "
            "RS1 past and back 43 m, stand 55 s; EG1,EG2 at the marker, stand 29 s, change ends; RS2 past and "
            "back 78 m, stand 43 s; E and A after 12 s (Shift+P at 1 s, Shift+T at 2 s, L at 3 s, neutral at "
            "4 s, reverse at 5 s); taken back after 331 s, A again after 491 s"},
        Row{"Seed639TakenBackRunningIntoEastgate", 0,
            "schedule: E at 08:02:59; WG1 at the marker, stand 21 s; MK1 through, stand 2249 s; RS1 past and "
            "back 30 m, stand 60 s; EG1,EG2 at the buffer 1 m, stand 57 s, change ends; RS2 past 14 m, stand "
            "1005 s; MK2 past and back 79 m, stand 44 s; WG1,WG2 at the buffer 8 m, stand 21 s; E and A after "
            "28 s (Shift+T at 1 s, Backspace at 3 s, L at 5 s); taken back after 859 s, A again after 95 s"}),
    [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

// A seed of this generator that found a take-on the rows above do not pin:
// A after the duty 73 m short of the Westgate marker, the unit over the
// points behind the platform, no key pressed; the driver took the next
// run's order and stood idle (442). Seeds 274 (taken back running into
// Westgate, driven on by hand to 78 m short, A again: the stop state
// waited) and 1178 (taken back running on the line, the pantograph lowered,
// braked to a stand, A again: the drive state stood with power demanded and
// no current) found kinds the rows above pin, and pass outside CI.
INSTANTIATE_TEST_SUITE_P(
    Seeds, HandsRows,
    ::testing::Values(Row{"Seed442", 0,
                          "schedule: E at 08:02:24; WG1 at the marker, stand 57 s (L at 4 s, L at 7 s, J at 8 s); MK1 "
                          "past 3 m, stand 1219 s (L at 4 s, Shift+P at 11 s); RS1 short 54 m, stand 42 s; EG1,EG2 "
                          "at the marker, stand 49 s, change ends; RS2 through, stand 45 s; MK2 short 33 m, stand "
                          "34 s; WG1,WG2 short 73 m, stand 1316 s; E and A after 86 s"}),
                         [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

// Backed into the depot after its departure (the lever to reverse on the
// way out, then power: 2509 of this generator). The depot's board shows the
// departure "Departed" once the cars have left the track, so it routes the
// unit no more, and the unit has lost the number the depot had kept for it
// at WG1 to the next departure: the hands set the way out and give the unit
// its number back in the command field, as the README says. The cars back
// on Y1 before their arrival is due no longer count as arrived, so the
// depot takes the unit in at the end of the service; before, it stood in
// WG1 for good, and the units behind it with it.
INSTANTIATE_TEST_SUITE_P(
    Depot, HandsRows,
    ::testing::Values(Row{"Seed2509BackedIntoTheDepotAfterItsDeparture", 0,
                          "schedule: E at 08:02:31; WG1 at the marker, running (reverse at 8 s, handle 2 at 41 s) "
                          "put right after 19 s, stand 48 s; E and A after 5 s"}),
    [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

// Sent out behind two others (as a user met it): out of the depot at full
// power, the lever put to reverse on the way into WG1 so late that the
// unit rolls past the platform's end before the protection holds it; at
// 08:06 backed into Y1 (handle 0, then 2), the number 1052AE kept; at 08:09
// `Y1 WG1 RWI` (again until it is set), F and A. 105 then runs its first
// run third on the line, behind 101, late out of the depot, and 102. At
// Riverside the signalman's route into EG2 was set while 102 stood there
// and 101 in EG1: 105 came into the crossover before EG2's red signal, and
// neither unit at the platforms could leave; the line stood for good.
TEST_F(PlayerHands, BackedIntoTheDepotFromPastWestgateItRunsBehindTwoOthers) {
    wayOutFrom = 8 * 3600 + 9 * 60;
    user->standUntil(8 * 3600 + 30);
    user->switchOn();
    user->press(hands::Pantograph);
    user->setDirection(1);
    const TrafficControl::Signal* exit = system->findSignal("Y1E");
    ASSERT_NE(exit, nullptr);
    while (linewatch::atDanger(exit) && system->clock < 8 * 3600 + 5 * 60) step();
    user->handleTo(4);
    const Goal pastTheEnd{Goal::Marker, "WG1", 14.0f};
    while (user->read(pastTheEnd, false).goalAt > 30.0f && system->clock < 8 * 3600 + 5 * 60) step();
    user->handleTo(0);
    user->setDirection(-1);
    user->handleTo(2);
    user->standUntil(8 * 3600 + 6 * 60);
    EXPECT_TRUE(unitIn("WG1")) << "numbered in WG1, past its end; " << lineState();
    user->setDirection(-1);
    user->handleTo(0);
    user->handleTo(2);
    const TrafficControl::Block* y1 = system->findBlock("Y1");
    const TrafficControl::Block* ladder = system->findBlock("YA");
    while (!(y1->axleCount > 0 && ladder->axleCount == 0) && system->clock < 8 * 3600 + 9 * 60) step();
    user->brakeToStand(-4);
    EXPECT_TRUE(unitIn("Y1")) << "back in Y1 as 1052AE; " << lineState();
    user->standUntil(wayOutFrom + 5);
    while (exit->currentState && linewatch::atDanger(exit) && system->clock < 8 * 3600 + 20 * 60) step();
    user->setDirection(1);
    user->ai();
    EXPECT_NE(drivingCabOfTheUnit(), nullptr);
    runToTheEnd(true);
}

// Sent out behind others without driving the duty: out of Y1 onto the
// ladder and back into Y1 before WG1 numbered it, standing there while the
// depot sends 101 and 102 out, the way out and the number set in the
// command field, then handed over at 08:09:34 (seed 432 of this
// generator). The line stood at Eastgate as in the row above.
INSTANTIATE_TEST_SUITE_P(
    Late, HandsRows,
    ::testing::Values(Row{"HandedOverInTheDepotAfterTwoUnitsLeft", 0,
                          "schedule: E at 08:02:51; back into the depot from 147 m short of WG1 after 116 s, 87 m "
                          "short of the buffer, way out after 136 s; E and A after 24 s (handle -4 at 3 s, Backspace "
                          "at 9 s, Shift+T at 17 s, neutral at 23 s)"},
                      // Numbered in WG1, backed into Y1 as 1052AE (seed 509):
                      // its cars filled the depot's arrival A5 at once, which
                      // stayed "Arrived" while the unit ran its timetable, so
                      // the service seemed over with 105 still on the line.
                      Row{"BackedIntoTheDepotAsItsServiceItsArrivalWaitsForItsReturn", 0,
                          "schedule: E at 08:02:37; back into the depot from 42 m short of WG1 after 11 s, 38 m "
                          "short of the buffer, way out after 749 s; WG1 at the marker, running (Shift+P at 27 s) "
                          "put right after 13 s, stand 49 s; E and A after 2282 s (Shift+P at 3 s)"},
                      // Too late for its duty, handed over at Eastgate with no
                      // run of its own (seed 1731): the driver left EG2 as the
                      // departure route cleared the signal, 30 s before the
                      // run's time, and the run's order, given 9 s before it,
                      // waited at the platform for good.
                      Row{"HandedOverAtEastgateBeforeItsRunsOrder", 0,
                          "schedule: E at 08:02:01; back into the depot from 206 m short of WG1 after 153 s, 83 m "
                          "short of the buffer, way out after 1386 s; WG1 past and back 27 m, stand 16 s (J at 2 s, "
                          "J at 4 s, neutral at 6 s); MK1 through, stand 16 s; RS1 through, stand 2381 s; EG1,EG2 "
                          "at the buffer 1 m, stand 17 s; change ends, E and A after 21 s (K at 1 s, K at 7 s, "
                          "Shift+K at 10 s)"},
                      // Its duty by hand after backing into the depot: the
                      // unit stood in EG2 when its run's order came and was
                      // driven on by hand; the order waited at EG2 after the
                      // run was over, for the next train standing there
                      // (seed 4990).
                      Row{"DrivenOnFromEastgateAsItsRunsOrderCame", 0,
                          "schedule: E at 08:02:46; back into the depot from 134 m short of WG1 after 5 s, 97 m short of "
                          "the buffer, way out after 1452 s; WG1 at the marker, running (neutral at 36 s) put right after "
                          "16 s, stand 57 s; MK1 at the marker, running (Shift+P at 28 s) put right after 18 s, stand 21 s; "
                          "RS1 past and back 84 m, running (J at 25 s) put right after 11 s, stand 32 s (Shift+P at 4 s, "
                          "handle -1 at 8 s, L at 10 s); EG1,EG2 past 15 m, stand 27 s (Shift+L at 5 s, L at 9 s, K at 12 "
                          "s, reverse at 16 s, Shift+P at 18 s), change ends; RS2 at the marker, running (Shift+P at 16 s, "
                          "Shift+P at 39 s) put right after 12 s, stand 45 s (J at 4 s, reverse at 12 s, Backspace at 15 "
                          "s); MK2 at the marker, stand 22 s; E and A after 812 s"},
                      // Power a metre short of the buffer stop at Eastgate, A
                      // a second later: the unit struck it, the automatic
                      // driver gave it up there and it stood in EG2 for good
                      // with the line behind it (seed 5994).
                      Row{"HandedOverRollingIntoTheBufferAtEastgate", 0,
                          "schedule: E at 08:01:39; WG1 short 27 m, running (reverse at 23 s, handle 4 at 36 s) put right "
                          "after 16 s, stand 45 s (K at 1 s, K at 2 s); MK1 past and back 13 m, running (Shift+P at 5 s, "
                          "Shift+T at 30 s) put right after 19 s, stand 1181 s (Shift+T at 1 s, P at 4 s, L at 12 s); RS1 "
                          "at the marker, running (reverse at 11 s) put right after 17 s, stand 1216 s (Shift+P at 4 s, "
                          "handle -3 at 6 s); EG1,EG2 at the buffer 1 m, stand 52 s; E and A after 6 s (handle 4 at 5 s)"},
                      // Handed over in the depot after backing in, taken back
                      // 47 s later: its run's order took the unit on again
                      // while the hands brought the handle to 0 (seed 12640).
                      Row{"TakenBackInTheDepotAsItsRunsOrderCame", 0,
                          "schedule: E at 08:03:06; back into the depot from 109 m short of WG1 after 235 s, 79 m short of "
                          "the buffer, way out after 16 s; E and A after 637 s (Shift+T at 4 s); taken back after 47 s, "
                          "emergency brake (Shift+P at 0 s, L at 1 s, P at 6 s, Shift+K at 13 s), A again after 41 s"}),
    [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

// Every seed's schedule reads back from its line, so that a failing
// seed's line is a fixed row as it stands.
TEST(HandsSchedule, TheLineReadsBackIntoTheSameSchedule) {
    for (uint32_t seed = 1; seed <= 3000; ++seed) {
        const Schedule made = Schedule::make(seed);
        Schedule read;
        std::string error;
        ASSERT_TRUE(Schedule::parse(made.text(), read, &error)) << error << ": " << made.text();
        ASSERT_EQ(read.text(), made.text());
    }
    Schedule s;
    EXPECT_FALSE(Schedule::parse("schedule: E at 08:01:30; WG1 nowhere; E and A after 5 s", s));
    EXPECT_FALSE(Schedule::parse("schedule: E at 08:01:30; WG1 through; E and A after 5 s (X at 1 s)", s));
}

// Run past Westgate: out of the depot, through WG1 into the interlocking
// beyond (08:03), standing there while the next unit comes out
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

// Routed out of the depot by the command field before the depot's own
// departures (`Y1 WG1 RWI` at 07:59:50, all five units still F10001 to
// F10005), 105 leaves Y1 before its departure's time: the board shows the
// departure "Departed" as its cars leave the track, but the depot never
// routes it and so never gives the unit its number; the unit runs without
// a duty. Driven to Westgate and beyond, then A: the automatic driver runs
// it without a run of its own, its timetable's runs have no train, its
// arrival is "Cancelled" once they are over, and the four other units come
// home.
TEST_F(PlayerHands, RoutedOutOfTheDepotByHandBeforeItsDepartureItRunsWithoutADuty) {
    routeOutOfTheDepotByHand();
    const TrafficControl::YardDeparture* out = departureOf(system->timetables.at(String("T105")));
    ASSERT_NE(out, nullptr);
    EXPECT_TRUE(out->departed) << "its cars left the depot";
    const TrafficControl::TrainRecord* unit = system->findBlock("WG1")->firstTrain();
    ASSERT_NE(unit, nullptr);
    EXPECT_TRUE(unit->generatedCode && !unit->entry) << unit->code.c_str() << ": no number, no duty";
    user->ready();
    user->driveTo(Goal{Goal::Marker, "MK1", 0.0f}, 8 * 3600 + 20 * 60);
    user->ai();
    size_t planned = 0, arrived = 0, cancelled = 0;
    while (system->clock < 12 * 3600 && !linewatch::arrivalsDone(system, &planned, &arrived, &cancelled)) step();
    EXPECT_EQ(arrived, 4u) << "the four other units home; " << lineState();
    EXPECT_EQ(cancelled, 1u);
    for (const TrafficControl::YardArrival* a : system->yards.front()->arrivals)
        EXPECT_EQ(a->cancelled != 0, a->train == "1052AD") << a->code.c_str();
    for (const auto& t : system->timetables)
        EXPECT_EQ(t.second->currentIndex, t.second->entries.size()) << t.second->code.c_str() << " through its runs";
    EXPECT_TRUE(watch->faults.empty()) << faults();
}

// The same, and the user gives the unit its timetable back in WG1, as the
// README says: `F10001 1052AE TWZ`. The describer binds it to its first
// run; handed to the automatic driver it runs the timetable, and the
// service ends with every unit in the depot.
TEST_F(PlayerHands, RoutedOutOfTheDepotByHandBeforeItsDepartureTwzGivesItsTimetableBack) {
    routeOutOfTheDepotByHand();
    const TrafficControl::TrainRecord* unit = system->findBlock("WG1")->firstTrain();
    ASSERT_NE(unit, nullptr);
    command(std::string(unit->code.c_str()) + " 1052AE TWZ");
    EXPECT_STREQ(unit->code.c_str(), "1052AE");
    EXPECT_TRUE(unit->entry && unit->entry == system->timetables.at(String("T105"))->entries.front())
        << "bound to its first run";
    user->ai();
    runToTheEnd();
}

// Seeds from ORVANE_HANDS_SEEDS ("1-300" or "7,12,40"), a line each; or
// the one schedule ORVANE_HANDS_SCHEDULE gives as its line.
TEST_F(PlayerHands, Seeds) {
    if (const char* line = std::getenv("ORVANE_HANDS_SCHEDULE")) {
        Schedule s;
        std::string error;
        ASSERT_TRUE(Schedule::parse(line, s, &error)) << error;
        return play(s);
    }
    const char* spec = std::getenv("ORVANE_HANDS_SEEDS");
    if (!spec) GTEST_SKIP() << "set ORVANE_HANDS_SEEDS or ORVANE_HANDS_SCHEDULE";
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
