// The system object: clock, tick order, message delivery, look-ups.
#include <gtest/gtest.h>
#include "TrafficFixtures.h"
#include "traffic/Message.h"
#include "traffic/PathReservation.h"
#include "traffic/TrainRecord.h"
#include "traffic/Yard.h"

using namespace TrafficControl;

namespace {

TEST(SystemTest, SetClockReadsEightCharactersFieldByField) {
    const struct {
        const char* text;
        // A text that is not eight characters long gives 43200, which is noon. Eight characters
        // are read by position without checking separators or ranges, so "99-99-99" becomes 356400
        // + 5940 + 99 = 362439.
        uint32_t clock;
    } cases[] = {
        {"07:30:15", 27015}, {"7:30:15", 43200}, {"12:aa:00", 43200}, {"23:59:59", 86399}, {"", 43200},
        {"99-99-99", 99 * 3600 + 99 * 60 + 99}, {"07:30:150", 43200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Control control;
        control.setClock(c.text);
        EXPECT_EQ(control.clock, c.clock);
    }
    Control control;
    control.setClock("23:59:59");
    control.update(1.0f);
    EXPECT_EQ(control.clock, 86400u); // no wrap at midnight
}

TEST(SystemTest, LookUpsAreExactAndNeverInsert) {
    W w = plainLine({"Alpha", "Beta"});
    std::unique_ptr<Control> control = loadSystem(w);
    EXPECT_NE(control->findBlock("Alpha"), nullptr);
    EXPECT_EQ(control->findBlock("alpha"), nullptr);
    EXPECT_EQ(control->findSignal("Alpha"), nullptr);
    EXPECT_EQ(control->findPlatform(""), nullptr);
    // The failed look-ups above must not have added entries, as indexing a map with an unknown
    // name would do.
    EXPECT_EQ(control->blocks.size(), 2u);
    EXPECT_EQ(control->destinationId("X"), -1);
    control->destinationCodes["X"] = 7;
    EXPECT_EQ(control->destinationId("X"), 7);
}

struct RecordingYard : Yard {
    std::vector<std::string>* seen;
    RecordingYard(Control* c, std::vector<std::string>* s) : Yard(c), seen(s) {}
    // The track code is copied into a string of its own, so the list stays valid after the reply
    // has been deleted.
    void onTrackReply(MessageYardTrackReply* reply) override { seen->push_back(reply->trackCode.c_str()); }
};

// The step of 0.1 s is too short to move the clock, which stays at 43200, yet the queue is
// emptied. The two replies that name the yard arrive in the order they were queued, and the two
// other messages are dropped without disturbing them.
TEST(SystemTest, IncomingRepliesAreDeliveredAndDeletedWithoutATick) {
    Control control;
    std::vector<std::string> seen;
    RecordingYard* yard = new RecordingYard(&control, &seen);
    control.yards.push_back(yard);
    control.incoming.push_back(new MessageYardTrackReply(yard, "T1"));
    control.incoming.push_back(new MessageAIOrder("M", nullptr)); // wrong queue: dropped
    control.incoming.push_back(new MessageYardTrackReply(nullptr, "lost")); // names no yard
    control.incoming.push_back(new MessageYardTrackReply(yard, "T2"));
    control.update(0.1f);
    EXPECT_EQ(control.clock, 43200u);
    EXPECT_TRUE(control.incoming.empty());
    EXPECT_EQ(seen, (std::vector<std::string>{"T1", "T2"}));
    // Outgoing messages wait for the game; the system deletes what is left.
    control.outgoing.push_back(new MessageYardTrackQuery(yard, "T3", "M1"));
    control.update(1.0f);
    // Even a full second leaves the outgoing message in its queue.
    EXPECT_EQ(control.outgoing.size(), 1u);
    EXPECT_EQ(control.outgoing.front()->type, 0x20001);
}

TEST(SystemTest, FinishedRouteLeavesInTheTickThatFinishesIt) {
    Control control;
    control.setRoutes.push_back(new PathReservation()); // holds nothing: finished
    // A single tick must both notice that the route is finished and take it off the list.
    control.update(1.0f);
    EXPECT_TRUE(control.setRoutes.empty());
}

TEST(SystemTest, ClearKeepsOperatingDataAndFreesTheModel) {
    W w = plainLine({"A", "B"});
    w.blocks[0].station = "S";
    w.blocks[0].platform = "1";
    std::unique_ptr<Control> control = loadSystem(w);
    Block* a = control->findBlock("A");
    // One axle enters from no neighbouring block, which creates the train record whose survival is
    // checked below.
    a->changeOccupancy(1, nullptr, false);
    ASSERT_EQ(control->trainRecords.size(), 1u);
    control->clear();
    EXPECT_TRUE(control->blocks.empty());
    EXPECT_TRUE(control->platforms.empty());
    EXPECT_TRUE(control->stations.empty());
    ASSERT_EQ(control->trainRecords.size(), 1u); // train records stay
    // The record outlives its block, so the pointer to the block must be cleared with the model.
    EXPECT_EQ(control->trainRecords.front()->block, nullptr);
}

} // namespace
