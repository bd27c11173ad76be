// "Sample Line" with X1A's straight leg deleted and laid again in the route
// editor, nothing put back on it: the post of signal WGAW went with the leg.
// Explore, `B1 WG1 RWI`: the route is set and traffic control keeps running
// WGAW (it shows "Caution"), but the panel shows it as a signal without a
// post: no lamp, and pointing at it says so instead of naming an aspect.
#include <gtest/gtest.h>

#include <string>

#include "ExploreSession.h"
#include "RelaidLegs.h"
#include "traffic/Block.h"
#include "traffic/BlockElement.h"
#include "traffic/Control.h"
#include "traffic/SchematicFixtures.h"
#include "traffic/Signal.h"
#include "traffic/SignalState.h"

namespace {

class SignalWithoutPost : public explore::Session {
protected:
    void editSample() override { ASSERT_EQ(relaid::relayLegs({"X1A"}), ""); }
};

TEST_F(SignalWithoutPost, ThePanelShowsNoAspectForIt) {
    command("B1 WG1 RWI");
    run(10.0f);
    TrafficControl::Signal* wgaw = mode->panel->control->findSignal("WGAW");
    ASSERT_NE(wgaw, nullptr);
    ASSERT_TRUE(wgaw->currentState);

    EXPECT_EQ(wgaw->currentState->name, "Caution") << "traffic control runs the signal as before";

    mode->onCommand(602);
    step();
    const TrafficControl::Display& panel = *mode->panel;
    const Vector2D symbol =
        panel.topLeft + panel.pan + wgaw->symbolOffset(ScreenPoint(panel.grid[0], panel.grid[1])) + Vector2D(5, 5);
    ASSERT_TRUE(panel.contains(ScreenPoint(int16_t(symbol.x), int16_t(symbol.y)))) << "WGAW lies in the panel's view";
    mouseMove(int(symbol.x), int(symbol.y));
    ASSERT_EQ(panel.hoveredSignal, wgaw);

    // What the panel draws in the mode's frame.
    RecordingEngine drawn;
    Render::RenderEngine* own = mode->panel->engine;
    mode->panel->engine = &drawn;
    mode->drawOverlay();
    mode->panel->engine = own;
    EXPECT_NE(drawn.text("Signal WGAW"), nullptr);
    EXPECT_EQ(drawn.text("Caution"), nullptr) << "no aspect is named for a signal no post shows";
    EXPECT_NE(drawn.text("No post on the map"), nullptr);
    const Vector2D o = symbol - Vector2D(5, 5);
    for (const DrawCall& r : drawn.of(DrawCall::Rect))
        if (r.a == o + Vector2D(3, 3) && r.b == o + Vector2D(7, 7)) {
            EXPECT_EQ(r.colour, 0u) << "no lamp";
        }

    // A signal whose post stands shows its aspect as before.
    TrafficControl::Signal* wgae = mode->panel->control->findSignal("WGAE");
    ASSERT_NE(wgae, nullptr);
    const Vector2D other =
        panel.topLeft + panel.pan + wgae->symbolOffset(ScreenPoint(panel.grid[0], panel.grid[1])) + Vector2D(5, 5);
    mouseMove(int(other.x), int(other.y));
    ASSERT_EQ(panel.hoveredSignal, wgae);
    drawn.calls.clear();
    mode->panel->engine = &drawn;
    mode->drawOverlay();
    mode->panel->engine = own;
    EXPECT_EQ(drawn.text("No post on the map"), nullptr);
    EXPECT_NE(drawn.text(wgae->currentState ? wgae->currentState->name.c_str() : ""), nullptr);
}

}  // namespace
