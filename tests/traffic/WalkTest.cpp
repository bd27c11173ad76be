// Track cursors and the walks over the block graph.
#include <gtest/gtest.h>
#include "TrafficFixtures.h"
#include "traffic/Junction.h"
#include "traffic/Signal.h"
#include "traffic/TrackCursor.h"

using namespace TrafficControl;

namespace {

// A -> J (interlocking; junction W on its first element, facing +1, branch 1
// to D, branch 2 to E) -> B -> C. Forward signals at the start of B, C, D
// and E; a backward signal at the start of A.
struct WalkTest : ::testing::Test {
    std::unique_ptr<Control> control;
    Block *a, *j, *b, *c, *d, *e;
    Junction* w;

    void SetUp() override {
        W f = plainLine({"A", "J", "B", "C"});
        f.groups.push_back({"G", 0});
        f.find("J").group = "G";
        putJunction(f.find("J"), 0, "W", 1, {1, "D"}, {1, "E"});
        W::Block bd = W::block("D", 1), be = W::block("E", 1);
        bd.start = {3, "W"};
        be.start = {4, "W"};
        f.add(bd);
        f.add(be);
        for (const char* n : {"B", "C", "D", "E"}) putForward(f.find(n), 0, signal(std::string("S") + n, 1, {}));
        f.find("A").elements[0].hasBackward = true;
        f.find("A").elements[0].backward = signal("SA", -1, {});
        control = loadSystem(f);
        a = control->findBlock("A");
        j = control->findBlock("J");
        b = control->findBlock("B");
        c = control->findBlock("C");
        d = control->findBlock("D");
        e = control->findBlock("E");
        w = control->findJunction("W");
        lockAll(j);
    }

    std::string nextFrom(Block* block, int element, int8_t direction, uint8_t point = 1) {
        Signal* s = block->elements[(size_t)element]->findNextSignal(direction, point);
        return s ? s->name.c_str() : "none";
    }
};

TEST_F(WalkTest, CursorAtAnEndOfLineNamesNothingBeyond) {
    TrackCursor cursor;
    EXPECT_FALSE(cursor.isValid());
    EXPECT_EQ(cursor.nextSignal(1), nullptr);
    cursor.place(c->elements[1], 1);
    EXPECT_TRUE(cursor.isValid());
    EXPECT_EQ(cursor.nextElement, nullptr);
    EXPECT_EQ(cursor.nextBlock, nullptr);
    EXPECT_EQ(cursor.directionNext, 0);
    EXPECT_EQ(cursor.position(), c->elements[1]->endPoint);
    EXPECT_EQ(cursor.nextSignal(1), nullptr);

    cursor.place(d->elements[0], 2); // no junction here: taken as the start
    EXPECT_EQ(cursor.point, 0);
    cursor.place(j->elements[0], 2);
    EXPECT_EQ(cursor.nextBlock, d);
    EXPECT_EQ(cursor.directionHere, 1);
}

TEST_F(WalkTest, CursorOrientationChoosesTheSideTheWalkStartsFrom) {
    TrackCursor cursor;
    cursor.place(a->elements[1], 1); // the joint between A and J
    EXPECT_EQ(cursor.nextElement, j->elements[0]);
    EXPECT_EQ(cursor.directionNext, -1);
    EXPECT_EQ(cursor.nextSignal(1)->name, "SA"); // +1 crosses from J into A
    EXPECT_EQ(cursor.nextSignal(-1)->name, "SB");
    cursor.orientation = 0;
    EXPECT_EQ(cursor.nextSignal(1)->name, "SB");
}

TEST_F(WalkTest, SignalSearchFollowsJunctionsAsSet) {
    const struct {
        uint8_t position;
        const char* facing;       // from A towards the junction
        const char* trailingFromD; // from D back through branch 1
    } cases[] = {{0, "SB", "none"}, {1, "SD", "SA"}, {2, "SE", "none"}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.position);
        w->position = k.position;
        EXPECT_EQ(nextFrom(a, 1, 1), k.facing);
        EXPECT_EQ(nextFrom(d, 0, -1, 0), k.trailingFromD);
    }
    // A trailing walk arriving along the block stops at a diverging junction.
    w->position = 1;
    EXPECT_EQ(nextFrom(b, 0, -1, 0), "none");
}

TEST_F(WalkTest, SignalSearchStopsAtUnlockedInterlockingAndOccupiedBlocks) {
    EXPECT_EQ(nextFrom(b, 0, 1), "SB"); // the start element's own signal counts
    a->axleCount = 3;                    // the start block's own occupancy does not matter
    EXPECT_EQ(nextFrom(a, 0, 1, 0), "SB");
    b->axleCount = 1;
    EXPECT_EQ(nextFrom(a, 0, 1, 0), "none");
    b->axleCount = 0;
    j->elements[1]->lockState = 1;
    EXPECT_EQ(nextFrom(a, 0, 1, 0), "none");
    // Plain line runs through unlocked elements.
    EXPECT_EQ(nextFrom(b, 1, 1), "SC");
}

TEST_F(WalkTest, ReachLooksOnlyThroughTheInterlocking) {
    TrackCursor cursor;
    cursor.place(a->elements[1], 1);
    cursor.orientation = 0; // +1 runs from A into J
    EXPECT_TRUE(cursor.reaches(1, "B"));
    EXPECT_FALSE(cursor.reaches(1, "C"));
    EXPECT_FALSE(cursor.reaches(1, "Nowhere"));
    w->position = 1;
    EXPECT_TRUE(cursor.reaches(1, "D"));
    EXPECT_FALSE(cursor.reaches(1, "B"));
}

TEST(WalkLoopTest, GraphLoopingWithoutSignalsEndsTheSearch) {
    W f = plainLine({"A", "B"});
    f.find("B").end = {1, "A"};
    f.find("A").start = {2, "B"};
    std::unique_ptr<Control> control = loadSystem(f);
    EXPECT_EQ(control->findBlock("A")->elements[0]->findNextSignal(1, 0), nullptr);
}

} // namespace
