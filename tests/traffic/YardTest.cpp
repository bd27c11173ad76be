// A yard at work: merging track reports into the boards, planning runs on
// them, activating schedules, setting routes and dispatching trains.
#include <gtest/gtest.h>
#include "TrafficFixtures.h"
#include "traffic/AiService.h"
#include "traffic/Message.h"
#include "traffic/PathReservation.h"
#include "traffic/ServiceOrder.h"
#include "traffic/Timetable.h"
#include "traffic/TimetableEntry.h"
#include "traffic/TrainRecord.h"
#include "traffic/Yard.h"

using namespace TrafficControl;

namespace {

struct Vehicle {
    int16_t number;
    float length; // for free stretches
};

struct YardTest : ::testing::Test {
    std::unique_ptr<Control> control = loadSystem(interlockingLayout());
    Yard* yard = nullptr;

    void SetUp() override {
        yard = new Yard(control.get());
        control->yards.push_back(yard);
    }
    Block* block(const char* name) { return control->findBlock(name); }
    YardTrack* track(const char* code, uint32_t spaceMin = 10, uint32_t spaceRound = 25) {
        YardTrack* t = new YardTrack();
        t->code = code;
        t->marker1 = String(code) + "-M1";
        t->marker2 = String(code) + "-M2";
        t->spaceMin = spaceMin;
        t->spaceRound = spaceRound;
        yard->tracks[t->code] = t;
        return t;
    }
    void report(const char* code, std::vector<Vehicle> entries) {
        MessageYardTrackReply reply(yard, code);
        for (const Vehicle& v : entries) reply.contents.push_back({v.number, v.length});
        yard->onTrackReply(&reply);
    }
    void report(const char* code, std::initializer_list<int16_t> vehicles) {
        std::vector<Vehicle> entries;
        for (int16_t v : vehicles) entries.push_back({v, 0.0f});
        report(code, entries);
    }
    // "|" before a slot not joined to the one before; ">" "<" its side;
    // [name] the run it carries.
    static std::string text(const std::vector<YardSlot>& slots) {
        std::string s;
        for (const YardSlot& slot : slots) {
            if (!s.empty()) s += " ";
            if (!slot.joined) s += "|";
            s += std::to_string(slot.vehicle);
            if (slot.side) s += slot.side > 0 ? ">" : "<";
            if (!slot.train.empty()) s += std::string("[") + slot.train.c_str() + "]";
        }
        return s;
    }
    static std::string board(const YardTrack* t) { return text(t->board); }
    std::vector<const Message*> sent(int32_t type) {
        std::vector<const Message*> found;
        for (const Message* m : control->outgoing)
            if (m->type == type) found.push_back(m);
        return found;
    }
};

TEST_F(YardTest, ReplyEntriesGiveFreeSpaceAndVehicles) {
    const struct {
        std::vector<Vehicle> entries;
        uint32_t spaceMin, spaceRound;
        uint32_t front, back;
        const char* board;
    } cases[] = {
        {{{-1, 120.0f}}, 10, 25, 100, 100, ""},
        {{{-1, 8.0f}, {12, 0}}, 10, 25, 0, 0, "|12"},
        {{{12, 0}, {-1, 3.0f}, {13, 0}}, 10, 25, 0, 0, "12 |13"},
        {{{-1, 60.0f}, {5, 0}, {-2, 0}, {6, 0}, {-1, 37.5f}}, 10, 25, 50, 25, "|5 6"},
        {{{5, 0}, {-1, 10.0f}}, 10, 25, 0, 0, "5"},
        {{{-1, 60.0f}, {5, 0}}, 0, 0, 0, 0, "|5"},
        {{{-1, -3.0f}, {5, 0}, {-1, 1e30f}}, 0, 7, 0, 4294967295u, "|5"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(n);
        const std::string code = "T" + std::to_string(n++);
        YardTrack* t = track(code.c_str(), c.spaceMin, c.spaceRound);
        report(code.c_str(), c.entries);
        EXPECT_EQ(t->frontFree, c.front);
        EXPECT_EQ(t->backFree, c.back);
        EXPECT_EQ(board(t), c.board);
        EXPECT_EQ(text(t->lastReport), c.board); // the first report goes into both
    }
}

TEST_F(YardTest, OnlyRepliesForKnownTracksMakeTheYardReady) {
    YardTrack* t = track("T1");
    report("T9", {5, 6});
    EXPECT_EQ(yard->ready, 0);
    report("T1", std::vector<Vehicle>{});
    EXPECT_EQ(yard->ready, 1);
    EXPECT_EQ(board(t), "");
}

TEST_F(YardTest, VehiclesComeAndGoAtEitherEnd) {
    YardTrack* t = track("T1");
    report("T1", {5, 6, 7});
    ASSERT_TRUE(yard->assignTrack("D5", t, 1, 0, 0));
    EXPECT_EQ(board(t), "|5>[D5] |6 7");

    const struct {
        std::vector<int16_t> report;
        const char* board;
    } steps[] = {
        {{6, 7}, "6 7"},          // gone at the first end, taking the plan with it
        {{4, 5, 6, 7}, "4 5 6 7"}, // come at the first end
        {{4, 5, 6}, "4 5 6"},      // gone at the second end
        {{4, 5, 6, 8, 9}, "4 5 6 8 9"},
        {{4, 6, 5, 8, 9}, "4 5 6 8 9"}, // a change in the middle is not seen
        {{3, 5, 7}, "4 5 6 8 9"},       // nor one that matches at neither end
    };
    for (const auto& s : steps) {
        std::vector<Vehicle> entries;
        for (int16_t v : s.report) entries.push_back({v, 0});
        report("T1", entries);
        EXPECT_EQ(board(t), s.board);
    }
    EXPECT_EQ(yard->findDeparture("D5")->departed, 1);
    EXPECT_EQ(text(t->lastReport), "4 5 6 8 9");

    // A plan at the second end leaves partly: the rest of it loses its marks.
    yard->assignTrack("D2", t, -1, 2, 4);
    EXPECT_EQ(board(t), "4 5 |6< 8< 9<[D2]");
    report("T1", {4, 5, 6, 8});
    EXPECT_EQ(board(t), "4 5 6 8");
    EXPECT_EQ(yard->findDeparture("D2")->departed, 1);
}

TEST_F(YardTest, ArrivingVehiclesFillPlannedSlots) {
    YardTrack* t = track("T1");
    report("T1", {5, 6});
    yard->placeTrain("A", t, -1, 2, 7);
    EXPECT_EQ(board(t), "0< |0<[A] |5 6");
    EXPECT_EQ(t->pendingFront, 2u);
    report("T1", {8, 9, 5, 6});
    EXPECT_EQ(board(t), "8 9 5 6");
    EXPECT_EQ(t->pendingFront, 0u);
    EXPECT_EQ(yard->findArrival("A")->arrived, 1);
    EXPECT_EQ(yard->findArrival("A")->serviceStop, 7);

    // At the second end, on a track whose only slots are planned: the free
    // space tells at which end the vehicles stand.
    YardTrack* near = track("T2");
    YardTrack* far = track("T3");
    for (YardTrack* x : {near, far}) {
        yard->placeTrain(x == near ? "B" : "C", x, 1, 2, 0);
        EXPECT_EQ(board(x), x == near ? "|0>[B] 0>" : "|0>[C] 0>");
    }
    report("T2", {{3, 0}, {4, 0}, {-1, 100.0f}});
    EXPECT_EQ(board(near), "3 4 |0>[B] 0>");
    EXPECT_EQ(near->pendingBack, 2u);
    EXPECT_EQ(yard->findArrival("B")->arrived, 0);
    report("T3", {{-1, 100.0f}, {3, 0}, {4, 0}});
    EXPECT_EQ(board(far), "|3 4");
    EXPECT_EQ(far->pendingBack, 0u);
    EXPECT_EQ(yard->findArrival("C")->arrived, 1);
}

TEST_F(YardTest, EveryVehicleGoneKeepsPlannedArrivalSlots) {
    YardTrack* t = track("T1");
    report("T1", {5, 6});
    yard->assignTrack("D", t, 1, 0, 1);
    yard->placeTrain("A", t, -1, 1, 0);
    yard->placeTrain("B", t, 1, 1, 0);
    EXPECT_EQ(board(t), "|0<[A] |5>[D] 6> |0>[B]");
    report("T1", std::vector<Vehicle>{});
    EXPECT_EQ(board(t), "|0<[A] |0>[B]");
    EXPECT_TRUE(t->lastReport.empty());
    EXPECT_EQ(t->pendingFront, 1u);
    EXPECT_EQ(t->pendingBack, 1u);
    EXPECT_EQ(yard->findDeparture("D")->departed, 1);
    // Vehicles leaving at an end keep the planned slots there too.
    report("T1", {7, 8});
    EXPECT_EQ(board(t), "|0<[A] |7 8");
    EXPECT_EQ(yard->findArrival("B")->arrived, 1);
    report("T1", {8});
    EXPECT_EQ(board(t), "|0<[A] 8");
    EXPECT_EQ(t->pendingFront, 1u);
    report("T1", {9, 8});
    EXPECT_EQ(board(t), "9 8");
    EXPECT_EQ(yard->findArrival("A")->arrived, 1);
}

// A unit that left and came back onto its track (backed in again) before
// the arrival planned there is due, not carrying the arrival's number,
// stands beside the planned slots, at either end, so that the arrival's own
// train fills them at its time.
TEST_F(YardTest, PlannedSlotsWaitForTheirArrivalToBeDue) {
    control->clock = 8 * 3600;
    YardTrack* t = track("T1");
    report("T1", {5, 6});
    yard->assignTrack("D", t, 1, 0, 1);
    yard->placeTrain("A", t, -1, 2, 0);
    yard->placeTrain("B", t, 1, 1, 0);
    yard->findArrival("A")->time = 10 * 3600;
    yard->findArrival("B")->time = 10 * 3600;
    report("T1", std::vector<Vehicle>{});
    EXPECT_EQ(yard->findDeparture("D")->departed, 1);
    // Back at the first end, then one more at each end.
    report("T1", {{5, 0}, {6, 0}, {-1, 100.0f}});
    EXPECT_EQ(board(t), "0< |0<[A] 5 6 |0>[B]");
    report("T1", {4, 5, 6, 7});
    EXPECT_EQ(board(t), "0< |0<[A] 4 5 6 7 |0>[B]");
    EXPECT_EQ(t->pendingFront, 2u);
    EXPECT_EQ(t->pendingBack, 1u);
    EXPECT_EQ(yard->findArrival("A")->arrived, 0);
    EXPECT_EQ(yard->findArrival("B")->arrived, 0);
    // Gone again; at their time the arrivals' trains fill the slots.
    report("T1", std::vector<Vehicle>{});
    EXPECT_EQ(board(t), "0< |0<[A] |0>[B]");
    control->clock = 10 * 3600;
    report("T1", {{8, 0}, {9, 0}, {-1, 100.0f}});
    EXPECT_EQ(board(t), "8 9 |0>[B]");
    EXPECT_EQ(yard->findArrival("A")->arrived, 1);
    report("T1", {8, 9, 3});
    EXPECT_EQ(board(t), "8 9 3");
    EXPECT_EQ(yard->findArrival("B")->arrived, 1);
}

TEST_F(YardTest, BoardChangedFromOutsideIsMergedSafely) {
    YardTrack* t = track("T1");
    report("T1", {5, 6});
    t->board.push_back(YardSlot()); // counted nowhere
    t->pendingFront = 9;
    for (auto r : {std::vector<Vehicle>{{6, 0}, {0, 0}}, std::vector<Vehicle>{{0, 0}}, std::vector<Vehicle>{}}) {
        report("T1", r);
        EXPECT_EQ(t->board.size(), t->pendingFront + t->lastReport.size() + t->pendingBack);
        EXPECT_EQ(t->lastReport.size(), r.size());
    }
}

TEST_F(YardTest, AssignTrackMarksTheSlotRange) {
    YardTrack* t = track("T1");
    report("T1", {1, 2, 3, 4, 5, 6});
    EXPECT_TRUE(yard->assignTrack("D1", t, -1, 2, 4));
    EXPECT_EQ(board(t), "1 2 |3< 4< 5<[D1] |6");
    YardDeparture* d = yard->findDeparture("D1");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->timeText, "--:--");
    EXPECT_EQ(d->units, 3);
    EXPECT_EQ(d->direction, -1);
    EXPECT_EQ(d->assignedTrack, t);
    EXPECT_EQ(d->target, nullptr);

    // Moving it: the old slots lose the name, the stop becomes the order count.
    YardTrack* other = track("T2");
    report("T2", {7, 8});
    d->stop = 5;
    yard->assignTrack("D1", other, 1, 0, 1);
    EXPECT_EQ(board(t), "1 2 |3< 4< 5< |6");
    EXPECT_EQ(board(other), "|7>[D1] 8>");
    EXPECT_EQ(d->orderCount, 5);
    EXPECT_EQ(d->direction, -1);
    EXPECT_EQ(yard->departures.size(), 1u);

    // Last before first marks nothing but still names a slot.
    yard->assignTrack("X1", t, 1, 5, 4);
    yard->assignTrack("X2", t, -1, 1, 0);
    EXPECT_EQ(board(t), "1[X2] |2 |3< 4< 5< |6[X1]");
    EXPECT_EQ(yard->findDeparture("X1")->units, 0);
    EXPECT_EQ(yard->findDeparture("X2")->units, 0);
}

// A plan on cars another departure is planned on takes them from it: the
// other keeps the rest of its cars (cut in two, the part nearer the end it
// leaves by; the other part is planned no more), its count follows, and one
// left without cars is planned no more. What each gave up is told.
TEST_F(YardTest, APlanTakesCarsFromOtherDepartures) {
    const struct {
        const char* what;
        int8_t direction;                 // of D4, planned on cars 3 to 6 (named at that end)
        uint32_t first, last;             // D1's new slots (car n stands in slot n - 1)
        const char* board;
        uint8_t units;                    // D4's after
        bool planned;
        std::vector<int16_t> taken, kept, dropped;
    } cases[] = {
        {"its rear car", 1, 5, 5, "1 2 |3>[D4] 4> 5> |6>[D1]", 3, true, {6}, {3, 4, 5}, {}},
        {"its front car, which carries its name", 1, 2, 2, "1 2 |3>[D1] |4>[D4] 5> 6>", 3, true, {3}, {4, 5, 6}, {}},
        {"cars in its middle", 1, 3, 4, "1 2 |3>[D4] |4>[D1] 5> |6", 1, true, {4, 5}, {3}, {6}},
        {"cars in its middle, leaving the other way", -1, 3, 4, "1 2 |3 |4>[D1] 5> |6<[D4]", 1, true, {4, 5},
         {6}, {3}},
        {"all of them and more", 1, 1, 5, "1 |2>[D1] 3> 4> 5> 6>", 3, false, {3, 4, 5, 6}, {}, {}},
        {"none of them", 1, 0, 1, "|1>[D1] 2> |3>[D4] 4> 5> 6>", 4, true, {}, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        YardTrack* t = track("T1");
        report("T1", {1, 2, 3, 4, 5, 6});
        ASSERT_TRUE(yard->assignTrack("D4", t, c.direction, 2, 5));
        YardDeparture* d4 = yard->findDeparture("D4");
        std::vector<YardCarsTaken> taken;
        ASSERT_TRUE(yard->assignTrack("D1", t, 1, c.first, c.last, &taken));
        EXPECT_EQ(board(t), c.board);
        EXPECT_EQ(d4->assignedTrack != nullptr, c.planned);
        if (c.planned) {
            EXPECT_EQ(d4->units, c.units);
        }
        if (c.taken.empty()) {
            EXPECT_TRUE(taken.empty());
            continue;
        }
        ASSERT_EQ(taken.size(), 1u);
        EXPECT_EQ(taken[0].departure, d4);
        EXPECT_EQ(taken[0].taken, c.taken);
        EXPECT_EQ(taken[0].kept, c.kept);
        EXPECT_EQ(taken[0].dropped, c.dropped);
        EXPECT_EQ(yard->plannedCars(*d4), c.kept);
    }
}

// What stands between a planned departure's cars and the end it leaves by:
// the departures planned there, nearest the exit first, and cars no
// departure takes.
TEST_F(YardTest, TheWayOutOfAPlannedDeparture) {
    YardTrack* t = track("T1");
    report("T1", {1, 2, 3, 4, 5, 6});
    yard->assignTrack("A", t, 1, 0, 0);
    yard->assignTrack("B", t, 1, 2, 3);
    yard->assignTrack("C", t, 1, 4, 4);
    yard->assignTrack("E", t, -1, 1, 1);
    const YardWayOut c = yard->wayOut(*yard->findDeparture("C"));
    EXPECT_TRUE(c.shown);
    ASSERT_EQ(c.before.size(), 3u);
    EXPECT_EQ(c.before[0], yard->findDeparture("A"));
    EXPECT_EQ(c.before[1], yard->findDeparture("E"));
    EXPECT_EQ(c.before[2], yard->findDeparture("B"));
    EXPECT_EQ(c.beforeCars[2], (std::vector<int16_t>{3, 4}));
    EXPECT_TRUE(c.unplanned.empty());
    // Leaving by the second end, E has B, C and car 6 before it.
    const YardWayOut e = yard->wayOut(*yard->findDeparture("E"));
    ASSERT_EQ(e.before.size(), 2u);
    EXPECT_EQ(e.before[0], yard->findDeparture("C"));
    EXPECT_EQ(e.unplanned, (std::vector<int16_t>{6}));
    EXPECT_TRUE(yard->wayOut(*yard->findDeparture("A")).before.empty());
    yard->findDeparture("A")->direction = 0;
    EXPECT_TRUE(yard->wayOut(*yard->findDeparture("A")).shown);
    yard->findDeparture("A")->assignedTrack = nullptr;
    EXPECT_FALSE(yard->wayOut(*yard->findDeparture("A")).shown);
}

// Cars leave together under one departure the yard sent: a departure named
// on them that the yard did not send has not left (no run of it went): it
// loses its plan. With no departure sent among them (driven out by hand),
// each one named there has left.
TEST_F(YardTest, CarsGoneUnderAnotherRunLeaveNoDepartureDeparted) {
    for (bool sent : {true, false}) {
        SCOPED_TRACE(sent);
        SetUp();
        YardTrack* t = track("T1");
        report("T1", {9, 10, 11});
        yard->assignTrack("D4", t, 1, 0, 0);
        yard->assignTrack("D1", t, 1, 1, 1);
        YardDeparture* d4 = yard->findDeparture("D4");
        YardDeparture* d1 = yard->findDeparture("D1");
        d4->sent = sent;
        report("T1", {11});
        EXPECT_EQ(d4->departed, 1);
        EXPECT_EQ(d1->departed, sent ? 0 : 1);
        EXPECT_EQ(d1->assignedTrack, sent ? nullptr : t);
        EXPECT_EQ(board(t), "11");
    }
}

// A run that has left (arrived) and is planned again by its code is made
// anew, once; its cars leaving (coming) mark the new one, not the old.
TEST_F(YardTest, ARunDoneAndPlannedAgainIsMadeAnewOnce) {
    YardTrack* t = track("T1");
    report("T1", {1, 2});
    yard->assignTrack("D5", t, 1, 0, 0);
    report("T1", {2});
    YardDeparture* old = yard->findDeparture("D5");
    ASSERT_EQ(old->departed, 1);
    report("T1", {3, 4, 2});
    yard->assignTrack("D5", t, 1, 1, 1);
    yard->assignTrack("D5", t, 1, 0, 0);
    ASSERT_EQ(yard->departures.size(), 2u);
    YardDeparture* again = yard->departures[1];
    EXPECT_EQ(yard->liveDeparture("D5"), again);
    EXPECT_EQ(again->timeText, "--:--");
    EXPECT_EQ(board(t), "|3>[D5] |4> |2");
    report("T1", {4, 2});
    EXPECT_EQ(again->departed, 1) << "not left Planned on a track without its cars";

    yard->placeTrain("A1", t, -1, 1, 0);
    report("T1", {7, 4, 2});
    YardArrival* came = yard->findArrival("A1");
    ASSERT_EQ(came->arrived, 1);
    yard->placeTrain("A1", t, -1, 1, 0);
    yard->placeTrain("A1", t, -1, 1, 0);
    ASSERT_EQ(yard->arrivals.size(), 2u);
    YardArrival* next = yard->arrivals[1];
    EXPECT_EQ(board(t), "|0<[A1] |0< |7 4 2");
    report("T1", {8, 9, 7, 4, 2});
    EXPECT_EQ(next->arrived, 1);
    EXPECT_EQ(came->cars, (std::vector<int16_t>{7}));
}

TEST_F(YardTest, AutoAssignFindsRoomFromEitherEnd) {
    YardTrack* t = track("T1");
    report("T1", {1, 2, 3, 4, 5});
    const std::string before = board(t);
    EXPECT_FALSE(yard->autoAssign("A", t, 1, 6));
    EXPECT_EQ(board(t), before);
    EXPECT_EQ(yard->departures.size(), 0u);

    EXPECT_TRUE(yard->autoAssign("A", t, 1, 2));
    EXPECT_TRUE(yard->autoAssign("B", t, 1, 1)); // after the first two planned slots
    EXPECT_TRUE(yard->autoAssign("C", t, -1, 2));
    EXPECT_EQ(board(t), "|1>[A] 2> |3>[B] |4< 5<[C]");
    EXPECT_FALSE(yard->autoAssign("D", t, 1, 1));
    EXPECT_FALSE(yard->autoAssign("D", t, -1, 1));
    EXPECT_FALSE(yard->autoAssign("D", track("T2"), 1, 1)); // an empty board
}

TEST_F(YardTest, PlaceTrainAddsPlannedSlots) {
    YardTrack* t = track("T1");
    report("T1", {5, 6});
    EXPECT_TRUE(yard->placeTrain("A", t, -1, 3, 254));
    EXPECT_EQ(board(t), "0< 0< |0<[A] |5 6");
    EXPECT_EQ(t->pendingFront, 3u);
    YardArrival* a = yard->findArrival("A");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->timeText, "--:--");
    EXPECT_EQ(a->units, 3);
    EXPECT_EQ(a->direction, -1);

    // Moving the arrival clears its name on the old track.
    YardTrack* other = track("T2");
    yard->placeTrain("A", other, 1, 1, 3);
    EXPECT_EQ(board(t), "0< 0< |0< |5 6");
    EXPECT_EQ(board(other), "|0>[A]");
    EXPECT_EQ(a->assignedTrack, other);
    EXPECT_EQ(a->serviceStop, 3);
    EXPECT_EQ(yard->arrivals.size(), 1u);

    // Moved to the same end of the same track, the new slots keep the name.
    yard->placeTrain("A", other, 1, 1, 3);
    EXPECT_EQ(board(other), "|0> |0>[A]");

    // No vehicles, no slots: every slot stays counted.
    yard->placeTrain("B", t, -1, 0, 0);
    yard->placeTrain("B", t, 0, 2, 0);
    EXPECT_EQ(t->board.size(), 5u);
    EXPECT_EQ(t->pendingFront, 3u);
}

TEST_F(YardTest, SchedulesActivateOneAStepInOrder) {
    YardTrack* t = track("T1");
    auto schedule = [&](uint32_t time, std::vector<std::pair<const char*, uint32_t>> runs) {
        YardSchedule* s = new YardSchedule();
        s->time = time;
        s->autoDeparturesTime = time + 1;
        for (auto& r : runs) {
            YardDeparture d;
            d.code = r.first;
            d.time = r.second;
            d.scheduledTrack = t;
            s->departures.push_back(d);
            YardArrival a;
            a.code = r.first;
            a.time = r.second;
            s->arrivals.push_back(a);
        }
        yard->schedules.push_back(s);
    };
    control->clock = 36000;
    schedule(30000, {{"a", 500}, {"b", 400}, {"c", 500}});
    schedule(35000, {{"d", 450}, {"e", 500}});
    schedule(36001, {{"f", 0}});
    auto codes = [&] {
        std::string s;
        for (YardDeparture* d : yard->departures) s += d->code.c_str();
        s += "/";
        for (YardArrival* a : yard->arrivals) s += a->code.c_str();
        return s;
    };
    yard->update(0.0f);
    EXPECT_EQ(codes(), "bac/bac");
    EXPECT_EQ(yard->autoDeparturesTime, 30001u);
    yard->findDeparture("a")->departed = 1;
    yard->findArrival("c")->arrived = 1;
    yard->update(0.0f);
    EXPECT_EQ(codes(), "bdce/bdae");
    EXPECT_EQ(yard->autoDeparturesTime, 35001u);
    yard->update(0.0f);
    EXPECT_EQ(yard->schedules.size(), 1u); // not yet due
}

TEST_F(YardTest, QueriesEverySixthStepAndAutomaticPlanningWaitsForAReply) {
    YardTrack* t1 = track("T1");
    track("T0");
    yard->departuresMode = 2;
    yard->arrivalsMode = 2;
    yard->autoDeparturesTime = yard->autoArrivalsTime = control->clock;
    YardDeparture* d = new YardDeparture();
    d->code = "D";
    d->scheduledTrack = t1;
    d->direction = 1;
    d->units = 1;
    yard->departures.push_back(d);
    YardArrival* a = new YardArrival();
    a->code = "A";
    a->scheduledTrack = t1;
    a->direction = -1;
    a->units = 1;
    a->stop = 9;
    yard->arrivals.push_back(a);

    std::string steps;
    for (int step = 1; step <= 13; ++step) {
        const size_t before = control->outgoing.size();
        control->update(1.0f);
        if (control->outgoing.size() != before) steps += std::to_string(step) + " ";
    }
    EXPECT_EQ(steps, "1 7 13 ");
    const auto queries = sent(Message::yardTrackQuery);
    ASSERT_EQ(queries.size(), 6u);
    const auto* q = static_cast<const MessageYardTrackQuery*>(queries[1]);
    EXPECT_EQ(q->trackCode, "T1"); // in code order
    EXPECT_EQ(q->marker, "T1-M1");
    EXPECT_EQ(q->yard, yard);
    EXPECT_EQ(board(t1), ""); // nothing planned before a reply

    report("T1", {5});
    control->update(1.0f);
    EXPECT_EQ(board(t1), "|0<[A] |5>[D]");
    EXPECT_EQ(a->serviceStop, 9);
    EXPECT_EQ(yard->autoDeparturesTime, 0u);
    EXPECT_EQ(yard->autoArrivalsTime, 0u);
}

// The yard track T1 ends at A; its trains leave towards B or D. X and Y lie
// apart from the line.
W routingLayout() {
    W w = interlockingLayout();
    w.add(W::block("X", 1));
    w.add(W::block("Y", 1));
    return w;
}

struct YardRoutingTest : YardTest {
    YardTrack* t1 = nullptr;
    YardTarget* east = nullptr;
    void SetUp() override {
        control = loadSystem(routingLayout());
        YardTest::SetUp();
        block("Z")->direction = -1;
        block("C")->direction = -1;
        t1 = track("T1");
        t1->start2 = block("A");
        east = new YardTarget();
        east->name = "East";
        east->stops = {"E1", "E2"};
        east->actionFlags = 0x0103;
        east->departs.push_back({block("D"), {block("C"), block("X")}});
        east->departs.push_back({block("B"), {block("C")}});
        yard->targets["East"] = east;
    }
    YardDeparture* departure(int8_t direction, uint32_t time) {
        YardDeparture* d = new YardDeparture();
        d->code = "Y1";
        d->train = "20411B";
        d->target = east;
        d->time = time;
        d->ai = 1;
        d->direction = direction;
        d->units = 4;
        d->signDestination = "East";
        d->signNumber = 7;
        yard->departures.push_back(d);
        return d;
    }
    std::string routes() {
        std::string s;
        for (PathReservation* r : control->setRoutes)
            if (!r->blocks.empty()) s += std::string(r->from.c_str()) + "-" + r->to.c_str() + " ";
        return s;
    }
    // A timetable of runs of the train code (routeless: each ends as it
    // starts), the first `over` of them done.
    Timetable* runs(const char* code, const char* trainCode, std::vector<uint32_t> ends, uint32_t over = 0) {
        Timetable* t = new Timetable(control.get(), code);
        for (size_t i = 0; i < ends.size(); ++i)
            t->entries.push_back(new TimetableEntry(t, (uint32_t)i, "duty", trainCode, nullptr, ends[i], 0xFFFFFFFFu));
        t->currentIndex = over;
        control->timetables[code] = t;
        return t;
    }
};

TEST_F(YardRoutingTest, RouteChecksRunEveryThirdStepForEligibleDepartures) {
    yard->departuresMode = 1;
    block("X")->linkedBlock = block("Y");
    block("Y")->forceOccupied(); // the first way out is not free, through X's linked block
    YardDeparture* unplanned = departure(1, 1);
    unplanned->code = "Y0";
    YardDeparture* undirected = departure(0, 1);
    undirected->assignedTrack = t1;
    YardDeparture* later = departure(1, control->clock + 100);
    later->assignedTrack = t1;
    EXPECT_TRUE(yard->assignTrack("Y1", t1, 1, 0, 0)); // names the departure "later": same code
    EXPECT_EQ(routes(), "");
    yard->update(1.0f);
    yard->update(1.0f);
    EXPECT_EQ(routes(), "");
    YardDeparture* due = departure(1, control->clock);
    due->assignedTrack = t1;
    due->orderCount = 3;

    yard->update(1.0f);
    EXPECT_EQ(routes(), "A-B ");

    const auto orders = sent(Message::aiOrder);
    ASSERT_EQ(orders.size(), 1u);
    const auto* m = static_cast<const MessageAIOrder*>(orders[0]);
    EXPECT_EQ(m->marker, "T1-M1");
    const AiService* s = m->service;
    EXPECT_EQ(s->kind, AiService::yardDeparture);
    EXPECT_EQ(s->code, "Y1");
    EXPECT_EQ(s->name, "Y1/D");
    EXPECT_EQ(s->units, 4);
    EXPECT_EQ(s->stopRule, 0);
    EXPECT_EQ(s->signDestinations[0], "East");
    EXPECT_EQ(s->signNumbers[0], 7);
    ASSERT_EQ(s->orders.size(), 1u);
    const ServiceOrder* o = s->orders.front();
    EXPECT_EQ(o->name, "target");
    EXPECT_EQ(o->actionFlags, 0x0103);
    EXPECT_EQ(o->count, 3);
    EXPECT_EQ(o->keys, (std::list<String>{"E1", "E2"}));
    EXPECT_EQ(s->findOrder("E2"), o);
    ASSERT_EQ(yard->pendingRenumbers.size(), 1u);
    EXPECT_EQ(yard->pendingRenumbers[0].first, block("B"));
    EXPECT_EQ(yard->pendingRenumbers[0].second, "20411B");

    // The train that reaches B gets its number; the one standing first in
    // another block of the same service number is left alone.
    TrainRecord* elsewhere = new TrainRecord(control.get(), block("Z"), "305000", 0, "");
    block("Z")->trains.push_back(elsewhere);
    yard->update(1.0f);
    EXPECT_EQ(yard->pendingRenumbers.size(), 1u); // waits for a train
    runAxles(nullptr, block("B"), 2);
    TrainRecord* leaving = block("B")->firstTrain();
    ASSERT_NE(leaving, nullptr);
    leaving->setCode("30511A"); // a given code, but no timetable run
    yard->update(1.0f);
    EXPECT_EQ(leaving->code, "20411B");
    EXPECT_EQ(elsewhere->code, "305000");
    EXPECT_TRUE(yard->pendingRenumbers.empty());
}

// A departure's order takes the cars standing coupled behind its own when
// some of them are planned for another departure (one train is not split
// between two departures); cars coupled behind that no other departure
// takes are left, as are cars standing apart.
TEST_F(YardRoutingTest, AnOrderTakesTheCoupledCarsPlannedForAnother) {
    const struct {
        const char* what;
        std::vector<Vehicle> report;  // -1: a free stretch
        bool otherPlanned;            // Y2 planned on vehicle 6
        uint8_t units;
    } cases[] = {
        {"coupled, planned for another", {{5, 0}, {6, 0}, {7, 0}}, true, 3},
        {"coupled, planned for none", {{5, 0}, {6, 0}, {7, 0}}, false, 1},
        {"apart", {{5, 0}, {-1, 3.0f}, {6, 0}, {7, 0}}, true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        yard->departuresMode = 1;
        report("T1", c.report);
        YardDeparture* d = departure(1, control->clock);
        d->units = 1;
        ASSERT_TRUE(yard->assignTrack("Y1", t1, 1, 0, 0));
        if (c.otherPlanned) yard->assignTrack("Y2", t1, 1, 1, 1);
        for (int i = 0; i < 3; ++i) yard->update(1.0f);
        const auto orders = sent(Message::aiOrder);
        ASSERT_EQ(orders.size(), 1u);
        EXPECT_EQ(static_cast<const MessageAIOrder*>(orders[0])->service->units, c.units);
        EXPECT_EQ(d->units, c.units) << "its row counts the cars it takes";
    }
}

TEST_F(YardRoutingTest, StartBlockAndModeDecideWhetherADepartureIsRouted) {
    const struct {
        uint8_t mode;
        int8_t direction;
        const char* routes;
    } cases[] = {{0, 1, ""}, {1, -1, ""}, {2, 1, "A-D "}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.direction) * 10 + c.mode);
        SetUp();
        yard->departuresMode = c.mode;
        departure(c.direction, 1)->assignedTrack = t1; // start1 is missing
        for (int i = 0; i < 3; ++i) yard->update(1.0f);
        EXPECT_EQ(routes(), c.routes);
    }
}

TEST_F(YardRoutingTest, ClearingTheSystemLeavesNoBlocksBehind) {
    yard->departuresMode = 1;
    departure(1, 1)->assignedTrack = t1;
    for (int i = 0; i < 3; ++i) yard->update(1.0f);
    ASSERT_EQ(yard->pendingRenumbers.size(), 1u);
    control->clear();
    EXPECT_EQ(t1->start2, nullptr);
    EXPECT_TRUE(east->departs.empty());
    EXPECT_TRUE(yard->pendingRenumbers.empty());
    for (int i = 0; i < 3; ++i) yard->update(1.0f); // nothing left to route
}

TEST_F(YardRoutingTest, ArrivalIsRoutedInWhenItsTrainWaits) {
    yard->arrivalsMode = 1;
    t1->start1 = block("B");
    east->arrives.push_back({block("Z"), block("A"), "MZ"});
    TrainRecord* waiting = new TrainRecord(control.get(), block("Z"), "301200", 0, "");
    block("Z")->trains.push_back(waiting);
    yard->placeTrain("IN", t1, -1, 2, 255);
    YardArrival* a = yard->findArrival("IN");
    a->target = east;
    a->train = "301";
    a->ai = 1;
    a->time = control->clock;
    for (int i = 0; i < 3; ++i) yard->update(1.0f);
    EXPECT_EQ(routes(), "A-B ");
    const auto orders = sent(Message::aiOrder);
    ASSERT_EQ(orders.size(), 1u);
    const auto* m = static_cast<const MessageAIOrder*>(orders[0]);
    EXPECT_EQ(m->marker, "MZ");
    EXPECT_EQ(m->service->kind, AiService::yardArrival);
    EXPECT_EQ(m->service->name, "IN/D");
    EXPECT_EQ(m->service->stopRule, 255);
    EXPECT_EQ(m->service->units, 0);
    EXPECT_TRUE(m->service->orders.empty());
}

// The unit waiting at the arrival's path is taken in when it carries the
// arrival's number: a service number alone matches the service, a whole
// number also its destination, so the same service still bound for another
// run (a unit late on its timetable) is left to run it. A unit of the
// service whose runs are all over is taken in whatever destination its final
// run carried: nothing else would take it off the arrival's path, and the
// arrival, seeing it, is never cancelled either.
TEST_F(YardRoutingTest, ArrivalTakesInOnlyTheUnitCarryingItsNumber) {
    enum Runs { NoTimetable, HoldsARun, FinalRunOver };
    struct Case {
        const char* arrival;
        const char* waiting;
        Runs runs;
        bool routed;
    } cases[] = {
        {"301", "3012AE", NoTimetable, true},
        {"301", "3012AE", HoldsARun, true},
        {"3012AD", "3012AD", NoTimetable, true},
        {"3012AD", "3012AD", FinalRunOver, true},
        {"3012AD", "3012AE", HoldsARun, false},
        {"3012AD", "3012AW", FinalRunOver, true},
        {"3012AD", "3012AW", NoTimetable, true},
        {"3012AD", "3022AD", NoTimetable, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.arrival) + " for " + k.waiting + " " + std::to_string(int(k.runs)));
        SetUp();
        yard->arrivalsMode = 1;
        t1->start1 = block("B");
        east->arrives.push_back({block("Z"), block("A"), "MZ"});
        const uint32_t now = control->clock;
        TrainRecord* waiting = new TrainRecord(control.get(), block("Z"), k.waiting, 0, "");
        block("Z")->trains.push_back(waiting);
        if (k.runs == HoldsARun) {
            waiting->bind(runs("T", k.waiting, {now + 900})->current());
        } else if (k.runs == FinalRunOver) {
            // A run under the arrival's number earlier in the duty, the
            // waiting unit's own number on the final one.
            Timetable* t = runs("T", k.waiting, {now - 600, now - 60}, 2);
            t->entries[0]->trainCode = k.arrival;
        }
        yard->placeTrain("IN", t1, -1, 2, 255);
        YardArrival* a = yard->findArrival("IN");
        a->target = east;
        a->train = k.arrival;
        a->ai = 1;
        a->time = now;
        for (int i = 0; i < 3; ++i) yard->update(1.0f);
        EXPECT_EQ(routes(), k.routed ? "A-B " : "");
        EXPECT_EQ(sent(Message::aiOrder).size(), k.routed ? 1u : 0u);
        EXPECT_FALSE(a->cancelled);
    }
}

// Before its arrival is due, a planned place takes the cars that come onto
// the track only when the arrival's own unit stands there (on the track's
// blocks or at its ends): a train carrying the arrival's number, whatever
// run of the service it is on, brought home early. The cars of a unit
// without the number, of another service, or with the arrival's unit still
// out on the line stand beside the plan, at either end.
TEST_F(YardRoutingTest, BeforeItsTimeAnArrivalTakesOnlyItsOwnUnitsCars) {
    const struct {
        int8_t side;
        const char* unit;
        const char* at;
        bool fills;
        const char* board;
    } cases[] = {
        {-1, "1052AD", "X", true, "8 9 5 6"},
        {-1, "1052AW", "X", true, "8 9 5 6"},
        {-1, "1052AE", "B", true, "8 9 5 6"},
        {1, "1052AW", "X", true, "5 6 8 9"},
        {-1, "F10001", "X", false, "0< |0<[A5] 8 9 5 6"},
        {-1, "1062AD", "X", false, "0< |0<[A5] 8 9 5 6"},
        {-1, "1052AW", "Z", false, "0< |0<[A5] 8 9 5 6"},
        {1, "F10001", "X", false, "5 6 8 9 |0>[A5] 0>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.side) + " " + c.unit + " in " + c.at);
        SetUp();
        t1->blocks = {block("X")};
        t1->start1 = block("B");
        report("T1", {5, 6});
        yard->placeTrain("A5", t1, c.side, 2, 2);
        YardArrival* a = yard->findArrival("A5");
        a->train = "1052AD";
        a->time = control->clock + 3600;
        Block* at = block(c.at);
        at->trains.push_back(new TrainRecord(control.get(), at, c.unit, 0, ""));
        report("T1", c.side == -1 ? std::initializer_list<int16_t>{8, 9, 5, 6}
                                  : std::initializer_list<int16_t>{5, 6, 8, 9});
        EXPECT_EQ(board(t1), c.board);
        EXPECT_EQ(a->arrived, c.fills ? 1 : 0);
        EXPECT_EQ(c.side == -1 ? t1->pendingFront : t1->pendingBack, c.fills ? 0u : 2u);
    }
}

// An arrival its unit made early stays arrived while the unit's cars stand
// on its track, also when the describer's record there no longer carries
// its number (renumbered by the signalman, or by the yard for a later
// departure through the track's end the unit stands at). Its cars gone from
// the track again (taken out to run its service), the unit leaves the
// arrival open once more, its slots planned on its track: the board does not
// show it home while it runs, and the service does not count it in. Waiting
// on the arrival's path at the arrival's time, it is taken in.
TEST_F(YardRoutingTest, AnArrivalMadeEarlyTakesItsUnitInAgainWhenItComesBack) {
    enum Unit { Home, RenumberedByTwz, RenumberedForALaterDeparture, OnTheLine, WaitingToComeIn };
    const struct {
        Unit unit;
        const char* routes; // once the arrival is due
        const char* board;
    } cases[] = {{Home, "", "8 9 5"},
                 {RenumberedByTwz, "", "8 9 5"},
                 {RenumberedForALaterDeparture, "A-B ", "8 9 5"},
                 {OnTheLine, "", "0< |0<[IN] |5"},
                 {WaitingToComeIn, "A-B ", "0< |0<[IN] |5"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.unit));
        SetUp();
        yard->arrivalsMode = 1;
        t1->blocks = {block("X")};
        t1->start1 = block("B");
        east->arrives.push_back({block("Z"), block("A"), "MZ"});
        report("T1", {5});
        yard->placeTrain("IN", t1, -1, 2, 2);
        YardArrival* a = yard->findArrival("IN");
        a->target = east;
        a->train = "30112D";
        a->time = control->clock + 600;
        const bool home = c.unit == Home || c.unit == RenumberedByTwz || c.unit == RenumberedForALaterDeparture;
        // Home at the track's end B for the departure through it, else on X.
        Block* in = block(c.unit == RenumberedForALaterDeparture ? "B" : "X");
        TrainRecord* unit = new TrainRecord(control.get(), in, "30112E", 0, "");
        in->trains.push_back(unit);
        report("T1", {8, 9, 5});
        ASSERT_TRUE(a->arrived);
        if (c.unit == RenumberedByTwz) {
            ASSERT_TRUE(control->executeCommand("30112E 40112E TWZ"));
        }
        if (c.unit == RenumberedForALaterDeparture) {
            yard->departuresMode = 1;
            east->departs = {{block("B"), {}}};
            departure(1, control->clock)->assignedTrack = t1;
            for (int i = 0; i < 3; ++i) yard->update(1.0f);
            ASSERT_EQ(routes(), "A-B ");
            ASSERT_STREQ(unit->code.c_str(), "20411B") << "numbered for the departure where it stands";
        }
        if (!home) {
            in->trains.remove(unit);
            Block* at = block(c.unit == OnTheLine ? "Y" : "Z");
            unit->block = at;
            at->trains.push_back(unit);
            report("T1", {5});
        }
        const std::string routed = routes();
        for (int i = 0; i < 3; ++i) yard->update(1.0f);
        EXPECT_EQ(routes(), routed) << "not before its time";
        EXPECT_EQ(a->arrived, home ? 1 : 0) << "open again as soon as its cars are gone";
        control->clock = a->time;
        for (int i = 0; i < 3; ++i) yard->update(1.0f);
        EXPECT_EQ(routes(), c.routes);
        EXPECT_EQ(a->arrived, home ? 1 : 0);
        EXPECT_FALSE(a->cancelled);
        EXPECT_EQ(board(t1), c.board);
        EXPECT_EQ(yard->arrivals.size(), 1u);
        if (home) {
            // It leaves: the arrival is open again.
            in->trains.remove(unit);
            unit->block = block("Y");
            block("Y")->trains.push_back(unit);
            report("T1", {5});
            for (int i = 0; i < 3; ++i) yard->update(1.0f);
            EXPECT_FALSE(a->arrived);
            EXPECT_EQ(board(t1), "0< |0<[IN] |5");
            continue;
        }
        if (c.unit != WaitingToComeIn) continue;
        // It comes in and fills the slots.
        report("T1", {8, 9, 5});
        EXPECT_EQ(board(t1), "8 9 5");
        EXPECT_TRUE(a->arrived);
    }
}

// A departure whose train is too late for every run it fits (the last ends
// before the train could reach its platform) stays in the yard: shown
// cancelled, not routed, its planning marks and pending number gone, a
// route set for it earlier given back. A train with a run left goes, one
// that fits no run at all goes as ever, and one already on its way is not
// called back. A unit that came into the yard between two runs still holds
// its next run: it goes, even late (a held run is never passed over); a run
// held by a train elsewhere is not the unit's.
TEST_F(YardRoutingTest, ADepartureTooLateForEveryRunOfItsTrainStaysInTheYard) {
    enum Runs {
        EndingLater,
        EndingWithinTwoMinutes,
        AllDone,
        NoneFitting,
        EndingWhileOnItsWay,
        HeldByItself,
        HeldByItselfPastItsEnd,
        HeldByAnother
    };
    const struct {
        Runs runs;
        bool cancelled;
    } cases[] = {{EndingLater, false},  {EndingWithinTwoMinutes, true}, {AllDone, true},
                 {NoneFitting, false},  {EndingWhileOnItsWay, false},   {HeldByItself, false},
                 {HeldByItselfPastItsEnd, false}, {HeldByAnother, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.runs));
        SetUp();
        yard->departuresMode = 1;
        const uint32_t now = control->clock;
        switch (c.runs) {
        case EndingLater: runs("T", "20411B", {now - 900, now + 900}); break;
        case EndingWithinTwoMinutes: runs("T", "20411B", {now - 900, now + 60}); break;
        case AllDone: runs("T", "20411B", {now - 900, now + 900}, 2); break;
        case NoneFitting: runs("T", "20411A", {now - 900}); break;
        case EndingWhileOnItsWay: runs("T", "20411B", {now + 200}); break;
        case HeldByItself:
        case HeldByItselfPastItsEnd:
        case HeldByAnother: {
            Timetable* t = runs("T", "20411B", {now - 900, c.runs == HeldByItselfPastItsEnd ? now - 60 : now + 900}, 1);
            // A: the end of the track the unit leaves by; Z: out on the line.
            Block* at = block(c.runs == HeldByAnother ? "Z" : "A");
            TrainRecord* holder = new TrainRecord(control.get(), at, "20411B", 0, "");
            at->trains.push_back(holder);
            holder->bind(t->current());
            break;
        }
        }
        report("T1", {5, 6});
        YardDeparture* d = departure(1, now);
        ASSERT_TRUE(yard->assignTrack("Y1", t1, 1, 0, 1));
        if (c.runs == EndingWhileOnItsWay) {
            for (int i = 0; i < 3; ++i) yard->update(1.0f);
            ASSERT_EQ(routes(), "A-D ");
            control->setRoutes.front()->entered = 1;
            control->clock += 100;
        }
        const size_t orders = sent(Message::aiOrder).size();
        for (int i = 0; i < 3; ++i) yard->update(1.0f);
        EXPECT_EQ(d->cancelled, c.cancelled);
        EXPECT_EQ(routes(), c.cancelled ? "" : "A-D ");
        EXPECT_EQ(sent(Message::aiOrder).size() - orders, c.cancelled || c.runs == EndingWhileOnItsWay ? 0u : 1u);
        EXPECT_EQ(board(t1), c.cancelled ? "|5 6" : "|5>[Y1] 6>");
    }

    // Routed while it still had a run, cancelled once the run is too near its
    // end while the train has not moved: the route and the number go.
    SetUp();
    yard->departuresMode = 1;
    runs("T", "20411B", {control->clock + 200});
    YardDeparture* d = departure(1, control->clock);
    d->assignedTrack = t1;
    for (int i = 0; i < 3; ++i) yard->update(1.0f);
    ASSERT_EQ(routes(), "A-D ");
    ASSERT_EQ(yard->pendingRenumbers.size(), 1u);
    control->clock += 100;
    for (int i = 0; i < 3; ++i) yard->update(1.0f);
    EXPECT_TRUE(d->cancelled);
    EXPECT_EQ(routes(), "");
    EXPECT_EQ(block("A")->setRoute, nullptr);
    EXPECT_TRUE(yard->pendingRenumbers.empty());

    // A cancelled departure leaves at the next schedule; the board plans the
    // code afresh.
    EXPECT_TRUE(yard->assignTrack("Y1", t1, 1, 0, 0));
    EXPECT_NE(yard->departures.back(), d);
    EXPECT_EQ(yard->departures.back()->cancelled, 0);
}

// Two units on one track, each planned for a departure by the same end. A
// departure's order goes to the marker at that end, where the unit standing
// first takes it, so a departure waits while another planned unit stands
// between its own and the exit. A unit whose departure is cancelled does not
// stand in the way: the departure planned next behind it by the same end
// moves onto it and leaves at its own time, and the unit planned for it
// stays. Cancelling a departure gives back only a route it set itself.
TEST_F(YardRoutingTest, ATracksDeparturesKeepToTheirOwnUnitsAndRoutes) {
    struct Slots {
        uint32_t first, last;
    };
    // Vehicles 5 6 7 8 on T1, two units planned to leave by the same end:
    // Y1 (train 20411B, a run left, due at y1Due) and Y2 (train 30511B, its
    // run ending at y2RunEnds, due now).
    auto plan = [&](int8_t direction, Slots y1, Slots y2, uint32_t y2RunEnds, uint32_t y1Due) {
        yard->departuresMode = 1;
        t1->start1 = block("A");
        runs("T", "20411B", {control->clock + 900});
        runs("U", "30511B", {y2RunEnds});
        report("T1", {5, 6, 7, 8});
        // In the order of their times, as the live list keeps them.
        YardDeparture* second = departure(direction, control->clock);
        second->code = "Y2";
        second->train = "30511B";
        EXPECT_TRUE(yard->assignTrack("Y2", t1, direction, y2.first, y2.last));
        YardDeparture* first = departure(direction, y1Due);
        EXPECT_TRUE(yard->assignTrack("Y1", t1, direction, y1.first, y1.last));
        return std::make_pair(first, second);
    };

    // Y2 too late at once, in front of Y1 or behind it; Y1 due with it or
    // a minute later.
    const struct {
        int8_t direction;
        Slots y1, y2;
        uint32_t y1Later;
        const char* board;
        std::initializer_list<int16_t> afterTheExitUnitLeft;
    } cases[] = {{1, {2, 3}, {0, 1}, 0, "|5>[Y1] 6> |7 8", {7, 8}},
                 {1, {2, 3}, {0, 1}, 60, "|5>[Y1] 6> |7 8", {7, 8}},
                 {-1, {0, 1}, {2, 3}, 0, "|5 6 |7< 8<[Y1]", {5, 6}},
                 {1, {0, 1}, {2, 3}, 0, "|5>[Y1] 6> |7 8", {7, 8}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.direction) + " " + std::to_string(c.y2.first) + " " + std::to_string(c.y1Later));
        SetUp();
        const auto units = plan(c.direction, c.y1, c.y2, control->clock + 60, control->clock + c.y1Later);
        for (int i = 0; i < 3; ++i) yard->update(1.0f);
        EXPECT_FALSE(units.first->cancelled);
        EXPECT_TRUE(units.second->cancelled);
        EXPECT_EQ(board(t1), c.board);
        if (c.y1Later) {
            EXPECT_EQ(routes(), "");
            control->clock += c.y1Later;
            for (int i = 0; i < 3; ++i) yard->update(1.0f);
        }
        EXPECT_EQ(routes(), "A-D ");
        const auto orders = sent(Message::aiOrder);
        ASSERT_EQ(orders.size(), 1u);
        const auto* order = static_cast<const MessageAIOrder*>(orders[0]);
        EXPECT_EQ(order->marker, c.direction == 1 ? "T1-M1" : "T1-M2");
        EXPECT_EQ(order->service->code, "Y1");
        ASSERT_EQ(yard->pendingRenumbers.size(), 1u);
        EXPECT_EQ(yard->pendingRenumbers[0].second, "20411B");

        // The unit at the exit leaves with Y1; the other stays, unplanned.
        report("T1", c.afterTheExitUnitLeft);
        EXPECT_TRUE(units.first->departed);
        EXPECT_FALSE(units.second->departed);
        EXPECT_EQ(board(t1).find_first_of("<>[]"), std::string::npos) << board(t1);
        for (int i = 0; i < 3; ++i) yard->update(1.0f);
        EXPECT_EQ(sent(Message::aiOrder).size(), 1u);
    }

    // The unit behind stays with its plan when it has another number of
    // vehicles (the order at the exit would split one unit or the other);
    // taken on by a departure as late, the freed unit stays too.
    const struct {
        Slots y1, y2;
        uint32_t y1RunEnds;
        const char* board;
    } others[] = {{{1, 3}, {0, 0}, 900, "|5 |6>[Y1] 7> 8>"}, {{2, 3}, {0, 1}, 60, "|5 6 |7 8"}};
    for (const auto& c : others) {
        SCOPED_TRACE(std::to_string(c.y1.first) + " " + std::to_string(c.y1RunEnds));
        SetUp();
        const auto units = plan(1, c.y1, c.y2, control->clock + 60, control->clock);
        control->timetables.at("T")->entries[0]->endTime = control->clock + c.y1RunEnds;
        units.first->units = uint8_t(c.y1.last - c.y1.first + 1);
        for (int i = 0; i < 3; ++i) yard->update(1.0f);
        EXPECT_TRUE(units.second->cancelled);
        EXPECT_EQ(units.first->cancelled, c.y1RunEnds < 120);
        EXPECT_EQ(board(t1), c.board);
        EXPECT_EQ(routes(), "");
        EXPECT_TRUE(sent(Message::aiOrder).empty());
    }

    // Y1 in front routed; Y2 behind cancelled later, its route out never
    // set: the route stays with Y1.
    SetUp();
    const auto units = plan(1, {0, 1}, {2, 3}, control->clock + 200, control->clock);
    for (int i = 0; i < 3; ++i) yard->update(1.0f);
    ASSERT_EQ(routes(), "A-D ");
    control->clock += 100;
    for (int i = 0; i < 3; ++i) yard->update(1.0f);
    EXPECT_FALSE(units.first->cancelled);
    EXPECT_TRUE(units.second->cancelled);
    EXPECT_EQ(routes(), "A-D ");
    ASSERT_EQ(yard->pendingRenumbers.size(), 1u);
    EXPECT_EQ(yard->pendingRenumbers[0].second, "20411B");
}

// An arrival that no train on the network can make any more (its runs are
// over and no train carries its number) is cancelled and its planned slots
// leave the board, also when a unit without its number stands on its track
// (come home early unnumbered: its cars stay on the board). One whose train
// is out, or whose run is still to come, or that fits no run at all, waits
// as ever; so does one whose run follows a run a train still holds, however
// late (that train runs on into it).
TEST_F(YardRoutingTest, AnArrivalNothingCanBringAnyMoreIsCancelled) {
    enum Case { RunsOver, UnnumberedUnitHome, TrainOut, RunToCome, NoneFitting, HeldByTheTrainThatRunsOnIntoIt };
    const struct {
        Case which;
        bool cancelled;
    } cases[] = {{RunsOver, true},  {UnnumberedUnitHome, true}, {TrainOut, false},
                 {RunToCome, false}, {NoneFitting, false},       {HeldByTheTrainThatRunsOnIntoIt, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.which));
        SetUp();
        yard->arrivalsMode = 1;
        t1->start1 = block("B");
        east->arrives.push_back({block("Z"), block("A"), "MZ"});
        const uint32_t now = control->clock;
        Timetable* t = runs("T", c.which == NoneFitting ? "30112E" : "30112D",
                            {now - 600, c.which == RunToCome ? now + 60 : now - 60});
        if (c.which == TrainOut) new TrainRecord(control.get(), block("X"), "301120", 0, "");
        if (c.which == UnnumberedUnitHome) {
            t1->blocks = {block("Y")};
            block("Y")->trains.push_back(new TrainRecord(control.get(), block("Y"), "", 0, ""));
        }
        if (c.which == HeldByTheTrainThatRunsOnIntoIt) {
            // Late on a run of another number; the run into the yard follows it.
            t->entries[0]->trainCode = "20011E";
            new TrainRecord(control.get(), block("X"), "20011E", 0, "");
            control->trainRecords.back()->bind(t->entries[0]);
        }
        report("T1", {5});
        yard->placeTrain("IN", t1, -1, 2, 2);
        ASSERT_EQ(board(t1), "0< |0<[IN] |5");
        YardArrival* a = yard->findArrival("IN");
        a->target = east;
        a->train = "30112D";
        a->ai = 1;
        a->time = now;
        for (int i = 0; i < 3; ++i) yard->update(1.0f);
        EXPECT_EQ(a->cancelled, c.cancelled);
        EXPECT_EQ(board(t1), c.cancelled ? "|5" : "0< |0<[IN] |5");
        EXPECT_EQ(t1->pendingFront, c.cancelled ? 0u : 2u);
        EXPECT_EQ(routes(), "");
        report("T1", {5});
        EXPECT_EQ(board(t1), c.cancelled ? "5" : "0< |0<[IN] |5") << "the next report merges as on any board";
    }
}

} // namespace
