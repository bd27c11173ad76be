#include "tools/sample/SampleActivities.h"
#include "tools/sample/SampleData.h"
#include "fixtures/ActivityWriter.h"

namespace sample {

// Two sample cars at the start marker "Platform", the first 35 m from it so
// that both stand along the platform, the camera on the platform's end, and
// the route from the platform onto the straight track set at the start.
std::string sampleActivity() {
    ActivityWriter writer(Pack, std::string(MapBase) + ".map", ActivityName);
    writer.setCamera(59.0f, 3.5f, 8.0f, 0.12f, 0.2f, 0.0f);
    ActivityWriter::Consist consist;
    consist.start = "Platform";
    consist.position = 35.0f;
    for (int number : {1, 2}) {
        ActivityWriter::Vehicle car;
        car.pack = Pack;
        car.file = "cars.xml";
        car.number = number;
        // Pantographs up; the player drives from the first car's cab facing
        // the points, switched off until the player switches it on.
        car.cabs = "<pantographs raised=\"true\"/>";
        if (number == 1) car.cabs += "<cab id=\"0\" enabled=\"false\" mycontrol=\"Player\"/>";
        consist.vehicles.push_back(car);
    }
    writer.addConsist(consist);
    ActivityWriter::ControlData control;
    control.id = 0;
    control.children = "<pathbb start=\"P1\" end=\"T1\"/>";
    writer.addControlData(control);
    return writer.text();
}

}  // namespace sample
