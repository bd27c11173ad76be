// The active tool's lifecycle: replacing, finishing, and what reaches it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/EditorToolSlot.h"

namespace {

// Writes each call it receives as a line of text into a log owned by the test. The log is held by
// reference, so the "deleted" entry can still be read after the probe is gone. The base gets null
// pointers, so the overrides must not use what it was given.
struct Probe : EditorFeature {
    std::vector<std::string>& log;
    bool finishOnPress = false;
    Probe(std::vector<std::string>& log) : EditorFeature(nullptr, nullptr), log(log) {}
    ~Probe() override { log.push_back("deleted"); }
    void update(float) override { log.push_back("update"); }
    void drawOverlay() override { log.push_back("overlay"); }
    void onControl(int id, bool pressed) override { log.push_back("control " + std::to_string(id) + (pressed ? "+" : "-")); }
    void onMouseDown(const ScreenPoint&, uint16_t button, bool, bool, uint8_t) override {
        log.push_back("down " + std::to_string(button));
        // Sets the flag from inside the slot's own call, as a tool that finishes on a click does;
        // the slot must not delete it while this method is still running.
        if (finishOnPress) done = true;
    }
    void onMouseMove(const ScreenPoint&, const ScreenPoint&, uint16_t mask, bool, bool, uint8_t) override {
        log.push_back("move " + std::to_string(mask));
    }
    void onMouseUp(const ScreenPoint&, const ScreenPoint&, uint16_t button, bool, bool, uint8_t) override {
        log.push_back("up " + std::to_string(button));
    }
};

using Log = std::vector<std::string>;

}  // namespace

TEST(EditorToolSlot, FinishedToolIsDeletedByTheNextUpdateInsteadOfUpdated) {
    Log log;
    EditorToolSlot slot;
    auto* tool = new Probe(log);
    tool->finishOnPress = true;
    slot.replace(tool);
    EXPECT_FALSE(tool->done);

    EXPECT_FALSE(slot.onMouseDown({5, 6}, 1, false, false, 0));
    EXPECT_TRUE(tool->done);
    // Until the next update it still gets overlay, controls and mouse calls.
    slot.drawOverlay();
    slot.onControl(27, true);
    EXPECT_FALSE(slot.onMouseMove({}, {}, 1, false, false, 0));
    EXPECT_FALSE(slot.onMouseUp({}, {}, 1, false, false, 0));
    // Deletes the finished tool without updating it, which is why the log has no "update". The
    // local pointer dangles from here on, so only the slot and the log are checked.
    slot.update(0.1f);
    EXPECT_EQ(slot.tool(), nullptr);
    slot.update(0.1f);
    EXPECT_EQ(log, (Log{"down 1", "overlay", "control 27+", "move 1", "up 1", "deleted"}));
}

TEST(EditorToolSlot, ReplacingAndDestroyingDeleteTheUnfinishedTool) {
    // Declared outside the inner scope because the probes still write to them when the slot is
    // destroyed.
    Log first, second;
    {
        EditorToolSlot slot;
        slot.replace(new Probe(first));
        slot.update(0.1f);
        slot.replace(new Probe(second));
        // Checked while the slot is alive, so this "deleted" comes from replace() and not from the
        // slot's destructor.
        EXPECT_EQ(first, (Log{"update", "deleted"}));
        slot.onControl(6, false);
    }
    EXPECT_EQ(second, (Log{"control 6-", "deleted"}));
}

TEST(EditorToolSlot, WithoutAToolNothingHappens) {
    EditorToolSlot slot;
    slot.update(0.1f);
    slot.drawOverlay();
    slot.onControl(17, true);
    // With no tool to ask, a mouse press must return false instead of reaching through a null
    // pointer.
    EXPECT_FALSE(slot.onMouseDown({}, 1, false, false, 0));
    EXPECT_EQ(slot.tool(), nullptr);
}
