#include "tools/sample/SampleVehicles.h"

#include <cstdio>
#include <string>

#include "tools/sample/SampleVehicleMeshes.h"

namespace sample {

namespace {

std::string number(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

std::string xyz(float x, float y, float z) {
    return "<position x=\"" + number(x) + "\" y=\"" + number(y) + "\" z=\"" + number(z) + "\"/>";
}

// Two doorways on each side, 4 m from the car's ends, each a door of two
// leaves that slide apart.
std::string doors() {
    std::string text;
    int n = 0;
    for (const char* side : {"left", "right"})
        for (float z : {1.0f, 9.0f}) {
            const float x = side[0] == 'l' ? -car::DoorSide : car::DoorSide;
            text += std::string("<door name=\"") + side + std::to_string(++n) + "\" side=\"" + side +
                    "\" mesh=\"Sample/Meshes/doorleaf.msh\">" + xyz(x, 0, z) + "</door>";
        }
    return text;
}

// A shoe on each side of a wheelset, on the third rail when the bogie's
// shoes are raised (their running position, "uprail") and 12 cm above it
// when they are lowered ("down"); "posy" values are metres written as
// degrees.
std::string shoes() {
    const std::string lifted = number(0.12f * 180.0f / 3.1415927f);
    std::string text;
    for (const char* side : {"left", "right"}) {
        const float x = side[0] == 'l' ? -car::ShoeSide : car::ShoeSide;
        text += std::string("<shoe side=\"") + side + "\" type=\"posy\" down=\"" + lifted +
                "\" uprail=\"0\" upfree=\"" + lifted + "\">" + xyz(x, 0.05f, -1.0f) +
                "<mesh>Sample/Meshes/shoe.msh</mesh></shoe>";
    }
    return text;
}

// The car's sounds: id, file, the speed (m/s) at which a running sound plays
// at its own pitch, the speed (m/s) above which the brake release is not
// heard, and the audible range.
std::string sounds() {
    struct Sound {
        const char* id;
        const char* file;
        float speed, max, range;
    };
    const Sound list[] = {{"TRAINSOUND_ENGINE1A", "running", 12, 0, 150},
                          {"TRAINSOUND_STATIONARY", "stationary", 0, 0, 60},
                          {"TRAINSOUND_WHEELCURVE", "curve", 12, 0, 150},
                          {"TRAINSOUND_COMPRESSOR", "compressor", 0, 0, 60},
                          {"TRAINSOUND_DOOROPEN", "dooropen", 0, 0, 40},
                          {"TRAINSOUND_DOORCLOSE", "doorclose", 0, 0, 40},
                          {"TRAINSOUND_DOORALERT", "dooralert", 0, 0, 50},
                          {"TRAINSOUND_HORN1", "horn", 0, 0, 500},
                          {"TRAINSOUND_AIRBRAKERELEASE", "airrelease", 0, 2, 50},
                          {"TRAINSOUND_PANTOLOWERFULL", "pantodown", 0, 0, 60}};
    std::string text;
    for (const Sound& s : list)
        text += std::string("<sound id=\"") + s.id + "\" pack=\"Sample\" file=\"Sounds/Sample/" + s.file +
                ".wav\" speed=\"" + number(s.speed) + "\" min=\"0\" max=\"" + number(s.max) + "\" range=\"" +
                number(s.range) + "\"/>";
    return text;
}

}  // namespace

// A 16 m electric car on two bogies (3 m and 13 m from its end 0) of two
// wheelsets each, drivable from a cab at either end. It draws its power from
// the overhead wire through a pantograph over the front bogie or from a
// third rail through shoes on both sides of both bogies (whichever touches;
// no interlock stops traction while the pantograph rises or stands raised
// without a wire, so a raised pantograph does not hold the car on the third
// rail), has two doorways of two sliding leaves on each side, brakes
// electrically above walking pace and with air below (blended), and couples
// electrically to its own kind so that one cab drives the whole consist.
// Cab 0 (camera 1) faces its end 0, cab 1 (camera 2) its end 1.
// The train protection of the cab: the track codes of the line's signals
// (1 stop, 2 caution at 40 km/h, 3 proceed at 70 km/h) and 40 km/h where no
// signal is in reach. Each code supervises its speed with a braking curve;
// 1.5 m/s over it (5 m/s at stop, where the train may still creep up to the
// signal) the autobrake cuts traction and brakes.
std::string atpDefinition() {
    auto code = [](int number, const char* name, float speed, float creep, float tolerance) {
        return "<signal code=\"" + std::to_string(number) + "\" name=\"" + name + "\" defaultspeed=\"" +
               std::to_string(speed) + "\" speed=\"" + std::to_string(creep) +
               "\" brakingcurve=\"1.5,0.8\"><autobrake limit=\"" + std::to_string(tolerance) +
               "\" target=\"0.5\" throttle=\"0\" braking=\"0.9\" delay=\"1.5\"/></signal>";
    };
    return "<atp default=\"0\"><system name=\"Line\" type=\"tracksignal\">"
           "<signals defaultnull=\"0\" defaultstop=\"1\" defaulterror=\"1\">" +
           code(0, "Line 40", 11.1f, 0.0f, 1.5f) + code(1, "Stop", 0.0f, 4.0f, 5.0f) +
           code(2, "Caution 40", 11.1f, 0.0f, 1.5f) + code(3, "Proceed 70", 19.4f, 0.0f, 1.5f) +
           "</signals></system></atp>";
}

std::string cabDefinition(int dir) {
    const char* const end = dir == 1 ? "1" : "0";
    return std::string("<cab dir=\"") + (dir == 1 ? "1" : "-1") + "\" autocoupler=\"" + end + "\">"
           // The reverser: neutral gives no traction; forward takes power up to
           // 72 km/h, reverse up to 15 km/h.
           "<lever id=\"0\" name=\"Direction\" default=\"1\">"
           "<option name=\"Reverse\"><dir>-1</dir><maxspeed>4.2</maxspeed></option>"
           "<option name=\"Neutral\"><dir>0</dir></option>"
           "<option name=\"Forward\"><dir>1</dir><maxspeed>20</maxspeed></option></lever>"
           // One handle: four power notches, four brake notches, emergency below.
           "<throttle combined=\"true\" type=\"1\" max=\"4\" min=\"-4\" speed=\"0.3\" delay=\"0.5\""
           " emergency=\"true\" emergencydelay=\"0.6\"/>"
           // Doors: the driver releases or opens one side (seen from the
           // cab) and closes both, with a warning, 3 s before the open
           // doors shut; released doors lock when the train moves off, and
           // open or closing doors cut traction.
           "<doors unlock=\"side\" open=\"side\" close=\"both\" protect=\"autolock\" speed=\"0.3\""
           " closetime=\"3\"/>"
           // Cab sounds, from the pack "KVO".
           "<sound id=\"TRAINSOUND_CAB_THROTTLE1\" file=\"Sounds/Sample/notch.wav\"/>"
           "<sound id=\"TRAINSOUND_CAB_ATPBUZZER\" file=\"Sounds/Sample/atpbuzzer.wav\"/>"
           "<sound id=\"TRAINSOUND_CAB_DOORCLOSE\" file=\"Sounds/Sample/doorwarning.wav\"/>"
           "<sound id=\"TRAINSOUND_CAB_STATIONARY\" file=\"Sounds/Sample/cab.wav\"/>" +
           atpDefinition() + "</cab>";
}

std::string vehicleDefinition() {
    const std::string wheelset = "<mesh>Sample/Meshes/wheelset.msh</mesh>";
    const std::string coupler =
        "<mechanic type=\"sample\" mode=\"auto\"/>"
        "<electric type=\"sample\" compatible=\"sample\" mode=\"auto\" signals=\"shoes,pantographs,doors,power,brakes\""
        " atp=\"all\"/>";
    return "<train name=\"Sample car\" icon=\"carbody.png\" iconsize=\"48,16\" stopmarker=\"M\">"
           "<vehicle length=\"16\" weight=\"25000\" maxload=\"12000\">"
           "<friction static=\"0.3\" dynamic=\"0.2\" rain=\"0.7\" snow=\"0.5\" sand=\"1.3\"/>"
           "<resistance roll=\"0.002\" airfront=\"0.8\" airback=\"0.3\" surfacefront=\"9\" surfaceback=\"9\"/>"
           "</vehicle>"
           "<power type=\"electric\" voltagemin=\"500\" voltagemax=\"900\" power=\"1\" pantograhps=\"all\""
           " shoes=\"true\"/>"
           "<engine type=\"electric\" power=\"480000\" timer=\"1.5\" maxaccel=\"1.1\"/>"
           "<air><brakereservoir volume=\"100\" speed=\"2\"/><brakecylinder volume=\"20\" pressure=\"3.8\"/>"
           "<brakepipe volume=\"40\" speed=\"2\" pressure=\"5\"/>"
           "<mainreservoir volume=\"250\" pressuremin=\"7.5\" pressuremax=\"9\" speed=\"2\"/>"
           "<compressor speed=\"0.25\"/></air>"
           "<braking primary=\"blended\" blendspeed=\"2\" blenddecel=\"1\">"
           "<airbrake type=\"electric\" force=\"32000\" timer=\"1.2\" maxforce=\"40000\" stopforce=\"0.7\""
           " stopspeed=\"0.3\"/>"
           "<dynbrake power=\"480000\" timer=\"1\" maxforce=\"32000\" maxdecel=\"1.2\"/>"
           "<trackbrake force=\"25000\" timer=\"0.5\"/></braking>"
           "<bogie name=\"front\" powered=\"true\" thirdrailshoe=\"both\"><position x=\"0\" y=\"0\" z=\"3\"/>"
           "<wheel name=\"1\"><position x=\"0\" y=\"0\" z=\"-1\"/>" + wheelset + shoes() + "</wheel>"
           "<wheel name=\"2\"><position x=\"0\" y=\"0\" z=\"1\"/>" + wheelset + "</wheel>"
           "</bogie>"
           "<bogie name=\"rear\" powered=\"true\" thirdrailshoe=\"both\"><position x=\"0\" y=\"0\" z=\"13\"/>"
           "<wheel name=\"3\"><position x=\"0\" y=\"0\" z=\"-1\"/>" + wheelset + shoes() + "</wheel>"
           "<wheel name=\"4\"><position x=\"0\" y=\"0\" z=\"1\"/>" + wheelset + "</wheel>"
           "</bogie>"
           "<car name=\"body\" start=\"0\" end=\"16\">"
           "<mesh mesh=\"Sample/Meshes/car.msh\" position=\"0,0,5\"/>"
           "<mesh>Sample/Meshes/carfittings.msh</mesh>"
           "<joint1 type=\"bogie\" id=\"0\"/><joint2 type=\"bogie\" id=\"1\"/>"
           "<coupler id=\"0\" minforce=\"20000\" maxforce=\"400000\" distance=\"0.3\">" + coupler + "</coupler>"
           "<coupler id=\"1\" minforce=\"20000\" maxforce=\"400000\" distance=\"0.3\">" + coupler + "</coupler>"
           // On the roof over the front bogie, its arms folded towards the
           // car's middle; it reaches wires up to 6.5 m.
           "<pantograph bogie=\"0\" wheel=\"0\" position=\"0," + number(car::PantographRest) +
           ",0.5\" rotation=\"0,0,0\" range=\"" + number(car::PantographRest) + ",6.5\" speed=\"1\">"
           "<meshbottom size=\"" + number(car::PantographArm) + "\">Sample/Meshes/pantoarm.msh</meshbottom>"
           "<meshmiddle size=\"" + number(car::PantographArm) + "\">Sample/Meshes/pantoarm.msh</meshmiddle>"
           "<meshtop size=\"" + number(car::PantographHead) + "\">Sample/Meshes/pantohead.msh</meshtop>"
           "</pantograph>" +
           doors() + cabDefinition(-1) + cabDefinition(1) +
           "</car>"
           "<camera id=\"1\" name=\"Cab 1\" car=\"0\" cab=\"0\" cabview=\"true\" type=\"fixed\">"
           "<position px=\"0\" py=\"3\" pz=\"-2.4\" rx=\"0\" ry=\"180\" rz=\"0\"/>"
           "<look xmin=\"-20\" ymin=\"-80\" xmax=\"20\" ymax=\"80\"/></camera>"
           "<camera id=\"2\" name=\"Cab 2\" car=\"0\" cab=\"1\" cabview=\"true\" type=\"fixed\">"
           "<position px=\"0\" py=\"3\" pz=\"12.4\" rx=\"0\" ry=\"0\" rz=\"0\"/>"
           "<look xmin=\"-20\" ymin=\"-80\" xmax=\"20\" ymax=\"80\"/></camera>"
           "<camera id=\"3\" name=\"Outside\" car=\"0\" type=\"fixed\">"
           "<position px=\"-6\" py=\"4\" pz=\"-14\" rx=\"10\" ry=\"20\" rz=\"0\"/></camera>"
           + sounds() + "</train>\n";
}

std::string vehicleSeries() {
    return "<fleet><serie name=\"Sample car\" low=\"1\" high=\"999\" number=\"999\">"
           "<default pack=\"Sample\" xml=\"/Trains/car.xml\"/></serie></fleet>\n";
}

}  // namespace sample
