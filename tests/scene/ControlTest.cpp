// The traffic-control system as the world drives it: the one-second tick and
// junction look-up.
#include <gtest/gtest.h>
#include "traffic/Control.h"
#include "traffic/Junction.h"

namespace {

// A Control starts at clock 43200 with an empty accumulator. One 2.5 second step advances the
// clock by a single tick and leaves 1.5 behind; the next step of 0.01 makes 1.51, ticks once more
// and leaves 0.51.
TEST(ControlTest, OneTickPerUpdateAtMost) {
    struct Case {
        const char* what;
        std::vector<float> steps;
        uint32_t clock;
        double accumulator;
    };
    const Case cases[] = {
        {"below a second", {0.3f, 0.3f, 0.3f}, 43200, 0.9},
        {"remainder carries over", {2.5f}, 43201, 1.5},
        {"carried second ticks again", {2.5f, 0.01f}, 43202, 0.51},
        {"zero step forces a tick", {0.0f}, 43201, -1.0},
        {"borrowed second is paid back", {0.0f, 1.5f}, 43201, 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Control control;
        for (float dt : c.steps) control.update(dt);
        EXPECT_EQ(control.clock, c.clock);
        // The steps are floats summed in a double, so 0.3f three times is not exactly 0.9 and
        // needs a tolerance.
        EXPECT_NEAR(control.accumulator, c.accumulator, 1e-6);
    }
}

TEST(ControlTest, FindJunctionIsExact) {
    Control control;
    // The constructor enters the junction in the control's list, and its destructor takes it out
    // again.
    TrafficControl::Junction* w1 = new TrafficControl::Junction(&control, "W1");
    EXPECT_EQ(control.findJunction("W1"), w1);
    EXPECT_EQ(control.findJunction("w1"), nullptr);
    EXPECT_EQ(control.findJunction("W2"), nullptr);
    // Failed look-ups must not add entries.
    EXPECT_EQ(control.junctions.size(), 1u);
    delete w1;
    EXPECT_EQ(control.findJunction("W1"), nullptr);
    new TrafficControl::Junction(&control, "W3"); // the system deletes it
}

} // namespace
