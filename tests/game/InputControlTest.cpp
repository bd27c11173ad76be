// Binding files and the per-update evaluation of a control set.
#include <gtest/gtest.h>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>
#include "fixtures/TempDir.h"
#include "foundation/InputControl.h"

namespace {

// The same numbers appear in the binding files as hexadecimal text, so key='41' is VkA and
// key='26' is VkUp.
const uint16_t VkShift = 0x10, VkCtrl = 0x11, VkA = 0x41, VkB = 0x42, VkUp = 0x26, VkNum8 = 0x68;

// Controls "FIRST" (0), "SECOND" (1), "THIRD" (2); records every report.
class TestControls : public InputControl {
public:
    // Kept in the order of arrival, so tests can also check the order of reports within one
    // update.
    std::vector<std::pair<int, bool>> reports;
    std::vector<uint8_t> activations;
    std::vector<std::string> unknown;

    // The comparison is case-sensitive. A name that is not in the table is noted in unknown, and
    // the -1 makes the loader drop that binding.
    int controlIndex(const String& name) override {
        static const char* names[] = {"FIRST", "SECOND", "THIRD"};
        for (int i = 0; i < 3; i++)
            if (name == names[i]) return i;
        unknown.push_back(name.c_str());
        return -1;
    }
    void onControl(int index, bool pressed) override { reports.push_back({index, pressed}); }
    void setActive(uint8_t f) override { activations.push_back(f); }

    // Swapping empties the list, so every expectation sees just the reports made since the
    // previous take.
    std::vector<std::pair<int, bool>> take() {
        std::vector<std::pair<int, bool>> r;
        r.swap(reports);
        return r;
    }
};

typedef std::vector<std::pair<int, bool>> Reports;

class InputControlTest : public ::testing::Test {
protected:
    TempDir dir;
    TestControls controls;

    // The focus is a static pointer shared by all sets, so it is cleared before and after each
    // test to keep one test's focus from reaching another.
    void SetUp() override { InputControl::focused = nullptr; }
    void TearDown() override { InputControl::focused = nullptr; }

    // Attributes are written with ' here and stored with ".
    void bind(std::string events) {
        // Every apostrophe is replaced, so the attribute values given here cannot contain one
        // themselves.
        for (char& c : events)
            if (c == '\'') c = '"';
        // The file stays in the test's directory after loading, so further sets can read the same
        // bindings from it.
        dir.writeFile("Config/Test.control", "<controls>" + events + "</controls>");
        controls.loadBindings("Test.control");
    }
};

}  // namespace

// Only the low 16 bits are kept, so "12345" gives 0x2345. One character that is not a hexadecimal
// digit makes the whole text 0: "4G" does not give 4. The prefix without digits gives 0 too.
TEST(InputControlKeys, KeyTextIsHexadecimalKeptIn16Bits) {
    struct Case {
        const char* text;
        uint16_t key;
    } cases[] = {{"41", 0x41}, {"0x26", 0x26}, {"0X1b", 0x1B}, {"", 0}, {"0x", 0}, {"zz", 0},
                 {"4G", 0},   {"12345", 0x2345}, {"-1", 0}};
    for (const Case& c : cases) EXPECT_EQ(InputControl::parseKey(c.text), c.key) << c.text;
}

TEST_F(InputControlTest, BindingFileAttributesAreReadCaseSensitively) {
    // Elements are found inside a group and with a namespace prefix. Values count only in lower
    // case: 'ON' and 'TRUE' are treated as if the attribute were not set.
    bind("<event key='41' name='FIRST' shift='on' ctrl='off' sharedai='true'/>"
         "<group><x:event key='0x42' mouse='2' name='SECOND' shift='ON' alwaysavailable='true'/></group>"
         "<event key='43' name='first'/><event name='THIRD' ctrl='on' alwaysavailable='TRUE'/>");
    // Four events give three bindings, because the name "first" matches no control.
    ASSERT_EQ(controls.bindings.size(), 3u);
    EXPECT_EQ(controls.unknown, std::vector<std::string>{"first"});
    const ControlBinding& a = *controls.bindings[0];
    EXPECT_EQ(a.flags, ControlBinding::HasKey);
    EXPECT_EQ(a.key, 0x41);
    // Modifier modes as read from the file: 0 for no condition, 1 for "on", 2 for "off".
    EXPECT_EQ(a.shiftMode, 1);
    EXPECT_EQ(a.ctrlMode, 2);
    EXPECT_EQ(a.shared, 1);
    const ControlBinding& b = *controls.bindings[1];
    EXPECT_EQ(b.flags, ControlBinding::HasKey | ControlBinding::HasMouse);
    EXPECT_EQ(b.mouseButton, 2);
    EXPECT_EQ(b.shiftMode, 0);
    EXPECT_EQ(b.controlIndex, 1);
    const ControlBinding& c = *controls.bindings[2];
    // Without key and mouse attributes the binding is still kept, just with no flags set.
    EXPECT_EQ(c.flags, 0);
    EXPECT_EQ(c.alwaysAvailable, 0);
    ASSERT_EQ(controls.alwaysAvailable.size(), 1u);
    // The list points at the same binding object that bindings holds; it is not a copy.
    EXPECT_EQ(controls.alwaysAvailable[0], &b);
}

TEST_F(InputControlTest, MissingOrBrokenFilesGiveNoBindings) {
    controls.loadBindings("Missing.control");
    EXPECT_TRUE(controls.bindings.empty());
    // In both texts a well-formed event comes before the broken part. It must not survive: a file
    // gives all of its bindings or none.
    for (const char* text : {"<controls><event key=\"41\" name=\"FIRST\"/>></controls>",
                             "<controls>\n<event key=\"41\" name=\"FIRST\"/>\n<!-- <![CDATA[ -->"}) {
        dir.writeFile("Config/Broken.control", text);
        testing::internal::CaptureStdout();
        controls.loadBindings("Broken.control");
        std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_TRUE(controls.bindings.empty()) << text;
        // With 0 as its start position, rfind can match only at the beginning, so this tests for a
        // prefix.
        EXPECT_EQ(printed.rfind("Binding file Config/Broken.control is not valid XML", 0), 0u) << printed;
        // If the first line break is also the last character, exactly one line was printed.
        EXPECT_EQ(printed.find('\n'), printed.size() - 1) << "one line: " << printed;
    }
    // Programmatic presses still work without bindings.
    controls.triggerControl(1, true, false, false, 0);
    EXPECT_EQ(controls.controlState(1).pressed, 1);
}

// A broken file is reported in one line and the next place is read instead:
// the user's folder, then the pack "Global".
TEST_F(InputControlTest, BrokenFileFallsBackToTheNextPlace) {
    // The two files differ in key and control, so the binding that is found tells which file it
    // came from.
    dir.writeFile("Config/Keys.control", "<controls><event key=\"41\" name=\"FIRST\"/>></controls>");
    dir.writeFile("Data/Global/Config/Keys.control", "<controls><event key=\"42\" name=\"SECOND\"/></controls>");
    testing::internal::CaptureStdout();
    controls.loadBindings("Keys.control");
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed.rfind("Binding file Config/Keys.control is not valid XML", 0), 0u) << printed;
    EXPECT_EQ(printed.find('\n'), printed.size() - 1) << "one line: " << printed;
    ASSERT_EQ(controls.bindings.size(), 1u);
    EXPECT_EQ(controls.bindings[0]->controlIndex, 1);
    EXPECT_EQ(controls.bindings[0]->key, 0x42);
}

TEST_F(InputControlTest, HeldKeyReportsOnePressAndOneRelease) {
    bind("<event key='41' name='FIRST'/>");
    controls.update(0.1f);
    EXPECT_TRUE(controls.take().empty());
    // Key events are only recorded; update is what evaluates them and reports.
    controls.keyDown(VkA);
    EXPECT_TRUE(controls.take().empty()) << "recording alone reports nothing";
    controls.update(0.1f);
    EXPECT_EQ(controls.take(), (Reports{{0, true}}));
    controls.keyDown(VkA);  // repeated key-down
    controls.update(0.1f);
    controls.update(0.25f);
    EXPECT_TRUE(controls.take().empty());
    // The two updates after the press add 0.1 and 0.25. The update that made the press adds
    // nothing, otherwise this would be 0.45.
    EXPECT_FLOAT_EQ(controls.controlState(0).heldTime, 0.35f);
    controls.keyUp(VkA);
    controls.update(0.1f);
    EXPECT_EQ(controls.take(), (Reports{{0, false}}));
    EXPECT_EQ(controls.controlState(0).released, 1);
}

// A key that goes down and up between two updates (a tap shorter than a
// frame) is pressed in the next update and released in the one after, with
// the modifiers held when it went down.
TEST_F(InputControlTest, TapBetweenUpdatesIsPressedThenReleased) {
    // FIRST and SECOND share a key and differ only in Shift, so the reported index shows which
    // modifier state was applied to the tap.
    bind("<event key='41' name='FIRST' shift='off'/><event key='41' name='SECOND' shift='on'/>"
         "<event mouse='1' name='THIRD'/>");
    struct Case {
        const char* name;
        std::vector<std::pair<uint16_t, bool>> events;  // key (0x100 + n: mouse button n), down
        Reports first, second;
    } cases[] = {
        {"tap", {{VkA, true}, {VkA, false}}, {{0, true}}, {{0, false}}},
        {"shift held over the tap", {{VkShift, true}, {VkA, true}, {VkA, false}, {VkShift, false}},
         {{1, true}}, {{1, false}}},
        {"shift after the tap", {{VkA, true}, {VkA, false}, {VkShift, true}}, {{0, true}}, {{0, false}}},
        {"key still down", {{VkA, true}, {VkA, false}, {VkA, true}}, {{0, true}, {0, false}, {0, true}}, {}},
        {"two taps", {{VkA, true}, {VkA, false}, {VkA, true}, {VkA, false}}, {{0, true}, {0, false}, {0, true}},
         {{0, false}}},
        {"mouse button", {{0x101, true}, {0x101, false}}, {{2, true}}, {{2, false}}},
    };
    for (const Case& c : cases) {
        // A new set for each case, so no key state or outstanding release is carried over from the
        // one before.
        TestControls set;
        set.loadBindings("Test.control");
        for (const auto& e : c.events) {
            // Codes above 0xFF stand for mouse buttons: 0x101 less 0x100 is button 1.
            if (e.first > 0xFF) e.second ? set.mouseButtonDown(e.first - 0x100) : set.mouseButtonUp(e.first - 0x100);
            else e.second ? set.keyDown(e.first) : set.keyUp(e.first);
        }
        // The first update reports the press, the second a release still outstanding, and the
        // third must find nothing left. With two taps the first update reports press, release,
        // press, and the last release waits for the second.
        set.update(0.1f);
        EXPECT_EQ(set.take(), c.first) << c.name;
        set.update(0.1f);
        EXPECT_EQ(set.take(), c.second) << c.name;
        set.update(0.1f);
        EXPECT_TRUE(set.take().empty()) << c.name;
    }
}

// At a low frame rate a user's quick taps fall into consecutive updates, or
// several into one: every tap is reported as a press.
TEST_F(InputControlTest, QuickTapsAreEachPressed) {
    bind("<event key='41' name='FIRST'/>");
    auto tap = [this] {
        controls.keyDown(VkA);
        controls.keyUp(VkA);
    };
    tap();
    controls.update(0.4f);
    EXPECT_EQ(controls.take(), (Reports{{0, true}}));
    // The first tap's release is still outstanding here, so the next update has to report it
    // before the new press; without it the two taps would look like one long press.
    tap();
    controls.update(0.4f);
    EXPECT_EQ(controls.take(), (Reports{{0, false}, {0, true}})) << "the second tap in the next update";
    controls.update(0.4f);
    EXPECT_EQ(controls.take(), (Reports{{0, false}}));
    // Held down, no new press: nothing more is reported.
    controls.keyDown(VkA);
    controls.update(0.4f);
    controls.update(0.4f);
    EXPECT_EQ(controls.take(), (Reports{{0, true}}));
}

TEST_F(InputControlTest, ShiftAndCtrlConditions) {
    bind("<event key='41' name='FIRST' shift='off'/><event key='41' name='SECOND' shift='on'/>"
         "<event key='42' name='THIRD' ctrl='on'/>");
    controls.keyDown(VkShift);
    controls.keyDown(VkA);
    controls.update(0.1f);
    EXPECT_EQ(controls.take(), (Reports{{1, true}}));
    // A stays down, and letting go of Shift alone moves the press from SECOND to FIRST. The
    // reports follow the order of the bindings, so the new press comes before the old release.
    controls.keyUp(VkShift);
    controls.update(0.1f);
    EXPECT_EQ(controls.take(), (Reports{{0, true}, {1, false}}));
    controls.keyDown(VkShift);  // pressed after the key: "off" releases
    controls.update(0.1f);
    EXPECT_EQ(controls.take(), (Reports{{0, false}, {1, true}}));
    // B alone does not meet ctrl='on'. When Ctrl follows, the binding is met without a second
    // key-down for B.
    controls.keyDown(VkB);
    controls.update(0.1f);
    EXPECT_TRUE(controls.take().empty());
    controls.keyDown(VkCtrl);
    controls.update(0.1f);
    EXPECT_EQ(controls.take(), (Reports{{2, true}}));
}

TEST_F(InputControlTest, BindingWithoutKeyFiresAtAnyKeyReport) {
    // Key 0 names no particular key, so a report of B is enough as long as Ctrl is up.
    bind("<event key='0' name='FIRST' ctrl='off'/><event mouse='1' name='SECOND'/>");
    controls.update(0.1f);
    EXPECT_TRUE(controls.take().empty()) << "nothing reported, nothing evaluated";
    controls.keyDown(VkB);
    controls.update(0.1f);
    EXPECT_EQ(controls.take(), (Reports{{0, true}}));
    // A mouse binding is met only by reported buttons, which no mode reports.
    controls.mouseButtonDown(1);
    controls.update(0.1f);
    EXPECT_EQ(controls.take(), (Reports{{1, true}}));
}

// Two keys for one control: either one holds it, and its timers run once.
TEST_F(InputControlTest, ControlBoundToTwoKeysIsHeldByEither) {
    bind("<event key='26' name='FIRST'/><event key='68' name='FIRST'/>");
    controls.keyDown(VkUp);
    controls.update(0.5f);
    EXPECT_EQ(controls.take(), (Reports{{0, true}}));
    // Num8 goes down before Up is let go, and both fall into one update, so the control is held
    // throughout and no release is reported.
    controls.keyDown(VkNum8);
    controls.keyUp(VkUp);
    controls.update(0.5f);
    EXPECT_TRUE(controls.take().empty());
    // Only the second update adds its 0.5, and adds it once. Timers run per binding would give a
    // larger value.
    EXPECT_FLOAT_EQ(controls.controlState(0).heldTime, 0.5f);
    controls.keyUp(VkNum8);
    controls.update(0.5f);
    EXPECT_EQ(controls.take(), (Reports{{0, false}}));
}

TEST_F(InputControlTest, DisabledSetEvaluatesOnlyAlwaysAvailableBindings) {
    bind("<event key='41' name='FIRST'/><event key='42' name='SECOND' alwaysavailable='true'/>");
    controls.keyDown(VkA);
    controls.update(0.1f);
    // Discards the press report, so that the next take holds only what happened while the set was
    // disabled.
    controls.take();
    // While disabled, the release of A is not evaluated, so FIRST is neither reported nor
    // released. SECOND still reacts because its binding is always available.
    controls.enabled = 0;
    controls.keyUp(VkA);
    controls.keyDown(VkB);
    controls.update(0.1f);
    EXPECT_EQ(controls.take(), (Reports{{1, true}}));
    EXPECT_EQ(controls.controlState(0).pressed, 1) << "held when the set was disabled";
}

// The arguments of triggerControl after the index are: pressed, event only, hold until released,
// and the time in seconds.
TEST_F(InputControlTest, ProgrammaticPresses) {
    bind("<event key='41' name='FIRST'/><event key='42' name='SECOND'/>");
    // Timed press: ends by itself, without a report.
    controls.triggerControl(0, true, false, false, 5.0f);
    // The report comes from the call itself; no update is needed.
    EXPECT_EQ(controls.take(), (Reports{{0, true}}));
    // Four seconds of the five pass here, so the control is still pressed. The fifth update uses
    // up the time and ends the press.
    for (int i = 0; i < 4; i++) controls.update(1.0f);
    EXPECT_EQ(controls.controlState(0).pressed, 1);
    controls.update(1.0f);
    EXPECT_EQ(controls.controlState(0).pressed, 0);
    EXPECT_EQ(controls.controlState(0).released, 1);
    EXPECT_TRUE(controls.take().empty());
    // Until released: the time is ignored; only releaseHold ends it.
    controls.triggerControl(1, true, false, true, 1.0f);
    // Three seconds go by against a given time of one, and the hold remains.
    for (int i = 0; i < 3; i++) controls.update(1.0f);
    EXPECT_EQ(controls.controlState(1).pressed, 1);
    // A key release of a programmatically held control is heard but changes nothing.
    controls.keyDown(VkB);
    controls.update(0.1f);
    controls.keyUp(VkB);
    controls.update(0.1f);
    // The press in this list comes from triggerControl; the key-down adds no second one because
    // the control was already pressed.
    EXPECT_EQ(controls.take(), (Reports{{1, true}, {1, false}}));
    EXPECT_EQ(controls.controlState(1).pressed, 1);
    controls.controlState(1).releaseHold();
    EXPECT_EQ(controls.controlState(1).pressed, 0);
    // Event only: reported, state untouched; a programmatic release always acts.
    controls.triggerControl(2, true, true, false, 0);
    EXPECT_EQ(controls.controlState(2).pressed, 0);
    // Event only is set here as well, yet the release changes the state, unlike the press before
    // it.
    controls.triggerControl(2, false, true, false, 0);
    EXPECT_EQ(controls.controlState(2).released, 1);
    EXPECT_EQ(controls.take(), (Reports{{2, true}, {2, false}}));
}

TEST_F(InputControlTest, LatchedPressWaitsForTheKeyToGoUp) {
    bind("<event key='41' name='FIRST'/>");
    controls.keyDown(VkA);
    controls.update(0.1f);
    // After latch, the key that is still down must not press the control again, even when the
    // report of B has the bindings evaluated once more.
    controls.controlState(0).latch();
    controls.keyDown(VkB);  // any other report re-evaluates
    controls.update(0.1f);
    EXPECT_EQ(controls.take(), (Reports{{0, true}}));
    // Letting A go reports the release and lifts the latch, so the next key-down counts as a new
    // press.
    controls.keyUp(VkA);
    controls.update(0.1f);
    controls.keyDown(VkA);
    controls.update(0.1f);
    EXPECT_EQ(controls.take(), (Reports{{0, false}, {0, true}}));
    // A programmatic press is not latched.
    controls.triggerControl(1, true, false, false, 0);
    controls.controlState(1).latch();
    EXPECT_EQ(controls.controlState(1).pressed, 1);
}

TEST_F(InputControlTest, ReleasedControlsStayLiveForThirtySeconds) {
    bind("<event key='41' name='FIRST'/>");
    controls.keyDown(VkA);
    controls.update(0.1f);
    controls.keyUp(VkA);
    controls.update(0.1f);
    EXPECT_EQ(controls.liveCount, 1);
    // After 29 seconds the control is still live; one more second brings it to 30 and takes it out
    // of the count.
    controls.update(29.0f);
    EXPECT_EQ(controls.liveCount, 1);
    controls.update(1.0f);
    EXPECT_EQ(controls.liveCount, 0);
    // With no live control, update leaves even the timers alone, so the release time has to be
    // exactly the same after five more seconds.
    float t = controls.controlState(0).releaseTime;
    controls.update(5.0f);
    EXPECT_EQ(controls.controlState(0).releaseTime, t) << "an idle set does not evaluate";
}

TEST_F(InputControlTest, FocusMovesAndClearsThePreviousSet) {
    bind("<event key='41' name='FIRST'/>");
    TestControls other;
    controls.setFocus(FocusOwnCab);
    EXPECT_TRUE(controls.isFocused());
    controls.keyDown(VkA);
    controls.update(0.1f);
    // Changing the kind of focus on the same set reports the new value, 2, without a 0 in between.
    // The 0 comes only when the other set takes the focus.
    controls.setFocus(FocusOtherView);
    EXPECT_EQ(controls.focus, FocusOtherView);
    other.setFocus(FocusOwnCab);
    EXPECT_TRUE(other.isFocused());
    EXPECT_FALSE(controls.isFocused());
    EXPECT_EQ(controls.focus, FocusNone);
    EXPECT_EQ(controls.activations, (std::vector<uint8_t>{1, 2, 0}));
    // Losing the focus forgets the recorded keys and releases held controls. Otherwise A would
    // stay pressed, since its key-up would go to the other set.
    EXPECT_TRUE(controls.keyStates.empty());
    EXPECT_EQ(controls.controlState(0).pressed, 0);
    EXPECT_EQ(controls.controlState(0).released, 1);
    // setFocus(0) on a set that is not focused still empties the focus.
    controls.setFocus(FocusNone);
    EXPECT_EQ(InputControl::focused, nullptr);
    // A focused set that goes away gives the focus up.
    {
        // The destructor has to clear the static pointer, or it would go on pointing at a set that
        // no longer exists.
        TestControls temporary;
        temporary.setFocus(FocusOwnCab);
    }
    EXPECT_EQ(InputControl::focused, nullptr);
}
