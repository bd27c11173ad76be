// Building a signalling model on the schematic grid, as the signalling
// editor does, and writing it as a system file.
#include <gtest/gtest.h>
#include <cmath>
#include "traffic/Block.h"
#include "traffic/BlockElement.h"
#include "traffic/Control.h"
#include "traffic/Crossing.h"
#include "traffic/GridPoint.h"
#include "traffic/Junction.h"
#include "traffic/JunctionGroup.h"
#include "traffic/SchematicLine.h"
#include "traffic/Signal.h"
#include "traffic/SignalPreset.h"
#include "traffic/SignalState.h"
#include "TrafficFixtures.h"

using namespace TrafficControl;

namespace {

// Draws a block from (x, y), each step being a (dx, dy) from the end reached so far. createBlock
// takes the name by reference and may fill it in, hence the local copy. A generated name therefore
// does not reach the caller except through the block.
Block* drawBlock(Control& c, const char* name, int16_t x, int16_t y, std::initializer_list<std::pair<int16_t, int16_t>> steps) {
    String n(name);
    Block* b = c.createBlock(n, makePoint(x, y));
    for (auto s : steps) b->addElement(s.first, s.second);
    return b;
}

} // namespace

// The create calls take the name as input and output: an empty string is replaced by a generated
// name, a given one is left alone. Blocks, groups, signals, junctions and crossings each count
// from 1 on their own. Main uses no number, so the block after it is #B2 and not #B3.
TEST(SignallingEdit, DefaultNamesCountOnlyWhenTheNameIsEmpty) {
    Control c;
    String a, b, given("Main"), g, s1, s2, s3, j, x;
    Block* first = c.createBlock(a, makePoint(0, 0));
    Block* named = c.createBlock(given, makePoint(5, 0));
    Block* second = c.createBlock(b, makePoint(9, 0));
    EXPECT_EQ(a, String("#B1"));
    EXPECT_EQ(b, String("#B2"));
    EXPECT_EQ(given, String("Main"));
    EXPECT_EQ(c.findBlock("#B1"), first);
    EXPECT_EQ(c.findBlock("Main"), named);
    EXPECT_EQ(c.findBlock("#B2"), second);
    EXPECT_EQ(c.createJunctionGroup(g)->name, String("#G1"));
    EXPECT_EQ(c.findJunctionGroup("#G1")->name, String("#G1"));

    // A side that already has a signal gives none but still uses a number.
    BlockElement* e = first->addElement(2, 0);
    ASSERT_NE(e->createSignal(s1, 1), nullptr);
    // The name is generated before the side is found to be taken. That is why s2 holds #S2
    // although no signal came of it, and the next signal is #S3.
    EXPECT_EQ(e->createSignal(s2, 1), nullptr);
    Signal* back = e->createSignal(s3, -1);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(s1, String("#S1"));
    EXPECT_EQ(s2, String("#S2"));
    EXPECT_EQ(back->name, String("#S3"));
    EXPECT_EQ(c.findSignal("#S3"), back);
    EXPECT_EQ(e->createSignal(s3, 0), nullptr) << "no direction 0";

    Junction* junction = e->createJunction(j, 1, 0, 1, 1);
    ASSERT_NE(junction, nullptr);
    EXPECT_EQ(c.findJunction("#J1"), junction);
    String again;
    EXPECT_EQ(e->createJunction(again, 1, 0, 1, 1), nullptr) << "one junction per element";
    // The refused call must leave the first junction in place, not replace or clear it.
    EXPECT_EQ(e->junction, junction);

    EXPECT_EQ(first->createCrossing(x)->name, String("#C1"));
    String y;
    // A block holds one crossing. The second request returns null and the first stays registered
    // under its name.
    EXPECT_EQ(first->createCrossing(y), nullptr);
    EXPECT_EQ(c.findCrossing("#C1"), first->crossing);
}

TEST(SignallingEdit, ElementsContinueTheBlockFromItsEnd) {
    Control c;
    String name;
    Block* b = c.createBlock(name, makePoint(3, 4));
    // What a new block starts with, before it has any element: a direction of 1 and labels that
    // are not placed yet.
    EXPECT_EQ(b->mode, 10);
    EXPECT_EQ(b->direction, 1);
    EXPECT_EQ(b->trainLabelPoint, unsetPoint);
    // A step of (0, 0) would make an element without length or angle. It is refused, and the
    // block's end stays where it was.
    EXPECT_EQ(b->addElement(0, 0), nullptr);
    EXPECT_TRUE(b->elements.empty());
    EXPECT_EQ(b->endPoint, makePoint(3, 4));

    // The steps add up from (3,4): to (5,4), then (6,3), then (6,0). Each element starts where the
    // one before it ended, and the block's end moves along with the last one while its start
    // stays.
    BlockElement* e0 = b->addElement(2, 0);
    BlockElement* e1 = b->addElement(1, -1);
    BlockElement* e2 = b->addElement(0, -3);
    ASSERT_EQ(b->elements.size(), 3u);
    EXPECT_EQ(e0->index, 0u);
    EXPECT_EQ(e1->index, 1u);
    EXPECT_EQ(e2->index, 2u);
    EXPECT_EQ(e0->startPoint, makePoint(3, 4));
    EXPECT_EQ(e1->startPoint, e0->endPoint);
    EXPECT_EQ(e2->startPoint, e1->endPoint);
    EXPECT_EQ(b->endPoint, makePoint(6, 0));
    EXPECT_EQ(b->startPoint, makePoint(3, 4));
    // atan2(dx, dy): along +x is a quarter turn, along -y a half turn.
    EXPECT_FLOAT_EQ(e0->angle(), (float)(M_PI / 2));
    EXPECT_FLOAT_EQ(e2->angle(), (float)M_PI);
}

// Two blocks meeting at a grid point are joined both ways, whichever is
// drawn second, with the kinds that say at which end each is entered.
TEST(SignallingEdit, AutoConnectJoinsFreeEndsAtTheSamePoint) {
    struct Case {
        const char* what;
        int16_t x2, y2, dx2;      // second block: start and step
        uint8_t firstEnd, firstStart, secondStart, secondEnd;
        bool firstAtEnd, secondAtStart;
    };
    {
        // A: (0,0)->(4,0); B: (4,0)->(8,0). A's end meets B's start.
        for (int order = 0; order < 2; order++) {
            // The join is made while the second block is being drawn, so each order needs a
            // Control of its own.
            Control c;
            Block *a, *b;
            if (order == 0) {
                a = drawBlock(c, "A", 0, 0, {{4, 0}});
                b = drawBlock(c, "B", 4, 0, {{4, 0}});
            } else {
                b = drawBlock(c, "B", 4, 0, {{4, 0}});
                a = drawBlock(c, "A", 0, 0, {{4, 0}});
            }
            // The kind of a link tells what it leads to: 0 nothing, 1 the start of another block,
            // 2 the end of another block. A's end meets B's start, so A holds 1 and B, which looks
            // back at A's end, holds 2.
            EXPECT_EQ(a->endLink.kind, 1) << order;
            EXPECT_EQ(a->endLink.block, b) << order;
            EXPECT_EQ(a->endLink.targetName, String("B")) << order;
            EXPECT_EQ(b->startLink.kind, 2) << order;
            EXPECT_EQ(b->startLink.block, a) << order;
            EXPECT_EQ(a->startLink.kind, 0);
            EXPECT_EQ(b->endLink.kind, 0);
        }
    }
    {
        // Start to start and end to end.
        Control c;
        // Both blocks start at (0,0), so each one's start link leads to a start and both kinds are
        // 1.
        Block* a = drawBlock(c, "A", 0, 0, {{4, 0}});
        Block* b = drawBlock(c, "B", 0, 0, {{0, 4}});
        EXPECT_EQ(a->startLink.kind, 1);
        EXPECT_EQ(b->startLink.kind, 1);
        // From (9,9) the step (-5,-9) leads to (4,0), where A's end is still free. Two ends meet,
        // so both kinds are 2.
        Block* d = drawBlock(c, "D", 9, 9, {{-5, -9}}); // ends at A's end (4,0)
        EXPECT_EQ(d->endLink.kind, 2);
        EXPECT_EQ(a->endLink.kind, 2);
        EXPECT_EQ(a->endLink.block, d);
    }
    {
        // connectEnd, all four pairs, and a bad end value.
        struct End {
            // -1 stands for a block's start and 1 for its end. The kind on each side follows from
            // the other side's end: own -1 with other 1 gives own kind 2 and other kind 1.
            int8_t own, other;
            uint8_t ownKind, otherKind;
        } ends[] = {{-1, -1, 1, 1}, {-1, 1, 2, 1}, {1, -1, 1, 2}, {1, 1, 2, 2}};
        for (const End& e : ends) {
            Control c;
            Block* a = drawBlock(c, "A", 0, 0, {{1, 0}});
            // B lies well away from A, so drawing joins nothing and the links seen below come from
            // connectEnd alone.
            Block* b = drawBlock(c, "B", 10, 10, {{1, 0}});
            a->connectEnd(e.own, b, e.other);
            EXPECT_EQ((e.own < 0 ? a->startLink : a->endLink).kind, e.ownKind) << (int)e.own << (int)e.other;
            EXPECT_EQ((e.other < 0 ? b->startLink : b->endLink).kind, e.otherKind) << (int)e.own << (int)e.other;
        }
        Control c;
        Block* a = drawBlock(c, "A", 0, 0, {{1, 0}});
        Block* b = drawBlock(c, "B", 10, 10, {{1, 0}});
        // 0 names neither end. The kinds are unsigned, so a sum of 0 means that all four links
        // were left untouched.
        a->connectEnd(0, b, 1);
        EXPECT_EQ(a->startLink.kind + a->endLink.kind + b->startLink.kind + b->endLink.kind, 0);
    }
}

TEST(SignallingEdit, JunctionBranchOneMeetsABlockEndOrAnotherJunction) {
    Control c;
    // A runs along y = 0 from (0,0) over (4,0) to (8,0). S starts at (6,2), clear of both of A's
    // ends, so only a junction can bring the two together.
    Block* main = drawBlock(c, "A", 0, 0, {{4, 0}, {4, 0}});
    Block* side = drawBlock(c, "S", 6, 2, {{4, 0}});
    String j;
    // Branch point at the start of element 1 (4,0), junction point (6,2).
    Junction* junction = main->elements[1]->createJunction(j, 1, 0, 2, 2);
    EXPECT_EQ(junction->branchPoint, makePoint(4, 0));
    // The last two arguments of createJunction are a step from the branch point: (4,0) + (2,2) =
    // (6,2), which is where S starts.
    EXPECT_EQ(junction->junctionPoint, makePoint(6, 2));
    EXPECT_EQ(junction->branch1.kind, 1);
    EXPECT_EQ(junction->branch1.block, side);
    // Kind 3 marks a link that leads to a junction. The partner is then found in the link's
    // junction pointer. The junction's own branch has kind 1, since it meets the start of a block.
    EXPECT_EQ(side->startLink.kind, 3);
    EXPECT_EQ(side->startLink.junction, junction);

    // Direction -1 branches from the element's end; two junctions whose
    // junction points meet form a crossover.
    Block* other = drawBlock(c, "B", 0, 4, {{8, 0}});
    String k, l;
    Junction* up = main->elements[0]->createJunction(k, -1, 0, 0, 2); // (4,0) -> (4,2)
    EXPECT_EQ(up->branchPoint, makePoint(4, 0));
    EXPECT_EQ(up->branch1.kind, 0) << "nothing meets (4,2) yet";
    // The step (4,-2) from (0,4) ends at (4,2), the junction point of the other junction. Creating
    // this one also fills in the branch of the earlier one, which had found nothing there.
    Junction* down = other->elements[0]->createJunction(l, 1, 0, 4, -2); // (0,4) -> (4,2)
    EXPECT_EQ(down->branch1.kind, 3);
    EXPECT_EQ(down->branch1.junction, up);
    EXPECT_EQ(up->branch1.kind, 3);
    EXPECT_EQ(up->branch1.junction, down);
}

TEST(SignallingEdit, TranslateWithFollowMovesTheConnectedLayoutOnce) {
    Control c;
    // A ring of four blocks; each element step of 4.
    Block* a = drawBlock(c, "A", 0, 0, {{4, 0}});
    // Each block starts where the one before it ends, and E comes back to A's start at (0,0).
    // Drawing them is enough to link the ring.
    Block* b = drawBlock(c, "B", 4, 0, {{0, 4}});
    Block* d = drawBlock(c, "D", 4, 4, {{-4, 0}});
    Block* e = drawBlock(c, "E", 0, 4, {{0, -4}});
    Block* loose = drawBlock(c, "L", 20, 20, {{1, 0}});
    a->trainLabelPoint = makePoint(1, 1);
    // translate enters each block it moves here. In a ring the walk comes back to A, and the set
    // is what keeps A from being shifted a second time.
    std::set<Block*> visited;
    a->translate(10, -3, true, visited);
    EXPECT_EQ(visited.size(), 4u);
    EXPECT_EQ(a->startPoint, makePoint(10, -3));
    EXPECT_EQ(a->trainLabelPoint, makePoint(11, -2));
    EXPECT_EQ(a->nameLabelPoint, unsetPoint) << "unset labels stay unset";
    EXPECT_EQ(b->startPoint, makePoint(14, -3));
    EXPECT_EQ(d->startPoint, makePoint(14, 1));
    EXPECT_EQ(e->startPoint, makePoint(10, 1));
    // E's last point must still meet A's start at (10,-3). It would lie elsewhere if either block
    // had been moved twice or not at all.
    EXPECT_EQ(e->elements[0]->endPoint, makePoint(10, -3));
    EXPECT_EQ(loose->startPoint, makePoint(20, 20));

    // Without follow only B moves, from (14,-3) to (15,-2), and its neighbours stay although they
    // are linked to it. The new set makes the count cover this move alone.
    std::set<Block*> once;
    b->translate(1, 1, false, once);
    EXPECT_EQ(once.size(), 1u);
    EXPECT_EQ(a->startPoint, makePoint(10, -3));
    EXPECT_EQ(b->startPoint, makePoint(15, -2));
}

TEST(SignallingEdit, StatesGroupsAndLines) {
    Control c;
    Block* a = drawBlock(c, "A", 0, 0, {{4, 0}});
    String s;
    Signal* signal = a->elements[0]->createSignal(s, 1);
    SignalState* red = signal->addState("stop", 1, 0, 2, 0, 0);
    // addState gives a state these flags by itself; the caller passes none.
    EXPECT_EQ(red->flags, 0x12);
    EXPECT_EQ(signal->lookAheadCount, 0);
    SignalPreset preset;
    preset.name = "three";
    // A preset's states belong to no signal, hence the null. addStateFrom makes a new state from
    // each and sets the signal it is added to.
    preset.states.emplace_back(nullptr, "clear", 3, 2, 6, 2, 1);
    // The flags and the block name are set only to show that they stay behind when the state is
    // added.
    preset.states.back().flags = 0x40;
    preset.states.back().blockName = "X";
    for (const SignalState& t : preset.states) signal->addStateFrom(t);
    ASSERT_EQ(signal->states.size(), 2u);
    EXPECT_EQ(signal->states[1]->signal, signal);
    EXPECT_EQ(signal->states[1]->flags, 0x12) << "template flags are not copied";
    EXPECT_TRUE(signal->states[1]->blockName.empty());
    EXPECT_EQ(signal->states[1]->colour, 6);
    // Adding a state that looks further raises the signal's count, from 0 for stop alone to 2.
    EXPECT_EQ(signal->lookAheadCount, 2);

    String g1, g2;
    JunctionGroup* one = c.createJunctionGroup(g1);
    JunctionGroup* two = c.createJunctionGroup(g2);
    a->setGroup(one);
    EXPECT_EQ(one->members.count(a), 1u);
    // A block is in one group at a time. setGroup takes it out of the old group's members before
    // it joins the new one, and null only takes it out.
    a->setGroup(two);
    EXPECT_EQ(one->members.count(a), 0u);
    EXPECT_EQ(two->members.count(a), 1u);
    EXPECT_EQ(a->group, two);
    a->setGroup(nullptr);
    EXPECT_TRUE(two->members.empty());

    SchematicLine* line = c.createSchematicLine(makePoint(1, 1));
    // A step of (0, 0) adds no point. The next step leads from (1,1) to (3,0), so the line holds
    // two points, not three.
    line->addPoint(0, 0);
    line->addPoint(2, -1);
    EXPECT_EQ(line->points, (std::vector<int32_t>{makePoint(1, 1), makePoint(3, 0)}));
    // The styles go round in threes: the third call is back at 0 and the fourth gives 1.
    for (int i = 0; i < 3; i++) line->cycleStyle();
    EXPECT_EQ(line->style, 0);
    line->cycleStyle();
    EXPECT_EQ(line->style, 1);
    line->remove();
    EXPECT_TRUE(c.schematicLines.empty());

    a->elements[0]->lockState = 2;
    c.unlockAllElements();
    EXPECT_EQ(a->elements[0]->lockState, 0);
}

// The file keeps a line's point count in one byte: the line stops there,
// and what it holds is written whole.
TEST(SignallingEdit, ASchematicLineStopsAtThePointsTheFileHolds) {
    Control c;
    SchematicLine* line = c.createSchematicLine(makePoint(0, 0));
    // The line already holds its starting point, so the loop counts from 1: 254 steps bring it to
    // 255 points, the most that one byte can count.
    for (size_t i = 1; i < SchematicLine::maxPoints; i++) ASSERT_TRUE(line->addPoint(1, 0));
    ASSERT_EQ(line->points.size(), 255u);
    EXPECT_FALSE(line->addPoint(1, 0));
    EXPECT_EQ(line->points.size(), 255u);
    // A count of 256 would wrap to 0 in one byte. Comparing the points after a round trip shows
    // that the count and the points written agree.
    std::unique_ptr<Control> back = loadSystem(saveSystem(c));
    ASSERT_EQ(back->schematicLines.size(), 1u);
    EXPECT_EQ(back->schematicLines[0]->points, line->points);
}

// A model drawn in the editor is written as a system file that reads back
// to the same bytes with its links intact.
TEST(SignallingEdit, ADrawnModelIsWrittenAndReadBack) {
    Control c;
    // A runs from (0,0) to (8,0), where B begins, so the two are joined as they are drawn. They
    // get the names #B1 and #B2, by which they are looked up after loading.
    Block* a = drawBlock(c, "", 0, 0, {{4, 0}, {4, 0}});
    Block* b = drawBlock(c, "", 8, 0, {{4, 0}});
    String s, j, x;
    a->elements[1]->createSignal(s, 1)->addState("go", 3, 0, 6, 1, 0);
    drawBlock(c, "Side", 6, 2, {{4, 0}});
    // The junction branches from (4,0) and its step of (2,2) ends at (6,2), the start of Side.
    a->elements[1]->createJunction(j, 1, 0, 2, 2);
    b->createCrossing(x);
    c.createSchematicLine(makePoint(0, 5))->addPoint(3, 0);
    c.linkBlocks();
    const std::string saved = saveSystem(c);
    std::unique_ptr<Control> back = loadSystem(saved);
    // Equal bytes show that nothing the file holds was lost or changed by loading. The lookups
    // below then check the pointers, which must lead to objects of the loaded system.
    EXPECT_EQ(saveSystem(*back), saved);
    Block* a2 = back->findBlock("#B1");
    ASSERT_NE(a2, nullptr);
    EXPECT_EQ(a2->endLink.block, back->findBlock("#B2"));
    ASSERT_NE(back->findJunction("#J1"), nullptr);
    EXPECT_EQ(back->findJunction("#J1")->branch1.block, back->findBlock("Side"));
    EXPECT_NE(back->findSignal("#S1"), nullptr);
    EXPECT_NE(back->findCrossing("#C1"), nullptr);
    // Three blocks were drawn, but Side has a name of its own and used no number. With the counter
    // back at 2 the next unnamed block becomes #B3 and does not clash with a loaded one.
    EXPECT_EQ(back->blockCounter, 2u);
}
