// XML overlays: block modes, group modes and their rules, routes and
// destination codes.
#include <gtest/gtest.h>
#include "TrafficFixtures.h"
#include "traffic/AutoBlockRule.h"
#include "traffic/JunctionGroup.h"
#include "traffic/JunctionGroupMode.h"
#include "traffic/Platform.h"
#include "traffic/Route.h"
#include "traffic/Signal.h"

using namespace TrafficControl;

namespace {

// Each test applies XML text to a freshly loaded interlocking and reads the result back from the
// control, the group G or the blocks. Names in the XML are resolved against the layout, which is
// why B gets the platform P2 and A the signal SA; an unknown name either drops its element or
// leaves a null reference, depending on where it stands. Overlays build on one another within a
// test: modes are appended to their group, while a later route or destination code replaces an
// earlier one with the same code.
struct OverlayTest : ::testing::Test {
    std::unique_ptr<Control> control;
    JunctionGroup* g = nullptr;
    void SetUp() override {
        W f = interlockingLayout();
        f.find("B").station = "North";
        f.find("B").platform = "P2";
        putForward(f.find("A"), 1, signal("SA", 1, {state("any", 1)}));
        control = loadSystem(f);
        g = control->findJunctionGroup("G");
    }
    Block* block(const char* name) { return control->findBlock(name); }
};

TEST_F(OverlayTest, BlockModesAreFoundAtAnyDepth) {
    // The prefixed y:block counts as a block like the others, and the one for Nowhere is passed
    // over.
    applyOverlay(*control, "<x><block id=\"A\" direction=\"300\"/>"
                           "<group id=\"G\"><block id=\"B\" direction=\"12\"/></group>"
                           "<block id=\"C\" direction=\"\"/><block id=\"D\" direction=\"abc\"/>"
                           "<y:block id=\"Z\" direction=\"40\" xmlns:y=\"u\"/><block id=\"Nowhere\" direction=\"1\"/></x>");
    // The mode is kept in 8 bits: 300 - 256 = 44.
    EXPECT_EQ(block("A")->mode, 44);
    EXPECT_EQ(block("B")->mode, 12);
    EXPECT_EQ(block("C")->mode, 10); // empty: unchanged
    EXPECT_EQ(block("D")->mode, 0);  // not a number
    EXPECT_EQ(block("Z")->mode, 40);
}

TEST_F(OverlayTest, ModesBelongToTheGroupAboveThem) {
    applyOverlay(*control, "<x><mode id=\"loose\"/>"
                           "<group id=\"G\"><mode id=\"one\"/><deeper><mode id=\"two\"/></deeper></group>"
                           "<group id=\"Unknown\"><mode id=\"lost\"/></group>"
                           "<group id=\"G\"><mode id=\"three\"/></group></x>");
    // "loose" has no group above it and "lost" an unknown one, so both are dropped; "two" finds G
    // through the element between them.
    ASSERT_EQ(g->modes.size(), 3u);
    EXPECT_EQ(g->modes[1]->id, "two");
    EXPECT_EQ(g->modes[2]->id, "three");
    EXPECT_EQ(g->currentMode, g->modes[0]);
    applyOverlay(*control, "<group id=\"G\"><mode id=\"four\"/></group>");
    EXPECT_EQ(g->modes.size(), 4u);
    // Only a group without modes takes a new one as current; later overlays don't switch it.
    EXPECT_EQ(g->currentMode, g->modes[0]);
}

TEST_F(OverlayTest, ModeElementIsReadWithItsRules) {
    applyOverlay(*control,
                 "<group id=\"G\"><mode id=\"M\" allowcreate=\"True\">"
                 "<autoblock start=\"Nowhere\"><start>A</start><end end=\"B\"/></autoblock>"
                 "<autoblock start=\"A\" destinations=\",5,6,\" ordered=\"true\">"
                 "<start direction=\"-1\" depart=\"P2\" departsignal=\"SA\" timetable=\"70000\">Z</start>"
                 "<start direction=\"x\" depart=\"P9\" departsignal=\"S9\" timetable=\"\">A</start>"
                 "<start>Unknown</start>"
                 "<end end=\"B\" free=\"B,,Nowhere,C\"/><end end=\"Nowhere\"/>"
                 "<group><destination>1</destination></group><destination></destination>"
                 "</autoblock>"
                 "<fixedblock start=\"A\" end=\"B\"/><fixedblock start=\"A\" end=\"Nowhere\"/>"
                 "</mode></group>");
    ASSERT_EQ(g->modes.size(), 1u);
    JunctionGroupMode* m = g->modes[0];
    EXPECT_EQ(m->allowCreate, 0); // exactly "true" only
    EXPECT_FALSE(g->allowsCreation());
    // The rule from Nowhere is dropped whole, although its own start and end blocks exist.
    ASSERT_EQ(m->rules.size(), 1u);
    AutoBlockRule* r = m->rules[0];
    EXPECT_EQ(r->fromBlock, block("A"));
    EXPECT_EQ(r->ordered, 1);
    // An unknown start block drops the start, whereas an unknown platform or signal only leaves
    // its pointer null, as in the second start.
    ASSERT_EQ(r->starts.size(), 2u);
    EXPECT_EQ(r->starts[0]->block, block("Z"));
    EXPECT_EQ(r->starts[0]->direction, -1);
    EXPECT_EQ(r->starts[0]->departurePlatform, control->findPlatform("P2"));
    EXPECT_EQ(r->starts[0]->departureSignal, control->findSignal("SA"));
    // Cut to 16 bits: 70000 - 65536 = 4464.
    EXPECT_EQ(r->starts[0]->timetableMargin, 70000 & 0xFFFF);
    EXPECT_EQ(r->starts[1]->direction, 0);
    EXPECT_EQ(r->starts[1]->departurePlatform, nullptr);
    EXPECT_EQ(r->starts[1]->departureSignal, nullptr);
    // An empty margin gives the largest 16-bit value, not 0, unlike the unreadable direction
    // above, which becomes 0.
    EXPECT_EQ(r->starts[1]->timetableMargin, 65535);
    ASSERT_EQ(r->ends.size(), 1u);
    // The empty and the unknown name in "B,,Nowhere,C" are left out, and the order is kept.
    EXPECT_EQ(r->ends[0]->freeBlocks, (std::vector<Block*>{block("B"), block("C")}));
    // Elements first, then the attribute's list, cut at every comma.
    std::vector<String> codes = {"1", "", "", "5", "6"};
    // The nested 1 and the empty element give the first two entries. Then ",5,6," adds an empty
    // string for its leading comma, 5 and 6, but nothing for the trailing comma.
    EXPECT_EQ(r->destinations, codes);
    ASSERT_EQ(m->fixedRoutes.size(), 1u);
    EXPECT_EQ(control->setRoutes.size(), 1u); // the first mode set its fixed route
}

TEST_F(OverlayTest, RoutesAreReadAndALaterCodeWins) {
    applyOverlay(*control,
                 "<r><route code=\"R1\" totaltime=\"600\"/>"
                 "<route code=\"R1\" end=\"B,Nowhere,C,\" totaltime=\"900\" reversetime=\"60\" scrollsign=\"North\">"
                 "<x><times><depart station=\"S1\" stops=\"a,,b,\" actions=\"halt,pantoup,jump\" stop=\"1\" "
                 "platform=\"P2\" time=\"30\" destinationcode=\"7\" via=\"true\"/>"
                 "<pass station=\"S2\" stop=\"\"/><wait/><arrive station=\"S3\" platform=\"P9\"/></times></x>"
                 "<times><stop/></times>"
                 "<aimarkers><m block=\"A\" marker=\"M1\"/><m block=\"A\" marker=\"M2\"/><m block=\"Q\" marker=\"M3\"/></aimarkers>"
                 "</route></r>");
    // The second R1 replaces the first, so the total time is 900 and not 600.
    ASSERT_EQ(control->routes.size(), 1u);
    Route* r = control->routes["R1"];
    EXPECT_EQ(r->totalTime, 900u);
    EXPECT_EQ(r->reverseTime, 60u);
    EXPECT_EQ(r->scrollSign, "North");
    EXPECT_EQ(r->ends, (std::vector<Block*>{block("B"), block("C")}));
    // The times element is found below x. The unknown elements wait and stop make no route stop,
    // so just depart, pass and arrive remain.
    ASSERT_EQ(r->stops.size(), 3u);
    const RouteStop* s = r->stops[0];
    EXPECT_EQ(s->kind, 1);
    // Stop names keep the empty entry between two commas, because they are plain text and not
    // looked up like the end blocks; the trailing comma again adds nothing.
    EXPECT_EQ(s->stopNames, (std::list<String>{"a", "", "b"}));
    EXPECT_EQ(s->actions, 0x0103);
    EXPECT_EQ(s->stopFlag, 1);
    EXPECT_EQ(s->via, 1);
    EXPECT_EQ(s->platform, control->findPlatform("P2"));
    EXPECT_EQ(s->time, 30u);
    EXPECT_EQ(s->destinationId, 7u);
    EXPECT_EQ(r->stops[1]->kind, 3);
    EXPECT_EQ(r->stops[1]->stopFlag, 0);
    EXPECT_EQ(r->stops[1]->actions, 0);
    EXPECT_EQ(r->stops[2]->kind, 4);
    EXPECT_EQ(r->stops[2]->platform, nullptr);
    // Two markers for the same block: the later one wins.
    EXPECT_EQ(r->aiMarkers[block("A")], "M2");
    // Q is no block of this layout, so its marker is filed under the null key instead of being
    // dropped.
    EXPECT_EQ(r->aiMarkers[nullptr], "M3");
}

TEST_F(OverlayTest, DestinationCodes) {
    applyOverlay(*control, "<d><destinationcode code=\"N\" id=\"4\"/><destinationcode code=\"S\"/>"
                           "<destinationcode code=\"E\" id=\"x\"/><destinationcode code=\"N\" id=\"9\"/></d>");
    EXPECT_EQ(control->destinationId("N"), 9);
    // A missing or unreadable id is stored as 0, while a code that was never defined answers -1,
    // so callers can tell the two apart.
    EXPECT_EQ(control->destinationId("S"), 0);
    EXPECT_EQ(control->destinationId("E"), 0);
    EXPECT_EQ(control->destinationId("W"), -1);
}

TEST_F(OverlayTest, BrokenDocumentChangesNothing) {
    testing::internal::CaptureStdout();
    applyOverlay(*control, "<x>\n<block id=\"A\" direction=\"3\"/>\n<destinationcode code=\"N\" id=\"4\">\n</x>");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "[Control::loadXmlData] XML error 1 at line 4\n");
    // Nothing, junk and a cut document apply nothing either.
    for (const std::string& text : {std::string(), std::string("\x01\x02\xff"), std::string("<x><block id=\"A\" direction=\"3\"")})
        applyOverlay(*control, text);
    EXPECT_EQ(block("A")->mode, 10);
    EXPECT_TRUE(control->destinationCodes.empty());
    // A null document has to return without effect; getting past this call is the check.
    control->loadXmlData(nullptr);
}

} // namespace
