// A click on the signalman's panel goes to the panel, also where a window of
// the mode lies behind it: what is drawn on top takes the click. The modes'
// windows are drawn first and the panel over them; the game offered every
// press to the windows first, so the panel, which still drew its cursor,
// looked bound while the click went to the window hidden under it.
#include <gtest/gtest.h>

#include "ExploreSession.h"
#include "SampleTool.h"
#include "activity/Activity.h"
#include "fixtures/ActivitySession.h"
#include "fixtures/LinesideHands.h"
#include "fixtures/TempDir.h"
#include "fixtures/TrackHands.h"
#include "hud/HUDFrame.h"
#include "tools/sample/SamplePlan.h"
#include "traffic/Block.h"
#include "traffic/BlockElement.h"
#include "traffic/Control.h"
#include "traffic/TrackBindings.h"
#include "traffic/TrackCursor.h"
#include "traffic/PathReservation.h"

namespace {

// The route editor on the sample line as a user mends X1A's straight leg:
// the leg deleted and laid again, an axle counter placed where the block
// joint at WG1 | WGA stood, Edit object on it, and a click on that
// boundary in the panel where the Edit object window reaches down behind it.
TEST(PanelOverWindows, EditorBindsTheAxleCounterClickedWhereTheEditWindowLiesBehind) {
    TempDir dir;
    std::string printed;
    ASSERT_TRUE(makeSampleWithTool(dir.path() + "/work", &printed)) << printed;
    fixtures::EditorHands hands;
    hands.startGame();
    hands.openMap("sample", "Sample Line.map");
    const sample::LinePlan plan = sample::samplePlan();
    const sample::SwitchPlan* x1a = nullptr;
    for (const sample::SwitchPlan& s : plan.switches)
        if (s.name == "X1A") x1a = &s;
    ASSERT_NE(x1a, nullptr);
    ASSERT_EQ(fixtures::relayLegStraightOn(hands, plan.rowPoint(x1a->row, x1a->s), EditorTrackStraight), "");

    Scene::TerrainTrackObject* counter =
        fixtures::addObject(hands, "Axle counter", plan.rowPoint(sample::RowA, 100.5f), {});
    ASSERT_NE(counter, nullptr);
    ASSERT_NE(fixtures::editObject(hands, counter), nullptr);
    auto* window = hands.control<Scene::HUDFrame>("editobj");
    ASSERT_TRUE(window && window->visible);

    // The boundary's point on the schematic, brought under the window.
    TrafficControl::Block* wga = hands.editor->controls.front()->findBlock("WGA");
    ASSERT_NE(wga, nullptr);
    const int32_t boundary = wga->elements.front()->startPoint;
    const ScreenPoint under{int16_t(window->position.x + 60), 450};
    fixtures::clickPanelAt(hands, boundary, under);
    ASSERT_TRUE(fixtures::schematic(hands)->contains(under));
    ASSERT_GE(float(under.y), window->position.y);
    ASSERT_LE(float(under.y), window->position.y + window->size.y) << "the window lies behind the point";

    TrafficControl::Boundary marked;
    ASSERT_TRUE(TrafficControl::boundaryAt(counter->controlCursor, &marked)) << "the click bound the counter";
    EXPECT_EQ(TrafficControl::boundaryName(marked), "WG1 | WGA");
    hands.endGame();
}

// The middle of the block's first element on the panel.
Vector2D blockPoint(const TrafficControl::Display& panel, const char* name) {
    const TrafficControl::BlockElement* e = panel.control->findBlock(name)->elements.front();
    return (panel.toScreen(e->startPoint) + panel.toScreen(e->endPoint)) * 0.5f;
}

// Explore: the add-vehicle window dragged down behind the panel; Set route,
// a click on Y1, then one on WG1 where the window lies behind: the route is set.
class ExplorePanelOverWindows : public explore::Session {};

TEST_F(ExplorePanelOverWindows, TheRouteToolTakesTheClickWhereTheAddVehicleWindowLiesBehind) {
    mode->onCommand(501);
    auto* window = mode->menuRoot->getControl<Scene::HUDFrame>("addveh");
    ASSERT_TRUE(window->visible);
    mode->onCommand(602);
    mode->onCommand(604);
    step();
    const Vector2D target = blockPoint(*mode->panel, "WG1");
    window->move(target - window->position - window->size * 0.5f);
    const ScreenPoint at{int16_t(target.x), int16_t(target.y)};
    ASSERT_TRUE(mode->panel->contains(at));
    const Vector2D y1 = blockPoint(*mode->panel, "Y1");
    click(int(y1.x), int(y1.y));
    click(at.x, at.y);
    step();
    ASSERT_EQ(mode->game->world, game.world);
    bool set = false;
    for (const TrafficControl::PathReservation* r : mode->panel->control->setRoutes)
        set = set || (r->from == "Y1" && r->to == "WG1");
    EXPECT_TRUE(set) << "the second click reached the panel, not the window behind it";
}

// An activity: the debug window (Traffic control > Debug lists) behind the
// panel; the command field opened, then a click on the panel where a list of
// the window lies behind closes the field, as a click elsewhere on the panel does.
TEST(ActivityPanelOverWindows, AClickOnThePanelWhereTheDebugWindowLiesBehindIsThePanels) {
    TempDir dir;
    std::string printed;
    ASSERT_TRUE(makeSampleWithTool(dir.path() + "/work", &printed)) << printed;
    ActivitySession session;
    ASSERT_TRUE(session.loadActivity("Sample", "Morning Service.act", 1, &printed)) << printed;
    Activity& mode = *session.mode;
    mode.onCommand(Activity::CommandDebugWindow);
    auto* window = mode.hudRoot->getControl<Scene::HUDFrame>("tcdbg");
    auto* systems = mode.hudRoot->getControl<Scene::HUDList>("tcdbg_systems");
    ASSERT_TRUE(window->visible);
    mode.onCommand(Activity::CommandControlView);
    mode.onCommand(Activity::CommandConsole);
    session.step(0.05f);
    ASSERT_EQ(mode.panel->commandActive, 1);
    const ScreenPoint at{int16_t(systems->position.x + 20), int16_t(mode.panel->topLeft.y + 20)};
    ASSERT_TRUE(mode.panel->contains(at));
    ASSERT_LE(float(at.y), systems->position.y + systems->HUDControl::size.y) << "the list lies behind the point";
    const int32_t chosen = systems->selected;
    session.game.onMouseMove(at, ScreenPoint{0, 0}, 0, false, false, 0);
    session.game.onMouseDown(at, 1, false, false, 0);
    session.game.onMouseUp(at, ScreenPoint{0, 0}, 1, false, false, 0);
    EXPECT_EQ(mode.panel->commandActive, 0) << "the panel took the click";
    EXPECT_EQ(systems->selected, chosen) << "the hidden list did not";
}

}  // namespace
