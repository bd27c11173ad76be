/*
 * Checks how activity XML becomes records, from whole documents down to single numbers and flags.
 * Loaded parses a string and keeps the result together with what was printed, and FullActivity is
 * the shared document that touches each kind of record. The later tests cover missing elements,
 * broken documents, reloading and narrow integer fields, then the rules for consist order, cab
 * drivers and reading only the header. Many run tables of cases and print the input on failure.
 */
#include <gtest/gtest.h>

#include <string>

#include "activity/ActivityFile.h"
#include "fixtures/TempDir.h"
#include "foundation/DataFiles.h"
#include "foundation/DataStream.h"
#include "foundation/XMLNode.h"

namespace {

// The order of the members matters: they are initialised as declared, and stream is built from the
// data of bytes.
struct Loaded {
    std::string bytes;
    DataStream stream;
    ActivityFile file;
    bool ok;
    std::string output;
    explicit Loaded(const std::string& xml)
        : bytes(xml), stream((uint8_t*)bytes.data(), (int)bytes.size(), false) {
        // The parser reports errors on standard output, so capturing has to start before load and
        // end right after it.
        testing::internal::CaptureStdout();
        ok = file.load(stream);
        output = testing::internal::GetCapturedStdout();
    }
};

// Mixes regular and awkward input on purpose: wrong letter case, unknown elements, trains and
// triggers inside groups, a nested command and an id above 255. The expectations below depend on
// the exact order of the elements.
const char* const FullActivity = R"(<?xml version="1.0"?>
<root>
  <activity mappack="Berlin" mapfile="U2.map" name="Morning rush" time="06:30:00"/>
  <camera px="1.5" py="2" pz="-3" rx="0.1" ry="3.14" rz="0"/>
  <playerduty><duty code="D1"/></playerduty>
  <consists>
    <consist start="S1" position="12.5">
      <train pack="Trains" file="GI.xml" number="1042" reversed="true" electric="false">
        <cab id="1" enabled="true" disableatp="true" ai="T7" mycontrol="me"/>
        <car id="2" scrollsign1="3" scrollsign2="4.5" scrollsign3="x"/>
        <pantographs raised="true" broken="false" damaged="true" unlocked="TRUE"/>
        <cab id="0" ai="T8"/>
        <doorsright open="true" unlocked="true"/>
        <shoes raised="true" broken="true"/>
        <doorsleft unlocked="true"/>
        <unknown/>
      </train>
      <train pack="Trains" file="GI.xml"/>
    </consist>
  </consists>
  <consist start="S2"><group><train pack="P" file="A.xml" electric="False"/></group></consist>
  <controldata id="257" pack="Ctl" file="over.xml">
    <pathbb start="A" end="B"/>
    <trainnumber old="101" new="102" timetable="T1"/>
    <trainnumber old="201" new="202" new2="203" timetable="T2" timetable2="T3"/>
    <command>route A B</command>
    <sequence>
      <trigger condition="block A occupied"><command>one</command><x><command>two</command></x></trigger>
      <group><trigger condition="clock 07:00:00"/></group>
    </sequence>
    <train code="T7"><run time="06:31:00"/></train>
    <yard file="yard.xml" pack="Ctl"/>
    <timetables title="Line 2"/>
    <nested><command>not a direct child</command></nested>
  </controldata>
  <controldata id="0"/>
</root>)";

}  // namespace

TEST(ActivityFile, ReadsEveryRecordOfAFullActivity) {
    Loaded a(FullActivity);
    ASSERT_TRUE(a.ok);
    const ActivityFile& f = a.file;
    EXPECT_TRUE(f.hasActivity);
    EXPECT_EQ(f.header.mappack, "Berlin");
    EXPECT_EQ(f.header.mapfile, "U2.map");
    EXPECT_EQ(f.header.name, "Morning rush");
    EXPECT_EQ(f.time, "06:30:00");
    ASSERT_TRUE(f.hasCamera);
    EXPECT_FLOAT_EQ(f.cameraPosition.x, 1.5f);
    EXPECT_FLOAT_EQ(f.cameraPosition.z, -3.0f);
    EXPECT_FLOAT_EQ(f.cameraAngles.y, 3.14f);
    ASSERT_NE(f.playerDuty, nullptr);
    EXPECT_EQ(f.playerDuty->qualifiedName, "playerduty");

    // One consist stands inside the consists element and the other directly under the root; both
    // are found.
    ASSERT_EQ(f.consists.size(), 2u);
    const ActivityConsist& c = f.consists[0];
    EXPECT_EQ(c.start, "S1");
    EXPECT_FLOAT_EQ(c.position, 12.5f);
    ASSERT_EQ(c.vehicles.size(), 2u);
    const ActivityVehicle& v = c.vehicles[0];
    EXPECT_EQ(v.number, 1042);
    EXPECT_TRUE(v.reversed);
    EXPECT_FALSE(v.electric);
    // The key is made from the pack and the file name with /Vehicles/ put in front.
    EXPECT_EQ(v.seriesKey(), hashPackFile("Trains", "/Vehicles/GI.xml"));

    // Pantographs, shoes and doors come first, then cars and cabs, each in document order.
    using K = ActivityVehicleState;
    std::vector<K::Kind> kinds;
    for (const K& s : v.states) kinds.push_back(s.kind);
    // The first group keeps right doors, shoes, left doors as written, although a cab stands
    // between them. The unknown element leaves no state.
    EXPECT_EQ(kinds, (std::vector<K::Kind>{K::Pantographs, K::DoorsRight, K::Shoes, K::DoorsLeft, K::Cab, K::Car, K::Cab}));
    const K& panto = v.states[0];
    EXPECT_TRUE(panto.flags[0]);
    EXPECT_FALSE(panto.flags[1]);
    EXPECT_TRUE(panto.flags[2]);
    EXPECT_FALSE(panto.flags[3]) << "flags are set only by exactly \"true\"";
    EXPECT_TRUE(v.states[2].flags[0] && v.states[2].flags[1]);
    // The left doors have no "open" attribute, and a missing flag reads as false.
    EXPECT_FALSE(v.states[3].flags[0]);
    EXPECT_TRUE(v.states[3].flags[1]);
    const K& cab = v.states[4];
    EXPECT_EQ(cab.id, 1);
    EXPECT_TRUE(cab.enabled);
    // The attribute disables while the field enables, so "true" in the file becomes false here.
    EXPECT_FALSE(cab.atp);
    EXPECT_EQ(cab.ai, "T7");
    EXPECT_EQ(cab.mycontrol, "me");
    const K& car = v.states[5];
    EXPECT_EQ(car.id, 2);
    EXPECT_FLOAT_EQ(car.scrollSigns.y, 4.5f);
    // The third sign is "x", which is not a number and reads as 0.
    EXPECT_FLOAT_EQ(car.scrollSigns.z, 0.0f);
    EXPECT_EQ(v.states[6].id, 0);
    EXPECT_FALSE(v.states[6].enabled) << "a missing \"enabled\" leaves the cab off";
    EXPECT_TRUE(v.states[6].atp) << "a missing \"disableatp\" leaves the protection on";

    const ActivityVehicle& defaults = c.vehicles[1];
    EXPECT_EQ(defaults.number, 0);
    EXPECT_FALSE(defaults.reversed);
    EXPECT_TRUE(defaults.electric) << "a missing \"electric\" couples electrically";
    EXPECT_TRUE(defaults.states.empty());
    // A train at any depth of a consist counts; only exactly "false" uncouples electrically.
    ASSERT_EQ(f.consists[1].vehicles.size(), 1u);
    // The file says "False" with a capital letter, which does not match, so the coupling stays
    // electric.
    EXPECT_TRUE(f.consists[1].vehicles[0].electric);

    ASSERT_EQ(f.controlData.size(), 2u);
    const ActivityControlData& d = f.controlData[0];
    // The file gives 257, and 257 - 256 = 1.
    EXPECT_EQ(d.systemNumber, 1) << "the system number is the id modulo 256";
    EXPECT_TRUE(d.hasOverlay());
    EXPECT_EQ(d.file, "over.xml");
    using I = ControlDataItem;
    std::vector<I::Kind> items;
    for (const I& i : d.items) items.push_back(i.kind);
    // Items follow document order across the different elements. The command inside the nested
    // element is absent, because only direct children of the control data count.
    EXPECT_EQ(items, (std::vector<I::Kind>{I::Route, I::TrainNumber, I::TrainNumber, I::Command, I::Sequence,
                                           I::Timetable, I::Yard, I::Timetables}));
    EXPECT_EQ(d.items[0].from, "A");
    EXPECT_EQ(d.items[0].to, "B");
    // The second code makes the difference: the first train number has only "new", the next one
    // has "new2" as well.
    EXPECT_FALSE(d.items[1].isSplit());
    EXPECT_EQ(d.items[1].newCode, "102");
    EXPECT_EQ(d.items[1].timetable, "T1");
    EXPECT_TRUE(d.items[2].isSplit());
    EXPECT_EQ(d.items[2].newCode2, "203");
    EXPECT_EQ(d.items[2].timetable2, "T3");
    EXPECT_EQ(d.items[3].text, "route A B");

    const ActivitySequence& seq = d.items[4].sequence;
    // The sequence carries the reduced number of its control data, not the 257 of the file.
    EXPECT_EQ(seq.systemNumber, 1u);
    ASSERT_EQ(seq.triggers.size(), 2u);
    EXPECT_EQ(seq.triggers.front().condition, "block A occupied");
    // Within a trigger, commands count at any depth: "two" sits inside another element and still
    // follows "one".
    EXPECT_EQ(seq.triggers.front().commands, (std::list<String>{"one", "two"}));
    EXPECT_EQ(seq.triggers.back().condition, "clock 07:00:00");
    EXPECT_TRUE(seq.triggers.back().commands.empty());

    EXPECT_EQ(d.items[5].code, "T7");
    // These items keep their XML element, so details such as the run times can be read from it
    // later.
    ASSERT_NE(d.items[5].element, nullptr);
    EXPECT_EQ(d.items[5].element->getChild("run", "*", false)->getAttribute("time"), "06:31:00");
    EXPECT_EQ(d.items[6].element->getAttribute("file"), "yard.xml");
    EXPECT_EQ(d.items[7].element->getAttribute("title"), "Line 2");

    EXPECT_EQ(f.controlData[1].systemNumber, 0);
    EXPECT_FALSE(f.controlData[1].hasOverlay());
    EXPECT_TRUE(f.controlData[1].items.empty());
}

// The activity element may itself be the root. A document without one still loads, and its
// consists are read.
TEST(ActivityFile, MissingElementsGiveEmptyRecords) {
    Loaded a("<activity/>");
    ASSERT_TRUE(a.ok);
    EXPECT_TRUE(a.file.hasActivity);
    EXPECT_EQ(a.file.time, "") << "an empty time leaves the systems' clocks alone";
    EXPECT_FALSE(a.file.hasCamera);
    EXPECT_EQ(a.file.playerDuty, nullptr);
    EXPECT_TRUE(a.file.consists.empty());
    EXPECT_TRUE(a.file.controlData.empty());

    Loaded none("<other><consist/></other>");
    ASSERT_TRUE(none.ok);
    EXPECT_FALSE(none.file.hasActivity);
    ASSERT_EQ(none.file.consists.size(), 1u);
    EXPECT_EQ(none.file.consists[0].start, "");
    EXPECT_TRUE(none.file.consists[0].vehicles.empty());
}

// The cases are a consist left open, a closing tag that was never opened, and a wrong closing tag
// on the second line. Each must fail without leaving partial records.
TEST(ActivityFile, BrokenDocumentIsReportedAndLeavesTheFileEmpty) {
    for (const char* xml : {"<activity><consist start=\"S\"></activity>", "</a>", "<a>\n<b></a>"}) {
        Loaded a(xml);
        EXPECT_FALSE(a.ok) << xml;
        EXPECT_FALSE(a.file.loaded);
        EXPECT_TRUE(a.file.consists.empty());
        // Finding the text at position 0 makes this a test of the beginning of the output.
        EXPECT_EQ(a.output.rfind("XML Error ", 0), 0u) << a.output;
        EXPECT_NE(a.output.find(" reading act at line "), std::string::npos) << a.output;
    }
    Loaded lined("<a>\n<b></a>");
    EXPECT_EQ(lined.output, "XML Error 1 reading act at line 2\n");
}

// The second document holds nothing but a time, so any record left over from the first load would
// show.
TEST(ActivityFile, ReloadingReplacesEverything) {
    Loaded a(FullActivity);
    std::string second = "<activity time=\"08:00:00\"/>";
    DataStream stream((uint8_t*)second.data(), (int)second.size(), false);
    ASSERT_TRUE(a.file.load(stream));
    EXPECT_EQ(a.file.time, "08:00:00");
    EXPECT_TRUE(a.file.consists.empty());
    EXPECT_TRUE(a.file.controlData.empty());
    EXPECT_EQ(a.file.playerDuty, nullptr);
    EXPECT_FALSE(a.file.hasCamera);
}

// Whole numbers drop the fraction and wrap below zero: -2.5 becomes -2, which is 4294967296 - 2 =
// 4294967294 in 32 bits. Text that is no number, "nan" and "inf" read as 0, and so does 1e300 as a
// float, whose range it exceeds.
TEST(ActivityFile, NumberReadings) {
    struct Case {
        const char* text;
        uint32_t whole;
        float number;
    } cases[] = {
        {"", 0, 0.0f},       {"abc", 0, 0.0f},     {"42", 42, 42.0f}, {"12.75", 12, 12.75f},
        {"-2.5", 4294967294u, -2.5f}, {"nan", 0, 0.0f}, {"inf", 0, 0.0f}, {"1e300", 0xFFFFFFFFu, 0.0f},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(ActivityFile::number(c.text), c.number) << c.text;
        if (std::string(c.text) != "1e300") {
            EXPECT_EQ(ActivityFile::whole(c.text), c.whole) << c.text;
        }
    }
    EXPECT_TRUE(ActivityFile::flag("true"));
    // Flags are compared exactly, so even a trailing space makes them false.
    for (const char* text : {"True", "1", "", "true "}) EXPECT_FALSE(ActivityFile::flag(text)) << text;
}

// High bits are dropped: 65537 - 65536 = 1 for the number, 258 - 256 = 2 and 511 - 256 = 255 for
// the ids.
TEST(ActivityFile, VehicleNumberKeepsSixteenBitsAndIdsEight) {
    Loaded a("<consist><train number=\"65537\"><cab id=\"258\"/><car id=\"511\"/></train></consist>");
    ASSERT_TRUE(a.ok);
    const ActivityVehicle& v = a.file.consists[0].vehicles[0];
    EXPECT_EQ(v.number, 1);
    EXPECT_EQ(v.states[0].id, 2);  // the cab, first in document order
    EXPECT_EQ(v.states[1].id, 255);
}

// A turned marker reverses the order and flips each vehicle. Vehicles 1, 2, 3 with only 2 reversed
// become 3, 2, 1 with 3 and 1 reversed, so the consist keeps its shape seen from the other end.
TEST(ActivityConsist, PlacementOrderOfATurnedMarkerMirrorsTheConsist) {
    ActivityConsist c;
    c.vehicles.resize(3);
    c.vehicles[0].number = 1;
    c.vehicles[1].number = 2;
    c.vehicles[1].reversed = true;
    c.vehicles[2].number = 3;
    struct Case {
        bool turned;
        std::vector<uint16_t> numbers;
        std::vector<bool> reversed;
    } cases[] = {{false, {1, 2, 3}, {false, true, false}}, {true, {3, 2, 1}, {true, false, true}}};
    for (const Case& k : cases) {
        std::vector<uint16_t> numbers;
        std::vector<bool> reversed;
        for (const auto& p : c.placementOrder(k.turned)) {
            // The direction is taken from the placement, since the vehicle itself still holds the
            // unturned value.
            numbers.push_back(p.vehicle->number);
            reversed.push_back(p.reversed);
        }
        EXPECT_EQ(numbers, k.numbers) << k.turned;
        EXPECT_EQ(reversed, k.reversed) << k.turned;
    }
    EXPECT_TRUE(ActivityConsist().placementOrder(true).empty());
}

// A cab is the player's when mycontrol is set and the AI mode is off. In AI mode a set mycontrol
// replaces ai as the driver name; otherwise ai is used.
TEST(ActivityVehicleState, PlayerCabAndDriverNameFollowTheMode) {
    struct Case {
        const char* ai;
        const char* mycontrol;
        bool aiMode;
        const char* driver;
        bool player;
    } cases[] = {
        {"T1", "", false, "T1", false}, {"T1", "", true, "T1", false},
        {"T1", "P9", false, "T1", true}, {"T1", "P9", true, "P9", false},
        {"", "P9", true, "P9", false},
    };
    for (const Case& c : cases) {
        ActivityVehicleState cab;
        cab.kind = ActivityVehicleState::Cab;
        cab.ai = c.ai;
        cab.mycontrol = c.mycontrol;
        EXPECT_EQ(cab.driverName(c.aiMode), c.driver) << c.ai << "/" << c.mycontrol << "/" << c.aiMode;
        EXPECT_EQ(cab.isPlayerCab(c.aiMode), c.player) << c.ai << "/" << c.mycontrol << "/" << c.aiMode;
    }
}

// The first activity element in document order counts, at any depth, so the nested one beats the
// later one nearer to the root. A broken document gives an invalid header with empty fields, even
// though the name came before the error.
TEST(ActivityHeader, ReadHeaderCases) {
    TempDir dir;
    struct Case {
        const char* xml;
        uint8_t valid;
        const char* mappack;
        const char* name;
        const char* output;
    } cases[] = {
        {"<x><y><activity mappack=\"P\" mapfile=\"m.map\" name=\"N\"/></y><activity name=\"second\"/></x>", 1, "P",
         "N", ""},
        {"<activity/>", 1, "", "", ""},
        {"<x><act name=\"N\"/></x>", 0, "", "", ""},
        {"<x>\n\n<activity name=\"N\"></x>", 0, "", "", "XMLError in activity at line 3\n"},
    };
    for (const Case& c : cases) {
        // Each case overwrites the same file, which is then opened by its pack and its path within
        // the pack.
        dir.writeFile("Data/Pack/Activities/a.xml", c.xml);
        FileStream* stream = openDataFile("Pack", "Activities/a.xml");
        ASSERT_NE(stream, nullptr);
        testing::internal::CaptureStdout();
        ActivityHeader h = ActivityFile::readHeader(stream);
        std::string output = testing::internal::GetCapturedStdout();
        // The caller still owns the stream after the header has been read.
        delete stream;
        EXPECT_EQ(h.valid, c.valid) << c.xml;
        EXPECT_EQ(h.mappack, c.mappack) << c.xml;
        EXPECT_EQ(h.name, c.name) << c.xml;
        EXPECT_EQ(output, c.output) << c.xml;
    }
    // A null stream is accepted and gives an invalid header.
    EXPECT_EQ(ActivityFile::readHeader(nullptr).valid, 0);
}
