// The train describer: codes, renumbering, splitting, joining and the
// permission to pass a signal towards a partner.
#include <gtest/gtest.h>
#include "TrafficFixtures.h"
#include "traffic/ExpectedArrival.h"
#include "traffic/Platform.h"
#include "traffic/Timetable.h"
#include "traffic/TimetableEntry.h"
#include "traffic/TrainRecord.h"

using namespace TrafficControl;

namespace {

// Puts trains with known codes on a three-block line and checks how their records are named, bound
// to timetable runs, split, joined and let past signals. The train helper brings axles in from
// outside and names the resulting record, and the timetable helper registers runs that renumbering
// and splitting can find. A binding has two ends, the record's entry and the entry's train, which
// have to change together. Loading again replaces the control, so block, train and timetable
// pointers must be fetched anew afterwards.
struct DescriberTest : ::testing::Test {
    std::unique_ptr<Control> control;
    void SetUp() override { load(plainLine({"A", "B", "C"})); }
    void load(const W& w) {
        control = loadSystem(w);
        // Gives the destination codes 6 and 9 the ids 60 and 90, which the constructor test
        // expects back.
        applyOverlay(*control, "<d><destinationcode code=\"6\" id=\"60\"/><destinationcode code=\"9\" id=\"90\"/></d>");
    }
    Block* block(const char* name) { return control->findBlock(name); }
    // Returns the record at the back of the block's list, so the block must hold one by then. A
    // null code leaves the record the code it got on entering.
    TrainRecord* train(const char* name, const char* code, int axles = 2) {
        runAxles(nullptr, block(name), axles);
        TrainRecord* t = block(name)->trains.back();
        if (code) t->setCode(code);
        return t;
    }
    // A timetable of runs starting a minute apart from the clock on.
    Timetable* timetable(const char* code, std::vector<const char*> trainCodes, uint32_t start) {
        Timetable* t = new Timetable(control.get(), code);
        // Each run is also given the start of the next: from 1000, three runs get 1000 and 1060,
        // 1060 and 1120, then 1120 and 0xFFFFFFFF, as the last has no successor.
        for (size_t i = 0; i < trainCodes.size(); ++i)
            t->entries.push_back(new TimetableEntry(t, (uint32_t)i, "duty", trainCodes[i], nullptr, start + 60 * (uint32_t)i,
                                                    i + 1 < trainCodes.size() ? start + 60 * (uint32_t)(i + 1) : 0xFFFFFFFFu));
        // Registered under its code, so that renumberTrain can find it by name or search its runs.
        control->timetables[code] = t;
        return t;
    }
};

// In 123456 the fourth digit gives the length 4 and the last the destination 6, which overrides
// the 9 passed in. A code that starts with 0, or has four or eight digits, gives neither: the
// length is 0 and the passed destination stands.
TEST_F(DescriberTest, ConstructorReadsTheCode) {
    const struct {
        const char* code;
        const char* destination;
        uint16_t length;
        const char* destinationCode;
        int32_t destinationId;
    } cases[] = {
        {"123456", "9", 4, "6", 60}, {"045612", "9", 0, "9", 90}, {"1234", "", 0, "", -1}, {"12345678", "6", 0, "6", 60},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        TrainRecord* r = new TrainRecord(control.get(), nullptr, c.code, 0, c.destination);
        EXPECT_EQ(r->code, c.code);
        EXPECT_EQ(r->length, c.length);
        EXPECT_EQ(r->destinationCode, c.destinationCode);
        EXPECT_EQ(r->destinationId, c.destinationId);
        EXPECT_EQ(r->generatedCode, 0);
        // The constructor enters the record in the control's list itself. Tests that make a record
        // on the stack therefore have to take it out again.
        EXPECT_EQ(control->trainRecords.back(), r);
    }
}

TEST_F(DescriberTest, GeneratedCodesShareOneCounter) {
    // A second control, to show that the counter belongs to the class and not to a control.
    Control other;
    const uint16_t before = TrainRecord::serial;
    TrainRecord* a = new TrainRecord(control.get(), nullptr, "", 0, "9");
    TrainRecord* b = new TrainRecord(&other, nullptr, "", 0, "");
    // If the counter stood at 41, the two codes would be F10042 and F10043.
    EXPECT_EQ(a->code, String::format("F1%.4d", before + 1));
    EXPECT_EQ(b->code, String::format("F1%.4d", before + 2));
    EXPECT_EQ(a->generatedCode, 1);
    // With a generated code the passed destination 9 is not taken over.
    EXPECT_EQ(a->destinationCode, "");
    EXPECT_EQ(a->destinationId, -1);
    TrainRecord::serial = 9999;
    // The counter goes on to 10000, and four digits are a minimum width, so the code becomes
    // F110000 with seven characters.
    EXPECT_EQ(TrainRecord(&other, nullptr, "", 0, "").code.length, 7u);
    other.trainRecords.pop_back(); // that one lived on the stack
    // The counter outlives this test, so it is put back to where the first two records left it.
    TrainRecord::serial = (uint16_t)(before + 2);
}

// Six-digit codes match when their first three digits agree. Fitting a run is stricter: just the
// fourth character may differ, so 123X56 fits 123456 but 123999 does not. Generated and four-digit
// codes must be equal throughout.
TEST_F(DescriberTest, CodesMatchByServiceNumber) {
    const struct {
        const char* code;
        const char* other;
        bool matches, fitsEntry;
    } cases[] = {
        {"123456", "123999", true, false}, {"123456", "123X56", true, true}, {"123456", "123455", true, false},
        {"123456", "12", false, false},    {"F10001", "F10002", false, false}, {"F10001", "F10001", true, true},
        {"1234", "1234", true, true},      {"1234", "1235", false, false},    {"123456", "f23456", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.code) + " " + c.other);
        TrainRecord r(control.get(), nullptr, c.code, 0, "");
        EXPECT_EQ(r.matchesCode(c.other), c.matches);
        EXPECT_EQ(r.matchesEntry(c.other), c.fitsEntry);
        // The list holds the address of r, which ends with this pass of the loop, so it is emptied
        // first.
        control->trainRecords.clear();
    }
}

// Without a run, a new code of the same service is taken, and # keeps the old character: 123#99 on
// 123456 gives 123499. Another service passes on just its fourth digit as the length, so 555099
// sets 0 and leaves the code. With a run the new code is always taken in these rows, and the
// result tells whether the run still fits: 123756 does, while 124756 changes the service and
// 123757 the destination.
TEST_F(DescriberTest, SetCodeKeepsLengthOrBinding) {
    const struct {
        const char* before;
        bool withEntry;
        const char* newCode;
        bool keep;
        const char* after;
        uint16_t length;
        const char* destination;
    } cases[] = {
        {"123456", false, "123#99", true, "123499", 4, "9"},
        {"123456", false, "555099", true, "123456", 0, "6"},
        {"123456", false, "1234", true, "123456", 4, "6"},
        {"123456", false, "099199", true, "123456", 4, "6"},
        {"123456", true, "123756", true, "123756", 7, "6"},
        {"123456", true, "124756", false, "124756", 7, "6"},
        {"123456", true, "123757", false, "123757", 7, "7"},
        {"1234", true, "555199", true, "555199", 1, "9"},
    };
    // One blank entry serves all rows, as the record merely has to point at some run.
    TimetableEntry entry;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.before) + " " + c.newCode);
        TrainRecord r(control.get(), nullptr, c.before, 0, "");
        if (c.withEntry) r.entry = &entry;
        EXPECT_EQ(r.setCode(c.newCode), c.keep);
        EXPECT_EQ(r.code, c.after);
        EXPECT_EQ(r.length, c.length);
        EXPECT_EQ(r.destinationCode, c.destination);
        control->trainRecords.clear();
    }
    TrainRecord r(control.get(), nullptr, "123456", 0, "");
    // An empty code makes the record generate one and reports that a binding would not hold, while
    // the length stays 4.
    EXPECT_FALSE(r.setCode(""));
    EXPECT_EQ(r.generatedCode, 1);
    EXPECT_EQ(r.length, 4);
    control->trainRecords.clear();
}

TEST_F(DescriberTest, RenumberingRefusesOrReplacesATakenCode) {
    TrainRecord* a = train("A", "100411");
    TrainRecord* c = train("C", "200411");
    // The result is 1 when no train has the old code, 2 when the new one is taken and may not be
    // replaced, and 0 when done.
    EXPECT_EQ(control->renumberTrain("300411", "400411", true, "", nullptr), 1);
    // 200999 counts as taken because 200411 has the same service number, 200.
    EXPECT_EQ(control->renumberTrain("100411", "200999", false, "", nullptr), 2);
    EXPECT_EQ(a->code, "100411");
    EXPECT_EQ(c->code, "200411");

    Timetable* t = timetable("T", {"200411"}, control->clock);
    // Bound before the replacement, so that there is a run to hand over.
    c->bind(t->entries[0]);
    EXPECT_EQ(control->renumberTrain("100411", "200999", true, "", nullptr), 0);
    EXPECT_EQ(a->code, "200999");
    EXPECT_EQ(control->trainRecords.size(), 1u);
    EXPECT_TRUE(block("C")->trains.empty());
    EXPECT_EQ(a->entry, t->entries[0]); // the replaced record's run passes on
    EXPECT_EQ(t->entries[0]->train, a);
}

TEST_F(DescriberTest, RenumberingBindsATimetable) {
    const uint32_t now = control->clock;
    Timetable* named = timetable("N", {"500411", "500412"}, now);
    Timetable* empty = timetable("E", {}, now);
    Timetable* later = timetable("L", {"700411", "800411", "700411"}, now);
    (void)empty;
    TrainRecord* a = train("A", "100411");
    EXPECT_EQ(control->renumberTrain("100411", "100412", true, "N", nullptr), 0);
    // A timetable given by name binds its first run even though 100412 fits neither of its codes.
    EXPECT_EQ(a->entry, named->entries[0]);
    EXPECT_EQ(control->renumberTrain("100412", "100412", true, "E", nullptr), 0);
    EXPECT_EQ(a->entry, named->entries[0]); // a timetable without runs binds nothing

    // Without a timetable: the first run ahead that the new code fits.
    TrainRecord* b = train("B", "300411");
    EXPECT_EQ(control->renumberTrain("300411", "800411", true, "", nullptr), 0);
    EXPECT_EQ(b->entry, later->entries[1]);
    // A code that no longer fits its run lets it go.
    EXPECT_EQ(control->renumberTrain("800411", "900411", true, "", nullptr), 0);
    EXPECT_EQ(b->entry, nullptr);
    // The run must forget the train as well, or it would still look taken.
    EXPECT_EQ(later->entries[1]->train, nullptr);
}

// A train numbered after the runs it fits within five minutes are over (a
// unit out of the depot late) takes the next run it fits, however far off:
// without it nothing would ever bind it, and it would run or stand without
// a duty for the rest of the service.
TEST_F(DescriberTest, ALateTrainTakesTheNextRunItFits) {
    const uint32_t now = control->clock;
    // Its own run a minute ago (over), then six runs to elsewhere, then its next.
    Timetable* own = timetable("S", {"610419", "610418", "610418", "610418", "610418", "610418", "610418", "610419"},
                               now - 60);
    TrainRecord* late = train("A", "300411");
    EXPECT_EQ(control->renumberTrain("300411", "610419", true, "", nullptr), 0);
    // Entry 7 starts at now - 60 + 7 * 60, which is now + 360 and so beyond the 300 seconds
    // searched first.
    EXPECT_EQ(late->entry, own->entries[7]);
    EXPECT_EQ(own->entries[7]->train, late);

    // A run within five minutes still comes first.
    Timetable* near = timetable("R", {"620418", "620419", "620419"}, now + 120);
    TrainRecord* early = train("B", "300412");
    EXPECT_EQ(control->renumberTrain("300412", "620419", true, "", nullptr), 0);
    // Entries 1 and 2 both fit, at now + 180 and now + 240, and the earlier one wins.
    EXPECT_EQ(early->entry, near->entries[1]);
}

TEST_F(DescriberTest, SplitMakesASecondRecordBehind) {
    const uint32_t now = control->clock;
    Timetable* t1 = timetable("T1", {"300411"}, now);
    Timetable* t2 = timetable("T2", {"400412"}, now);
    TrainRecord* a = train("A", "100411");
    // Holds the service number 300, which the first new code 300411 needs.
    train("C", "300999");
    EXPECT_EQ(control->splitTrain("100411", "300411", "400412", false, "", ""), 2);
    // A refused split must leave the train's code as it was.
    EXPECT_EQ(a->code, "100411");
    EXPECT_EQ(control->splitTrain("100411", "300411", "400412", true, "", ""), 0);
    EXPECT_TRUE(block("C")->trains.empty());
    ASSERT_EQ(block("A")->trains.size(), 2u);
    TrainRecord* second = block("A")->trains.back();
    EXPECT_EQ(a->code, "300411");
    EXPECT_EQ(second->code, "400412");
    EXPECT_EQ(second->block, block("A"));
    // No timetable was named, so each half finds the run that fits its own new code.
    EXPECT_EQ(a->entry, t1->entries[0]);
    EXPECT_EQ(second->entry, t2->entries[0]);
}

TEST_F(DescriberTest, LingeringTrainMarksItsRunLateThenWithdrawsItsCalls) {
    W w = plainLine({"A", "B"});
    w.find("A").station = "North";
    w.find("A").platform = "P1";
    load(w);
    // The runs start an hour ahead, so neither falls due during the 301 ticks below; the lateness
    // comes from the train standing still.
    Timetable* t = timetable("T", {"100411", "100412"}, control->clock + 3600);
    Platform* p = control->findPlatform("P1");
    for (TimetableEntry* e : t->entries) p->addExpectedArrival(e, nullptr, e->time, true);
    TrainRecord* a = train("A", "100411");
    a->bind(t->entries[0]);
    // At one second per tick, 120 seconds are still tolerated and tick 121 marks the run and the
    // one after it.
    for (int i = 0; i < 120; ++i) control->update(1.0f);
    EXPECT_EQ(t->entries[0]->late, 0);
    control->update(1.0f);
    EXPECT_EQ(t->entries[0]->late, 1);
    EXPECT_EQ(t->entries[1]->late, 1);
    EXPECT_EQ(t->entries[0]->nextMarked, 1);
    // Brings the total to 300 ticks, the last moment at which both calls remain; the next tick
    // withdraws them.
    for (int i = 0; i < 179; ++i) control->update(1.0f);
    EXPECT_EQ(p->expected.size(), 2u);
    control->update(1.0f);
    EXPECT_TRUE(p->expected.empty());
    EXPECT_TRUE(t->entries[0]->arrivals.empty());
    EXPECT_EQ(t->prepared, 0);
    EXPECT_EQ(a->entry, t->entries[0]); // the binding stays

    // Leaving the network lets the run go.
    runAxles(block("A"), nullptr, 2);
    EXPECT_EQ(t->entries[0]->train, nullptr);
    EXPECT_TRUE(control->trainRecords.empty());
}

// The partner code 555 matches the standing 555411 by its first three digits, and 666 does not. A
// join leaves one record with the joined code; a split leaves two, and reverse decides which of
// the split codes is in front.
TEST_F(DescriberTest, TrainRunningOntoItsPartnerIsJoinedOrSplit) {
    const struct {
        uint8_t split, reverse;
        const char* partner;
        std::vector<std::string> codes; // B's list afterwards, front first
    } cases[] = {
        {0, 1, "555", {"777411"}},
        {0, 0, "555", {"777411"}},               // the standing record takes the joined code
        {0, 1, "666", {"555411"}},               // no partner: the arriving record goes
        {1, 0, "555", {"300411", "400411"}},
        {1, 1, "555", {"400411", "300411"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << int(c.split) << int(c.reverse) << c.partner);
        SetUp();
        Timetable* t = timetable("T", {"100411"}, control->clock);
        TimetableEntry* e = t->entries[0];
        e->joinSplit = 1;
        e->split = c.split;
        e->reverse = c.reverse;
        e->partnerCode = c.partner;
        e->joinedCode = "777411";
        e->splitCodes[0] = "300411";
        e->splitCodes[1] = "400411";
        train("B", "555411");
        train("A", "100411")->bind(e);
        // B is occupied, so the arriving record moves with the second axle, and that is when the
        // partner is looked for.
        runAxles(block("A"), block("B"), 2);
        std::vector<std::string> codes;
        for (TrainRecord* r : block("B")->trains) codes.push_back(r->code.c_str());
        EXPECT_EQ(codes, c.codes);
        // The control must hold no more records than B lists, so none is left over from the
        // joining.
        EXPECT_EQ(control->trainRecords.size(), c.codes.size());
    }
}

TEST_F(DescriberTest, PermissionToPassLooksForThePartnerAhead) {
    const struct {
        const char* what;
        const char* partnerIn;
        bool joinBlockB, signalInB, trainAhead, againstB, withEntry;
        int result;
    } cases[] = {
        {"partner in the next block", "B", true, false, false, false, true, 1},
        {"partner beyond a free block", "C", false, false, false, false, true, 1},
        {"partner in a block that is not a join block", "B", false, false, false, false, true, 0},
        {"a signal on the way", "C", false, true, false, false, true, 0},
        {"a train ahead in the own block", "C", false, false, true, false, true, 0},
        {"the way runs against", "C", false, false, false, true, true, 0},
        {"no timetable run", "C", false, false, false, false, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        W w = plainLine({"A", "B", "C"});
        if (c.signalInB) putForward(w.find("B"), 0, signal("SB", 1, {}));
        load(w);
        Timetable* t = timetable("T", {"100411"}, control->clock);
        TimetableEntry* e = t->entries[0];
        e->joinSplit = 1;
        e->partnerCode = "555";
        // C is a join block in each row; B becomes one just where the row asks for it, which
        // decides whether a partner standing in B counts.
        e->joinBlocks = {block("C")};
        if (c.joinBlockB) e->joinBlocks.push_back(block("B"));
        train(c.partnerIn, "555411");
        if (c.trainAhead) train("A", "200411");
        TrainRecord* a = train("A", "100411", c.trainAhead ? 0 : 2);
        if (c.trainAhead) block("A")->trains.push_back(a = new TrainRecord(control.get(), block("A"), "100411", 0, ""));
        // The partner's code is kept in the run, so an unbound train has none to look for.
        if (c.withEntry) a->bind(e);
        if (c.againstB) block("B")->direction = -1;
        EXPECT_EQ(control->permissionToPass("100411"), c.result);
    }
    // An unknown train code is answered with 0, the same as a refusal.
    EXPECT_EQ(control->permissionToPass("999999"), 0);
}

} // namespace
