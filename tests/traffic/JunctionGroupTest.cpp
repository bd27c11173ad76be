// Junction groups, their operating modes and the automatic route setting.
#include <gtest/gtest.h>
#include "TrafficFixtures.h"
#include "traffic/AutoBlockRule.h"
#include "traffic/ExpectedArrival.h"
#include "traffic/Junction.h"
#include "traffic/JunctionGroup.h"
#include "traffic/JunctionGroupMode.h"
#include "traffic/PathReservation.h"
#include "traffic/Platform.h"
#include "traffic/Signal.h"
#include "traffic/Timetable.h"
#include "traffic/TimetableEntry.h"
#include "traffic/TrainRecord.h"

using namespace TrafficControl;

namespace {

// The interlocking G between A and B (siding D), with a platform at A and
// a departure signal at A's end.
struct JunctionGroupTest : ::testing::Test {
    std::unique_ptr<Control> control;
    JunctionGroup* g = nullptr;

    void load(const std::string& modes) {
        W f = interlockingLayout();
        f.find("A").station = "North";
        f.find("A").platform = "P1";
        putForward(f.find("A"), 1, signal("SA", 1, {state("any", 1)}));
        control = loadSystem(f);
        g = control->findJunctionGroup("G");
        applyOverlay(*control, "<overlay><group id=\"G\">" + modes + "</group></overlay>");
    }
    Block* block(const char* name) { return control->findBlock(name); }
    // A train of two axles that turned up in the block, with its record.
    TrainRecord* train(const char* name) {
        runAxles(nullptr, block(name), 2);
        return block(name)->firstTrain();
    }
    std::string routes() {
        std::string s;
        for (PathReservation* r : control->setRoutes) s += std::string(s.empty() ? "" : " ") + r->from.c_str() + "-" + r->to.c_str();
        return s;
    }
    void tick(int n = 1) {
        for (int i = 0; i < n; ++i) control->update(1.0f);
    }
};

TEST_F(JunctionGroupTest, FirstModeIsCurrentAndModesAreSelectedByUpperCaseId) {
    load("<mode id=\"a\"><fixedblock start=\"A\" end=\"D\"/></mode>"
         "<mode id=\"b\"><fixedblock start=\"A\" end=\"B\"/></mode>");
    ASSERT_EQ(g->modes.size(), 2u);
    EXPECT_EQ(g->currentMode, g->modes[0]);
    EXPECT_EQ(routes(), "A-D"); // set while the overlay loaded
    EXPECT_FALSE(g->isTemporaryRoute("D", "A"));
    EXPECT_TRUE(g->isTemporaryRoute("A", "B"));

    EXPECT_TRUE(control->executeCommand("G b")); // upper-cased: selects b
    EXPECT_EQ(g->currentMode, g->modes[1]);
    g->selectMode("a"); // a lower-case name never matches
    EXPECT_EQ(g->currentMode, g->modes[1]);
    // b's route cannot be set over a's, which is now an ordinary route.
    EXPECT_EQ(routes(), "A-D");
    EXPECT_TRUE(g->isTemporaryRoute("A", "D"));
    EXPECT_FALSE(g->isTemporaryRoute("B", "A"));

    control->cancelRouteAt(block("J"));
    tick();
    g->selectMode("B"); // activating again sets the fixed route
    EXPECT_EQ(routes(), "A-B");
}

TEST_F(JunctionGroupTest, FixedRouteStaysSetBehindTrains) {
    load("<mode id=\"M\"><fixedblock start=\"B\" end=\"A\"/></mode>");
    ASSERT_EQ(routes(), "B-A");
    tick(4);
    PathReservation* route = control->setRoutes.front();
    runAxles(nullptr, block("A"), 2);
    runAxles(block("A"), block("J"), 2);
    runAxles(block("J"), block("B"), 2);
    tick();
    ASSERT_EQ(control->setRoutes.size(), 1u);
    EXPECT_EQ(route->entered, 0);
    EXPECT_EQ(block("J")->setRoute, route);
    EXPECT_EQ(block("J")->elements[0]->lockState, 2);
}

TEST_F(JunctionGroupTest, GroupWithoutModesDoesNothing) {
    load("");
    EXPECT_EQ(g->currentMode, nullptr);
    EXPECT_TRUE(g->isTemporaryRoute("A", "B"));
    EXPECT_TRUE(g->allowsCreation());
    train("A");
    tick();
    EXPECT_EQ(routes(), "");
}

// A non-ordered rule from A: trains wait in A (facing +1) or Z; first
// choice B while B and C are free, else D.
const char* rule = "<mode id=\"M\" allowcreate=\"true\"><autoblock start=\"A\" destinations=\"1,3\">"
                   "<start direction=\"1\">A</start><start>Z</start>"
                   "<end end=\"B\" free=\"B,C\"/><end end=\"D\" free=\"D\"/></autoblock></mode>";

TEST_F(JunctionGroupTest, RuleRoutesTheFirstWaitingTrainToTheFirstEligibleEnd) {
    const struct {
        const char* what;
        const char* code;
        const char* waitsIn;
        bool aAgainst;      // A runs against its start's direction (and holds a train)
        const char* busy;   // occupied blocks
        const char* expected;
    } cases[] = {
        {"first end", "100413", "A", false, "", "A-B"},
        {"first end from the second start", "100413", "Z", false, "", "A-B"},
        {"second end", "100413", "A", false, "C", "A-D"},
        {"no end free", "100413", "A", false, "CD", ""},
        {"destination not served", "100412", "A", false, "", ""},
        {"first start blocks the rule", "100413", "Z", true, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        load(rule);
        EXPECT_TRUE(g->allowsCreation());
        for (const char* b = c.busy; *b; ++b) train(std::string(1, *b).c_str());
        if (c.aAgainst) {
            train("A");
            block("A")->direction = -1;
        }
        TrainRecord* t = train(c.waitsIn);
        ASSERT_NE(t, nullptr);
        t->setCode(c.code);
        tick();
        EXPECT_EQ(routes(), c.expected);
    }
}

TEST_F(JunctionGroupTest, RuleWaitsForEarliestDepartureSignalAndTimetable) {
    load("<mode id=\"M\"><autoblock start=\"A\"><start depart=\"P1\" timetable=\"60\" departsignal=\"SA\">A</start>"
         "<end end=\"B\"/></autoblock></mode>");
    Timetable timetable(control.get(), "T");
    TimetableEntry* entry = new TimetableEntry(&timetable, 0, "d", "100411", nullptr, 8 * 3600, 0xFFFFFFFFu);
    timetable.entries.push_back(entry);
    Platform* p1 = control->findPlatform("P1");
    p1->addExpectedArrival(entry, nullptr, 8 * 3600, true);
    control->setClock("07:58:57");
    TrainRecord* t = train("A");
    t->bind(entry);
    t->earliestDeparture = 8 * 3600 - 61;
    Signal* sa = control->findSignal("SA");

    tick(); // 07:58:58: the earliest departure lies ahead
    sa->departureRequest = 1;
    tick(); // 07:58:59: the timetable margin still holds it
    EXPECT_EQ(routes(), "");
    tick(); // 07:59:00
    EXPECT_EQ(routes(), "A-B");
    EXPECT_EQ(sa->departureRequest, 1); // the same state kept it

    control->cancelRouteAt(block("J"));
    sa->departureRequest = 0;
    tick(2);
    EXPECT_EQ(routes(), "");
}

TEST_F(JunctionGroupTest, TimetableMarginReachingBackBeforeMidnightHoldsNothing) {
    // A call at 00:01:00 with a margin of two minutes, just after midnight.
    load("<mode id=\"M\"><autoblock start=\"A\"><start depart=\"P1\" timetable=\"120\">A</start>"
         "<end end=\"B\"/></autoblock></mode>");
    Timetable timetable(control.get(), "T");
    TimetableEntry* entry = new TimetableEntry(&timetable, 0, "d", "100411", nullptr, 60, 0xFFFFFFFFu);
    timetable.entries.push_back(entry);
    control->findPlatform("P1")->addExpectedArrival(entry, nullptr, 60, true);
    control->setClock("00:00:00");
    train("A")->bind(entry);
    tick();
    EXPECT_EQ(routes(), "A-B");
}

TEST_F(JunctionGroupTest, JoiningTrainIsRoutedOntoItsPartner) {
    const char* rules = "<mode id=\"M\"><autoblock start=\"A\" ordered=\"%s\"><start>A</start>"
                        "<end end=\"B\" free=\"B\"/></autoblock></mode>";
    for (const char* ordered : {"false", "true"}) {
        SCOPED_TRACE(ordered);
        char modes[256];
        std::snprintf(modes, sizeof modes, rules, ordered);
        load(modes);
        Timetable timetable(control.get(), "T");
        TimetableEntry* entry = new TimetableEntry(&timetable, 0, "d", "100411", nullptr, 0, 0xFFFFFFFFu);
        timetable.entries.push_back(entry);
        entry->joinSplit = 1;
        entry->junctionGroup = "G";
        entry->partnerCode = "123";
        train("B")->setCode("123456");
        train("A")->bind(entry);
        tick();
        EXPECT_EQ(routes(), std::string(ordered) == "true" ? "" : "A-B");
    }
}

TEST_F(JunctionGroupTest, OrderedRulesServeTrainsInTheOrderTheyBecameReady) {
    load("<mode id=\"M\">"
         "<autoblock start=\"A\" ordered=\"true\"><start>Z</start><end end=\"D\" free=\"C\"/></autoblock>"
         "<autoblock start=\"A\" ordered=\"true\"><start>A</start><end end=\"B\" free=\"B\"/></autoblock>"
         "</mode>");
    JunctionGroupMode* mode = g->currentMode;
    train("C");
    TrainRecord* x = train("Z");
    tick(5);
    TrainRecord* y = train("A");
    tick(2);
    EXPECT_EQ(routes(), ""); // y's end is free, but x came first
    EXPECT_EQ(mode->waitingSince.size(), 2u);
    EXPECT_LT(mode->waitingSince[x], mode->waitingSince[y]);
    runAxles(block("C"), nullptr, 2);
    tick();
    EXPECT_EQ(routes(), "A-D");

    // Switching away and back: a train no longer waiting is dropped, a
    // waiting one keeps its time.
    const uint32_t since = mode->waitingSince[y];
    runAxles(block("Z"), nullptr, 2);
    applyOverlay(*control, "<group id=\"G\"><mode id=\"N\"/></group>");
    g->selectMode("N");
    tick(3);
    g->selectMode("M");
    tick();
    EXPECT_EQ(mode->waitingSince.count(x), 0u);
    EXPECT_EQ(mode->waitingSince[y], since);
}

} // namespace
