// A unit started at full power at Eastgate runs on sight into the buffer
// stop and is held there. C lets it go, from the cab at the buffer stop or
// from the cab at the unit's other end; with the motors driving it towards
// the buffer stop it lets go once the handle is at 0 (or the cab is
// switched off), and the status line says so. Run in from farther back, the
// protection has cut the traction before the strike: the handle still at
// power, C lets go at once and the status line says that it let go. Then
// the unit leaves from its other end on the route out: in the explore mode
// at EG1 and EG2, and in "Morning Service" with unit 105 run into EG2 and
// turned round there.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "ExploreSession.h"
#include "FrontToSignal.h"
#include "HandsFixture.h"
#include "traffic/Control.h"
#include "train/Consist.h"
#include "train/TrainCoupler.h"

namespace {

const uint16_t Decouple = 0x43;

bool endsWith(const String& text, const std::string& tail) {
    const std::string s = text.c_str();
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

bool heldAtTheBuffer(const Train* car) {
    const Consist* c = car->getConsist();
    return c && c->heldAtBuffer && c->impactState == 0 && car->speed == 0.0f;
}

// How the user lets the unit go.
enum class Way {
    CAtPower,             // C with the handle at 4, change ends, full power
    HandleDownThenC,      // Z to 0, C, change ends, full power
    CInTheFarCab,         // change ends, full power: held; C there
    CInTheFirstCabAgain,  // change ends, full power: held; back in the first cab E, Z to 0, C
    CAfterTheTrip,        // backed 50 m off first, run in at full power: the trip cuts the traction; C at 4
};

struct Row {
    const char* marker;
    const char* route;
    const char* exit;  // the signal the route clears
    Way way;
};

std::string rowName(const ::testing::TestParamInfo<Row>& info) {
    const char* ways[] = {"CAtPower", "HandleDownThenC", "CInTheFarCab", "CInTheFirstCabAgain", "CAfterTheTrip"};
    return std::string(info.param.marker) + ways[int(info.param.way)];
}

void PrintTo(const Row& r, std::ostream* out) { *out << rowName(::testing::TestParamInfo<Row>(r, 0)); }

class EastgateBufferStop : public explore::Session, public ::testing::WithParamInterface<Row> {
protected:
    // A key as a quick hand presses it: held 0.15 s, the next 0.15 s later.
    void quickKey(uint16_t k, bool shift = false) {
        if (shift) game.onKeyDown(explore::Shift, true, false);
        game.onKeyDown(k, shift, false);
        run(0.15f);
        game.onKeyUp(k);
        if (shift) game.onKeyUp(explore::Shift);
        run(0.15f);
    }
    void fullPowerStart() {
        using namespace explore;
        for (uint16_t k : {SwitchOn, Pantograph, Forward, PowerUp, PowerUp, PowerUp, PowerUp}) quickKey(k);
    }
    // Backs the unit `metres` away from the marker at full power, brakes it
    // to a stand and sets the lever forward at full power: it reaches over
    // 20 km/h before the buffer stop, and the protection cuts the traction.
    void backAwayThenFullPower(TrainCab* cab, float metres) {
        using namespace explore;
        for (uint16_t k : {SwitchOn, Pantograph, Reverse}) quickKey(k);
        handleTo(cab, 4);
        float backed = 0;
        for (int i = 0; i < 2000 && backed < metres; ++i) {
            step();
            backed += std::fabs(cab->vehicle->speed) * 0.05f;
        }
        ASSERT_GE(backed, metres);
        handleTo(cab, -4);
        for (int i = 0; i < 600 && cab->vehicle->speed != 0.0f; ++i) step();
        ASSERT_EQ(cab->vehicle->speed, 0.0f);
        quickKey(Forward);
        quickKey(Forward);
        ASSERT_EQ(cab->leverDirection(), 1);
        handleTo(cab, 4);
    }
    std::string status(TrainCab* cab) { return cab->getStatusText().c_str(); }
};

TEST_P(EastgateBufferStop, CLetsTheUnitGoAndItLeavesOnTheRouteOut) {
    using namespace explore;
    const Row& row = GetParam();
    run(3);
    std::vector<Train*> unit = place(row.marker, 2);
    ASSERT_EQ(unit.size(), 2u);
    TrainCab* first = takeCab(unit[0], 0);
    ASSERT_NE(first, nullptr);
    const bool tripped = row.way == Way::CAfterTheTrip;
    if (tripped) backAwayThenFullPower(first, 50.0f);
    else fullPowerStart();
    ASSERT_EQ(first->powerNotch, 4);
    float standing = 0;
    for (int i = 0; i < 600 && standing < 3.0f; ++i) {
        step(0.1f);
        standing = heldAtTheBuffer(unit[0]) ? standing + 0.1f : 0.0f;
    }
    ASSERT_GE(standing, 3.0f) << "held at the buffer stop";
    ASSERT_EQ(first->atp.autobrakeLatched != 0, tripped) << "the protection's trip";
    EXPECT_TRUE(endsWith(first->getStatusText(), tripped ? " - Held at the buffer stop: C lets it go"
                                                         : " - Held at the buffer stop: bring the handle to 0, then C lets it go"))
        << status(first);
    command(row.route);
    const TrafficControl::Signal* exit = mode->panel->control->findSignal(row.exit);
    ASSERT_NE(exit, nullptr);
    for (int i = 0; i < 60 && linewatch::atDanger(exit); ++i) step(0.5f);
    ASSERT_FALSE(linewatch::atDanger(exit)) << row.route << " clears " << row.exit;

    TrainCab* far = nullptr;
    auto changeEnds = [&] {
        quickKey(SwitchOn, true);
        far = takeCab(unit[1], 1);
        ASSERT_NE(far, nullptr);
        fullPowerStart();
        ASSERT_EQ(far->powerNotch, 4);
    };
    switch (row.way) {
    case Way::CAtPower:
        quickKey(Decouple);
        EXPECT_TRUE(endsWith(first->getStatusText(), " - C: the buffer stop lets go once the handle is at 0"))
            << status(first);
        EXPECT_TRUE(heldAtTheBuffer(unit[0])) << "not at power towards it";
        changeEnds();
        break;
    case Way::HandleDownThenC:
        handleTo(first, 0);
        quickKey(Decouple);
        changeEnds();
        break;
    case Way::CInTheFarCab:
        changeEnds();
        run(5);
        EXPECT_TRUE(heldAtTheBuffer(unit[0]));
        EXPECT_TRUE(endsWith(far->getStatusText(), " - Held at the buffer stop: C lets it go")) << status(far);
        quickKey(Decouple);
        break;
    case Way::CInTheFirstCabAgain:
        changeEnds();
        run(5);
        EXPECT_TRUE(heldAtTheBuffer(unit[0]));
        ASSERT_EQ(takeCab(unit[0], 0), first);
        quickKey(Decouple);
        EXPECT_EQ(status(first), "Controls off: switch the cab on, then C lets go of the buffer stop");
        quickKey(SwitchOn);
        // Two cabs on: neither gives traction, so nothing drives the unit
        // against the buffer stop, though this cab's handle stands at 4.
        EXPECT_TRUE(endsWith(first->getStatusText(), " - Held at the buffer stop: C lets it go")) << status(first);
        handleTo(first, 0);
        quickKey(Decouple);
        EXPECT_FALSE(unit[0]->getConsist()->heldAtBuffer) << "let go with two cabs on";
        quickKey(SwitchOn, true);
        ASSERT_EQ(takeCab(unit[1], 1), far);
        break;
    case Way::CAfterTheTrip:
        quickKey(Decouple);
        EXPECT_FALSE(unit[0]->getConsist()->heldAtBuffer) << "let go with the traction cut";
        EXPECT_TRUE(endsWith(first->getStatusText(), " - C: the buffer stop let go")) << status(first);
        changeEnds();
        break;
    }
    ASSERT_NE(far, nullptr);
    bool passed = false;
    for (int i = 0; i < 600 && !passed; ++i) {
        step(0.1f);
        passed = frontToSignal(far, row.exit) < 0.0f;
    }
    EXPECT_TRUE(passed) << "past " << row.exit << "; " << status(far);
    EXPECT_FALSE(unit[0]->getConsist()->heldAtBuffer);
}

INSTANTIATE_TEST_SUITE_P(
    EG1AndEG2, EastgateBufferStop,
    ::testing::Values(Row{"EG1", "EG1 B6 RWI", "EG1W", Way::CAtPower}, Row{"EG2", "EG2 B6 RWI", "EG2W", Way::CAtPower},
                      Row{"EG1", "EG1 B6 RWI", "EG1W", Way::HandleDownThenC},
                      Row{"EG2", "EG2 B6 RWI", "EG2W", Way::HandleDownThenC},
                      Row{"EG1", "EG1 B6 RWI", "EG1W", Way::CInTheFarCab},
                      Row{"EG2", "EG2 B6 RWI", "EG2W", Way::CInTheFarCab},
                      Row{"EG1", "EG1 B6 RWI", "EG1W", Way::CInTheFirstCabAgain},
                      Row{"EG2", "EG2 B6 RWI", "EG2W", Way::CInTheFirstCabAgain},
                      Row{"EG1", "EG1 B6 RWI", "EG1W", Way::CAfterTheTrip}),
    rowName);

// "Morning Service" in player mode: 105 driven by hand to the stop marker of
// its Eastgate platform, EG2, then started at full power into the buffer
// stop there; C with the handle still at 4, the cab switched off and the
// other end's cab switched on, and once the turn-round's route out clears
// EG2W, full power takes the unit out past it.
class BufferStopInPlayerMode : public hands::HandsFixture {};

TEST_F(BufferStopInPlayerMode, UnitRunIntoEG2AtPowerLeavesAfterItsTurnRound) {
    user->standUntil(8 * 3600 + 90);
    user->switchOn();
    ASSERT_TRUE(user->driveTo(hands::Goal{hands::Goal::Marker, "EG1,EG2", 0.0f}, 8 * 3600 + 40 * 60));
    ASSERT_TRUE(unitIn("EG2")) << lineState();
    TrainCab* first = user->cab();
    user->handleTo(4);
    for (int i = 0; i < 400 && !heldAtTheBuffer(first->vehicle); ++i) step();
    ASSERT_TRUE(heldAtTheBuffer(first->vehicle)) << "run into the buffer stop";
    user->press(Decouple);
    EXPECT_TRUE(endsWith(first->getStatusText(), " - C: the buffer stop lets go once the handle is at 0"))
        << first->getStatusText().c_str();
    user->press(hands::SwitchOn, true);
    Consist* consist = first->vehicle->getConsist();
    TrainCab* far = consist->cabs.front() == first ? consist->cabs.back() : consist->cabs.front();
    ASSERT_TRUE(user->takeCab(far));
    user->press(hands::SwitchOn);
    user->setDirection(1);
    EXPECT_FALSE(first->vehicle->getConsist()->heldAtBuffer) << "let go once the cab at the buffer stop is off";

    const TrafficControl::Signal* exit = system->findSignal("EG2W");
    ASSERT_NE(exit, nullptr);
    while (system->clock < 8 * 3600 + 40 * 60 && linewatch::atDanger(exit)) step();
    ASSERT_FALSE(linewatch::atDanger(exit)) << "the route out set by " << linewatch::clockText(system->clock);
    std::printf("EG2W clear at %s\n", linewatch::clockText(system->clock).c_str());
    user->handleTo(4);
    bool passed = false;
    for (int i = 0; i < 400 && !passed; ++i) {
        step();
        passed = frontToSignal(far, "EG2W") < 0.0f;
    }
    EXPECT_TRUE(passed) << "past EG2W; " << far->getStatusText().c_str();
    EXPECT_EQ(faults(), "");
}

}  // namespace
