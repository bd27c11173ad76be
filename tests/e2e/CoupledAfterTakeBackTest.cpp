// "Morning Service" in AI mode: the user takes 105's cab back from the
// automatic driver on its first run (the cab keeps the run's order), brakes
// to a stand between Westgate and Market and backs into 101, which comes up
// behind under its automatic driver on its own first run. The two couple,
// only the user's cab stays on, and A takes the joined train through 101's
// runs: the cab takes 101's run, and 105's own run is left out as a run
// nobody ran (its calls leave the departure boards, and the depot gives up
// waiting for the unit). Before, the cab kept
// 105's run while the describer followed the joined train as 101, whose run
// stayed in a switched-off cab where nothing resumed it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "HandsFixture.h"
#include "traffic/AiService.h"
#include "traffic/ExpectedArrival.h"
#include "traffic/Platform.h"
#include "traffic/Timetable.h"
#include "traffic/TimetableEntry.h"
#include "traffic/Yard.h"
#include "traffic/YardRecords.h"

namespace {

using TrafficControl::AiService;

class CoupledAfterTakeBack : public hands::HandsFixture {
protected:
    uint8_t aiMode() const override { return 1; }

    static bool runOf(const TrainCab* c, const char* timetable) {
        return c && c->driver.order && c->driver.order->kind == AiService::timetableRun &&
               std::string(c->driver.order->name.c_str()).rfind(std::string(timetable) + "/", 0) == 0;
    }
    // A call of the timetable's runs on any platform's list.
    bool anyCallOf(const char* timetable) const {
        for (const auto& p : system->platforms)
            for (const TrafficControl::ExpectedArrival* a : p.second->expected)
                if (a->entry && a->entry->timetable->code == timetable) return true;
        return false;
    }
};

TEST_F(CoupledAfterTakeBack, TheJoinedTrainRunsTheStruckUnitsRunsAndYoursAreLeftOut) {
    TrainCab* driving = nullptr;
    while (system->clock < 8 * 3600 + 20 * 60) {
        step();
        driving = drivingCabOfTheUnit();
        if (system->clock > 8 * 3600 + 5 * 60 && runOf(driving, "T105") && std::fabs(driving->vehicle->speed) > 10.0f)
            break;
    }
    ASSERT_TRUE(runOf(driving, "T105")) << "105 on its first run by 08:20";
    ASSERT_TRUE(user->takeCab(driving));
    user->takeBack();
    ASSERT_FALSE(driving->isDriverActive());
    user->brakeToStand(-4);

    // 101 comes up behind and stands under its automatic driver on its run;
    // the user backs into it at walking pace without looking.
    const Consist* own = driving->vehicle->getConsist();
    auto behindOnItsRun = [&] {
        for (const Consist* c : Consist::all())
            for (const TrainCab* k : c->cabs)
                if (c != own && k->isDriverActive() && runOf(k, "T101") && k->vehicle->speed == 0.0f) return true;
        return false;
    };
    while (system->clock < 8 * 3600 + 30 * 60 && !behindOnItsRun()) step();
    ASSERT_TRUE(behindOnItsRun()) << "101 behind 105 by 08:30";
    user->lookBack = false;
    user->setDirection(-1);
    const uint32_t giveUp = system->clock + 20 * 60;
    while (system->clock < giveUp && driving->vehicle->getConsist()->members.size() < 4) {
        if (user->speed() > 3.0f) user->handleTo(0);
        else if (user->speed() < 1.5f) user->handleTo(2);
        step();
    }
    const Consist* joined = driving->vehicle->getConsist();
    ASSERT_EQ(joined->members.size(), 4u) << "105 backed into 101";
    user->brakeToStand(-4);
    EXPECT_EQ(joined->countActiveCabs(), 1) << "only the user's cab stays on";
    EXPECT_TRUE(runOf(driving, "T101")) << "the user's cab takes 101's run";
    for (const TrainCab* k : joined->cabs) {
        if (k != driving) {
            EXPECT_EQ(k->driver.order, nullptr) << "a run left in a switched-off cab";
        }
    }

    user->setDirection(1);
    user->switchOn();
    user->ai();
    TrafficControl::Timetable* t101 = system->timetables.at(String("T101"));
    TrafficControl::Timetable* t105 = system->timetables.at(String("T105"));
    const uint32_t first = t101->currentIndex;
    while (system->clock < 8 * 3600 + 45 * 60 && t101->currentIndex < first + 2) step();
    EXPECT_GE(t101->currentIndex, first + 2) << "the joined train runs 101's runs";
    const TrainCab* now = drivingCabOfTheUnit();
    EXPECT_TRUE(runOf(now, "T101")) << "driven on 101's run";
    EXPECT_TRUE(t105->current() && !t105->current()->train) << "105's runs have no train";
    EXPECT_FALSE(anyCallOf("T105")) << "105's calls are off the departure boards";

    // Once 105's last run is over, the depot gives up waiting for it.
    auto cancelled = [&] {
        for (const TrafficControl::Yard* y : system->yards)
            for (const TrafficControl::YardArrival* a : y->arrivals)
                if (a->train == "1052AD") return a->cancelled != 0;
        return false;
    };
    while (system->clock < 11 * 3600 && !cancelled()) step();
    EXPECT_TRUE(cancelled()) << "the depot board shows 105's arrival \"Cancelled\"";
}

}  // namespace
