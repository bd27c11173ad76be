#include "tools/sample/SampleActivities.h"

#include "tools/sample/PictureText.h"
#include "tools/sample/SampleData.h"

#include "fixtures/ImageWriter.h"
#include "platform/text/Font.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace sample {

namespace {

std::string str(int n) { return std::to_string(n); }

std::string clock(int seconds) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", (seconds / 3600) % 24, (seconds / 60) % 60, seconds % 60);
    return text;
}

// The first and the last block of the plain line on a row.
std::string firstLineBlock(const LinePlan& plan, int row) { return plan.blockAt(row, 200.0f)->name; }
std::string lastLineBlock(const LinePlan& plan, int row) { return plan.blockAt(row, plan.length - 201.0f)->name; }

const std::string& westCode(const LinePlan& plan) { return plan.stations.front().code; }
const std::string& eastCode(const LinePlan& plan) { return plan.stations.back().code; }

// One "train" element: the cars of a two-car unit, the first one's cab 0
// (facing the front of the consist) with the given cab attributes.
std::string unit(const std::string& pack, int firstNumber, const std::string& cab) {
    std::string out;
    for (int k = 0; k < 2; ++k) {
        out += "    <train pack=\"" + pack + "\" file=\"cars.xml\" number=\"" + str(firstNumber + k) +
               "\"><pantographs raised=\"true\"/>";
        if (k == 0 && !cab.empty()) out += "<cab id=\"0\" " + cab + "/>";
        out += "</train>\n";
    }
    return out;
}

std::string consist(const std::string& start, float position, const std::string& cars) {
    return "  <consist start=\"" + start + "\" position=\"" + str(int(position)) + "\">\n" + cars + "  </consist>\n";
}

// A route's calls: departure from the first terminus, a stop at each station
// between, arrival at the other terminus (both its platforms), where the
// train hands over to the timetable's next run.
std::string route(const LinePlan& plan, int direction, bool shuttle) {
    const bool east = direction == 1;
    const std::vector<int> times = stationTimes(plan, direction);
    const size_t n = plan.stations.size();
    const std::string side = east ? "1" : "2";
    const StationPlan& from = east ? plan.stations.front() : plan.stations.back();
    const StationPlan& to = east ? plan.stations.back() : plan.stations.front();
    const std::string code = std::string(east ? "EAST" : "WEST") + (shuttle ? "X" : "");
    std::string out = "<route code=\"" + code + "\" totaltime=\"" +
                      str(times.back() + 30) + "\" reversetime=\"60\" end=\"" + to.code + "1," + to.code +
                      "2\" scrollsign=\"" + to.name + "\"><times>";
    // Departure boards show every call's destination id: 1 the eastern
    // terminus, 2 the western (the overlay's codes "E" and "W").
    const std::string destination = std::string(" destinationcode=\"") + (east ? "1" : "2") + "\"";
    out += "<depart station=\"" + from.name + "\" stops=\"\" platform=\"" + from.code + "1\" time=\"0\"" +
           destination + "/>";
    for (size_t k = 1; k + 1 < n; ++k) {
        const StationPlan& s = plan.stations[east ? k : n - 1 - k];
        out += "<stop station=\"" + s.name + "\" stops=\"" + s.code + side + "\" platform=\"" + s.code + side +
               "\" time=\"" + str(times[k]) + "\" actions=\"stop\"" + destination + "/>";
    }
    out += "<arrive station=\"" + to.name + "\" stops=\"" + to.code + "1," + to.code + "2\" platform=\"" + to.code +
           "1\" time=\"" + str(times.back()) + "\" actions=\"" + (shuttle ? "stop,reverse" : "stop,finish") + "\"" +
           destination + "/></times><aimarkers>";
    for (const char* p : {"1", "2"})
        out += "<marker marker=\"" + from.code + p + "\" block=\"" + from.code + p + "\"/>";
    return out + "</aimarkers></route>\n";
}

// Automatic route setting at a terminus: arrivals into the first free
// platform, departures towards the line from 5 s before the timetable's
// time (at once for a train without timetable). The run's order is given
// 9 s before its time: a unit whose automatic driver has no run of its own
// (handed over by the user) takes it before its signal clears, instead of
// leaving without it and leaving it waiting at the platform. The mode's arrivals try
// the platforms in the order given; an arrival is never routed into an
// occupied platform, whose train could then not leave through the
// crossover the arrival's route holds.
std::string terminusMode(const LinePlan& plan, bool west, const char* id, std::vector<const char*> platforms) {
    const std::string code = west ? westCode(plan) : eastCode(plan);
    const std::string arriving = west ? firstLineBlock(plan, RowB) : lastLineBlock(plan, RowA);
    const std::string leaving = west ? firstLineBlock(plan, RowA) : lastLineBlock(plan, RowB);
    std::string out = std::string("<mode id=\"") + id + "\">";
    // At the western terminus trains bound for the depot (destination "D")
    // go to WG1, the platform the depot is reached from, and get no route
    // out to the line; the other trains as everywhere.
    const std::string others = west ? " destinations=\",E,W\"" : "";
    if (west)
        out += "<autoblock start=\"" + arriving + "\" destinations=\"D\"><start>" + arriving + "</start><end end=\"" +
               code + "1\" free=\"" + code + "1\"/></autoblock>";
    out += "<autoblock start=\"" + arriving + "\"" + others + "><start>" + arriving + "</start>";
    for (const char* p : platforms) out += "<end end=\"" + code + p + "\" free=\"" + code + p + "\"/>";
    out += "</autoblock>";
    for (const char* p : {"1", "2"})
        out += "<autoblock start=\"" + code + p + "\"" + others + "><start depart=\"" + code + "1\" timetable=\"5\">" +
               code + p + "</start><end end=\"" + leaving + "\" free=\"" + leaving + "\"/></autoblock>";
    return out + "</mode>";
}

// The termini's interlockings: "ARS", arrivals into the first free platform
// (at Westgate WG2 first, at Eastgate EG1 first); at Eastgate also "P2",
// arrivals into EG2 first, which the signalman switches to for the
// player's unit in "Morning Service".
std::string terminusGroup(const LinePlan& plan, bool west) {
    const std::string code = west ? westCode(plan) : eastCode(plan);
    std::string out = "<group id=\"G" + code + "\">";
    if (west) return out + terminusMode(plan, true, "ARS", {"2", "1"}) + "</group>\n";
    return out + terminusMode(plan, false, "ARS", {"1", "2"}) + terminusMode(plan, false, "P2", {"2", "1"}) +
           "</group>\n";
}

std::string timetablesScreen(const LinePlan& plan) {
    std::string out = "<timetables title=\"Timetables\">";
    for (int direction : {1, -1}) {
        const bool east = direction == 1;
        // The sheet labels its lines with the stations' names in the
        // signalling, the short codes that fit its label column.
        out += "<timetable title=\"Towards " + (east ? plan.stations.back().name : plan.stations.front().name) +
               "\" sort=\"" + (east ? westCode(plan) : eastCode(plan)) + "\"><route>" + (east ? "EAST" : "WEST") +
               "</route>";
        for (size_t k = 0; k < plan.stations.size(); ++k) {
            const StationPlan& s = plan.stations[east ? k : plan.stations.size() - 1 - k];
            out += "<station code=\"" + s.code + "\" name=\"" + s.name + "\"/>";
        }
        out += "</timetable>";
    }
    return out + "</timetables>\n";
}

std::string header(const LinePlan& plan, const std::string& pack, const std::string& name, const char* time) {
    return "<?xml version=\"1.0\"?>\n<activity mappack=\"" + pack + "\" mapfile=\"" + plan.mapName +
           ".map\" name=\"" + name + "\" time=\"" + time + "\">\n";
}

// A camera on the Westgate platforms looking east along the line.
std::string camera(const LinePlan& plan) {
    Vector3D p;
    float h;
    plan.pose(40.0f, &p, &h);
    return "  <camera px=\"" + std::to_string(p.x - 9.0f) + "\" py=\"" + std::to_string(p.y + 3.0f) + "\" pz=\"" +
           std::to_string(p.z) + "\" rx=\"0.1\" ry=\"" + std::to_string(h + 0.25f) + "\" rz=\"0\"/>\n";
}

}  // namespace

std::vector<int> stationTimes(const LinePlan& plan, int direction) {
    // 12.5 m/s on average between stations, 25 s for starting and braking
    // and 25 s standing at each station between.
    std::vector<int> times = {0};
    const size_t n = plan.stations.size();
    for (size_t k = 1; k < n; ++k) {
        const StationPlan& a = plan.stations[direction == 1 ? k - 1 : n - k];
        const StationPlan& b = plan.stations[direction == 1 ? k : n - 1 - k];
        const float distance = std::fabs(0.5f * (a.start + a.end) - 0.5f * (b.start + b.end));
        times.push_back(times.back() + int(distance / 12.5f) + 25 + (k > 1 ? 25 : 0));
    }
    return times;
}

std::string controlOverlay(const LinePlan& plan) {
    return "<?xml version=\"1.0\"?>\n<overlay>\n" + terminusGroup(plan, true) + terminusGroup(plan, false) +
           route(plan, 1, false) + route(plan, -1, false) + route(plan, 1, true) + route(plan, -1, true) +
           "<destinationcode code=\"E\" id=\"1\"/><destinationcode code=\"W\" id=\"2\"/>\n</overlay>\n";
}

std::string fixedDepartures(const LinePlan& plan) {
    const std::string& west = westCode(plan);
    const std::string& east = eastCode(plan);
    return "<?xml version=\"1.0\"?>\n<overlay>\n<group id=\"G" + west + "\"><mode id=\"FIX\"><fixedblock start=\"" +
           west + "1\" end=\"" + firstLineBlock(plan, RowA) + "\"/></mode></group>\n<group id=\"G" + east +
           "\"><mode id=\"FIX\"><fixedblock start=\"" + east + "2\" end=\"" + lastLineBlock(plan, RowB) +
           "\"/></mode></group>\n</overlay>\n";
}

std::string depotFile(const LinePlan& plan, const std::string& pack) {
    const std::string platform = westCode(plan) + "1";
    std::string out = "<?xml version=\"1.0\"?>\n<yardfile>\n<target name=\"" + plan.stations.front().name +
                      "\" stops=\"" + platform + "\" actions=\"stop,finish\"><depart block=\"" + platform +
                      "\" free=\"" + platform + "\"/><arrive block=\"" + platform + "\" start=\"" + platform +
                      "\" marker=\"" + depotArrivalMarker(platform) + "\"/></target>\n";
    // The board: the depot's tracks from the top, their eastern end (where
    // trains leave) at the right, their names on the picture at the left;
    // below them the departures, then the arrivals, each table across the
    // board so that its columns hold their texts.
    const DepotBoard board = depotBoard(plan);
    out += "<skin><background pack=\"" + pack + "\" file=\"" + DepotBoard::picture + "\" size=\"" +
           str(board.width) + "," + str(board.height) + "\"/>";
    out += "<departures min=\"" + str(board.tableLeft) + "," + str(board.departuresTop) + "\" max=\"" +
           str(board.tableRight) + "," + str(board.departuresTop + board.tableHeight) + "\"/>";
    out += "<arrivals min=\"" + str(board.tableLeft) + "," + str(board.arrivalsTop) + "\" max=\"" +
           str(board.tableRight) + "," + str(board.arrivalsTop + board.tableHeight) + "\"/>\n";
    for (int k = 0; k < plan.depotTracks; ++k) {
        const std::string code = "Y" + str(k + 1);
        out += "<track code=\"" + code + "\" marker1=\"" + code + "\" marker2=\"" + code + "\" start1=\"" + code +
               "\" start2=\"" + code + "\" blocks=\"" + code + "\" position=\"" + str(board.trackStart) + "," +
               str(board.trackY(k)) + "\" direction=\"-1\" length=\"" + str(board.trackLength) +
               "\" spacemin=\"10\" spaceround=\"1\"/>\n";
    }
    return out + "</skin>\n</yardfile>\n";
}

DepotBoard depotBoard(const LinePlan& plan) {
    DepotBoard b;
    b.departuresTop = b.trackY(plan.depotTracks - 1) + 30;
    b.arrivalsTop = b.departuresTop + b.tableHeight + 10;
    b.height = b.arrivalsTop + b.tableHeight + 10;
    return b;
}

std::string depotBoardPicture(const LinePlan& plan) {
    const DepotBoard board = depotBoard(plan);
    ImageWriter::Pixels p = ImageWriter::Pixels::filled(uint32_t(board.width), uint32_t(board.height), 0xFFF2F0E8);
    // A frame, and a rule above each table.
    for (int x = 0; x < board.width; ++x)
        for (int y : {0, board.height - 1, board.departuresTop - 4, board.arrivalsTop - 4})
            p.set(uint32_t(x), uint32_t(y), 0xFF505050);
    for (int y = 0; y < board.height; ++y)
        for (int x : {0, board.width - 1}) p.set(uint32_t(x), uint32_t(y), 0xFF505050);
    // The names: the board's title and each track's name before its western end.
    std::unique_ptr<Platform::Font> title = Platform::Font::create("Arial", 18);
    std::unique_ptr<Platform::Font> names = Platform::Font::create("Arial", 16);
    // A dark square under the board's close cross, which is drawn light.
    for (int y = 1; y < 21; ++y)
        for (int x = board.width - 21; x < board.width - 1; ++x) p.set(uint32_t(x), uint32_t(y), 0xFF505050);
    const uint32_t ink = 0xFF202020;
    writeText(p, title.get(), "Depot", 10, 6, ink);
    for (int k = 0; k < plan.depotTracks; ++k)
        writeText(p, names.get(), "Y" + str(k + 1), 12, board.trackY(k) - 9, ink);
    return ImageWriter::png(p);
}

std::string sampleRun(const LinePlan& plan, const std::string& pack, const std::string& name) {
    const std::string platform = westCode(plan) + "1";
    std::string out = header(plan, pack, name, "08:00:00") + camera(plan);
    out += consist(platform, 0, unit(pack, 1, "enabled=\"false\" mycontrol=\"Player\""));
    // In AI mode the player's cab runs the timetable "Player": to Eastgate,
    // then to and fro along the line.
    out += "  <controldata id=\"0\" pack=\"" + pack + "\" file=\"" + plan.mapName + ".xml\"><pathbb start=\"" +
           platform + "\" end=\"" + firstLineBlock(plan, RowA) +
           "\"/><train code=\"Player\"><duty code=\"1\" number=\"1002AE\" route=\"EASTX\" time=\"08:00:30\"/></train>"
           "</controldata>\n";
    return out + "</activity>\n";
}

std::string morningService(const LinePlan& plan, const std::string& pack, const std::string& name) {
    const std::vector<int> east = stationTimes(plan, 1), west = stationTimes(plan, -1);
    const int turn = 70;                               // at the eastern terminus
    const int cycle = 15 * 60;                         // five trains, one every three minutes
    const int first = 8 * 3600 + 3 * 60;               // the player's first run
    const char* const services[] = {"105", "101", "102", "103", "104"};
    std::string out = header(plan, pack, name, "07:59:00") + camera(plan);
    // The player's duty: out of the depot, to Eastgate and back.
    const std::string westName = plan.stations.front().name, eastName = plan.stations.back().name;
    out += "  <playerduty title=\"Duty 105\" starttime=\"08:00\" endtime=\"" + clock(first + east.back() + turn + west.back()).substr(0, 5) + "\">\n";
    out += "    <duty startpos=\"Depot, track Y1\" starttime=\"08:00\" endpos=\"" + westName + " 1\" endtime=\"" +
           clock(first - 60).substr(0, 5) + "\"><line1>Train 105 out of the depot</line1>"
           "<line2>Switch on (E), pantograph (P), forward (F)</line2><line3>Stop at the end of platform 1</line3></duty>\n";
    out += "    <duty startpos=\"" + westName + "\" starttime=\"" + clock(first).substr(0, 5) + "\" endpos=\"" + eastName +
           "\" endtime=\"" + clock(first + east.back()).substr(0, 5) +
           "\"><line1>Service 105 to " + eastName + "</line1><line2>Calls at every station</line2></duty>\n";
    out += "    <duty startpos=\"" + eastName + "\" starttime=\"" + clock(first + east.back() + turn).substr(0, 5) +
           "\" endpos=\"" + westName + "\" endtime=\"" + clock(first + east.back() + turn + west.back()).substr(0, 5) +
           "\"><line1>Service 105 to " + westName + "</line1><line2>Change ends at " + eastName +
           "</line2></duty>\n  </playerduty>\n";
    // The trains in the depot: the player's on Y1, the automatic ones on Y2 to Y5.
    for (int k = 0; k < 5 && k < plan.depotTracks; ++k) {
        const std::string cab = k == 0 ? "enabled=\"false\" mycontrol=\"Player\"" : "enabled=\"false\"";
        out += consist("Y" + str(k + 1), 0, unit(pack, 1 + 2 * k, cab));
    }
    out += "  <controldata id=\"0\" pack=\"" + pack + "\" file=\"" + plan.mapName + ".xml\">\n";
    // Timetables: from the first run on, to the east and back every cycle,
    // until half past ten.
    // The last run back is numbered for the depot ("D"): it ends in WG1,
    // from where the unit goes into the depot when it has arrived.
    int homeTime[5] = {};
    for (int k = 0; k < 5; ++k) {
        const std::string service = services[k];
        out += "    <train code=\"T" + service + "\">";
        int duty = 1;
        for (int start = first + 180 * k; start < 10 * 3600 + 30 * 60; start += cycle) {
            // In player mode only the runs of the player's duty are driven
            // by hand; after it the automatic driver takes unit 105 on.
            const std::string ai = k == 0 && duty <= 2 ? "" : " ai=\"true\"";
            const bool last = start + cycle >= 10 * 3600 + 30 * 60;
            out += "<duty code=\"" + service + "-" + str(duty++) + "\" number=\"" + service + "2AE\" route=\"EAST\" time=\"" +
                   clock(start) + "\"" + ai + "/>";
            out += "<duty code=\"" + service + "-" + str(duty++) + "\" number=\"" + service + (last ? "2AD" : "2AW") +
                   "\" route=\"WEST\" time=\"" + clock(start + east.back() + turn) + "\"" + ai + "/>";
            homeTime[k] = start + east.back() + turn + west.back();
        }
        out += "</train>\n";
    }
    // The depot sends the trains out three minutes apart, the player's first;
    // they come back after their last runs. Codes of two characters (D and A
    // with the service's last digit) fit the labels of the board's track rows.
    out += "    <yard departures=\"auto\" arrivals=\"auto\" pack=\"" + pack + "\" file=\"Depot.xml\">"
           "<shedule name=\"Morning\" time=\"07:59:00\" autodepartures=\"07:59:30\" autoarrivals=\"07:59:30\">\n";
    for (int k = 0; k < 5; ++k) {
        const std::string service = services[k];
        out += "      <depart target=\"" + westName + "\" track=\"Y" + str(k + 1) + "\" time=\"" +
               clock(first - 150 + 180 * k) + "\" code=\"D" + service.substr(2) + "\" train=\"" + service +
               "2AE\" direction=\"1\" ai=\"" + (k == 0 ? "false" : "true") + "\" units=\"2\" signdest=\"" + eastName +
               "\"/>\n";
    }
    // Each unit is taken in from its last arrival at Westgate on, on the
    // minute, and stops with its two cars at the track's eastern end.
    for (int k = 0; k < 5; ++k) {
        const std::string service = services[k];
        out += "      <arrive target=\"" + westName + "\" track=\"Y" + str(k + 1) + "\" time=\"" +
               clock((homeTime[k] + 59) / 60 * 60) + "\" code=\"A" + service.substr(2) + "\" train=\"" + service +
               "2AD\" direction=\"-1\" ai=\"true\" units=\"2\" stop=\"2\"/>\n";
    }
    out += "    </shedule></yard>\n    " + timetablesScreen(plan);
    // When train 105 stands at the last station before Eastgate, the
    // signalman switches the interlocking there to route arrivals into
    // platform 2 first, so that 105 comes into EG2 when it is free (EG1
    // when only that one is), and back once 105 is in the interlocking.
    // A route set into EG2 by hand would be set while another train stands
    // there too: 105 would then wait in the crossover that both platforms'
    // trains need to leave.
    const StationPlan& last = plan.stations[plan.stations.size() - 2];
    const std::string group = "G" + eastCode(plan);
    out += "    <sequence><trigger condition=\"TrainInBlock 105 " + last.code + "1\"><command>" + group +
           " P2</command></trigger><trigger condition=\"TrainInBlock 105 " + eastCode(plan) + "A\"><command>" + group +
           " ARS</command></trigger></sequence>\n";
    out += "  </controldata>\n";
    return out + "</activity>\n";
}

int largeTrainPlaces(const LinePlan& plan) {
    int places = 0;
    for (const BlockPlan& b : plan.blocks)
        if ((b.name[0] == 'A' || b.name[0] == 'B') && b.station.empty() && b.group.empty()) ++places;
    return places;
}

std::string largeTimetable(const LinePlan& plan, const std::string& pack, const std::string& name, int trains) {
    std::string out = header(plan, pack, name, "08:00:00") + camera(plan);
    // A train at the end of each block of the plain line, by turns on
    // either track, each with a timetable of one run to the far terminus;
    // after it the trains shuttle, reversing at the termini.
    std::vector<const BlockPlan*> places;
    for (const BlockPlan& b : plan.blocks)
        if ((b.name[0] == 'A' || b.name[0] == 'B') && b.station.empty() && b.group.empty()) places.push_back(&b);
    std::string control = "  <controldata id=\"0\" pack=\"" + pack + "\" file=\"" + plan.mapName + ".xml\">\n";
    for (int k = 0; k < trains && k < int(places.size()); ++k) {
        const BlockPlan& b = *places[size_t(k % 2 == 0 ? k / 2 : places.size() - 1 - k / 2)];
        const std::string code = "L" + str(k + 1);
        out += consist(b.name, 0, unit(Pack, 1 + 2 * k, "enabled=\"true\" ai=\"" + code + "\""));
        const int service = 100 + k;
        control += "    <train code=\"" + code + "\"><duty code=\"" + code + "\" number=\"" + str(service) + "2A" +
                   (b.row == RowA ? "E" : "W") + "\" route=\"" + (b.row == RowA ? "EASTX" : "WESTX") +
                   "\" time=\"08:00:00\" ai=\"true\"/></train>\n";
    }
    if (trains > int(places.size()))
        std::fprintf(stderr, "The large line has room for %d trains; %d were asked for\n", int(places.size()), trains);
    return out + control + "    " + timetablesScreen(plan) + "  </controldata>\n</activity>\n";
}

}  // namespace sample
