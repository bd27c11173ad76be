// Reading a yard: the activity's "yard" element and the yard file it names.
#include <gtest/gtest.h>
#include "TrafficFixtures.h"
#include "fixtures/TempDir.h"
#include "traffic/Yard.h"

using namespace TrafficControl;

namespace {

// Most entries here pair a usable form with an irregular one: a block name the layout lacks, a
// repeated name, a path or track nested inside another element, a number with stray characters.
// The expected values in the tests below depend on these exact texts, so a change here has to be
// matched there.
const char* yardFile = R"(<yardfile><depot>
  <target name="East" stops=",S1,S2" actions="halt,pantoup,bogus">
    <ways><depart block="B" free="C,Nowhere,D"/></ways>
    <depart block="Nowhere" free="C"/>
    <arrive block="C" start="B" marker="M9"/>
    <arrive block="C" start="Nowhere" marker="M8"/>
  </target>
  <target name="West" actions="stop"/>
  <target name="West" actions="pass"/>
  <track code="T1" marker1="M1" marker2="M2" start1="A" start2="Nowhere" position="12,-4" length="180"
         direction="-1" spacemin="10" spaceround="25" blocks="A,Nowhere,B"/>
  <skin><track code="T2" position="12" length=" +7x" spacemin="-1"/></skin>
  <track code="T3" marker1="first"/>
  <track code="T3" marker1="second"/>
</depot></yardfile>)";

// The control holds four joined blocks, A to D, so those names in the yard file resolve and
// "Nowhere" does not. The fixture is rebuilt for each test, so yards never carry over between
// tests.
struct YardScheduleTest : ::testing::Test {
    TempDir dir;
    std::unique_ptr<Control> control = loadSystem(plainLine({"A", "B", "C", "D"}));

    // The parsed document is destroyed on return, so what the tests read from the yard afterwards
    // must have been copied out of the XML.
    Yard* addYard(const std::string& element, bool allAutomatic = false) {
        std::unique_ptr<XMLNode> doc = parseXml(element);
        return control->addYard(doc->getChild("yard", "*", true), allAutomatic);
    }
    // The file has to be on disk before addYard runs, because the yard is read during that call.
    // The element carries a namespace prefix, which the "*" lookup in addYard accepts.
    Yard* yardWith(const std::string& schedules, bool allAutomatic = false) {
        dir.writeFile("Data/Depot/Activities/yard.xml", yardFile);
        return addYard("<a:yard xmlns:a=\"x\" pack=\"Depot\" file=\"yard.xml\">" + schedules + "</a:yard>",
                       allAutomatic);
    }
};

TEST_F(YardScheduleTest, TargetsAndTracksOfTheYardFile) {
    Yard* yard = yardWith("");
    ASSERT_EQ(control->yards.size(), 1u);
    EXPECT_EQ(control->yards[0], yard);
    EXPECT_EQ(yard->queryTimer, 60.0f);

    // Three target elements give two targets, since both named West share one entry.
    ASSERT_EQ(yard->targets.size(), 2u);
    YardTarget* east = yard->findTarget("East");
    ASSERT_NE(east, nullptr);
    EXPECT_EQ(east->actionFlags, 0x0103);
    // The list ",S1,S2" begins with a comma, so its first piece is empty and is kept as a stop of
    // its own.
    EXPECT_EQ(east->stops, (std::set<String>{"", "S1", "S2"}));
    ASSERT_EQ(east->departs.size(), 1u); // the path to an unknown block is dropped
    EXPECT_EQ(east->departs[0].block, control->findBlock("B"));
    // An unknown name in the free list costs only that name: "C,Nowhere,D" becomes C and D, and
    // the path stays.
    EXPECT_EQ(east->departs[0].free, (std::vector<Block*>{control->findBlock("C"), control->findBlock("D")}));
    // An arrival path needs its start block too: the one marked M8 names an unknown start and is
    // dropped whole.
    ASSERT_EQ(east->arrives.size(), 1u);
    EXPECT_EQ(east->arrives[0].start, control->findBlock("B"));
    EXPECT_EQ(east->arrives[0].marker, "M9");
    EXPECT_EQ(yard->findTarget("West")->actionFlags, 0x0001); // the later target wins

    YardTrack* t1 = yard->findTrack("T1");
    ASSERT_NE(t1, nullptr);
    EXPECT_EQ(t1->marker1, "M1");
    EXPECT_EQ(t1->marker2, "M2");
    EXPECT_EQ(t1->start1, control->findBlock("A"));
    // Unlike a path, a track survives an unknown start block and just holds null for it.
    EXPECT_EQ(t1->start2, nullptr);
    EXPECT_EQ(t1->positionX, 12);
    EXPECT_EQ(t1->positionY, -4);
    EXPECT_EQ(t1->length, 180u);
    EXPECT_EQ(t1->direction, -1);
    EXPECT_EQ(t1->spaceMin, 10u);
    EXPECT_EQ(t1->spaceRound, 25u);
    EXPECT_EQ(t1->blocks, (std::vector<Block*>{control->findBlock("A"), control->findBlock("B")}));

    YardTrack* t2 = yard->findTrack("T2"); // at any depth
    ASSERT_NE(t2, nullptr);
    EXPECT_EQ(t2->positionX, 12);
    // "12" has no comma, so only X is given and Y stays 0.
    EXPECT_EQ(t2->positionY, 0);
    // The text " +7x" reads as 7: the leading space and plus sign are accepted, and reading ends
    // at the x.
    EXPECT_EQ(t2->length, 7u);
    EXPECT_EQ(t2->spaceMin, 0xFFFFFFFFu); // cut to the field's width
    EXPECT_EQ(yard->findTrack("T3")->marker1, "second");
    EXPECT_EQ(yard->findTrack("t1"), nullptr);
}

TEST_F(YardScheduleTest, ModesCompareExactly) {
    const struct {
        const char* text;
        uint8_t mode;
    } cases[] = {{"semi", 1}, {"auto", 2}, {"Semi", 0}, {"automatic", 0}, {"", 0}};
    for (const auto& c : cases) {
        Yard* yard = addYard(std::string("<yard departures=\"") + c.text + "\" arrivals=\"" + c.text + "\"/>");
        EXPECT_EQ(yard->departuresMode, c.mode) << c.text;
        EXPECT_EQ(yard->arrivalsMode, c.mode) << c.text;
    }
}

TEST_F(YardScheduleTest, YardWithoutUsableFileKeepsOnlyItsModes) {
    dir.writeFile("Data/Depot/Activities/broken.xml", "<yardfile>\n<track code=\"T1\"></yardfile>");
    const char* schedule = "<shedule time=\"06:00:00\"/>";
    // No file named, a file that does not exist, and a file that is not well formed. Each holds a
    // valid schedule, so an empty schedule list shows that the element's own schedules are skipped
    // as well.
    const std::string elements[] = {
        std::string("<yard departures=\"auto\" pack=\"Depot\">") + schedule + "</yard>",
        std::string("<yard departures=\"auto\" pack=\"Depot\" file=\"none.xml\">") + schedule + "</yard>",
        std::string("<yard departures=\"auto\" pack=\"Depot\" file=\"broken.xml\">") + schedule + "</yard>",
    };
    for (const std::string& e : elements) {
        // The capture must surround addYard, since the read error is printed while the yard loads.
        testing::internal::CaptureStdout();
        Yard* yard = addYard(e);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(yard->departuresMode, 2) << e;
        EXPECT_TRUE(yard->tracks.empty() && yard->targets.empty() && yard->schedules.empty()) << e;
        if (e.find("broken") != std::string::npos) {
            EXPECT_EQ(out, "Yard file Depot::broken.xml cannot be read: XML error at line 2\n");
        }
        yard->update(1.0f); // does nothing harmful
    }
    EXPECT_EQ(control->yards.size(), 3u);
    EXPECT_TRUE(control->outgoing.empty());
}

TEST_F(YardScheduleTest, SchedulesAndTheirEntries) {
    Yard* yard = yardWith(R"(
      <shedule name="early" time="06:00:00" autoarrivals="06:10:00">
        <depart target="East" track="T1" time="07-30-00" code="D1" train="204123" direction="-1" ai="true"
                units="4" stop="2" signnumber="70000" signdest="Zoo"/>
        <depart target="East" track="T1" time="7:30:00" code="short"/>
        <depart target="North" track="T1" time="07:30:00" code="notarget"/>
        <depart target="East" track="T9" time="07:30:00" code="notrack"/>
        <depart target="West" track="T2" time="25:61:99" code="D2" ai="TRUE" direction="300"/>
        <group><arrive target="East" track="T1" time="08:00:00" code="A1" stop="S" units="3" ai="true"/></group>
        <arrive target="East" track="T1" time="08:00:00" code="A2" stop="C"/>
        <arrive target="East" track="T1" time="08:00:00" code="A3" stop="3"/>
        <arrive target="East" track="T1" time="08:00:00" code="A4" stop="X"/>
      </shedule>
      <shedule name="untimed"/>)");
    ASSERT_EQ(yard->schedules.size(), 2u);
    const YardSchedule* early = yard->schedules.front();
    EXPECT_EQ(early->name, "early");
    EXPECT_EQ(early->time, 6u * 3600);
    EXPECT_EQ(early->autoDeparturesTime, 6u * 3600); // missing: the schedule's time
    EXPECT_EQ(early->autoArrivalsTime, 6u * 3600 + 600);
    const YardSchedule* untimed = yard->schedules.back();
    EXPECT_EQ(untimed->time, 0u);
    EXPECT_EQ(untimed->autoDeparturesTime, 0u);

    // Of five departures, D1 and D2 remain. "short" has a one-digit hour, and the other two name a
    // target or a track the yard file lacks.
    ASSERT_EQ(early->departures.size(), 2u);
    const YardDeparture& d1 = early->departures[0];
    EXPECT_EQ(d1.code, "D1");
    EXPECT_EQ(d1.train, "204123");
    EXPECT_EQ(d1.target, yard->findTarget("East"));
    EXPECT_EQ(d1.scheduledTrack, yard->findTrack("T1"));
    EXPECT_EQ(d1.assignedTrack, nullptr);
    EXPECT_EQ(d1.timeText, "07-30-00");
    // Dashes separate as well as colons: 7 * 3600 + 30 * 60 = 27000. The original text is kept
    // beside the number.
    EXPECT_EQ(d1.time, 7u * 3600 + 1800);
    EXPECT_EQ(d1.direction, -1);
    EXPECT_EQ(d1.ai, 1);
    EXPECT_EQ(d1.units, 4);
    EXPECT_EQ(d1.stop, 2);
    // The field holds 16 bits, so 70000 is stored as 70000 - 65536 = 4464.
    EXPECT_EQ(d1.signNumber, 70000 & 0xFFFF);
    EXPECT_EQ(d1.signDestination, "Zoo");
    const YardDeparture& d2 = early->departures[1];
    // 90000 + 3660 + 99 = 93759 seconds, beyond the end of a day.
    EXPECT_EQ(d2.time, 25u * 3600 + 61 * 60 + 99); // fields are not checked for range
    EXPECT_EQ(d2.ai, 0);                            // exactly "true"
    // Cut to eight bits, 300 becomes 300 - 256 = 44.
    EXPECT_EQ(d2.direction, (int8_t)300);

    // S and C map to the two highest values, digits to their number, and other text to 0. A1 sits
    // inside a group element, so entries are found below the schedule's direct children too.
    const struct {
        const char* code;
        uint8_t stop;
    } stops[] = {{"A1", 254}, {"A2", 255}, {"A3", 3}, {"A4", 0}};
    ASSERT_EQ(early->arrivals.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(early->arrivals[i].code, stops[i].code);
        EXPECT_EQ(early->arrivals[i].stop, stops[i].stop) << stops[i].code;
        // This stays 254 whatever the stop attribute says; placing the arrival on a track is what
        // sets it.
        EXPECT_EQ(early->arrivals[i].serviceStop, 254);
        EXPECT_EQ(early->arrivals[i].time, 8u * 3600);
    }
    EXPECT_EQ(early->arrivals[0].units, 3);
    EXPECT_EQ(early->arrivals[0].ai, 1);
    EXPECT_EQ(early->arrivals[1].ai, 0);
}

TEST_F(YardScheduleTest, AllAutomaticMakesEveryRunAutomatic) {
    // The departure says "no" and the arrival says nothing, yet the flag passed to addYard
    // overrides both.
    Yard* yard = yardWith(R"(<shedule time="06:00:00">
        <depart target="East" track="T1" time="07:30:00" ai="no"/>
        <arrive target="East" track="T1" time="08:00:00"/></shedule>)",
                          true);
    EXPECT_EQ(yard->schedules.front()->departures.at(0).ai, 1);
    EXPECT_EQ(yard->schedules.front()->arrivals.at(0).ai, 1);
}

TEST(YardText, TimesAndLists) {
    // Only the eight-character form is read, so "7:30:00" and "07:30:000" give 0. Midnight gives 0
    // too, so a caller cannot tell it from unreadable text.
    const struct {
        const char* text;
        uint32_t seconds;
    } times[] = {{"07:30:00", 27000}, {"07-30-15", 27015}, {"00:00:00", 0}, {"7:30:00", 0}, {"07:30:000", 0},
                 {"", 0}, {"99:99:99", 99 * 3600 + 99 * 60 + 99}};
    for (const auto& t : times) EXPECT_EQ(parseYardTime(t.text), t.seconds) << t.text;

    // Empty pieces are kept at the start and in the middle, but not after a final comma: "a,"
    // gives one piece, "," gives one empty piece, and empty text gives none.
    const struct {
        const char* text;
        std::vector<String> pieces;
    } lists[] = {{"a,b", {"a", "b"}}, {"a,,b", {"a", "", "b"}}, {"a,", {"a"}}, {",a", {"", "a"}}, {"", {}},
                 {",", {""}}};
    for (const auto& l : lists) EXPECT_EQ(splitYardList(l.text, ','), l.pieces) << l.text;
}

} // namespace
