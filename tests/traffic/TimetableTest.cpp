// Timetables: reading the duties, the calls at the platforms, delays from
// departures and the end of a run.
#include <gtest/gtest.h>
#include "TrafficFixtures.h"
#include "traffic/ExpectedArrival.h"
#include "traffic/Platform.h"
#include "traffic/Route.h"
#include "traffic/Station.h"
#include "traffic/Timetable.h"
#include "traffic/TimetableEntry.h"
#include "traffic/TrainRecord.h"

using namespace TrafficControl;

namespace {

// 08:00:00 in seconds, 28800; the times below are written as offsets from it.
const uint32_t h8 = 8 * 3600;

struct TimetableTest : ::testing::Test {
    std::unique_ptr<Control> control;
    // Some tests call this again for each case to start from a fresh system. Pointers taken from
    // the previous one must not be used afterwards.
    void SetUp() override {
        control = loadSystem(timetableLayout());
        applyOverlay(*control, timetableRoutes());
        // At 07:00:00 the calls of duties starting at 08:00 still lie ahead. Calls already past
        // when a timetable is added are not entered, so a later clock would change which calls the
        // platforms get.
        control->clock = 7 * 3600;
    }
    Block* block(const char* name) { return control->findBlock(name); }
    Platform* platform(const char* name) { return control->findPlatform(name); }
    // T1: R1 at 08:00:00, R2 at 08:15:00.
    Timetable* outAndBack(const char* code = "T1") {
        return addTimetable(*control, std::string("<train code=\"") + code +
                                          "\"><duty code=\"d1\" number=\"100411\" route=\"R1\" time=\"08:00:00\"/>"
                                          "<duty code=\"d2\" number=\"100412\" route=\"R2\" time=\"08:15:00\"/></train>");
    }
    // Gives the stored times in list order, without delays added. The list itself is sorted by
    // delayed time, so after a delay these values need not rise.
    std::vector<uint32_t> callTimes(const char* name) {
        std::vector<uint32_t> times;
        for (ExpectedArrival* a : platform(name)->expected) times.push_back(a->time);
        return times;
    }
    // The axles enter from outside the layout, and the record this creates is the last one in the
    // block. Its code is set afterwards, and the train is not bound to a run; tests that need that
    // call bind themselves.
    TrainRecord* trainIn(const char* name, const char* code, int axles = 2) {
        runAxles(nullptr, block(name), axles);
        TrainRecord* t = block(name)->trains.back();
        t->setCode(code);
        return t;
    }
};

// Duties are found both inside the extra x element and directly below the train. Duty b is skipped
// for its unknown route and c for its seven-character time, and the remaining entries are numbered
// without gaps, so d has index 1.
TEST_F(TimetableTest, DutiesGiveEntries) {
    testing::internal::CaptureStdout();
    Timetable* t = addTimetable(*control, "<train code=\"T\"><x>"
                                          "<duty code=\"a\" number=\"100411\" route=\"R1\" time=\"07:05:30\" ai=\"true\"/>"
                                          "<duty code=\"b\" number=\"100412\" route=\"Nope\" time=\"07:20:00\"/>"
                                          "<duty code=\"c\" number=\"100413\" route=\"R1\" time=\"7:30:00\"/></x>"
                                          "<duty code=\"d\" number=\"100414\" route=\"R2\" time=\"08:00:00\" ai=\"yes\"/>"
                                          "</train>");
    // The unknown route is reported on standard output, while the duty with the malformed time is
    // passed over silently.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Unknown route in duty - Nope\n");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(control->timetables["T"], t);
    ASSERT_EQ(t->entries.size(), 2u);
    const TimetableEntry* a = t->entries[0];
    const TimetableEntry* d = t->entries[1];
    EXPECT_EQ(a->index, 0u);
    EXPECT_EQ(a->dutyCode, "a");
    EXPECT_EQ(a->trainCode, "100411");
    EXPECT_EQ(a->route, control->routes["R1"]);
    EXPECT_EQ(a->time, 7u * 3600 + 5 * 60 + 30);
    EXPECT_EQ(a->endTime, a->time + 600);
    // The run starts at 25530 and ends 600 s later at 26130. The skipped duty b has 07:20:00, or
    // 26400, so the layover is 270 s although b never becomes an entry.
    EXPECT_EQ(a->layover, 7 * 3600 + 20 * 60 - (int32_t)a->endTime); // from the skipped duty
    EXPECT_EQ(a->automatic, 1);
    EXPECT_EQ(d->index, 1u);
    EXPECT_EQ(d->dutyCode, "d");
    EXPECT_EQ(d->time, h8);
    // With no duty following there is no layover to compute, and -1 stands for that. A negative
    // number can also be a real result, as the layover test shows.
    EXPECT_EQ(d->layover, -1);
    // The text "yes" does not make a run automatic, whereas "true" did for duty a.
    EXPECT_EQ(d->automatic, 0);
    EXPECT_EQ(t->currentIndex, 0u);
    EXPECT_EQ(t->prepared, 1);
}

TEST_F(TimetableTest, LayoverFromTheFollowingTime) {
    // The following duty's time is read without a length check.
    const struct {
        const char* next;
        // The first run ends at 28800 + 600 = 29400, which is subtracted from the following time.
        // "08:15:00" is 29700 and gives 300. In "8:15:00" the fixed positions yield 8 hours and
        // "5:" as 5 minutes, so 29100 gives -300. An empty text counts as 0 and gives -29400.
        int32_t layover;
    } cases[] = {
        {"08:15:00", 300},
        {"8:15:00", 8 * 3600 + 5 * 60 - 29400},
        {"", -29400},
        {"45", 45 * 3600 + 45 - 29400}, // hours and seconds from the same two characters
        {"08:1", 8 * 3600 + 60 - 29400}, // seconds from ":1"
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.next);
        Timetable* t = addTimetable(*control, std::string("<train code=\"T\">"
                                                          "<duty number=\"100411\" route=\"R1\" time=\"08:00:00\"/>"
                                                          "<duty number=\"100412\" route=\"R1\" time=\"") +
                                                  c.next + "\"/></train>");
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->entries[0]->endTime, h8 + 600);
        EXPECT_EQ(t->entries[0]->layover, c.layover);
        // The code must be free again before the next case, since a timetable with a taken code is
        // refused. Both steps are needed: the map would otherwise keep a pointer to the deleted
        // timetable.
        control->timetables.erase("T");
        delete t;
    }
}

// The first case has a join and a split in one duty, and only the split takes effect. A joinsplit
// sets both flags but leaves the joined code empty, because its trains get the two split codes
// instead.
TEST_F(TimetableTest, StationsJoinsAndSplits) {
    const struct {
        const char* what;
        const char* inner;
        uint8_t joinSplit, split, reverse;
        // These count the blocks kept from the comma-separated lists. "A,,B" gives two because the
        // empty piece is dropped, and "C,Q,D" gives two because one of its names is not taken.
        size_t joinBlocks, splitBlocks;
        const char* joinInfo;
        const char* splitInfo;
        const char* joinedCode;
        // For a plain join the text "x" gives 1 and an empty text gives 0, so this is not the
        // number read from the text. A joinsplit leaves it at 0 even with signnumber "1".
        uint16_t joinSign;
    } cases[] = {
        {"split wins over join",
         "<join blocks=\"A\" info=\"j\" newcode=\"777411\"/>"
         "<y><split blocks=\"C,Q,D\" info=\"s\" cab=\"-3\" move=\"70000\" newcode1=\"300411\" newcode2=\"400411\" "
         "reverseorder=\"true\" signdest1=\"X\" signdest2=\"Y\" signnumber1=\"70000\" signnumber2=\"12\"/></y>",
         0, 1, 0, 0, 2, "", "s", "", 0},
        {"joinsplit",
         "<joinsplit blocks=\"B\" info=\"js\" junctiongroup=\"G\" train=\"555\" newcode=\"777411\" signnumber=\"1\" "
         "cab=\"-3\" move=\"70000\" newcode1=\"300411\" newcode2=\"400411\" reverseorder=\"true\" signdest1=\"X\" "
         "signdest2=\"Y\" signnumber1=\"70000\" signnumber2=\"12\"/>",
         1, 1, 1, 1, 0, "js", "js", "", 0},
        {"join", "<join blocks=\"A,,B\" info=\"j\" junctiongroup=\"G\" train=\"555\" newcode=\"777411\" signnumber=\"x\"/>",
         1, 0, 0, 2, 0, "j", "", "777411", 1},
        {"join without sign number", "<join newcode=\"777411\" reverseorder=\"TRUE\" signnumber=\"\"/>", 1, 0, 0, 0, 0, "",
         "", "777411", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Timetable* t = addTimetable(*control, std::string("<train code=\"T\"><duty number=\"100411\" route=\"R1\" "
                                                          "time=\"08:00:00\">") +
                                                  c.inner + "</duty></train>");
        ASSERT_EQ(t->entries.size(), 1u);
        const TimetableEntry* e = t->entries[0];
        EXPECT_EQ(e->joinSplit, c.joinSplit);
        EXPECT_EQ(e->split, c.split);
        EXPECT_EQ(e->reverse, c.reverse);
        EXPECT_EQ(e->joinBlocks.size(), c.joinBlocks);
        EXPECT_EQ(e->splitBlocks.size(), c.splitBlocks);
        EXPECT_EQ(e->joinInfo, c.joinInfo);
        EXPECT_EQ(e->splitInfo, c.splitInfo);
        EXPECT_EQ(e->joinedCode, c.joinedCode);
        EXPECT_EQ(e->joinSignNumber, c.joinSign);
        if (c.split) {
            EXPECT_EQ(e->splitCab, -3);
            // Values too large for 16 bits keep only their low bits: 70000 - 65536 = 4464. The
            // same holds for the sign number and the stop value below.
            EXPECT_EQ(e->splitMove, (int16_t)(70000 & 0xFFFF));
            EXPECT_EQ(e->splitCodes[1], "400411");
            EXPECT_EQ(e->signDestinations[1], "Y");
            EXPECT_EQ(e->signNumbers[0], 70000 & 0xFFFF);
            EXPECT_EQ(e->signNumbers[1], 12);
        }
        // Only the cases with join blocks also carry a partner train and a junction group; the
        // last join has neither.
        if (c.joinSplit && c.joinBlocks) {
            EXPECT_EQ(e->partnerCode, "555");
            EXPECT_EQ(e->junctionGroup, "G");
        }
        control->timetables.erase("T");
        delete t;
    }

    Timetable* t = addTimetable(*control, "<train code=\"S\"><duty number=\"100411\" route=\"R1\" time=\"08:00:00\">"
                                          "<x><station code=\"South\"><stop>300</stop><scrollsign>Depot</scrollsign>"
                                          "<other>1</other></station></x><station code=\"North\"><stop>70000</stop></station>"
                                          "<station code=\"Mid\"/></duty></train>");
    // Stations are found at any depth within the duty and keep their order in the text, so South,
    // nested in x, comes first.
    const std::list<TimetableStation>& s = t->entries[0]->stations;
    ASSERT_EQ(s.size(), 3u);
    auto it = s.begin();
    EXPECT_EQ(it->code, "South");
    // A station with only a stop value has flags 4, so the sign text accounts for the other 8.
    // Elements with other names add nothing, and a station without content has 0.
    EXPECT_EQ(it->flags, 12);
    EXPECT_EQ(it->stopValue, 300);
    EXPECT_EQ(it->scrollSign, "Depot");
    ++it;
    EXPECT_EQ(it->flags, 4);
    EXPECT_EQ(it->stopValue, 70000 & 0xFFFF);
    EXPECT_EQ((++it)->flags, 0);
}

TEST_F(TimetableTest, AddingRefusesEmptyAndTakenCodes) {
    Timetable* first = outAndBack();
    ASSERT_NE(first, nullptr);
    // The calls are noted before the refused attempts, because a timetable that was entered at the
    // platforms first and refused afterwards would leave its calls behind.
    const std::vector<uint32_t> n1 = callTimes("N1"), s1 = callTimes("S1");
    EXPECT_EQ(outAndBack(), nullptr);
    EXPECT_EQ(outAndBack(""), nullptr);
    EXPECT_EQ(control->timetables.size(), 1u);
    EXPECT_EQ(control->timetables["T1"], first);
    EXPECT_EQ(callTimes("N1"), n1); // nothing of the refused ones left behind
    EXPECT_EQ(callTimes("S1"), s1);
    EXPECT_EQ(control->addTimetable(nullptr, false), nullptr);
}

TEST_F(TimetableTest, CallsAreEnteredAtThePlatforms) {
    Timetable* t = outAndBack();
    // R1: departure N1 08:00, stop S1 08:09 (the arrival is not entered);
    // R2: departure S1 08:15 (the arrival at N1 is not entered).
    EXPECT_EQ(callTimes("N1"), (std::vector<uint32_t>{h8}));
    EXPECT_EQ(callTimes("S1"), (std::vector<uint32_t>{h8 + 540, h8 + 900}));
    const ExpectedArrival* a = platform("N1")->expected.front();
    EXPECT_EQ(a->entry, t->entries[0]);
    EXPECT_EQ(a->stops, 1);
    // R1 contributes its departure from N1 and its stop at S1, R2 only its departure from S1. Each
    // entry lists its own calls, which is what lets them be taken off again when the run ends.
    EXPECT_EQ(t->entries[0]->arrivals.size(), 2u);
    EXPECT_EQ(t->entries[1]->arrivals.size(), 1u);

    // A second timetable's calls are sorted in; calls already past are not
    // entered, a pass is a non-stopping call.
    applyOverlay(*control, "<r><route code=\"R3\" totaltime=\"60\"><times><pass platform=\"S1\" time=\"0\"/>"
                           "<stop platform=\"N1\" time=\"30\"/></times></route></r>");
    // The clock now stands at 08:05:00. The first T2 run passes S1 at 08:04:50, which is over and
    // not entered, but its stop at N1 at h8 + 320 is. T1's call at h8 stays listed, since the
    // clock only matters when calls are entered.
    control->clock = h8 + 300;
    addTimetable(*control, "<train code=\"T2\"><duty number=\"200411\" route=\"R3\" time=\"08:04:50\"/>"
                           "<duty number=\"200412\" route=\"R3\" time=\"08:12:00\"/></train>");
    EXPECT_EQ(callTimes("S1"), (std::vector<uint32_t>{h8 + 540, h8 + 720, h8 + 900}));
    EXPECT_EQ(callTimes("N1"), (std::vector<uint32_t>{h8, h8 + 320, h8 + 750}));
    EXPECT_EQ(platform("S1")->expected.front()->stops, 1);
    EXPECT_EQ((*++platform("S1")->expected.begin())->stops, 0);
}

TEST_F(TimetableTest, DelaysFromDepartures) {
    // Two runs; the first ends 120 s before the second starts.
    Timetable t(control.get(), "T");
    t.entries.push_back(new TimetableEntry(&t, 0, "a", "100411", nullptr, h8, h8 + 120));
    t.entries.push_back(new TimetableEntry(&t, 1, "b", "100412", nullptr, h8 + 120, 0xFFFFFFFFu));
    // Marks the calls as already entered. Otherwise the first departure would try to enter them,
    // as it does after a withdrawal.
    t.prepared = 1;
    TimetableEntry* a = t.entries[0];
    TimetableEntry* b = t.entries[1];
    const struct {
        uint32_t departure; // seconds after the planned time
        uint32_t planned;
        // Lateness is rounded down to steps of 15 s, so 47 becomes 45 and 200 becomes 195. The
        // next run inherits what the layover of 120 s does not absorb: 195 - 120 = 75, and nothing
        // for 45.
        uint32_t delay, nextDelay;
        uint8_t nextMarked;
    } cases[] = {
        {47, h8, 45, 0, 0},   // within the layover
        {10, h8, 0, 0, 0},    // on time
        {0, 0, 0, 0, 0},      // no planned time: on time
        {300, h8, 300, 180, 1},
        {200, h8, 195, 75, 1},
        {30, h8, 30, 0, 0},   // the next run gets its time back
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.departure);
        // Set before each case so that the departure has to clear it, also when the train leaves
        // with a delay.
        a->late = 1;
        control->clock = h8 + c.departure;
        a->trainDeparted(nullptr, c.planned);
        EXPECT_EQ(a->delay, c.delay);
        EXPECT_EQ(a->late, 0);
        EXPECT_EQ(b->delay, c.nextDelay);
        EXPECT_EQ(a->nextMarked, c.nextMarked);
    }

    // A late next run is cleared by its own on-time departure.
    control->clock = h8 + 300;
    a->trainDeparted(nullptr, h8);
    b->late = 1;
    control->clock = h8 + 125;
    // Five seconds after the planned time rounds down to no delay. This replaces the 180 s that
    // the first run had just handed on.
    b->trainDeparted(nullptr, h8 + 120);
    EXPECT_EQ(b->late, 0);
    EXPECT_EQ(b->delay, 0u);
}

TEST_F(TimetableTest, LateRunReordersTheBoard) {
    Timetable* t = outAndBack();
    addTimetable(*control, "<train code=\"T2\"><duty number=\"200411\" route=\"R2\" time=\"08:10:00\"/></train>");
    // S1: T1's stop 08:09, T2's departure 08:10, T1's departure 08:15.
    control->clock = h8 + 200;
    // 200 s late counts as 195, which moves T1's stop from h8 + 540 to h8 + 735, behind T2's
    // departure at h8 + 600. The list must be sorted again at once, not at the next arrival.
    t->entries[0]->trainDeparted(nullptr, h8);
    EXPECT_EQ(t->entries[0]->delay, 195u);
    const ExpectedArrival* first = platform("S1")->expected.front();
    EXPECT_EQ(first->entry->timetable->code, "T2");
    EXPECT_EQ(t->entries[1]->delay, 0u); // the layover takes it up
}

TEST_F(TimetableTest, DepartureAfterWithdrawalEntersTheCallsAgain) {
    Timetable* t = outAndBack();
    // Two null arguments withdraw the calls of the whole timetable, and it then counts as not
    // prepared.
    t->withdrawArrivals(nullptr, nullptr);
    EXPECT_EQ(t->prepared, 0);
    EXPECT_TRUE(platform("N1")->expected.empty());
    EXPECT_TRUE(platform("S1")->expected.empty());

    // Leaving North late: the calls after North come back, none held back by
    // the clock, and the planned time at North gives the delay.
    control->clock = h8 + 620;
    // No planned time is passed, so it is looked up from the run's call at North, which is h8. The
    // 620 s since then round down to 615. The stop at S1 at h8 + 540 is entered although the clock
    // is past it.
    t->entries[0]->trainDeparted(platform("N1")->station, 0);
    EXPECT_EQ(t->prepared, 1);
    EXPECT_TRUE(platform("N1")->expected.empty());
    EXPECT_EQ(callTimes("S1"), (std::vector<uint32_t>{h8 + 540, h8 + 900}));
    EXPECT_EQ(t->entries[0]->delay, 615u);

    // Without a station the clock holds back the calls already past.
    t->withdrawArrivals(nullptr, nullptr);
    // The run still carries its delay of 615 s, and calls are held back by their delayed time. The
    // stop at S1 counts as h8 + 1155 and is entered, while the departure from N1 counts as h8 +
    // 615, just before the clock at h8 + 620.
    t->entries[0]->trainDeparted(nullptr, 0);
    EXPECT_EQ(callTimes("S1"), (std::vector<uint32_t>{h8 + 540, h8 + 900}));
    EXPECT_TRUE(platform("N1")->expected.empty());
    t->withdrawArrivals(nullptr, nullptr);
    // Without the delay the stop at h8 + 540 lies before the clock as well, so only the next run's
    // departure at h8 + 900 is entered.
    t->entries[0]->delay = 0;
    t->entries[0]->trainDeparted(nullptr, 0);
    EXPECT_EQ(callTimes("S1"), (std::vector<uint32_t>{h8 + 900}));
}

TEST_F(TimetableTest, EndOfARunHandsTheTrainToTheNextRun) {
    Timetable* t = outAndBack();
    TrainRecord* r = trainIn("A", "100411");
    // Binding links both ways, entry to train and train to entry; the end of the run has to undo
    // both.
    r->bind(t->entries[0]);
    control->clock = h8 + 30;
    runAxles(block("A"), block("B"), 2);
    EXPECT_EQ(r->entry, t->entries[0]); // B is no end block
    EXPECT_EQ(t->currentIndex, 0u);
    // C is an end block of R1, so entering it closes the run. The record itself is kept and takes
    // the code of the second run.
    runAxles(block("B"), block("C"), 2);
    EXPECT_EQ(t->currentIndex, 1u);
    EXPECT_EQ(r->code, "100412");
    EXPECT_EQ(r->entry, t->entries[1]);
    EXPECT_EQ(t->entries[1]->train, r);
    EXPECT_EQ(t->entries[0]->train, nullptr);
    // The train may leave no earlier than 90 s after it arrived, whatever the next run's planned
    // time is.
    EXPECT_EQ(r->earliestDeparture, h8 + 30 + 90);
    // R1's stop at S1 stays at the platform but leaves the run; the train
    // arrived quietly for its next departure there.
    EXPECT_TRUE(t->entries[0]->arrivals.empty());
    ASSERT_EQ(platform("S1")->present.size(), 1u);
    EXPECT_EQ(platform("S1")->present.front()->entry, t->entries[1]);
    // Because the arrival was quiet the platform does not hold departures, although the next one
    // is planned for 08:15:00.
    EXPECT_EQ(platform("S1")->released, 1);

    // The last run over: the train arrives at its platform as a plain train.
    runAxles(block("C"), block("B"), 2);
    runAxles(block("B"), block("A"), 2);
    // The index now equals the number of entries, which means that no run is left.
    EXPECT_EQ(t->currentIndex, 2u);
    EXPECT_EQ(r->entry, nullptr);
    EXPECT_EQ(t->entries[1]->train, nullptr);
    EXPECT_EQ(platform("N1")->unmatchedTrains, std::list<TrainRecord*>{r});
}

TEST_F(TimetableTest, RunAheadOfTheCurrentOnePassesOverTheRunsBefore) {
    // The train of the first run never came; the second run's train ran.
    Timetable* t = outAndBack();
    TrainRecord* r = trainIn("C", "100412");
    // The train is bound to the second run while the timetable still counts the first as current.
    r->bind(t->entries[1]);
    control->clock = h8 + 900;
    runAxles(block("C"), block("B"), 2);
    runAxles(block("B"), block("A"), 2);
    EXPECT_EQ(t->currentIndex, 2u) << "the run after the one that ended";
    // The first run is never driven, so its calls would stay on the boards for good if the end of
    // a later run did not remove them.
    EXPECT_TRUE(t->entries[0]->arrivals.empty()) << "the run passed over leaves the boards";
    EXPECT_TRUE(callTimes("N1").empty());
    EXPECT_TRUE(callTimes("S1").empty());
}

TEST_F(TimetableTest, ArrivalAtTheEndBlockPlatform) {
    const struct {
        const char* what;
        const char* from;
        // The axles in the end block, with the entering one already counted. Only the first axle
        // brings the train to the platform; with two the arrival would be announced twice.
        uint16_t axles;
        bool quiet;
        size_t present;
    } cases[] = {
        {"first axle from another platform", "A", 1, false, 1},
        {"from a block without platform", "B", 1, false, 1},
        {"two axles already in", "A", 2, false, 0},
        {"quiet", "A", 1, true, 0},
        {"from the same platform", "C", 1, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        Timetable* t = outAndBack();
        control->clock = h8;
        // The record is placed in C and the axle count set by hand, so that the end of the run can
        // be called directly with each origin block and quiet flag.
        TrainRecord* r = new TrainRecord(control.get(), block("C"), "100411", 0, "");
        r->bind(t->entries[0]);
        block("C")->axleCount = c.axles;
        t->entries[0]->trainEnteredBlock(block("C"), block(c.from), c.quiet);
        EXPECT_EQ(r->entry, t->entries[1]);
        // The run is handed on in all cases, but the train is listed as present only for a first
        // axle that is not quiet and does not come from the same platform.
        EXPECT_EQ(platform("S1")->present.size(), c.present);
    }
}

TEST_F(TimetableTest, RunEndingInASplit) {
    const struct {
        const char* splitBlocks;
        // The codes expected in C from front to back. The split leaves two records there with the
        // new codes. When C is not among the split blocks the train stays whole and keeps its
        // code.
        std::vector<std::string> codes;
    } cases[] = {
        {"B,C", {"300411", "400411"}},
        {"B", {"100411"}}, // not a split block: no split and no next run either
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.splitBlocks);
        SetUp();
        Timetable* t = addTimetable(*control, std::string("<train code=\"T\"><duty number=\"100411\" route=\"R1\" "
                                                          "time=\"08:00:00\"><split blocks=\"") +
                                                  c.splitBlocks +
                                                  "\" newcode1=\"300411\" newcode2=\"400411\"/></duty>"
                                                  "<duty number=\"100412\" route=\"R2\" time=\"08:15:00\"/></train>");
        // Another train of the same service stands ahead in D.
        TrainRecord* other = trainIn("D", "100499");
        // This train is the one bound to the run. The one in D shares the first four digits of its
        // code but must not be renamed by the split.
        TrainRecord* r = trainIn("B", "100411");
        r->bind(t->entries[0]);
        runAxles(block("B"), block("C"), 2);
        std::vector<std::string> codes;
        for (TrainRecord* x : block("C")->trains) codes.push_back(x->code.c_str());
        EXPECT_EQ(codes, c.codes);
        EXPECT_EQ(other->code, "100499");
        // The timetable moves on in both cases, yet the second run gets no train and the arriving
        // one is left unbound.
        EXPECT_EQ(t->currentIndex, 1u);
        EXPECT_EQ(t->entries[0]->train, nullptr);
        EXPECT_EQ(t->entries[1]->train, nullptr);
        EXPECT_EQ(r->entry, nullptr);
    }
}

} // namespace
