// The signalman's command language.
#include <gtest/gtest.h>
#include "TrafficFixtures.h"
#include "traffic/JunctionGroup.h"
#include "traffic/JunctionGroupMode.h"
#include "traffic/PathReservation.h"
#include "traffic/Platform.h"
#include "traffic/TrainRecord.h"

using namespace TrafficControl;

namespace {

// Feeds typed command lines to executeCommand and checks both its result and what changed in the
// routes, platforms, group modes and train records. The layout gets a platform P2 in B, a block
// with a lower-case name and, through the overlay, a group G with two modes. SetUp builds a new
// control whenever it is called, so a table of cases can call it again to start clean. A true
// result does not prove that anything changed: some commands naming unknown things return it too.
struct CommandTest : ::testing::Test {
    std::unique_ptr<Control> control;
    void SetUp() override {
        W f = interlockingLayout();
        f.find("B").station = "North";
        f.find("B").platform = "P2";
        W::Block lower = W::block("low", 1, 5);
        f.add(lower);
        control = loadSystem(f);
        applyOverlay(*control, "<group id=\"G\"><mode id=\"day\"/><mode id=\"Night\"/></group>");
    }
    Block* block(const char* name) { return control->findBlock(name); }
    // Joins the set routes as from-to pairs with blanks between them; no routes give an empty
    // string, which the refused lines in the table expect.
    std::string routes() {
        std::string s;
        for (PathReservation* r : control->setRoutes) s += std::string(s.empty() ? "" : " ") + r->from.c_str() + "-" + r->to.c_str();
        return s;
    }
};

TEST_F(CommandTest, LinesAreUpperCasedAndCutAtEveryBlank) {
    const struct {
        const char* line;
        bool result;
        const char* routes;
    } cases[] = {
        {"a b rwi", true, "A-B"},
        {"A B RWI ", true, "A-B"},   // a blank at the end adds no word
        {"A  B RWI", false, ""},     // four words, one empty
        {" A B RWI", false, ""},
        {"RWI", false, ""},
        {"", false, ""},
        {"A B", true, ""},           // no such group
        {"A B C D E", false, ""},
        {"A B XYZ", false, ""},
        {"A B C XYZ", false, ""},
        {"B C RWI", false, ""},      // no interlocking between them
        {"LOW B RWI", false, ""},    // "low" cannot be named
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.line + "\"");
        // A fresh control for each row, or the A-B route set by the first would still show in the
        // later ones.
        SetUp();
        EXPECT_EQ(control->executeCommand(c.line), c.result);
        EXPECT_EQ(routes(), c.routes);
    }
}

TEST_F(CommandTest, RoutesAreReleasedInEitherOrder) {
    block("K")->axleCount = 3;
    EXPECT_FALSE(control->executeCommand("A D RWO"));
    // The count is written directly, so J is occupied without a train record being made.
    block("J")->axleCount = 1;
    EXPECT_FALSE(control->executeCommand("A B RWI")); // occupied: refused, retried by the caller
    block("J")->axleCount = 0;
    ASSERT_TRUE(control->executeCommand("A B RWI"));
    EXPECT_FALSE(control->executeCommand("A D RWO"));
    // The route was set as A to B and is released here with its ends swapped.
    EXPECT_TRUE(control->executeCommand("b a rwo"));
    // Releasing has to undo both marks on J, the pointer to the route and the lock of its element.
    EXPECT_EQ(block("J")->setRoute, nullptr);
    EXPECT_EQ(block("J")->elements[1]->lockState, 0);
}

TEST_F(CommandTest, PlatformHolds) {
    Platform* p = control->findPlatform("P2");
    // Starts at 0 so that the 1 checked below must come from VVO.
    p->released = 0;
    EXPECT_TRUE(control->executeCommand("p2 vvi"));
    EXPECT_EQ(p->departureAllowed, 0);
    EXPECT_TRUE(control->executeCommand("P2 VVO"));
    EXPECT_EQ(p->departureAllowed, 1);
    EXPECT_EQ(p->released, 1);
    // P7 is not set up by this fixture, yet both commands are accepted.
    EXPECT_TRUE(control->executeCommand("P7 VVI"));
    EXPECT_TRUE(control->executeCommand("P7 VVO"));
}

TEST_F(CommandTest, GroupModesAreSelectedWhateverTheirCase) {
    JunctionGroup* g = control->findJunctionGroup("G");
    EXPECT_TRUE(control->executeCommand("g night"));
    EXPECT_EQ(g->currentMode->id, "Night");
    EXPECT_TRUE(control->executeCommand("G EVENING"));
    // EVENING names no mode of G: the command returns true and the earlier choice stays.
    EXPECT_EQ(g->currentMode->id, "Night");
}

TEST_F(CommandTest, TrainNumbersAreRenumberedAndSplit) {
    runAxles(nullptr, block("B"), 4);
    runAxles(nullptr, block("C"), 4);
    TrainRecord* b = block("B")->firstTrain();
    TrainRecord* c = block("C")->firstTrain();
    b->setCode("100411");
    c->setCode("200411");
    // No train carries 555411, so there is nothing to renumber.
    EXPECT_FALSE(control->executeCommand("555411 300411 TWZ"));
    EXPECT_TRUE(control->executeCommand("100411 300412 twz"));
    EXPECT_EQ(b->code, "300412");
    // Replacing: the record that had the code goes.
    EXPECT_TRUE(control->executeCommand("300412 200555 TWZ"));
    // 200555 and C's 200411 share the service number 200, which is enough to count as the same
    // code, so C's record is the one removed.
    EXPECT_EQ(control->trainRecords.size(), 1u);
    EXPECT_TRUE(block("C")->trains.empty());
    EXPECT_EQ(b->code, "200555");

    EXPECT_FALSE(control->executeCommand("999999 100411 100512 SPLIT"));
    EXPECT_TRUE(control->executeCommand("200555 100411 100512 split"));
    ASSERT_EQ(block("B")->trains.size(), 2u);
    // The existing record stays in front with the first new code; the second code goes to the
    // record behind it.
    EXPECT_EQ(block("B")->trains.front()->code, "100411");
    EXPECT_EQ(block("B")->trains.back()->code, "100512");
}

} // namespace
