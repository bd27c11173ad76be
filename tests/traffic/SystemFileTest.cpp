// Reading and writing the system file.
#include <gtest/gtest.h>
#include "TrafficFixtures.h"
#include "traffic/Crossing.h"
#include "traffic/Junction.h"
#include "traffic/JunctionGroup.h"
#include "traffic/Platform.h"
#include "traffic/SchematicLine.h"
#include "traffic/Signal.h"
#include "traffic/SignalState.h"

using namespace TrafficControl;

namespace {

// Two line blocks either side of an interlocking block with a junction
// whose branch leads to a siding, a signal, a crossing and a line.
W richLayout(uint32_t version) {
    W w = plainLine({"A", "J", "B"});
    w.version = version;
    // Counters run from 10 to 14. The version test finds 10 in the block counter, 13 in the
    // junction group counter and 14 in the crossing counter, so values swapped on reading would
    // show.
    for (int i = 0; i < 5; ++i) w.counters[i] = (uint32_t)(10 + i);
    w.groups.push_back({"G", makePoint(3, 4)});
    W::Block& j = w.find("J");
    j.group = "G";
    putJunction(j, 0, "W1", 1, {1, "D"});
    W::Block d = W::block("D", 1, 2);
    // A link of kind 3 names a junction, while kinds 1 and 2 lead to a block. D's start thus
    // points back at W1, whose branch leads to D, and the two ends must agree.
    d.start = {3, "W1"};
    w.add(d);
    W::State st = state("go", 3, 1, 0, 0x10);
    st.segments.push_back({40.0f, 1.0f, 2.0f, 1});
    st.platform = "1";
    putForward(w.find("A"), 1, signal("S1", 1, {st, state("stop", 0)}));
    W::Block& b = w.find("B");
    b.linked = "A";
    b.station = "North";
    b.platform = "1";
    b.crossingFlag = 1;
    // "Nowhere" names no block of this layout. The round trip below still expects two names in the
    // second list, so a name that cannot be resolved must be kept and written out again.
    b.crossing = {"X1", 10.0f, {"A"}, {"Nowhere", "D"}};
    w.lines.push_back({2, {makePoint(0, 0), makePoint(5, -3)}});
    return w;
}

// One layout is written at several version numbers and read back, so each column tells from which
// version a field is taken: segments and flags by version 3, crossings from 4, linked blocks from
// 5. Version 9 shows that a higher number reads like 5.
TEST(SystemFileTest, EachVersionReadsItsOwnFields) {
    const struct {
        uint32_t version;
        bool segments, flags, crossing, linked;
    } cases[] = {
        {1, false, false, false, false}, {3, true, true, false, false}, {4, true, true, true, false},
        {5, true, true, true, true}, {9, true, true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        int result = -1;
        std::unique_ptr<Control> control = loadSystem(richLayout(c.version), &result);
        EXPECT_EQ(result, 0);
        EXPECT_EQ(control->blockCounter, 10u);
        EXPECT_EQ(control->junctionGroupCounter, 13u);
        // Before version 4 the fifth counter stays 0, although the layout sets it to 14.
        EXPECT_EQ(control->crossingCounter, c.crossing ? 14u : 0u);
        Signal* s = control->findSignal("S1");
        ASSERT_NE(s, nullptr);
        ASSERT_EQ(s->states.size(), 2u);
        EXPECT_EQ(s->states[0]->segments.size(), c.segments ? 1u : 0u);
        // The layout gives the state 0x10. At version 1 it comes out as 0x12 instead, so that
        // value does not come from the layout.
        EXPECT_EQ(s->states[0]->flags, c.flags ? 0x10 : 0x12);
        EXPECT_EQ(s->lookAheadCount, 1);
        Block* b = control->findBlock("B");
        EXPECT_EQ(b->crossing != nullptr, c.crossing);
        EXPECT_EQ(control->findCrossing("X1") != nullptr, c.crossing);
        EXPECT_EQ(b->linkedBlock, c.linked ? control->findBlock("A") : nullptr);
        ASSERT_NE(b->platform, nullptr);
        EXPECT_EQ(control->findPlatform("1"), b->platform);
        EXPECT_EQ(s->states[0]->platform, b->platform);
        EXPECT_EQ(control->findBlock("J")->group, control->findJunctionGroup("G"));
        EXPECT_EQ(control->findJunction("W1")->branch1.block, control->findBlock("D"));
        ASSERT_EQ(control->schematicLines.size(), 1u);
        EXPECT_EQ(control->schematicLines[0]->points[1], makePoint(5, -3));
    }
}

TEST(SystemFileTest, OddHeadersAndFlagsAreReadAllTheSame) {
    W w = richLayout(5);
    w.magic = std::string("XYZW");
    w.find("B").crossingFlag = 2; // no crossing record follows
    // A group name that matches nothing leaves the block without a group; the load still reports
    // 0.
    w.find("A").group = "NoSuchGroup";
    int result = -1;
    std::unique_ptr<Control> control = loadSystem(w, &result);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(control->findBlock("B")->crossing, nullptr);
    EXPECT_EQ(control->findBlock("A")->group, nullptr);
    EXPECT_EQ(control->findBlock("A")->startPoint, makePoint(0, 0));
    EXPECT_EQ(control->findBlock("A")->endPoint, makePoint(2, 0));
}

// The first model is built from input with duplicate names, so its saved form is compared with
// what a second load and save produce. The saved text must be a fixed point: loading and saving it
// again changes no byte.
TEST(SystemFileTest, WritingAndReadingBackKeepsTheModel) {
    W w = richLayout(5);
    W::Block shadow = W::block("A", 3); // read first, shadowed by the later "A"
    w.blocks.insert(w.blocks.begin(), shadow);
    W::Block y = W::block("Y", 1); // its junction takes the name of J's
    putJunction(y, 0, "W1", -1, {1, "A"});
    w.add(y);
    std::unique_ptr<Control> first = loadSystem(w);
    // The shadowing "A" has two elements and the one read first has three, so the count tells
    // which of them the look-up returns.
    EXPECT_EQ(first->findBlock("A")->elements.size(), 2u);
    const std::string saved = saveSystem(*first);
    std::unique_ptr<Control> second = loadSystem(saved);
    EXPECT_EQ(saveSystem(*second), saved);
    // A, J, B, D and Y make five; the shadowed "A" was not written out, which is also why the
    // second model has no shadowed blocks.
    EXPECT_EQ(second->blocks.size(), 5u);
    // W1 now belongs to Y. J's element lost its junction when the name was taken, and the
    // direction -1 on the next line is the one given in Y.
    EXPECT_EQ(second->findBlock("J")->elements[0]->junction, nullptr);
    EXPECT_EQ(second->findJunction("W1")->direction, -1);
    EXPECT_TRUE(second->shadowedBlocks.empty());
    EXPECT_EQ(second->findBlock("B")->crossing->approachNamesDown.size(), 2u);
    EXPECT_EQ(second->findSignal("S1")->states[0]->segments[0].speed, 40.0f);
    // The length of 8 is passed explicitly because the text holds zero bytes; without it the
    // string would end after "TCD". The last four bytes are the version 5 with its lowest byte
    // first.
    EXPECT_EQ(saved.substr(0, 8), std::string("TCD\0\5\0\0\0", 8));
}

// Each proper prefix of the file is loaded, from no bytes up to all but the last. Every one must
// report 1 and still leave a model that can be used.
TEST(SystemFileTest, FileCutShortAnywhereLoadsWhatItHolds) {
    const std::string whole = richLayout(5).bytes();
    for (size_t size = 0; size < whole.size(); ++size) {
        SCOPED_TRACE(size);
        int result = -1;
        std::unique_ptr<Control> control = loadSystem(whole.substr(0, size), &result);
        EXPECT_EQ(result, 1);
        // What was read is linked: every link points at a live block or none.
        for (auto& entry : control->blocks)
            for (const BlockLink* l : {&entry.second->startLink, &entry.second->endLink})
                if (l->kind == 1 || l->kind == 2) { EXPECT_NE(l->block, nullptr); }
        // A step of no time runs the system over the half-read model, which must cope with
        // whatever was left out.
        control->update(0.0f);
    }
}

TEST(SystemFileTest, JunctionWithoutBranchTargetIsRemovedWithItsPartner) {
    W w = plainLine({"A", "J", "B"}, 3);
    W::Block& j = w.find("J");
    // W1 branches to a block that does not exist and names W2 as its partner. W2's own branch to B
    // is sound, yet it has to go as well, since a pair is removed together.
    putJunction(j, 0, "W1", 1, {1, "Missing"}, {3, "W2"});
    putJunction(j, 2, "W2", -1, {1, "B"});
    w.find("A").end = {3, "W1"}; // a link into the junction that goes
    W::State needsW1 = state("w1", 1);
    needsW1.junction = "W1";
    putForward(w.find("A"), 0, signal("S", 1, {needsW1}));
    std::unique_ptr<Control> control = loadSystem(w);
    Block* jb = control->findBlock("J");
    EXPECT_EQ(jb->elements[0]->junction, nullptr);
    EXPECT_EQ(jb->elements[2]->junction, nullptr);
    EXPECT_EQ(control->findJunction("W1"), nullptr);
    EXPECT_EQ(control->findJunction("W2"), nullptr);
    EXPECT_EQ(control->findBlock("A")->endLink.kind, 0);
    // The signal state that asked for W1 must drop its pointer too, or it would refer to a
    // destroyed junction.
    EXPECT_EQ(control->findSignal("S")->states[0]->junction, nullptr);
    // Linking again changes nothing more.
    for (auto& entry : control->blocks) entry.second->link(control.get());
    EXPECT_EQ(control->junctions.size(), 0u);
    // Only the junction is taken out; the element stays in the block and keeps its position.
    EXPECT_EQ(jb->elements[2]->index, 2u);
}

TEST(SystemFileTest, DestroyingABlockDestroysTheJunctionItsLinkLeadsTo) {
    W w = plainLine({"A", "J"}, 2);
    putJunction(w.find("J"), 1, "W1", 1, {1, "D"});
    W::Block d = W::block("D", 1);
    d.start = {3, "W1"};
    w.add(d);
    std::unique_ptr<Control> control = loadSystem(w);
    Block* j = control->findBlock("J");
    ASSERT_NE(j->elements[1]->junction, nullptr);
    // D's start link leads to W1, so deleting D takes the junction along. Both the element in J
    // that holds it and the look-up by name must forget it.
    delete control->findBlock("D");
    EXPECT_EQ(j->elements[1]->junction, nullptr);
    EXPECT_EQ(control->findJunction("W1"), nullptr);
}

} // namespace
