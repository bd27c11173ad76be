/*
 * Checks how a mesh's state is stored as bytes and how moving part values follow their targets
 * over time. A record is a count byte, seven bytes per selection in key order, then colour, draw
 * mode and flags at four bytes each. Reading merges the selections into those already there and
 * leaves the part values alone. A part value moves on each update towards a target that is set by
 * a caller or by the first part state whose conditions hold.
 */
#include <gtest/gtest.h>

#include <vector>

#include "foundation/DataStream.h"
#include "render/MeshMovingPart.h"
#include "render/MeshState.h"
#include "scene/BaseObject.h"

namespace {

// The least that makes a BaseObject usable for condition variables. destroy deletes the object, so
// it must not be called on one that lives on the stack.
class PartObject : public Scene::BaseObject {
public:
    PartObject() : BaseObject(0, nullptr) {}
    void destroy() override { delete this; }
};

std::vector<uint8_t> bytesOf(const MeshState& state) {
    DataStream out(true);
    state.write(out);
    // Copies the bytes out, because the stream goes out of scope on return.
    return std::vector<uint8_t>(out.buffer, out.buffer + out.size());
}

TEST(MeshState, WritesSelectionsInKeyOrder) {
    MeshState state;
    // The keys are added as 7, 1, 4 to show that the record sorts them. The fields are flags,
    // variant and extra.
    state.selections[7] = {1, 2, -1};
    state.selections[1] = {3, 255, 0};
    state.selections[4] = {0, 9, 0x01020304};
    state.colour = 0x80FF0000u;
    state.drawMode = 1;
    state.flags = 1;
    // Numbers are stored low byte first, so 0x01020304 becomes 4, 3, 2, 1. The size is 1 + 3 * 7 +
    // 12 = 34, and recordSize has to agree with what write produces.
    const std::vector<uint8_t> expected = {
        3,
        1, 3, 255, 0, 0, 0, 0,
        4, 0, 9, 4, 3, 2, 1,
        7, 1, 2, 0xFF, 0xFF, 0xFF, 0xFF,
        0, 0, 0xFF, 0x80, 1, 0, 0, 0, 1, 0, 0, 0,
    };
    EXPECT_EQ(bytesOf(state), expected);
    EXPECT_EQ(state.recordSize(), 34u);
}

TEST(MeshState, ReadMergesIntoExistingSelections) {
    MeshState source;
    source.selections[2] = {3, 1, -1};
    source.selections[5] = {0, 4, 7};
    source.colour = 0x11223344u;
    // Does not fit in one byte, so a draw mode cut to its low byte would come back as 2.
    source.drawMode = 0x102;
    source.flags = 0x10;
    std::vector<uint8_t> bytes = bytesOf(source);

    MeshState target;
    target.selections[2] = {9, 9, 9};    // replaced
    target.selections[8] = {1, 6, -1};   // not in the record: kept
    target.parts[1] = MovingPartState(); // never touched
    target.parts[1].value = 0.5f;
    DataStream in(bytes.data(), (int)bytes.size(), false);
    target.read(in);

    // Keys 2 and 5 come from the record, and key 8 was there before.
    ASSERT_EQ(target.selections.size(), 3u);
    EXPECT_EQ(target.selections[2].flags, 3);
    EXPECT_EQ(target.selections[2].variant, 1);
    EXPECT_EQ(target.selections[2].extra, -1);
    EXPECT_EQ(target.selections[5].variant, 4);
    EXPECT_EQ(target.selections[5].extra, 7);
    EXPECT_EQ(target.selections[8].variant, 6);
    EXPECT_EQ(target.parts[1].value, 0.5f);
    EXPECT_EQ(target.colour, 0x11223344u);
    EXPECT_EQ(target.drawMode, 0x102u);
    EXPECT_EQ(target.flags, 0x10u);
}

TEST(MeshState, CountAlwaysMatchesTheEntries) {
    MeshState state;
    // The counter is an int because a uint8_t would wrap at 255 and never end the loop. All 256
    // possible keys get an entry.
    for (int key = 0; key < 256; ++key) state.selections[(uint8_t)key] = {0, (uint8_t)key, 0};
    std::vector<uint8_t> bytes = bytesOf(state);
    // The count is one byte, and 256 would wrap to 0. Only 255 entries are written, so key 255,
    // the last in order, is left out.
    EXPECT_EQ(bytes[0], 255);
    EXPECT_EQ(bytes.size(), 1u + 255u * 7u + 12u);

    MeshState back;
    DataStream in(bytes.data(), (int)bytes.size(), false);
    back.read(in);
    // Ending exactly at the last byte shows that count and entries agree. Otherwise the colour
    // would be read from the wrong place.
    EXPECT_EQ(in.tell(), (int)bytes.size());
    EXPECT_EQ(back.selections.size(), 255u);
    EXPECT_EQ(back.selections[254].variant, 254);
    EXPECT_EQ(back.colour, 0xFFFFFFFFu);
}

TEST(MeshState, TruncatedRecordRaises) {
    MeshState state;
    state.selections[1] = {0, 0, 0};
    std::vector<uint8_t> bytes = bytesOf(state);
    // The whole record has 1 + 7 + 12 = 20 bytes. The cuts leave no count, a count without its
    // entry, half an entry, no trailing fields, and one byte too few.
    for (size_t cut : {0u, 1u, 5u, 8u, 19u}) {
        MeshState back;
        DataStream in(bytes.data(), (int)cut, false);
        EXPECT_THROW(back.read(in), StreamError) << cut;
    }
}

// One lamp part followed over a series of updates.
struct TimingCase {
    const char* what;
    // The duration is the time for a change of 1, not for the way to the target: with duration 1
    // and steps of 0.25, a rise to 0.3 gives 0.25 and then stops at 0.3.
    float delay, duration, start, target;
    float dt;
    std::vector<float> values;  // value after each update
};

TEST(MovingPartState, FollowsTargetWithDelayAndDuration) {
    const TimingCase cases[] = {
        {"rise waits for the delay", 2.0f, 0.5f, 0.0f, 1.0f, 0.25f,
         {0, 0, 0, 0, 0, 0, 0, 0, 0.5f, 1.0f, 1.0f}},
        {"fall ignores the delay", 2.0f, 0.5f, 1.0f, 0.0f, 0.25f, {0.5f, 0.0f, 0.0f}},
        {"zero duration jumps", 0.0f, 0.0f, 0.0f, 1.0f, 0.1f, {1.0f}},
        {"zero duration jumps after the delay", 0.15f, 0.0f, 0.0f, 1.0f, 0.1f, {0.0f, 0.0f, 1.0f}},
        {"zero duration and zero step", 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, {0.0f}},
        {"rise stops at the target", 0.0f, 1.0f, 0.0f, 0.3f, 0.25f, {0.25f, 0.3f, 0.3f}},
    };
    for (const TimingCase& c : cases) {
        MeshMovingPart part;
        part.delay = c.delay;
        part.duration = c.duration;
        part.initialValue = c.start;
        MovingPartState state(&part);
        EXPECT_EQ(state.value, c.start);
        state.target = c.target;
        for (size_t i = 0; i < c.values.size(); ++i) {
            // In the first case eight updates of 0.25 fill the delay of 2, and the one that
            // completes it does not yet move the value. Each later update adds 0.25 / 0.5 = 0.5. A
            // zero duration must jump, as dividing a zero step by it would give no number.
            state.update(c.dt, nullptr);
            EXPECT_FLOAT_EQ(state.value, c.values[i]) << c.what << " update " << i;
        }
        // A finished rise leaves the timer at 0, so the next rise waits the full delay again.
        if (c.target > c.start) {
            EXPECT_EQ(state.delayTimer, 0.0f) << c.what;
        }
    }
}

TEST(MovingPartState, DelayIsKeptAcrossTargetChanges) {
    MeshMovingPart part;
    part.delay = 1.0f;
    part.duration = 1.0f;
    MovingPartState state(&part);
    state.target = 1.0f;
    state.update(0.5f, nullptr);
    state.target = 0.0f; // nothing to do: already at the target
    state.update(0.5f, nullptr);
    // An update at the target neither advances nor clears the timer, so the next rise needs just
    // the other half second.
    EXPECT_EQ(state.delayTimer, 0.5f);
    state.target = 1.0f;
    state.update(0.5f, nullptr); // delay reaches 1
    EXPECT_EQ(state.value, 0.0f);
    state.update(0.5f, nullptr);
    EXPECT_EQ(state.value, 0.5f);
}

TEST(MovingPartState, FirstHoldingStateSetsTheTarget) {
    PartObject object;
    MeshMovingPart part;
    // With no duration the value jumps, so one update shows the new target.
    part.duration = 0.0f;
    MeshPartState on;
    on.target = 1.0f;
    MeshCondition lit;
    lit.variable = "lamp";
    lit.compare = MeshCondition::Equal;
    lit.value = VariableValue((int32_t)1);
    on.conditions.conditions.push_back(lit);
    MeshPartState half;
    half.target = 0.5f;
    // push_back stored a copy, so lit can be changed and used again for the second state.
    lit.value = VariableValue((int32_t)2);
    half.conditions.conditions.push_back(lit);
    part.states = {on, half};

    MovingPartState state(&part);
    state.target = 0.25f; // set by a caller; kept while no state holds
    state.update(0.1f, &object);
    EXPECT_EQ(state.target, 0.25f);
    object.variable("lamp") = VariableValue((int32_t)2);
    state.update(0.1f, &object);
    EXPECT_EQ(state.value, 0.5f);
    object.variable("lamp") = VariableValue((int32_t)1);
    state.update(0.1f, &object);
    EXPECT_EQ(state.value, 1.0f);

    // A state without conditions always holds.
    part.states.insert(part.states.begin(), MeshPartState{0.75f, {}});
    // The variable is still 1, so the state for 1 holds too. The new one wins because it stands
    // first in the list.
    state.update(0.1f, &object);
    EXPECT_EQ(state.target, 0.75f);
}

} // namespace
