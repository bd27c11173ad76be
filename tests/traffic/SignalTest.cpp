// Aspect choice: look-ahead counts and the state conditions.
#include <gtest/gtest.h>
#include "TrafficFixtures.h"
#include "traffic/Crossing.h"
#include "traffic/Junction.h"
#include "traffic/Platform.h"
#include "traffic/Signal.h"
#include "traffic/SignalState.h"

using namespace TrafficControl;

namespace {

// Plain line A B C D of one element each, a forward signal at each; S (in A)
// gets the states under test.
struct SignalTest : ::testing::Test {
    // The system that control owns also holds the signal s points to. A further load() in the same
    // test replaces that system, so pointers fetched before it must be fetched again.
    std::unique_ptr<Control> control;
    Signal* s = nullptr;

    // Builds the line, lets adjust change the description, and only then loads it, so names that
    // adjust enters are resolved with the rest. adjust is a plain function pointer, so the lambdas
    // passed in can capture nothing. The signals at B, C and D have no states: they only divide
    // the line into sections of one block.
    void load(std::vector<W::State> states, void (*adjust)(W&) = nullptr) {
        W f = plainLine({"A", "B", "C", "D"}, 1);
        putForward(f.find("A"), 0, signal("S", 1, states));
        for (const char* n : {"B", "C", "D"}) putForward(f.find(n), 0, signal(std::string("S") + n, 1, {}));
        if (adjust) adjust(f);
        control = loadSystem(f);
        s = control->findSignal("S");
    }
    Block* block(const char* name) { return control->findBlock(name); }
    // Lets one second pass and returns the code of the state then chosen, or -1 if none holds.
    int16_t tick() {
        control->update(1.0f);
        return s->signalCode();
    }
};

// The states are tried in order and the first that holds wins. Green asks for 2 free sections and
// yellow for 1; red asks for none and so catches the rest. The signal looks ahead as far as its
// most demanding state, here 2.
TEST_F(SignalTest, FreeSectionsAheadChooseTheAspect) {
    load({state("green", 6, 2), state("yellow", 4, 1), state("red", 2)});
    EXPECT_EQ(s->signalCode(), -1); // no state before the first tick
    EXPECT_EQ(s->lookAheadCount, 2);
    EXPECT_EQ(tick(), 6);
    EXPECT_EQ(s->trackCode(), 60);
    // One axle occupies C. Only B is still free ahead, so the count is 1: too few for green,
    // enough for yellow.
    block("C")->axleCount = 1;
    EXPECT_EQ(tick(), 4);
    block("B")->axleCount = 1;
    EXPECT_EQ(tick(), 2);
    block("A")->direction = -1; // own block runs against the signal: nothing counted
    // Both blocks are freed again, so that the zero counts below can only come from A's direction.
    block("B")->axleCount = 0;
    block("C")->axleCount = 0;
    uint8_t free = 0, set = 0, clear = 0;
    s->lookAhead(2, free, set, clear);
    EXPECT_EQ(free + set + clear, 0);
}

TEST_F(SignalTest, WithoutAFallbackStateTheSignalCanHaveNone) {
    load({state("go", 6, 1)});
    block("B")->axleCount = 1;
    EXPECT_EQ(tick(), -1);
    EXPECT_EQ(s->trackCode(), -1);
}

// 0x10 wants the signal's block to run with the signal and 0x20 against it. Both together can
// never hold, neither tests nothing, and the further bit in 0x12 changes nothing here.
TEST_F(SignalTest, DirectionFlagsTestTheSignalsBlock) {
    const struct {
        uint16_t flags;
        bool withBlock, againstBlock;
    } cases[] = {{0x10, true, false}, {0x20, false, true}, {0x30, false, false}, {0x00, true, true}, {0x12, true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags);
        // Loading anew for each case puts A's direction back to that of the signal.
        load({state("only", 1, 0, 0, c.flags)});
        EXPECT_EQ(tick() == 1, c.withBlock);
        block("A")->direction = -1;
        EXPECT_EQ(tick() == 1, c.againstBlock);
    }
}

TEST_F(SignalTest, BlockConditionSeesTheLinkedBlock) {
    W::State st = state("occupied", 3);
    st.block = "C";
    load({st, state("else", 0)}, [](W& f) { f.find("C").linked = "D"; });
    EXPECT_EQ(tick(), 0);
    block("D")->axleCount = 2;
    EXPECT_EQ(tick(), 3);
}

TEST_F(SignalTest, PlatformStateHoldsWhileDeparturesAreHeld) {
    W::State hold = state("hold", 2);
    hold.platform = "1";
    load({hold, state("go", 6)}, [](W& f) {
        f.find("A").station = "Town";
        f.find("A").platform = "1";
    });
    Platform* p = control->findPlatform("1");
    EXPECT_EQ(tick(), 6);
    // The countdown drops by 1 per tick: 1.5, 0.5, -0.5. The third tick releases the platform, but
    // its signal was chosen before that, so go shows only on the fourth.
    p->released = 0;
    p->countdown = 2.5f;
    EXPECT_EQ(tick(), 2); // the platform's countdown runs after the signals
    EXPECT_EQ(tick(), 2);
    EXPECT_EQ(tick(), 2);
    EXPECT_EQ(p->released, 1);
    EXPECT_EQ(tick(), 6);
    // This holds the signal by itself, although released is still 1.
    p->departureAllowed = 0;
    EXPECT_EQ(tick(), 2);
}

TEST_F(SignalTest, DepartureRequestClearsOnlyWhenTheAspectChanges) {
    load({state("go", 6, 1), state("stop", 2)});
    // This tick settles the signal on go, so that the next one brings no change of aspect.
    tick();
    s->departureRequest = 1;
    tick();
    EXPECT_EQ(s->departureRequest, 1);
    block("B")->axleCount = 1;
    tick();
    EXPECT_EQ(s->departureRequest, 0);
}

TEST_F(SignalTest, CrossingFlagNeedsClosedCrossingsBeforeTheNextSignal) {
    load({state("go", 6, 0, 1, 0x40), state("stop", 2)}, [](W& f) {
        f.find("B").crossingFlag = 1;
        f.find("B").crossing.name = "X";
        f.find("B").crossing.up = {"C"};
    });
    EXPECT_EQ(tick(), 2); // open crossing in B
    // C is the crossing's approach block. Its axle starts the closing, which takes two ticks.
    block("C")->axleCount = 1;
    EXPECT_EQ(tick(), 2); // warning
    EXPECT_EQ(tick(), 6); // closed: the blocks tick before the signals
    uint8_t free = 0, set = 0, clear = 0;
    s->lookAhead(2, free, set, clear);
    // B is free and C is not, so the free count ends at 1, while the other two counts run on to 2.
    EXPECT_EQ(free, 1);
    EXPECT_EQ(set, 2);
    EXPECT_EQ(clear, 2);
}

TEST_F(SignalTest, TargetConditionNeedsAFreeWayAlongTheBlocksDirection) {
    W::State st = state("to C", 5);
    st.target = "C";
    load({st, state("else", 0)});
    EXPECT_EQ(tick(), 5);
    block("B")->direction = -1;
    EXPECT_EQ(tick(), 0);
    // The direction is put back first, so that only the axle in B can spoil the way.
    block("B")->direction = 1;
    block("B")->axleCount = 1;
    EXPECT_EQ(tick(), 0);
}

TEST_F(SignalTest, JunctionConditionNeedsPositionAndLock) {
    // A plain junction name asks for position 1, and a leading ! for the other position. Either
    // one also needs the junction's element locked, otherwise stop is chosen.
    W::State diverging = state("diverging", 4), straight = state("straight", 6);
    diverging.junction = "W";
    straight.junction = "!W";
    load({diverging, straight, state("stop", 2)}, [](W& f) {
        putJunction(f.find("C"), 0, "W", 1, {1, "D"});
    });
    Junction* w = control->findJunction("W");
    EXPECT_EQ(tick(), 2); // not locked
    control->findBlock("C")->elements[0]->lockState = 2;
    EXPECT_EQ(tick(), 6);
    w->position = 1;
    EXPECT_EQ(tick(), 4);
}

// Case matters, and an unknown name gives 0, the same as black, so a caller cannot tell the two
// apart by the result.
TEST(SignalColourTest, NamesAreExact) {
    const struct {
        const char* name;
        uint8_t colour;
    } cases[] = {{"black", 0}, {"white", 1}, {"red", 2}, {"redblink", 3}, {"yellow", 4}, {"yellowblink", 5},
                 {"green", 6}, {"greenblink", 7}, {"blue", 0}, {"Red", 0}, {"", 0}};
    for (const auto& c : cases) EXPECT_EQ(signalColorFromName(c.name), c.colour) << c.name;
    EXPECT_EQ(emptySignalState.signal, nullptr);
    EXPECT_EQ(emptySignalState.name, "");
}

TEST_F(SignalTest, SymbolSitsBesideTheElementsEnd) {
    load({});
    const Vector2D corner = s->symbolOffset(ScreenPoint(20, 20));
    EXPECT_NEAR(corner.x, 10.0f, 1e-4);
    EXPECT_NEAR(corner.y, 0.0f, 1e-4);
}

} // namespace
