// Timetables dispatching automatic trains, skipping runs nobody ran and
// marking runs late.
#include <gtest/gtest.h>
#include <cstdio>
#include "TrafficFixtures.h"
#include "traffic/AiService.h"
#include "traffic/Message.h"
#include "traffic/Platform.h"
#include "traffic/ServiceOrder.h"
#include "traffic/Timetable.h"
#include "traffic/TimetableEntry.h"
#include "traffic/TrainRecord.h"

using namespace TrafficControl;

namespace {

// The tests advance a Control second by second and check what its timetables do at each moment:
// post an AI order for a waiting train, skip a run, mark it late or withdraw its calls. The
// fixture builds a timetable from XML duties, runs axles into a block to get a train record, and
// the test binds that record to a timetable entry. Posted orders stay in control->outgoing until
// takeOrders moves them to the fixture's own list, which TearDown frees. Table-driven tests call
// TearDown and then SetUp for each row to start from a fresh control.
const uint32_t h8 = 8 * 3600;

struct DispatchTest : ::testing::Test {
    std::unique_ptr<Control> control;
    void SetUp() override {
        control = loadSystem(timetableLayout());
        applyOverlay(*control, timetableRoutes());
        control->clock = h8 - 60;
    }
    Block* block(const char* name) { return control->findBlock(name); }
    // The train code is fixed to T, so the services made from this timetable are named T/0, T/1
    // and so on by run index.
    Timetable* timetable(const char* duties, bool automatic = true) {
        return addTimetable(*control, std::string("<train code=\"T\">") + duties + "</train>", automatic);
    }
    TrainRecord* trainIn(const char* name, const char* code, int axles = 2) {
        runAxles(nullptr, block(name), axles);
        TrainRecord* t = block(name)->trains.back();
        t->setCode(code);
        return t;
    }
    // Takes the posted orders off the queue as the game does.
    std::vector<MessageAIOrder*> orders;
    // Returns only the orders posted since the last call, while the list keeps growing across
    // calls; that is why looped tests look at orders.back(). The cast relies on each queued
    // message being an aiOrder.
    size_t takeOrders() {
        size_t n = 0;
        for (Message* m : control->outgoing) {
            EXPECT_EQ(m->type, Message::aiOrder);
            MessageAIOrder* order = static_cast<MessageAIOrder*>(m);
            orders.push_back(order);
            ++n;
        }
        // Cleared without deleting: the messages now belong to the fixture's list.
        control->outgoing.clear();
        return n;
    }
    // Orders still queued are collected first, so they are freed as well. Each service is deleted
    // before the message that holds its pointer. Emptying the list at the end allows a test to
    // call this in mid-run, before the framework calls it again.
    void TearDown() override {
        takeOrders();
        for (MessageAIOrder* m : orders) {
            delete m->service;
            delete m;
        }
        orders.clear();
    }
    void tickTo(uint32_t clock) {
        while (control->clock < clock) control->update(1.0f);
    }
};

const char* twoRuns = "<duty number=\"100411\" route=\"R1\" time=\"08:00:00\"/>"
                      "<duty number=\"100412\" route=\"R2\" time=\"08:15:00\"/>";

TEST_F(DispatchTest, WaitingTrainGetsItsOrderOnce) {
    Timetable* t = timetable(twoRuns);
    TrainRecord* r = trainIn("A", "100411");
    r->bind(t->entries[0]);
    // The order is due 9 s before the start: at 07:59:50 there is none, one tick later, at
    // 07:59:51, there is exactly one.
    tickTo(h8 - 10);
    EXPECT_EQ(takeOrders(), 0u);
    tickTo(h8 - 9);
    ASSERT_EQ(takeOrders(), 1u);
    EXPECT_EQ(orders[0]->marker, "MA");
    ASSERT_NE(orders[0]->service, nullptr);
    EXPECT_EQ(orders[0]->service->name, "T/0");
    EXPECT_EQ(orders[0]->service->code, "100411");
    EXPECT_EQ(control->aiServices["T/0"], orders[0]->service);
    // Dispatching clears the entry's automatic flag, and the ticks up to a minute past the start
    // post no second order.
    EXPECT_EQ(t->entries[0]->automatic, 0);
    tickTo(h8 + 60);
    EXPECT_EQ(takeOrders(), 0u);
}

// Starts of 0 and 5 s are smaller than the 9 s lead, so an unsigned start minus 9 would wrap to a
// huge time and the order would never fall due. A start of 10 s is the nearby case where the
// subtraction still works.
TEST_F(DispatchTest, RunStartingJustAfterMidnightIsDispatched) {
    const struct {
        const char* time;
        uint32_t start;
    } cases[] = {{"00:00:00", 0}, {"00:00:05", 5}, {"00:00:10", 10}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.time);
        // TearDown has to come first: it empties the queue of the old control, which SetUp then
        // replaces.
        TearDown();
        SetUp();
        control->clock = 0;
        Timetable* t = timetable((std::string("<duty number=\"100411\" route=\"R1\" time=\"") + c.time + "\"/>").c_str());
        trainIn("A", "100411")->bind(t->entries[0]);
        tickTo(c.start + 1);
        ASSERT_EQ(takeOrders(), 1u);
        EXPECT_EQ(orders.back()->service->code, "100411");
    }
}

TEST_F(DispatchTest, OnlyTheFirstTrainInABlockWithAMarkerIsDispatched) {
    const struct {
        const char* what;
        bool automatic, second, inB;
        size_t orders;
    } cases[] = {
        {"first in A", true, false, false, 1},
        {"behind another train", true, true, false, 0},
        {"in a block without marker", true, false, true, 0},
        {"run left to the player", false, false, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        Timetable* t = timetable(twoRuns, c.automatic);
        // Four axles, because the row with a second train later runs two of them to B and leaves
        // two standing in A.
        TrainRecord* r = trainIn(c.inB ? "B" : "A", "100411", 4);
        if (c.second) {
            r->setCode("200411");
            // The second record is made by hand and appended, so it stands behind the first one in
            // the block's list and gets no order yet.
            r = new TrainRecord(control.get(), block("A"), "100411", 0, "");
            block("A")->trains.push_back(r);
        }
        r->bind(t->entries[0]);
        tickTo(h8);
        EXPECT_EQ(takeOrders(), c.orders);
        if (!c.second) continue;
        // The train ahead leaves: the waiting one is first now.
        runAxles(block("A"), block("B"), 2);
        EXPECT_EQ(block("A")->firstTrain(), r);
        // This tick is at 08:00:01, already past the start, and the order is still posted now that
        // the train is first.
        control->update(1.0f);
        ASSERT_EQ(takeOrders(), 1u);
        EXPECT_EQ(orders.back()->service->code, "100411");
    }
}

// R0 has markers but no times or total time, so its run is skipped 1 s after the start; a run on
// R1 is kept until 601 s after it.
TEST_F(DispatchTest, RunNobodyRanIsSkippedAndTheNextExaminedAtOnce) {
    const struct {
        const char* route;
        uint32_t skipAt;
    } cases[] = {{"R1", h8 + 601}, {"R0", h8 + 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.route);
        TearDown();
        SetUp();
        applyOverlay(*control, "<r><route code=\"R0\"><aimarkers><m block=\"A\" marker=\"MA\"/></aimarkers></route></r>");
        // With R0 the skip comes at 08:00:01 and the second run starts at 08:00:06, so its 9 s
        // lead opened at 07:59:57. No order appears before the skip, because only the current run
        // is examined; the tick that skips must also dispatch.
        const uint32_t next = c.skipAt + 5; // dispatched from 9 s before its start
        char second[16];
        std::snprintf(second, sizeof second, "%02u:%02u:%02u", next / 3600, next / 60 % 60, next % 60);
        Timetable* t = timetable((std::string("<duty number=\"100411\" route=\"") + c.route +
                                  "\" time=\"08:00:00\"/><duty number=\"100412\" route=\"R1\" time=\"" + second + "\"/>")
                                     .c_str());
        trainIn("A", "100412")->bind(t->entries[1]);
        tickTo(c.skipAt - 1);
        EXPECT_EQ(t->currentIndex, 0u);
        EXPECT_EQ(takeOrders(), 0u);
        control->update(1.0f);
        EXPECT_EQ(t->currentIndex, 1u);
        ASSERT_EQ(takeOrders(), 1u);
        EXPECT_EQ(orders.back()->service->name, "T/1");
    }
}

// An unstarted run passes three limits: more than 120 s after its start it is marked late, more
// than 300 s after it its calls leave the platforms, and only later is it skipped, so currentIndex
// is still 0 here.
TEST_F(DispatchTest, RunNotStartedIsMarkedLateThenItsCallsWithdrawn) {
    Timetable* t = timetable(twoRuns);
    Platform* s1 = control->findPlatform("S1");
    tickTo(h8 + 120);
    EXPECT_EQ(t->entries[0]->late, 0);
    control->update(1.0f);
    EXPECT_EQ(t->entries[0]->late, 1);
    // The mark reaches the following run as well, although that one is not due before 08:15.
    EXPECT_EQ(t->entries[1]->late, 1);
    EXPECT_EQ(t->entries[0]->nextMarked, 1);
    tickTo(h8 + 300);
    EXPECT_EQ(s1->expected.size(), 2u);
    EXPECT_EQ(t->prepared, 1);
    control->update(1.0f);
    EXPECT_TRUE(s1->expected.empty());
    EXPECT_TRUE(control->findPlatform("N1")->expected.empty());
    EXPECT_EQ(t->prepared, 0);
    EXPECT_EQ(t->currentIndex, 0u);
}

TEST_F(DispatchTest, RunWithATrainReachedBySkippingIsNotMarkedLate) {
    // The first run is skipped at 08:10:01; the second, long due, has a
    // train: the train describer follows it, its calls stay.
    Timetable* t = timetable("<duty number=\"100411\" route=\"R1\" time=\"08:00:00\"/>"
                             "<duty number=\"100412\" route=\"R2\" time=\"08:01:00\"/>",
                             false);
    // The constructor enters the record in control->trainRecords, where the next line picks it up.
    new TrainRecord(control.get(), nullptr, "100412", 0, "");
    control->trainRecords.back()->bind(t->entries[1]);
    // The clock jumps instead of ticking, so one update meets both runs. The second is 541 s past
    // its start, beyond the limits for lateness and withdrawal, and only its bound train protects
    // it.
    control->clock = h8 + 601;
    t->update(1.0f);
    EXPECT_EQ(t->currentIndex, 1u);
    EXPECT_EQ(t->entries[1]->late, 0);
    EXPECT_EQ(t->prepared, 1);
    EXPECT_FALSE(t->entries[1]->arrivals.empty());
}

// A train driven away by hand leaves its run's order waiting at the
// marker; once the run is over the order is taken back, so a train that
// stands there later does not run a past run. Other timetables' orders stay.
TEST_F(DispatchTest, OrderOfARunLeftBehindIsTakenBackWhenTheRunIsOver) {
    Timetable* t = timetable(twoRuns);
    // This timetable uses the same route, start time and marker, so an order can't be picked for
    // removal by its marker alone.
    Timetable* other = addTimetable(*control, "<train code=\"U\"><duty number=\"300411\" route=\"R1\" "
                                              "time=\"08:00:00\"/></train>", true);
    TrainRecord* r = trainIn("A", "100411");
    r->bind(t->entries[0]);
    tickTo(h8);
    // The queue is inspected directly, since takeOrders would remove the very order that has to be
    // withdrawn.
    ASSERT_EQ(control->outgoing.size(), 1u);
    // U has no train and so posts nothing itself; its order is queued by hand, and TearDown frees
    // it with the rest.
    auto* waiting = new MessageAIOrder("MA", other->createService());
    control->outgoing.push_back(waiting);

    runAxles(block("A"), block("B"), 2);
    EXPECT_EQ(control->outgoing.size(), 2u) << "the run is not over yet";
    // Reaching C ends the run: the index moves on, and T/0 disappears from both the service table
    // and the queue.
    runAxles(block("B"), block("C"), 2);
    ASSERT_EQ(t->currentIndex, 1u);
    EXPECT_EQ(control->aiServices.count("T/0"), 0u);
    ASSERT_EQ(control->outgoing.size(), 1u);
    EXPECT_EQ(control->outgoing.front(), waiting);
}

TEST_F(DispatchTest, RunWithATrainIsLeftToTheTrainDescriber) {
    Timetable* t = timetable(twoRuns);
    new TrainRecord(control.get(), nullptr, "100411", 0, "");
    control->trainRecords.back()->bind(t->entries[0]);
    // 600 s is the last second before an unstarted R1 run would be skipped, and well past the
    // limits for marking it late and withdrawing its calls.
    control->clock = h8 + 600;
    t->update(1.0f);
    EXPECT_EQ(t->entries[0]->late, 0);
    EXPECT_EQ(t->prepared, 1);
    EXPECT_FALSE(control->findPlatform("S1")->expected.empty());
    EXPECT_EQ(takeOrders(), 0u); // a train on no block waits nowhere
}

// createService builds its result from the run at currentIndex, which the test sets by hand. Route
// stops supply the orders, and the duty's station elements override single values by station code.
TEST_F(DispatchTest, ServiceOfTheCurrentRun) {
    applyOverlay(*control, "<r><route code=\"RS\" scrollsign=\"Depot\"><times>"
                           "<depart station=\"North\" stops=\"A,N\" actions=\"stop,pantoup\" stop=\"1\" time=\"0\" "
                           "scrollsign=\"to Mid\" via=\"true\"/>"
                           "<pass station=\"Mid\" stops=\"A\" actions=\"pass\" platform=\"Unknown\" time=\"60\"/>"
                           "<arrive station=\"South\" stops=\"\" actions=\"finish\" time=\"120\" via=\"yes\"/>"
                           "</times></route></r>");
    std::unique_ptr<XMLNode> doc =
        parseXml("<train code=\"1234\"><duty number=\"100411\" route=\"R1\" time=\"07:00:00\"/>"
                 "<duty number=\"100412\" route=\"R2\" time=\"07:20:00\"/>"
                 "<duty number=\"100413\" route=\"RS\" time=\"08:00:00\">"
                 "<station code=\"South\"><stop>300</stop><scrollsign>out of service</scrollsign></station>"
                 "<station code=\"South\"><stop>1</stop></station><station code=\"North\"><scrollsign>x</scrollsign>"
                 "</station><split cab=\"2\" move=\"-1\" info=\"halves\" signdest1=\"N\" signnumber2=\"7\"/></duty></train>");
    Timetable* t = control->addTimetable(doc->getChild("train", "*", true), false);
    ASSERT_EQ(t->entries.size(), 3u);

    t->currentIndex = 1;
    AiService* s = t->createService();
    EXPECT_EQ(s->name, "1234/1");
    EXPECT_EQ(s->kind, AiService::timetableRun);
    EXPECT_EQ(s->scrollSign, "North");
    // The next sign comes from the route of the following run, here RS; the last run has none and
    // gets an empty string.
    EXPECT_EQ(s->nextScrollSign, "Depot");
    delete s;

    t->currentIndex = 2;
    s = t->createService();
    EXPECT_EQ(s->name, "1234/2");
    EXPECT_EQ(s->code, "100413");
    EXPECT_EQ(s->scrollSign, "Depot");
    EXPECT_EQ(s->nextScrollSign, "");
    ASSERT_EQ(s->orders.size(), 3u);
    const ServiceOrder* north = s->orders.front();
    const ServiceOrder* mid = *++s->orders.begin();
    const ServiceOrder* south = s->orders.back();
    EXPECT_EQ(north->name, "North");
    EXPECT_EQ(north->keys, (std::list<String>{"A", "N"}));
    EXPECT_EQ(north->actionFlags, 0x0102);
    // The duty's element for North carries only a sign, so the count stays at the route's 1 while
    // the text "to Mid" is replaced by "x".
    EXPECT_EQ(north->count, 1);
    EXPECT_EQ(north->signText, "x");
    EXPECT_EQ(north->time, h8);
    EXPECT_EQ(mid->count, 0);
    EXPECT_EQ(mid->time, h8 + 60); // made although its platform is unknown
    EXPECT_EQ(south->count, (int8_t)44); // 300 kept to 8 bits; the first override counts
    EXPECT_EQ(south->signText, "out of service");
    // Both North and Mid list the key A, and the later order wins. The empty stops list of South
    // adds no empty key.
    EXPECT_EQ(s->findOrder("A"), mid);
    EXPECT_EQ(s->findOrder("N"), north);
    EXPECT_EQ(s->findOrder(""), nullptr);
    // Only the exact text "true" counts as via, so South with "yes" is left out.
    EXPECT_EQ(s->viaNames, (std::set<String>{"North"}));
    EXPECT_EQ(s->splitFlag, 1);
    EXPECT_EQ(s->splitCab, 2);
    EXPECT_EQ(s->splitMove, -1);
    EXPECT_EQ(s->splitInfo, "halves");
    // The attributes count from 1 and the arrays from 0: signdest1 fills index 0, signnumber2
    // index 1.
    EXPECT_EQ(s->signDestinations[0], "N");
    EXPECT_EQ(s->signNumbers[1], 7);
    EXPECT_EQ(s->joinFlag, 0);
    delete s;

    t->currentIndex = 3;
    EXPECT_EQ(t->createService(), nullptr);
    t->update(1.0f); // nothing to do after the last run
    EXPECT_EQ(t->currentIndex, 3u);
}

} // namespace
