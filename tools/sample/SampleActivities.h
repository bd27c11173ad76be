#pragma once
// How the line is worked: the traffic-control overlay (automatic route
// setting at the termini, the service patterns "EAST" and "WEST"), the
// depot's yard file with its board, the timetables and the activities.
#include <string>

#include "tools/sample/SamplePlan.h"

namespace sample {

// "Activities/<plan's map name>.xml": junction-group modes and routes.
std::string controlOverlay(const LinePlan& plan);
// "Activities/<FixedDeparturesFile>": an overlay for the explore mode's
// Game > Load overlay that sets the departures from the western terminus's
// platform 1 and the eastern one's platform 2 for good (the termini's
// junction groups get the mode "FIX").
constexpr const char* FixedDeparturesFile = "Fixed departures.ctd";
std::string fixedDepartures(const LinePlan& plan);
// Where the depot's board puts its parts, in pixels from its top-left corner.
// The boxes of a track row are 30 pixels wide: the yard's codes are two
// characters and its free lengths under 100 m (see depotMeasure), so their
// texts fit.
struct DepotBoard {
    static constexpr const char* picture = "DepotBoard.png";  // in the pack's "Textures/"
    int width = 640, height = 0;
    int trackStart = 620, trackLength = 560;  // drawn towards the left from trackStart
    int tableLeft = 10, tableRight = 630, tableHeight = 114;  // five rows of a table
    int departuresTop = 0, arrivalsTop = 0;
    int trackY(int k) const { return 50 + 40 * k; }
};
DepotBoard depotBoard(const LinePlan& plan);
// Metres of each depot track, from its eastern end, that the yard measures
// (the range of the track's AI marker).
constexpr float depotMeasure = 95.0f;
// "Activities/Depot.xml": the depot's tracks, its target and the board,
// whose picture is in the given pack.
std::string depotFile(const LinePlan& plan, const std::string& pack);
// The board's picture ("Textures/" + DepotBoard::picture): a frame, the
// board's title and the tracks' names.
std::string depotBoardPicture(const LinePlan& plan);
// "Sample Run": the player's train at Westgate, the route to Market set.
std::string sampleRun(const LinePlan& plan, const std::string& pack, const std::string& name);
// "Morning Service": the player's duty of three legs, four automatic
// trains out of the depot on a timetable, the depot board, the timetable
// sheets, departure boards and a triggered route.
std::string morningService(const LinePlan& plan, const std::string& pack, const std::string& name);
// Many automatic trains on a long line, one timetable each.
std::string largeTimetable(const LinePlan& plan, const std::string& pack, const std::string& name, int trains);
// The start markers largeTimetable places trains at (block names of the
// plain line, a train standing at the end of each).
int largeTrainPlaces(const LinePlan& plan);

// Running time in seconds from the first station to each station in the
// direction given (+1 east), as the timetables plan it.
std::vector<int> stationTimes(const LinePlan& plan, int direction);

}  // namespace sample
