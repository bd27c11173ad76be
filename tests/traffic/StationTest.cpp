// Stations and platforms: binding, calls, departure holds and boards.
#include <gtest/gtest.h>
#include <memory>
#include "TrafficFixtures.h"
#include "traffic/ExpectedArrival.h"
#include "traffic/Message.h"
#include "traffic/Platform.h"
#include "traffic/Route.h"
#include "traffic/Station.h"
#include "traffic/Timetable.h"
#include "traffic/TimetableEntry.h"
#include "traffic/TrainRecord.h"

using namespace TrafficControl;

namespace {

// Station North with platforms 1 (block A) and 2 (block B).
struct StationTest : ::testing::Test {
    std::unique_ptr<Control> control;
    Platform *p1 = nullptr, *p2 = nullptr;
    Timetable* timetable = nullptr;
    RouteStop stop;

    void SetUp() override {
        W w = plainLine({"A", "B", "C"});
        w.find("A").station = w.find("B").station = "North";
        w.find("A").platform = "1";
        w.find("B").platform = "2";
        control = loadSystem(w);
        p1 = control->findPlatform("1");
        p2 = control->findPlatform("2");
        timetable = new Timetable(control.get(), "T");
        control->timetables["T"] = timetable;
        stop.destinationId = 7;
    }
    TimetableEntry* entry(const char* code) {
        TimetableEntry* e = new TimetableEntry(timetable, (uint32_t)timetable->entries.size(), "d", code, nullptr, 0, 0xFFFFFFFFu);
        timetable->entries.push_back(e);
        return e;
    }
    // A call at the platform and a record running its entry.
    TrainRecord* callAndTrain(Platform* p, uint32_t time, const char* code = "100411", bool stops = true) {
        TimetableEntry* e = entry(code);
        p->addExpectedArrival(e, &stop, time, stops);
        p->sortExpected();
        TrainRecord* r = new TrainRecord(control.get(), nullptr, code, 0, "");
        r->bind(e);
        return r;
    }
};

// Calls at equal times keep the order they were entered in, also when calls
// entered later go before ones already listed.
TEST_F(StationTest, ExpectedCallsSortByTimeKeepingTheOrderOfEqualOnes) {
    const struct {
        std::vector<uint32_t> times;  // entered in this order, one sort after them
        std::vector<int> order;       // positions of the entered calls after sorting
    } cases[] = {
        {{100, 200, 300}, {0, 1, 2}},
        {{300, 100, 200}, {1, 2, 0}},
        {{100, 200, 200, 150, 200, 100}, {0, 5, 3, 1, 2, 4}},
        {{200, 100, 200, 100}, {1, 3, 0, 2}},
    };
    for (const auto& c : cases) {
        Platform p(control.get(), nullptr, "9");
        std::vector<ExpectedArrival*> entered;
        for (uint32_t time : c.times) {
            entered.push_back(p.addExpectedArrival(entry("100411"), &stop, time, true));
        }
        p.sortExpected();
        std::vector<ExpectedArrival*> wanted;
        for (int k : c.order) wanted.push_back(entered[size_t(k)]);
        EXPECT_EQ(std::vector<ExpectedArrival*>(p.expected.begin(), p.expected.end()), wanted);
    }
}

TEST_F(StationTest, PlatformNumberIsTheLastDigitOfTheName) {
    const struct {
        const char* name;
        uint32_t number;
    } cases[] = {{"2", 2}, {"12", 2}, {"2b", 0}, {"", 0}, {"x", 0}, {"9", 9}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Platform p(control.get(), nullptr, c.name);
        EXPECT_EQ(p.number, c.number);
    }
}

TEST_F(StationTest, BlocksAreBoundByStationAndPlatformName) {
    Block* c = control->findBlock("C");
    EXPECT_EQ(control->bindPlatform("", "1", c), nullptr);
    EXPECT_EQ(control->bindPlatform("North", "", c), nullptr);
    EXPECT_EQ(control->bindPlatform("North", "1", c), p1);
    EXPECT_EQ(p1->blocks, (std::vector<Block*>{control->findBlock("A"), c}));
    // A namesake at another station takes the name in the system's map.
    Platform* south = control->bindPlatform("South", "1", c);
    EXPECT_NE(south, p1);
    EXPECT_EQ(control->findPlatform("1"), south);
    EXPECT_EQ(control->stations.size(), 2u);
    EXPECT_EQ(control->stations["North"]->platforms.size(), 2u);
}

TEST_F(StationTest, EarlyStoppingTrainHoldsTheDepartureUntilItsTime) {
    const struct {
        uint32_t early;
        bool quiet, stops;
        int heldFor;
    } cases[] = {{40, false, true, 40}, {20, false, true, 0}, {40, true, true, 0}, {40, false, false, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.early << c.quiet << c.stops);
        SetUp();
        TrainRecord* r = callAndTrain(p1, control->clock + c.early, "100411", c.stops);
        p1->trainArrived(r, c.quiet);
        EXPECT_EQ(r->expectedArrival, p1->expected.front());
        int held = 0;
        while (p1->holdsDepartures() && held < 100) {
            control->update(1.0f);
            ++held;
        }
        EXPECT_EQ(held, c.heldFor);
    }
}

// A train the yard numbers in the platform for a call more than 30 s ahead
// is held from when the game tells that it is to be held at the run's
// marker there, not while it still runs in; one that leaves first is asked
// about no more, and one another train has got ahead of in its block is
// asked about again. Without a marker for its block it is held at once.
TEST_F(StationTest, ATrainNumberedHereIsHeldOnceItStandsAtItsRunsMarker) {
    const struct {
        const char* name;
        bool marker;    // the run's route has a marker for block A
        uint32_t early; // seconds before the call
        bool leaves;    // the train leaves before it stands
        bool ahead;     // another train is first in block A when the answer comes
        bool heldAtOnce, asked, heldWhenStanding, askedAgain;
    } cases[] = {
        {"stands at the marker", true, 60, false, false, false, true, true, false},
        {"20 s early", true, 20, false, false, false, false, false, false},
        {"leaves first", true, 60, true, false, false, true, false, false},
        {"another train ahead", true, 60, false, true, false, true, false, true},
        {"no marker", false, 60, false, false, true, false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        applyOverlay(*control, std::string("<r><route code=\"R\"><aimarkers>") +
                                   (c.marker ? "<m block=\"A\" marker=\"M1\"/>" : "") + "</aimarkers></route></r>");
        TrainRecord* r = callAndTrain(p1, control->clock + c.early);
        r->entry->route = control->routes["R"];
        Block* a = control->findBlock("A");
        r->block = a;
        a->trains.push_back(r);
        p1->trainArrived(r, true);  // as the yard's renumbering puts it back
        p1->trainNumbered(r);
        EXPECT_EQ(p1->holdsDepartures(), c.heldAtOnce);
        const auto query = [&]() -> const MessageStandQuery* {
            for (const Message* m : control->outgoing)
                if (m->type == Message::standQuery) return static_cast<const MessageStandQuery*>(m);
            return nullptr;
        };
        ASSERT_EQ(query() != nullptr, c.asked);
        if (query()) {
            EXPECT_EQ(query()->marker, "M1");
            EXPECT_EQ(query()->platform, "1");
            EXPECT_EQ(query()->train, "100411");
            EXPECT_EQ(query()->block, "A");
        }
        if (c.leaves) {
            p1->trainLeft(r, false);
            a->trains.clear();
            r->block = nullptr;
            EXPECT_TRUE(control->outgoing.empty()) << "the question is withdrawn";
        }
        std::unique_ptr<TrainRecord> other;
        if (c.ahead) {
            other.reset(new TrainRecord(control.get(), a, "100600", 0, ""));
            a->trains.push_front(other.get());
        }
        for (Message* m : control->outgoing) delete m;
        control->outgoing.clear();
        control->incoming.push_back(new MessageStandReply("1", "100411"));
        control->update(0.5f);
        EXPECT_EQ(p1->holdsDepartures(), c.heldWhenStanding);
        EXPECT_EQ(query() != nullptr, c.askedAgain);
        if (other) control->trainRecords.remove(other.get());
        a->trains.clear();
    }
}

TEST_F(StationTest, CallsJustAfterMidnightAreMatchedAndHeld) {
    // Night service: the clock at 00:05:00, calls at 00:06:00 and, beyond
    // the hour's window, at 01:30:00.
    control->setClock("00:05:00");
    TrainRecord* r = callAndTrain(p1, 360);
    callAndTrain(p1, 5400, "100412");
    p1->trainArrived(r, false);
    ASSERT_NE(r->expectedArrival, nullptr);
    EXPECT_EQ(r->expectedArrival->time, 360u);
    EXPECT_TRUE(p1->unmatchedTrains.empty());
    EXPECT_EQ(p1->released, 0);
    EXPECT_FLOAT_EQ(p1->countdown, 60.0f);
    EXPECT_EQ(p1->departureRow(1).present, 1);
    EXPECT_EQ(p1->departureRow(1).minutes, 1);
}

TEST_F(StationTest, LateArrivalStartsNoEndlessHold) {
    control->setClock("10:00:00");
    TrainRecord* first = callAndTrain(p1, control->clock + 120, "100411");
    p1->trainArrived(first, false);  // early: the platform holds
    ASSERT_EQ(p1->released, 0);
    TrainRecord* late = callAndTrain(p1, control->clock - 60, "100412");
    p1->trainArrived(late, false);
    EXPECT_LE(p1->countdown, 0.0f);
    control->update(1.0f);
    EXPECT_EQ(p1->released, 1);
}

TEST_F(StationTest, TrainAtAnotherPlatformOfTheStationIsShownOnBothBoards) {
    TrainRecord* r = callAndTrain(p2, control->clock + 300);
    r->length = 4;
    p1->trainArrived(r, false);
    ExpectedArrival* call = p2->expected.front();
    EXPECT_EQ(call->actualPlatform, 1u);
    EXPECT_TRUE(p1->unmatchedTrains.empty());

    DepartureRow here = p1->departureRow(1);
    EXPECT_EQ(here.present, 1);
    EXPECT_EQ(here.destinationId, 7);
    EXPECT_EQ(here.length, 4u);
    EXPECT_EQ(here.minutes, 5);
    EXPECT_EQ(here.changedPlatform, 0u);
    DepartureRow planned = p2->departureRow(1);
    EXPECT_EQ(planned.present, 0);
    EXPECT_EQ(planned.changedPlatform, 1u);
    EXPECT_EQ(planned.time, control->clock + 300);

    // Taken off quietly the call stays expected; a real departure removes it.
    p1->trainLeft(r, true);
    EXPECT_TRUE(p1->present.empty());
    EXPECT_EQ(p2->expected.size(), 1u);
    p1->trainArrived(r, false);
    p1->released = 0;
    p1->trainLeft(r, false);
    EXPECT_EQ(p1->released, 1);
    EXPECT_TRUE(p1->present.empty());
    EXPECT_TRUE(p2->expected.empty());
    EXPECT_TRUE(r->entry->arrivals.empty());
    EXPECT_EQ(r->expectedArrival, nullptr);
}

TEST_F(StationTest, BoardListsUnmatchedThenPresentThenExpectedTrains) {
    control->setClock("10:00:00");
    const uint32_t now = control->clock;
    TrainRecord* unmatched = new TrainRecord(control.get(), nullptr, "100416", 0, "");
    unmatched->destinationId = 3;
    p1->trainArrived(unmatched, false);
    TrainRecord* present = callAndTrain(p1, now + 100);
    p1->trainArrived(present, true);
    callAndTrain(p1, now + 89);                       // 1:29 ahead shows 1 minute
    TrainRecord* late = callAndTrain(p1, now - 10);
    late->entry->late = 1;
    callAndTrain(p1, now + 2 * 3600);                 // beyond the hour
    const struct {
        int row;
        int32_t destination;
        int32_t minutes;
        uint8_t present;
    } rows[] = {{1, 3, -1, 0}, {2, 7, 2, 1}, {3, 7, -2, 0}, {4, 7, 1, 0}, {5, 0, -1, 0}, {9, 0, -1, 0}, {0, 0, -1, 0}};
    // The expected list runs in delayed-time order: the late run first.
    for (const auto& c : rows) {
        SCOPED_TRACE(c.row);
        DepartureRow row = p1->departureRow(c.row);
        EXPECT_EQ(row.destinationId, c.destination);
        EXPECT_EQ(row.minutes, c.minutes);
        EXPECT_EQ(row.present, c.present);
    }
    EXPECT_EQ(p1->departureRow(1).time, 0xFFFFFFFFu);
    EXPECT_EQ(p1->departureRow(5).stops, 1);
}

TEST_F(StationTest, ClearingTheSystemTakesTheCallsWithIt) {
    TrainRecord* r = callAndTrain(p2, control->clock + 60);
    p1->trainArrived(r, false);
    TimetableEntry* e = r->entry;
    control->clear();
    EXPECT_TRUE(e->arrivals.empty());
    EXPECT_EQ(r->expectedArrival, nullptr);
    timetable->withdrawArrivals(nullptr, nullptr);
}

} // namespace
