// Routes as timetables use them: a displaced route stays valid, and routes
// forget the model when it is read anew.
#include <gtest/gtest.h>
#include "TrafficFixtures.h"
#include "traffic/Platform.h"
#include "traffic/Route.h"
#include "traffic/Timetable.h"
#include "traffic/TimetableEntry.h"

using namespace TrafficControl;

namespace {

// The duty starts at 13:00:00 on route R and joins blocks A and C; the one %s takes the train's
// code, so trains that share everything else can be told apart.
const char* duty = "<train code=\"%s\"><duty number=\"100411\" route=\"R\" time=\"13:00:00\">"
                   "<join blocks=\"A,C\"/></duty></train>";

std::string train(const char* code) {
    char text[256];
    std::snprintf(text, sizeof text, duty, code);
    return text;
}

TEST(RouteTest, TimetablesKeepTheRouteTheyWereReadWith) {
    std::unique_ptr<Control> control = loadSystem(timetableLayout());
    applyOverlay(*control, "<r><route code=\"R\" totaltime=\"600\" end=\"C\"><times>"
                           "<depart platform=\"N1\" time=\"0\"/></times></route></r>");
    Timetable* before = addTimetable(*control, train("T1"));
    applyOverlay(*control, "<r><route code=\"R\" totaltime=\"900\" end=\"D\"/></r>");
    Timetable* after = addTimetable(*control, train("T2"));
    // The second overlay adds a route beside the first. allRoutes keeps both in reading order,
    // while the map by code leads to the newer one.
    ASSERT_EQ(control->allRoutes.size(), 2u);
    EXPECT_EQ(control->routes["R"], control->allRoutes[1]);
    EXPECT_EQ(before->entries[0]->route, control->allRoutes[0]);
    // 13:00:00 is 46800 s, so T1 ends at 47400 with its old 600 s, and T2 at 47700 with the new
    // 900 s.
    EXPECT_EQ(before->entries[0]->endTime, 13u * 3600 + 600);
    EXPECT_EQ(after->entries[0]->endTime, 13u * 3600 + 900);
    EXPECT_EQ(before->entries[0]->route->ends, std::vector<Block*>{control->findBlock("C")});
    // Just the first R has a departure at N1, so T1's call is the single one expected there.
    EXPECT_EQ(control->findPlatform("N1")->expected.size(), 1u);
}

TEST(RouteTest, ReadingTheModelAgainLeavesNoPointersToTheOldOne) {
    std::unique_ptr<Control> control = loadSystem(timetableLayout());
    applyOverlay(*control, timetableRoutes());
    applyOverlay(*control, "<r><route code=\"R\" end=\"C\"><times><depart platform=\"N1\" time=\"0\"/></times>"
                           "<aimarkers><m block=\"A\" marker=\"MA\"/></aimarkers></route></r>");
    Timetable* t = addTimetable(*control, train("T"));
    // Both joins must have been found first, or the empty list after the reload would prove
    // nothing.
    ASSERT_EQ(t->entries[0]->joinBlocks.size(), 2u);

    // The stream gets a bare pointer, so the bytes need a named string that outlives loadData.
    const std::string file = timetableLayout().bytes();
    DataStream stream((uint8_t*)file.data(), (int)file.size(), false);
    ASSERT_EQ(control->loadData(stream), 0);
    for (Route* r : control->allRoutes) {
        EXPECT_TRUE(r->ends.empty());
        EXPECT_TRUE(r->aiMarkers.empty());
        // The stops themselves survive the reload; it is their platform pointers that are cleared.
        for (RouteStop* s : r->stops) EXPECT_EQ(s->platform, nullptr);
    }
    EXPECT_TRUE(t->entries[0]->joinBlocks.empty());
    // Entering the calls again finds no platform of the old model.
    t->withdrawArrivals(nullptr, nullptr);
    t->prepare();
    EXPECT_TRUE(t->entries[0]->arrivals.empty());
    EXPECT_TRUE(control->findPlatform("N1")->expected.empty());
    // One step over the reloaded model, with the old routes and timetable still in place, must run
    // through without a result to compare.
    control->update(1.0f);
}

} // namespace
