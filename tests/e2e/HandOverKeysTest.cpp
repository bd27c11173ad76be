// "Morning Service" in player mode: unit 105 driven by hand through the
// real cab keys, a cab key pressed where it stands, then handed to the
// automatic driver (A). The driver puts right what the keys left (doors
// open, the pantograph down, the shoes lifted) before it moves, draws up to
// the terminus marker it stands short of and changes ends, and at the end of
// the service all five units are in the depot.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "HandsFixture.h"

namespace {

using hands::Goal;

const uint16_t DoorsLeft = 0x4B, DoorsRight = 0x4C, Pantograph = 0x50, Shoes = 0x54;

class HandOverKeys : public hands::HandsFixture {
protected:
    // E in the depot once its signal has cleared, then by hand through the
    // stations without stopping to `metres` short of the stop marker ahead
    // of `platforms`.
    void driveShortOf(const char* platforms, float metres) {
        user->standUntil(8 * 3600 + 90);
        user->switchOn();
        ASSERT_TRUE(user->driveTo(Goal{Goal::Marker, platforms, -metres}, 8 * 3600 + 40 * 60))
            << "105 stands " << metres << " m short of " << platforms << " at "
            << linewatch::clockText(system->clock);
        std::printf("stands %g m short of %s at %s\n", metres, platforms, linewatch::clockText(system->clock).c_str());
    }
    // A, and the unit is the automatic driver's.
    void handOver() {
        user->ai();
        EXPECT_NE(drivingCabOfTheUnit(), nullptr) << "A hands the unit to the automatic driver";
        std::printf("handed over at %s\n", linewatch::clockText(system->clock).c_str());
    }
};

TEST_F(HandOverKeys, DoorsOpenShortOfTheEastgateMarker) {
    driveShortOf("EG1,EG2", 27.0f);
    if (HasFatalFailure()) return;
    user->press(DoorsRight);
    user->press(DoorsLeft);
    EXPECT_GT(cab->doorSummaryLeft + cab->doorSummaryRight, 2) << "the doors open";
    handOver();
    runToTheEnd(true);
}

TEST_F(HandOverKeys, PantographDownShortOfTheEastgateMarker) {
    driveShortOf("EG1,EG2", 28.0f);
    if (HasFatalFailure()) return;
    user->press(Pantograph, true);
    handOver();
    runToTheEnd(true);
}

TEST_F(HandOverKeys, ShoesLiftedOnTheClimbToRiverside) {
    driveShortOf("RS1", 250.0f);
    if (HasFatalFailure()) return;
    user->press(Shoes, true);
    user->press(cabkeys::SwitchOn);
    handOver();
    runToTheEnd(true);
}

TEST_F(HandOverKeys, TakenBackRunningIntoEastgateAndHandedOverShortOfTheMarker) {
    // Out of the depot under the automatic driver; on its run into
    // Eastgate the user takes the cab back and brakes to a stand short of
    // the marker.
    user->standUntil(8 * 3600 + 90);
    user->switchOn();
    handOver();
    auto runningIntoEastgate = [&] {
        TrainCab* k = drivingCabOfTheUnit();
        const TrainCoupler* front = k ? k->directionCoupler() : nullptr;
        if (!front || !k->driver.order || std::fabs(cab->vehicle->speed) < 10.0f) return false;
        TrackSearchFilter filter;
        filter.insert(TrackSearchQuery::objects(Scene::TrackObjectKinds::PlatformStop, 400.0f, 1, 1));
        std::vector<TrackSearchResult> results;
        front->trackPosition.search(front->end() == 1 ? 1 : -1, filter, results);
        for (const TrackSearchResult& r : results) {
            auto* marker = dynamic_cast<Scene::TerrainTrackObject*>(r.trackObject.get());
            const std::string name = marker ? marker->findVariable("platform").toString().c_str() : "";
            if (r.distance < 400.0f && name.rfind("EG", 0) == 0) return true;
        }
        return false;
    };
    while (system->clock < 9 * 3600 && !runningIntoEastgate()) step();
    ASSERT_TRUE(runningIntoEastgate()) << "105 runs into Eastgate by 09:00";
    TrainCab* driving = drivingCabOfTheUnit();
    ASSERT_TRUE(user->takeCab(driving));
    user->takeBack();
    ASSERT_FALSE(driving->driver.isActive()) << "A takes the cab back";
    std::printf("taken back at %s\n", linewatch::clockText(system->clock).c_str());
    ASSERT_TRUE(user->driveTo(Goal{Goal::Marker, "EG1,EG2", -56.0f}, system->clock + 10 * 60));
    std::printf("stands short of the marker at %s\n", linewatch::clockText(system->clock).c_str());
    handOver();
    runToTheEnd(true);
}

}  // namespace
