// Setting routes through interlocking areas and the life of a set route.
#include <gtest/gtest.h>
#include "TrafficFixtures.h"
#include "traffic/Junction.h"
#include "traffic/PathReservation.h"

using namespace TrafficControl;

namespace {

// The tests ask the control for routes between named blocks and check the result code, the
// junction positions, the locks and the running directions. A result of 0 means that a
// PathReservation was added to control->setRoutes and entered in the interlocking blocks it uses.
// Control::update then advances the locks and removes released routes from the list, so a
// cancelled route frees its blocks at once but stays listed until the next tick. Axles running
// through a temporary route release it behind the train.
W layout() { return interlockingLayout(); }

struct RouteSettingTest : ::testing::Test {
    std::unique_ptr<Control> control;
    void SetUp() override { control = loadSystem(layout()); }
    Block* block(const char* name) { return control->findBlock(name); }
    Junction* junction(const char* name) { return control->findJunction(name); }
    // Gives one digit per element in block order, so "100001" means that only the first and last
    // elements are locked. 0 is free, 1 newly set and 2 the state reached after four ticks.
    std::string locks(const char* name) {
        std::string s;
        for (BlockElement* e : block(name)->elements) s += (char)('0' + e->lockState);
        return s;
    }
};

// Result 1 means an unknown block or an end inside the interlocking, such as J or K; 3 means that
// both ends are valid but no way was found.
TEST_F(RouteSettingTest, RefusedRoutesChangeNothing) {
    const struct {
        const char* from;
        const char* to;
        uint16_t result;
    } cases[] = {
        {"A", "Nowhere", 1}, {"J", "B", 1}, {"A", "K", 1}, {"B", "C", 3}, {"A", "A", 3}, {"A", "Z", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.from) + "-" + c.to);
        EXPECT_EQ(control->setRoute(c.from, c.to), c.result);
        EXPECT_TRUE(control->setRoutes.empty());
        EXPECT_EQ(locks("J"), "000000");
    }
}

TEST_F(RouteSettingTest, CheapestWayIsSetAndLocksAfterFourTicks) {
    // Both lines start against the route, so the checks below show that setting it turns the line
    // behind A as well as the one beyond B.
    block("Z")->direction = -1;
    block("C")->direction = -1;
    ASSERT_EQ(control->setRoute("A", "B"), 0);
    // Through K costs less than straight along J.
    EXPECT_EQ(junction("W1")->position, 1);
    EXPECT_EQ(junction("W2")->position, 1);
    EXPECT_EQ(junction("W3")->position, 0);
    // The way leaves J at its first element and returns at its last, so the four between them stay
    // free.
    EXPECT_EQ(locks("J"), "100001");
    EXPECT_EQ(locks("K"), "1");
    EXPECT_EQ(block("J")->setRoute, control->setRoutes.front());
    EXPECT_EQ(block("K")->setRoute, control->setRoutes.front());
    // The start block is not part of the reservation, which is also why cancelRouteAt finds
    // nothing at A.
    EXPECT_EQ(block("A")->setRoute, nullptr);
    EXPECT_EQ(block("K")->direction, 1);
    EXPECT_EQ(block("J")->direction, 1);
    EXPECT_EQ(block("Z")->direction, 1); // the line behind
    EXPECT_EQ(block("C")->direction, 1); // the line beyond
    std::string history;
    for (int i = 0; i < 5; ++i) {
        control->update(1.0f);
        history += locks("K");
    }
    // The lock keeps its first state for three ticks and changes on the fourth.
    EXPECT_EQ(history, "11122");
    // A second route over the held blocks finds no way.
    EXPECT_EQ(control->setRoute("A", "D"), 3);
}

TEST_F(RouteSettingTest, OccupiedBlocksAreAvoided) {
    // With an axle in K the cheaper way is closed, and the route takes all six elements of J with
    // both junctions straight.
    block("K")->axleCount = 1;
    ASSERT_EQ(control->setRoute("A", "B"), 0);
    EXPECT_EQ(junction("W1")->position, 0);
    EXPECT_EQ(junction("W2")->position, 0);
    EXPECT_EQ(locks("J"), "111111");
    EXPECT_EQ(control->cancelRouteAt(block("J")), 0);
    EXPECT_EQ(locks("J"), "000000");
    // Locks are gone, but the reservation is listed until the update below removes it.
    EXPECT_EQ(control->setRoutes.size(), 1u);
    control->update(1.0f);
    EXPECT_TRUE(control->setRoutes.empty());
    EXPECT_EQ(control->cancelRouteAt(block("J")), 1);
    EXPECT_EQ(control->cancelRouteAt(block("A")), 1);
}

TEST_F(RouteSettingTest, DivergingRouteThrowsOnlyItsJunction) {
    ASSERT_EQ(control->setRoute("A", "D"), 0);
    EXPECT_EQ(junction("W3")->position, 1);
    EXPECT_EQ(locks("J"), "111000");
    // The ends may be given in either order; the route was set from A to D.
    EXPECT_EQ(control->cancelRoute("D", "A"), 0);
    EXPECT_EQ(control->cancelRoute("D", "A"), 1); // released, though listed until the next tick
    control->update(1.0f);
    EXPECT_EQ(control->cancelRoute("A", "D"), 1);
}

TEST_F(RouteSettingTest, CancellingPassesOverAReleasedRouteToTheLiveOne) {
    for (const char* how : {"cancelRoute", "RWO"}) {
        SCOPED_TRACE(how);
        SetUp();
        ASSERT_EQ(control->setRoute("A", "D"), 0);
        ASSERT_EQ(control->cancelRoute("A", "D"), 0);
        ASSERT_EQ(control->setRoute("A", "D"), 0); // set again within the same tick
        // The released route is still listed ahead of the new one with the same ends. A search
        // that stopped at the first match would meet the dead route and leave the live one locked.
        ASSERT_EQ(control->setRoutes.size(), 2u);
        const bool done = std::string(how) == "RWO" ? control->executeCommand("D A RWO")
                                                    : control->cancelRoute("D", "A") == 0;
        EXPECT_TRUE(done);
        EXPECT_EQ(block("J")->setRoute, nullptr);
        EXPECT_EQ(locks("J"), "000000");
        control->update(1.0f);
        EXPECT_TRUE(control->setRoutes.empty());
    }
}

TEST_F(RouteSettingTest, TemporaryRouteGivesBlocksBackBehindTheTrain) {
    block("K")->axleCount = 1; // straight along J
    block("K")->axleCount = 0;
    ASSERT_EQ(control->setRoute("A", "B"), 0);
    PathReservation* route = control->setRoutes.front();
    for (int i = 0; i < 4; ++i) control->update(1.0f);
    // A single axle is enough to mark both the route and the block as entered.
    runAxles(block("A"), block("J"), 1);
    EXPECT_EQ(route->entered, 1);
    EXPECT_EQ(block("J")->routeEntered, 1);
    runAxles(block("A"), block("J"), 3);
    control->update(1.0f);
    EXPECT_EQ(control->setRoutes.size(), 1u); // occupied: stays
    // All four axles have left J, so the block is given back at once, and the next tick removes
    // the route.
    runAxles(block("J"), block("B"), 4);
    EXPECT_EQ(block("J")->setRoute, nullptr);
    EXPECT_EQ(locks("J"), "000000");
    control->update(1.0f);
    EXPECT_TRUE(control->setRoutes.empty());
}

TEST_F(RouteSettingTest, LineBeyondDecidesAboutTheDestination) {
    const struct {
        uint8_t modeB;
        int8_t directionB;
        uint16_t axlesB;
        uint16_t result;
        int8_t directionAfter;
    } cases[] = {
        {10, -1, 0, 0, 1},  // free: turned
        {10, 1, 5, 0, 1},   // occupied but already right
        {10, -1, 5, 2, -1}, // occupied the other way
        {11, -1, 5, 0, 1},  // occupied, but mode 11 may be turned
        {12, -1, 0, 0, 1},  // leading run of mode 12
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.modeB * 100 + c.axlesB);
        // A new control for each row, because a route set by the row before would still hold the
        // blocks.
        control = loadSystem(layout());
        block("B")->mode = c.modeB;
        block("B")->direction = c.directionB;
        block("B")->axleCount = c.axlesB;
        EXPECT_EQ(control->setRoute("A", "B"), c.result);
        EXPECT_EQ(block("B")->direction, c.directionAfter);
        // A refused request leaves no reservation behind, just as it leaves B's direction alone.
        EXPECT_EQ(control->setRoutes.size(), c.result == 0 ? 1u : 0u);
    }
}

// Two parallel lines, A-P-B and C-Q-E, are joined by the junctions X1 and X2, which name each
// other as partners. Running straight over X1 requires X2 to be straight too.
TEST(CrossoverTest, PassingStraightPutsTheDivergingPartnerStraight) {
    W f = plainLine({"A", "P", "B"});
    W::Block c = W::block("C", 1, 1), q = W::block("Q", 2, 1), e = W::block("E", 1, 1);
    f.groups.push_back({"G", 0});
    f.find("P").group = q.group = "G";
    putJunction(f.find("P"), 0, "X1", 1, {3, "X2"});
    putJunction(q, 1, "X2", -1, {3, "X1"});
    f.add(c);
    f.add(q);
    f.add(e);
    W::connect(f.find("C"), f.find("Q"));
    W::connect(f.find("Q"), f.find("E"));
    // B runs against the route and is occupied next, the combination that gives result 2 in the
    // table above.
    f.find("B").direction = -1;
    std::unique_ptr<Control> control = loadSystem(f);
    Junction* x2 = control->findJunction("X2");
    control->findBlock("B")->axleCount = 2;
    x2->position = 1;
    EXPECT_EQ(control->setRoute("A", "B"), 2);
    EXPECT_EQ(x2->position, 0); // stays even though the route was refused
    control->findBlock("B")->axleCount = 0;
    x2->position = 1;
    // A locked partner cannot be moved, so the straight way is closed: the result is 3 rather than
    // 2, and X2 keeps its position.
    control->findBlock("Q")->elements[1]->lockState = 2; // the partner is locked
    EXPECT_EQ(control->setRoute("A", "B"), 3);
    EXPECT_EQ(x2->position, 1);
    control->findBlock("Q")->elements[1]->lockState = 0;
    ASSERT_EQ(control->setRoute("A", "E"), 0); // over the crossover: 2 + 3 + ...
    EXPECT_EQ(control->findJunction("X1")->position, 1);
    EXPECT_EQ(x2->position, 1);
}

} // namespace
