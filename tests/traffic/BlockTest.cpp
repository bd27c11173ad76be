// Axle counting and the train records that blocks keep.
#include <gtest/gtest.h>
#include "TrafficFixtures.h"
#include "traffic/Platform.h"
#include "traffic/TrainRecord.h"

using namespace TrafficControl;

namespace {

// Sends axles over short lines of blocks and checks when a train record is created, moved to the
// next block and released. The tests call load first, because it builds the control and looks up A
// and B, which stay null until then. Axles are counted with changeOccupancy or passed between
// blocks by runAxles, where a null target means leaving the network. The block's train list, the
// record's own block and the control's record list must then agree.
struct BlockTest : ::testing::Test {
    std::unique_ptr<Control> control;
    Block *a = nullptr, *b = nullptr;

    void load(W w) {
        control = loadSystem(w);
        a = control->findBlock("A");
        b = control->findBlock("B");
    }
};

TEST_F(BlockTest, RecordTravelsWithTheHeadOfTheTrain) {
    load(plainLine({"A", "B"}));
    // Eight axles counted one at a time still make one record: the first creates it and the other
    // seven join it.
    for (int i = 0; i < 8; ++i) a->changeOccupancy(1, nullptr, false);
    ASSERT_EQ(a->trains.size(), 1u);
    TrainRecord* record = a->firstTrain();
    EXPECT_EQ(record->code.c_str()[0], 'F');
    EXPECT_EQ(record->generatedCode, 1);

    // One axle in B is enough to move the record, though seven still stand in A.
    runAxles(a, b, 1);
    EXPECT_EQ(b->firstTrain(), record);
    EXPECT_EQ(record->block, b);
    EXPECT_TRUE(a->trains.empty());
    runAxles(a, b, 7);
    EXPECT_EQ(a->axleCount, 0);
    EXPECT_EQ(b->axleCount, 8);
    EXPECT_EQ(control->trainRecords.size(), 1u);

    // Leaving the network releases the record with the last axle.
    runAxles(b, nullptr, 8);
    EXPECT_TRUE(b->trains.empty());
    EXPECT_TRUE(control->trainRecords.empty());
    b->changeOccupancy(-1, nullptr, false); // ignored at 0
    EXPECT_EQ(b->axleCount, 0);
}

// With B occupied the head does not take the record along: of four axles, three cross while it
// stays in A, and the fourth moves it.
TEST_F(BlockTest, TrainRunningIntoAnOccupiedBlockMovesItsRecordWithItsLastAxle) {
    load(plainLine({"A", "B"}));
    b->changeOccupancy(1, nullptr, false);
    TrainRecord* standing = b->firstTrain();
    for (int i = 0; i < 4; ++i) a->changeOccupancy(1, nullptr, false);
    TrainRecord* arriving = a->firstTrain();
    ASSERT_NE(arriving, standing);
    runAxles(a, b, 3);
    EXPECT_EQ(a->firstTrain(), arriving);
    runAxles(a, b, 1);
    // Without a timetable entry the arriving record is released.
    EXPECT_TRUE(a->trains.empty());
    ASSERT_EQ(b->trains.size(), 1u);
    EXPECT_EQ(b->firstTrain(), standing);
    EXPECT_EQ(control->trainRecords.size(), 1u);
}

TEST_F(BlockTest, PlacedTrainsGetRecordsOnlyWhereNoNeighbourCouldReportThem) {
    W w = plainLine({"A", "B", "C"});
    w.groups.push_back({"G", 0});
    W::Block grouped = W::block("I", 1);
    grouped.group = "G";
    w.add(grouped);
    W::Block nearJunction = W::block("K", 1);
    putJunction(w.find("C"), 1, "W", 1, {1, "K"});
    nearJunction.start = {3, "W"};
    w.add(nearJunction);
    load(w);
    Block* c = control->findBlock("C");
    c->changeOccupancy(1, nullptr, false); // C occupied: B's neighbour is not free
    // B's axle is counted with true as the last argument, and while C is occupied this yields no
    // record at once.
    b->changeOccupancy(1, nullptr, true);
    EXPECT_TRUE(b->trains.empty());
    c->changeOccupancy(-1, nullptr, false);
    control->update(1.0f); // the tick finds B free of neighbours now
    EXPECT_EQ(b->trains.size(), 1u);

    Block* inGroup = control->findBlock("I");
    Block* k = control->findBlock("K");
    inGroup->changeOccupancy(1, nullptr, true);
    k->changeOccupancy(1, nullptr, true);
    // Several ticks, since a single one was enough to give B its record above; the grouped block
    // and the one beside the junction must still have none.
    for (int i = 0; i < 3; ++i) control->update(1.0f);
    EXPECT_TRUE(inGroup->trains.empty());
    EXPECT_TRUE(k->trains.empty());
}

TEST_F(BlockTest, ModeThirteenCountsAxlesButKeepsNoRecord) {
    W w = plainLine({"A", "B"});
    w.find("B").mode = 13;
    load(w);
    a->changeOccupancy(1, nullptr, false);
    ASSERT_EQ(control->trainRecords.size(), 1u);
    runAxles(a, b, 1);
    EXPECT_EQ(b->axleCount, 1);
    EXPECT_TRUE(b->trains.empty());
    // The record made in A has nowhere to go once A is empty, so it is released rather than left
    // without a block.
    EXPECT_TRUE(control->trainRecords.empty());
    control->update(1.0f);
    EXPECT_TRUE(b->trains.empty());
}

TEST_F(BlockTest, PlatformsSeeTrainsArriveAndLeave) {
    W w = plainLine({"A", "B"});
    w.find("B").station = "Central";
    w.find("B").platform = "2";
    load(w);
    a->changeOccupancy(1, nullptr, false);
    runAxles(a, b, 1);
    Platform* p = b->platform;
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->number, 2u);
    // No timetable run was bound to the train, so the platform lists it as unmatched.
    ASSERT_EQ(p->unmatchedTrains.size(), 1u);
    runAxles(b, nullptr, 1);
    EXPECT_TRUE(p->unmatchedTrains.empty());
}

} // namespace
