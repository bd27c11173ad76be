// Level crossings: warning, closing and opening.
#include <gtest/gtest.h>
#include "TrafficFixtures.h"
#include "traffic/Crossing.h"

using namespace TrafficControl;

namespace {

// Line U X D; the crossing sits in X and watches U for +1 and D otherwise.
struct CrossingTest : ::testing::Test {
    std::unique_ptr<Control> control;
    Crossing* x = nullptr;

    void load(float warning, bool grouped = false) {
        W f = plainLine({"U", "X", "D"}, 1);
        W::Block& b = f.find("X");
        b.crossingFlag = 1;
        // The second name in the first list belongs to no block of this line, so loading has to
        // cope with an unknown approach.
        b.crossing = {"LC", warning, {"U", "Unknown"}, {"D"}};
        if (grouped) {
            f.groups.push_back({"G", 0});
            b.group = "G";
        }
        control = loadSystem(f);
        x = control->findCrossing("LC");
    }
    Block* block(const char* name) { return control->findBlock(name); }
    // States after each of n ticks.
    std::string run(int n) {
        // One digit per tick: 0 is open, 1 warning and 2 closed.
        std::string states;
        for (int i = 0; i < n; ++i) {
            control->update(1.0f);
            states += (char)('0' + x->state);
        }
        return states;
    }
};

TEST_F(CrossingTest, WarnsForTheWarningTimeThenCloses) {
    load(10.0f);
    block("U")->axleCount = 1;
    // A warning time of 10 shows eleven ticks of 1, and the crossing closes on the twelfth.
    EXPECT_EQ(run(13), "1111111111122");
    block("U")->axleCount = 0;
    EXPECT_EQ(run(1), "0");
    EXPECT_EQ(x->timer, 0.0f);
}

TEST_F(CrossingTest, ZeroWarningTimeWarnsForOneTick) {
    load(0.0f);
    // An axle in the crossing's own block starts the warning too, not just one on the approach.
    block("X")->axleCount = 1;
    EXPECT_EQ(run(3), "122");
}

TEST_F(CrossingTest, ClearingWhileWarningOpensAndRestartsTheWarning) {
    load(5.0f);
    block("U")->axleCount = 1;
    run(3);
    block("U")->axleCount = 0;
    EXPECT_EQ(run(1), "0");
    block("U")->axleCount = 1;
    // Six warning ticks for a time of 5, the full count again; had the timer kept the three
    // earlier ticks, closing would come sooner.
    EXPECT_EQ(run(7), "1111112");
}

TEST_F(CrossingTest, DirectionChoosesTheApproachList) {
    load(0.0f);
    block("D")->axleCount = 1;
    // The direction is not yet -1, so D is not watched.
    EXPECT_EQ(run(1), "0");
    block("X")->direction = -1;
    EXPECT_EQ(run(2), "12");
}

TEST_F(CrossingTest, InterlockingWithoutARouteWatchesOnlyItsOwnBlock) {
    load(0.0f, true);
    block("U")->axleCount = 1;
    EXPECT_EQ(run(2), "00");
    control->findBlock("D")->linkedBlock = nullptr;
    // Through this link D's axle counts for X, although the approach lists stay unused.
    block("X")->linkedBlock = block("D");
    block("D")->axleCount = 1;
    EXPECT_EQ(run(2), "12");
}

} // namespace
